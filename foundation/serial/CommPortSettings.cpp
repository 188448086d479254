/*
 * Reads the debug level and the user folder from the current user's registry, over defaults that
 * stay when the key or a value cannot be read.
 */
#include "serial/CommPortSettings.h"

#include "afx/registry.h"
#include "afx/shellfolders.h"

#include <cstring>

// Interim reader of "Debug Mode" and the user folder until the settings object is merged.
CommPortSettings AfxReadCommPortSettings()
{
    CommPortSettings s;
    s.userDir = AfxGetDocumentsDir() + "\\Tessaly";
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Veltrane\\Tessaly", 0, KEY_READ, &key) != ERROR_SUCCESS)
        return s;
    DWORD type = 0, value = 0, size = sizeof value;
    // A value that is not exactly four bytes long is ignored.
    if (RegQueryValueEx(key, "Debug Mode", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) == ERROR_SUCCESS &&
        size == sizeof value)
        s.debugMode = value;
    char buf[261] = {};
    // One less than the buffer, so a zero always follows the text; a longer value fails to read
    // and the default folder stays.
    size = 260;
    if (RegQueryValueEx(key, "TY.NET UserDir2", nullptr, &type, reinterpret_cast<BYTE*>(buf), &size) == ERROR_SUCCESS)
        s.userDir = CString(buf, static_cast<int>(strnlen(buf, size)));
    RegCloseKey(key);
    return s;
}
