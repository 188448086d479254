#pragma once
// The registry of the current user, kept in one REGEDIT4 text file.
//
// The file is $XDG_CONFIG_HOME/Veltrane/registry.reg (XDG_CONFIG_HOME defaults to ~/.config);
// the environment variable TESSALY_REGISTRY names another file. Values keep their exact type
// and bytes; key and value names compare without regard to (ASCII) case. Every call sees the
// file as it is on disk at that moment. Every change takes an exclusive lock, reads the file
// afresh, applies itself and replaces the file atomically, so that programs running at once
// lose none of each other's changes.
//
// A damaged file is reported once through the message-box seam; what could be read is used and
// everything else takes its default. The first change after that keeps a copy of the damaged
// file beside it (registry.reg.damaged-<time>) before the file is replaced.
#include "afx/cstring.h"
#include "afx/winerror.h"
#include "afx/wintypes.h"

#include <cstdint>
#include <vector>

struct HKEY__;
using HKEY = HKEY__*;
using PHKEY = HKEY*;
using REGSAM = DWORD;
using LPDWORD = DWORD*;
using LSTATUS = LONG;

#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000001u)))

// Value types.
constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_DWORD_LITTLE_ENDIAN = 4;
constexpr DWORD REG_DWORD_BIG_ENDIAN = 5;
constexpr DWORD REG_MULTI_SZ = 7;
constexpr DWORD REG_QWORD = 11;

// Access rights.
constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_NOTIFY = 0x0010;
constexpr REGSAM KEY_CREATE_LINK = 0x0020;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_EXECUTE = 0x20019;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

constexpr DWORD REG_OPTION_NON_VOLATILE = 0x0000;
constexpr DWORD REG_CREATED_NEW_KEY = 0x0001;
constexpr DWORD REG_OPENED_EXISTING_KEY = 0x0002;

// Longest key name (one level) and value name, in characters.
constexpr DWORD AFX_REG_MAX_KEY_NAME = 255;
constexpr DWORD AFX_REG_MAX_VALUE_NAME = 16383;

LONG RegOpenKeyEx(HKEY hKey, LPCTSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult);
// lpClass and lpSecurityAttributes are accepted and ignored (pass nullptr).
LONG RegCreateKeyEx(HKEY hKey, LPCTSTR lpSubKey, DWORD Reserved, LPTSTR lpClass, DWORD dwOptions,
                    REGSAM samDesired, const void* lpSecurityAttributes, PHKEY phkResult,
                    LPDWORD lpdwDisposition);
LONG RegCloseKey(HKEY hKey);
// With lpData null, *lpcbData receives the size. A buffer smaller than the value gives
// ERROR_MORE_DATA, the size in *lpcbData and an untouched buffer.
LONG RegQueryValueEx(HKEY hKey, LPCTSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType,
                     LPBYTE lpData, LPDWORD lpcbData);
LONG RegSetValueEx(HKEY hKey, LPCTSTR lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData,
                   DWORD cbData);
LONG RegDeleteValue(HKEY hKey, LPCTSTR lpValueName);
// Removes a key without subkeys (ERROR_ACCESS_DENIED when it has some).
LONG RegDeleteKey(HKEY hKey, LPCTSTR lpSubKey);
// Removes a key with all its subkeys and values (lpSubKey null or empty: the values and subkeys
// of hKey itself).
LONG RegDeleteTree(HKEY hKey, LPCTSTR lpSubKey);
// Subkeys are listed in name order (ignoring case); *lpcchName counts characters without the
// terminator on return, with it on entry. lpClass and lpftLastWriteTime are not filled.
LONG RegEnumKeyEx(HKEY hKey, DWORD dwIndex, LPTSTR lpName, LPDWORD lpcchName, LPDWORD lpReserved,
                  LPTSTR lpClass, LPDWORD lpcchClass, void* lpftLastWriteTime);
// Values are listed in the order they were first written.
LONG RegEnumValue(HKEY hKey, DWORD dwIndex, LPTSTR lpValueName, LPDWORD lpcchValueName,
                  LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData);
LONG RegFlushKey(HKEY hKey);

// The file the store uses at this moment.
CString AfxRegGetStorePath();

// State of the store file as last read.
struct AFX_REG_STATUS {
    CString strPath;
    BOOL bDamaged = FALSE;   // some of it could not be read
    int nLine = 0;           // first damaged line (1-based), 0 when the whole file was unreadable
    CString strProblem;      // what was wrong there
    CString strBackupPath;   // copy kept before the damaged file was last replaced
};
AFX_REG_STATUS AfxRegGetStatus();
// Counts the changes this process has written to the store. A reader that keeps a value between
// calls compares it to see a change made here at once.
unsigned long AfxRegGetChangeCount();

// Small owner of a key handle.
class CRegKey {
public:
    CRegKey() = default;
    ~CRegKey() { Close(); }
    CRegKey(const CRegKey&) = delete;
    CRegKey& operator=(const CRegKey&) = delete;
    CRegKey(CRegKey&& other) noexcept : m_hKey(other.Detach()) {}
    CRegKey& operator=(CRegKey&& other) noexcept;

    LONG Open(HKEY hKeyParent, LPCTSTR lpszKeyName, REGSAM samDesired = KEY_READ | KEY_WRITE);
    LONG Create(HKEY hKeyParent, LPCTSTR lpszKeyName, REGSAM samDesired = KEY_READ | KEY_WRITE,
                LPDWORD lpdwDisposition = nullptr);
    LONG Close();
    HKEY Detach();
    HKEY GetHandle() const { return m_hKey; }
    operator HKEY() const { return m_hKey; }  // NOLINT: as the framework's class
    BOOL IsOpen() const { return m_hKey != nullptr; }

    // A value of another type (or a DWORD of another size) gives ERROR_INVALID_DATATYPE.
    LONG QueryDWORDValue(LPCTSTR pszValueName, DWORD& dwValue) const;
    LONG QueryStringValue(LPCTSTR pszValueName, CString& strValue) const;
    LONG QueryBinaryValue(LPCTSTR pszValueName, std::vector<BYTE>& data) const;
    LONG QueryValue(LPCTSTR pszValueName, DWORD* pdwType, void* pData, ULONG* pnBytes) const;

    LONG SetDWORDValue(LPCTSTR pszValueName, DWORD dwValue);
    // REG_SZ with its terminating zero.
    LONG SetStringValue(LPCTSTR pszValueName, LPCTSTR pszValue);
    LONG SetBinaryValue(LPCTSTR pszValueName, const void* pData, ULONG nBytes);
    LONG SetValue(LPCTSTR pszValueName, DWORD dwType, const void* pData, ULONG nBytes);

    LONG DeleteValue(LPCTSTR lpszValue);
    LONG DeleteSubKey(LPCTSTR lpszSubKey);
    LONG RecurseDeleteKey(LPCTSTR lpszKey);

private:
    HKEY m_hKey = nullptr;
};
