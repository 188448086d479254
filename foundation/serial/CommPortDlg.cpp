/*
 * Shows the serial port's log in a tool window and takes typed hexadecimal text to be returned as
 * read data. Log entries go straight into m_data on the caller's thread; a posted
 * WM_COMMPORT_UPDATEDATA then makes the window's thread copy the whole log into its control.
 * Updates are posted only between a successful Create, which stores the target handle, and
 * DestroyWindow, which clears it.
 */
#include "serial/CommPortDlg.h"

#include <QApplication>
#include <QDialog>
#include <QThread>
#include <QWidget>

namespace {

// Static initialization registers the template under the id that the constructor and Create use.
// The numbers are dialog units; OnSize repeats the heights 68 and 16, so they must change
// together.
const CDialogTemplateRegistration g_commPortDlg(
    IDD_COMMPORT_DEBUG,
    CDialogTemplate("Comm Port", 199, 250)
        .Style(CDialogTemplate::kDefaultStyle | WS_THICKFRAME)
        .Edit(IDC_COMMPORT_LOG, 4, 4, 191, 150, ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | ES_AUTOHSCROLL | WS_VSCROLL | WS_HSCROLL)
        .Edit(IDC_COMMPORT_READ_DATA, 4, 158, 191, 68, ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | ES_AUTOHSCROLL | WS_VSCROLL | WS_HSCROLL)
        .PushButton("Submit Read Data", IDC_BUTTON_SUBMIT, 4, 230, 191, 16));

} // namespace

IMPLEMENT_DYNAMIC(CCommPortDlg, CDialog)

BEGIN_MESSAGE_MAP(CCommPortDlg, CDialog)
    ON_MESSAGE(WM_COMMPORT_UPDATEDATA, &CCommPortDlg::OnUpdateData)
    ON_BN_CLICKED(IDC_BUTTON_SUBMIT, &CCommPortDlg::OnBnClickedButtonSubmit)
END_MESSAGE_MAP()

CCommPortDlg::CCommPortDlg(CWnd* pParent) : CDialog(IDD_COMMPORT_DEBUG, pParent)
{
}

CCommPortDlg::~CCommPortDlg()
{
    CCommPortDlg::DestroyWindow();
}

BOOL CCommPortDlg::Create()
{
    // Windows live on the user-interface thread of a widget application only.
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app || QThread::currentThread() != app->thread())
        return FALSE;
    if (!CDialog::Create(IDD_COMMPORT_DEBUG, nullptr))
        return FALSE;
    // A small tool window that stays above the others and can be resized.
    if (QWidget* w = GetWidget()) {
        // Qt hides a widget when its window flags change, so the visibility is noted first and
        // restored below.
        const bool visible = w->isVisible();
        w->setWindowFlags(w->windowFlags() | Qt::Tool | Qt::WindowStaysOnTopHint);
        if (auto* d = qobject_cast<QDialog*>(w))
            d->setSizeGripEnabled(true);
        if (visible)
            w->show();
    }
    // Stored last: entries logged earlier are kept in m_data and appear with the next update.
    m_hPostTarget = GetSafeHwnd();
    return TRUE;
}

BOOL CCommPortDlg::DestroyWindow()
{
    // Cleared before the window goes, so that a LogEvent on another thread starting after this
    // finds no handle to post to.
    m_hPostTarget = nullptr;
    if (!GetSafeHwnd())
        return FALSE;
    return CDialog::DestroyWindow();
}

void CCommPortDlg::DoDataExchange(CDataExchange*)
{
}

void CCommPortDlg::OnSize(UINT nType, int cx, int cy)
{
    CDialog::OnSize(nType, cx, cy);
    CWnd* log = GetDlgItem(IDC_COMMPORT_LOG);
    CWnd* entry = GetDlgItem(IDC_COMMPORT_READ_DATA);
    CWnd* submit = GetDlgItem(IDC_BUTTON_SUBMIT);
    if (nType == SIZE_MINIMIZED || !log || !entry || !submit)
        return;
    // The log takes what the entry and the button (their template heights) leave.
    CRect unit(0, 0, 4, 4), entryRect(0, 0, 0, 68), buttonRect(0, 0, 0, 16);
    MapDialogRect(&unit);
    MapDialogRect(&entryRect);
    MapDialogRect(&buttonRect);
    // With 4 units mapped to 8 pixels both ways, the entry is 136 and the button 32 high. For cy =
    // 500 the button starts at 500 - 8 - 32 = 460, the entry at 460 - 8 - 136 = 316, and the log
    // gets 316 - 8 - 8 = 300. The max calls keep a very small window from giving negative sizes.
    const int m = unit.Width(), gap = unit.Height();
    const int width = std::max(0, cx - 2 * m);
    const int buttonTop = std::max(0, cy - m - buttonRect.Height());
    const int entryTop = std::max(0, buttonTop - gap - entryRect.Height());
    submit->MoveWindow(m, buttonTop, width, buttonRect.Height());
    entry->MoveWindow(m, entryTop, width, entryRect.Height());
    log->MoveWindow(m, m, width, std::max(0, entryTop - gap - m));
}

void CCommPortDlg::LogEvent(const CString& entry)
{
    // The entry is stored before the post, so the handler is sure to find it.
    m_data.LogEvent(entry);
    if (HWND h = m_hPostTarget.load())
        ::PostMessage(h, WM_COMMPORT_UPDATEDATA);
}

LRESULT CCommPortDlg::OnUpdateData(WPARAM, LPARAM)
{
    SetDlgItemText(IDC_COMMPORT_LOG, m_data.GetLogText());
    return 0;
}

void CCommPortDlg::OnBnClickedButtonSubmit()
{
    CString typed;
    GetDlgItemText(IDC_COMMPORT_READ_DATA, typed);
    // Line breaks as a multi-line edit hands them out: CR LF.
    typed.Replace("\r\n", "\n");
    // Breaks were first reduced to LF, so an existing CR LF does not become CR CR LF. The LF
    // matters later: GetReadData ends a call there, so each typed line is handed out separately.
    typed.Replace("\n", "\r\n");
    CString shown;
    if (!m_data.Submit(typed, shown))
        return;
    // Reached only when Submit took the text; an empty entry leaves both controls as they were.
    SetDlgItemText(IDC_COMMPORT_READ_DATA, "");
    SetDlgItemText(IDC_COMMPORT_LOG, shown);
}
