// Relating the screen to the document: line heights, the hit test, scrolling a position into
// view, the typing font and the caret width command.
#include "CaretSizeDlg.h"
#include "TranscriptView.h"

#include "afx/profile.h"
#include "model/TessChar.h"
#include "model/TessPageProp.h"
#include "ui/bars.h"

#include <algorithm>
#include <cstdlib>

int CTranscriptView::GetScaledLineHeight(CDocPosition& pos)
{
    CTranscriptDoc* pDoc = GetDocument();
    const CTessPageProp page = pDoc->GetPageProp(pos.Page());
    // The line height of the page, scaled like the fonts (scaling the page height alone would
    // leave its margins unscaled: at low zoom the lines would pile up, then vanish).
    return GetScaledRowHeight(pos.Page()) * pDoc->GetLineSpacing(pos);
}

int CTranscriptView::GetScaledRowHeight(int nPage)
{
    CTranscriptDoc* pDoc = GetDocument();
    const int h = pDoc->GetPageProp(nPage).GetPrintLineHeight(pDoc->GetPrintPageHeight());
    return h > 0 ? std::max(1, ScaleNumber(h)) : 0;
}

void CTranscriptView::PointToScaledDocPos(CPoint point, CDocPosition& out)
{
    CDC* pDC = GetDC();
    if (!pDC)
        return;
    OnPrepareDC(pDC);
    PointToScaledDocPos(pDC, point, out);
    ReleaseDC(pDC);
}

void CTranscriptView::PointToScaledDocPos(CDC* pDC, CPoint point, CDocPosition& out)
{
    CTranscriptDoc* pDoc = GetDocument();
    pDC->DPtoLP(&point);
    int y0 = -m_nHeaderHeight;
    CDocPosition pos = m_posTop;
    if (point.y > 0)
        pDoc->MovePosUpLines(pos, 1);
    int nMoved = 0;
    while (y0 > point.y)
    {
        const int h = GetScaledLineHeight(pos);
        y0 -= h;
        nMoved = pDoc->MovePosDownLines(pos, 1);
        // The last line (or a line of no height) ends the walk.
        if (nMoved == 0 || h <= 0)
            break;
    }
    if (y0 < point.y && nMoved > 0)
        pDoc->MovePosUpLines(pos, 1);

    pos.Col() = 0;
    int x = point.x + ScaleNumber(pDoc->GetPrintPageLeftMargin(pos) - 720);
    if (pDoc->GetLineParaProp(pos).GetJustify() == CTessParaProp::JustifyCenter)
        x -= GetScaledSpaceToCenter(pos, pDC);
    x += m_nHScroll;

    // The nearer character boundary, the boundary after the last character included; a click
    // right of the text, or a boundary past the line's last column, goes to the line's end.
    const int nLength = pDoc->GetLineTextLength(pos);
    int nPrev = 0;
    while (pos.Col() <= nLength)
    {
        const int e = GetScaledExtentLength(pDC, pos, pos.Col(), 0);
        if (x <= e)
        {
            if (x - nPrev < (e - nPrev) / 2 && pos.Col() > 0)
                --pos.Col();
            break;
        }
        nPrev = e;
        ++pos.Col();
    }
    if (pos.Col() >= nLength)
        pDoc->MovePosEndOfLine(pos);
    out = pos;
}

int CTranscriptView::IsScrollLock()
{
    // The toggled state, as the keyboard's indicator shows it.
    return AfxIsKeyLockOn(VK_SCROLL) ? 1 : 0;
}

void CTranscriptView::ScrollIntoView(CDocPosition pos, int)
{
    if (CDC* pDC = GetDC())
    {
        OnPrepareDC(pDC);
        CRect rc;
        GetClientRect(&rc);
        ScrollPositionIntoView(pDC, rc, pos);
        ReleaseDC(pDC);
    }
    Invalidate(TRUE);
    UpdateBookmarkView();
}

void CTranscriptView::ScrollPositionIntoView(CDC* pDC, const CRect& rectClient, CDocPosition pos)
{
    CTranscriptDoc* pDoc = GetDocument();
    CRect rc = rectClient;
    pDC->DPtoLP(&rc);
    const int nWidth = rc.right;
    const int nHeight = std::abs(static_cast<int>(rc.bottom));

    // Moves the top up while the lines from it down to pos fill less than nFill.
    auto fillAbove = [&](int nFill) {
        m_posTop = pos;
        int acc = GetScaledLineHeight(pos) + m_nHeaderHeight;
        while (acc < nFill)
        {
            if (!pDoc->MovePosUpLines(m_posTop, 1))
                break;
            acc += GetScaledLineHeight(m_posTop);
        }
        if (acc >= nFill)
            pDoc->MovePosDownLines(m_posTop, 1);
    };

    if (IsScrollLock())
        fillAbove(nHeight / 2);
    else
    {
        if (pos.LineCmp(m_posBottom) > 0)
        {
            fillAbove(nHeight);
            pDoc->MovePosDownLines(m_posTop, 1);
        }
        else if (pos.LineCmp(m_posTop) <= 0)
            m_posTop = pos;
        else if (pos.LineCmp(m_posBottom) == 0 && !pDoc->IsPosLastLine(pos))
            pDoc->MovePosDownLines(m_posTop, 1);
        if (pos.LineCmp(m_posTop) == 0)
            pDoc->MovePosUpLines(m_posTop, 1);
    }

    if (m_nHScrollMax > 0)
    {
        const CTessPageProp page = pDoc->GetPageProp(pos.Page());
        int c = GetScaledExtentLength(pDC, pos, pos.Col(), 0) - m_nHScroll -
                ScaleNumber(page.GetPageLeftMargin() - 720);
        if (pDoc->GetLineParaProp(pos).GetJustify() == CTessParaProp::JustifyCenter)
            c += GetScaledSpaceToCenter(pos, pDC);
        if (c > nWidth)
            m_nHScroll = std::min(m_nHScroll + nWidth / 2, m_nHScrollMax);
        if (c < 0)
            m_nHScroll = std::max(m_nHScroll - nWidth / 2, 0);
    }
}

void CTranscriptView::CalcCurrentFont()
{
    CTranscriptDoc* pDoc = GetDocument();
    CDocPosition p;
    if (IsSelection())
        p = m_posSelStart;
    else
    {
        p = m_posCaret;
        pDoc->MovePosUpChars(p, 1, 1);
    }
    if (pDoc->IsPosValid(p))
    {
        if (!pDoc->LineExists(p))
            AfxThrowInvalidArgException();
        m_nCurFontID = pDoc->GetTessChar(p).GetFontID();
        return;
    }
    CDocPosition first(0, 0, 0);
    m_nCurFontID = pDoc->LineExists(first) ? pDoc->GetLineParaProp(first).GetFontID() : 0;
}

void CTranscriptView::OnChangeCaretSize()
{
    CCaretSizeDlg dlg(m_nCaretWidth, this);
    if (dlg.DoModal() != IDOK)
        return;
    m_nCaretWidth = dlg.m_nWidth;
    AfxGetAppProfile()->WriteProfileInt("Tessaly", "Caret Width", m_nCaretWidth);
    Invalidate(TRUE);
}
