/*
 * Counts the steps of a long walk and shows the count in a small window without slowing the walk.
 * Step adds to the running count and must pass two gates, first by count and then by clock, before
 * it touches the controls. It only paints; input and other events get through when
 * LetEventsThrough is called.
 */
#include "StatusDlg.h"

#include "GlossaristRes.h"

#include <QCoreApplication>
#include <QWidget>

#include <chrono>

namespace {

const CDialogTemplateRegistration g_status(IDD_OPERATION_STATUS,
    CDialogTemplate("Operation Status", 200, 62)
        .LText("", IDC_STATUS_TEXT, 7, 7, 186, 8)
        .GroupBox("Entry Number", -1, 7, 20, 186, 34)
        .Edit(IDC_STATUS_COUNT, 14, 33, 172, 12, ES_READONLY | ES_AUTOHSCROLL));

}  // namespace

CStatusDlg::CStatusDlg(int nRefreshInterval, CWnd* pParent)
    : CDialog(IDD_OPERATION_STATUS, pParent), m_nRefreshInterval(nRefreshInterval) {}

BOOL CStatusDlg::Create(CWnd* pParent) { return CDialog::Create(IDD_OPERATION_STATUS, pParent); }

BOOL CStatusDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetDlgItemInt(IDC_STATUS_COUNT, static_cast<UINT>(m_nShownCount));
    return TRUE;
}

void CStatusDlg::Step(int n) {
    m_nCount += n;
    // With an interval of 50 and steps of 1, the first refresh comes at 50. If the clock refuses
    // one at 100, the next try is at 150, not at 101.
    if (m_nCount - m_nShownCount < m_nRefreshInterval || m_nCount < m_nNextCheck) return;
    // The clock is asked at most once an interval.
    m_nNextCheck = m_nCount + m_nRefreshInterval;
    // Without a window the count is taken as shown, and the clock plays no part.
    if (!GetSafeHwnd()) {
        m_nShownCount = m_nCount;
        return;
    }
    const long long now = std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::steady_clock::now().time_since_epoch())
                              .count();
    if (m_nShownAtMs >= 0 && now - m_nShownAtMs < 100) return;
    m_nShownAtMs = now;
    SetDlgItemInt(IDC_STATUS_COUNT, static_cast<UINT>(m_nCount));
    SetDlgItemText(IDC_STATUS_TEXT, m_strOperationText);
    // The walk does not return to the event loop: paint now.
    UpdateWindow();
    m_nShownCount = m_nCount;
}

void CStatusDlg::LetEventsThrough() {
    const QWidget* w = GetWidget();
    if (w != nullptr && w->isVisible() && w->isModal())
        QCoreApplication::processEvents();
    else
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
