#pragma once
// The application profile: the settings of one program, by section and entry.
//
// After SetRegistryKey(company) the profile lives in the registry store under
// HKEY_CURRENT_USER\Software\<company>\<profile name>\<section>; numbers are REG_DWORD values
// of 4 bytes, texts REG_SZ with their terminating zero, binary data REG_BINARY. Without a
// registry key the profile is the INI file named by the profile name (default "<app>.INI" in
// the suite's configuration folder); binary data is then stored as a text of two letters per
// byte ('A' + low nibble, 'A' + high nibble).
#include "afx/cstring.h"
#include "afx/registry.h"
#include "afx/wintypes.h"

#include <mutex>

class CAppProfile {
public:
    CAppProfile() = default;
    CAppProfile(const CAppProfile&) = delete;
    CAppProfile& operator=(const CAppProfile&) = delete;

    // The profile name becomes the application name.
    void SetRegistryKey(LPCTSTR lpszRegistryKey);
    // The key from string resource nIDRegistryKey.
    void SetRegistryKey(UINT nIDRegistryKey);
    void SetAppName(LPCTSTR lpszAppName);
    void SetProfileName(LPCTSTR lpszProfileName);
    CString GetRegistryKeyName() const;  // empty: the profile is an INI file
    CString GetAppName() const;          // the application title when none was set
    CString GetProfileName() const;

    // HKEY_CURRENT_USER\Software\<company>\<profile name>, created when missing; the caller
    // closes it. Null without a registry key or when it cannot be created.
    HKEY GetAppRegistryKey();
    // The section's key below it, created when missing; the caller closes it.
    HKEY GetSectionKey(LPCTSTR lpszSection);

    UINT GetProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nDefault);
    CString GetProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszDefault = nullptr);
    // *ppData receives a new[] array the caller deletes, *pBytes its size; FALSE (and a null
    // pointer, 0 bytes) when the entry is missing or is not binary data.
    BOOL GetProfileBinary(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPBYTE* ppData, UINT* pBytes);

    BOOL WriteProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nValue);
    // lpszValue null removes the entry; lpszEntry null removes the section.
    BOOL WriteProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszValue);
    BOOL WriteProfileBinary(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPBYTE pData, UINT nBytes);

private:
    struct Names {
        CString registryKey;
        CString profileName;
    };
    Names Snapshot() const;
    CString AppKeyPath(const Names& n) const;
    CString IniPath(const Names& n) const;
    HKEY OpenSection(const Names& n, LPCTSTR lpszSection, bool create);

    mutable std::mutex m_mutex;
    CString m_strRegistryKey;
    CString m_strAppName;
    CString m_strProfileName;
};

// The profile of the running program.
CAppProfile* AfxGetAppProfile();
