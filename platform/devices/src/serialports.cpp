/*
 * Maps COM numbers to device nodes and lists the names in use. A number with a stored setting uses
 * that path; the others count through the ttys found in sysfs, sorted by group and number, so
 * ttyS0, ttyUSB0 and ttyUSB1 become COM1 to COM3. The scan runs afresh on each call, so a number
 * without a setting can move to another device when hardware is added or removed.
 */
#include "devices/serialports.h"

#include "commsetting.h"

#include "afx/path.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

BOOL AfxParseCommPortName(LPCTSTR name, int* number)
{
    if (!name)
        return FALSE;
    const char* p = name;
    if (std::strncmp(p, "\\\\.\\", 4) == 0)
        p += 4;
    if (::strncasecmp(p, "COM", 3) != 0)
        return FALSE;
    p += 3;
    size_t len = std::strlen(p);
    if (len == 0 || len > 4 || p[0] == '0')
        return FALSE;
    int n = 0;
    for (size_t i = 0; i < len; ++i) {
        if (p[i] < '0' || p[i] > '9')
            return FALSE;
        n = n * 10 + (p[i] - '0');
    }
    if (number)
        *number = n;
    return TRUE;
}

namespace {

// Group order and number of a tty name we list; -1 for names we do not list.
int GroupOf(const std::string& name, long* number)
{
    static const char* const prefixes[] = {"ttyS", "ttyUSB", "ttyACM"};
    for (int g = 0; g < 3; ++g) {
        size_t plen = std::strlen(prefixes[g]);
        if (name.size() <= plen || name.compare(0, plen, prefixes[g]) != 0)
            continue;
        std::string digits = name.substr(plen);
        // "ttyS" also begins names such as ttySAC0; the rest, "AC0", is not a number, so such a
        // name is not listed.
        if (digits.size() > 6 || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return -1;
        *number = std::strtol(digits.c_str(), nullptr, 10);
        return g;
    }
    return -1;
}

std::string ReadSmallFile(const fs::path& p)
{
    std::ifstream in(p);
    std::string s;
    std::getline(in, s);
    return s;
}

} // namespace

std::vector<CString> AfxEnumerateSerialDevices(const char* sysClassTty, const char* devDir)
{
    const fs::path sys = sysClassTty ? sysClassTty : "/sys/class/tty";
    const std::string dev = devDir ? devDir : "/dev";
    struct Found {
        int group;
        long number;
        std::string name;
    };
    std::vector<Found> found;
    std::error_code ec;
    fs::directory_iterator it(sys, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        long number = 0;
        int group = GroupOf(name, &number);
        if (group < 0)
            continue;
        // Only ttys backed by a device; a legacy UART slot without hardware has type 0.
        if (!fs::exists(it->path() / "device", ec))
            continue;
        if (group == 0) {
            std::string type = ReadSmallFile(it->path() / "type");
            if (type.empty() || type == "0")
                continue;
        }
        found.push_back({group, number, name});
    }
    // Compared as numbers, so ttyS2 comes before ttyS10; the position in this list becomes the COM
    // number.
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        return a.group != b.group ? a.group < b.group : a.number < b.number;
    });
    std::vector<CString> paths;
    for (const Found& f : found)
        paths.push_back(AfxPathFromFs(dev + "/" + f.name));
    return paths;
}

CString AfxGetCommDevicePath(int number)
{
    if (number < 1)
        return CString();
    CString configured = AfxReadCommSetting(number);
    if (!configured.IsEmpty()) {
        // A configured port that names no absolute device path is not opened at all,
        // rather than falling back to some other device.
        return configured[0] == '/' ? configured : CString();
    }
    std::vector<CString> devices = AfxEnumerateSerialDevices();
    if (static_cast<size_t>(number) <= devices.size())
        return devices[number - 1];
    return CString();
}

BOOL AfxSetCommDevicePath(int number, LPCTSTR path)
{
    // 9999 is the largest number AfxParseCommPortName accepts. An empty path passes the checks and
    // removes the setting.
    if (number < 1 || number > 9999 || !path)
        return FALSE;
    if (*path && *path != '/')
        return FALSE;
    return AfxWriteCommSetting(number, path);
}

std::vector<CString> AfxQueryCommPortNames()
{
    // The map drops duplicates and sorts by number: two devices plus settings for 2 and 7 give
    // COM1, COM2 and COM7.
    std::map<int, bool> numbers;
    size_t devices = AfxEnumerateSerialDevices().size();
    for (size_t i = 1; i <= devices; ++i)
        numbers[static_cast<int>(i)] = true;
    for (int n : AfxListCommSettings())
        numbers[n] = true;
    std::vector<CString> names;
    for (const auto& entry : numbers) {
        CString name;
        name.Format("COM%d", entry.first);
        names.push_back(name);
    }
    return names;
}
