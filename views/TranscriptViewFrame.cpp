#include "TranscriptViewFrame.h"

#include "afx/profile.h"

IMPLEMENT_DYNCREATE(CTranscriptViewFrame, CFrameWnd)

namespace {
const char* const kBookmarkSection = "BookmarksWindow";
const char* const kBookmarkEntry = "BookmarksWindow";
}  // namespace

CTranscriptViewFrame::CTranscriptViewFrame() = default;

CTranscriptViewFrame::~CTranscriptViewFrame() = default;

int CTranscriptViewFrame::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CFrameWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    m_bBookmarkMode = static_cast<int>(AfxGetAppProfile()->GetProfileInt(kBookmarkSection, kBookmarkEntry, 0));
    EnableBookmarksMode(m_bBookmarkMode, false);
    return 0;
}

BOOL CTranscriptViewFrame::OnCreateClient(CCreateContext*)
{
    return TRUE;
}

int CTranscriptViewFrame::TranslateKeystroke(MSG*, CWnd*)
{
    return 0;
}

CTranscriptView* CTranscriptViewFrame::GetEditWindow()
{
    return nullptr;
}

void CTranscriptViewFrame::EnableBookmarksMode(int bShow, bool bActivate)
{
    m_bBookmarkMode = bShow ? 1 : 0;
    if (m_pBookmarkView != nullptr) {
        m_pBookmarkView->ShowWindow(bShow ? SW_SHOW : SW_HIDE);
        if (bShow && bActivate)
            m_pBookmarkView->SetFocus();
    }
    RecalcLayout();
}

void CTranscriptViewFrame::DoBookmarkMode()
{
    EnableBookmarksMode(m_bBookmarkMode ? 0 : 1, true);
    AfxGetAppProfile()->WriteProfileInt(kBookmarkSection, kBookmarkEntry, m_bBookmarkMode);
}

void CTranscriptViewFrame::SetBookmarkCaretPos(CDocPosition pos)
{
    if (!m_bBookmarkMode)
        return;
    m_posBookmarkCaret = pos;
    if (m_pBookmarkView != nullptr) {
        m_pBookmarkView->Invalidate(TRUE);
        m_pBookmarkView->SetFocus();
    }
}

void CTranscriptViewFrame::UpdateBookmarkView()
{
    if (!m_bBookmarkMode)
        return;
    if (CTranscriptView* view = GetEditWindow())
        if (CDocument* doc = view->GetDocument())
            doc->UpdateAllViews(nullptr, TESS_HINT_BOOKMARK_VIEW);
    if (m_pBookmarkView != nullptr)
        m_pBookmarkView->Invalidate(TRUE);
}

void CTranscriptViewFrame::SuspendBookmarkView()
{
    if (m_pBookmarkView != nullptr)
        m_pBookmarkView->ShowWindow(SW_HIDE);
    RecalcLayout();
}

void CTranscriptViewFrame::RestoreBookmarkView()
{
    if (m_pBookmarkView != nullptr)
        m_pBookmarkView->ShowWindow(m_bBookmarkMode ? SW_SHOW : SW_HIDE);
    RecalcLayout();
}
