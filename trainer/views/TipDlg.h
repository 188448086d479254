#pragma once
// "Daily Pointers": one tip at a time from the tips transcript in the lessons folder. The
// position after the tip shown last is kept as the transcript's last edit position and saved
// with it, so the next run goes on with the following tip.
#include "afxwin.h"
#include "WrenfieldRes.h"
#include "model/DocPosition.h"

class CFtpManager;
class CTranscriptDoc;

constexpr UINT IDD_TIP = 323;
constexpr int IDC_TIP_TEXT = 1385;
constexpr int IDC_TIP_STARTUP = 1918;
constexpr int IDC_TIP_AUTODOWNLOAD = 1947;
constexpr int IDC_TIP_NEXT = 4;

class CTipDlg : public CDialogEx {
public:
    explicit CTipDlg(CWnd* pParent = nullptr);
    ~CTipDlg() override;

    // The tips transcript: "\Daily Pointers v1.2.trn" in the lessons folder.
    static CString GetTipsPath();
    // "TipDlg"/"Startup2" (default on): whether the program shows the dialog when it starts.
    static BOOL IsShownAtStartup();

    CTranscriptDoc* m_pTipsDoc = nullptr;
    BOOL m_bTipsOpen = FALSE;
    BOOL m_bShowAtStartup = TRUE;
    BOOL m_bAutoDownloadTip = FALSE;
    CString m_strTip;

    // "&Next Tip".
    void OnNextTip();

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnDestroy() override;
    // The next tip after the stored position; FALSE (nothing changed) when the transcript holds
    // no tip.
    BOOL GetNextTipString(CString& strTip);
    CString LineText(const CDocPosition& pos);

    CFont m_fontTip;
    CFont m_fontBold;

    DECLARE_MESSAGE_MAP()
};

// The View command and the start-up showing: the check box for automatic download starts from
// the manager's flag and goes back to it; automatic download starts when it is now on, the
// lesson list is complete and no download runs. Without a main window the manager is left alone.
INT_PTR ShowDailyPointers(CWnd* pMainWnd, CFtpManager& manager);
