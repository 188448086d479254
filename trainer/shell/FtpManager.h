#pragma once
// The lesson download manager: keeps the lessons folder in step with the lesson tree of an
// anonymous FTP server. It lists the local and the remote tree into one tree of entries, counts
// the new lessons, downloads every missing file in the background (download-all) or one lesson
// on request (download-one), and tells one owner window of its progress by posted messages.
//
// A file the student changed is never replaced: the manager's record (CLessonRecord) keeps what
// the server listed of each file it downloaded and what the file was once written. A file is
// fetched again only when the listing differs from the record; when the local file differs from
// it too (or has no record), the server's copy comes beside it under a name that says so
// ("Lesson 3 (server copy).cvx"), and the student is told once. The lesson open in the trainer
// (SetOpenLesson) and its audio are never replaced while it is open.
//
// Threads: one worker of each kind at most. Workers and windows share the state below through
// atomics and one mutex (the texts, the owner, the tree and the entries' flags); windows read it
// after a posted code arrives. The destructor aborts what runs and joins every worker before
// anything they use goes.
#include "LessonRecord.h"

#include "ferrylink/FTPClient.h"

#include "afx/cstring.h"
#include "ui/wnd.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The progress message: wParam the code, lParam the current result.
constexpr UINT WM_FTP_PROGRESS = WM_USER + 13;

class CFtpManager : public nsFTP::CFTPClient::CNotification {
public:
    using TEntry = nsFTP::TFTPFileStatusShPtr;
    using TEntries = nsFTP::TFTPFileStatusShPtrVec;

    // Progress codes (wParam).
    enum {
        codeListStart = 0,
        codeListEnd = 1,
        codeAllStart = 2,
        codeAllEnd = 3,
        codeOneStart = 4,
        codeOneEnd = 5,
        codeData = 6,
        codeFileStart = 7,
        codeFileEnd = 8,
        codeError = 9,
    };
    // Results (lParam, m_nResult).
    enum {
        resultNone = 0,
        resultAborted = 1,
        resultLogin = 2,
        resultFolder = 3,
        resultClient = 4,
        resultZeroSize = 5,
    };
    // What the browser shows of an entry.
    enum class EntryState { Folder, Downloading, Available, Ready };

    static constexpr const char* kRemoteRoot = "//Wrenfield/";
    // Bounds of one listing (local or remote): folder depth below the root and entries in all.
    static constexpr int kMaxTreeDepth = 16;
    static constexpr std::size_t kMaxTreeEntries = 20000;
    // The most one downloaded file may hold unless "LessonServer"/"MaxFileMB" says otherwise.
    static constexpr long long kDefaultMaxFileMB = 4096;
    // Free space a download leaves on the lessons folder's disk.
    static constexpr long long kFreeSpaceReserve = 16LL << 20;
    // Data progress reaches the owner at most this often.
    static constexpr int kProgressIntervalMs = 50;
    // Download-all gives up after this many files in a row found the server unreachable.
    static constexpr int kMaxConnectionFailures = 3;
    // Notices kept for the student; more are counted.
    static constexpr std::size_t kMaxNotices = 30;
    // Copies of one file kept beside the student's ("... (server copy 2).cvx" and on).
    static constexpr int kMaxServerCopies = 20;
    // Entries whose row changed, kept for the browser; past this many it redraws every row.
    static constexpr std::size_t kMaxChanged = 4096;
    // While downloads go on the record is written at most this often (and at every end), so
    // that its writes do not grow with the square of the lessons fetched.
    static constexpr int kRecordSaveSeconds = 2;

    // Where the lessons come from. The password lives only in the settings and in the logon data.
    struct CServer {
        CString strHost;
        unsigned short nPort = nsFTP::DEFAULT_FTP_PORT;
        CString strPassword;
        CString strLocalRoot;  // the lessons folder
        long long nMaxFileBytes = kDefaultMaxFileMB << 20;
    };
    // The server of the settings: "LessonServer"/"Host" (default empty: no server),
    // "LessonServer"/"Password" (default "anonymous@"), "LessonServer"/"Port" (default 21),
    // "LessonServer"/"MaxFileMB" (default kDefaultMaxFileMB), and the lessons folder.
    static CServer ServerFromSettings();

    CFtpManager();
    explicit CFtpManager(const CServer& server);
    ~CFtpManager() override;
    CFtpManager(const CFtpManager&) = delete;
    CFtpManager& operator=(const CFtpManager&) = delete;

    // Reads "DownloadDlg"/"AutoDownload" (default 1) into m_bAutoDownload.
    BOOL ReadAutoDownload();
    // The window that receives the progress messages (nullptr: nobody).
    void SetOwner(HWND hwndOwner, UINT nMessage = WM_FTP_PROGRESS);
    HWND GetOwner() const;

    // Start the workers; false while a worker still runs (the client serves one command at a
    // time) or the manager is closing.
    virtual bool StartListing();
    virtual bool StartDownloadAll();
    virtual bool StartDownloadOne(const TEntry& entry);
    // Result 1, and the transfer in progress stops.
    virtual void Abort();

    // The entry tree as the last listing left it (empty while a listing runs).
    TEntries GetFiles() const;
    EntryState GetState(const TEntry& entry) const;
    bool IsMissing(const TEntry& entry) const;
    // The entry's local folder followed by its name (for a file not downloaded yet, where it
    // will be).
    CString GetLocalFile(const TEntry& entry) const;
    CString GetError() const;
    // The lesson the trainer has open ("" for none): it and its audio are never replaced while
    // it is open. Any thread.
    void SetOpenLesson(const CString& strPath);
    // The entries whose state changed since the last call (the browser redraws their rows);
    // bAll: too many changed, every row is to be redrawn.
    std::vector<TEntry> TakeChanged(bool& bAll);
    // The last login found no server set (no login was tried), or could not reach the server
    // (as opposed to the server refusing the login).
    bool NoServerSet() const { return m_bNoServer; }
    bool ServerUnreachable() const { return m_bUnreachable; }
    CString GetServerName() const;
    // The name a copy of the server's file takes beside the student's own (n: 1, 2, ...).
    static std::string ServerCopyName(const std::string& strName, int n);
    // The local path of the file in transfer, as messages show it ("/" between the parts).
    CString GetTarget() const;
    // What the student should be told and was not yet: listings that were cut or failed, names
    // left out, files that download-all skipped, each with why. Taking them empties the list.
    std::vector<CString> TakeNotices();
    CString GetSource() const;
    CString GetLocalRoot() const { return m_localRoot.c_str(); }

    std::atomic<bool> m_bPassive{true};
    std::atomic<bool> m_bAutoDownload{false};
    std::atomic<bool> m_bListDone{false};
    std::atomic<bool> m_bDownloadingAll{false};
    std::atomic<bool> m_bDownloadingOne{false};
    std::atomic<int> m_nResult{0};
    // Lessons to download: the new ones the listing found; once a download ended, those of
    // the tree still missing.
    std::atomic<int> m_nNewLessons{0};
    std::atomic<long> m_nFileSize{0};
    std::atomic<long> m_nReceived{0};
    // The last download-all: files that arrived (copies beside the student's included), of
    // them copies, and files skipped.
    std::atomic<int> m_nDownloaded{0};
    std::atomic<int> m_nServerCopies{0};
    std::atomic<int> m_nSkipped{0};

protected:
    // Posts the progress code with the current result to the owner; nothing without one.
    virtual BOOL PostProgress(int nCode);
    // Result n unless a failure was already recorded (an abort overwrites any result).
    void SetResult(int nResult);

    // Client notifications, on the worker that runs the transfer.
    void OnInternalError(const std::string& strErrorMsg, const std::string& strFileName, unsigned long dwLineNr) override;
    void OnBytesReceived(const nsFTP::TByteVector& vBuffer, long lReceivedBytes) override;
    void OnPreReceiveFile(const std::string& strSourceFile, const std::string& strTargetFile, long lFileSize) override;
    void OnPostReceiveFile(const std::string& strSourceFile, const std::string& strTargetFile, long lFileSize) override;

protected:
    // How the download of one file ended: a result code and, for a failure, why.
    struct COutcome {
        int nResult = resultNone;
        std::string strWhy;
        bool bBeside = false;  // it arrived as a copy beside the student's file
    };
    struct CWalk {
        int nSkipped = 0;
        int nConnectionFailures = 0;
        bool bStopped = false;
        std::string strFirst;  // the first skip, as told
    };
    void ListThread();
    void DownloadAllThread();
    void DownloadOneThread();
    bool Connect();
    void ListLocal(const std::string& strFolder, TEntries& list, int nDepth, std::size_t& nEntries);
    // strLocalFolder: the lessons folder's counterpart of strFolder (entries that are only on
    // the server go there); bOnServer: the server listed the folder (a failed listing of it is
    // worth telling).
    void ListRemote(const std::string& strFolder, const std::string& strLocalFolder, TEntries& list, int nDepth,
                    std::size_t& nEntries, bool bOnServer);
    // Which of the listed files of a folder are to be fetched, by the record; the server's new
    // copies of files the student has (or may have) changed join the list under their own names.
    void Decide(TEntries& list, std::size_t nNewFrom, const std::string& strLocalFolder);
    void Walk(const TEntries& list, int nDepth, CWalk& walk);
    COutcome DownloadCurrent();
    // The lessons (".cvx") of the tree that are missing here.
    int CountMissingLessons() const;
    // bFirst: a notice about the student's own files (kept beside a server copy), told before
    // the others and not crowded out by them.
    void AddNotice(const std::string& strText, bool bFirst = false);
    void MarkChanged(const TEntry& entry);
    // The open lesson, or its audio, is the file at strPath (Windows-1252).
    bool IsOpen(const std::string& strPath) const;
    // Writes the record now, or (bNow false) when downloads wait for it and kRecordSaveSeconds
    // passed since it was last written.
    void SaveRecord(bool bNow);
    // A remote folder as the student knows it: its folders below the remote root.
    static std::string ShownFolder(const std::string& strRemoteFolder);
    // A local path as the student knows it: below the lessons folder, "/" between the parts.
    std::string ShownLocal(const std::string& strLocalPath) const;
    // pMade: the folders this call made, in order.
    bool CreateLocalFolders(const std::string& strLocalFolder, std::vector<std::string>* pMade = nullptr) const;
    bool Running() const { return m_bListing || m_bDownloadingAll || m_bDownloadingOne; }
    // Starts a worker unless one runs: its flag is set here and cleared by the worker.
    bool Start(std::atomic<bool>& bRunning, std::thread& thread, void (CFtpManager::*pBody)());


    TEntries m_vecFiles;
    nsFTP::CFTPClient m_client;
    nsFTP::CLogonInfo m_logon;
    std::string m_localRoot;  // the lessons folder with a separator at its end
    bool m_bServerFromSettings = false;  // each login takes host and password from the settings

    mutable std::mutex m_mutex;  // the tree, the entries' flags, the texts, the owner
    HWND m_hwndOwner = nullptr;
    UINT m_nOwnerMessage = WM_FTP_PROGRESS;
    std::string m_strError;
    std::string m_strSource;
    std::string m_strTarget;
    TEntry m_current;
    // The transfer of m_current: it runs, it began, and what the client said went wrong.
    bool m_bInDownload = false;
    bool m_bCurrentStarted = false;
    std::string m_strFileError;
    long long m_nMaxFileBytes = kDefaultMaxFileMB << 20;
    std::vector<std::string> m_notices;
    std::vector<std::string> m_firstNotices;
    std::size_t m_nNoticesLeftOut = 0;
    std::string m_strOpenLesson;
    std::vector<TEntry> m_changed;
    bool m_bAllChanged = false;
    // The record: used by one worker at a time (the workers never run together).
    CLessonRecord m_record;
    int m_nRecordPending = 0;
    std::chrono::steady_clock::time_point m_lastRecordSave{};
    std::atomic<bool> m_bNoServer{false};
    std::atomic<bool> m_bUnreachable{false};
    std::chrono::steady_clock::time_point m_lastDataPost{};  // the worker's own

    std::atomic<bool> m_bListing{false};
    std::atomic<bool> m_bTreeCapTold{false};
    std::atomic<bool> m_bClosing{false};
    std::mutex m_threadMutex;  // the thread objects
    std::condition_variable m_ended;
    std::thread m_listThread;
    std::thread m_allThread;
    std::thread m_oneThread;
};
