/*
 * Switches a file dialog to its details view once the dialog is on screen. OnInitDialog starts a
 * 100 ms timer, and OnTimer then tries the two view setters on the running Qt dialog, starting the
 * timer again until one of them returns 1.
 */
#include "widgets/DetailsFileDialog.h"

#include <QAbstractItemView>
#include <QFileDialog>

namespace {
constexpr UINT_PTR kViewTimer = 1;
constexpr UINT kViewTimerMs = 100;
}  // namespace

IMPLEMENT_DYNAMIC(CDetailsFileDialog, CFileDialog)

BEGIN_MESSAGE_MAP(CDetailsFileDialog, CFileDialog)
    ON_WM_TIMER()
END_MESSAGE_MAP()

CDetailsFileDialog::CDetailsFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt, LPCTSTR lpszFileName, DWORD dwFlags,
                                       LPCTSTR lpszFilter, CWnd* pParentWnd)
    : CFileDialog(bOpenFileDialog, lpszDefExt, lpszFileName, dwFlags, lpszFilter, pParentWnd, 0, TRUE)
{
}

CDetailsFileDialog::~CDetailsFileDialog() = default;

BOOL CDetailsFileDialog::OnInitDialog()
{
    const BOOL result = CFileDialog::OnInitDialog();
    m_nTimerID = SetTimer(kViewTimer, kViewTimerMs);
    return result;
}

void CDetailsFileDialog::OnTimer(UINT_PTR nIDEvent)
{
    if (m_nTimerID != 0 && nIDEvent == m_nTimerID) {
        KillTimer(m_nTimerID);
        // Zero means that no timer is pending, which is also what GetTimerID then reports.
        m_nTimerID = 0;
        // The second setter runs only if the first returned 0, and a new timer starts only if both
        // did.
        if (!NewSetListView(FVM_DETAILS) && !OldSetListView(ODM_VIEW_DETAIL))
            m_nTimerID = SetTimer(kViewTimer, kViewTimerMs);
    }
    CFileDialog::OnTimer(nIDEvent);
}

int CDetailsFileDialog::NewSetListView(UINT nViewMode)
{
    QFileDialog* dlg = AfxGetRunningFileDialog();
    if (dlg == nullptr || !dlg->isVisible())
        return 0;
    dlg->setViewMode(nViewMode == FVM_DETAILS ? QFileDialog::Detail : QFileDialog::List);
    return 1;
}

int CDetailsFileDialog::OldSetListView(LISTVIEWCMD cmd)
{
    // The file list itself, when the dialog has one of its own widgets for it.
    QFileDialog* dlg = AfxGetRunningFileDialog();
    if (dlg == nullptr)
        return 0;
    // Looks the view up by its Qt object name; unlike NewSetListView, this path does not ask
    // whether the dialog is visible.
    QAbstractItemView* view = dlg->findChild<QAbstractItemView*>(QStringLiteral("treeView"));
    if (view == nullptr)
        return 0;
    dlg->setViewMode(cmd == ODM_VIEW_DETAIL ? QFileDialog::Detail : QFileDialog::List);
    return 1;
}
