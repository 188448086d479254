#pragma once
// Path bytes. A CString path holds Windows-1252 bytes, like every other CString, and may use
// "\" or "/" as separators; the file system holds UTF-8 names. AfxPathToFs and AfxPathFromFs are
// the one place where the two meet: every call that hands a path to the system, or to a library
// that opens the file itself (SQLite, libgsf, libzip, hunspell), takes it through AfxPathToFs,
// and every name read back from the system (folder listings, full paths, the environment) comes
// through AfxPathFromFs.
//
// A name on disk that Windows-1252 cannot hold comes back with AFX_PATH_MARKER in place of each
// character the code page lacks (as the Windows code-page calls do); since Windows names never
// hold that character, a path holding it is refused (errno EILSEQ, and a CFileException whose
// message names the file), so such a file is never opened under another name.
#include "afx/cstring.h"

#include <string>
#include <string_view>

struct stat;

#define AFX_PATH_MARKER '?'

// The file-system name of a path: Windows-1252 to UTF-8, "\" to "/". FALSE, with errno EILSEQ
// and fsPath empty, when the path holds AFX_PATH_MARKER.
BOOL AfxPathToFs(LPCTSTR lpszPath, std::string& fsPath);
// A name or path read from the file system, as Windows-1252; *pbExact is FALSE when some
// character had to be shown as AFX_PATH_MARKER.
CString AfxPathFromFs(std::string_view fsName, BOOL* pbExact = nullptr);
// The text shown for a path refused because of its name.
CString AfxRefusedPathMessage(LPCTSTR lpszPath);

// The system calls on CString paths. Each returns what the system call returns and leaves its
// errno; a refused name fails with EILSEQ before the system is asked.
int AfxOpen(LPCTSTR lpszPath, int nFlags, unsigned nMode = 0666);
int AfxStat(LPCTSTR lpszPath, struct stat* pStat);
int AfxLstat(LPCTSTR lpszPath, struct stat* pStat);
int AfxRename(LPCTSTR lpszOld, LPCTSTR lpszNew);
int AfxUnlink(LPCTSTR lpszPath);
int AfxMkdir(LPCTSTR lpszPath, unsigned nMode = 0777);
int AfxRmdir(LPCTSTR lpszPath);
// TRUE when an entry of any kind has this path.
BOOL AfxFileExists(LPCTSTR lpszPath);
// TRUE when the path is a folder (or a link to one).
BOOL AfxIsFolder(LPCTSTR lpszPath);
// Creates the folder and any missing folders above it; TRUE when it exists afterwards.
BOOL AfxCreateFolders(LPCTSTR lpszPath, unsigned nMode = 0777);
// The absolute path with links and "." / ".." resolved (realpath); FALSE when it does not exist.
BOOL AfxGetFullPath(LPCTSTR lpszPath, CString& strFull);
// The folder part of a path (before its last separator): "." for a bare name, "/" for "/x".
CString AfxFolderOfPath(LPCTSTR lpszPath);

// An exclusive flock held for the object's life: on a lock file (created 0600 when missing) or
// on a folder. Held() is FALSE when it could not be taken.
class CExclusiveLock {
public:
    enum Kind { lockFile, folder };
    explicit CExclusiveLock(LPCTSTR lpszPath, Kind kind = lockFile);
    ~CExclusiveLock();
    CExclusiveLock(const CExclusiveLock&) = delete;
    CExclusiveLock& operator=(const CExclusiveLock&) = delete;
    BOOL Held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};
