/*
 * Searches one folder for names matching a wildcard, or looks up one named entry, then hands out
 * the results one at a time. FindFile stores the matches with their attributes in m_entries, so
 * the getters make no system calls and show the state at search time. FindNextFile must be called
 * before the first getter: m_next is -1 when closed, 0 after a search, and otherwise one past the
 * current entry. Current turns that cursor into an entry or null, and on null the getters return
 * empty, zero or FALSE.
 */
#include "afx/filefind.h"

#include "afx/path.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

IMPLEMENT_DYNAMIC(CFileFind, CObject)

namespace {
char Fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool Match(const char* p, const char* n) {
    // Iterative matcher with one backtrack point: time bounded by pattern x name length.
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*n) {
        if (*p == '*') {
            star = p++;
            resume = n;
        } else if (*p == '?' || (*p && Fold(*p) == Fold(*n))) {
            ++p;
            ++n;
        } else if (star) {
            // Let the last star take one more character and retry: for "*ab" on "aab", b fails
            // against the second a, and the retry from that a matches.
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (*p == '*') ++p;
    return *p == 0;
}
}  // namespace

BOOL AfxMatchWildcard(LPCTSTR lpszPattern, LPCTSTR lpszName) {
    if (!lpszPattern || !lpszName) return FALSE;
    // "*.*" also accepts names without a dot, such as "README", which Match would refuse.
    if (std::strcmp(lpszPattern, "*.*") == 0) return TRUE;
    return Match(lpszPattern, lpszName) ? TRUE : FALSE;
}

BOOL CFileFind::FindFile(LPCTSTR pstrName, DWORD) {
    Close();
    CString spec(pstrName && *pstrName ? pstrName : "*.*");
    spec.Replace('\\', '/');
    const int slash = spec.ReverseFind('/');
    const CString pattern = spec.Mid(slash + 1);
    m_strRoot = slash < 0 ? CString(".") : (slash == 0 ? CString("/") : spec.Left(slash));
    if (pattern.IsEmpty()) return FALSE;

    auto add = [this](const CString& name, bool exact, const struct stat& st) {
        Entry e;
        e.name = name;
        e.exact = exact;
        e.directory = S_ISDIR(st.st_mode);
        // Read-only means that no write bit is set for anyone, whatever the caller's own rights
        // are.
        e.readOnly = (st.st_mode & 0222) == 0;
        e.size = e.directory ? 0 : static_cast<ULONGLONG>(st.st_size);
        e.mtime = st.st_mtim.tv_sec;
        e.mtimeNsec = st.st_mtim.tv_nsec;
        m_entries.push_back(std::move(e));
    };

    if (pattern.FindOneOf("*?") < 0) {
        // One named entry.
        struct stat st {};
        // The second call still finds a link whose target is gone.
        if (AfxStat(spec, &st) != 0 && AfxLstat(spec, &st) != 0) return FALSE;
        add(pattern, true, st);
    } else {
        std::string root;
        if (!AfxPathToFs(m_strRoot, root)) return FALSE;
        DIR* dir = ::opendir(root.c_str());
        if (!dir) return FALSE;
        const int dfd = ::dirfd(dir);
        while (const dirent* d = ::readdir(dir)) {
            BOOL exact = TRUE;
            const CString name = AfxPathFromFs(d->d_name, &exact);
            if (!AfxMatchWildcard(pattern, name)) continue;
            struct stat st {};
            // Uses the raw d_name, since the converted name may hold markers that lead back to no
            // file.
            if (::fstatat(dfd, d->d_name, &st, 0) != 0 && ::fstatat(dfd, d->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
                continue;  // removed meanwhile
            add(name, exact != FALSE, st);
        }
        ::closedir(dir);
        // readdir gives no fixed order. The exact comparison breaks ties between names that differ
        // only in case, such as "A.txt" and "a.txt".
        std::sort(m_entries.begin(), m_entries.end(),
                  [](const Entry& a, const Entry& b) { return a.name.CompareNoCase(b.name) < 0 ||
                                                              (a.name.CompareNoCase(b.name) == 0 && a.name < b.name); });
    }
    if (m_entries.empty()) return FALSE;
    m_next = 0;
    return TRUE;
}

// Returns FALSE when it moves onto the last entry, which is still readable: with one match m_next
// goes from 0 to 1 and the result is FALSE. Callers must handle the current entry before they
// stop.
BOOL CFileFind::FindNextFile() {
    if (m_next < 0 || m_next >= static_cast<std::ptrdiff_t>(m_entries.size())) return FALSE;
    ++m_next;
    return m_next < static_cast<std::ptrdiff_t>(m_entries.size()) ? TRUE : FALSE;
}

void CFileFind::Close() {
    m_entries.clear();
    m_next = -1;
    m_strRoot.Empty();
}

const CFileFind::Entry* CFileFind::Current() const {
    if (m_next <= 0 || m_next > static_cast<std::ptrdiff_t>(m_entries.size())) return nullptr;
    return &m_entries[static_cast<std::size_t>(m_next - 1)];
}

CString CFileFind::GetFileName() const {
    const Entry* e = Current();
    return e ? e->name : CString();
}

CString CFileFind::GetFilePath() const {
    const Entry* e = Current();
    if (!e) return CString();
    if (m_strRoot == "/") return "/" + e->name;
    return m_strRoot + "/" + e->name;
}

CString CFileFind::GetFileTitle() const {
    const CString name = GetFileName();
    const int dot = name.ReverseFind('.');
    // A leading dot starts no extension: ".profile" stays whole, while "a.tar.gz" gives "a.tar".
    return dot > 0 ? name.Left(dot) : name;
}

ULONGLONG CFileFind::GetLength() const {
    const Entry* e = Current();
    return e ? e->size : 0;
}

__time64_t CFileFind::GetLastWriteTime64() const {
    const Entry* e = Current();
    return e ? e->mtime : 0;
}

BOOL CFileFind::GetLastWriteTime(FILETIME* pTimeStamp) const {
    // The added seconds span 1601 to 1970, so an mtime of 0 gives 116444736000000000.
    const Entry* e = Current();
    if (!e || !pTimeStamp) return FALSE;
    // 100-ns intervals since 1601.
    const unsigned long long t =
        static_cast<unsigned long long>(e->mtime + 11644473600LL) * 10000000ULL + static_cast<unsigned long long>(e->mtimeNsec / 100);
    pTimeStamp->dwLowDateTime = static_cast<DWORD>(t & 0xFFFFFFFFu);
    pTimeStamp->dwHighDateTime = static_cast<DWORD>(t >> 32);
    return TRUE;
}

BOOL CFileFind::IsDirectory() const {
    const Entry* e = Current();
    return e && e->directory;
}

BOOL CFileFind::IsDots() const {
    const Entry* e = Current();
    return e && e->directory && (e->name == "." || e->name == "..");
}

BOOL CFileFind::IsReadOnly() const {
    const Entry* e = Current();
    return e && e->readOnly;
}

BOOL CFileFind::IsHidden() const {
    const Entry* e = Current();
    return e && e->name.GetLength() > 0 && e->name[0] == '.' && !IsDots();
}

// FALSE means the name holds a marker, and AfxPathToFs will refuse it when the file is opened.
BOOL CFileFind::IsNameExact() const {
    const Entry* e = Current();
    return e && e->exact;
}
