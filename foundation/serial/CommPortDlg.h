// The serial port's debug window: shows the port's log, newest entry first, and lets a
// person type bytes in hexadecimal that the port's next reads return.
//
// The window's texts are shared between the thread that uses the port (LogEvent,
// GetReadData) and the window's own thread (the two handlers); a mutex guards them, and
// the port's thread reaches the window only by the posted update message.
#pragma once

#include "afx.h"

#include <functional>
#include <memory>
#include <mutex>

#define IDD_COMMPORT_DEBUG 925
#define WM_COMMPORT_UPDATEDATA (0x0400 + 150)

// The window under a CCommPortDlg: the log edit, the entry edit and the posted update.
class ICommPortDlgWindow {
public:
    virtual ~ICommPortDlgWindow() = default;
    virtual void SetLogText(const CString& text) = 0;
    virtual CString GetEntryText() = 0;
    virtual void SetEntryText(const CString& text) = 0;
    // Queues WM_COMMPORT_UPDATEDATA to the window's thread; callable from any thread,
    // never waits; dropped once the window is gone.
    virtual void PostUpdate() = 0;
    virtual void Show() = 0;
    virtual void Destroy() = 0;
};

class CCommPortDlg;
// Makes the window of a dialog (null when it cannot be made). Without an installed
// factory the Qt window is made, on the user-interface thread of a QApplication only.
using CommPortDlgWindowFactory = std::function<std::unique_ptr<ICommPortDlgWindow>(CCommPortDlg& dlg)>;
void AfxSetCommPortDlgWindowFactory(CommPortDlgWindowFactory factory);
std::unique_ptr<ICommPortDlgWindow> AfxCreateCommPortDlgQtWindow(CCommPortDlg& dlg);

class CCommPortDlg {
public:
    // Longest log text that is kept before the next entry empties it.
    static constexpr int kMaxLogText = 2000;

    explicit CCommPortDlg(void* pParent = nullptr);
    virtual ~CCommPortDlg();
    CCommPortDlg(const CCommPortDlg&) = delete;
    CCommPortDlg& operator=(const CCommPortDlg&) = delete;

    // Creates the modeless window; nonzero on success.
    BOOL Create();
    BOOL HasWindow() const { return m_window != nullptr; }
    void ShowWindow();
    // On the window's thread, once no other thread uses the dialog (the port's worker has ended).
    void DestroyWindow();

    // Any thread.
    void LogEvent(const CString& entry);
    int GetReadData(unsigned char* buffer, long count);

    // The window's thread: the posted update and the "Submit Read Data" button.
    LRESULT OnUpdateData(WPARAM wParam, LPARAM lParam);
    void OnBnClickedButtonSubmit();

    CString GetLogText() const;
    CString GetPendingReadData() const;

private:
    mutable std::mutex m_mutex;
    CString m_strLog;
    CString m_strReadData;
    std::unique_ptr<ICommPortDlgWindow> m_window;
};
