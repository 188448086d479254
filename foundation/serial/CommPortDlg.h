// The serial port's debug window (dialog 925, "Comm Port"): the port's log and an entry
// for hexadecimal read data. The port's thread reaches the window only by posting
// WM_USER+150, which shows the log.
#pragma once

#include "afxwin.h"
#include "serial/CommPortDebugData.h"

#include <atomic>

constexpr UINT IDD_COMMPORT_DEBUG = 925;
constexpr int IDC_COMMPORT_LOG = 9251;
constexpr int IDC_COMMPORT_READ_DATA = 9252;
constexpr int IDC_BUTTON_SUBMIT = 9253;
constexpr UINT WM_COMMPORT_UPDATEDATA = WM_USER + 150;

class CCommPortDlg : public CDialog {
    DECLARE_DYNAMIC(CCommPortDlg)
public:
    explicit CCommPortDlg(CWnd* pParent = nullptr);
    ~CCommPortDlg() override;

    // Creates the modeless window without a parent; nonzero on success. Only on the
    // user-interface thread.
    BOOL Create();
    BOOL DestroyWindow() override;

    // Any thread.
    void LogEvent(const CString& entry);
    int GetReadData(unsigned char* buffer, long count) { return m_data.GetReadData(buffer, count); }

    CString GetLogText() const { return m_data.GetLogText(); }
    CString GetPendingReadData() const { return m_data.GetPendingReadData(); }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    // The window can be resized: the log grows with it, the entry and the button stay below.
    void OnSize(UINT nType, int cx, int cy) override;
    void OnBnClickedButtonSubmit();
    LRESULT OnUpdateData(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()

private:
    CCommPortDebugData m_data;
    // The window to post to, readable from any thread.
    std::atomic<HWND> m_hPostTarget{nullptr};
};
