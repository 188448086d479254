/*
 * Shows one page of a recordset and moves a selection through it. The page is defined by the
 * bookmark m_varTop, and m_nSel counts rows from the top of the page, not of the recordset. Key,
 * mouse and scroll handlers change these two and invalidate the window; PaintTable then walks the
 * rows from the top bookmark. The paint also measures row height, rows per page, rows shown and
 * the bottom bookmark, which the next navigation step relies on, so navigation needs a paint
 * before it.
 */
#include "dbview/ViewTableCore.h"

#include <algorithm>

using namespace tessview;

namespace {

// Inverting the same rectangle twice restores it, which MoveSelection uses to unmark a row.
void Invert(CDC* pDC, const CRect& r) { pDC->PatBlt(r.left, r.top, r.Width(), r.Height(), DSTINVERT); }

}  // namespace

BOOL CViewTableCore::IsRecordsetValid() const { return m_pSet != nullptr && m_pSet->IsOpen(); }

// Dereferences m_pSet, so call it only after IsRecordsetValid has returned TRUE, as CanNavigate
// does.
BOOL CViewTableCore::IsRecordsetEmpty() const { return m_pSet->IsEOF() && m_pSet->IsBOF(); }

// With a header of 16 and rows of 16 pixels, row 2 starts at 16 + 3 + 2 * 16 = 51 and ends at 67.
CRect CViewTableCore::RowRect(int i) const {
    const CRect client = HostClientRect();
    const int top = m_nHeaderHeight + 3 + i * m_nRowHeight;
    return CRect(client.left, top, client.right, top + m_nRowHeight);
}

void CViewTableCore::MarkRow(CDC* pDC, const CRect& rect) {
    if (HostHasFocus()) {
        Invert(pDC, rect);
    } else {
        pDC->DrawFocusRect(&rect);
    }
}

// An override must set m_nHeaderHeight and advance y by the same amount. PaintTable draws rows
// from y, while RowRect and the mouse handling use the height, and they must agree.
void CViewTableCore::DrawHeader(CDC* pDC, int& y) {
    if (!m_bShowHeader) {
        m_nHeaderHeight = 0;
        return;
    }
    m_nHeaderHeight = m_nRowHeight;
    y += m_nHeaderHeight;
    const CRect client = HostClientRect();
    const CRect band(client.left, client.top, client.right, y);
    pDC->FillSolidRect(&band, RGB(192, 192, 192));
    pDC->MoveTo(client.left, y - 1);
    pDC->LineTo(client.right, y - 1);
}

void CViewTableCore::PaintTable(CDC* pDC) {
    const CRect client = HostClientRect();
    if (m_bBorder) {
        CRect edge(client);
        pDC->DrawEdge(&edge, EDGE_SUNKEN, BF_RECT);
    }
    const COLORREF window = GetSysColor(COLOR_WINDOW);
    const COLORREF text = GetSysColor(COLOR_WINDOWTEXT);
    pDC->SetBkColor(window);
    pDC->SetTextColor(text);
    if (m_font.IsCreated()) pDC->SelectObject(&m_font);
    if (!IsRecordsetValid()) {
        pDC->TextOut(3, 0, "Table is not open");
        return;
    }
    if (IsRecordsetEmpty()) {
        pDC->TextOut(3, 0, "Table is empty");
        return;
    }
    TEXTMETRIC tm{};
    pDC->GetTextMetrics(&tm);
    // At least 1, because the height is a divisor below.
    m_nRowHeight = std::max(1, static_cast<int>(tm.tmHeight + tm.tmExternalLeading));
    int y = 3;
    // What the header sets for its band (its background colour above all) stays in the band.
    const int saved = pDC->SaveDC();
    DrawHeader(pDC, y);
    pDC->RestoreDC(saved);
    // Whole rows only: the rows start below the top margin of 3 pixels.
    m_nRowsPerPage = std::max(0, (client.bottom - client.top - m_nHeaderHeight - 3) / m_nRowHeight);
    m_rectSel = RowRect(m_nSel);
    int painted = 0;
    try {
        m_pSet->SetBookmark(m_varTop);
        while (painted < m_nRowsPerPage) {
            // Counted before drawing, which makes m_nDrawRow 1-based; the comparison with the
            // zero-based m_nSel therefore subtracts 1.
            ++painted;
            m_nDrawRow = painted;
            DisplayRecord(pDC, y);
            if (painted - 1 == m_nSel) MarkRow(pDC, m_rectSel);
            y += m_nRowHeight;
            try {
                m_pSet->MoveNext();
            } catch (const CDaoException&) {
                break;
            }
            if (m_pSet->IsEOF()) {
                // Steps back onto a real row so that the bottom bookmark can be taken.
                m_pSet->MoveLast();
                break;
            }
        }
    } catch (const CDaoException&) {
        // The paint ends with the rows painted so far.
    }
    try {
        // After a full page with more rows below, this is the row just under the page; when the
        // rows ran out, it is the last row.
        m_varBottom = m_pSet->GetBookmark();
    } catch (const CDaoException&) {
        m_varBottom.Clear();
    }
    m_nRowsShown = painted;
    // Bottom and Scroll set m_nSel to m_nRowsPerPage, one past the page, to mean the last row.
    // With 10 rows painted, 10 becomes 9 here. The loop never met that index, so the row is marked
    // now.
    if (painted > 0 && m_nSel > painted - 1) {
        m_nSel = painted - 1;
        m_rectSel = RowRect(m_nSel);
        MarkRow(pDC, m_rectSel);
    }
}

void CViewTableCore::Top() {
    if (!CanNavigate()) return;
    m_pSet->MoveFirst();
    m_varTop = m_pSet->GetBookmark();
    m_nTopRow = 0;
    m_nSel = 0;
    HostSetVScrollPos(1);
    HostInvalidate(FALSE);
}

void CViewTableCore::Bottom() {
    if (!CanNavigate()) return;
    m_pSet->MoveLast();
    // With 20 records and 10 rows per page, the move goes from row 19 back 9 to row 10, and
    // m_nTopRow is 20 - 10 = 10. If fewer records exist than fit, the move runs off the start and
    // the first row becomes the top.
    m_pSet->Move(1 - m_nRowsPerPage);
    m_nTopRow = m_pSet->GetRecordCount() - m_nRowsPerPage;
    if (m_pSet->IsBOF()) {
        m_pSet->MoveFirst();
        m_nTopRow = 0;
    }
    m_varTop = m_pSet->GetBookmark();
    m_nSel = m_nRowsPerPage;
    HostSetVScrollPos(3);
    HostInvalidate(FALSE);
}

// Moves the page by n rows without repainting; the callers invalidate. Away from the ends m_nSel
// is untouched, so the highlight keeps its place on the page while the records move under it.
void CViewTableCore::Scroll(int n) {
    if (!CanNavigate()) return;
    int pos = 2;
    if (n < 0) {
        m_pSet->SetBookmark(m_varTop);
        m_pSet->Move(n);
        m_nTopRow += n;
        if (m_pSet->IsBOF()) {
            m_pSet->MoveFirst();
            m_nTopRow = 0;
            m_nSel = 0;
            pos = 1;
        }
    } else if (n > 0) {
        // Tries the move from the bottom first: running off the end means that no full page is
        // left, and the last page is shown instead. Otherwise the top itself moves by n.
        m_pSet->SetBookmark(m_varBottom);
        m_pSet->Move(n);
        m_nTopRow += n;
        if (m_pSet->IsEOF()) {
            m_pSet->MoveLast();
            m_pSet->Move(1 - m_nRowsPerPage);
            m_nTopRow = m_pSet->GetRecordCount() - m_nRowsPerPage;
            if (m_pSet->IsBOF()) {
                m_pSet->MoveFirst();
                m_nTopRow = 0;
            }
            m_nSel = m_nRowsPerPage;
            pos = 3;
        } else {
            m_pSet->SetBookmark(m_varTop);
            m_pSet->Move(n);
        }
    }
    if (n != 0) HostSetVScrollPos(pos);
    m_varTop = m_pSet->GetBookmark();
}

void CViewTableCore::MoveSelection(int n) {
    const int last = std::max(0, m_nRowsShown - 1);
    // Limited to the rows last painted: from row 2 with n = 20 and 8 rows shown, the result is 7.
    const int sel = std::clamp(m_nSel + n, 0, last);
    const CRect old = m_rectSel;
    // Before the first paint there is no selection rectangle, so the row height stands in.
    const int height = old.Height() > 0 ? old.Height() : m_nRowHeight;
    m_nSel = sel;
    const CRect client = HostClientRect();
    const int top = m_nHeaderHeight + 3 + m_nSel * height;
    m_rectSel = CRect(client.left, top, client.right, top + height);
    if (CDC* pDC = HostGetDC()) {
        // If the selection did not change, both inversions hit the same row and cancel out.
        Invert(pDC, old);
        Invert(pDC, m_rectSel);
        HostReleaseDC(pDC);
    } else {
        HostInvalidateRect(old, FALSE);
        HostInvalidateRect(m_rectSel, FALSE);
    }
    if (m_nSel > 0 && m_nSel < m_nRowsShown) HostSetVScrollPos(2);
}

void CViewTableCore::LineDown() {
    if (!CanNavigate()) return;
    // The selection walks down to the last row of the page; only from there does the page scroll.
    if (m_nSel < m_nRowsPerPage - 1) {
        MoveSelection(1);
    } else {
        Scroll(1);
        HostInvalidate(FALSE);
    }
}

void CViewTableCore::LineUp() {
    if (!CanNavigate()) return;
    if (m_nSel != 0) {
        MoveSelection(-1);
    } else {
        Scroll(-1);
        HostInvalidate(FALSE);
    }
}

void CViewTableCore::PageUp() {
    if (!CanNavigate()) return;
    // One row less than a page, so a row of the old page stays in view: 10 rows per page move by
    // 9.
    Scroll(1 - m_nRowsPerPage);
    HostInvalidate(FALSE);
}

void CViewTableCore::PageDown() {
    if (!CanNavigate()) return;
    Scroll(m_nRowsPerPage - 1);
    HostInvalidate(FALSE);
}

int CViewTableCore::ConfirmDeleteDlg() { return AfxMessageBox("Delete the selected entry\nAre you Sure?", MB_YESNO); }

void CViewTableCore::Delete(int confirm) {
    if (!CanNavigate()) return;
    if (!confirm || ConfirmDeleteDlg() == IDYES) {
        try {
            // The recordset may stand anywhere after a paint, so the selected row is reached from
            // the top bookmark.
            m_pSet->SetBookmark(m_varTop);
            if (m_nSel > 0) m_pSet->Move(m_nSel);
            // Deleting the top row would leave m_varTop pointing at a deleted record, so a
            // neighbour's bookmark is taken beforehand. Each branch then returns to the selected
            // row, which must be current when Delete is called.
            if (m_nSel == 0) {
                // The top row goes: a neighbour becomes the top.
                m_pSet->MoveNext();
                if (!m_pSet->IsEOF()) {
                    m_varTop = m_pSet->GetBookmark();
                    m_pSet->MovePrev();
                } else {
                    // From past the end, the first step back reaches the selected row and the
                    // second the row before it.
                    m_pSet->MovePrev();
                    m_pSet->MovePrev();
                    if (!m_pSet->IsBOF()) {
                        m_varTop = m_pSet->GetBookmark();
                        if (m_nTopRow > 0) --m_nTopRow;  // the row before is now the top row
                    }
                    m_pSet->MoveNext();
                }
            }
            m_pSet->Delete();
            // Leaves the deleted record, which stays current until a move.
            if (!IsRecordsetEmpty()) m_pSet->MoveFirst();
        } catch (const CDaoException&) {
            // Nothing more to move to (the last row went); the repaint shows what is left.
        }
    }
    HostInvalidate(TRUE);
}

// The call through the member pointer still dispatches virtually, so an overridden LineDown or
// PageUp is the one that runs.
void CViewTableCore::Guarded(void (CViewTableCore::*fn)()) {
    try {
        (this->*fn)();
    } catch (const CDaoException&) {
        HostInvalidate(TRUE);
    }
}

BOOL CViewTableCore::HandleKeyDown(UINT nChar, BOOL bCtrl, BOOL bShift) {
    try {
        switch (nChar) {
            case kVkSpace:
            case 'E': Edit(); return TRUE;
            case kVkPrior: PageUp(); return TRUE;
            case kVkNext: PageDown(); return TRUE;
            case kVkEnd: Bottom(); return TRUE;
            case kVkHome: Top(); return TRUE;
            // Only the arrow keys call the Pre hooks; 'I' and 'M' move the same way without them.
            case kVkUp:
                PreUpArrow();
                LineUp();
                return TRUE;
            case kVkDown:
                PreDownArrow();
                LineDown();
                return TRUE;
            case kVkInsert:
            case 'A': Add(); return TRUE;
            case kVkDelete:
            // Ctrl passes 0, which deletes without asking.
            case 'D': Delete(bCtrl ? 0 : 1); return TRUE;
            case 'I':
                if (bShift) PageUp();
                else LineUp();
                return TRUE;
            case 'M':
                if (bShift) PageDown();
                else LineDown();
                return TRUE;
            default: return FALSE;
        }
    } catch (const CDaoException&) {
        HostInvalidate(TRUE);
        // A failed action still counts as handled, so the key does not go on to the window.
        return TRUE;
    }
}

BOOL CViewTableCore::HandleButtonDown(BOOL bLeft, CPoint point) {
    HostSetFocus();
    // Nothing has been painted yet, so there is no row to hit.
    if (m_rectSel.Height() == 0) return TRUE;
    if (point.y - 2 < m_nHeaderHeight) {
        if (bLeft) OnHeaderLButtonDown(point.x);
        return TRUE;
    }
    const int b = point.y - 2 - m_nHeaderHeight;
    const int height = m_nRowHeight > 0 ? m_nRowHeight : m_rectSel.Height();
    PreMouseSelection();
    // MoveSelection takes a distance, not a row. With header and rows of 16, y = 40 gives b = 22
    // and row 1; with row 3 selected, that is a move of -2. A press below the last row is clamped
    // there.
    MoveSelection(b / height - m_nSel);
    PostMouseSelection();
    return TRUE;
}

void CViewTableCore::HandleDblClk(CPoint point) {
    if (CanNavigate() && point.y - 2 >= m_nHeaderHeight) Edit();
}

void CViewTableCore::HandleVScroll(UINT nSBCode, UINT nPos) {
    switch (nSBCode) {
        case kSbLineUp: Guarded(&CViewTableCore::LineUp); break;
        case kSbLineDown: Guarded(&CViewTableCore::LineDown); break;
        case kSbPageUp: Guarded(&CViewTableCore::PageUp); break;
        case kSbPageDown: Guarded(&CViewTableCore::PageDown); break;
        case kSbTop: Guarded(&CViewTableCore::Top); break;
        case kSbBottom: Guarded(&CViewTableCore::Bottom); break;
        // The box has three places; dropping it in the middle (2) leaves the page alone.
        case kSbThumbPosition:
            if (nPos == 1) Guarded(&CViewTableCore::Top);
            if (nPos == 3) Guarded(&CViewTableCore::Bottom);
            break;
        default: break;
    }
}

void CViewTableCore::HandleHScroll(UINT nSBCode, UINT nPos) {
    const int limit = HostHScrollLimit();
    int pos = HostHScrollPos();
    switch (nSBCode) {
        case kSbLineUp:
        // Line and page steps both move by one, kept between 1 and the limit.
        case kSbPageUp: pos = std::max(1, pos - 1); break;
        case kSbLineDown:
        case kSbPageDown: pos = std::min(limit, pos + 1); break;
        case kSbThumbPosition:
        case kSbThumbTrack: pos = static_cast<int>(nPos); break;
        case kSbTop: pos = 1; break;
        case kSbBottom: pos = limit; break;
        default: break;
    }
    HostSetHScrollPos(pos);
    HostInvalidate(TRUE);
}

BOOL CViewTableCore::HandleMouseWheel(short zDelta) {
    // Small deltas add up until a notch of 120 is full: two of 80 make 160, which scrolls once and
    // leaves 40 for the next message.
    m_nWheelDelta += zDelta;
    int lines = HostWheelScrollLines();
    if (lines < 0) lines = 3;
    try {
        while (m_nWheelDelta >= 120) {
            // Taken off before the scroll, so a throwing Scroll does not replay the same notch
            // later.
            m_nWheelDelta -= 120;
            Scroll(-lines);
        }
        while (m_nWheelDelta <= -120) {
            m_nWheelDelta += 120;
            Scroll(lines);
        }
    } catch (const CDaoException&) {
    }
    HostInvalidate(FALSE);
    return TRUE;
}
