#pragma once
// Folder listings with the framework's interface. Names come back as Windows-1252 through
// AfxPathFromFs: a name the code page cannot hold is listed with AFX_PATH_MARKER in place of the
// characters it lacks (IsNameExact() is FALSE), and opening it is refused with a message.
#include "afx/cobject.h"
#include "afx/cstring.h"
#include "afx/time32.h"

#include <vector>

class CFileFind : public CObject {
    DECLARE_DYNAMIC(CFileFind)
public:
    CFileFind() = default;
    ~CFileFind() override = default;

    // Starts a search: "<folder>\<pattern>" where the pattern may hold "*" and "?" (matched
    // without regard to ASCII case; "*.*" matches every name), or a plain path that names one
    // entry. nullptr searches "*.*" in the current folder. TRUE when something matched; call
    // FindNextFile before looking at the first entry.
    BOOL FindFile(LPCTSTR pstrName = nullptr, DWORD dwUnused = 0);
    // Moves to the next entry; FALSE when that entry is the last one (it is still current).
    BOOL FindNextFile();
    void Close();

    CString GetFileName() const;
    CString GetFilePath() const;
    // The name without its extension.
    CString GetFileTitle() const;
    // The folder searched, without a trailing separator.
    CString GetRoot() const { return m_strRoot; }
    ULONGLONG GetLength() const;
    BOOL GetLastWriteTime(FILETIME* pTimeStamp) const;
    __time64_t GetLastWriteTime64() const;
    BOOL IsDirectory() const;
    BOOL IsDots() const;
    BOOL IsReadOnly() const;
    BOOL IsHidden() const;
    // FALSE when the name on disk holds characters that Windows-1252 cannot show.
    BOOL IsNameExact() const;

private:
    struct Entry {
        CString name;  // Windows-1252, as listed
        bool exact = true;
        bool directory = false;
        bool readOnly = false;
        ULONGLONG size = 0;
        __time64_t mtime = 0;
        long mtimeNsec = 0;
    };
    const Entry* Current() const;

    CString m_strRoot;
    std::vector<Entry> m_entries;
    std::ptrdiff_t m_next = -1;  // index of the entry FindNextFile moves to
};

// TRUE when name matches a pattern of "*" and "?" (without regard to ASCII case).
BOOL AfxMatchWildcard(LPCTSTR lpszPattern, LPCTSTR lpszName);
