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
    if (name.find('\0') != std::string::npos || !AfxIsPlainName(name.c_str())) return "it is no plain file name";
    if (name.find(':') != std::string::npos) return "its name holds a \":\"";
    if (name.find(AFX_PATH_MARKER) != std::string::npos) return std::string("its name holds a \"") + AFX_PATH_MARKER + "\"";
    std::string fs;
    if (!AfxPathToFs(name.c_str(), fs) || fs.size() > NAME_MAX) return "its name is too long for the file system";
    return {};
}

bool IsLocalName(const std::string& name) { return LocalNameProblem(name).empty(); }

// A path as messages show it: "/" between the parts.
std::string Native(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

std::string Bytes(long long n) {
    char text[64];
    if (n >= (1LL << 30))
        std::snprintf(text, sizeof text, "%.1f GB", static_cast<double>(n) / (1LL << 30));
    else if (n >= (1LL << 20))
        std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(n) / (1LL << 20));
    else if (n >= 1024)
        std::snprintf(text, sizeof text, "%lld KB", n / 1024);
    else
        std::snprintf(text, sizeof text, "%lld bytes", n);
    return text;
}

// The bytes free to this user on the disk of a folder (file-system path); -1 when unknown.
long long FreeBytes(const std::string& fsFolder) {
    struct statvfs st {};
    if (::statvfs(fsFolder.c_str(), &st) != 0) return -1;
    return static_cast<long long>(st.f_bavail) * static_cast<long long>(st.f_frsize);
}

// The temporary file a download writes: made here, exclusively, beside the lesson, with a name
// of its own ("<lesson>.<random>.part", the lesson's part shortened to fit the file system), so
// that no file already there is ever opened, replaced or removed. Commit puts it in place.
class CPartFile {
public:
    ~CPartFile() { Discard(); }

    // target: the lesson's local path (Windows-1252, either separator).
    bool Create(const std::string& target, std::string& why) {
        const std::size_t sep = target.find_last_of("\\/");
        std::string fsFolder, fsName;
        if (sep == std::string::npos || !AfxPathToFs(target.substr(0, sep).c_str(), fsFolder) ||
            !AfxPathToFs(target.substr(sep + 1).c_str(), fsName) || !AfxPathToFs(target.c_str(), m_fsTarget)) {
            why = "its name cannot be stored";
            return false;
        }
        m_fsFolder = fsFolder;
        std::random_device rd;
        for (int attempt = 0; attempt < 16; ++attempt) {
            char tail[32];
            std::snprintf(tail, sizeof tail, ".%08x.part", static_cast<unsigned>(rd()));
            std::string base = fsName;
            const std::size_t room = NAME_MAX - std::strlen(tail);
            if (base.size() > room) {
                base.resize(room);
                // Never cut a UTF-8 character in two.
                while (!base.empty() && (static_cast<unsigned char>(base.back()) & 0xC0) == 0x80) base.pop_back();
                if (!base.empty() && static_cast<unsigned char>(base.back()) >= 0xC0) base.pop_back();
            }
            const std::string path = fsFolder + "/" + base + tail;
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

    // Flushes the file and gives it the lesson's name: over the lesson's older copy when
    // bReplace, otherwise only where no file of that name is (one that came meanwhile stays).
    bool Commit(bool bReplace, std::string& why) {
        if (::fsync(m_fd) != 0 || ::close(m_fd) != 0) {
            m_fd = -1;
            why = errno == ENOSPC ? "the disk of the lessons folder is full"
                                  : "it could not be written: " + std::string(AfxOsErrorText(errno).GetString());
            return false;
        }
        m_fd = -1;
        int rc = 0;
        if (bReplace) {
            rc = ::rename(m_fsTemp.c_str(), m_fsTarget.c_str());
        } else {
            rc = ::renameat2(AT_FDCWD, m_fsTemp.c_str(), AT_FDCWD, m_fsTarget.c_str(), RENAME_NOREPLACE);
            if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) {
                // A file system without the flag: a link fails the same way when the name is taken.
                rc = ::link(m_fsTemp.c_str(), m_fsTarget.c_str());
                if (rc == 0) ::unlink(m_fsTemp.c_str());
            }
        }
        if (rc != 0) {
            why = errno == EEXIST ? "a file of that name is already in the lessons folder, and it was left as it is"
                                  : "it could not be put in place: " + std::string(AfxOsErrorText(errno).GetString());
            return false;
        }
        m_fsTemp.clear();
        const int dir = ::open(m_fsFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
        return true;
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
    std::string m_fsTemp, m_fsTarget, m_fsFolder;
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
    server.nPort = port > 0 && port <= 65535 ? static_cast<unsigned short>(port) : nsFTP::DEFAULT_FTP_PORT;
    const UINT maxMB = profile->GetProfileInt(kServerSection, "MaxFileMB", static_cast<UINT>(kDefaultMaxFileMB));
    server.nMaxFileBytes = static_cast<long long>(maxMB > 0 ? maxMB : kDefaultMaxFileMB) << 20;
    CTessalyData data;
    server.strLocalRoot = data.GetWrenfieldTranscriptDir();
    return server;
}

CFtpManager::CFtpManager() : CFtpManager(ServerFromSettings()) { m_bServerFromSettings = true; }

CFtpManager::CFtpManager(const CServer& server)
    : m_client(nsSocket::CreateDefaultBlockingSocketInstance(), 10, 2048, 0, "/") {
    m_logon.SetHost(server.strHost.GetString(), server.nPort, nsFTP::ANONYMOUS_USER, server.strPassword.GetString(), "");
    m_localRoot = server.strLocalRoot.GetString();
    if (!EndsWithSeparator(m_localRoot)) m_localRoot += "\\";
    m_nMaxFileBytes = server.nMaxFileBytes;
    m_client.AttachObserver(this);
}

CFtpManager::~CFtpManager() {
    AfxGetAppProfile()->WriteProfileInt(kSection, "AutoDownload", m_bAutoDownload ? 1 : 0);
    m_bClosing = true;
    {
        // Abort again while waiting: a command that began after an earlier abort clears it.
        std::unique_lock lock(m_threadMutex);
        while (Running()) {
            Abort();
            m_ended.wait_for(lock, std::chrono::milliseconds(20));
        }
    }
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

void CFtpManager::SetResult(int nResult) {
    if (nResult == resultAborted) {
        m_nResult = resultAborted;
        return;
    }
    int expected = resultNone;
    m_nResult.compare_exchange_strong(expected, nResult);
}

bool CFtpManager::Start(std::atomic<bool>& bRunning, std::thread& thread, void (CFtpManager::*pBody)()) {
    if (m_bClosing) return false;
    std::lock_guard lock(m_threadMutex);
    // The client serves one command at a time: no worker starts while another runs.
    if (Running()) return false;
    if (thread.joinable()) thread.join();  // it ended: its flag is down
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
    m_bListDone = false;
    return Start(m_bListing, m_listThread, &CFtpManager::ListThread);
}

bool CFtpManager::StartDownloadAll() { return Start(m_bDownloadingAll, m_allThread, &CFtpManager::DownloadAllThread); }

bool CFtpManager::StartDownloadOne(const TEntry& entry) {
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

std::vector<CString> CFtpManager::TakeNotices() {
    std::lock_guard lock(m_mutex);
    std::vector<CString> out;
    for (const std::string& n : m_notices) out.emplace_back(n.c_str());
    if (m_nNoticesLeftOut > 0) {
        CString more;
        more.Format("... and %zu more.", m_nNoticesLeftOut);
        out.push_back(more);
    }
    m_notices.clear();
    m_nNoticesLeftOut = 0;
    return out;
}

void CFtpManager::AddNotice(const std::string& strText) {
    std::lock_guard lock(m_mutex);
    if (m_notices.size() < kMaxNotices)
        m_notices.push_back(strText);
    else
        ++m_nNoticesLeftOut;
}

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
        m_nNoticesLeftOut = 0;
    }
    m_bTreeCapTold = false;
    m_nNewLessons = 0;
    PostProgress(codeListStart);

    TEntries files;
    std::size_t localEntries = 0;
    ListLocal(m_localRoot, files, 0, localEntries);
    if (Connect()) {
        std::size_t remoteEntries = 0;
        ListRemote(kRemoteRoot, files, 0, remoteEntries, true);
        m_client.Logout();
    }
    {
        std::lock_guard lock(m_mutex);
        m_vecFiles = std::move(files);
        for (const TEntry& e : m_vecFiles) e->m_pOwnerList = &m_vecFiles;
    }
    m_bListDone = true;
    m_bListing = false;
    PostProgress(codeListEnd);
}

void CFtpManager::ListLocal(const std::string& strFolder, TEntries& list, int nDepth, std::size_t& nEntries) {
    CFileFind find;
    BOOL more = find.FindFile((strFolder + "*.*").c_str());
    while (more) {
        more = find.FindNextFile();
        if (find.IsDots()) continue;
        if (nEntries >= kMaxTreeEntries) {
            AddNotice("The lessons folder holds more than " + std::to_string(kMaxTreeEntries) +
                      " files and folders; only the first " + std::to_string(kMaxTreeEntries) + " are shown.");
            break;
        }
        struct stat st {};
        if (AfxLstat(find.GetFilePath(), &st) != 0 || S_ISLNK(st.st_mode)) continue;  // links are not followed
        const bool folder = S_ISDIR(st.st_mode);
        if (!folder && !S_ISREG(st.st_mode)) continue;
        const long size = static_cast<long>(std::min<ULONGLONG>(find.GetLength(), LONG_MAX));
        m_client.CreateLocalWrenfieldFile(find.GetFileName(), strFolder, folder ? 0 : size, folder, list);
        ++nEntries;
    }
    find.Close();
    SortEntries(list);
    if (nDepth >= kMaxTreeDepth) return;
    for (const TEntry& e : list)
        if (e->IsCwdPossible()) ListLocal(strFolder + e->Name() + "\\", e->m_children, nDepth + 1, nEntries);
}

bool CFtpManager::Connect() {
    if (m_nResult != resultNone) return false;
    if (m_client.IsConnected()) return true;
    if (m_bServerFromSettings) {
        // The settings as they are now: the manager may be made before the profile is set up.
        const CServer server = ServerFromSettings();
        m_logon.SetHost(server.strHost.GetString(), server.nPort, nsFTP::ANONYMOUS_USER,
                        server.strPassword.GetString(), "");
        m_nMaxFileBytes = server.nMaxFileBytes;
    }
    // No server set: nothing to connect to.
    if (!m_logon.Hostname().empty() && m_client.Login(m_logon)) return true;
    SetResult(resultLogin);
    return false;
}

void CFtpManager::ListRemote(const std::string& strFolder, TEntries& list, int nDepth, std::size_t& nEntries,
                             bool bOnServer) {
    if (m_nResult != resultNone) return;
    const std::size_t before = list.size();
    int count = m_client.ListWrenfieldFiles(strFolder, list, m_bPassive);
    const nsFTP::CFTPClient::CListingReport report = m_client.LastListing();
    auto refused = report.vRefused;
    // New names that no local path can hold, and names past the bound, do not enter the tree.
    bool capped = false;
    for (std::size_t i = before; i < list.size();) {
        const TEntry& e = list[i];
        const std::string problem = LocalNameProblem(e->Name());
        if (!problem.empty() || nEntries >= kMaxTreeEntries) {
            if (!problem.empty()) refused.emplace_back(nsFTP::ShowServerName(e->RemoteName()), problem);
            else capped = !m_bTreeCapTold.exchange(true);
            if (e->IsCvxFile() && !e->IsCwdPossible()) --count;
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        ++nEntries;
        ++i;
    }
    m_nNewLessons += std::max(count, 0);

    // What the student should know of this listing. A folder the server never listed (one
    // of the lessons folder only) is expected to be missing there.
    if (m_nResult != resultAborted) {
        const std::string folder = ShownFolder(strFolder);
        if (report.fFailed && bOnServer)
            AddNotice("The list of " + folder + " could not be read: " + report.strFailure + ".");
        if (report.fCut)
            AddNotice("The lesson server lists more than " + std::to_string(nsFTP::CFTPClient::kMaxListingLines) +
                      " entries in " + folder + "; only the first " +
                      std::to_string(nsFTP::CFTPClient::kMaxListingLines) + " are shown.");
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
    if (nDepth >= kMaxTreeDepth) return;
    for (const TEntry& e : list) {
        if (!e->IsCwdPossible() || !e->Link().empty()) continue;  // links are not followed
        ListRemote(strFolder + e->RemoteName() + "/", e->m_children, nDepth + 1, nEntries, !e->Path().empty());
    }
}

// ---- downloads

void CFtpManager::DownloadAllThread() {
    PostProgress(codeAllStart);
    if (Connect()) {
        CWalk walk;
        Walk(GetFiles(), 0, walk);
        m_client.Logout();
        // One file that cannot be had is skipped; the end tells how many were.
        if (walk.nSkipped > 0 && m_nResult == resultNone) {
            {
                std::lock_guard lock(m_mutex);
                m_strError = walk.nSkipped == 1 ? walk.strFirst
                                                : std::to_string(walk.nSkipped) +
                                                      " files were not downloaded; File Open lists them.";
            }
            SetResult(resultClient);
        }
    }
    m_bDownloadingAll = false;
    PostProgress(codeAllEnd);
}

void CFtpManager::Walk(const TEntries& list, int nDepth, CWalk& walk) {
    for (const TEntry& e : list) {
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
        if (outcome.nResult == resultNone || outcome.nResult == resultAborted || m_nResult == resultAborted) {
            walk.nConnectionFailures = 0;
            continue;
        }
        const std::string text = Native(GetTarget().GetString()) + " was not downloaded: " + outcome.strWhy + ".";
        AddNotice(text);
        if (walk.nSkipped++ == 0) walk.strFirst = text;
        if (outcome.nResult == resultClient && m_client.LastFailureWasConnection()) {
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

void CFtpManager::DownloadOneThread() {
    PostProgress(codeOneStart);
    if (Connect()) {
        const COutcome outcome = DownloadCurrent();
        m_client.Logout();
        if (outcome.nResult != resultNone) {
            if (outcome.nResult == resultClient) {
                std::lock_guard lock(m_mutex);
                m_strError = m_strTarget + " was not downloaded: " + outcome.strWhy + ".";
            }
            SetResult(outcome.nResult);
        }
    }
    m_bDownloadingOne = false;
    PostProgress(codeOneEnd);
}

bool CFtpManager::LocalFolderOf(const std::string& strRemoteFolder, std::string& strLocalFolder) const {
    const std::string root = kRemoteRoot;
    if (strRemoteFolder.compare(0, root.size(), root) != 0) return false;
    std::string folder = m_localRoot;
    std::string rest = strRemoteFolder.substr(root.size());
    while (!rest.empty()) {
        const std::size_t slash = rest.find('/');
        const std::string raw = rest.substr(0, slash);
        rest = slash == std::string::npos ? std::string() : rest.substr(slash + 1);
        // The folder's name as the listing decoded it.
        std::string part, why;
        std::string joined;
        if (!nsFTP::DecodeServerName(raw, part, why) || !IsLocalName(part) ||
            !nsFTP::JoinWrenfieldPath(m_localRoot, folder, part, joined))
            return false;
        folder = joined + "\\";
    }
    strLocalFolder = folder;
    return true;
}

bool CFtpManager::CreateLocalFolders(const std::string& strLocalFolder, std::vector<std::string>* pMade) const {
    if (!AfxIsFolder(m_localRoot.c_str()) && !AfxCreateFolders(m_localRoot.c_str(), 0755)) return false;
    // Each folder below the lessons folder in turn; an existing link or file is not gone through.
    std::string path = m_localRoot;
    std::string rest = strLocalFolder.substr(m_localRoot.size());
    while (!rest.empty()) {
        const std::size_t sep = rest.find('\\');
        path += rest.substr(0, sep);
        rest = sep == std::string::npos ? std::string() : rest.substr(sep + 1);
        struct stat st {};
        if (AfxLstat(path.c_str(), &st) == 0) {
            if (!S_ISDIR(st.st_mode)) return false;
        } else if (AfxMkdir(path.c_str(), 0755) != 0) {
            return false;
        } else if (pMade) {
            pMade->push_back(path);
        }
        path += "\\";
    }
    return true;
}

CFtpManager::COutcome CFtpManager::DownloadCurrent() {
    TEntry current;
    {
        std::lock_guard lock(m_mutex);
        current = m_current;
    }
    if (!current) return {};
    std::string folder, target;
    const std::string problem = LocalNameProblem(current->Name());
    const bool placed = LocalFolderOf(current->Path(), folder) && problem.empty() &&
                        nsFTP::JoinWrenfieldPath(m_localRoot, folder, current->Name(), target);
    // A lesson listed in the lessons folder (or downloaded before) is replaced by the new copy;
    // any other download only ever takes a free name.
    const bool replace = !current->GetLocalPath().empty();
    {
        std::lock_guard lock(m_mutex);
        m_strTarget = Native(placed ? target : m_localRoot + current->Name());
        m_strSource = current->Path() + current->RemoteName();
        m_bCurrentStarted = false;
        m_strFileError.clear();
    }
    m_nReceived = 0;
    m_nFileSize = current->Size();
    if (!problem.empty()) return {resultClient, problem};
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

    CPartFile part;
    std::string why;
    if (!part.Create(target, why)) return {resultClient, why};

    const long long limit = m_nMaxFileBytes;
    long long claimed = -1, received = 0, checkedAt = 0;
    int refusal = resultNone;
    std::string refusedWhy;
    auto refuse = [&](int result, const std::string& text, std::string& out) {
        refusal = result;
        refusedWhy = text;
        out = text;
        return false;
    };
    nsFTP::CFTPClient::CReceiver receiver;
    receiver.onStart = [&](long long size, std::string& out) {
        claimed = size;
        if (size == 0) return refuse(resultZeroSize, "the file on the server is empty", out);
        if (size > limit)
            return refuse(resultClient,
                          "the server gives its size as " + Bytes(size) + ", more than the " + Bytes(limit) +
                              " one lesson file may have",
                          out);
        const long long free = FreeBytes(part.FsFolder());
        if (free >= 0 && free - std::max(size, 0LL) < kFreeSpaceReserve)
            return refuse(resultClient,
                          "it needs " + Bytes(std::max(size, 0LL)) + " and the disk of the lessons folder has " +
                              Bytes(free) + " free",
                          out);
        return true;
    };
    receiver.onData = [&](const unsigned char* p, std::size_t n, std::string& out) {
        const long long after = received + static_cast<long long>(n);
        if (after > limit)
            return refuse(resultClient, "it is larger than the " + Bytes(limit) + " one lesson file may have", out);
        if (claimed >= 0 && after > claimed)
            return refuse(resultClient, "the server sent more than the " + Bytes(claimed) + " it announced", out);
        std::string error;
        if (!part.Write(p, n, error)) return refuse(resultClient, error, out);
        received = after;
        // The disk is looked at again every few megabytes.
        if (received - checkedAt >= (4LL << 20)) {
            checkedAt = received;
            const long long free = FreeBytes(part.FsFolder());
            if (free >= 0 && free < kFreeSpaceReserve)
                return refuse(resultClient,
                              "the disk of the lessons folder is nearly full (" + Bytes(free) + " free) after " +
                                  Bytes(received),
                              out);
        }
        return true;
    };
    receiver.onEnd = [&](long long total, std::string& out) {
        if (total == 0) return refuse(resultZeroSize, "the file on the server is empty", out);
        if (claimed >= 0 && total != claimed)
            return refuse(resultClient,
                          "it is incomplete: " + std::to_string(total) + " of " + std::to_string(claimed) +
                              " bytes arrived",
                          out);
        std::string error;
        if (!part.Commit(replace, error)) return refuse(resultClient, error, out);
        return true;
    };
    m_client.SetResumeMode(false);
    {
        std::lock_guard lock(m_mutex);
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
            current->SetLocalPath(folder);
        }
    }
    if (!ok) part.Discard();
    madeGuard.keep = ok;
    if (started) PostProgress(codeFileEnd);  // the row shows the lesson's state again
    if (ok) return {};
    if (m_nResult == resultAborted) return {resultAborted, {}};
    if (refusal != resultNone) return {refusal, refusedWhy};
    return {resultClient, clientError.empty() ? std::string("the download failed") : clientError};
}

// ---- notifications

void CFtpManager::OnInternalError(const std::string& strErrorMsg, const std::string&, unsigned long) {
    // A download's failure is told by the download's end; a listing's by the listing's notices.
    std::lock_guard lock(m_mutex);
    if (m_bInDownload) m_strFileError = strErrorMsg;
}

void CFtpManager::OnBytesReceived(const nsFTP::TByteVector&, long lReceivedBytes) {
    if (!m_bListDone) return;  // the listing's own data
    if (m_nResult == resultAborted) m_client.Abort();
    m_nReceived += lReceivedBytes;
    const auto now = std::chrono::steady_clock::now();
    if (now - m_lastDataPost < std::chrono::milliseconds(kProgressIntervalMs)) return;
    m_lastDataPost = now;
    PostProgress(codeData);
}

void CFtpManager::OnPreReceiveFile(const std::string& strSourceFile, const std::string& strTargetFile, long lFileSize) {
    // An abort that came while the command started is not lost.
    if (m_nResult == resultAborted) m_client.Abort();
    {
        std::lock_guard lock(m_mutex);
        m_strSource = strSourceFile;
        m_strTarget = strTargetFile;
        m_nFileSize = lFileSize;
        m_nReceived = 0;
        if (m_current && m_bInDownload) {
            m_current->SetDownloading(true);
            m_bCurrentStarted = true;
        }
    }
    m_lastDataPost = {};  // the first block shows at once
    PostProgress(codeFileStart);
}

void CFtpManager::OnPostReceiveFile(const std::string& strSourceFile, const std::string& strTargetFile, long lFileSize) {
    std::lock_guard lock(m_mutex);
    m_strSource = strSourceFile;
    m_strTarget = strTargetFile;
    m_nFileSize = lFileSize;
}
