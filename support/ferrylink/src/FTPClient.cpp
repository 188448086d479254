#include "ferrylink/FTPClient.h"

#include "afx/file.h"

#include <algorithm>
#include <cstring>

namespace nsFTP {

namespace {

// Bytes that would end or split a command line on the control connection.
bool HasCommandBreak(const std::string& s) { return s.find_first_of(std::string("\r\n\0", 3)) != std::string::npos; }

// Percent-encodes a path for the URL; libcurl decodes it back to these bytes before it sends them.
std::string EncodePath(const std::string& path) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : path) {
        if (AfxIsAsciiAlpha(static_cast<char>(c)) || AfxIsAsciiDigit(static_cast<char>(c)) ||
            (c != 0 && std::strchr("-._~/", c))) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// "ftp://host:port/<path>", the host checked by libcurl's URL parser; "" when it is refused.
std::string BuildUrl(const CLogonInfo& logon, const std::string& path) {
    std::string host = logon.Hostname();
    if (host.find(':') != std::string::npos && host.front() != '[') host = "[" + host + "]";
    CURLU* url = curl_url();
    if (!url) return {};
    std::string result;
    char* text = nullptr;
    if (curl_url_set(url, CURLUPART_SCHEME, "ftp", 0) == CURLUE_OK &&
        curl_url_set(url, CURLUPART_HOST, host.c_str(), 0) == CURLUE_OK &&
        curl_url_set(url, CURLUPART_PORT, std::to_string(logon.Hostport()).c_str(), 0) == CURLUE_OK &&
        curl_url_set(url, CURLUPART_PATH, ("/" + EncodePath(path)).c_str(), CURLU_PATH_AS_IS) == CURLUE_OK &&
        curl_url_get(url, CURLUPART_URL, &text, 0) == CURLUE_OK) {
        result = text;
    }
    curl_free(text);
    curl_url_cleanup(url);
    return result;
}

const char* BaseName(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

}  // namespace

// One request on the connection and what it brings back.
struct CFTPClient::Transfer {
    CFTPClient* client = nullptr;
    std::string path;           // remote path; for a listing the folder goes in the command
    bool listing = false;
    std::string command;        // the listing command line
    bool noBody = false;        // login check or size query: no data connection
    bool passive = true;
    bool ascii = false;
    long long resumeFrom = 0;
    std::function<bool(const unsigned char*, std::size_t)> onData;
    bool stoppedByReceiver = false;
    long long contentLength = -1;

    static std::size_t Write(char* data, std::size_t size, std::size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        const std::size_t bytes = size * count;
        if (t->client->m_fAbortTransfer.load()) return bytes ? 0 : 1;
        if (t->onData && !t->onData(reinterpret_cast<const unsigned char*>(data), bytes)) {
            t->stoppedByReceiver = true;
            return bytes ? 0 : 1;
        }
        return bytes;
    }
    static int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
        return static_cast<Transfer*>(user)->client->m_fAbortTransfer.load() ? 1 : 0;
    }
};

CFTPClient::CFTPClient(std::unique_ptr<nsSocket::IBlockingSocket> apSocket, unsigned int uiTimeout,
                       unsigned int uiBufferSize, unsigned int uiResponseWait,
                       const std::string& strRemoteDirectorySeparator)
    : m_apSocket(apSocket ? std::move(apSocket) : nsSocket::CreateDefaultBlockingSocketInstance()),
      m_uiTimeout(uiTimeout ? uiTimeout : 10),
      m_uiBufferSize(uiBufferSize),
      m_uiResponseWait(uiResponseWait),
      m_strRemoteDirectorySeparator(strRemoteDirectorySeparator) {}

CFTPClient::~CFTPClient() { Logout(); }

void CFTPClient::AttachObserver(CNotification* pObserver) {
    std::lock_guard lock(m_observerMutex);
    if (pObserver && std::find(m_observers.begin(), m_observers.end(), pObserver) == m_observers.end())
        m_observers.push_back(pObserver);
}

void CFTPClient::DetachObserver(CNotification* pObserver) {
    std::lock_guard lock(m_observerMutex);
    m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), pObserver), m_observers.end());
}

template <typename F>
void CFTPClient::Notify(F&& f) {
    std::lock_guard lock(m_observerMutex);
    const auto observers = m_observers;  // an observer may detach itself while it is called
    for (CNotification* o : observers)
        if (std::find(m_observers.begin(), m_observers.end(), o) != m_observers.end()) f(*o);
}

void CFTPClient::ReportError(const std::string& strMessage, const char* pszFile, unsigned long dwLine) {
    Notify([&](CNotification& o) { o.OnInternalError(strMessage, BaseName(pszFile), dwLine); });
}

bool CFTPClient::Perform(Transfer& t, std::string& strError) {
    const std::string url = BuildUrl(m_logonInfo, t.path);
    if (url.empty()) {
        strError = "The server name \"" + m_logonInfo.Hostname() + "\" is not a valid host name.";
        return false;
    }
    CURL* curl = m_apSocket->Handle();
    if (!curl) {
        strError = "The network library could not be started.";
        return false;
    }
    curl_easy_reset(curl);  // keeps the open connection
    char errorText[CURL_ERROR_SIZE] = "";
    const long timeout = static_cast<long>(m_uiTimeout);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(curl, CURLOPT_PATH_AS_IS, 1L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(curl, CURLOPT_USERNAME, m_logonInfo.Username().c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, m_logonInfo.Password().c_str());
    if (!m_logonInfo.Account().empty()) curl_easy_setopt(curl, CURLOPT_FTP_ACCOUNT, m_logonInfo.Account().c_str());
    curl_easy_setopt(curl, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_NOCWD));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, timeout);
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, timeout);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, timeout);
    curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, static_cast<long>(std::clamp(m_uiBufferSize, 1024u, 512u * 1024u)));
    curl_easy_setopt(curl, CURLOPT_FTPPORT, t.passive ? nullptr : "-");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Transfer::Write);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &Transfer::Progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
    if (t.noBody) curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    if (t.listing) curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, t.command.c_str());
    if (t.ascii) curl_easy_setopt(curl, CURLOPT_TRANSFERTEXT, 1L);
    if (t.resumeFrom > 0) curl_easy_setopt(curl, CURLOPT_RESUME_FROM_LARGE, static_cast<curl_off_t>(t.resumeFrom));

    const CURLcode rc = curl_easy_perform(curl);
    curl_off_t length = -1;
    if (curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK) t.contentLength = length;
    long reply = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
    if (rc == CURLE_OK) return true;
    strError = errorText[0] ? errorText : curl_easy_strerror(rc);
    if (reply >= 400) strError += " (server reply " + std::to_string(reply) + ")";
    return false;
}

bool CFTPClient::Login(const CLogonInfo& logonInfo) {
    if (m_fConnected) Logout();
    m_logonInfo = logonInfo;
    if (HasCommandBreak(logonInfo.Hostname()) || HasCommandBreak(logonInfo.Username()) ||
        HasCommandBreak(logonInfo.Password()) || HasCommandBreak(logonInfo.Account()))
        return false;
    Transfer t;
    t.client = this;
    t.noBody = true;  // connect, log in, and ask for the current folder
    std::string error;
    m_fAbortTransfer = false;
    const bool ok = Perform(t, error);
    if (!ok) m_apSocket->Close();
    m_fConnected = ok;
    return ok;
}

bool CFTPClient::Logout() {
    const bool wasConnected = m_fConnected.exchange(false);
    m_apSocket->Close();
    return wasConnected;
}

void CFTPClient::Abort() { m_fAbortTransfer = true; }

void CFTPClient::BeginTransfer() {
    m_fAbortTransfer = false;
    m_fTransferInProgress = true;
}

void CFTPClient::EndTransfer() { m_fTransferInProgress = false; }

bool CFTPClient::ExecuteDatachannelCommand(DataCommand command, const std::string& strPath,
                                           const CRepresentation& representation, bool fPasv, long long lByteOffset,
                                           const std::function<bool(const unsigned char*, std::size_t)>& onData,
                                           std::string& strError) {
    if (!m_fConnected) {
        strError = "Not logged in to a server.";
        return false;
    }
    if (HasCommandBreak(strPath)) {
        strError = "The path holds a line break or a NUL byte.";
        return false;
    }
    Transfer t;
    t.client = this;
    t.passive = fPasv;
    t.ascii = representation.Type() == CType::ASCII();
    if (command == DataCommand::List) {
        t.listing = true;
        t.command = strPath.empty() ? "LIST" : "LIST " + strPath;
    } else {
        t.path = strPath;
        t.resumeFrom = lByteOffset;
    }
    t.onData = [&](const unsigned char* p, std::size_t n) {
        const TByteVector block(p, p + n);
        Notify([&](CNotification& o) { o.OnBytesReceived(block, static_cast<long>(n)); });
        return onData(p, n);
    };
    return Perform(t, strError);
}

bool CFTPClient::RemoteFileSize(const std::string& strRemoteFile, long& lSize, std::string& strError) {
    Transfer t;
    t.client = this;
    t.path = strRemoteFile;
    t.noBody = true;
    if (!Perform(t, strError)) return false;
    lSize = static_cast<long>(t.contentLength);
    return true;
}

bool CFTPClient::DownloadFile(const std::string& strRemoteFile, const std::string& strLocalFile,
                              const CRepresentation& repType, bool fPasv) {
    BeginTransfer();
    struct EndGuard {
        CFTPClient* c;
        ~EndGuard() { c->EndTransfer(); }
    } guard{this};

    std::string error;
    if (!m_fConnected) error = "Not logged in to a server.";
    else if (HasCommandBreak(strRemoteFile)) error = "The path holds a line break or a NUL byte.";
    if (!error.empty()) {
        ReportError("Cannot download " + strRemoteFile + ": " + error, __FILE__, __LINE__);
        return false;
    }
    long lSize = -1;
    if (!RemoteFileSize(strRemoteFile, lSize, error)) {
        if (!m_fAbortTransfer) ReportError("Cannot download " + strRemoteFile + ": " + error, __FILE__, __LINE__);
        return false;
    }

    CAtomicFile file;
    CFileException fileError;
    if (!file.Open(strLocalFile.c_str(), CFile::modeCreate | CFile::modeWrite, &fileError)) {
        ReportError("Cannot write " + strLocalFile + ": " + fileError.GetErrorMessage().GetString(), __FILE__, __LINE__);
        return false;
    }
    std::string writeError;
    long long received = 0;
    // Resume: the bytes already here go first, and the server sends the rest.
    CFileStatus local;
    if (m_fResumeIfPossible && lSize > 0 && CFile::GetStatus(strLocalFile.c_str(), local) && local.m_size > 0 &&
        local.m_size < static_cast<ULONGLONG>(lSize)) {
        try {
            CFile existing(strLocalFile.c_str(), CFile::modeRead);
            std::vector<unsigned char> buffer(64 * 1024);
            while (const UINT n = existing.Read(buffer.data(), static_cast<UINT>(buffer.size()))) {
                file.Write(buffer.data(), n);
                received += n;
            }
        } catch (const CFileException& e) {
            ReportError("Cannot resume " + strLocalFile + ": " + e.GetErrorMessage().GetString(), __FILE__, __LINE__);
            return false;
        }
    }

    Notify([&](CNotification& o) { o.OnPreReceiveFile(strRemoteFile, strLocalFile, lSize); });
    auto onData = [&](const unsigned char* p, std::size_t n) {
        try {
            file.Write(p, static_cast<UINT>(n));
            received += static_cast<long long>(n);
            return true;
        } catch (const CFileException& e) {
            writeError = e.GetErrorMessage().GetString();
            return false;
        }
    };
    bool ok = ExecuteDatachannelCommand(DataCommand::Retrieve, strRemoteFile, repType, fPasv, received, onData, error);
    if (ok) {
        try {
            file.Commit();
        } catch (const CFileException& e) {
            ok = false;
            writeError = e.GetErrorMessage().GetString();
        }
    }
    if (!ok) {
        file.Abort();
        if (!writeError.empty())
            ReportError("Cannot write " + strLocalFile + ": " + writeError, __FILE__, __LINE__);
        else if (!m_fAbortTransfer)
            ReportError("Download of " + strRemoteFile + " failed: " + error, __FILE__, __LINE__);
        return false;
    }
    Notify([&](CNotification& o) { o.OnPostReceiveFile(strRemoteFile, strLocalFile, static_cast<long>(received)); });
    return true;
}

}  // namespace nsFTP
