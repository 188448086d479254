#pragma once
// Update Dictionary Format: the dialogs that ask for it, report a dictionary held by another
// program, and run the update (a new dictionary with every entry, renamed into place with the
// previous file kept as ".old").
#include "GlossaristDoc.h"
#include "afxwin.h"

// ---- resources ----
constexpr UINT IDD_UPDATE_STATUS = 270;
constexpr UINT IDD_UPDATE_YESNO = 271;
constexpr UINT IDD_UPDATE_LOCKED = 272;
constexpr int IDC_UPDATE_DONT_SHOW = 1250;
constexpr int IDC_UPDATE_LABEL_FIRST = 1251;   // six step labels, 1251 ... 1256
constexpr int IDC_UPDATE_STATUS_FIRST = 1261;  // six status texts, 1261 ... 1266
constexpr UINT IDS_UPDATE_DONE = 61460;         // "Done"
constexpr UINT IDS_UPDATE_ERROR = 61461;        // "ERROR"
constexpr UINT IDS_UPDATE_OF = 61462;           // "%d of %d"
constexpr UINT IDS_UPDATE_CLOSE = 61463;        // "Close"
constexpr UINT IDS_UPDATE_CURRENT = 61464;      // the format is already up to date
constexpr UINT IDS_UPDATE_CHECK_FAILED = 61465;  // the reopen after the lock check failed
constexpr UINT_PTR ID_TIMER_UPDATE_START = 1;

// Lets the window messages that are waiting run, then the application's idle work.
void GlossaristPumpPending();

class CUpdateLockedDlg : public CDialog {
public:
    explicit CUpdateLockedDlg(CWnd* pParent = nullptr);
};

class CUpdateYesNoDlg : public CDialog {
public:
    explicit CUpdateYesNoDlg(CWnd* pParent = nullptr);
    void DoDataExchange(CDataExchange* pDX) override;
    void OnCancel() override;

    int m_bDontShowAgain = 0;
};

class CUpdateStatusDlg : public CDialog {
public:
    CUpdateStatusDlg(CGlossaristDoc* pDoc, CWnd* pParent = nullptr);
    ~CUpdateStatusDlg() override;

    BOOL OnInitDialog() override;
    void OnCancel() override;
    void OnOK() override;
    void OnTimer(UINT_PTR nIDEvent);

    // The chain of steps; each runs only when all before it succeeded.
    void RunUpdate();

    CGlossaristDoc* m_pDoc;
    CDictRecord* m_pSource = nullptr;
    CDictionary m_newDictionary;
    CDictRecord* m_pNewRecord = nullptr;
    int m_nEntryCount = 0;
    int m_nCopiedCount = 0;
    CString m_strDictPath;
    CString m_strNewPath;
    int m_bStop = 0;
    int m_bRunning = 0;
    UINT_PTR m_nTimer = 0;
    CString m_strStatus[6];
    // From the count to the renames no other program writes the dictionary: the engine's
    // write lock on a connection of its own, and the suite's lock taken over from the document.
    CDaoDatabase m_guard;
    CDictionaryHold m_hold;

    // Test seam: called between the two renames of the backing-up step; FALSE makes the second
    // rename fail.
    static BOOL (*s_pfnBeforeSecondRename)();

protected:
    DECLARE_MESSAGE_MAP()

private:
    BOOL Count();
    BOOL CreateNew();
    BOOL Copy();
    BOOL CloseAll();
    BOOL BackUp();
    BOOL Reopen();
    void ShowStep(int nStep);
    void SetStatus(int nStep, const CString& text);
    void SetStatus(int nStep, UINT nID);
    void CloseNew();
    void ReleaseHolds();
};

// The path with everything from its last "." in the file name replaced by the extension;
// empty when the file name has no ".".
CString GlossaristSwapExtension(const CString& strPath, LPCTSTR lpszExtension);
