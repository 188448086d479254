/*
 * Keeps a log with the newest text on top and mirrors it into a read-only edit control. The
 * window's own thread can add text directly; other threads put lines in a locked queue and post a
 * message, whose handler moves them into the log. Both paths end in the same trim and refresh. The
 * posting handle is set once the window exists and cleared before it is destroyed, and lines
 * posted without it are dropped.
 */
#include "stream/StenoStreamDebugDlg.h"

#include <QApplication>
#include <QThread>

namespace {

const CDialogTemplateRegistration g_stenoStreamDebugDlg(
    IDD_STENOSTREAM_DEBUG,
    CDialogTemplate("Steno Stream Log", 240, 160)
        .Style(DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME)
        .Edit(IDC_STENOSTREAM_LOG, 4, 4, 232, 152,
              ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL | WS_BORDER));

}  // namespace

IMPLEMENT_DYNAMIC(CStenoStreamDebugDlg, CDialog)

BEGIN_MESSAGE_MAP(CStenoStreamDebugDlg, CDialog)
    ON_MESSAGE(WM_STENOSTREAM_ADDLINES, &CStenoStreamDebugDlg::OnAddLines)
END_MESSAGE_MAP()

CStenoStreamDebugDlg::CStenoStreamDebugDlg(CWnd* pParent) : CDialog(IDD_STENOSTREAM_DEBUG, pParent)
{
}

CStenoStreamDebugDlg::~CStenoStreamDebugDlg()
{
    // A base destructor can no longer reach this override, so the window goes here, while the
    // members still exist.
    CStenoStreamDebugDlg::DestroyWindow();
}

BOOL CStenoStreamDebugDlg::Create(CWnd* pParent)
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app || QThread::currentThread() != app->thread())
        return FALSE;
    if (!CDialog::Create(IDD_STENOSTREAM_DEBUG, pParent))
        return FALSE;
    ShowWindow(SW_SHOW);
    m_hPostTarget = GetSafeHwnd();
    return TRUE;
}

BOOL CStenoStreamDebugDlg::DestroyWindow()
{
    m_hPostTarget = nullptr;
    if (!GetSafeHwnd())
        return FALSE;
    return CDialog::DestroyWindow();
}

void CStenoStreamDebugDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_STENOSTREAM_LOG, m_strLog);
}

void CStenoStreamDebugDlg::AddLine(CString strLine)
{
    // No line end is added, so the caller's text must bring its own.
    m_strLog.Insert(0, strLine);
    Show();
}

void CStenoStreamDebugDlg::Show()
{
    if (m_strLog.GetLength() > kMaxLogText) {
        // Cut after the last whole line that fits.
        int cut = kMaxLogText;
        // With line ends at indexes 29950 and 30010, cut walks from 30000 back to 29951.
        while (cut > 0 && m_strLog[cut - 1] != '\n')
            --cut;
        m_strLog = m_strLog.Left(cut);
    }
    if (GetSafeHwnd())
        UpdateData(FALSE);
}

void CStenoStreamDebugDlg::PostLine(const CString& strLine)
{
    const HWND h = m_hPostTarget.load();
    if (!h)
        return;
    bool first;
    {
        // Testing and adding under one lock lets just one of several threads find the queue empty
        // and post.
        std::lock_guard<std::mutex> lock(m_pendingMutex);
        first = m_pending.empty();
        m_pending.push_back(strLine);
    }
    // One message takes every line queued before it is handled.
    if (first)
        ::PostMessage(h, WM_STENOSTREAM_ADDLINES);
}

LRESULT CStenoStreamDebugDlg::OnAddLines(WPARAM, LPARAM)
{
    std::vector<CString> lines;
    {
        std::lock_guard<std::mutex> lock(m_pendingMutex);
        // The swap empties the queue, so the next line posted sends a new message.
        lines.swap(m_pending);
    }
    // Oldest first, each in front: A then B leaves B on top.
    for (const CString& line : lines)
        m_strLog.Insert(0, line);
    Show();
    return 0;
}
