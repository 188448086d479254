/*
 * Stores program settings in the registry when a registry key name is set, and otherwise in an INI
 * file. Each read or write takes a Snapshot of the names under m_mutex and then works without the
 * mutex, so slow storage does not block other threads and one operation uses one consistent
 * target. OpenSection opens the registry key for a section, and the caller closes it. Reads do not
 * create keys and fall back to the default or FALSE; integer and binary values have their own
 * encoding for each kind of storage.
 */
#include "afx/profile.h"

#include "afx/inifile.h"
#include "afx/ui_service.h"

#include <cstring>
#include <vector>

namespace {
// The whole value, sized by a query first; tried again when it grew in between.
LONG ReadValue(HKEY h, LPCTSTR lpszEntry, DWORD& type, std::vector<BYTE>& data) {
    // Starts as ERROR_MORE_DATA only to enter the loop. If the value keeps growing through four
    // attempts, that code is returned and callers treat it as a failed read.
    LONG rc = ERROR_MORE_DATA;
    for (int attempt = 0; attempt < 4 && rc == ERROR_MORE_DATA; ++attempt) {
        DWORD size = 0;
        rc = RegQueryValueEx(h, lpszEntry, nullptr, &type, nullptr, &size);
        if (rc != ERROR_SUCCESS) break;
        data.resize(size);
        rc = RegQueryValueEx(h, lpszEntry, nullptr, &type, data.data(), &size);
        // The value may have shrunk since the size query, so the excess is dropped.
        if (rc == ERROR_SUCCESS) data.resize(size);
    }
    return rc;
}
}  // namespace

// Fixes the profile name at this moment. SetAppName should come earlier to have an effect on it,
// and SetProfileName later, or its name is replaced here.
void CAppProfile::SetRegistryKey(LPCTSTR lpszRegistryKey) {
    std::lock_guard<std::mutex> lk(m_mutex);
    m_strRegistryKey = lpszRegistryKey ? lpszRegistryKey : "";
    m_strProfileName = m_strAppName.IsEmpty() ? AfxGetAppTitle() : m_strAppName;
}

void CAppProfile::SetRegistryKey(UINT nIDRegistryKey) {
    CString key;
    key.LoadString(nIDRegistryKey);
    // The mutex is not taken here because the other overload locks it, and std::mutex cannot be
    // locked twice by one thread.
    SetRegistryKey(key);
}

void CAppProfile::SetAppName(LPCTSTR lpszAppName) {
    std::lock_guard<std::mutex> lk(m_mutex);
    m_strAppName = lpszAppName ? lpszAppName : "";
}

void CAppProfile::SetProfileName(LPCTSTR lpszProfileName) {
    std::lock_guard<std::mutex> lk(m_mutex);
    m_strProfileName = lpszProfileName ? lpszProfileName : "";
}

CString CAppProfile::GetRegistryKeyName() const {
    std::lock_guard<std::mutex> lk(m_mutex);
    return m_strRegistryKey;
}

CString CAppProfile::GetAppName() const {
    std::lock_guard<std::mutex> lk(m_mutex);
    return m_strAppName.IsEmpty() ? AfxGetAppTitle() : m_strAppName;
}

CString CAppProfile::GetProfileName() const { return Snapshot().profileName; }

// Copies both names in one locked step. With no profile name set, the application name "Foo" gives
// "Foo.INI" for file storage and "Foo" for the registry.
CAppProfile::Names CAppProfile::Snapshot() const {
    std::lock_guard<std::mutex> lk(m_mutex);
    Names n;
    n.registryKey = m_strRegistryKey;
    n.profileName = m_strProfileName;
    if (n.profileName.IsEmpty()) {
        const CString app = m_strAppName.IsEmpty() ? AfxGetAppTitle() : m_strAppName;
        n.profileName = n.registryKey.IsEmpty() ? app + ".INI" : app;
    }
    return n;
}

CString CAppProfile::AppKeyPath(const Names& n) const { return "Software\\" + n.registryKey + "\\" + n.profileName; }

// The default name has no folder, so AfxResolveProfilePath places it in the configuration folder.
CString CAppProfile::IniPath(const Names& n) const { return n.profileName; }

// Returns null in INI mode, for a null section and on failure. With create false, a missing
// section stays missing and the key is opened for reading only.
HKEY CAppProfile::OpenSection(const Names& n, LPCTSTR lpszSection, bool create) {
    if (n.registryKey.IsEmpty() || !lpszSection) return nullptr;
    const CString path = AppKeyPath(n) + "\\" + lpszSection;
    HKEY h = nullptr;
    const LONG rc = create ? RegCreateKeyEx(HKEY_CURRENT_USER, path, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                            KEY_READ | KEY_WRITE, nullptr, &h, nullptr)
                           : RegOpenKeyEx(HKEY_CURRENT_USER, path, 0, KEY_READ, &h);
    return rc == ERROR_SUCCESS ? h : nullptr;
}

// Creates the key if needed. The caller owns the handle and must close it with RegCloseKey.
HKEY CAppProfile::GetAppRegistryKey() {
    const Names n = Snapshot();
    if (n.registryKey.IsEmpty()) return nullptr;
    HKEY h = nullptr;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, AppKeyPath(n), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE, nullptr, &h,
                       nullptr) != ERROR_SUCCESS)
        return nullptr;
    return h;
}

// Creates the section even if the caller only wants to read; the caller closes the handle.
HKEY CAppProfile::GetSectionKey(LPCTSTR lpszSection) { return OpenSection(Snapshot(), lpszSection, true); }

UINT CAppProfile::GetProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nDefault) {
    const Names n = Snapshot();
    if (n.registryKey.IsEmpty()) return GetPrivateProfileInt(lpszSection, lpszEntry, nDefault, IniPath(n));
    HKEY h = OpenSection(n, lpszSection, false);
    if (!h) return static_cast<UINT>(nDefault);
    BYTE buf[4] = {0, 0, 0, 0};
    DWORD type = 0, size = sizeof buf;
    const LONG rc = RegQueryValueEx(h, lpszEntry, nullptr, &type, buf, &size);
    RegCloseKey(h);
    // A value of another type, or one longer than the four-byte buffer, gives the default.
    if (rc != ERROR_SUCCESS || type != REG_DWORD) return static_cast<UINT>(nDefault);
    // The lowest byte comes first, independent of the machine's byte order: 2C 01 00 00 gives 300.
    return buf[0] | (UINT(buf[1]) << 8) | (UINT(buf[2]) << 16) | (UINT(buf[3]) << 24);
}

CString CAppProfile::GetProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszDefault) {
    const Names n = Snapshot();
    if (n.registryKey.IsEmpty()) return AfxGetPrivateProfileString(lpszSection, lpszEntry, lpszDefault, IniPath(n));
    const CString def = lpszDefault ? lpszDefault : "";
    HKEY h = OpenSection(n, lpszSection, false);
    if (!h) return def;
    std::vector<BYTE> data;
    DWORD type = 0;
    const LONG rc = ReadValue(h, lpszEntry, type, data);
    RegCloseKey(h);
    if (rc != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return def;
    // Stops at the first zero or at the end of the data, since a stored string need not end in a
    // zero. REG_EXPAND_SZ text is returned unexpanded.
    std::size_t len = 0;
    while (len < data.size() && data[len]) ++len;
    return CString(reinterpret_cast<const char*>(data.data()), static_cast<int>(len));
}

// On success the caller owns the buffer and frees it with delete[]. On failure the outputs are
// null and 0, provided both pointers were given.
BOOL CAppProfile::GetProfileBinary(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPBYTE* ppData, UINT* pBytes) {
    if (!ppData || !pBytes) return FALSE;
    *ppData = nullptr;
    *pBytes = 0;
    const Names n = Snapshot();
    if (n.registryKey.IsEmpty()) {
        const CString text = AfxGetPrivateProfileString(lpszSection, lpszEntry, "", IniPath(n));
        // Two letters make one byte, so an odd length cannot be valid. An empty text counts as no
        // value.
        if (text.IsEmpty() || text.GetLength() % 2) return FALSE;
        const std::size_t count = static_cast<std::size_t>(text.GetLength()) / 2;
        // All letters are checked before the allocation, so a bad text leaves nothing to free.
        for (int i = 0; i < text.GetLength(); ++i)
            if (text[i] < 'A' || text[i] > 'P') return FALSE;
        *ppData = new BYTE[count];
        // The low half comes first: "KF" is 10 and 5, which gives 0x5A.
        for (std::size_t i = 0; i < count; ++i)
            (*ppData)[i] = static_cast<BYTE>((text[int(2 * i)] - 'A') | ((text[int(2 * i + 1)] - 'A') << 4));
        *pBytes = static_cast<UINT>(count);
        return TRUE;
    }
    HKEY h = OpenSection(n, lpszSection, false);
    if (!h) return FALSE;
    std::vector<BYTE> data;
    DWORD type = 0;
    const LONG rc = ReadValue(h, lpszEntry, type, data);
    RegCloseKey(h);
    // Unlike the INI branch, an empty registry value succeeds with a count of 0; one byte is
    // allocated so that the pointer is still a real buffer.
    if (rc != ERROR_SUCCESS || type != REG_BINARY) return FALSE;
    *ppData = new BYTE[data.empty() ? 1 : data.size()];
    if (!data.empty()) std::memcpy(*ppData, data.data(), data.size());
    *pBytes = static_cast<UINT>(data.size());
    return TRUE;
}

BOOL CAppProfile::WriteProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nValue) {
    const Names n = Snapshot();
    if (n.registryKey.IsEmpty()) {
        CString text;
        text.Format("%d", nValue);
        return WritePrivateProfileString(lpszSection, lpszEntry, text, IniPath(n));
    }
    if (!lpszEntry) return FALSE;
    HKEY h = OpenSection(n, lpszSection, true);
    if (!h) return FALSE;
    const DWORD v = static_cast<DWORD>(nValue);
    // Same byte order as GetProfileInt expects. For -1 all four bytes are 0xFF, and reading gives
    // 0xFFFFFFFF, just as the text "-1" does in INI mode.
    const BYTE b[4] = {BYTE(v), BYTE(v >> 8), BYTE(v >> 16), BYTE(v >> 24)};
    const LONG rc = RegSetValueEx(h, lpszEntry, 0, REG_DWORD, b, 4);
    RegCloseKey(h);
    return rc == ERROR_SUCCESS;
}

// A null entry deletes the section and a null value deletes the entry, as in
// WritePrivateProfileString.
BOOL CAppProfile::WriteProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszValue) {
    const Names n = Snapshot();
    if (n.registryKey.IsEmpty()) return WritePrivateProfileString(lpszSection, lpszEntry, lpszValue, IniPath(n));
    if (!lpszSection) return FALSE;
    if (!lpszEntry) {
        HKEY app = nullptr;
        // Opens without creating, so a deletion does not leave new empty keys behind. A missing
        // application key gives FALSE, whereas the INI branch reports success when there is
        // nothing to delete.
        if (RegOpenKeyEx(HKEY_CURRENT_USER, AppKeyPath(n), 0, KEY_ALL_ACCESS, &app) != ERROR_SUCCESS) return FALSE;
        const LONG rc = RegDeleteKey(app, lpszSection);
        RegCloseKey(app);
        return rc == ERROR_SUCCESS;
    }
    if (!lpszValue) {
        HKEY w = nullptr;
        // Opened directly because OpenSection would either create the section or grant read access
        // only.
        if (RegOpenKeyEx(HKEY_CURRENT_USER, AppKeyPath(n) + "\\" + lpszSection, 0, KEY_ALL_ACCESS, &w) != ERROR_SUCCESS)
            return FALSE;
        const LONG rc = RegDeleteValue(w, lpszEntry);
        RegCloseKey(w);
        return rc == ERROR_SUCCESS;
    }
    HKEY h = OpenSection(n, lpszSection, true);
    if (!h) return FALSE;
    // The size counts the closing zero, as REG_SZ data should include it.
    const LONG rc = RegSetValueEx(h, lpszEntry, 0, REG_SZ, reinterpret_cast<const BYTE*>(lpszValue),
                                  static_cast<DWORD>(std::strlen(lpszValue) + 1));
    RegCloseKey(h);
    return rc == ERROR_SUCCESS;
}

BOOL CAppProfile::WriteProfileBinary(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPBYTE pData, UINT nBytes) {
    if (nBytes && !pData) return FALSE;
    const Names n = Snapshot();
    if (n.registryKey.IsEmpty()) {
        std::string text;
        text.reserve(nBytes * 2);
        // Writes the low half first with letters from A to P, so 0x5A becomes "KF". The result
        // holds no quotes, blanks or line breaks that the INI code would strip or refuse.
        for (UINT i = 0; i < nBytes; ++i) {
            text += static_cast<char>('A' + (pData[i] & 0x0F));
            text += static_cast<char>('A' + ((pData[i] >> 4) & 0x0F));
        }
        return WritePrivateProfileString(lpszSection, lpszEntry, text.c_str(), IniPath(n));
    }
    if (!lpszEntry) return FALSE;
    HKEY h = OpenSection(n, lpszSection, true);
    if (!h) return FALSE;
    const LONG rc = RegSetValueEx(h, lpszEntry, 0, REG_BINARY, pData, nBytes);
    RegCloseKey(h);
    return rc == ERROR_SUCCESS;
}

// The static initializer makes one object even if several threads call first. As it is not
// destroyed, code that runs during exit can still use it.
CAppProfile* AfxGetAppProfile() {
    static CAppProfile* profile = new CAppProfile;  // lives to the end of the process
    return profile;
}
