#include "TranscriptBrowserView.h"

#include "HalvetteDoc.h"

IMPLEMENT_DYNCREATE(CTranscriptBrowserView, CTranscriptView)

CTranscriptBrowserView::CTranscriptBrowserView() = default;

CTranscriptBrowserView::~CTranscriptBrowserView() = default;

CHalvetteDoc* CTranscriptBrowserView::GetHalvetteDoc() const
{
    return dynamic_cast<CHalvetteDoc*>(m_pDocument);
}

void CTranscriptBrowserView::OnInitialUpdate()
{
    m_posTop = CDocPosition(0, 0, 0);
    m_posCaret = CDocPosition(0, 0, 0);
    m_posSelStart = m_posSelEnd = m_posCaret;
    CTranscriptView::OnInitialUpdate();
}

void CTranscriptBrowserView::OnUpdate(CView*, LPARAM lHint, CObject*)
{
    // A lesson loaded or a new document: back to its first line.
    if (lHint == 0 || lHint == 1007 || lHint == 1011) {
        m_posTop = CDocPosition(0, 0, 0);
        m_posCaret = m_posSelStart = m_posSelEnd = m_posTop;
    }
    Invalidate(TRUE);
}

void CTranscriptBrowserView::OnDraw(CDC* pDC)
{
    CTranscriptView::OnDraw(pDC);
    CTranscriptDoc* pDoc = GetDocument();
    if (pDoc == nullptr || pDoc->GetNumPages() <= 0)
        return;
    CRect rc;
    GetClientRect(&rc);
    pDC->DPtoLP(&rc);
    CDocPosition pos = m_posTop;
    pos.Col() = 0;
    if (!pDoc->IsPosValid(pos))
        return;
    const int x = -ScaleNumber(pDoc->GetPrintPageLeftMargin(pos) - 720) - m_nHScroll;
    int y = -m_nHeaderHeight;
    while (y > rc.bottom) {
        const int h = GetScaledLineHeight(pos);
        if (h <= 0)
            break;
        DrawScaledLine(pDC, pos, CRect(rc.left, y, rc.right, y - h), x);
        m_posBottom = pos;
        y -= h;
        if (!pDoc->MovePosDownLines(pos, 1))
            break;
    }
}
