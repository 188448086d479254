#pragma once
// One-call reads and writes of single values under HKEY_CURRENT_USER: each function opens the
// key, does its one read or write and closes the key again.
#include "afx/cstring.h"
#include "afx/wintypes.h"

class CRegistryRW {
public:
    // The value's bytes as text, to the first zero byte; empty when the key or value is missing.
    static CString GetRegistryValue(CString strKey, CString strName);
    // 1 when the value exists, is not empty and fits nSize bytes (then copied into pBuffer);
    // else 0 and the buffer is left as it was.
    static int GetRegistryValueB(CString strKey, CString strName, BYTE* pBuffer, int nSize);
    // 1 when the key exists or could be created.
    static int SetRegistryKey(CString strKey);
    // Writes the text with its terminating zero as REG_SZ into an existing key.
    static int SetRegistryValue(CString strKey, CString strName, CString* pValue);
    // Writes the bytes as REG_BINARY into an existing key.
    static int SetRegistryValueB(CString strKey, CString strName, BYTE* pData, int nSize);
};
