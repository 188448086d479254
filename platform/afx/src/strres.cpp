/*
 * Holds text tables by module and finds texts by number. Registering merges into the module's
 * table or adds a new one; a general lookup walks the tables in order and takes the first hit,
 * while a module lookup stays within one table. Readers share the registry's lock and changes take
 * it alone. The formatting functions fetch their pattern through the same general lookup.
 */
#include "afx/strres.h"

#include <map>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Table {
    std::string module;
    std::map<UINT, std::string> texts;
};

// The mutex guards the vector and the texts inside it, so references into a table must not be used
// after the lock is released.
struct Registry {
    std::shared_mutex mutex;
    std::vector<Table> tables;  // the program's table first, then libraries in order
};

Registry& TheRegistry() {
    // Creation on first use lets static initializers of other files register tables, whatever
    // order they run in.
    static Registry* r = new Registry;  // outlives every static of the libraries
    return *r;
}

BOOL Loader(UINT nID, CString& text) { return AfxLoadString(nID, text); }

// Installed when the library is loaded, so LoadString works before any table is registered.
const bool g_installed = [] {
    AfxSetStringLoader(&Loader);
    return true;
}();

// Replaces %1 and %2 in a single pass: "%1 of %2" with "3" and "7" gives "3 of 7". Markers inside
// an argument are not expanded, and a null argument just removes its marker. When the pattern is
// not found, out is emptied.
void FormatWith(CString& out, UINT nIDS, LPCTSTR a, LPCTSTR b) {
    CString pattern;
    if (!AfxLoadString(nIDS, pattern)) {
        out.Empty();
        return;
    }
    CString result;
    for (int i = 0; i < pattern.GetLength(); ++i) {
        const char c = pattern[i];
        if (c == '%' && i + 1 < pattern.GetLength() && (pattern[i + 1] == '1' || pattern[i + 1] == '2')) {
            const LPCTSTR arg = pattern[i + 1] == '1' ? a : b;
            if (arg) result += arg;
            ++i;
        } else {
            result += c;
        }
    }
    // Assigned only at the end, so a and b may point into the text of out while the result is
    // built.
    out = result;
}

}  // namespace

void AfxRegisterStrings(LPCTSTR lpszModule, const AFX_STRING_RESOURCE* pTable, std::size_t nCount) {
    (void)g_installed;
    Table t;
    t.module = lpszModule ? lpszModule : "";
    // emplace keeps the first text when a number occurs twice in pTable. The table is built before
    // the lock is taken, which keeps the exclusive section short.
    for (std::size_t i = 0; i < nCount && pTable; ++i)
        t.texts.emplace(pTable[i].nID, pTable[i].lpszText ? pTable[i].lpszText : "");
    Registry& r = TheRegistry();
    std::unique_lock<std::shared_mutex> lk(r.mutex);
    for (auto& old : r.tables)
        if (old.module == t.module) {
            // Unlike duplicates within one call, a later registration replaces the earlier text.
            // The module keeps its place in the search order.
            for (auto& [id, text] : t.texts) old.texts[id] = std::move(text);
            return;
        }
    // The table without a module name goes to the front, so its texts win over equal numbers in
    // the libraries.
    if (t.module.empty())
        r.tables.insert(r.tables.begin(), std::move(t));
    else
        r.tables.push_back(std::move(t));
}

void AfxUnregisterStrings(LPCTSTR lpszModule) {
    const std::string module = lpszModule ? lpszModule : "";
    Registry& r = TheRegistry();
    std::unique_lock<std::shared_mutex> lk(r.mutex);
    // Registration keeps one table per module name, so the first match is the only one, with
    // everything merged into it.
    for (auto it = r.tables.begin(); it != r.tables.end(); ++it)
        if (it->module == module) {
            r.tables.erase(it);
            return;
        }
}

// On FALSE strText keeps its old value.
BOOL AfxLoadString(UINT nID, CString& strText) {
    Registry& r = TheRegistry();
    std::shared_lock<std::shared_mutex> lk(r.mutex);
    for (const auto& t : r.tables) {
        const auto it = t.texts.find(nID);
        if (it != t.texts.end()) {
            strText = CString(it->second);
            return TRUE;
        }
    }
    return FALSE;
}

BOOL AfxLoadModuleString(LPCTSTR lpszModule, UINT nID, CString& strText) {
    const std::string module = lpszModule ? lpszModule : "";
    Registry& r = TheRegistry();
    std::shared_lock<std::shared_mutex> lk(r.mutex);
    for (const auto& t : r.tables) {
        if (t.module != module) continue;
        const auto it = t.texts.find(nID);
        // A missing number ends the search here; other modules are not tried.
        if (it == t.texts.end()) return FALSE;
        strText = CString(it->second);
        return TRUE;
    }
    return FALSE;
}

void AfxFormatString1(CString& rString, UINT nIDS, LPCTSTR lpsz1) { FormatWith(rString, nIDS, lpsz1, nullptr); }
void AfxFormatString2(CString& rString, UINT nIDS, LPCTSTR lpsz1, LPCTSTR lpsz2) { FormatWith(rString, nIDS, lpsz1, lpsz2); }
