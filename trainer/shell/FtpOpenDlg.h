#pragma once
// The lesson browser (File Open): the lesson tree of the download manager by folder, listing and
// automatic download progress, single lesson downloads, and the choice of the lesson to open.
#include "FtpManager.h"

#include "afxwin.h"

#include <unordered_map>
#include <vector>

class QStatusBar;
class QTreeWidget;
class QTreeWidgetItem;

constexpr UINT IDD_FTP_OPEN = 357;
constexpr int IDC_FTP_LIST = 1961;
constexpr int IDC_FTP_TREE = 1963;
constexpr int IDC_FTP_STOPSTART = 1965;
constexpr int IDC_FTP_STATUS = 1378;
constexpr int IDC_FTP_COUNT = 1948;
constexpr int IDC_FTP_LOADING = 1970;
constexpr int IDC_FTP_BROWSE = 1126;
constexpr int IDC_FTP_DOWNLOAD = 1131;
constexpr int IDC_FTP_OPEN = 1928;
constexpr int IDC_FTP_AUTODOWNLOAD = 1947;

// Images of the entries (tree and list).
enum { kFtpImageFolder = 0, kFtpImageDownloading = 1, kFtpImageAvailable = 4, kFtpImageReady = 5 };

// Texts both download dialogs show: of a result (empty for 0), of the transfer in progress, and
// of the number of new lessons.
CString FtpResultText(const CFtpManager& manager, int nResult);
CString FtpProgressText(const CFtpManager& manager);
// What the browser says when no lesson server is set: where its name goes.
CString FtpNoServerText();
CString FtpCountText(int nNewLessons);
// Image and Status column of an entry.
int FtpEntryImage(CFtpManager::EntryState state);
CString FtpEntryStatus(CFtpManager::EntryState state);

class CFtpOpenDlg : public CDialogEx {
public:
    CFtpOpenDlg(CFtpManager* pManager, CWnd* pParent = nullptr);

    // After IDOK: m_bBrowse (the caller shows its file dialog) or the lesson's path.
    BOOL m_bBrowse = FALSE;
    CString m_strPath;
    CString m_strLastFolder;
    BOOL m_bAutoDownloadCheck = FALSE;

    BOOL m_bErrorShown = FALSE;
    BOOL m_bFilling = FALSE;
    BOOL m_bBusyIcon = FALSE;
    BOOL m_bShowingNotices = FALSE;

    // What the user does, also for tests.
    void OnTreeSelChanged();
    void OnListItemChanged();
    void OnListActivate();
    void OnDownload();
    void OnOpenLesson();
    void OnBrowse();
    void OnStopStart();
    void OnAutoDownload();

    QTreeWidget* GetTree() const { return m_pTree; }
    CListCtrl& GetList() { return m_list; }
    QStatusBar* GetStatusBar() const { return m_pStatusBar; }
    // The entry of a tree item or list row.
    CFtpManager::TEntry TreeEntry(QTreeWidgetItem* pItem) const;
    CFtpManager::TEntry ListEntry(int nRow) const;
    // The image shown in a list row.
    int ListImage(int nRow) const;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnCancel() override;
    void OnOK() override;
    void OnSize(UINT nType, int cx, int cy) override;
    void OnGetMinMaxInfo(MINMAXINFO* lpMMI) override;
    void OnDestroy() override;
    LRESULT OnProgress(WPARAM wParam, LPARAM lParam);

    void FillTree();
    void FillList(const CFtpManager::TEntry& folder);
    void RefreshRow(const CFtpManager::TEntry& entry);
    // Redraws the rows of the entries the manager says changed, and the buttons.
    void RefreshChangedRows();
    void SetRow(int nRow, const CFtpManager::TEntry& entry);
    void ShowResult(int nResult);
    // Tells the student, in one message, what the manager has to tell and did not yet.
    void ShowNotices();
    void SetStatus(const CString& strText, BOOL bError = FALSE);
    void SetBusyIcon(BOOL bBusy);
    void ShowLoading(BOOL bLoading);
    void DownloadEntry(const CFtpManager::TEntry& entry);
    void OpenEntry(const CFtpManager::TEntry& entry);
    void ActOn(const CFtpManager::TEntry& entry);
    void RestorePosition();

    CFtpManager* m_pManager;
    CListCtrl m_list;
    QTreeWidget* m_pTree = nullptr;
    QStatusBar* m_pStatusBar = nullptr;
    std::vector<CFtpManager::TEntry> m_treeEntries;
    std::vector<CFtpManager::TEntry> m_listEntries;
    std::unordered_map<const nsFTP::CFTPFileStatus*, int> m_rowOf;  // row of each listed entry
    CSize m_sizeMin;
    CSize m_sizeStart;  // client size at start-up, for the layout
    struct Anchor {
        int nID;
        CRect rc;
        bool moveX, moveY, growX, growY;
    };
    std::vector<Anchor> m_anchors;
    CRect m_rcTree;
    bool m_bLaidOut = false;

    DECLARE_MESSAGE_MAP()
};

// Downloads one lesson (its ".wav" first when the lesson's folder has one), pausing automatic
// download while it runs.
constexpr UINT IDD_FTP_DOWNLOAD_LESSON = 359;
constexpr int IDC_FTP_PROGRESS = 1973;

class CFtpDownloadLessonDlg : public CDialogEx {
public:
    CFtpDownloadLessonDlg(CFtpManager* pManager, const CFtpManager::TEntry& lesson, CWnd* pParent = nullptr);

    CFtpManager::TEntry m_lesson;
    CFtpManager::TEntry m_audio;
    BOOL m_bResumeAuto = FALSE;

    void OnCancel() override;
    void OnOK() override;

protected:
    BOOL OnInitDialog() override;
    LRESULT OnProgress(WPARAM wParam, LPARAM lParam);
    void StartLessonDownload();
    void ShowResult(int nResult);

    CFtpManager* m_pManager;

    DECLARE_MESSAGE_MAP()
};

// What the trainer's frame gives the lesson browser: opening a lesson file, and its own file
// dialog for Browse....
class ILessonHost {
public:
    virtual ~ILessonHost() = default;
    // TRUE when the lesson was opened.
    virtual BOOL OpenLessonFile(const CString& strPath) = 0;
    virtual void BrowseForLesson() = 0;
};

// File Open: runs the browser, opens the chosen lesson through the host (telling the user when
// that fails) or lets the host browse, and gives the progress messages back to pMainWnd.
INT_PTR FtpOpenLesson(CFtpManager& manager, CWnd* pMainWnd, ILessonHost& host);
