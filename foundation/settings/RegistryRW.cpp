/*
 * Reads and writes single registry values, keeping no handle or state between calls. Only
 * SetRegistryKey creates a key, so for a new key it must come before the value writers, which fail
 * on a missing one. Failure shows as an empty string or 0, without the system's error code.
 */
#include "settings/RegistryRW.h"

#include "afx/registry.h"

#include <cstring>
#include <vector>

CString CRegistryRW::GetRegistryValue(CString strKey, CString strName) {
    HKEY hKey = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, strKey, 0, KEY_ALL_ACCESS, &hKey) != ERROR_SUCCESS) return CString();
    CString result;
    DWORD type = 0, size = 0;
    // The query without a buffer only gives the size; the second one fetches the bytes.
    if (RegQueryValueEx(hKey, strName, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && size > 0) {
        std::vector<BYTE> data(size);
        if (RegQueryValueEx(hKey, strName, nullptr, &type, data.data(), &size) == ERROR_SUCCESS) {
            // Stored text need not end in a zero, so the scan is also bounded by size: the bytes
            // A, B, 0, C give "AB".
            std::size_t len = 0;
            while (len < size && data[len]) ++len;
            result = CString(reinterpret_cast<const char*>(data.data()), static_cast<int>(len));
        }
    }
    RegCloseKey(hKey);
    return result;
}

int CRegistryRW::GetRegistryValueB(CString strKey, CString strName, BYTE* pBuffer, int nSize) {
    if (!pBuffer || nSize <= 0) return 0;
    HKEY hKey = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, strKey, 0, KEY_ALL_ACCESS, &hKey) != ERROR_SUCCESS) return 0;
    int ok = 0;
    DWORD type = 0, size = 0;
    if (RegQueryValueEx(hKey, strName, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && size > 0 &&
        size <= static_cast<DWORD>(nSize)) {
        // Read into a copy first, so that a value grown in between cannot spill or half-fill.
        std::vector<BYTE> data(static_cast<std::size_t>(nSize));
        // Goes in as the room available and comes back as the value's length. A 4-byte value read
        // with nSize 16 changes only the first 4 bytes of pBuffer, and the caller is not told the
        // length.
        DWORD got = static_cast<DWORD>(nSize);
        if (RegQueryValueEx(hKey, strName, nullptr, &type, data.data(), &got) == ERROR_SUCCESS && got > 0) {
            std::memcpy(pBuffer, data.data(), got);
            ok = 1;
        }
    }
    RegCloseKey(hKey);
    return ok;
}

int CRegistryRW::SetRegistryKey(CString strKey) {
    HKEY hKey = nullptr;
    // Creation is tried only when opening fails; either way hKey holds the one handle closed
    // below.
    if (RegOpenKeyEx(HKEY_CURRENT_USER, strKey, 0, KEY_ALL_ACCESS, &hKey) != ERROR_SUCCESS &&
        RegCreateKeyEx(HKEY_CURRENT_USER, strKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &hKey, nullptr) !=
            ERROR_SUCCESS)
        return 0;
    RegCloseKey(hKey);
    return 1;
}

int CRegistryRW::SetRegistryValue(CString strKey, CString strName, CString* pValue) {
    if (!pValue) return 0;
    HKEY hKey = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, strKey, 0, KEY_ALL_ACCESS, &hKey) != ERROR_SUCCESS) return 0;
    // The length counts the terminating zero, so "COM2" is written as 5 bytes.
    const LONG rc = RegSetValueEx(hKey, strName, 0, REG_SZ, reinterpret_cast<const BYTE*>(pValue->GetString()),
                                  static_cast<DWORD>(pValue->GetLength() + 1));
    RegCloseKey(hKey);
    return rc == ERROR_SUCCESS ? 1 : 0;
}

int CRegistryRW::SetRegistryValueB(CString strKey, CString strName, BYTE* pData, int nSize) {
    // A size of 0 is allowed, even with a null pData, and stores an empty value, for which
    // GetRegistryValueB returns 0.
    if (nSize < 0 || (nSize > 0 && !pData)) return 0;
    HKEY hKey = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, strKey, 0, KEY_ALL_ACCESS, &hKey) != ERROR_SUCCESS) return 0;
    const LONG rc = RegSetValueEx(hKey, strName, 0, REG_BINARY, pData, static_cast<DWORD>(nSize));
    RegCloseKey(hKey);
    return rc == ERROR_SUCCESS ? 1 : 0;
}
