#pragma once
// INI files with the rules of the Windows private-profile calls.
//
// Reading: section and key names compare without regard to (ASCII) case and the first match
// counts; names and values are trimmed of blanks and tabs; a value enclosed in a matching pair
// of double or single quotes loses them; lines starting with ";" are comments; CR LF and LF
// line ends are both read. A missing or unreadable file reads as empty.
//
// Writing rewrites the whole file with CR LF line ends: a changed key keeps its line and its
// name as written in the file ("key=value"), a new key follows the last non-blank line of its
// section, a new section is appended at the end of the file as "[section]" without a blank line
// before it. The new file replaces the old one atomically under a lock on the folder. Names
// and values holding CR or LF are refused.
//
// File names may use "\" or "/"; a bare name (no folder) stands for a file in the suite's
// configuration folder ($XDG_CONFIG_HOME/Veltrane).
#include "afx/cstring.h"
#include "afx/wintypes.h"

// Copies the value (or lpDefault, trimmed of trailing blanks; "" when null) into the buffer,
// cut to nSize - 1 characters; returns the characters copied. With lpAppName null: every
// section name, with lpKeyName null: every key name of the section, each ended by a zero and
// the list by a second zero; a list that does not fit is cut and nSize - 2 returned.
DWORD GetPrivateProfileString(LPCTSTR lpAppName, LPCTSTR lpKeyName, LPCTSTR lpDefault, LPTSTR lpReturnedString,
                              DWORD nSize, LPCTSTR lpFileName);
// The value as a decimal number (leading blanks and a sign allowed; reading stops at the first
// character that is not a digit; no digits gives 0); nDefault when the key is missing or empty.
UINT GetPrivateProfileInt(LPCTSTR lpAppName, LPCTSTR lpKeyName, INT nDefault, LPCTSTR lpFileName);
// Sets a key; lpString null removes the key, lpKeyName null removes the whole section.
BOOL WritePrivateProfileString(LPCTSTR lpAppName, LPCTSTR lpKeyName, LPCTSTR lpString, LPCTSTR lpFileName);
// Every "key=value" line of a section (comments and blank lines left out), each ended by a
// zero and the list by a second zero; cut as GetPrivateProfileString cuts lists.
DWORD GetPrivateProfileSection(LPCTSTR lpAppName, LPTSTR lpReturnedString, DWORD nSize, LPCTSTR lpFileName);
DWORD GetPrivateProfileSectionNames(LPTSTR lpszReturnBuffer, DWORD nSize, LPCTSTR lpFileName);

// The path a profile file name stands for (see above).
CString AfxResolveProfilePath(LPCTSTR lpFileName);

// CString forms of the reads.
CString AfxGetPrivateProfileString(LPCTSTR lpAppName, LPCTSTR lpKeyName, LPCTSTR lpDefault, LPCTSTR lpFileName);
