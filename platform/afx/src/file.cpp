/*
 * Implements files on POSIX descriptors, a file held in memory, and a file that replaces its
 * target in one step. CFile turns failed system calls into CFileException, while Open and the
 * whole-file helpers report failure through their result. CAtomicFile writes to a temporary file
 * beside the target: Open creates it, Write fills it, and Commit syncs it and renames it over the
 * target. Without a successful Commit, Abort or the destructor removes the temporary file and the
 * target keeps its old contents. Temporary names carry the writer's process id, which lets a later
 * open or save clear out those left by processes that have ended.
 */
#include "afx/file.h"

#include "afx/path.h"

#include <cerrno>
#include <cctype>
#include <climits>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

IMPLEMENT_DYNAMIC(CFile, CObject)
IMPLEMENT_DYNAMIC(CMemFile, CFile)
IMPLEMENT_DYNAMIC(CAtomicFile, CFile)

CString AfxNormalizePath(LPCTSTR lpszPath) {
    CString p(lpszPath);
    p.Replace('\\', '/');
    return p;
}

CString AfxOsErrorText(int err) {
    // EILSEQ comes from the path layer: a name that holds the marker of a missing character.
    if (err == EILSEQ) return CString("its name holds letters that this program cannot show");
    return CString(std::strerror(err));
}

// When Open fails, the exception leaves the constructor and the destructor does not run; Open
// itself leaves no descriptor behind on failure.
CFile::CFile(LPCTSTR lpszFileName, UINT nOpenFlags) {
    CFileException e;
    if (!Open(lpszFileName, nOpenFlags, &e)) throw e;
}

CFile::~CFile() {
    if (m_fd >= 0) ::close(m_fd);
}

BOOL CFile::Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError) {
    if (m_fd >= 0) Close();
    m_strFilePath = lpszFileName ? lpszFileName : "";
    int flags = 0;
    // The low two bits select the access mode, and whatever is neither modeWrite nor modeReadWrite
    // opens for reading.
    switch (nOpenFlags & 3) {
    case modeWrite: flags |= O_WRONLY; break;
    case modeReadWrite: flags |= O_RDWR; break;
    default: flags |= O_RDONLY; break;
    }
    if (nOpenFlags & modeCreate) {
        flags |= O_CREAT;
        // modeCreate alone empties an existing file; adding modeNoTruncate keeps its contents and
        // creates the file only if it is absent.
        if (!(nOpenFlags & modeNoTruncate)) flags |= O_TRUNC;
    }
    const int fd = AfxOpen(lpszFileName, flags, 0666);
    if (fd < 0) {
        // errno is copied at once, since building the exception may run calls that change it.
        const int err = errno;
        if (pError) *pError = CFileException(CFileException::OsErrorToException(err), err, lpszFileName);
        return FALSE;
    }
    struct stat st {};
    // The system lets a folder be opened for reading, so that case is caught here and reported as
    // EISDIR, just as opening it for writing would be.
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        if (pError) *pError = CFileException(CFileException::accessDenied, EISDIR, lpszFileName);
        return FALSE;
    }
    m_fd = fd;
    return TRUE;
}

UINT CFile::Read(void* lpBuf, UINT nCount) {
    if (m_fd < 0) AfxThrowFileException(CFileException::invalidFile, EBADF, m_strFilePath);
    UINT total = 0;
    char* p = static_cast<char*>(lpBuf);
    // A single read may return less than was asked for, so the loop goes on until nCount bytes or
    // the end of the file. A result below nCount therefore means the end was reached.
    while (total < nCount) {
        const ssize_t n = ::read(m_fd, p + total, nCount - total);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            AfxThrowFileException(CFileException::OsErrorToException(err), err, m_strFilePath);
        }
        if (n == 0) break;
        total += static_cast<UINT>(n);
    }
    return total;
}

void CFile::Write(const void* lpBuf, UINT nCount) {
    if (m_fd < 0) AfxThrowFileException(CFileException::invalidFile, EBADF, m_strFilePath);
    const char* p = static_cast<const char*>(lpBuf);
    UINT done = 0;
    while (done < nCount) {
        const ssize_t n = ::write(m_fd, p + done, nCount - done);
        if (n < 0) {
            // A signal arrived before anything was written; the same part is tried again.
            if (errno == EINTR) continue;
            const int err = errno;
            AfxThrowFileException(CFileException::OsErrorToException(err), err, m_strFilePath);
        }
        done += static_cast<UINT>(n);
    }
}

ULONGLONG CFile::Seek(LONGLONG lOff, UINT nFrom) {
    const int whence = nFrom == current ? SEEK_CUR : (nFrom == end ? SEEK_END : SEEK_SET);
    const off_t r = ::lseek(m_fd, static_cast<off_t>(lOff), whence);
    if (r < 0) AfxThrowFileException(CFileException::badSeek, errno, m_strFilePath);
    return static_cast<ULONGLONG>(r);
}

ULONGLONG CFile::GetLength() const {
    struct stat st {};
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0) AfxThrowFileException(CFileException::invalidFile, errno, m_strFilePath);
    return static_cast<ULONGLONG>(st.st_size);
}

void CFile::SetLength(ULONGLONG dwNewLen) {
    if (::ftruncate(m_fd, static_cast<off_t>(dwNewLen)) != 0)
        AfxThrowFileException(CFileException::OsErrorToException(errno), errno, m_strFilePath);
}

ULONGLONG CFile::GetPosition() const {
    const off_t r = ::lseek(m_fd, 0, SEEK_CUR);
    if (r < 0) AfxThrowFileException(CFileException::badSeek, errno, m_strFilePath);
    return static_cast<ULONGLONG>(r);
}

void CFile::Flush() {
    // EINVAL is let through because fsync gives it for descriptors that cannot be synced, such as
    // pipes.
    if (m_fd >= 0 && ::fsync(m_fd) != 0 && errno != EINVAL)
        AfxThrowFileException(CFileException::hardIO, errno, m_strFilePath);
}

void CFile::Close() {
    if (m_fd >= 0) {
        const int fd = m_fd;
        // Cleared before the call, so that even when close fails and this throws, the destructor
        // does not close the same number again, which might by then belong to another file.
        m_fd = -1;
        if (::close(fd) != 0 && errno != EINTR)
            AfxThrowFileException(CFileException::OsErrorToException(errno), errno, m_strFilePath);
    }
}

void CFile::Abort() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

CString CFile::GetFileName() const {
    const CString p = AfxNormalizePath(m_strFilePath);
    // Without a slash ReverseFind gives -1, so Mid starts at 0 and returns the whole name.
    return p.Mid(p.ReverseFind('/') + 1);
}

void CFile::Rename(LPCTSTR lpszOldName, LPCTSTR lpszNewName) {
    if (AfxRename(lpszOldName, lpszNewName) != 0) {
        const int err = errno;
        std::string probe;
        // EILSEQ does not say which of the two names was refused. If the old one converts without
        // trouble, it must have been the new one, and the message then names that.
        const bool newRefused = err == EILSEQ && AfxPathToFs(lpszOldName, probe);
        AfxThrowFileException(CFileException::OsErrorToException(err), err, newRefused ? lpszNewName : lpszOldName);
    }
}

void CFile::Remove(LPCTSTR lpszFileName) {
    if (AfxUnlink(lpszFileName) != 0)
        AfxThrowFileException(CFileException::OsErrorToException(errno), errno, lpszFileName);
}

BOOL CFile::GetStatus(LPCTSTR lpszFileName, CFileStatus& rStatus) {
    struct stat st {};
    if (AfxStat(lpszFileName, &st) != 0) return FALSE;
    rStatus.m_ctime = st.st_ctime;
    rStatus.m_mtime = st.st_mtime;
    rStatus.m_atime = st.st_atime;
    rStatus.m_size = static_cast<ULONGLONG>(st.st_size);
    rStatus.m_attribute = S_ISDIR(st.st_mode) ? directory : normal;
    std::string fs;
    // access is called directly and needs the name in file system form, while the Afx calls take
    // the program's form.
    AfxPathToFs(lpszFileName, fs);
    if (::access(fs.c_str(), W_OK) != 0 && errno == EACCES) rStatus.m_attribute |= readOnly;
    if (!AfxGetFullPath(lpszFileName, rStatus.m_szFullName)) rStatus.m_szFullName = AfxNormalizePath(lpszFileName);
    return TRUE;
}

UINT CMemFile::Read(void* lpBuf, UINT nCount) {
    // Seek may have put the position past the end, and this test also keeps the subtraction below
    // from wrapping around.
    if (m_pos >= m_data.size()) return 0;
    const std::size_t n = std::min<std::size_t>(nCount, m_data.size() - m_pos);
    std::memcpy(lpBuf, m_data.data() + m_pos, n);
    m_pos += n;
    return static_cast<UINT>(n);
}

void CMemFile::Write(const void* lpBuf, UINT nCount) {
    // Writing past the end grows the data and fills the gap with zeros: with 4 bytes and position
    // 10, writing 2 bytes gives a size of 12, and bytes 4 to 9 are zero.
    if (m_pos + nCount > m_data.size()) m_data.resize(m_pos + nCount);
    if (nCount) std::memcpy(m_data.data() + m_pos, lpBuf, nCount);
    m_pos += nCount;
}

ULONGLONG CMemFile::Seek(LONGLONG lOff, UINT nFrom) {
    LONGLONG base = nFrom == current ? static_cast<LONGLONG>(m_pos)
                  : nFrom == end     ? static_cast<LONGLONG>(m_data.size())
                                     : 0;
    // A position before the start is refused, but one past the end is accepted and the data does
    // not grow until something is written there.
    if (base + lOff < 0) AfxThrowFileException(CFileException::badSeek, EINVAL, nullptr);
    m_pos = static_cast<std::size_t>(base + lOff);
    return m_pos;
}

void CMemFile::SetLength(ULONGLONG dwNewLen) {
    m_data.resize(static_cast<std::size_t>(dwNewLen));
    if (m_pos > m_data.size()) m_pos = m_data.size();
}

namespace {

constexpr const char* kTempMark = ".tmp-";

// "/d/a" gives "/d" and "/a" gives "/". A bare "a" gives an empty string, which callers treat as
// the current folder.
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return std::string();
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file at the end of the path's chain of symbolic links (the path itself when it is not a
// link). A link to a file that does not exist yet names the file to create.
std::string FollowLinks(std::string path) {
    // The limit ends the walk when links point at each other in a circle.
    for (int step = 0; step < 40; ++step) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        char buf[PATH_MAX];
        const ssize_t n = ::readlink(path.c_str(), buf, sizeof buf);
        // A result that fills the buffer may have been cut short, so the link is not followed.
        if (n <= 0 || static_cast<std::size_t>(n) >= sizeof buf) return path;
        std::string next(buf, static_cast<std::size_t>(n));
        // A relative link counts from the folder that holds it: "/d/a" pointing to "b" leads to
        // "/d/b".
        if (next[0] != '/') {
            const std::string folder = FolderOf(path);
            if (!folder.empty()) next = (folder == "/" ? folder : folder + "/") + next;
        }
        path = next;
    }
    return path;
}

// The writer's process id when name is "<target name>.tmp-<pid>-<8 hex digits>", or 0.
long TempWriter(const std::string& name, const std::string& targetName) {
    // For target "a.txt", the name "a.txt.tmp-123-0a1b2c3d" gives 123. This pattern must match the
    // format used in CAtomicFile::Open, or leftovers would no longer be recognised.
    const std::string prefix = targetName + kTempMark;
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return 0;
    std::size_t i = prefix.size();
    long pid = 0;
    const std::size_t digitsFrom = i;
    while (i < name.size() && name[i] >= '0' && name[i] <= '9' && i - digitsFrom < 10) pid = pid * 10 + (name[i++] - '0');
    if (i == digitsFrom || i >= name.size() || name[i] != '-') return 0;
    ++i;
    // Exactly eight characters must remain, so a longer name that merely starts the same way is
    // not taken for a temporary file.
    if (name.size() - i != 8) return 0;
    for (; i < name.size(); ++i)
        if (!std::isxdigit(static_cast<unsigned char>(name[i]))) return 0;
    return pid;
}

void RemoveStaleTemporaries(const std::string& fsTarget) {
    const std::string folder = FolderOf(fsTarget);
    const std::string targetName = NameOf(fsTarget);
    if (targetName.empty()) return;
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        const long pid = TempWriter(name, targetName);
        // A writer that still runs (this process among them) may be saving right now.
        if (pid <= 0 || pid == static_cast<long>(::getpid())) continue;
        // Signal 0 sends nothing and only tests whether the process exists. Only ESRCH shows that
        // it is gone; EPERM, for instance, means it runs under another user, so its file stays.
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        const std::string path = folder.empty() ? name : (folder == "/" ? folder : folder + "/") + name;
        struct stat st {};
        // Only regular files are removed; a folder or symbolic link whose name happens to match is
        // left alone.
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(path.c_str());
    }
    ::closedir(dir);
}

}  // namespace

void AfxRemoveStaleTemporaries(LPCTSTR lpszTarget) {
    std::string fs;
    if (!lpszTarget || !AfxPathToFs(AfxNormalizePath(lpszTarget), fs)) return;
    // Links are followed because CAtomicFile::Open puts its temporary file beside the real file,
    // not beside the link.
    RemoveStaleTemporaries(FollowLinks(fs));
}

// Destroying the object without Commit discards what was written. Abort also sets m_fd to -1, so
// the base destructor does not close it a second time.
CAtomicFile::~CAtomicFile() { Abort(); }

BOOL CAtomicFile::Open(LPCTSTR lpszTargetName, UINT nOpenFlags, CFileException* pError) {
    Abort();
    m_strTarget = lpszTargetName ? lpszTargetName : "";
    CString target = AfxNormalizePath(lpszTargetName);
    std::string probe;
    if (!AfxPathToFs(target, probe)) {
        if (pError) *pError = CFileException(CFileException::badPath, EILSEQ, lpszTargetName);
        return FALSE;
    }
    // Through a symbolic link the file it names is replaced, and the link stays.
    const std::string real = FollowLinks(probe);
    if (real != probe) {
        BOOL bExact = FALSE;
        const CString realPath = AfxPathFromFs(real, &bExact);
        // The resolved name is used only if it converts back exactly; otherwise the path would
        // name a different file.
        if (bExact) target = realPath;
    }
    m_strRealTarget = target;
    AfxRemoveStaleTemporaries(target);
    std::random_device rd;
    for (int attempt = 0; attempt < 16; ++attempt) {
        CString tmp;
        // The temporary file lies in the target's own folder, since a rename replaces a file in
        // one step only within a single file system.
        tmp.Format("%s.tmp-%d-%08x", target.GetString(), static_cast<int>(::getpid()), static_cast<unsigned>(rd()));
        // O_EXCL makes the call fail with EEXIST if the name is taken, so no existing file is
        // overwritten; the loop then tries another random number, up to 16 times.
        const int fd = AfxOpen(tmp, O_WRONLY | O_CREAT | O_EXCL, 0666);
        if (fd >= 0) {
            // Keep the target's permission bits when replacing it.
            struct stat st {};
            // fchmod is not affected by the umask, unlike the mode given at creation. A new target
            // has no bits to copy and keeps 0666 less the umask.
            if (AfxStat(target, &st) == 0) ::fchmod(fd, st.st_mode & 07777);
            m_fd = fd;
            m_strFilePath = tmp;
            return TRUE;
        }
        if (errno != EEXIST) {
            const int err = errno;
            if (pError) *pError = CFileException(CFileException::OsErrorToException(err), err, lpszTargetName);
            return FALSE;
        }
    }
    (void)nOpenFlags;
    if (pError) *pError = CFileException(CFileException::genericException, EEXIST, lpszTargetName);
    return FALSE;
}

void CAtomicFile::Commit() {
    if (m_fd < 0) AfxThrowFileException(CFileException::invalidFile, EBADF, m_strTarget);
    const CString target = m_strRealTarget;
    // The data must be on disk before the rename; otherwise a crash could leave the target's name
    // on an incomplete file.
    if (::fsync(m_fd) != 0) {
        const int err = errno;
        Abort();
        AfxThrowFileException(CFileException::OsErrorToException(err), err, m_strTarget);
    }
    const int fd = m_fd;
    // From here on the descriptor is closed by hand, so the failure paths below only have to
    // delete the temporary file.
    m_fd = -1;
    if (::close(fd) != 0) {
        const int err = errno;
        AfxUnlink(m_strFilePath);
        m_strFilePath.Empty();
        AfxThrowFileException(CFileException::OsErrorToException(err), err, m_strTarget);
    }
    if (AfxRename(m_strFilePath, target) != 0) {
        const int err = errno;
        AfxUnlink(m_strFilePath);
        m_strFilePath.Empty();
        AfxThrowFileException(CFileException::OsErrorToException(err), err, m_strTarget);
    }
    // The temporary name no longer exists; clearing it stops Abort from trying to unlink it later.
    m_strFilePath.Empty();
    // Syncing the folder makes the rename itself last through a crash. The new file is already in
    // place, so a failure here is not reported.
    const int dfd = AfxOpen(AfxFolderOfPath(target), O_RDONLY | O_DIRECTORY);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}

// May be called repeatedly or with nothing open, as Open does at its start.
void CAtomicFile::Abort() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    if (!m_strFilePath.IsEmpty()) AfxUnlink(m_strFilePath);
    m_strFilePath.Empty();
}

// An exception destroys f on the way to the handler, which removes the temporary file and leaves
// the target as it was. A size of zero skips the loop and commits an empty file.
BOOL AfxWriteFileAtomic(LPCTSTR lpszPath, const void* pData, std::size_t nSize, CString* pError, int* pCause) {
    try {
        CAtomicFile f;
        CFileException e;
        if (!f.Open(lpszPath, CFile::modeCreate | CFile::modeWrite, &e)) throw e;
        const char* p = static_cast<const char*>(pData);
        while (nSize > 0) {
            // Write takes a UINT count, so larger data goes in pieces of at most 1 GiB: 2.5 GiB is
            // written as 1, 1 and 0.5.
            const UINT chunk = static_cast<UINT>(std::min<std::size_t>(nSize, 1u << 30));
            f.Write(p, chunk);
            p += chunk;
            nSize -= chunk;
        }
        f.Commit();
        return TRUE;
    } catch (const CFileException& e) {
        if (pError) *pError = e.GetErrorMessage();
        if (pCause) *pCause = e.m_cause;
        return FALSE;
    }
}

// A file that cannot be opened leaves data unchanged, but a read error later on leaves the part
// read so far, so data is to be used only after TRUE.
BOOL AfxReadWholeFile(LPCTSTR lpszPath, std::vector<BYTE>& data, CString* pError) {
    CFile f;
    CFileException e;
    if (!f.Open(lpszPath, CFile::modeRead, &e)) {
        if (pError) *pError = e.GetErrorMessage();
        return FALSE;
    }
    try {
        data.clear();
        BYTE buf[65536];
        for (;;) {
            const UINT n = f.Read(buf, sizeof buf);
            if (n == 0) break;
            data.insert(data.end(), buf, buf + n);
        }
        return TRUE;
    } catch (const CFileException& ex) {
        if (pError) *pError = ex.GetErrorMessage();
        return FALSE;
    }
}
