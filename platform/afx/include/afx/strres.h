#pragma once
// String resources: each library (and the program) registers its table of (id, text); a lookup
// by id searches the program's table first, then the libraries' tables in the order they were
// registered, as resource lookups search a program and then its libraries.
// CString::LoadString and AfxMessageBox(UINT ...) read through this registry.
#include "afx/cstring.h"
#include "afx/wintypes.h"

#include <cstddef>

struct AFX_STRING_RESOURCE {
    UINT nID;
    const char* lpszText;
};

// The module name of the program's own table.
constexpr const char* AFX_APP_MODULE = "";

// Adds entries to the table of a module (several sources of one library may each register
// theirs; a repeated id takes the newer text); the texts are copied.
void AfxRegisterStrings(LPCTSTR lpszModule, const AFX_STRING_RESOURCE* pTable, std::size_t nCount);
template <std::size_t N>
void AfxRegisterStrings(LPCTSTR lpszModule, const AFX_STRING_RESOURCE (&table)[N]) {
    AfxRegisterStrings(lpszModule, table, N);
}
void AfxUnregisterStrings(LPCTSTR lpszModule);

// Searches every table (program first); FALSE when no table has the id.
BOOL AfxLoadString(UINT nID, CString& strText);
// Searches one module's table only.
BOOL AfxLoadModuleString(LPCTSTR lpszModule, UINT nID, CString& strText);

// Text of string resource nIDS with "%1" (and "%2") replaced.
void AfxFormatString1(CString& rString, UINT nIDS, LPCTSTR lpsz1);
void AfxFormatString2(CString& rString, UINT nIDS, LPCTSTR lpsz1, LPCTSTR lpsz2);

// Registers a table when a library is loaded: static CStringTableRegistrar reg("Keelson", table);
class CStringTableRegistrar {
public:
    template <std::size_t N>
    CStringTableRegistrar(LPCTSTR lpszModule, const AFX_STRING_RESOURCE (&table)[N]) {
        AfxRegisterStrings(lpszModule, table, N);
    }
};
