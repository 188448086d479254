/*
 * Shows, hides and focuses the bookmark pane according to m_bBookmarkMode, a flag loaded from the
 * profile once the window exists and written back on each toggle. Creation runs from OnCreate
 * through the base class to the client hook, which makes the pane, so the stored mode can be
 * applied only after the base call returns. A null pane pointer means no pane: colour queries then
 * fall back to the system window colour, and the other calls skip the pane. Whatever shows or
 * hides the pane ends in RecalcLayout, so the space is shared out again.
 */
#include "TranscriptViewFrame.h"

#include "TranscriptBookmarkView.h"

#include "afx/profile.h"
#include "afx/ui_service.h"
#include "ui/syscolor.h"

IMPLEMENT_DYNCREATE(CTranscriptViewFrame, CFrameWnd)

namespace {
constexpr const char* kModeSection = "BookmarksWindow";
constexpr const char* kModeEntry = "BookmarksWindow";
}  // namespace

CTranscriptViewFrame::CTranscriptViewFrame() = default;

CTranscriptViewFrame::~CTranscriptViewFrame()
{
    // The back pointer is cleared only if it still names this frame, so a pane that has since been
    // given another parent keeps that link.
    if (m_pBookmarkView && m_pBookmarkView->m_pParent == this)
        m_pBookmarkView->m_pParent = nullptr;
    m_pBookmarkView = nullptr;
}

int CTranscriptViewFrame::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    // Lends the create struct to the one-argument OnCreateClient, which has no parameter for it;
    // the pointer is null outside the base call.
    m_pCreating = lpCreateStruct;
    const int result = CFrameWnd::OnCreate(lpCreateStruct);
    m_pCreating = nullptr;
    if (result == -1)
        return -1;
    m_bBookmarkMode = static_cast<int>(AfxGetAppProfile()->GetProfileInt(kModeSection, kModeEntry, 0));
    // Passing false keeps the restored pane from taking the focus at startup.
    EnableBookmarksMode(m_bBookmarkMode, false);
    return 0;
}

BOOL CTranscriptViewFrame::OnCreateClient(CCreateContext* pContext)
{
    return OnCreateClient(m_pCreating, pContext);
}

BOOL CTranscriptViewFrame::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext)
{
    auto* pPane = new CTranscriptBookmarkView;
    // Stored before Create so that code run during the pane's creation can reach it through the
    // frame; a failed Create sets it back to null.
    m_pBookmarkView = pPane;
    if (pContext)
        pContext->m_pNewViewClass = RUNTIME_CLASS(CTranscriptBookmarkView);
    if (!pPane->Create(nullptr, "Bookmark", WS_CAPTION | WS_HSCROLL, CRect(0, 0, 0, 0), this,
                       TESS_IDW_BOOKMARK_VIEW, pContext))
    {
        m_pBookmarkView = nullptr;
        delete pPane;
        AfxMessageBox("Error Creating Bookmark Window");
        return FALSE;
    }
    pPane->SetParent(this);
    m_bBookmarkViewCreated = 1;
    return TRUE;
}

BOOL CTranscriptViewFrame::TranslateKeystroke(MSG*, CWnd*)
{
    return 0;
}

CTranscriptView* CTranscriptViewFrame::GetEditWindow()
{
    return nullptr;
}

void CTranscriptViewFrame::EnableBookmarksMode(int bShow, bool bActivate)
{
    if (m_pBookmarkView)
    {
        if (bShow)
        {
            m_pBookmarkView->ShowWindow(SW_SHOW);
            if (bActivate)
            {
                SetActiveView(m_pBookmarkView);
                m_pBookmarkView->SetFocus();
            }
        }
        else
        {
            // A hidden pane cannot keep the keyboard: the transcript view takes it back.
            if (GetActiveView() == m_pBookmarkView)
                if (CTranscriptView* pView = GetEditWindow())
                    SetActiveView(pView);
            m_pBookmarkView->ShowWindow(SW_HIDE);
        }
    }
    RecalcLayout();
}

void CTranscriptViewFrame::DoBookmarkMode()
{
    // Any nonzero value counts as on, so a stored 5 toggles to 0 and then to 1.
    m_bBookmarkMode = m_bBookmarkMode ? 0 : 1;
    EnableBookmarksMode(m_bBookmarkMode, true);
    AfxGetAppProfile()->WriteProfileInt(kModeSection, kModeEntry, m_bBookmarkMode);
}

COLORREF CTranscriptViewFrame::GetCurrentBookmarkBgColor()
{
    return m_pBookmarkView ? m_pBookmarkView->GetCurrentBookmarkBgColor() : GetSysColor(COLOR_WINDOW);
}

COLORREF CTranscriptViewFrame::GetBookmarkGroupColor() const
{
    return m_pBookmarkView ? m_pBookmarkView->GetCurrentBookmarkBgColor() : GetSysColor(COLOR_WINDOW);
}

void CTranscriptViewFrame::SetBookmarkCaretPos(CDocPosition pos)
{
    // With the mode off the pane is hidden, and must not be given the focus.
    if (!m_bBookmarkMode || !m_pBookmarkView)
        return;
    m_pBookmarkView->SetBookmarkCaretPos(pos);
    m_pBookmarkView->Invalidate(TRUE);
    m_pBookmarkView->SetFocus();
}

void CTranscriptViewFrame::UpdateBookmarkView()
{
    if (m_pBookmarkView && m_bBookmarkMode)
        m_pBookmarkView->Invalidate(TRUE);
}

void CTranscriptViewFrame::SuspendBookmarkView()
{
    // The mode flag stays untouched, which is how RestoreBookmarkView knows whether to show the
    // pane again.
    if (m_pBookmarkView)
        m_pBookmarkView->ShowWindow(SW_HIDE);
    RecalcLayout();
}

void CTranscriptViewFrame::RestoreBookmarkView()
{
    if (m_pBookmarkView)
        m_pBookmarkView->ShowWindow(m_bBookmarkMode ? SW_SHOW : SW_HIDE);
    RecalcLayout();
}
