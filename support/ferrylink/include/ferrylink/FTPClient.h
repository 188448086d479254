#pragma once
// The FTP client of the kit, over libcurl: one session (login, commands, logout) on one
// connection, directory listings, file downloads, observers that hear of transfers and errors,
// and an abort that any thread may call. Also the suite's lesson-listing additions.
#include "afx/cstring.h"
#include "ferrylink/BlockingSocket.h"
#include "ferrylink/FTPDataTypes.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace nsFTP {

using TByteVector = std::vector<unsigned char>;
class CLineStream;

class CFTPClient {
public:
    // Hears of what the client does, on the thread that runs the command.
    class CNotification {
    public:
        virtual ~CNotification() = default;
        // A command failed: what failed and why, with the source place that saw it.
        virtual void OnInternalError(const std::string& /*strErrorMsg*/, const std::string& /*strFileName*/,
                                     unsigned long /*dwLineNr*/) {}
        // A block of data arrived (listings and downloads alike).
        virtual void OnBytesReceived(const TByteVector& /*vBuffer*/, long /*lReceivedBytes*/) {}
        // A download begins; lFileSize is the server's size, -1 when it gave none.
        virtual void OnPreReceiveFile(const std::string& /*strSourceFile*/, const std::string& /*strTargetFile*/,
                                      long /*lFileSize*/) {}
        // A download ended and the local file holds it completely (lFileSize: its bytes). A
        // download that fails or is aborted does not end here: DownloadFile returns false.
        virtual void OnPostReceiveFile(const std::string& /*strSourceFile*/, const std::string& /*strTargetFile*/,
                                       long /*lFileSize*/) {}
    };

    // Limits on what one listing may bring: longer lines are skipped. A listing that goes on
    // after kMaxListingLines lines, has a line running on past kMaxListingLineRun, brings more
    // than kMaxListingBytes or is still arriving after kMaxListingSeconds is cut there: the
    // transfer ends, the whole lines before are kept, and LastListing says why.
    static constexpr std::size_t kMaxListingLineLength = 1024;
    static constexpr std::size_t kMaxListingLines = 10000;
    static constexpr std::size_t kMaxListingLineRun = 64 * 1024;
    static constexpr std::size_t kMaxListingBytes = 16 * 1024 * 1024;
    static constexpr int kMaxListingSeconds = 120;

    // uiTimeout: seconds a connection, a reply or a stalled transfer may take;
    // uiBufferSize: the most bytes one received block holds.
    explicit CFTPClient(std::unique_ptr<nsSocket::IBlockingSocket> apSocket = nsSocket::CreateDefaultBlockingSocketInstance(),
                        unsigned int uiTimeout = 10, unsigned int uiBufferSize = 2048, unsigned int uiResponseWait = 0,
                        const std::string& strRemoteDirectorySeparator = "/");
    virtual ~CFTPClient();
    CFTPClient(const CFTPClient&) = delete;
    CFTPClient& operator=(const CFTPClient&) = delete;

    void AttachObserver(CNotification* pObserver);
    // Once it returns, the observer is called no more (a notification running on another
    // thread is waited for).
    void DetachObserver(CNotification* pObserver);

    // Logs in (closing any session first); true when the server accepted the login.
    bool Login(const CLogonInfo& logonInfo);
    // Ends the session (QUIT); false when none was open.
    bool Logout();
    bool IsConnected() const { return m_fConnected.load(); }
    bool IsTransferringData() const { return m_fTransferInProgress.load(); }
    // Stops the transfer in progress (from any thread); the running command returns false.
    void Abort();
    // With resume on, a download continues after the bytes of an existing local file that is
    // shorter than the server's; otherwise every download starts at the beginning.
    void SetResumeMode(bool fEnable) { m_fResumeIfPossible = fEnable; }

    // Where a download's bytes go. onStart hears the server's size (-1 when it gave none) before
    // any data arrives; onData takes each block; onEnd hears the bytes received once the server
    // ended the transfer and, when it gave a size, sent that many (a shorter or longer file fails
    // the download and is told to the observers). A server that gave no size is the receiver's
    // to check. Each may stop the download by returning false with the reason in strWhy:
    // DownloadFile then returns false and tells the observers nothing (the receiver knows why).
    struct CReceiver {
        std::function<bool(long long llSize, std::string& strWhy)> onStart;
        std::function<bool(const unsigned char* p, std::size_t n, std::string& strWhy)> onData;
        std::function<bool(long long llReceived, std::string& strWhy)> onEnd;
    };
    // Retrieves a remote file into a receiver; the notifications name strShownTarget as the
    // target. Failures other than an abort or the receiver's are told to the observers.
    bool DownloadFile(const std::string& strRemoteFile, const std::string& strShownTarget, const CReceiver& receiver,
                      const CRepresentation& repType = CRepresentation(CType::Image()), bool fPasv = true);
    // The last command failed because the server could not be reached or stopped answering (not
    // because it refused the file).
    bool LastFailureWasConnection() const { return m_fLastFailureConnection; }

    // Retrieves a remote file into a local one. The local file is replaced only when the whole
    // file arrived; on any failure it stays as it was. Failures other than an abort are told to
    // the observers (OnInternalError).
    bool DownloadFile(const std::string& strRemoteFile, const std::string& strLocalFile,
                      const CRepresentation& repType = CRepresentation(CType::Image()), bool fPasv = true);

    // What the last ListWrenfieldFiles met besides the entries it merged.
    struct CListingReport {
        bool fFailed = false;  // nothing was listed; strFailure says why
        std::string strFailure;
        bool fCut = false;            // the listing reached a limit: the rest is left out
        std::string strCut;           // which ("it has more than 10000 lines")
        std::size_t nLines = 0;       // lines kept
        std::size_t nLongLines = 0;   // lines longer than kMaxListingLineLength, left out
        // Entries left out for their names: the name as a message shows it, and why.
        std::vector<std::pair<std::string, std::string>> vRefused;
    };
    const CListingReport& LastListing() const { return m_listing; }

    // Lists one remote folder and merges what it holds into the list: an entry already there
    // of the same name (ignoring case) and kind takes the folder as its path, the server's
    // spelling as its RemoteName and the listed size and time (IsListed and kin); whether it is
    // to be fetched again is the caller's to decide. Other names become new entries (missing,
    // owned by the list, the server's spelling as RemoteName). Names are read as the server's
    // UTF-8 when they are well-formed UTF-8, else as Windows-1252 (see DecodeServerName); names
    // starting with "." are left out, and so are names that are not plain base names, cannot be
    // decoded, differ only in letter case from one listed before them, or meet an entry of the
    // other kind (LastListing lists those). The folder goes out as it is; only a server that
    // refuses it is asked again with a backslash before every space. Returns the number of new
    // ".cvx" entries; 0 (list unchanged) when the listing fails. A listing cut at a limit
    // keeps what came before (LastListing says so, and so do the observers).
    int ListWrenfieldFiles(const std::string& strRemoteFolder, TFTPFileStatusShPtrVec& list, bool fPasv);
    // Appends an entry for a file or folder of the lessons folder (not missing).
    void CreateLocalWrenfieldFile(const CString& strName, const std::string& strLocalFolder, long lSize,
                                  bool fIsFolder, TFTPFileStatusShPtrVec& list);

protected:
    // The path with a backslash before every space, as LIST arguments are sent.
    std::string EscapeSpacesInFileNames(std::string strPath) const;

private:
    enum class DataCommand { List, Retrieve };
    struct Transfer;
    // Runs a command that brings data over a data connection; onData gets each block and may
    // stop the transfer by returning false.
    bool ExecuteDatachannelCommand(DataCommand command, const std::string& strPath, const CRepresentation& representation,
                                   bool fPasv, long long lByteOffset,
                                   const std::function<bool(const unsigned char*, std::size_t)>& onData,
                                   std::string& strError);
    // Asks the server for a file's size (-1 when it gives none); false when the file cannot be
    // had.
    bool RemoteFileSize(const std::string& strRemoteFile, long& lSize, std::string& strError);
    // The size the server gave for the transfer running (or just ended) on the connection; -1
    // when it gave none.
    long long TransferSize();
    bool Perform(Transfer& transfer, std::string& strError);
    bool Retrieve(const std::string& strRemoteFile, const std::string& strShownTarget, const CReceiver& receiver,
                  const CRepresentation& repType, bool fPasv, long long& llResumeFrom);
    bool ListOnce(const std::string& strCommandPath, CLineStream& lines, bool fPasv, long& lReply,
                  std::string& strError);
    // Brackets a command that counts as a data transfer (IsTransferringData, Abort).
    void BeginTransfer();
    void EndTransfer();
    void ReportError(const std::string& strMessage, const char* pszFile, unsigned long dwLine);
    template <typename F>
    void Notify(F&& f);

    std::unique_ptr<nsSocket::IBlockingSocket> m_apSocket;
    unsigned int m_uiTimeout;
    unsigned int m_uiBufferSize;
    unsigned int m_uiResponseWait;
    std::string m_strRemoteDirectorySeparator;
    CLogonInfo m_logonInfo;
    std::atomic<bool> m_fConnected{false};
    std::atomic<bool> m_fTransferInProgress{false};
    std::atomic<bool> m_fAbortTransfer{false};
    bool m_fResumeIfPossible = false;
    bool m_fServerUtf8 = false;    // the server offers UTF8 (FEAT): each new connection asks for it
    CURL* m_pOptedHandle = nullptr;  // the connection that was asked
    bool m_fEscapeSpaces = false;  // this server refused a plain folder and took the escaped one
    bool m_fLastFailureConnection = false;
    CListingReport m_listing;
    std::recursive_mutex m_observerMutex;
    std::vector<CNotification*> m_observers;
};

// The local path a listed entry downloads to: strFolder followed by strName. False when the name
// is not a plain base name or the joined path would not stay inside strRoot (the lessons
// folder); "\\" and "/" both separate, and "." and ".." parts are resolved before the check.
bool JoinWrenfieldPath(const std::string& strRoot, const std::string& strFolder, const std::string& strName,
                       std::string& strPath);

}  // namespace nsFTP
