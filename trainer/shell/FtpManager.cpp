/*
 * Lists the student's lessons folder and the lesson server as one tree, works out which server
 * files are to be fetched, and downloads them on worker threads. A listing fills the tree from the
 * disk first, merges the server's folders into it and lets Decide compare both sides through the
 * record of earlier downloads. The two download workers then take entries of that tree to
 * DownloadCurrent, which writes a temporary file and gives it its final name at the end. One
 * worker runs at a time. The mutex m_mutex guards the tree, the texts and the notices that the
 * owner window fetches after a posted progress code.
 */
#include "FtpManager.h"

#include "settings/TessalyData.h"

#include "afx/filefind.h"
#include "afx/path.h"
#include "afx/profile.h"
#include "afx/shellfolders.h"

#include "ferrylink/ServerNames.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <random>

namespace {

const char kSection[] = "DownloadDlg";
const char kServerSection[] = "LessonServer";

// Why a name (Windows-1252) cannot be one part of a local path; empty when it can.
std::string LocalNameProblem(const std::string& name) {
    // The zero byte is looked for first, because c_str() would show the later checks only the part
    // of the name before it.
    if (name.find('\0') != std::string::npos || !AfxIsPlainName(name.c_str())) return "it is no plain file name";
    if (name.find(':') != std::string::npos) return "its name holds a \":\"";
    if (name.find(AFX_PATH_MARKER) != std::string::npos) return std::string("its name holds a \"") + AFX_PATH_MARKER + "\"";
    std::string fs;
    // The limit is in bytes of the converted name, not in characters. A letter such as "é" is one
    // byte in Windows-1252 and two in UTF-8, so a name of 200 of them comes to 400 bytes and is
    // too long.
    if (!AfxPathToFs(name.c_str(), fs) || fs.size() > NAME_MAX) return "its name is too long for the file system";
    return {};
}

bool IsLocalName(const std::string& name) { return LocalNameProblem(name).empty(); }

// A path as messages show it: "/" between the parts.
std::string Native(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// Gigabytes and megabytes get one decimal and kilobytes are cut to whole ones: 1536 gives "1 KB"
// and 1572864 gives "1.5 MB".
std::string Bytes(long long n) {
    char text[64];
    if (n >= (1LL << 30))
        std::snprintf(text, sizeof text, "%.1f GB", static_cast<double>(n) / (1LL << 30));
    else if (n >= (1LL << 20))
        std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(n) / (1LL << 20));
    else if (n >= 1024)
        std::snprintf(text, sizeof text, "%lld KB", n / 1024);
    else
        std::snprintf(text, sizeof text, n == 1 ? "%lld byte" : "%lld bytes", n);
    return text;
}

// The bytes free to this user on the disk of a folder (file-system path); -1 when unknown.
long long FreeBytes(const std::string& fsFolder) {
    struct statvfs st {};
    if (::statvfs(fsFolder.c_str(), &st) != 0) return -1;
    // f_bavail counts in units of f_frsize and leaves out the blocks kept for the superuser. Both
    // factors are widened before the product, so a large disk does not overflow it.
    return static_cast<long long>(st.f_bavail) * static_cast<long long>(st.f_frsize);
}

// The temporary file a download writes: made here, exclusively, beside the lesson, with a name
// of its own ("<lesson>.<random>.part", the lesson's part shortened to fit the file system), so
// that no file already there is ever opened, replaced or removed. Place puts it in place.
class CPartFile {
public:
    // Every way out of a download that did not place the file ends here, so its temporary file
    // goes with the object. After Place the name is empty and nothing is removed.
    ~CPartFile() { Discard(); }

    // target: the lesson's local path (Windows-1252, either separator).
    bool Create(const std::string& target, std::string& why) {
        const std::size_t sep = target.find_last_of("\\/");
        std::string fsFolder, fsName;
        if (sep == std::string::npos || !AfxPathToFs(target.substr(0, sep).c_str(), fsFolder) ||
            !AfxPathToFs(target.substr(sep + 1).c_str(), fsName)) {
            why = "its name cannot be stored";
            return false;
        }
        m_fsFolder = fsFolder;
        std::random_device rd;
        // Another random name is tried only when the one drawn is taken (EEXIST). Any other error
        // would come back with each name, so it ends the attempt at once.
        for (int attempt = 0; attempt < 16; ++attempt) {
            char tail[32];
            std::snprintf(tail, sizeof tail, ".%08x.part", static_cast<unsigned>(rd()));
            std::string base = fsName;
            // The tail ".%08x.part" is 14 bytes long, which leaves 241 of the 255 bytes a name may
            // have on Linux.
            const std::size_t room = NAME_MAX - std::strlen(tail);
            if (base.size() > room) {
                base.resize(room);
                // Never cut a UTF-8 character in two.
                while (!base.empty() && (static_cast<unsigned char>(base.back()) & 0xC0) == 0x80) base.pop_back();
                // By now the trailing bytes of the last character are gone, and this drops its
                // lead byte. A last character of several bytes is dropped even when it had fitted
                // completely; an ASCII one stays.
                if (!base.empty() && static_cast<unsigned char>(base.back()) >= 0xC0) base.pop_back();
            }
            const std::string path = fsFolder + "/" + base + tail;
            // O_EXCL with O_CREAT makes the call fail when the name exists, even as a link, so the
            // descriptor belongs to a file that was made by this call.
            const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
            if (fd >= 0) {
                ::fchmod(fd, 0644);  // never executable
                m_fd = fd;
                m_fsTemp = path;
                return true;
            }
            if (errno != EEXIST) {
                why = "its temporary file could not be made: " + std::string(AfxOsErrorText(errno).GetString());
                return false;
            }
        }
        why = "its temporary file could not be made";
        return false;
    }

    bool Write(const unsigned char* p, std::size_t n, std::string& why) {
        // write may take fewer bytes than it was given, so the loop goes on with the rest. A call
        // interrupted by a signal is repeated with the same bytes.
        while (n > 0) {
            const ssize_t w = ::write(m_fd, p, n);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                why = errno == ENOSPC ? "the disk of the lessons folder is full"
                                      : "it could not be written: " + std::string(AfxOsErrorText(errno).GetString());
                return false;
            }
            p += w;
            n -= static_cast<std::size_t>(w);
        }
        return true;
    }

    // Flushes and closes the file; local: the file as written (its size, time and identity).
    bool Finish(CLessonRecord::CLocal& local, std::string& why) {
        struct stat st {};
        // The bytes are flushed before Place gives the file its name, so that after a power cut
        // the final name does not stand for data that had not reached the disk. The size and time
        // are read after the last write, while the descriptor is still open.
        if (::fsync(m_fd) != 0 || ::fstat(m_fd, &st) != 0 || ::close(m_fd) != 0) {
            m_fd = -1;
            why = errno == ENOSPC ? "the disk of the lessons folder is full"
                                  : "it could not be written: " + std::string(AfxOsErrorText(errno).GetString());
            return false;
        }
        m_fd = -1;
        local.bExists = true;
        local.nSize = static_cast<long long>(st.st_size);
        // Whole nanoseconds since the epoch, in 64 bits: 2 s and 5 ns give 2000000005. A rename
        // changes neither this time nor the inode, so the values still describe the file after
        // Place.
        local.nTimeNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        local.nDevice = static_cast<unsigned long long>(st.st_dev);
        local.nInode = static_cast<unsigned long long>(st.st_ino);
        return true;
    }

    // Gives the finished file its name (a file-system path in its folder): over a file of that
    // name when bReplace, otherwise only where no file of that name is. 0, or why it failed
    // (EEXIST: the name is taken).
    int Place(const std::string& fsTarget, bool bReplace) {
        int rc = 0;
        if (bReplace) {
            // rename swaps the file in as one step: whoever opens the name gets either the old
            // file or the complete new one.
            rc = ::rename(m_fsTemp.c_str(), fsTarget.c_str());
        } else {
            // With RENAME_NOREPLACE the kernel itself checks that the name is free, so a file that
            // appears after the caller looked is not overwritten; the call fails with EEXIST
            // instead.
            rc = ::renameat2(AT_FDCWD, m_fsTemp.c_str(), AT_FDCWD, fsTarget.c_str(), RENAME_NOREPLACE);
            if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) {
                // A file system without the flag: a link fails the same way when the name is taken.
                rc = ::link(m_fsTemp.c_str(), fsTarget.c_str());
                // After link the file has two names, and the temporary one is taken away.
                if (rc == 0) ::unlink(m_fsTemp.c_str());
            }
        }
        // A failure leaves m_fsTemp set, so the caller can call Place again with another name for
        // the same finished file.
        if (rc != 0) return errno ? errno : EIO;
        // The temporary name is gone from the disk, and forgetting it here keeps Discard from
        // removing anything later.
        m_fsTemp.clear();
        // The new name is an entry of the folder, so the folder is flushed too to make the name
        // last. A failure of this step is not reported, since the file is already in place.
        const int dir = ::open(m_fsFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
        return 0;
    }

    // Removes the temporary file (only ever the one made here).
    void Discard() {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = -1;
        if (!m_fsTemp.empty()) ::unlink(m_fsTemp.c_str());
        m_fsTemp.clear();
    }

    const std::string& FsFolder() const { return m_fsFolder; }

private:
    int m_fd = -1;
    std::string m_fsTemp, m_fsFolder;
};

bool EndsWithSeparator(const std::string& s) { return !s.empty() && (s.back() == '\\' || s.back() == '/'); }

void SortEntries(CFtpManager::TEntries& list) {
    const nsFTP::CFTPFileStatusContainerSort::CNameNoCase byName;
    std::stable_sort(list.begin(), list.end(), nsFTP::CFTPFileStatusContainerSort(byName, true, true));
}

}  // namespace

CFtpManager::CServer CFtpManager::ServerFromSettings() {
    CServer server;
    CAppProfile* profile = AfxGetAppProfile();
    server.strHost = profile->GetProfileString(kServerSection, "Host", "");
    server.strPassword = profile->GetProfileString(kServerSection, "Password", "anonymous@");
    const UINT port = profile->GetProfileInt(kServerSection, "Port", nsFTP::DEFAULT_FTP_PORT);
    // Port 0 and anything above 65535 fall back to the default, as the value has to fit 16 bits.
    server.nPort = port > 0 && port <= 65535 ? static_cast<unsigned short>(port) : nsFTP::DEFAULT_FTP_PORT;
    const UINT maxMB = profile->GetProfileInt(kServerSection, "MaxFileMB", static_cast<UINT>(kDefaultMaxFileMB));
    // Megabytes to bytes. The value is widened before the shift, since 4096 MB is 4294967296 bytes
    // and does not fit 32 bits. A setting of 0 means the default and not "no limit".
    server.nMaxFileBytes = static_cast<long long>(maxMB > 0 ? maxMB : kDefaultMaxFileMB) << 20;
    CTessalyData data;
    server.strLocalRoot = data.GetWrenfieldTranscriptDir();
    return server;
}

// The flag makes Connect read the settings again before a login; a manager that was given its
// server keeps that one.
CFtpManager::CFtpManager() : CFtpManager(ServerFromSettings()) { m_bServerFromSettings = true; }

CFtpManager::CFtpManager(const CServer& server)
    : m_client(nsSocket::CreateDefaultBlockingSocketInstance(), 10, 2048, 0, "/") {
    m_logon.SetHost(server.strHost.GetString(), server.nPort, nsFTP::ANONYMOUS_USER, server.strPassword.GetString(), "");
    m_localRoot = server.strLocalRoot.GetString();
    // Local paths are made by appending names to the root, and CreateLocalFolders and ShownLocal
    // compare paths with it as a prefix, so it has to end with a separator.
    if (!EndsWithSeparator(m_localRoot)) m_localRoot += "\\";
    m_nMaxFileBytes = server.nMaxFileBytes;
    m_record.SetFolder(m_localRoot);
    m_client.AttachObserver(this);
}

CFtpManager::~CFtpManager() {
    AfxGetAppProfile()->WriteProfileInt(kSection, "AutoDownload", m_bAutoDownload ? 1 : 0);
    // Raised before the wait, so that Start refuses new workers while the running one is being
    // stopped.
    m_bClosing = true;
    {
        // Abort again while waiting: a command that began after an earlier abort clears it.
        std::unique_lock lock(m_threadMutex);
        while (Running()) {
            Abort();
            m_ended.wait_for(lock, std::chrono::milliseconds(20));
        }
    }
    // A worker that ended long ago may still be joinable, and destroying a joinable std::thread
    // terminates the program. Only after the joins is the observer detached and the client logged
    // out, as no worker uses either any more.
    for (std::thread* t : {&m_listThread, &m_allThread, &m_oneThread})
        if (t->joinable()) t->join();
    m_client.DetachObserver(this);
    m_client.Logout();
    std::lock_guard lock(m_mutex);
    m_current.reset();
    m_vecFiles.clear();
}

BOOL CFtpManager::ReadAutoDownload() {
    m_bAutoDownload = AfxGetAppProfile()->GetProfileInt(kSection, "AutoDownload", 1) != 0;
    return m_bAutoDownload ? TRUE : FALSE;
}

void CFtpManager::SetOwner(HWND hwndOwner, UINT nMessage) {
    std::lock_guard lock(m_mutex);
    m_hwndOwner = hwndOwner;
    m_nOwnerMessage = nMessage;
}

HWND CFtpManager::GetOwner() const {
    std::lock_guard lock(m_mutex);
    return m_hwndOwner;
}

// Tells the owner window of a step, with the result so far as the second parameter. The window is
// copied out under the lock and the message is posted without it, so the owner can call back into
// the getters that take the same lock. Without a window there is nobody to tell, which counts as
// success.
BOOL CFtpManager::PostProgress(int nCode) {
    HWND hwnd = nullptr;
    UINT message = 0;
    {
        std::lock_guard lock(m_mutex);
        hwnd = m_hwndOwner;
        message = m_nOwnerMessage;
    }
    if (!hwnd) return TRUE;
    return ::PostMessage(hwnd, message, static_cast<WPARAM>(nCode), static_cast<LPARAM>(m_nResult.load()));
}

// The first failure is kept: after resultLogin a later resultClient changes nothing. An abort
// overrides whatever is there, because the workers test for it to stop.
void CFtpManager::SetResult(int nResult) {
    if (nResult == resultAborted) {
        m_nResult = resultAborted;
        return;
    }
    int expected = resultNone;
    m_nResult.compare_exchange_strong(expected, nResult);
}

bool CFtpManager::Start(std::atomic<bool>& bRunning, std::thread& thread, void (CFtpManager::*pBody)()) {
    // A refusal here means that nothing was started, and no end code will be posted for this call.
    if (m_bClosing) return false;
    std::lock_guard lock(m_threadMutex);
    // The client serves one command at a time: no worker starts while another runs.
    if (Running()) return false;
    // Assigning to a std::thread that is still joinable terminates the program, so the finished
    // one is joined first.
    if (thread.joinable()) thread.join();  // it ended: its flag is down
    // Raised before the thread exists, so that the next Start already sees it. The worker's body
    // lowers it itself, just before it posts its end code.
    bRunning = true;
    m_nResult = resultNone;
    thread = std::thread([this, pBody]() {
        (this->*pBody)();
        m_ended.notify_all();
    });
    return true;
}

bool CFtpManager::StartListing() {
    if (Running()) return false;
    // Until the listing is done OnBytesReceived ignores what arrives, so the data of the folder
    // lists does not show as download progress.
    m_bListDone = false;
    return Start(m_bListing, m_listThread, &CFtpManager::ListThread);
}

bool CFtpManager::StartDownloadAll() { return Start(m_bDownloadingAll, m_allThread, &CFtpManager::DownloadAllThread); }

bool CFtpManager::StartDownloadOne(const TEntry& entry) {
    // A folder cannot be downloaded as one file. The running check comes before m_current is set,
    // since a running worker uses that entry.
    if (!entry || entry->IsCwdPossible() || Running()) return false;
    {
        std::lock_guard lock(m_mutex);
        m_current = entry;
    }
    return Start(m_bDownloadingOne, m_oneThread, &CFtpManager::DownloadOneThread);
}

void CFtpManager::Abort() {
    SetResult(resultAborted);
    // Also outside a transfer: a login in progress stops too; the next command clears it.
    m_client.Abort();
}

CFtpManager::TEntries CFtpManager::GetFiles() const {
    std::lock_guard lock(m_mutex);
    return m_vecFiles;
}

CFtpManager::EntryState CFtpManager::GetState(const TEntry& entry) const {
    std::lock_guard lock(m_mutex);
    if (entry->IsCwdPossible()) return EntryState::Folder;
    // Tested before m_bMissing, because a file stays marked missing until its download has
    // succeeded; in the other order the row would not show the transfer.
    if (entry->m_bDownloading) return EntryState::Downloading;
    if (entry->m_bMissing) return EntryState::Available;
    return EntryState::Ready;
}

bool CFtpManager::IsMissing(const TEntry& entry) const {
    std::lock_guard lock(m_mutex);
    return entry->m_bMissing;
}

CString CFtpManager::GetLocalFile(const TEntry& entry) const {
    std::lock_guard lock(m_mutex);
    if (entry->m_strLocalPath.empty()) return CString();
    return (entry->m_strLocalPath + entry->Name()).c_str();
}

CString CFtpManager::GetError() const {
    std::lock_guard lock(m_mutex);
    return m_strError.c_str();
}

CString CFtpManager::GetTarget() const {
    std::lock_guard lock(m_mutex);
    return m_strTarget.c_str();
}

// Hands the texts over and empties the store, so each is told once. Those added with bFirst come
// before the others, whatever the order in which they were added, and the count of those left out
// comes last.
std::vector<CString> CFtpManager::TakeNotices() {
    std::lock_guard lock(m_mutex);
    std::vector<CString> out;
    for (const std::string& n : m_firstNotices) out.emplace_back(n.c_str());
    for (const std::string& n : m_notices) out.emplace_back(n.c_str());
    if (m_nNoticesLeftOut > 0) {
        CString more;
        more.Format("... and %zu more.", m_nNoticesLeftOut);
        out.push_back(more);
    }
    m_notices.clear();
    m_firstNotices.clear();
    m_nNoticesLeftOut = 0;
    return out;
}

void CFtpManager::AddNotice(const std::string& strText, bool bFirst) {
    std::lock_guard lock(m_mutex);
    // Each of the two lists has the bound kMaxNotices for itself, so many ordinary notices cannot
    // crowd out the important ones. Both share the count of what was left out.
    std::vector<std::string>& list = bFirst ? m_firstNotices : m_notices;
    if (list.size() < kMaxNotices)
        list.push_back(strText);
    else
        ++m_nNoticesLeftOut;
}

// Makes a remote folder readable: the root is cut off, empty parts are dropped and each part goes
// through ShowServerName. The root followed by "A/B/" gives the folder "A/B"; the root alone gives
// the text for the top folder.
std::string CFtpManager::ShownFolder(const std::string& strRemoteFolder) {
    const std::string root = kRemoteRoot;
    std::string rest = strRemoteFolder.compare(0, root.size(), root) == 0 ? strRemoteFolder.substr(root.size())
                                                                          : strRemoteFolder;
    std::string shown;
    while (!rest.empty()) {
        const std::size_t slash = rest.find('/');
        const std::string part = rest.substr(0, slash);
        rest = slash == std::string::npos ? std::string() : rest.substr(slash + 1);
        if (part.empty()) continue;
        if (!shown.empty()) shown += "/";
        shown += nsFTP::ShowServerName(part);
    }
    return shown.empty() ? "the lesson server's top folder" : "the folder \"" + shown + "\"";
}

CString CFtpManager::GetSource() const {
    std::lock_guard lock(m_mutex);
    return m_strSource.c_str();
}

// ---- listing

void CFtpManager::ListThread() {
    {
        std::lock_guard lock(m_mutex);
        m_vecFiles.clear();
        // What was not yet told is about the tree this listing replaces.
        m_notices.clear();
        m_firstNotices.clear();
        m_nNoticesLeftOut = 0;
        m_changed.clear();
        m_bAllChanged = false;
    }
    m_bTreeCapTold = false;
    m_nNewLessons = 0;
    PostProgress(codeListStart);

    // The record has to be loaded before the remote listing, since Decide compares the server's
    // files with it.
    m_record.Load();
    TEntries files;
    std::size_t localEntries = 0;
    // The disk comes first, because ListRemote merges the server's entries into these lists.
    // Without a connection the student still gets the tree of the local files.
    ListLocal(m_localRoot, files, 0, localEntries);
    if (Connect()) {
        std::size_t remoteEntries = 0;
        ListRemote(kRemoteRoot, m_localRoot, files, 0, remoteEntries, true);
        m_client.Logout();
    }
    // What the record holds of files no longer here is of no use.
    std::vector<std::string> gone;
    // The paths are collected first and removed afterwards, so that the record does not change
    // while ForEach is walking through it.
    m_record.ForEach([&](const std::string& path, const CLessonRecord::CItem&) {
        if (!CLessonRecord::LocalState(m_localRoot + path).bExists) gone.push_back(path);
    });
    for (const std::string& path : gone) m_record.Remove(path);
    SaveRecord(true);
    {
        std::lock_guard lock(m_mutex);
        m_vecFiles = std::move(files);
        // Copies that Decide added at the top level point to the local list, which ends with this
        // function, so the top entries are all pointed to the member.
        for (const TEntry& e : m_vecFiles) e->m_pOwnerList = &m_vecFiles;
    }
    m_bListDone = true;
    // Lowered before the end code is posted, so that the owner can start a download as soon as it
    // handles the message.
    m_bListing = false;
    PostProgress(codeListEnd);
}

// Lists one folder of the disk and then its subfolders. strFolder ends with a separator, as names
// are appended to it directly. nEntries runs through the whole recursion, so the bound holds for
// the tree and not for one folder.
void CFtpManager::ListLocal(const std::string& strFolder, TEntries& list, int nDepth, std::size_t& nEntries) {
    CFileFind find;
    BOOL more = find.FindFile((strFolder + "*.*").c_str());
    while (more) {
        more = find.FindNextFile();
        if (find.IsDots()) continue;
        // The record of the downloads is no lesson.
        if (nDepth == 0 && CLessonRecord::IsRecordFile(find.GetFileName().GetString())) continue;
        if (nEntries >= kMaxTreeEntries) {
            AddNotice("The lessons folder holds more than " + std::to_string(kMaxTreeEntries) +
                      " files and folders; only the first " + std::to_string(kMaxTreeEntries) + " are shown.");
            break;
        }
        struct stat st {};
        // The status is read without following links, so a link that leads back up the tree cannot
        // send the recursion round in a circle.
        if (AfxLstat(find.GetFilePath(), &st) != 0 || S_ISLNK(st.st_mode)) continue;  // links are not followed
        const bool folder = S_ISDIR(st.st_mode);
        if (!folder && !S_ISREG(st.st_mode)) continue;
        const long size = static_cast<long>(std::min<ULONGLONG>(find.GetLength(), LONG_MAX));
        m_client.CreateLocalWrenfieldFile(find.GetFileName(), strFolder, folder ? 0 : size, folder, list);
        ++nEntries;
    }
    // Closed before the recursion, so that a deep tree does not keep one search open for each
    // level.
    find.Close();
    SortEntries(list);
    std::vector<std::string> deeper;
    for (const TEntry& e : list) {
        if (!e->IsCwdPossible()) continue;
        // Folders at the deepest level appear in the tree themselves but are not opened. Their
        // names are gathered for one notice, which shows the first five and counts the rest.
        if (nDepth >= kMaxTreeDepth)
            deeper.push_back(ShownLocal(strFolder + e->Name()));
        else
            ListLocal(strFolder + e->Name() + "\\", e->m_children, nDepth + 1, nEntries);
    }
    if (!deeper.empty()) {
        std::string text = "The lessons folder has folders more than " + std::to_string(kMaxTreeDepth) +
                           " levels deep; what they hold is not shown:";
        for (std::size_t k = 0; k < deeper.size() && k < 5; ++k) text += "\n    \"" + deeper[k] + "\"";
        if (deeper.size() > 5) text += "\n    ... and " + std::to_string(deeper.size() - 5) + " more";
        AddNotice(text);
    }
}

bool CFtpManager::Connect() {
    // An abort that came before the login stops the worker here. An earlier failure of the same
    // run does too.
    if (m_nResult != resultNone) return false;
    if (m_client.IsConnected()) return true;
    if (m_bServerFromSettings) {
        // The settings as they are now: the manager may be made before the profile is set up.
        const CServer server = ServerFromSettings();
        // Host, port, password and size limit are renewed here. The lessons folder stays the one
        // of the constructor, to which the record was bound.
        std::lock_guard lock(m_mutex);
        m_logon.SetHost(server.strHost.GetString(), server.nPort, nsFTP::ANONYMOUS_USER,
                        server.strPassword.GetString(), "");
        m_nMaxFileBytes = server.nMaxFileBytes;
    }
    m_bUnreachable = false;
    // No server set: nothing to log in to, and nothing failed.
    m_bNoServer = m_logon.Hostname().empty();
    // Returns without setting a result, so a listing without a server ends as resultNone with the
    // local files.
    if (m_bNoServer) return false;
    if (m_client.Login(m_logon)) return true;
    // Asked right after the failed login, since it speaks of the client's last failure and another
    // command could change it.
    m_bUnreachable = m_client.LastFailureWasConnection();
    SetResult(resultLogin);
    return false;
}

// The port is named only when it is not the default: "host" alone, or "host:2121".
CString CFtpManager::GetServerName() const {
    std::lock_guard lock(m_mutex);
    CString name;
    if (m_logon.Hostport() == nsFTP::DEFAULT_FTP_PORT)
        name = m_logon.Hostname().c_str();
    else
        name.Format("%s:%u", m_logon.Hostname().c_str(), static_cast<unsigned>(m_logon.Hostport()));
    return name;
}

// Merges one server folder into the list that already holds its local files, judges the result
// with Decide, and goes down into the subfolders. The remote and the local folder are passed side
// by side and both end with their separator. Any result other than resultNone ends the recursion
// at the next folder.
void CFtpManager::ListRemote(const std::string& strFolder, const std::string& strLocalFolder, TEntries& list,
                             int nDepth, std::size_t& nEntries, bool bOnServer) {
    if (m_nResult != resultNone) return;
    // Entries before this index were in the list from the disk; those from it on were added by the
    // server's listing. Decide needs the same boundary.
    const std::size_t before = list.size();
    int count = m_client.ListWrenfieldFiles(strFolder, list, m_bPassive);
    // Copied at once, because the listing of a subfolder replaces the client's last report.
    const nsFTP::CFTPClient::CListingReport report = m_client.LastListing();
    auto refused = report.vRefused;
    // New names that no local path can hold, and names past the bound, do not enter the tree.
    bool capped = false;
    // i moves on only when the entry stays; after an erase the next entry has taken its place.
    for (std::size_t i = before; i < list.size();) {
        const TEntry& e = list[i];
        const std::string problem = LocalNameProblem(e->Name());
        if (!problem.empty() || nEntries >= kMaxTreeEntries) {
            // exchange gives the former value, so capped is true just the first time the bound is
            // met in a whole listing, and the notice comes once and not for each folder.
            if (!problem.empty()) refused.emplace_back(nsFTP::ShowServerName(e->RemoteName()), problem);
            else capped = !m_bTreeCapTold.exchange(true);
            // The client counted this lesson as a new one; it leaves the tree, so it leaves the
            // count as well.
            if (e->IsCvxFile() && !e->IsCwdPossible()) --count;
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        // Where it goes in the lessons folder.
        e->SetLocalPath(strLocalFolder);
        ++nEntries;
        ++i;
    }
    m_nNewLessons += std::max(count, 0);
    // Has to run before the sort, since nNewFrom separates the local from the new entries by their
    // position.
    Decide(list, before, strLocalFolder);

    // What the student should know of this listing. A folder the server never listed (one
    // of the lessons folder only) is expected to be missing there.
    if (m_nResult != resultAborted) {
        const std::string folder = ShownFolder(strFolder);
        if (report.fFailed && bOnServer)
            AddNotice("The list of " + folder + " could not be read: " + report.strFailure + ".");
        if (report.fCut)
            AddNotice("The lesson server's list of " + folder + " was cut short: " + report.strCut + ". The " +
                      std::to_string(report.nLines) + " lines before the cut are used; the rest is left out.");
        if (report.nLongLines > 0)
            AddNotice(std::to_string(report.nLongLines) + " entries of " + folder +
                      " were left out: their lines are longer than " +
                      std::to_string(nsFTP::CFTPClient::kMaxListingLineLength) + " characters.");
        if (capped)
            AddNotice("The lesson server lists more than " + std::to_string(kMaxTreeEntries) +
                      " files and folders in all; those after " + folder + " are left out.");
        if (!refused.empty()) {
            std::string text = std::to_string(refused.size()) + (refused.size() == 1 ? " name" : " names") + " in " +
                               folder + " cannot be used and " + (refused.size() == 1 ? "was" : "were") +
                               " left out:";
            for (std::size_t k = 0; k < refused.size() && k < 5; ++k)
                text += "\n    \"" + refused[k].first + "\": " + refused[k].second;
            if (refused.size() > 5) text += "\n    ... and " + std::to_string(refused.size() - 5) + " more";
            AddNotice(text);
        }
    }
    SortEntries(list);
    std::vector<std::string> deeper;
    for (const TEntry& e : list) {
        if (!e->IsCwdPossible() || !e->Link().empty()) continue;  // links are not followed
        // A folder only in the lessons folder is not asked for.
        if (e->Path().empty()) continue;
        if (nDepth >= kMaxTreeDepth) {
            deeper.push_back(ShownFolder(strFolder + e->RemoteName() + "/"));
            continue;
        }
        // e->m_children may already hold what ListLocal found in the folder of the same name, so
        // the merge goes on level by level.
        ListRemote(strFolder + e->RemoteName() + "/", e->GetLocalPath() + e->Name() + "\\", e->m_children, nDepth + 1,
                   nEntries, true);
    }
    if (!deeper.empty() && m_nResult != resultAborted) {
        std::string text = std::to_string(deeper.size()) + (deeper.size() == 1 ? " folder" : " folders") +
                           " of the lesson server " + (deeper.size() == 1 ? "lies" : "lie") + " more than " +
                           std::to_string(kMaxTreeDepth) +
                           " folders deep; the lessons in them are not listed:";
        for (std::size_t k = 0; k < deeper.size() && k < 5; ++k) text += "\n    " + deeper[k];
        if (deeper.size() > 5) text += "\n    ... and " + std::to_string(deeper.size() - 5) + " more";
        AddNotice(text);
    }
}

namespace {

// The part of a name before its last "." (the whole name without one), and the rest.
std::string StemOf(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    // A dot in first place starts no extension: ".wav" is all stem, while "a.b.wav" gives "a.b"
    // and ".wav".
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}
std::string ExtensionOf(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot);
}

CFtpManager::TEntry FindExact(const CFtpManager::TEntries& list, const std::string& name) {
    for (const auto& e : list)
        if (e->Name() == name) return e;
    return nullptr;
}

}  // namespace

std::string CFtpManager::ServerCopyName(const std::string& strName, int n) {
    // The addition goes before the extension, so the file keeps its kind: "Lesson 3.wav" becomes
    // "Lesson 3 (server copy).wav" and, for n = 2, "Lesson 3 (server copy 2).wav".
    const std::string tail = n <= 1 ? " (server copy)" : " (server copy " + std::to_string(n) + ")";
    std::string stem = StemOf(strName);
    const std::string ext = ExtensionOf(strName);
    // Shortened (a character at a time) until the file system takes the name.
    while (!stem.empty() && !IsLocalName(stem + tail + ext)) stem.pop_back();
    return stem + tail + ext;
}

// Settles for each server file that also had a local entry whether it is to be fetched, and under
// which name. The record tells what the server listed when the file was last dealt with, and what
// the file looked like when it was written here. From that follow the cases: same listing, nothing
// to do; changed on the server only, replace; changed on both sides or of unknown origin, a copy
// beside the student's file. Has to run before downloads, which use the missing marks and copy
// entries it leaves.
void CFtpManager::Decide(TEntries& list, std::size_t nNewFrom, const std::string& strLocalFolder) {
    auto listedOf = [](const TEntry& e) {
        CLessonRecord::CItem listed;
        listed.strRemote = e->Path() + e->RemoteName();
        listed.nSize = e->ListedSize();
        listed.nTimeKind = e->ListedMTimeType();
        listed.nTime = e->ListedMTime();
        return listed;
    };
    auto sameListing = [](const CLessonRecord::CItem& item, const CLessonRecord::CItem& listed) {
        return CLessonRecord::SameListing(item, listed.nSize, listed.nTimeKind, listed.nTime);
    };
    // Puts a copy entry for e's server file under name into the list (in the place of a local
    // entry of that name, which it is to replace).
    auto addCopy = [&](const TEntry& e, const std::string& name, const TEntry& there) {
        auto copy = nsFTP::CFTPFileStatus::ServerFileAs(*e, name);
        copy->SetLocalPath(strLocalFolder);
        copy->m_strCopyOf = e->Name();
        copy->m_pOwnerList = &list;
        if (there)
            std::replace(list.begin(), list.end(), there, copy);
        else
            list.push_back(copy);
    };
    // The name for the server's copy of e: the first of the series that is free, or holds a copy
    // this program wrote and nobody changed since (it is replaced); empty when the series holds
    // this very version already (bHere) or no name is left.
    auto copyName = [&](const TEntry& e, TEntry& there, bool& bHere) {
        bHere = false;
        for (int n = 1; n <= kMaxServerCopies; ++n) {
            const std::string name = ServerCopyName(e->Name(), n);
            there = FindExact(list, name);
            if (!there) return name;
            if (there->IsCwdPossible() || there->IsListed()) continue;
            const std::string path = strLocalFolder + name;
            const CLessonRecord::CItem* item = m_record.Find(m_record.Relative(path));
            // DownloadCurrent records a copy with the listing values of the file it came from, so
            // equal values mean that this version has already been fetched under the copy's name.
            if (item && sameListing(*item, listedOf(e))) {
                bHere = true;
                return std::string();
            }
            // The copy is still as it was written and holds an older version, so its name may be
            // used again. A copy the student has edited is passed over and the next number is
            // tried.
            if (item && CLessonRecord::Unchanged(*item, CLessonRecord::LocalState(path))) return name;
        }
        there = nullptr;
        return std::string();
    };

    // Stems of the lessons whose server copy goes beside the student's file, with the copy's.
    std::vector<std::pair<std::string, std::string>> diverted;
    const std::size_t count = list.size();
    for (std::size_t i = 0; i < nNewFrom && i < count; ++i) {
        // The shared pointer is copied and not referenced, because addCopy may append to the list
        // and move its elements, or put another entry in this place.
        const TEntry e = list[i];
        // A copy that took the place of a local entry stands within the range of this loop;
        // m_strCopyOf tells it apart, so that no copy of a copy is made.
        if (e->IsCwdPossible() || !e->IsListed() || !e->m_strCopyOf.empty()) continue;
        const std::string path = strLocalFolder + e->Name();
        const std::string relative = m_record.Relative(path);
        const CLessonRecord::CItem* item = m_record.Find(relative);
        const CLessonRecord::CLocal local = CLessonRecord::LocalState(path);
        const CLessonRecord::CItem listed = listedOf(e);
        if (!local.bExists) {
            e->SetMissing(true);
            continue;
        }
        // The server lists the same version as last time, so there is nothing to fetch, even if
        // the student has changed the file since.
        if (item && sameListing(*item, listed)) {
            e->SetMissing(false);
            if (item->strRemote != listed.strRemote) {  // renamed on the server (in case only)
                CLessonRecord::CItem renamed = *item;
                renamed.strRemote = listed.strRemote;
                m_record.Set(relative, renamed);
            }
            continue;
        }
        if (item && CLessonRecord::Unchanged(*item, local)) {
            e->SetMissing(true);  // changed on the server only: it is replaced
            continue;
        }
        e->SetMissing(false);
        if (!item && local.nSize == listed.nSize) {
            // No record: the student's own file, taken as the version the server lists now.
            m_record.Set(relative, listed);
            continue;
        }
        // Changed here (or not known to be the server's) and on the server: the student's file
        // stays, and the server's comes beside it.
        TEntry there;
        bool here = false;
        const std::string name = copyName(e, there, here);
        if (here) {
            // With the listing recorded for the student's file too, the next listing ends at the
            // comparison above and does not look for a copy name again.
            m_record.Set(relative, listed);  // that version is here as a copy already
            continue;
        }
        if (name.empty()) {
            AddNotice("The lesson server has a new version of \"" + ShownLocal(path) +
                      "\", which was not downloaded: the " + std::to_string(kMaxServerCopies) +
                      " names for copies beside the file here are taken.",
                      true);
            continue;
        }
        addCopy(e, name, there);
        // Kept for the second pass, which gives the lesson's other files the same new stem. If
        // "Lesson 3" goes to "Lesson 3 (server copy)", a missing "Lesson 3.wav" goes to "Lesson 3
        // (server copy).wav".
        if (e->IsCvxFile()) diverted.emplace_back(StemOf(e->Name()), StemOf(name));
    }

    // A lesson's other files (its audio) that were to be fetched go beside it with the lesson.
    if (diverted.empty()) return;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const TEntry e = list[i];
        if (e->IsCwdPossible() || !e->IsListed() || e->IsCvxFile() || !e->m_strCopyOf.empty() || !e->IsMissing())
            continue;
        const std::string stem = StemOf(e->Name());
        const auto d = std::find_if(diverted.begin(), diverted.end(), [&](const auto& p) {
            return CString(p.first.c_str()).CompareNoCase(stem.c_str()) == 0;
        });
        if (d == diverted.end()) continue;
        const std::string name = d->second + ExtensionOf(e->Name());
        const TEntry there = FindExact(list, name);
        // The name belongs to a folder, to a file of the server or to a planned copy, none of
        // which may be displaced. The audio then stays under its own name.
        if (there && (there->IsCwdPossible() || there->IsListed() || !there->m_strCopyOf.empty())) continue;
        addCopy(e, name, there);
        // The student's lesson keeps the audio it has; one only on the server goes with the copy.
        if (CLessonRecord::LocalState(strLocalFolder + e->Name()).bExists) {
            e->SetMissing(false);
        } else {
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            // Makes up for the ++i after the erase. At i = 0 the unsigned value wraps round, and
            // the increment brings it back to 0.
            --i;
        }
    }
}

// ---- downloads

void CFtpManager::DownloadAllThread() {
    m_nDownloaded = 0;
    m_nServerCopies = 0;
    m_nSkipped = 0;
    PostProgress(codeAllStart);
    if (Connect()) {
        CWalk walk;
        // GetFiles hands out a copy of the top list, so the walk holds no lock while files are
        // transferred.
        Walk(GetFiles(), 0, walk);
        m_client.Logout();
        // One file that cannot be had is skipped; the end tells how many were.
        if (walk.nSkipped > 0 && m_nResult == resultNone) {
            {
                std::lock_guard lock(m_mutex);
                // Downloaded and skipped files together are those that were tried: 2 skipped and 8
                // downloaded give "2 of 10 files were not downloaded."
                const int all = walk.nSkipped + m_nDownloaded;
                m_strError = walk.nSkipped == 1
                                 ? walk.strFirst
                                 : std::to_string(walk.nSkipped) + " of " + std::to_string(all) +
                                       " files were not downloaded.";
            }
            SetResult(resultClient);
        }
    }
    SaveRecord(true);
    // Counted anew from the tree, as some lessons are now here and others failed.
    m_nNewLessons = CountMissingLessons();
    m_bDownloadingAll = false;
    PostProgress(codeAllEnd);
}

void CFtpManager::Walk(const TEntries& list, int nDepth, CWalk& walk) {
    for (const TEntry& e : list) {
        // Looked at before each entry, so that an abort, or automatic download being switched off,
        // takes effect between two files.
        if (!m_bAutoDownload || m_nResult != resultNone || walk.bStopped) return;
        if (e->IsCwdPossible()) {
            if (nDepth < kMaxTreeDepth && e->Link().empty()) Walk(e->m_children, nDepth + 1, walk);
            continue;
        }
        if (!IsMissing(e)) continue;
        {
            std::lock_guard lock(m_mutex);
            m_current = e;
        }
        const COutcome outcome = DownloadCurrent();
        // The outcome of a single file is kept apart from m_nResult, which would end the walk;
        // this way one bad file does not stop the others.
        if (outcome.nResult == resultNone) {
            ++m_nDownloaded;
            // A copy is either one that Decide planned, known by m_strCopyOf, or one that became
            // necessary while the file was being put in place.
            if (outcome.bBeside || !e->m_strCopyOf.empty()) ++m_nServerCopies;
        }
        if (outcome.nResult == resultNone || outcome.nResult == resultAborted || m_nResult == resultAborted) {
            walk.nConnectionFailures = 0;
            continue;
        }
        ++m_nSkipped;
        const std::string text = Native(GetTarget().GetString()) + " was not downloaded: " + outcome.strWhy + ".";
        AddNotice(text);
        if (walk.nSkipped++ == 0) walk.strFirst = text;
        if (outcome.nResult == resultClient && m_client.LastFailureWasConnection()) {
            // Only failures in a row count: a success, or a failure of another kind, sets the
            // number back to 0. The failure that reaches the bound stops the whole walk, since
            // each further file would have to wait for the same dead connection.
            if (++walk.nConnectionFailures >= kMaxConnectionFailures) {
                AddNotice("The lesson server stopped answering; the lessons after " + Native(GetTarget().GetString()) +
                          " were not downloaded.");
                walk.bStopped = true;
            }
        } else {
            walk.nConnectionFailures = 0;
        }
    }
}

// Counts the lessons still to be fetched in the whole tree. It reads the entries directly, because
// the method IsMissing(entry) takes m_mutex, which is held here. Audio and other files do not
// count.
int CFtpManager::CountMissingLessons() const {
    std::lock_guard lock(m_mutex);
    int n = 0;
    const std::function<void(const TEntries&)> count = [&](const TEntries& list) {
        for (const TEntry& e : list) {
            if (e->IsCwdPossible())
                count(e->m_children);
            else if (e->IsCvxFile() && e->IsMissing())
                ++n;
        }
    };
    count(m_vecFiles);
    return n;
}

void CFtpManager::DownloadOneThread() {
    PostProgress(codeOneStart);
    if (Connect()) {
        const COutcome outcome = DownloadCurrent();
        m_client.Logout();
        if (outcome.nResult != resultNone) {
            // A text is made for this result alone; the others are told by their code. It is
            // stored before SetResult, so that whoever sees the code finds the text.
            if (outcome.nResult == resultClient) {
                std::lock_guard lock(m_mutex);
                m_strError = Native(m_strTarget) + " was not downloaded: " + outcome.strWhy + ".";
            }
            SetResult(outcome.nResult);
        }
    }
    SaveRecord(true);
    m_nNewLessons = CountMissingLessons();
    m_bDownloadingOne = false;
    PostProgress(codeOneEnd);
}

bool CFtpManager::CreateLocalFolders(const std::string& strLocalFolder, std::vector<std::string>* pMade) const {
    if (!AfxIsFolder(m_localRoot.c_str()) && !AfxCreateFolders(m_localRoot.c_str(), 0755)) return false;
    // A folder that does not lie below the lessons folder is refused.
    if (strLocalFolder.compare(0, m_localRoot.size(), m_localRoot) != 0) return false;
    // Each folder below the lessons folder in turn; an existing link or file is not gone through.
    std::string path = m_localRoot;
    std::string rest = strLocalFolder.substr(m_localRoot.size());
    while (!rest.empty()) {
        const std::size_t sep = rest.find('\\');
        path += rest.substr(0, sep);
        rest = sep == std::string::npos ? std::string() : rest.substr(sep + 1);
        struct stat st {};
        // Links are not followed here, so a link to a folder fails the S_ISDIR test and nothing is
        // written through it. For "A\B\" below the root, "A" is examined first and then "A\B".
        if (AfxLstat(path.c_str(), &st) == 0) {
            if (!S_ISDIR(st.st_mode)) return false;
        } else if (AfxMkdir(path.c_str(), 0755) != 0) {
            return false;
        } else if (pMade) {
            // Only folders made by this call are noted, parents first, so the caller can take back
            // just those by going through the list in reverse.
            pMade->push_back(path);
        }
        path += "\\";
    }
    return true;
}

namespace {

const char kOpenWhy[] = "it is open in the trainer, and a lesson is not replaced while it is open: open another "
                        "lesson, then download this one in File Open";

std::string BaseNameOf(const std::string& path) {
    const std::size_t sep = path.find_last_of("\\/");
    return sep == std::string::npos ? path : path.substr(sep + 1);
}

}  // namespace

// Fetches m_current: settles the target, makes its folders and a temporary file, and lets the
// client deliver the data through three callbacks that can refuse it. The last callback names the
// finished file while the transfer is still counted as one step, so a failure there fails the
// download. Afterwards the entry, the record and the notices are brought up to date. The outcome
// is returned and not set as the worker's result; that is up to the caller.
CFtpManager::COutcome CFtpManager::DownloadCurrent() {
    TEntry current;
    {
        std::lock_guard lock(m_mutex);
        current = m_current;
    }
    if (!current) return {};
    const std::string folder = current->GetLocalPath();
    std::string target;
    const std::string problem = LocalNameProblem(current->Name());
    const bool placed = !folder.empty() && problem.empty() &&
                        nsFTP::JoinWrenfieldPath(m_localRoot, folder, current->Name(), target);
    {
        std::lock_guard lock(m_mutex);
        m_strTarget = Native(placed ? target : m_localRoot + current->Name());
        m_strSource = current->Path() + current->RemoteName();
        m_bCurrentStarted = false;
        m_strFileError.clear();
    }
    // The size the listing gave stands in for the one SIZE does not give.
    const long long listed = current->IsListed() && current->ListedSize() >= 0 ? current->ListedSize() : -1;
    m_nReceived = 0;
    m_nFileSize = static_cast<long>(listed >= 0 ? listed : current->Size());
    if (!problem.empty()) return {resultClient, problem};
    // Known from the listing alone, so the download ends before a folder or file is made.
    if (listed == 0) return {resultZeroSize, "the file on the server is empty"};
    std::vector<std::string> made;
    // Folders made for a file that then does not come go again (when they are still empty).
    struct CMadeFolders {
        std::vector<std::string>& made;
        bool keep = false;
        ~CMadeFolders() {
            if (!keep)
                for (auto it = made.rbegin(); it != made.rend(); ++it) AfxRmdir(it->c_str());
        }
    } madeGuard{made};
    if (!placed || !CreateLocalFolders(folder, &made)) return {resultFolder, "its folder could not be made"};

    // Where the file may go: a free name; over the copy this program wrote there, when nobody
    // changed it since and the trainer does not have it open; otherwise (the student's own file
    // is there) beside it, under the name of a server copy.
    const CLessonRecord::CLocal before = CLessonRecord::LocalState(target);
    struct stat there {};
    // The link itself is looked at and not its goal, so a link that leads nowhere or a folder also
    // counts as taken.
    const bool taken = AfxLstat(target.c_str(), &there) == 0;
    const CLessonRecord::CItem* item = m_record.Find(m_record.Relative(target));
    // All three are needed: a file is here, the record knows it, and it is still as it was
    // written. Any doubt leads to a copy beside it.
    const bool replace = before.bExists && item && CLessonRecord::Unchanged(*item, before);
    if (replace && IsOpen(target)) return {resultClient, kOpenWhy};

    // Declared after madeGuard and so destroyed before it: the temporary file is gone when the new
    // folders are removed, which works only on empty ones.
    CPartFile part;
    std::string why;
    if (!part.Create(target, why)) return {resultClient, why};

    const long long limit = m_nMaxFileBytes;
    long long claimed = -1, received = 0, checkedAt = 0;
    int refusal = resultNone;
    std::string refusedWhy, finalPath = target;
    bool beside = false;
    // Keeps the reason for the end of this method, hands it to the client and gives false, so a
    // callback can return the call directly.
    auto refuse = [&](int result, const std::string& text, std::string& out) {
        refusal = result;
        refusedWhy = text;
        out = text;
        return false;
    };
    const std::string reserve = Bytes(kFreeSpaceReserve);
    nsFTP::CFTPClient::CReceiver receiver;
    receiver.onStart = [&](long long size, std::string& out) {
        // The size from the start of the transfer counts first, then the one listed. If both are
        // unknown claimed stays -1, and the later comparisons with it are left out.
        claimed = size >= 0 ? size : listed;
        if (claimed >= 0) m_nFileSize = static_cast<long>(std::min<long long>(claimed, LONG_MAX));
        if (claimed == 0) return refuse(resultZeroSize, "the file on the server is empty", out);
        if (claimed > limit)
            return refuse(resultClient,
                          "the server gives its size as " + Bytes(claimed) + ", more than the " + Bytes(limit) +
                              " one lesson file may have",
                          out);
        const long long free = FreeBytes(part.FsFolder());
        // The whole file is counted as if it were already stored: a file of 30 MB is refused when
        // the disk has only 20 MB more than the reserve. When the free space is unknown (-1) the
        // check is passed over.
        if (free >= 0 && free - std::max(claimed, 0LL) < kFreeSpaceReserve)
            return refuse(resultClient,
                          "it needs " + Bytes(std::max(claimed, 0LL)) + ", and the disk of the lessons folder has " +
                              Bytes(free) + " free, of which " + reserve + " must stay free",
                          out);
        return true;
    };
    receiver.onData = [&](const unsigned char* p, std::size_t n, std::string& out) {
        const long long after = received + static_cast<long long>(n);
        // Checked before the block is written, so a server that gives a wrong size or none cannot
        // fill the disk past the limit.
        if (after > limit)
            return refuse(resultClient, "it is larger than the " + Bytes(limit) + " one lesson file may have", out);
        if (claimed >= 0 && after > claimed)
            return refuse(resultClient, "the server sent more than the " + Bytes(claimed) + " it announced", out);
        std::string error;
        if (!part.Write(p, n, error)) return refuse(resultClient, error, out);
        received = after;
        // The disk is looked at again every few megabytes.
        if (received - checkedAt >= (4LL << 20)) {
            // The first look came before the transfer; others may have used up the disk since, and
            // for a file of unknown size it said little. One look for every 4 MB (4194304 bytes)
            // keeps the cost low.
            checkedAt = received;
            const long long free = FreeBytes(part.FsFolder());
            if (free >= 0 && free < kFreeSpaceReserve)
                return refuse(resultClient,
                              "the disk of the lessons folder is nearly full after " + Bytes(received) + " (" +
                                  Bytes(free) + " free, and " + reserve + " must stay free)",
                              out);
        }
        return true;
    };
    CLessonRecord::CLocal written;
    receiver.onEnd = [&](long long total, std::string& out) {
        if (total == 0) return refuse(resultZeroSize, "the file on the server is empty", out);
        if (claimed >= 0 && total != claimed)
            return refuse(resultClient,
                          "it is incomplete: " + std::to_string(total) + " of its " + std::to_string(claimed) +
                              " bytes arrived",
                          out);
        std::string error;
        // The file has to be flushed and closed before Place names it, and written is what the
        // record will later compare the file with.
        if (!part.Finish(written, error)) return refuse(resultClient, error, out);
        std::string fsTarget;
        AfxPathToFs(target.c_str(), fsTarget);
        // Starts as "the name is taken", so whenever the target itself may not be used the loop
        // below looks for a copy name. If "Lesson 3.wav" is the student's, n = 1 tries "Lesson 3
        // (server copy).wav", and if that exists too n = 2 follows. Any other error ends the loop.
        int rc = EEXIST;
        if (replace) {
            // Only the very file seen before, still unchanged and not open, is replaced.
            if (CLessonRecord::LocalState(target).Same(before) && !IsOpen(target)) rc = part.Place(fsTarget, true);
        } else if (!taken) {
            rc = part.Place(fsTarget, false);
        }
        for (int n = 1; rc == EEXIST && n <= kMaxServerCopies; ++n) {
            std::string copy, fsCopy;
            if (!nsFTP::JoinWrenfieldPath(m_localRoot, folder, ServerCopyName(current->Name(), n), copy) ||
                !AfxPathToFs(copy.c_str(), fsCopy))
                break;
            rc = part.Place(fsCopy, false);
            if (rc == 0) {
                finalPath = copy;
                beside = true;
            }
        }
        if (rc == EEXIST)
            return refuse(resultClient,
                          "a file of its name is in the lessons folder, and so are " +
                              std::to_string(kMaxServerCopies) + " copies beside it",
                          out);
        if (rc != 0)
            return refuse(resultClient, "it could not be put in place: " + std::string(AfxOsErrorText(rc).GetString()),
                          out);
        return true;
    };
    // Each download writes a new, empty temporary file, so the transfer has to start at the first
    // byte.
    m_client.SetResumeMode(false);
    {
        std::lock_guard lock(m_mutex);
        // From here until it is lowered, the client's notifications are taken to be about this
        // file; outside it OnInternalError stores no text and no entry is marked as downloading.
        m_bInDownload = true;
    }
    const bool ok = m_client.DownloadFile(current->Path() + current->RemoteName(), Native(target), receiver,
                                          nsFTP::CRepresentation(nsFTP::CType::Image()), m_bPassive);
    bool started = false;
    std::string clientError;
    {
        std::lock_guard lock(m_mutex);
        m_bInDownload = false;
        started = m_bCurrentStarted;
        clientError = m_strFileError;
        current->SetDownloading(false);
        if (ok) {
            current->SetMissing(false);
            // The name the file really got, which may be that of a server copy.
            m_strTarget = Native(finalPath);
        }
    }
    MarkChanged(current);
    if (!ok) part.Discard();
    // Folders made for the file stay when it arrived.
    madeGuard.keep = ok;
    if (ok) {
        // The record: what the server listed of the file, and the file as written; the student's
        // file beside which a copy came keeps its own, as the student's.
        CLessonRecord::CItem mine;
        mine.strRemote = current->Path() + current->RemoteName();
        // The listed values are stored as they came, because the next listing is compared with
        // them. The size the transfer gave serves only when there was no listing.
        mine.nSize = current->IsListed() ? current->ListedSize() : claimed;
        mine.nTimeKind = current->IsListed() ? current->ListedMTimeType() : nsFTP::CFTPFileStatus::mttUnknown;
        mine.nTime = current->IsListed() ? current->ListedMTime() : 0;
        // Copied before the local size and time are filled in, so the entry for the student's file
        // does not pass it off as one written here.
        CLessonRecord::CItem students = mine;
        mine.nLocalSize = written.nSize;
        mine.nLocalTimeNs = written.nTimeNs;
        m_record.Set(m_record.Relative(finalPath), mine);
        // The student's file beside which a copy now lies: the target itself when the copy arose
        // while placing, or the entry's m_strCopyOf when Decide had planned it. Recording the
        // server's version for it as well keeps the next listing from fetching the same version
        // again.
        const std::string original = beside ? target : current->m_strCopyOf.empty() ? std::string()
                                                                                    : folder + current->m_strCopyOf;
        if (!original.empty() && CLessonRecord::LocalState(original).bExists)
            m_record.Set(m_record.Relative(original), students);
        ++m_nRecordPending;
        SaveRecord(false);
        // Told once per lesson: its audio follows without a word of its own.
        if (beside || (!current->m_strCopyOf.empty() && current->IsCvxFile() && m_bDownloadingAll))
            AddNotice("The lesson server has a new version of \"" + ShownLocal(original.empty() ? target : original) +
                      "\". The file here may hold your own changes, so it stays as it is; the server's version is "
                      "saved beside it as \"" + BaseNameOf(finalPath) + "\".",
                      true);
    }
    // Only when OnPreReceiveFile had marked the entry; otherwise its row has not changed.
    if (started) PostProgress(codeFileEnd);  // the row shows the lesson's state again
    if (ok) return {resultNone, {}, beside};
    // The order matters: an abort comes before all reasons, and a refusal made here says more than
    // the client's text about the broken transfer.
    if (m_nResult == resultAborted) return {resultAborted, {}};
    if (refusal != resultNone) return {refusal, refusedWhy};
    return {resultClient, clientError.empty() ? std::string("the download failed") : clientError};
}

void CFtpManager::SaveRecord(bool bNow) {
    const auto now = std::chrono::steady_clock::now();
    // With many small files the record is not written after each one, but at most once in
    // kRecordSaveSeconds. The rest waits, and each worker ends with a call that saves at once.
    if (!bNow && (m_nRecordPending == 0 || now - m_lastRecordSave < std::chrono::seconds(kRecordSaveSeconds))) return;
    // Set before the attempt, so a record that cannot be written is not tried again for each file
    // either.
    m_lastRecordSave = now;
    m_nRecordPending = 0;
    std::string why;
    if (!m_record.Save(why))
        AddNotice("The list of downloaded lessons (" + Native(m_localRoot + CLessonRecord::kFileName) +
                  ") could not be written: " + why + ". Lessons downloaded now are taken as your own files "
                  "from now on, and new versions of them come beside them.");
}

void CFtpManager::SetOpenLesson(const CString& strPath) {
    std::lock_guard lock(m_mutex);
    m_strOpenLesson = strPath.GetString();
}

bool CFtpManager::IsOpen(const std::string& strPath) const {
    std::string open;
    {
        std::lock_guard lock(m_mutex);
        open = m_strOpenLesson;
    }
    if (open.empty()) return false;
    struct stat a {}, b {};
    // Device and inode are compared and not the paths, so another spelling or a link to the same
    // file is recognized too.
    if (AfxStat(open.c_str(), &a) == 0 && AfxStat(strPath.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
        a.st_ino == b.st_ino)
        return true;
    // Its audio: the same name with ".wav", in the same folder.
    const std::size_t openSep = open.find_last_of("\\/"), sep = strPath.find_last_of("\\/");
    if (openSep == std::string::npos || sep == std::string::npos) return false;
    const std::string name = strPath.substr(sep + 1), openName = open.substr(openSep + 1);
    // With "Lesson 3" open, "lesson 3.WAV" in the same folder counts as open as well. Here the
    // names are compared ignoring case, and the folders again by device and inode.
    if (CString(ExtensionOf(name).c_str()).CompareNoCase(".wav") != 0 ||
        CString(StemOf(name).c_str()).CompareNoCase(StemOf(openName).c_str()) != 0)
        return false;
    return AfxStat(open.substr(0, openSep).c_str(), &a) == 0 && AfxStat(strPath.substr(0, sep).c_str(), &b) == 0 &&
           a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

void CFtpManager::MarkChanged(const TEntry& entry) {
    std::lock_guard lock(m_mutex);
    if (m_bAllChanged) return;
    // When the owner does not fetch the entries in time, the list is dropped for the one statement
    // that everything may have changed. That bounds the memory, and single entries add nothing to
    // it.
    if (m_changed.size() >= kMaxChanged) {
        m_bAllChanged = true;
        m_changed.clear();
        return;
    }
    m_changed.push_back(entry);
}

// Hands over the changed entries and starts afresh. With bAll set the list is empty, and the
// caller has to refresh the whole tree.
std::vector<CFtpManager::TEntry> CFtpManager::TakeChanged(bool& bAll) {
    std::lock_guard lock(m_mutex);
    bAll = m_bAllChanged;
    m_bAllChanged = false;
    std::vector<TEntry> out;
    out.swap(m_changed);
    return out;
}

std::string CFtpManager::ShownLocal(const std::string& strLocalPath) const {
    std::string rest = strLocalPath.compare(0, m_localRoot.size(), m_localRoot) == 0
                           ? strLocalPath.substr(m_localRoot.size())
                           : strLocalPath;
    return Native(rest);
}

// ---- notifications

void CFtpManager::OnInternalError(const std::string& strErrorMsg, const std::string&, unsigned long) {
    // A download's failure is told by the download's end; a listing's by the listing's notices.
    std::lock_guard lock(m_mutex);
    if (m_bInDownload) m_strFileError = strErrorMsg;
}

void CFtpManager::OnBytesReceived(const nsFTP::TByteVector&, long lReceivedBytes) {
    if (!m_bListDone) return;  // the listing's own data
    // An abort is passed to the client again with each block, because a command that began after
    // the first one has cleared it.
    if (m_nResult == resultAborted) m_client.Abort();
    m_nReceived += lReceivedBytes;
    const auto now = std::chrono::steady_clock::now();
    // The bytes are added up for each block, but the window is told at most once per interval, so
    // a fast transfer does not flood its message queue.
    if (now - m_lastDataPost < std::chrono::milliseconds(kProgressIntervalMs)) return;
    m_lastDataPost = now;
    PostProgress(codeData);
}

void CFtpManager::OnPreReceiveFile(const std::string& strSourceFile, const std::string& strTargetFile, long lFileSize) {
    // An abort that came while the command started is not lost.
    if (m_nResult == resultAborted) m_client.Abort();
    TEntry current;
    {
        std::lock_guard lock(m_mutex);
        m_strSource = strSourceFile;
        m_strTarget = strTargetFile;
        // A negative size means that the server gave none; the one DownloadCurrent took from the
        // listing then stays.
        if (lFileSize >= 0) m_nFileSize = lFileSize;
        m_nReceived = 0;
        if (m_current && m_bInDownload) {
            m_current->SetDownloading(true);
            m_bCurrentStarted = true;
            current = m_current;
        }
    }
    if (current) MarkChanged(current);
    m_lastDataPost = {};  // the first block shows at once
    PostProgress(codeFileStart);
}

void CFtpManager::OnPostReceiveFile(const std::string& strSourceFile, const std::string& strTargetFile, long lFileSize) {
    std::lock_guard lock(m_mutex);
    m_strSource = strSourceFile;
    // After a success DownloadCurrent sets this text again once the client has returned, since the
    // file may have been given another name.
    m_strTarget = strTargetFile;
    m_nFileSize = lFileSize;
}
