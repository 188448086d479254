/*
 * Keeps the device node chosen for a COM number as a string value under one per-user registry key.
 * Reading, writing and listing each open the key, do their work and close it again, so no state is
 * held between calls. Listing goes through the read function and so leaves out values that read
 * back empty.
 */
#include "commsetting.h"

#include "afx/registry.h"
#include "devices/serialports.h"

#include <cstring>

namespace {

const char kKey[] = "Software\\Veltrane\\Tessaly\\Serial Ports";
constexpr DWORD kMaxPath = 4096;

CString ValueName(int number)
{
    CString name;
    name.Format("COM%d", number);
    return name;
}

} // namespace

CString AfxReadCommSetting(int number)
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return CString();
    CString result;
    DWORD type = 0, size = 0;
    const CString name = ValueName(number);
    if (RegQueryValueEx(key, name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_SZ &&
        size > 0 && size <= kMaxPath) {
        // One spare zero byte ends the string even when the value was stored without a terminator,
        // as AfxWriteCommSetting stores it; strnlen then drops a terminator that was stored.
        std::vector<BYTE> data(size + 1, 0);
        DWORD got = size;
        if (RegQueryValueEx(key, name, nullptr, &type, data.data(), &got) == ERROR_SUCCESS && got <= size)
            result = CString(reinterpret_cast<const char*>(data.data()), static_cast<int>(strnlen(reinterpret_cast<const char*>(data.data()), got)));
    }
    RegCloseKey(key);
    return result;
}

BOOL AfxWriteCommSetting(int number, LPCTSTR path)
{
    HKEY key = nullptr;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, kKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE, nullptr,
                       &key, nullptr) != ERROR_SUCCESS)
        return FALSE;
    LONG rc;
    const CString name = ValueName(number);
    if (!path || !*path) {
        rc = RegDeleteValue(key, name);
        // Removing a setting that was not there counts as success, so clearing a port twice gives
        // TRUE both times.
        if (rc == ERROR_FILE_NOT_FOUND)
            rc = ERROR_SUCCESS;
    } else {
        rc = RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(path),
                           static_cast<DWORD>(std::strlen(path)));
    }
    RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

std::vector<int> AfxListCommSettings()
{
    std::vector<int> numbers;
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return numbers;
    for (DWORD i = 0;; ++i) {
        char name[64];
        DWORD len = sizeof name;
        LONG rc = RegEnumValue(key, i, name, &len, nullptr, nullptr, nullptr, nullptr);
        if (rc == ERROR_NO_MORE_ITEMS)
            break;
        if (rc != ERROR_SUCCESS)
            continue;
        int n = 0;
        // AfxParseCommPortName also accepts the \\.\COM3 form, but AfxReadCommSetting looks up
        // plain "COM3", so value names with that prefix are passed over.
        if (std::strncmp(name, "\\\\", 2) != 0 && AfxParseCommPortName(name, &n) && !AfxReadCommSetting(n).IsEmpty())
            numbers.push_back(n);
    }
    RegCloseKey(key);
    return numbers;
}
