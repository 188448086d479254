#include "search/WalkProgress.h"

#include "GlossaristRes.h"

#include <QCoreApplication>

namespace {
constexpr int kRefresh = 1000;    // entries between refreshes of the shown window
constexpr int kClockEvery = 512;  // entries between looks at the clock before it shows
}  // namespace

CWalkProgress::CWalkProgress(CWnd* pParent, const CString& strText)
    : m_dlg(kRefresh, pParent), m_pParent(pParent), m_strText(strText), m_start(std::chrono::steady_clock::now()),
      m_pOuter(s_pRunning) {
    if (m_pOuter != nullptr && (m_pOuter->m_pParent != nullptr || m_pOuter->m_pDelegate != nullptr))
        m_pDelegate = m_pOuter->m_pDelegate ? m_pOuter->m_pDelegate : m_pOuter;
    s_pRunning = this;
    // A walk that may show its window lets events through: it is a long run of the program.
    if (m_pParent != nullptr && m_pDelegate == nullptr) m_run.emplace([this] { Cancel(); });
}

CWalkProgress::~CWalkProgress() {
    s_pRunning = m_pOuter;
    if (m_dlg.GetSafeHwnd()) m_dlg.DestroyWindow();
    m_run.reset();
}

void CWalkProgress::Show() {
    if (!m_dlg.Create(m_pParent)) {
        m_pParent = nullptr;  // no window: the walk goes on without one
        return;
    }
    m_dlg.SetOperationText(m_strText);
    m_dlg.SetDlgItemText(IDC_STATUS_TEXT, m_strText);
    m_dlg.SetDlgItemInt(IDC_STATUS_COUNT, static_cast<UINT>(m_nSteps));
    m_dlg.ShowWindow(SW_SHOW);
    m_dlg.UpdateWindow();
    m_dlg.LetEventsThrough();
}

BOOL CWalkProgress::Step() {
    if (m_pDelegate) return m_pDelegate->Step();
    ++m_nSteps;
    if (m_dlg.GetSafeHwnd()) {
        m_dlg.Step(1);
        if (m_dlg.GetShownCount() != m_nShownCount) {
            m_nShownCount = m_dlg.GetShownCount();
            // Lets Cancel be pressed; the window is modal, so nothing else takes input meanwhile.
            m_dlg.LetEventsThrough();
        }
    } else if (m_pParent != nullptr && (m_nSteps % kClockEvery == 0 || s_showAfter.count() == 0) &&
               std::chrono::steady_clock::now() - m_start >= s_showAfter) {
        m_dlg.m_nCount = m_nSteps;
        m_dlg.m_nShownCount = m_nSteps;
        m_nShownCount = m_nSteps;
        Show();
    }
    return !IsCancelled();
}

void CWalkProgress::Cancel() {
    if (m_pDelegate)
        m_pDelegate->Cancel();
    else
        m_dlg.Cancel();
}

CString CWalkProgress::GetShownText() const {
    if (m_pDelegate) return m_pDelegate->GetShownText();
    CString text;
    if (m_dlg.GetSafeHwnd()) m_dlg.GetDlgItemText(IDC_STATUS_TEXT, text);
    return text;
}
