#pragma once
// The steno stream's debug window (dialog 874, "Steno Stream Log"): the log text, newest line
// first. Lines from any thread are queued with PostLine and shown on the window's own thread.
#include "afxwin.h"

#include <atomic>
#include <mutex>
#include <vector>

constexpr UINT IDD_STENOSTREAM_DEBUG = 874;
constexpr int IDC_STENOSTREAM_LOG = 12506;
constexpr UINT WM_STENOSTREAM_ADDLINES = WM_USER + 151;

class CStenoStreamDebugDlg : public CDialog {
    DECLARE_DYNAMIC(CStenoStreamDebugDlg)
public:
    // The window keeps at most this many characters of log (an edit control's default limit);
    // the oldest lines go first.
    static constexpr int kMaxLogText = 30000;

    explicit CStenoStreamDebugDlg(CWnd* pParent = nullptr);
    ~CStenoStreamDebugDlg() override;

    // Creates the modeless window and shows it; FALSE off the user-interface thread or when the
    // window cannot be made.
    BOOL Create(CWnd* pParent);
    BOOL DestroyWindow() override;

    // Window thread: the text goes in front of the log and the edit shows it.
    void AddLine(CString strLine);
    // Any thread: the line is shown by the window's thread (dropped once the window is gone).
    void PostLine(const CString& strLine);

    CString m_strLog;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    LRESULT OnAddLines(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    // Keeps the newest kMaxLogText characters and updates the edit.
    void Show();

    std::mutex m_pendingMutex;
    std::vector<CString> m_pending;
    std::atomic<HWND> m_hPostTarget{nullptr};
};
