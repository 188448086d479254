/*
 * Translates between the program's Windows-1252 paths and the UTF-8 names of the file system, and
 * wraps the system calls that take paths. AfxPathFromFs puts AFX_PATH_MARKER where a letter has no
 * 1252 form, and AfxPathToFs refuses a path with that marker, because the real name cannot be
 * recovered from it. The wrappers convert first and then return the system call's result, with -1
 * and EILSEQ for a refused path. Folder creation, path resolution and an flock-based lock build on
 * the same conversion.
 */
#include "afx/path.h"

#include "afx/codepage.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

BOOL AfxPathToFs(LPCTSTR lpszPath, std::string& fsPath) {
    fsPath.clear();
    const std::string_view p(lpszPath ? lpszPath : "");
    if (p.find(AFX_PATH_MARKER) != std::string_view::npos) {
        errno = EILSEQ;
        return FALSE;
    }
    fsPath.reserve(p.size() + p.size() / 4);
    AfxAppendUtf8From1252(p, fsPath);
    // Replacing after the conversion is sound because the bytes of a multi-byte UTF-8 character
    // are all above 0x7F and cannot equal a backslash.
    for (char& c : fsPath)
        if (c == '\\') c = '/';
    return TRUE;
}

CString AfxPathFromFs(std::string_view fsName, BOOL* pbExact) {
    std::string out;
    // A name that really contains the marker character is inexact too, since AfxPathToFs would
    // refuse it.
    const bool exact = Afx1252FromUtf8(fsName, out, AFX_PATH_MARKER) && fsName.find(AFX_PATH_MARKER) == std::string_view::npos;
    if (pbExact) *pbExact = exact ? TRUE : FALSE;
    return CString(std::move(out));
}

CString AfxRefusedPathMessage(LPCTSTR lpszPath) {
    CString msg;
    msg.Format("The file \"%s\" cannot be used: its name holds letters that this program cannot show (each is "
               "shown as \"%c\"). Rename the file to open it.",
               lpszPath ? lpszPath : "", AFX_PATH_MARKER);
    return msg;
}

namespace {
// Runs call on the file-system name of path; -1 with EILSEQ for a refused name.
template <class Call>
int OnFs(LPCTSTR lpszPath, Call call) {
    std::string fs;
    if (!AfxPathToFs(lpszPath, fs)) return -1;
    return call(fs.c_str());
}
}  // namespace

int AfxOpen(LPCTSTR lpszPath, int nFlags, unsigned nMode) {
    // O_CLOEXEC keeps the descriptor from passing to programs started later.
    return OnFs(lpszPath, [&](const char* p) { return ::open(p, nFlags | O_CLOEXEC, static_cast<mode_t>(nMode)); });
}

int AfxStat(LPCTSTR lpszPath, struct stat* pStat) {
    return OnFs(lpszPath, [&](const char* p) { return ::stat(p, pStat); });
}

int AfxLstat(LPCTSTR lpszPath, struct stat* pStat) {
    return OnFs(lpszPath, [&](const char* p) { return ::lstat(p, pStat); });
}

int AfxRename(LPCTSTR lpszOld, LPCTSTR lpszNew) {
    std::string from, to;
    if (!AfxPathToFs(lpszOld, from) || !AfxPathToFs(lpszNew, to)) return -1;
    return ::rename(from.c_str(), to.c_str());
}

int AfxUnlink(LPCTSTR lpszPath) {
    return OnFs(lpszPath, [](const char* p) { return ::unlink(p); });
}

int AfxMkdir(LPCTSTR lpszPath, unsigned nMode) {
    return OnFs(lpszPath, [&](const char* p) { return ::mkdir(p, static_cast<mode_t>(nMode)); });
}

int AfxRmdir(LPCTSTR lpszPath) {
    return OnFs(lpszPath, [](const char* p) { return ::rmdir(p); });
}

BOOL AfxFileExists(LPCTSTR lpszPath) {
    struct stat st {};
    // lstat lets a link with a missing target count as existing, while AfxIsFolder follows links.
    return lpszPath && *lpszPath && AfxLstat(lpszPath, &st) == 0;
}

BOOL AfxIsFolder(LPCTSTR lpszPath) {
    struct stat st {};
    return lpszPath && *lpszPath && AfxStat(lpszPath, &st) == 0 && S_ISDIR(st.st_mode);
}

// Succeeds when the folder already exists. After a failure, the parent folders made so far remain.
BOOL AfxCreateFolders(LPCTSTR lpszPath, unsigned nMode) {
    std::string fs;
    if (!AfxPathToFs(lpszPath, fs) || fs.empty()) return FALSE;
    while (fs.size() > 1 && fs.back() == '/') fs.pop_back();
    struct stat st {};
    if (::stat(fs.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return TRUE;
        errno = ENOTDIR;
        return FALSE;
    }
    // Each missing folder from the top down.
    for (std::size_t slash = fs.find('/', 1); ; slash = fs.find('/', slash + 1)) {
        // "/a/b/c" makes "/a", "/a/b" and "/a/b/c"; the search starts at 1 to skip the leading
        // slash. When no slash is left, substr takes the whole path.
        const std::string part = fs.substr(0, slash);
        if (::mkdir(part.c_str(), static_cast<mode_t>(nMode)) != 0 && errno != EEXIST) return FALSE;
        if (slash == std::string::npos) break;
    }
    // EEXIST was accepted above, but the existing item may be a plain file, so the result is
    // checked.
    if (::stat(fs.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return TRUE;
    errno = ENOTDIR;
    return FALSE;
}

// Resolves links and needs an existing path. strFull changes only on success and may hold markers.
BOOL AfxGetFullPath(LPCTSTR lpszPath, CString& strFull) {
    std::string fs;
    if (!AfxPathToFs(lpszPath, fs)) return FALSE;
    char* full = ::realpath(fs.c_str(), nullptr);
    if (!full) return FALSE;
    strFull = AfxPathFromFs(full);
    std::free(full);
    return TRUE;
}

// Works on the text alone: "x.ini" gives ".", "/x" gives "/" and "a/b/" gives "a/b".
CString AfxFolderOfPath(LPCTSTR lpszPath) {
    CString p(lpszPath);
    p.Replace('\\', '/');
    const int slash = p.ReverseFind('/');
    if (slash < 0) return CString(".");
    if (slash == 0) return CString("/");
    return p.Left(slash);
}

// Waits until the lock is free. A folder is opened read-only, since flock needs no write access;
// another path is created if missing. Callers must check that the lock is held, because a failure
// only leaves m_fd at -1.
CExclusiveLock::CExclusiveLock(LPCTSTR lpszPath, Kind kind) {
    m_fd = kind == folder ? AfxOpen(lpszPath, O_RDONLY | O_DIRECTORY) : AfxOpen(lpszPath, O_RDWR | O_CREAT, 0600);
    if (m_fd < 0) return;
    while (::flock(m_fd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            const int err = errno;
            ::close(m_fd);
            m_fd = -1;
            // close may change errno, so the cause of the failed lock is put back.
            errno = err;
            return;
        }
    }
}

CExclusiveLock::~CExclusiveLock() {
    if (m_fd >= 0) ::close(m_fd);  // closing releases the lock
}
