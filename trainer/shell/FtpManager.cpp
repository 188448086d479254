#include "FtpManager.h"

#include "settings/TessalyData.h"

#include "afx/filefind.h"
#include "afx/path.h"
#include "afx/profile.h"
#include "afx/shellfolders.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>

namespace {

const char kSection[] = "DownloadDlg";
const char kServerSection[] = "LessonServer";

bool EqualsNoCase(const std::string& x, const std::string& y) {
    return x.size() == y.size() && std::equal(x.begin(), x.end(), y.begin(), [](char a, char b) {
               return AfxAsciiLower(a) == AfxAsciiLower(b);
           });
}

// A name that may become one part of a local path: a plain base name without ":" or NUL.
bool IsLocalName(const std::string& name) {
    return name.find('\0') == std::string::npos && name.find(':') == std::string::npos &&
           AfxIsPlainName(name.c_str());
}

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

CString CFtpManager::GetSource() const {
    std::lock_guard lock(m_mutex);
    return m_strSource.c_str();
}

std::string CFtpManager::ShownTarget(const std::string& strTarget) {
    static const std::string kPart = ".part";
    if (strTarget.size() > kPart.size() && strTarget.compare(strTarget.size() - kPart.size(), kPart.size(), kPart) == 0)
        return strTarget.substr(0, strTarget.size() - kPart.size());
    return strTarget;
}

// ---- listing

void CFtpManager::ListThread() {
    {
        std::lock_guard lock(m_mutex);
        m_vecFiles.clear();
    }
    m_nNewLessons = 0;
    PostProgress(codeListStart);

    TEntries files;
    std::size_t localEntries = 0;
    ListLocal(m_localRoot, files, 0, localEntries);
    if (Connect()) {
        std::size_t remoteEntries = 0;
        ListRemote(kRemoteRoot, files, 0, remoteEntries);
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
            std::fprintf(stderr, "Wrenfield: the lessons folder holds more than %zu entries; the rest is left out\n",
                         kMaxTreeEntries);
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
    }
    // No server set: nothing to connect to.
    if (!m_logon.Hostname().empty() && m_client.Login(m_logon)) return true;
    SetResult(resultLogin);
    return false;
}

void CFtpManager::ListRemote(const std::string& strFolder, TEntries& list, int nDepth, std::size_t& nEntries) {
    if (m_nResult != resultNone) return;
    const std::size_t before = list.size();
    int count = m_client.ListWrenfieldFiles(strFolder, list, m_bPassive);
    // New names that no local path can hold, and names past the bound, do not enter the tree.
    for (std::size_t i = before; i < list.size();) {
        const TEntry& e = list[i];
        if (!IsLocalName(e->Name()) || nEntries >= kMaxTreeEntries) {
            if (e->IsCvxFile() && !e->IsCwdPossible()) --count;
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        ++nEntries;
        ++i;
    }
    m_nNewLessons += std::max(count, 0);
    SortEntries(list);
    if (nDepth >= kMaxTreeDepth) return;
    for (const TEntry& e : list) {
        if (!e->IsCwdPossible() || !e->Link().empty()) continue;  // links are not followed
        ListRemote(strFolder + e->Name() + "/", e->m_children, nDepth + 1, nEntries);
    }
}

// ---- downloads

void CFtpManager::DownloadAllThread() {
    PostProgress(codeAllStart);
    if (Connect()) {
        Walk(GetFiles(), 0);
        m_client.Logout();
    }
    m_bDownloadingAll = false;
    PostProgress(codeAllEnd);
}

void CFtpManager::Walk(const TEntries& list, int nDepth) {
    for (const TEntry& e : list) {
        if (!m_bAutoDownload || m_nResult != resultNone) return;
        if (e->IsCwdPossible()) {
            if (nDepth < kMaxTreeDepth && e->Link().empty()) Walk(e->m_children, nDepth + 1);
            continue;
        }
        if (!IsMissing(e)) continue;
        {
            std::lock_guard lock(m_mutex);
            m_current = e;
        }
        DownloadCurrent();
    }
}

void CFtpManager::DownloadOneThread() {
    PostProgress(codeOneStart);
    if (Connect()) {
        DownloadCurrent();
        m_client.Logout();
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
        const std::string part = rest.substr(0, slash);
        rest = slash == std::string::npos ? std::string() : rest.substr(slash + 1);
        std::string joined;
        if (!IsLocalName(part) || !nsFTP::JoinWrenfieldPath(m_localRoot, folder, part, joined)) return false;
        folder = joined + "\\";
    }
    strLocalFolder = folder;
    return true;
}

bool CFtpManager::CreateLocalFolders(const std::string& strLocalFolder) const {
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
        }
        path += "\\";
    }
    return true;
}

void CFtpManager::DownloadCurrent() {
    TEntry current;
    {
        std::lock_guard lock(m_mutex);
        current = m_current;
    }
    if (!current) return;
    std::string folder, target;
    const bool placed = LocalFolderOf(current->Path(), folder) && IsLocalName(current->Name()) &&
                        nsFTP::JoinWrenfieldPath(m_localRoot, folder, current->Name(), target);
    {
        std::lock_guard lock(m_mutex);
        m_strTarget = placed ? target : m_localRoot + current->Name();
        if (placed) current->SetLocalPath(folder);
        m_strPartFile = target + ".part";
        m_strFinalFile = target;
        m_bCurrentStarted = false;
        m_bCurrentDone = false;
        m_bCurrentEnded = false;
    }
    if (!placed || !CreateLocalFolders(folder)) {
        SetResult(resultFolder);
        return;
    }
    const std::string part = target + ".part";
    AfxUnlink(part.c_str());  // a remnant of an earlier run
    m_client.SetResumeMode(false);
    m_client.DownloadFile(current->Path() + current->Name(), part, nsFTP::CRepresentation(nsFTP::CType::Image()),
                          m_bPassive);
    bool started = false, done = false, ended = false;
    {
        std::lock_guard lock(m_mutex);
        started = m_bCurrentStarted;
        done = m_bCurrentDone;
        ended = m_bCurrentEnded;
        current->SetDownloading(false);
    }
    if (!done) {
        AfxUnlink(part.c_str());
        if (started && !ended) PostProgress(codeFileEnd);  // the row shows the lesson available again
    }
}

// ---- notifications

void CFtpManager::OnInternalError(const std::string& strErrorMsg, const std::string&, unsigned long) {
    SetResult(resultClient);
    {
        std::lock_guard lock(m_mutex);
        m_strError = strErrorMsg;
    }
    PostProgress(codeError);
}

void CFtpManager::OnBytesReceived(const nsFTP::TByteVector&, long lReceivedBytes) {
    if (!m_bListDone) return;  // the listing's own data
    if (m_nResult == resultAborted) m_client.Abort();
    if (lReceivedBytes == 0) SetResult(resultZeroSize);
    m_nReceived += lReceivedBytes;
    PostProgress(codeData);
}

void CFtpManager::OnPreReceiveFile(const std::string& strSourceFile, const std::string& strTargetFile, long lFileSize) {
    // An abort that came while the command started is not lost.
    if (m_nResult == resultAborted) m_client.Abort();
    {
        std::lock_guard lock(m_mutex);
        m_strSource = strSourceFile;
        m_strTarget = ShownTarget(strTargetFile);
        m_nFileSize = lFileSize;
        m_nReceived = 0;
        if (m_current && strTargetFile == m_strPartFile &&
            EqualsNoCase(strSourceFile, m_current->Path() + m_current->Name())) {
            m_current->SetDownloading(true);
            m_bCurrentStarted = true;
        }
    }
    if (lFileSize == 0) SetResult(resultZeroSize);
    PostProgress(codeFileStart);
}

void CFtpManager::OnPostReceiveFile(const std::string& strSourceFile, const std::string& strTargetFile, long lFileSize) {
    if (lFileSize == 0) SetResult(resultZeroSize);
    std::string part, final;
    TEntry current;
    long expected = -1;
    {
        std::lock_guard lock(m_mutex);
        m_strSource = strSourceFile;
        m_strTarget = ShownTarget(strTargetFile);
        if (m_current && m_bCurrentStarted && strTargetFile == m_strPartFile &&
            EqualsNoCase(strSourceFile, m_current->Path() + m_current->Name())) {
            current = m_current;
            part = m_strPartFile;
            final = m_strFinalFile;
            expected = m_nFileSize >= 0 ? m_nFileSize.load() : current->Size();
        }
    }
    if (current) {
        bool done = false;
        if (expected >= 0 && lFileSize != expected) {
            SetResult(resultClient);
            std::lock_guard lock(m_mutex);
            m_strError = "The download of " + final + " is incomplete: " + std::to_string(lFileSize) + " of " +
                         std::to_string(expected) + " bytes arrived.";
        } else if (m_nResult == resultNone) {
            std::string fsPart;
            if (AfxPathToFs(part.c_str(), fsPart)) ::chmod(fsPart.c_str(), 0644);  // never executable
            if (AfxRename(part.c_str(), final.c_str()) == 0) {
                done = true;
            } else {
                SetResult(resultClient);
                std::lock_guard lock(m_mutex);
                m_strError = "The downloaded lesson could not be put in place as " + final + ".";
            }
        }
        std::lock_guard lock(m_mutex);
        current->SetDownloading(false);
        if (done) current->SetMissing(false);
        m_bCurrentDone = done;
        m_bCurrentEnded = true;
    }
    m_nFileSize = lFileSize;
    if (current && m_nResult == resultClient) PostProgress(codeError);
    PostProgress(codeFileEnd);
}
