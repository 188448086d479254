/*
 * Reads and changes INI files through functions modelled on the Windows profile calls. Each call
 * resolves the file name, loads the whole file into an IniFile and searches its lines; nothing is
 * cached between calls. Readers treat a file that cannot be read as empty and so fall back to
 * defaults, while the writer gives up instead. WritePrivateProfileString does its read, edit and
 * replacement under both a process-wide mutex and a folder lock, so that writers using this code
 * do not lose each other's changes.
 */
#include "afx/inifile.h"

#include "afx/file.h"
#include "afx/path.h"
#include "afx/shellfolders.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Upper limit of 32 MiB for a file that is loaded, and the point where AfxGetPrivateProfileString
// stops growing its buffer.
constexpr std::size_t kMaxIniBytes = 32u << 20;


std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Serialize writes back text alone, so comments and malformed lines survive an edit. The other
// fields serve lookups; to change an entry, rebuild the line with MakeLine so that they stay in
// step.
struct Line {
    enum Kind { Other, Section, Entry } kind = Other;
    std::string text;  // the line as read (no line end)
    std::string name;  // section or key name, trimmed
    std::string value; // trimmed value of an entry
};

struct IniFile {
    std::vector<Line> lines;

    // Splits at the first '=', so "a = b = c" gives the name "a" and the value "b = c". A line
    // without '=' stays Other and is kept but not found by lookups.
    static Line MakeLine(std::string text) {
        Line l;
        l.text = std::move(text);
        const std::string_view t = Trim(l.text);
        if (t.empty() || t.front() == ';') return l;
        if (t.front() == '[') {
            std::string_view n = t.substr(1);
            const std::size_t close = n.find(']');
            // A header without its closing bracket takes the rest of the line as its name; text
            // after the bracket is ignored.
            if (close != std::string_view::npos) n = n.substr(0, close);
            l.kind = Line::Section;
            l.name = std::string(Trim(n));
            return l;
        }
        const std::size_t eq = t.find('=');
        if (eq == std::string_view::npos) return l;
        l.kind = Line::Entry;
        l.name = std::string(Trim(t.substr(0, eq)));
        l.value = std::string(Trim(t.substr(eq + 1)));
        return l;
    }

    // Accepts LF and CRLF line ends, even mixed. A final line without a line end counts, and a
    // final line end adds no empty line.
    void Parse(std::string_view all) {
        lines.clear();
        std::size_t pos = 0;
        while (pos < all.size()) {
            std::size_t nl = all.find('\n', pos);
            const bool last = nl == std::string_view::npos;
            if (last) nl = all.size();
            std::string_view l = all.substr(pos, nl - pos);
            if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
            lines.push_back(MakeLine(std::string(l)));
            pos = nl + 1;
        }
    }

    // Ends each line with CRLF, the last one too, so a file with LF ends is converted by its first
    // edit.
    std::string Serialize() const {
        std::string out;
        for (const auto& l : lines) {
            out += l.text;
            out += "\r\n";
        }
        return out;
    }

    // Index of the first section header with that name, or -1.
    int FindSection(std::string_view name) const {
        // Names compare without ASCII case. When a section occurs twice, lookups see only the
        // first one.
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i].kind == Line::Section && AfxEqualNoCaseAscii(lines[i].name, name)) return static_cast<int>(i);
        return -1;
    }
    // End (exclusive) of the section whose header is at index s.
    int SectionEnd(int s) const {
        std::size_t i = static_cast<std::size_t>(s) + 1;
        while (i < lines.size() && lines[i].kind != Line::Section) ++i;
        return static_cast<int>(i);
    }
    // The index s must be that of a section header. The first of several equal keys wins, and the
    // search stops at the next header.
    int FindKey(int s, std::string_view key) const {
        const int end = SectionEnd(s);
        for (int i = s + 1; i < end; ++i)
            if (lines[i].kind == Line::Entry && AfxEqualNoCaseAscii(lines[i].name, key)) return i;
        return -1;
    }
};

// A missing file counts as success with no lines, which lets the writer create it. Other failures
// return false and leave ini empty.
bool ReadIni(const std::string& path, IniFile& ini) {
    ini.lines.clear();
    const int fd = AfxOpen(path.c_str(), O_RDONLY);
    if (fd < 0) return errno == ENOENT;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<std::size_t>(st.st_size) > kMaxIniBytes) {
        ::close(fd);
        return false;
    }
    std::string bytes(static_cast<std::size_t>(st.st_size), '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {  // half a file must never be written back
            ::close(fd);
            return false;
        }
        // The file became shorter after fstat; the resize below drops the unread tail.
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    bytes.resize(got);
    std::string_view all(bytes);
    if (all.substr(0, 3) == "\xEF\xBB\xBF") all.remove_prefix(3);
    ini.Parse(all);
    return true;
}

// Removes one matching pair of quotes: "'a b'" becomes "a b", while a lone quote or an unmatched
// pair stays as it is.
std::string UnquoteValue(const std::string& v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) return v.substr(1, v.size() - 2);
    return v;
}

// Cuts to nSize - 1 characters and always ends with a zero when there is room for one. The count
// returned leaves that zero out.
DWORD CopyOut(std::string_view text, LPTSTR out, DWORD nSize) {
    if (!out || nSize == 0) return 0;
    const std::size_t n = std::min<std::size_t>(text.size(), nSize - 1);
    std::memcpy(out, text.data(), n);
    out[n] = 0;
    return static_cast<DWORD>(n);
}

// A list of zero-ended names closed by a second zero, cut to fit.
DWORD CopyList(const std::vector<std::string>& items, LPTSTR out, DWORD nSize) {
    if (!out || nSize == 0) return 0;
    if (nSize == 1) {
        out[0] = 0;
        return 0;
    }
    std::string all;
    for (const auto& s : items) {
        all += s;
        all += '\0';
    }
    // The items "a" and "bc" make 5 bytes plus the closing zero, so a buffer of 6 holds them and 5
    // is returned.
    if (all.size() + 1 <= nSize) {
        std::memcpy(out, all.data(), all.size());
        out[all.size()] = 0;
        if (all.empty()) out[1 < nSize ? 1 : 0] = 0;
        return static_cast<DWORD>(all.size());
    }
    // With nSize 5 the same list is cut to 3 bytes followed by two zeros, so a reader still finds
    // the end of the list.
    std::memcpy(out, all.data(), nSize - 2);
    out[nSize - 2] = 0;
    out[nSize - 1] = 0;
    return nSize - 2;
}

// A line break in a name or value would be parsed as further lines on the next read: the value
// "1\n[x]" would open a new section.
bool HasLineBreak(LPCTSTR s) { return s && std::strpbrk(s, "\r\n") != nullptr; }

std::mutex g_writeMutex;


}  // namespace

// A bare name goes to the suite's configuration folder; a name with a slash is used as given after
// normalizing. An empty result means there was no name.
CString AfxResolveProfilePath(LPCTSTR lpFileName) {
    if (!lpFileName || !*lpFileName) return CString();
    const CString path = AfxNormalizePath(lpFileName);
    if (path.Find('/') >= 0) return path;
    return AfxGetConfigDir() + "/Veltrane/" + path;
}

DWORD GetPrivateProfileString(LPCTSTR lpAppName, LPCTSTR lpKeyName, LPCTSTR lpDefault, LPTSTR lpReturnedString, DWORD nSize,
                              LPCTSTR lpFileName) {
    if (!lpReturnedString || nSize == 0) return 0;
    IniFile ini;
    const CString path = AfxResolveProfilePath(lpFileName);
    if (!path.IsEmpty()) ReadIni(path.GetString(), ini);
    // A null section lists the section names, and below a null key lists the keys of one section.
    // Repeated names are listed as often as they occur.
    if (!lpAppName) {
        std::vector<std::string> names;
        for (const auto& l : ini.lines)
            if (l.kind == Line::Section) names.push_back(l.name);
        return CopyList(names, lpReturnedString, nSize);
    }
    const int s = ini.FindSection(lpAppName);
    if (!lpKeyName) {
        std::vector<std::string> names;
        if (s >= 0)
            for (int i = s + 1, end = ini.SectionEnd(s); i < end; ++i)
                if (ini.lines[i].kind == Line::Entry) names.push_back(ini.lines[i].name);
        return CopyList(names, lpReturnedString, nSize);
    }
    const int k = s >= 0 ? ini.FindKey(s, lpKeyName) : -1;
    if (k >= 0) return CopyOut(UnquoteValue(ini.lines[k].value), lpReturnedString, nSize);
    std::string_view def = lpDefault ? lpDefault : "";
    while (!def.empty() && def.back() == ' ') def.remove_suffix(1);
    return CopyOut(def, lpReturnedString, nSize);
}

CString AfxGetPrivateProfileString(LPCTSTR lpAppName, LPCTSTR lpKeyName, LPCTSTR lpDefault, LPCTSTR lpFileName) {
    // The size grows from 4096 to 16384 and so on, and each round reads the file again. A value of
    // 4094 characters fits the first buffer but still costs a second round, because it cannot be
    // told from a cut list.
    std::vector<char> buf(4096);
    for (;;) {
        const DWORD n = GetPrivateProfileString(lpAppName, lpKeyName, lpDefault, buf.data(), static_cast<DWORD>(buf.size()),
                                                lpFileName);
        // A cut value fills nSize - 1, a cut list nSize - 2: grow until neither can be.
        if (n + 2 < buf.size() || buf.size() >= kMaxIniBytes) return CString(buf.data(), static_cast<int>(n));
        buf.resize(buf.size() * 4);
    }
}

// Reads an optional sign and then decimal digits up to the first other character: "12abc" gives
// 12, "abc" gives 0 and "-5" gives 0xFFFFFFFB. Large numbers wrap at 32 bits.
UINT GetPrivateProfileInt(LPCTSTR lpAppName, LPCTSTR lpKeyName, INT nDefault, LPCTSTR lpFileName) {
    char buf[64];
    const DWORD n = GetPrivateProfileString(lpAppName, lpKeyName, "", buf, sizeof buf, lpFileName);
    // A missing key and an empty value both give nDefault.
    if (n == 0) return static_cast<UINT>(nDefault);
    const char* p = buf;
    while (*p == ' ' || *p == '\t') ++p;
    bool negative = false;
    if (*p == '-' || *p == '+') negative = *p++ == '-';
    std::uint32_t value = 0;
    while (*p >= '0' && *p <= '9') value = value * 10 + static_cast<std::uint32_t>(*p++ - '0');
    return negative ? static_cast<UINT>(0u - value) : static_cast<UINT>(value);
}

// Returns "key=value" items with the blanks around '=' removed. Quotes stay, unlike in
// GetPrivateProfileString.
DWORD GetPrivateProfileSection(LPCTSTR lpAppName, LPTSTR lpReturnedString, DWORD nSize, LPCTSTR lpFileName) {
    if (!lpReturnedString || nSize == 0) return 0;
    IniFile ini;
    const CString path = AfxResolveProfilePath(lpFileName);
    if (!path.IsEmpty()) ReadIni(path.GetString(), ini);
    std::vector<std::string> items;
    const int s = lpAppName ? ini.FindSection(lpAppName) : -1;
    if (s >= 0)
        for (int i = s + 1, end = ini.SectionEnd(s); i < end; ++i)
            if (ini.lines[i].kind == Line::Entry) items.push_back(ini.lines[i].name + "=" + ini.lines[i].value);
    return CopyList(items, lpReturnedString, nSize);
}

DWORD GetPrivateProfileSectionNames(LPTSTR lpszReturnBuffer, DWORD nSize, LPCTSTR lpFileName) {
    return GetPrivateProfileString(nullptr, nullptr, nullptr, lpszReturnBuffer, nSize, lpFileName);
}

// A null key deletes the whole section and a null string deletes one key. Deleting what is not
// there succeeds without touching the file.
BOOL WritePrivateProfileString(LPCTSTR lpAppName, LPCTSTR lpKeyName, LPCTSTR lpString, LPCTSTR lpFileName) {
    if (!lpAppName || HasLineBreak(lpAppName) || HasLineBreak(lpKeyName) || HasLineBreak(lpString)) return FALSE;
    const CString path = AfxResolveProfilePath(lpFileName);
    if (path.IsEmpty()) return FALSE;
    if (AfxNormalizePath(lpFileName).Find('/') < 0) {
        // A bare name lives in the suite's configuration folder, which may not exist yet.
        const CString config = AfxGetConfigDir();
        // The results are not checked because the folders usually exist; if one cannot be made,
        // taking the lock below fails.
        AfxMkdir(config, 0700);
        AfxMkdir(config + "/Veltrane", 0700);
    }
    const std::string target = path.GetString();
    std::lock_guard<std::mutex> writer(g_writeMutex);
    // Locking the folder works even before the file exists. The lock must be held before ReadIni,
    // or a change made by another process in between would be overwritten.
    CExclusiveLock lock(AfxFolderOfPath(target.c_str()), CExclusiveLock::folder);
    if (!lock.Held()) return FALSE;
    IniFile ini;
    if (!ReadIni(target, ini)) return FALSE;  // an unreadable file is left as it is

    // The parser stores trimmed names, so an untrimmed one would find nothing and add a duplicate.
    const std::string section(Trim(lpAppName));
    int s = ini.FindSection(section);
    if (!lpKeyName) {
        if (s < 0) return TRUE;
        // Comments and blank lines up to the next header go with the section.
        ini.lines.erase(ini.lines.begin() + s, ini.lines.begin() + ini.SectionEnd(s));
    } else {
        const std::string key(Trim(lpKeyName));
        const int k = s >= 0 ? ini.FindKey(s, key) : -1;
        if (!lpString) {
            if (k < 0) return TRUE;
            ini.lines.erase(ini.lines.begin() + k);
        } else if (k >= 0) {
            // Compares with the raw value, quotes included, and saves a rewrite when nothing
            // changes.
            if (ini.lines[k].value == lpString) return TRUE;
            // Keeps the spelling of the key found in the file but not its spacing: "Key = 1"
            // becomes "Key=2".
            ini.lines[k] = IniFile::MakeLine(ini.lines[k].name + "=" + lpString);
        } else {
            if (s < 0) {
                ini.lines.push_back(IniFile::MakeLine("[" + section + "]"));
                s = static_cast<int>(ini.lines.size()) - 1;
            }
            // Steps back over blank lines so that the new key joins the others and the gap before
            // the next section remains. For a header, one key and a blank line, at goes from 3 to
            // 2.
            int at = ini.SectionEnd(s);
            while (at - 1 > s && Trim(ini.lines[at - 1].text).empty()) --at;
            ini.lines.insert(ini.lines.begin() + at, IniFile::MakeLine(key + "=" + lpString));
        }
    }
    const std::string text = ini.Serialize();
    return AfxWriteFileAtomic(target.c_str(), text.data(), text.size());
}
