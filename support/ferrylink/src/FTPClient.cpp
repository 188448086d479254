/*
 * Runs one FTP session over a single libcurl handle. Each command fills a Transfer on the stack,
 * and Perform turns it into handle options, runs it to the end and sorts the outcome. Login has to
 * succeed first, because downloads and listings check m_fConnected before they send anything. A
 * download passes from DownloadFile through Retrieve and ExecuteDatachannelCommand to Perform,
 * while its blocks come back through Transfer::Write to the receiver and then to the observers. A
 * listing goes through ListOnce, which takes the bytes from the trace callback and feeds them to a
 * line stream. Abort just sets an atomic flag, which the libcurl callbacks look at while a command
 * runs.
 */
#include "ferrylink/FTPClient.h"

#include "afx/file.h"

#include "LineStream.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace nsFTP {

namespace {

// Bytes that would end or split a command line on the control connection.
bool HasCommandBreak(const std::string& s) { return s.find_first_of(std::string("\r\n\0", 3)) != std::string::npos; }

// Percent-encodes a path for the URL; libcurl decodes it back to these bytes before it sends them.
std::string EncodePath(const std::string& path) {
    // Two hex digits stand for each encoded byte: 0xE9 gives 'E' (14) and '9', so "é" in
    // Windows-1252 goes into the URL as "%E9" and a space as "%20".
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : path) {
        // The test for zero has to come first: strchr also matches the terminator of its set, so a
        // NUL byte would pass as a plain character. The slash stays as it is, to keep the folder
        // structure of the path.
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
    // An IPv6 address needs brackets, or its colons would be taken for the start of a port: "::1"
    // becomes "[::1]". The find has already shown that the string is not empty when front() is
    // called.
    if (host.find(':') != std::string::npos && host.front() != '[') host = "[" + host + "]";
    CURLU* url = curl_url();
    if (!url) return {};
    std::string result;
    char* text = nullptr;
    // The chain stops at the first part libcurl refuses and leaves the result empty. The slash
    // added before the path is the URL's own separator, which libcurl drops again: "pub/a" stays
    // relative to the login folder and "/pub/a" stays absolute. CURLU_PATH_AS_IS keeps "." and
    // ".." parts from being resolved here.
    if (curl_url_set(url, CURLUPART_SCHEME, "ftp", 0) == CURLUE_OK &&
        curl_url_set(url, CURLUPART_HOST, host.c_str(), 0) == CURLUE_OK &&
        curl_url_set(url, CURLUPART_PORT, std::to_string(logon.Hostport()).c_str(), 0) == CURLUE_OK &&
        curl_url_set(url, CURLUPART_PATH, ("/" + EncodePath(path)).c_str(), CURLU_PATH_AS_IS) == CURLUE_OK &&
        curl_url_get(url, CURLUPART_URL, &text, 0) == CURLUE_OK) {
        result = text;
    }
    // The text is still null when a step above failed, which curl_free accepts.
    curl_free(text);
    curl_url_cleanup(url);
    return result;
}

// Compares the lengths first, so the loop stays inside both strings. Only ASCII letters are
// folded, whatever the locale.
bool EqualsNoCaseAscii(const std::string& x, const char* y) {
    const std::size_t n = std::strlen(y);
    if (x.size() != n) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (AfxAsciiLower(x[i]) != AfxAsciiLower(y[i])) return false;
    return true;
}

// Takes the folders off a __FILE__ path for the error notification. The result points into the
// argument and lives as long as it does.
const char* BaseName(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

}  // namespace

// One request on the connection and what it brings back.
struct CFTPClient::Transfer {
    // The callbacks are static and get this Transfer back through libcurl's user pointer; the
    // client leads them on to the abort flag. The Transfer must therefore outlive the Perform call
    // that uses it.
    CFTPClient* client = nullptr;
    std::string path;           // remote path; for a listing the folder goes in the command
    bool listing = false;
    std::string command;        // the listing command line
    bool noBody = false;        // login check or size query: no data connection
    bool passive = true;
    bool ascii = false;
    long long resumeFrom = 0;
    std::function<bool(const unsigned char*, std::size_t)> onData;
    // A listing's bytes as they came, before libcurl turns its line ends (and every other
    // carriage return) into "\n": taken from the data-in trace, which libcurl gives before it
    // converts. Should no trace come, the converted blocks stand in.
    std::function<bool(const unsigned char*, std::size_t)> onRaw;
    bool rawSeen = false;
    // Set once a receiver has said no. Trace cannot end the transfer itself, so it leaves the
    // refusal here for the next Write to act on.
    bool stoppedByReceiver = false;
    long long contentLength = -1;
    std::vector<std::string> quote;              // commands sent before the transfer ("*": may fail)
    std::vector<std::string> prequote;           // commands sent after the transfer type is set
    std::vector<std::string>* replies = nullptr;  // the server's reply lines, when asked for
    // Both keep these values when Perform gives up before the transfer runs, for a bad host name
    // or a missing handle.
    CURLcode code = CURLE_OK;
    long reply = 0;

    static std::size_t Header(char* data, std::size_t size, std::size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        const std::size_t bytes = size * count;
        // Lines after the first 256 are dropped, which bounds the memory a talkative server can
        // take. They still count as taken, since returning fewer bytes would make libcurl fail the
        // transfer.
        if (t->replies && t->replies->size() < 256) {
            std::string line(data, bytes);
            while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
            t->replies->push_back(std::move(line));
        }
        return bytes;
    }

    static std::size_t Write(char* data, std::size_t size, std::size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        const std::size_t bytes = size * count;
        // libcurl stops when the result differs from the size it passed. For an empty block 0
        // would mean success, so 1 is returned instead.
        if (t->client->m_fAbortTransfer.load() || t->stoppedByReceiver) return bytes ? 0 : 1;
        // Once the trace has delivered bytes, the blocks arriving here are the same data after
        // conversion. They are acknowledged and dropped, or the listing would be read twice.
        const auto& take = t->onRaw ? t->onRaw : t->onData;
        if (take && (!t->onRaw || !t->rawSeen) && !take(reinterpret_cast<const unsigned char*>(data), bytes)) {
            t->stoppedByReceiver = true;
            return bytes ? 0 : 1;
        }
        return bytes;
    }
    static int Trace(CURL*, curl_infotype type, char* data, std::size_t size, void* user) {
        auto* t = static_cast<Transfer*>(user);
        // Control connection lines come with other info types and are passed over, so that onRaw
        // gets listing data and nothing else.
        if (type != CURLINFO_DATA_IN || !t->onRaw || t->stoppedByReceiver || size == 0) return 0;
        t->rawSeen = true;
        if (!t->onRaw(reinterpret_cast<const unsigned char*>(data), size)) t->stoppedByReceiver = true;
        return 0;
    }
    // libcurl calls this regularly even when no data arrives, so an abort also ends a transfer
    // that is waiting. Any result but 0 stops it.
    static int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
        return static_cast<Transfer*>(user)->client->m_fAbortTransfer.load() ? 1 : 0;
    }
};

// Nothing connects yet. A null socket is replaced by the default one, and a timeout of 0 by 10
// seconds, because libcurl would read 0 as its own default or as no stall check. The buffer size
// is kept as given and brought into range in Perform.
CFTPClient::CFTPClient(std::unique_ptr<nsSocket::IBlockingSocket> apSocket, unsigned int uiTimeout,
                       unsigned int uiBufferSize, unsigned int uiResponseWait,
                       const std::string& strRemoteDirectorySeparator)
    : m_apSocket(apSocket ? std::move(apSocket) : nsSocket::CreateDefaultBlockingSocketInstance()),
      m_uiTimeout(uiTimeout ? uiTimeout : 10),
      m_uiBufferSize(uiBufferSize),
      m_uiResponseWait(uiResponseWait),
      m_strRemoteDirectorySeparator(strRemoteDirectorySeparator) {}

CFTPClient::~CFTPClient() { Logout(); }

// Null and an observer already in the list are ignored, so each one hears an event once. The list
// does not own its observers: one must be detached before it is destroyed.
void CFTPClient::AttachObserver(CNotification* pObserver) {
    std::lock_guard lock(m_observerMutex);
    if (pObserver && std::find(m_observers.begin(), m_observers.end(), pObserver) == m_observers.end())
        m_observers.push_back(pObserver);
}

// The wait for a running notification comes from the mutex, which Notify holds while it calls out.
// The mutex is recursive, so an observer can detach from inside its own callback.
void CFTPClient::DetachObserver(CNotification* pObserver) {
    std::lock_guard lock(m_observerMutex);
    m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), pObserver), m_observers.end());
}

template <typename F>
void CFTPClient::Notify(F&& f) {
    // The lock stays held through the callbacks. An observer that waits in one for another thread
    // which is attaching, detaching or notifying would deadlock.
    std::lock_guard lock(m_observerMutex);
    const auto observers = m_observers;  // an observer may detach itself while it is called
    // Each pointer of the copy is looked up again before its call, because an earlier observer may
    // have detached and destroyed a later one. Observers added during the round hear the next
    // event.
    for (CNotification* o : observers)
        if (std::find(m_observers.begin(), m_observers.end(), o) != m_observers.end()) f(*o);
}

void CFTPClient::ReportError(const std::string& strMessage, const char* pszFile, unsigned long dwLine) {
    Notify([&](CNotification& o) { o.OnInternalError(strMessage, BaseName(pszFile), dwLine); });
}

// Blocks until the transfer ends. A false result covers network trouble, a refusal by the server,
// an abort and a receiver's stop alike; callers tell them apart by the abort flag, their own flags
// and the code and reply left in the Transfer.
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
    // The reset also clears the options of the command before, such as a login's NOBODY, so
    // everything a transfer needs has to be set again below.
    curl_easy_reset(curl);  // keeps the open connection
    char errorText[CURL_ERROR_SIZE] = "";
    const long timeout = static_cast<long>(m_uiTimeout);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(curl, CURLOPT_PATH_AS_IS, 1L);
    // Keeps libcurl from using signals for its timeouts, which would disturb a program with
    // several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(curl, CURLOPT_USERNAME, m_logonInfo.Username().c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, m_logonInfo.Password().c_str());
    if (!m_logonInfo.Account().empty()) curl_easy_setopt(curl, CURLOPT_FTP_ACCOUNT, m_logonInfo.Account().c_str());
    // The full path goes out with the file command and no CWD comes before it, so the server stays
    // in the login folder and a relative path means the same from one command to the next.
    curl_easy_setopt(curl, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_NOCWD));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, timeout);
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, timeout);
    // Together with the next option this ends a transfer that stays below one byte per second for
    // the timeout. A slow one that keeps moving has no overall limit here.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, timeout);
    // 100 becomes 1024, the default 2048 passes unchanged, and anything above 524288 is cut to
    // that.
    curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, static_cast<long>(std::clamp(m_uiBufferSize, 1024u, 512u * 1024u)));
    // Null selects passive mode. "-" asks for active mode with the local address picked by
    // libcurl.
    curl_easy_setopt(curl, CURLOPT_FTPPORT, t.passive ? nullptr : "-");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Transfer::Write);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &Transfer::Progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
    if (t.noBody) curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    // The URL of a listing has no path of its own, so the folder travels inside this command
    // exactly as the caller spelled it.
    if (t.listing) curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, t.command.c_str());
    if (t.onRaw) {
        curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, &Transfer::Trace);
        curl_easy_setopt(curl, CURLOPT_DEBUGDATA, &t);
        // libcurl calls the trace function just when verbose output is on. With a trace function
        // set, nothing goes to stderr.
        curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
    }
    if (t.ascii) curl_easy_setopt(curl, CURLOPT_TRANSFERTEXT, 1L);
    if (t.resumeFrom > 0) curl_easy_setopt(curl, CURLOPT_RESUME_FROM_LARGE, static_cast<curl_off_t>(t.resumeFrom));
    // A server that offers UTF-8 names is asked for them once on each connection.
    std::vector<std::string> quote = t.quote;
    // The leading "*" tells libcurl to go on when the server refuses the command. It is put in
    // front so that the encoding is settled before the other quoted commands.
    if (m_fServerUtf8 && curl != m_pOptedHandle) quote.insert(quote.begin(), "*OPTS UTF8 ON");
    curl_slist* commands = nullptr;
    for (const std::string& q : quote) commands = curl_slist_append(commands, q.c_str());
    if (commands) curl_easy_setopt(curl, CURLOPT_QUOTE, commands);
    curl_slist* precommands = nullptr;
    for (const std::string& q : t.prequote) precommands = curl_slist_append(precommands, q.c_str());
    // These go out after libcurl has chosen the transfer type, which is what lets ListOnce replace
    // the ASCII mode of a listing with image mode.
    if (precommands) curl_easy_setopt(curl, CURLOPT_PREQUOTE, precommands);
    if (t.replies) {
        curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &Transfer::Header);
        curl_easy_setopt(curl, CURLOPT_HEADERDATA, &t);
    }

    const CURLcode rc = m_apSocket->Perform();
    if (commands) {
        // libcurl keeps a pointer to the list and no copy. The list must live through the
        // transfer, and the handle has to let go of it before it is freed.
        curl_easy_setopt(curl, CURLOPT_QUOTE, nullptr);
        curl_slist_free_all(commands);
    }
    if (precommands) {
        curl_easy_setopt(curl, CURLOPT_PREQUOTE, nullptr);
        curl_slist_free_all(precommands);
    }
    if (m_fServerUtf8) m_pOptedHandle = curl;
    curl_off_t length = -1;
    if (curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK) t.contentLength = length;
    long reply = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply);
    // The buffer is a local array and the handle outlives this call, so the handle must not keep
    // its address.
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
    t.code = rc;
    t.reply = reply;
    m_fLastFailureConnection = false;
    if (rc == CURLE_OK) return true;
    // The buffer usually holds the more exact text, but libcurl may leave it empty, and then the
    // general text for the code is used.
    strError = errorText[0] ? errorText : curl_easy_strerror(rc);
    if (reply >= 400) strError += " (server reply " + std::to_string(reply) + ")";
    // These codes mean that the server could not be reached or that the exchange with it broke
    // off. Others, such as a missing file, a refused login or a stop by a callback, leave the
    // connection open. m_fConnected is not touched, so the session goes on and the next command
    // logs in again with the stored data.
    switch (rc) {
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_FTP_ACCEPT_FAILED:
    case CURLE_FTP_ACCEPT_TIMEOUT:
    case CURLE_FTP_CANT_GET_HOST:
    case CURLE_FTP_WEIRD_PASV_REPLY:
    case CURLE_FTP_WEIRD_227_FORMAT:
    case CURLE_PARTIAL_FILE:
        m_fLastFailureConnection = true;
        // A server that stopped answering may still owe a reply on this connection: the next
        // command starts afresh on a new one (and logs in again).
        m_apSocket->Close();
        // A later handle may get the same address, and would then pass for one that was already
        // asked for UTF-8.
        m_pOptedHandle = nullptr;
        break;
    default:
        break;
    }
    return false;
}

bool CFTPClient::Login(const CLogonInfo& logonInfo) {
    if (m_fConnected) Logout();
    m_logonInfo = logonInfo;
    // A line break or NUL in one of these would end its command early and send the rest as a
    // further command, so the login fails before anything goes out. Observers are not told of a
    // failed login; the caller has the return value.
    if (HasCommandBreak(logonInfo.Hostname()) || HasCommandBreak(logonInfo.Username()) ||
        HasCommandBreak(logonInfo.Password()) || HasCommandBreak(logonInfo.Account()))
        return false;
    Transfer t;
    t.client = this;
    t.noBody = true;  // connect, log in, and ask what the server offers
    std::vector<std::string> replies;
    // A server that does not know FEAT may refuse it without failing the login.
    t.quote = {"*FEAT"};
    t.replies = &replies;
    std::string error;
    m_fAbortTransfer = false;
    // What was learned about the previous server must not carry over, so these are cleared before
    // the first command to the new one.
    m_fServerUtf8 = false;
    m_pOptedHandle = nullptr;
    m_fEscapeSpaces = false;
    const bool ok = Perform(t, error);
    if (!ok) m_apSocket->Close();
    m_fConnected = ok;
    if (ok) {
        // "211-Features:" ... " UTF8" ... "211 End": names then come as UTF-8 once asked.
        bool inFeatures = false;
        // " UTF8" matches inside the feature block and so does " utf8 x", where a space follows
        // the word; " UTF8X" does not. The same text outside the block is ignored.
        for (const std::string& line : replies) {
            if (line.rfind("211-", 0) == 0) inFeatures = true;
            else if (line.rfind("211 ", 0) == 0) inFeatures = false;
            else if (inFeatures && line.size() >= 5 && line[0] == ' ' && EqualsNoCaseAscii(line.substr(1, 4), "UTF8") &&
                     (line.size() == 5 || line[5] == ' '))
                m_fServerUtf8 = true;
        }
    }
    return ok;
}

bool CFTPClient::Logout() {
    // The exchange lets one caller see true when two log out at once. The close follows in either
    // case, so a connection without a session goes too.
    const bool wasConnected = m_fConnected.exchange(false);
    m_apSocket->Close();
    return wasConnected;
}

// Returns at once, and the running transfer ends at its next callback. Login and BeginTransfer
// clear the flag, so an abort made between downloads does not stop the next one.
void CFTPClient::Abort() { m_fAbortTransfer = true; }

void CFTPClient::BeginTransfer() {
    // The old abort is cleared before the transfer shows as running. In the other order, a thread
    // that saw IsTransferringData() and called Abort could have its request wiped.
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
        // Without a path the server lists its current folder, the one the login left it in.
        t.command = strPath.empty() ? "LIST" : "LIST " + strPath;
    } else {
        t.path = strPath;
        t.resumeFrom = lByteOffset;
    }
    // The observers hear of the bytes the receiver took.
    t.onData = [&](const unsigned char* p, std::size_t n) {
        // The receiver comes first, so a block it refuses is not announced. The lambda captures by
        // reference, which holds because Perform returns before these locals end.
        if (!onData(p, n)) return false;
        const TByteVector block(p, p + n);
        Notify([&](CNotification& o) { o.OnBytesReceived(block, static_cast<long>(n)); });
        return true;
    };
    return Perform(t, strError);
}

bool CFTPClient::ListOnce(const std::string& strCommandPath, CLineStream& lines, bool fPasv, long& lReply,
                          std::string& strError) {
    // The clock starts before the command, so the time to reconnect and log in counts towards the
    // limit.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kMaxListingSeconds);
    lReply = 0;
    if (!m_fConnected) {
        strError = "Not logged in to a server.";
        return false;
    }
    if (HasCommandBreak(strCommandPath)) {
        strError = "The path holds a line break or a NUL byte.";
        return false;
    }
    Transfer t;
    t.client = this;
    t.passive = fPasv;
    t.listing = true;
    t.command = strCommandPath.empty() ? "LIST" : "LIST " + strCommandPath;
    // libcurl lists in ASCII, where a server may turn a carriage return inside a name into a
    // line end; the bytes as they are come in image mode (a server that refuses it lists in
    // ASCII), and are read before libcurl converts them (Transfer::onRaw).
    t.prequote = {"*TYPE I"};
    // Observers hear of a block before the limits are checked, so they also get the one that leads
    // to the cut. The deadline is looked at when bytes arrive; a silent server is left to the
    // stall timeout in Perform.
    t.onRaw = [&](const unsigned char* p, std::size_t n) {
        const TByteVector block(p, p + n);
        Notify([&](CNotification& o) { o.OnBytesReceived(block, static_cast<long>(n)); });
        if (std::chrono::steady_clock::now() > deadline) {
            lines.CutAt("it took longer than " + std::to_string(kMaxListingSeconds) + " seconds");
            return false;
        }
        return lines.Write(p, n);
    };
    const bool ok = Perform(t, strError);
    lReply = t.reply;
    // The message completes a sentence of the caller, hence the small letter. A reply of 550 reads
    // "the server refused it (reply 550)"; failures of another kind keep libcurl's text.
    if (!ok && t.code == CURLE_OPERATION_TIMEDOUT)
        strError = "the server stopped sending it (nothing came for " + std::to_string(m_uiTimeout) + " seconds)";
    else if (!ok && t.reply >= 400)
        strError = "the server refused it (reply " + std::to_string(t.reply) + ")";
    return ok;
}

// Can be asked from inside a write callback, while the transfer is still running, which is how
// Retrieve learns the size with the first block.
long long CFTPClient::TransferSize() {
    curl_off_t length = -1;
    CURL* curl = m_apSocket->Handle();
    if (!curl || curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK) return -1;
    return length;
}

bool CFTPClient::RemoteFileSize(const std::string& strRemoteFile, long& lSize, std::string& strError) {
    Transfer t;
    t.client = this;
    t.path = strRemoteFile;
    // With a file path and no body, libcurl asks for the size and opens no data connection.
    t.noBody = true;
    if (!Perform(t, strError)) return false;
    lSize = static_cast<long>(t.contentLength);
    return true;
}

bool CFTPClient::DownloadFile(const std::string& strRemoteFile, const std::string& strShownTarget,
                              const CReceiver& receiver, const CRepresentation& repType, bool fPasv) {
    // Stays 0, since a receiver has no way to change it: even with resume on, this overload
    // fetches the file from its beginning.
    long long resumeFrom = 0;
    return Retrieve(strRemoteFile, strShownTarget, receiver, repType, fPasv, resumeFrom);
}

bool CFTPClient::Retrieve(const std::string& strRemoteFile, const std::string& strShownTarget,
                          const CReceiver& receiver, const CRepresentation& repType, bool fPasv,
                          long long& llResumeFrom) {
    // llResumeFrom is shared with the caller's onStart, which may raise it, so it is read for the
    // transfer after start() has run. The order is onStart, OnPreReceiveFile, the blocks, the
    // count check, onEnd, OnPostReceiveFile.
    BeginTransfer();
    // Clears the busy state on each of the many returns below, and on an exception too.
    struct EndGuard {
        CFTPClient* c;
        ~EndGuard() { c->EndTransfer(); }
    } guard{this};

    std::string error;
    // Some returns below come before Perform, which would otherwise leave the answer of an earlier
    // command standing.
    m_fLastFailureConnection = false;
    if (!m_fConnected) error = "Not logged in to a server.";
    else if (HasCommandBreak(strRemoteFile)) error = "The path holds a line break or a NUL byte.";
    if (!error.empty()) {
        ReportError("Cannot download " + strRemoteFile + ": " + error, __FILE__, __LINE__);
        return false;
    }
    // The size comes from the SIZE libcurl sends before RETR, known once the data starts (or,
    // for an empty file, when the transfer ends): no command of its own. Only a resume needs it
    // before the transfer (it decides where the transfer starts).
    long lSize = -1;
    if (m_fResumeIfPossible && !RemoteFileSize(strRemoteFile, lSize, error)) {
        if (!m_fAbortTransfer) ReportError("Cannot download " + strRemoteFile + ": " + error, __FILE__, __LINE__);
        return false;
    }
    std::string why;
    bool started = false, refused = false;
    // Runs once per download: before the transfer when resuming, else with the first block, or
    // after the end when no block came.
    auto start = [&] {
        started = true;
        if (!m_fResumeIfPossible) {
            const long long remaining = TransferSize();
            lSize = remaining < 0 ? -1 : static_cast<long>(std::min<long long>(remaining + llResumeFrom, LONG_MAX));
        }
        // The receiver is asked before the observers are told, so a target that cannot be opened
        // is not announced as begun.
        if (receiver.onStart && !receiver.onStart(lSize, why)) return false;
        Notify([&](CNotification& o) { o.OnPreReceiveFile(strRemoteFile, strShownTarget, lSize); });
        return true;
    };
    // onStart decides the offset of a resume, so it has to run before the command that carries it.
    // A refusal goes unreported here, since the receiver knows its reason.
    if (m_fResumeIfPossible && !start()) return false;
    // Bytes already on disk count as received. For a file of 1000 bytes with 400 here, the count
    // starts at 400 and the 600 that arrive bring it to 1000, the size checked below.
    long long received = llResumeFrom;
    auto onData = [&](const unsigned char* p, std::size_t n) {
        if ((!started && !start()) || (receiver.onData && !receiver.onData(p, n, why))) {
            // Marks the stop as the receiver's, so that the failure libcurl then returns is not
            // reported as a network error.
            refused = true;
            return false;
        }
        received += static_cast<long long>(n);
        return true;
    };
    if (!ExecuteDatachannelCommand(DataCommand::Retrieve, strRemoteFile, repType, fPasv, llResumeFrom, onData, error)) {
        if (!refused && !m_fAbortTransfer)
            ReportError("Download of " + strRemoteFile + " failed: " + error, __FILE__, __LINE__);
        return false;
    }
    // An empty file brings no block, so the receiver hears of its start here and can still create
    // the target.
    if (!started && !start()) return false;
    // A server that gave the file's size has sent all of it only when the count agrees.
    if (lSize >= 0 && received != lSize) {
        ReportError("Download of " + strRemoteFile + " failed: " + std::to_string(received) + " of its " +
                        std::to_string(lSize) + " bytes arrived",
                    __FILE__, __LINE__);
        return false;
    }
    // Comes before the final notification, so observers hear of a finished file after the receiver
    // has completed its work, and not at all when it fails.
    if (receiver.onEnd && !receiver.onEnd(received, why)) return false;
    Notify([&](CNotification& o) { o.OnPostReceiveFile(strRemoteFile, strShownTarget, static_cast<long>(received)); });
    return true;
}

bool CFTPClient::DownloadFile(const std::string& strRemoteFile, const std::string& strLocalFile,
                              const CRepresentation& repType, bool fPasv) {
    // Commit is reached through onEnd alone, after the byte count has agreed. A failed download
    // goes to Abort below.
    CAtomicFile file;
    // The callbacks put their reason here and not in the string they are given, because Retrieve
    // does not report a receiver's stop; it is told to the observers at the end.
    std::string writeError;
    long long resumeFrom = 0;
    CReceiver receiver;
    receiver.onStart = [&](long long llSize, std::string&) {
        CFileException fileError;
        if (!file.Open(strLocalFile.c_str(), CFile::modeCreate | CFile::modeWrite, &fileError)) {
            writeError = "Cannot write " + strLocalFile + ": " + fileError.GetErrorMessage().GetString();
            return false;
        }
        // Resume: the bytes already here go first, and the server sends the rest.
        CFileStatus local;
        // A local file of 400 bytes is continued when the server has 1000. One of 1000 or 1200
        // bytes is fetched again from the start, and so is one whose remote size is unknown.
        if (m_fResumeIfPossible && llSize > 0 && CFile::GetStatus(strLocalFile.c_str(), local) && local.m_size > 0 &&
            local.m_size < static_cast<ULONGLONG>(llSize)) {
            try {
                CFile existing(strLocalFile.c_str(), CFile::modeRead);
                std::vector<unsigned char> buffer(64 * 1024);
                while (const UINT n = existing.Read(buffer.data(), static_cast<UINT>(buffer.size()))) {
                    file.Write(buffer.data(), n);
                    // Counts the bytes really copied, not the size read before, so the offset sent
                    // to the server matches what the new file holds.
                    resumeFrom += n;
                }
            } catch (const CFileException& e) {
                writeError = "Cannot resume " + strLocalFile + ": " + e.GetErrorMessage().GetString();
                return false;
            }
        }
        return true;
    };
    receiver.onData = [&](const unsigned char* p, std::size_t n, std::string&) {
        // Turned into a false result because this runs inside a libcurl callback, and an exception
        // must not pass through its C code.
        try {
            file.Write(p, static_cast<UINT>(n));
            return true;
        } catch (const CFileException& e) {
            writeError = "Cannot write " + strLocalFile + ": " + e.GetErrorMessage().GetString();
            return false;
        }
    };
    receiver.onEnd = [&](long long, std::string&) {
        try {
            // A failure here fails the download even though every byte arrived.
            file.Commit();
            return true;
        } catch (const CFileException& e) {
            writeError = "Cannot write " + strLocalFile + ": " + e.GetErrorMessage().GetString();
            return false;
        }
    };
    const bool ok = Retrieve(strRemoteFile, strLocalFile, receiver, repType, fPasv, resumeFrom);
    if (!ok) {
        // Also reached when the file was not opened at all, for instance without a login.
        // writeError is then empty, and Retrieve has already reported the cause.
        file.Abort();
        if (!writeError.empty()) ReportError(writeError, __FILE__, __LINE__);
    }
    return ok;
}

}  // namespace nsFTP
