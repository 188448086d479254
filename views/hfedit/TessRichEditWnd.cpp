// The editor's window: painting, mouse, focus, scrolling and commands.
#include "TessRichEditCtrl.h"

#include "model/TranscriptDoc.h"
#include "ui/frame.h"
#include "ui/syscolor.h"
#include "ui/wndclass.h"

#include <algorithm>
#include <cstdlib>

// Connects the text model to a window: it registers the window class, paints the scrolled page and
// turns mouse, wheel, key and command messages into caret moves, selections and edits. Handlers
// change the caret, selection or scroll fields and invalidate; OnPaint then rebuilds the picture
// from those fields. Scroll positions are in twips and count down and right from the page's
// corner, while drawing coordinates fall below zero down the page, hence the sign changes. OnPaint
// calls UpdateScrollBars before it reads the client size or the scroll positions, since that call
// can change both.
IMPLEMENT_DYNAMIC(CTessRichEditCtrl, CWnd)

int CTessRichEditCtrl::bRegistered = CTessRichEditCtrl::Register();

// Returns 1 when the class can be used and 0 when the name belongs to a class with another create
// function.
int CTessRichEditCtrl::Register()
{
    AFX_WNDCLASS wc;
    wc.style = CS_GLOBALCLASS | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    wc.pfnCreate = &CTessRichEditCtrl::CreateForWindowClass;
    wc.cursor = AfxClassCursor::IBeam;
    wc.nBackground = COLOR_WINDOW + 1;
    wc.strClassName = TESS_RICHEDIT_CLASS;
    if (AfxRegisterWindowClass(wc))
        return 1;
    // Registered already (the library loaded twice): the class is there all the same.
    AFX_WNDCLASS known;
    return AfxGetWindowClassInfo(TESS_RICHEDIT_CLASS, &known) && known.pfnCreate == wc.pfnCreate ? 1 : 0;
}

// Objects made here have no owner in the program, so they are marked to delete themselves with the
// window.
CWnd* CTessRichEditCtrl::CreateForWindowClass()
{
    auto* p = new CTessRichEditCtrl;
    p->m_bDeleteWithWindow = true;
    return p;
}

// Runs after the window is gone. An object constructed by other code keeps the flag false and
// stays with its owner; after the delete no member may be touched.
void CTessRichEditCtrl::PostNcDestroy()
{
    if (m_bDeleteWithWindow)
        delete this;
}

BOOL CTessRichEditCtrl::Create(const RECT& rect, CWnd* pParent, UINT nID)
{
    return CWnd::Create(TESS_RICHEDIT_CLASS, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, rect, pParent, nID);
}

void CTessRichEditCtrl::OnDestroy()
{
    m_bitmap.DeleteObject();
    CWnd::OnDestroy();
}

void CTessRichEditCtrl::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    constexpr UINT kCapsLock = 0x14, kNumLock = 0x90;
    // The keyboard-state indicators refresh in the application's idle work.
    if (nChar == kCapsLock || nChar == kNumLock)
        if (CWinApp* app = AfxGetApp())
            for (LONG n = 0; app->OnIdle(n); ++n)
            {
            }
    CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
}

void CTessRichEditCtrl::OnPaint()
{
    CPaintDC dc(this);
    OnPrepareDC(&dc);
    // The bars first: they decide the client area and may reset the scroll positions.
    UpdateScrollBars(&dc);
    CRect client;
    GetClientRect(&client);
    dc.DPtoLP(&client);
    client.NormalizeRect();
    m_rcClient = client;
    // In twips the upper edge has the larger y, so the normalized rectangle is turned over to make
    // top the upper edge again.
    std::swap(m_rcClient.top, m_rcClient.bottom);
    // The page scrolled into view: logical (hpos, -vpos) is the window's top left corner.
    dc.SetWindowOrg(m_nHScrollPos, -m_nVScrollPos);
    // Without a document the page is taken as 15840 twips high, which is 11 inches.
    const int pageHeight = m_pDoc ? m_pDoc->GetPageHeight() : 15840;
    CRect page(m_nHScrollPos, -m_nVScrollPos, m_nHScrollPos + client.Width(), -m_nVScrollPos - client.Height());
    dc.FillSolidRect(&page, RGB(255, 255, 255));
    // Stays empty unless DrawLine reaches the caret's line, and an empty rectangle means no caret
    // is drawn below.
    m_rcCaret.SetRectEmpty();
    if (m_pDoc)
    {
        int y = -m_nTopMargin;
        for (int i = 0; i < m_data.GetNumLines(); ++i)
        {
            const int h = GetLineHeight(&dc, i);
            // This maximum only grows here; ScrollWindowToCaret uses it as the room a line needs.
            m_nMaxLineHeight = std::max(m_nMaxLineHeight, h);
            // DrawLine wants the bottom of the line, so the height comes off first. With a top
            // margin of 200 and lines of 240 the bottoms are -440 and -680.
            y -= h;
            if (y < -pageHeight)
                break;
            DrawLine(&dc, i, m_nLeftMargin, y, 0, 0);
        }
    }
    CPen pen(PS_DOT, 2, RGB(0, 0, 0));
    CPen* old = dc.SelectObject(&pen);
    const int right = m_nLeftMargin + m_nTextLength, top = -m_nTopMargin, bottom = -(m_nTextHeight + m_nTopMargin);
    dc.MoveTo(right, top);
    dc.LineTo(right, bottom);
    dc.LineTo(m_nLeftMargin, bottom);
    dc.LineTo(m_nLeftMargin, top);
    dc.LineTo(right, top);
    dc.SelectObject(old);
    if (m_bHasFocus && !m_rcCaret.IsRectEmpty())
    {
        // The caret rectangle is in device units, so the twips mapping and the scrolled origin
        // must go before it is used.
        dc.SetMapMode(MM_TEXT);
        dc.SetWindowOrg(0, 0);
        CRect caret = m_rcCaret;
        // DrawLine measured on the scrolled context: the rectangle is already in window pixels.
        // Inverted as the system caret is, so it shows inside a selection too.
        dc.InvertRect(&caret);
    }
}

void CTessRichEditCtrl::OnSetFocus(CWnd* pOldWnd)
{
    CWnd::OnSetFocus(pOldWnd);
    m_bHasFocus = 1;
    CalcCurrentFont();
    Invalidate(FALSE);
}

void CTessRichEditCtrl::OnKillFocus(CWnd* pNewWnd)
{
    CWnd::OnKillFocus(pNewWnd);
    m_bHasFocus = 0;
    Invalidate(FALSE);
}

// Turns a window pixel into a line and column, using the same heights, offsets and lengths as
// DrawLine. Points above the text go to the first line, points below it to the last.
void CTessRichEditCtrl::SetCaretFromPoint(CPoint point)
{
    CClientDC dc(this);
    OnPrepareDC(&dc);
    dc.DPtoLP(&point);
    const int x = point.x + m_nHScrollPos - m_nLeftMargin;
    const int y = m_nTopMargin + point.y - m_nVScrollPos;  // negative below the box top
    int line = 0;
    if (y < 0)
    {
        int bottom = 0;
        line = m_data.GetNumLines() - 1;
        for (int i = 0; i < m_data.GetNumLines(); ++i)
        {
            bottom -= GetLineHeight(&dc, i);
            if (bottom <= y)
            {
                line = i;
                break;
            }
        }
    }
    const int start = StartOffset(&dc, line, 0);
    const int len = m_data.GetTextLength(line);
    int col = 0;
    int pos = start + GetLineLength(&dc, line, 0);
    // Runs to the first column at or past the point, and the step back afterwards gives the start
    // of the character hit. With characters 100 wide and x at 250 it stops at 3 and yields 2.
    while (pos < x)
    {
        // Right of the text, col reaches len + 1 and steps back to len. If the line ends in '<' it
        // stops at len, so the caret lands before that mark.
        if (col > len || (col == len && len > 0 && m_data.GetLastChar(line).GetChar() == '<'))
            break;
        ++col;
        pos = start + GetLineLength(&dc, line, col);
    }
    if (col > 0)
        --col;
    m_nCaretLine = line;
    m_nCaretCol = std::min(col, len);
    CalcCurrentFont();
    Invalidate(FALSE);
}

void CTessRichEditCtrl::OnLButtonDown(UINT /*nFlags*/, CPoint point)
{
    // Focus comes first, so that OnSetFocus has set m_bHasFocus by the time the caret is painted.
    SetFocus();
    SetCaretFromPoint(point);
    ResetSelection();
    // The anchor is kept apart from the selection fields, which may be reordered; each later move
    // starts again from the point pressed.
    m_nAnchorLine = m_nCaretLine;
    m_nAnchorCol = m_nCaretCol;
    m_bTracking = 1;
    // The platform keeps the mouse with the window while the button is down.
}

void CTessRichEditCtrl::OnMouseMove(UINT /*nFlags*/, CPoint point)
{
    if (!m_bTracking)
        return;
    SetCaretFromPoint(point);
    m_nSelStartLine = m_nAnchorLine;
    m_nSelStartCol = m_nAnchorCol;
    m_nSelEndLine = m_nCaretLine;
    m_nSelEndCol = m_nCaretCol;
    CheckSelectionOrder();
    ScrollToCaret(0);
}

void CTessRichEditCtrl::OnLButtonUp(UINT /*nFlags*/, CPoint point)
{
    SetCaretFromPoint(point);
    // After a click without movement both ends are equal, which IsTextSelected reports as no
    // selection.
    m_nSelStartLine = m_nAnchorLine;
    m_nSelStartCol = m_nAnchorCol;
    m_nSelEndLine = m_nCaretLine;
    m_nSelEndCol = m_nCaretCol;
    CheckSelectionOrder();
    m_bTracking = 0;
}

// A positive amount moves down the page. The result is held to the bar's range: at 900 in a range
// of 0 to 1000, a step of 240 ends at 1000. Without a bar the range is 0 to 0, so the position
// goes to 0.
void CTessRichEditCtrl::ScrollVert(int nAmount, int bAbsolute, int bRedraw)
{
    int lo = 0, hi = 0;
    if (m_bVScroll)
        GetScrollRange(SB_VERT, &lo, &hi);
    m_nVScrollPos = std::clamp(bAbsolute ? nAmount : m_nVScrollPos + nAmount, lo, std::max(lo, hi));
    if (m_bVScroll)
        SetScrollPos(SB_VERT, m_nVScrollPos, bRedraw);
    // Only an absolute move with bRedraw 0 leaves the repaint to the caller.
    if (!bAbsolute || bRedraw)
        Invalidate(FALSE);
}

void CTessRichEditCtrl::ScrollHorz(int nAmount, int bAbsolute, int bRedraw)
{
    int lo = 0, hi = 0;
    if (m_bHScroll)
        GetScrollRange(SB_HORZ, &lo, &hi);
    m_nHScrollPos = std::clamp(bAbsolute ? nAmount : m_nHScrollPos + nAmount, lo, std::max(lo, hi));
    if (m_bHScroll)
        SetScrollPos(SB_HORZ, m_nHScrollPos, bRedraw);
    if (!bAbsolute || bRedraw)
        Invalidate(FALSE);
}

// Compares the client area with the box plus margins, or with the text where that is taller than
// the box. A null pDC makes it prepare a context of its own.
void CTessRichEditCtrl::UpdateScrollBars(CDC* pDC)
{
    if (!GetSafeHwnd())
        return;
    std::unique_ptr<CClientDC> own;
    if (pDC == nullptr)
    {
        own = std::make_unique<CClientDC>(this);
        pDC = own.get();
        OnPrepareDC(pDC);
    }
    CRect client;
    GetClientRect(&client);
    pDC->DPtoLP(&client);
    const int clientW = std::abs(client.Width()), clientH = std::abs(client.Height());
    const int textHeight = m_pDoc ? GetTextHeight(pDC) : 0;
    const int height = m_nTopMargin + 100 + std::max(m_nTextHeight, textHeight);
    const int width = m_nTextLength + 2 * m_nLeftMargin;
    const bool needV = clientH < height;
    const bool needH = clientW < width;
    // The platform's bars have no page: the range ends where the last page starts.
    if (needV)
    {
        // ShowScrollBar is called only when the state changes; m_bVScroll remembers the state, and
        // ScrollVert reads it to know whether there is a range.
        if (!m_bVScroll)
            ShowScrollBar(SB_VERT, TRUE);
        // With 4240 needed and 3000 visible the range is 0 to 1240, so the last position shows the
        // bottom edge exactly.
        SetScrollRange(SB_VERT, 0, std::max(1, height - clientH), FALSE);
        m_bVScroll = 1;
        // The text may have become shorter since the last call, so an old position can lie past
        // the new end.
        m_nVScrollPos = std::min(m_nVScrollPos, std::max(1, height - clientH));
        SetScrollPos(SB_VERT, m_nVScrollPos, FALSE);
    }
    else
    {
        if (m_bVScroll)
            ShowScrollBar(SB_VERT, FALSE);
        // When all of the height fits, the page has to return to the top, as no bar is left to
        // scroll it back.
        m_nVScrollPos = 0;
        m_bVScroll = 0;
    }
    if (needH)
    {
        if (!m_bHScroll)
            ShowScrollBar(SB_HORZ, TRUE);
        SetScrollRange(SB_HORZ, 0, std::max(1, width - clientW), FALSE);
        m_bHScroll = 1;
        m_nHScrollPos = std::min(m_nHScrollPos, std::max(1, width - clientW));
        SetScrollPos(SB_HORZ, m_nHScrollPos, FALSE);
    }
    else
    {
        if (m_bHScroll)
            ShowScrollBar(SB_HORZ, FALSE);
        m_nHScrollPos = 0;
        m_bHScroll = 0;
    }
}

// One step is the height of the first line; a thumb drag passes its position as an absolute value.
// The document is needed to measure that line.
void CTessRichEditCtrl::OnVScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar)
{
    if (!m_pDoc)
        return;
    CClientDC dc(this);
    OnPrepareDC(&dc);
    const int step = GetLineHeight(&dc, 0);
    if (nSBCode == SB_LINEUP)
        ScrollVert(-step, 0, 1);
    else if (nSBCode == SB_LINEUP + 1)
        ScrollVert(step, 0, 1);
    else if (nSBCode == SB_THUMBTRACK)
        ScrollVert(static_cast<int>(nPos), 1, 1);
    else
        CWnd::OnVScroll(nSBCode, nPos, pScrollBar);
}

void CTessRichEditCtrl::OnHScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar)
{
    if (nSBCode == SB_THUMBTRACK)
        ScrollHorz(static_cast<int>(nPos), 1, 1);
    else
        CWnd::OnHScroll(nSBCode, nPos, pScrollBar);
}

BOOL CTessRichEditCtrl::OnMouseWheel(UINT /*nFlags*/, short zDelta, CPoint /*pt*/)
{
    // One wheel notch is 120, so -240 scrolls two lines down, and a movement under 120 scrolls
    // nothing.
    const int steps = std::abs(static_cast<int>(zDelta)) / 120;
    for (int i = 0; i < steps; ++i)
        OnVScroll(zDelta < 0 ? SB_LINEUP + 1 : SB_LINEUP, 0, nullptr);
    return 0;
}

// Scrolls just far enough to show the caret's line. Direction 1 checks only the upper edge, 2 only
// the lower, and 0 both.
void CTessRichEditCtrl::ScrollWindowToCaret(int nDirection)
{
    if (!m_pDoc)
        return;
    CClientDC dc(this);
    OnPrepareDC(&dc);
    CRect client;
    GetClientRect(&client);
    dc.DPtoLP(&client);
    int top = -m_nTopMargin;
    for (int i = 0; i < m_nCaretLine && i < m_data.GetNumLines(); ++i)
        top -= GetLineHeight(&dc, i);
    const int caretTop = top + m_nVScrollPos;  // relative to the window top
    const int height = std::abs(client.Height());
    // A line top above the window gives a positive value; scrolling back by that amount puts it at
    // the window's top edge.
    if (caretTop > 0 && nDirection != 2)
        ScrollVert(-caretTop, 0, 1);
    else if (nDirection != 1 && caretTop - m_nMaxLineHeight - 100 <= -height)
        ScrollVert(m_nMaxLineHeight + 100 - height - caretTop, 0, 1);
}

BOOL CTessRichEditCtrl::PreTranslateMessage(MSG* pMsg)
{
    constexpr UINT kKeyFirst = 0x0100, kKeyDown = 0x0100, kKeyUp = 0x0101, kChar = 0x0102, kKeyLast = 0x0109;
    constexpr WPARAM kEscape = 27;
    constexpr int kAlt = 0x12;
    // GetKeyState is negative while a key is down, so keys pressed with Alt skip this block and go
    // to the base class.
    if (pMsg->message >= kKeyFirst && pMsg->message <= kKeyLast && GetKeyState(kAlt) >= 0)
    {
        // The main window turns keys into commands first; a host without one types directly.
        auto* frame = dynamic_cast<ITessKeystrokeTranslator*>(AfxGetMainWnd());
        if (frame && frame->TranslateKeystroke(pMsg, this))
        {
            // Escape goes on, so that a dialog's Cancel still works.
            if ((pMsg->message == kKeyDown || pMsg->message == kKeyUp) && pMsg->wParam == kEscape)
                return CWnd::PreTranslateMessage(pMsg);
            return TRUE;
        }
        if (pMsg->message == kChar)
        {
            OnChar(static_cast<UINT>(pMsg->wParam), static_cast<UINT>(pMsg->lParam & 0xFFFF),
                   static_cast<UINT>((pMsg->lParam >> 16) & 0xFFFF));
            // TRUE ends the processing of this message; passing it on as well could insert the
            // character twice.
            return TRUE;
        }
    }
    return CWnd::PreTranslateMessage(pMsg);
}

BOOL CTessRichEditCtrl::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // The low word holds the command id; the high word can carry a notification code and must not
    // affect the match.
    switch (static_cast<UINT>(wParam & 0xFFFF))
    {
    case ID_TESS_FORMAT_PARAGRAPH: OnFormatParagraph(); break;
    case ID_TESS_CHANGE_FONT: OnFormatCharacter(); break;
    case ID_TESS_CARET_NEXT_WORD: OnCaretNextWord(); break;
    case ID_TESS_CARET_PREV_WORD: OnCaretPrevWord(); break;
    case ID_TESS_CARET_DOWN: MoveCaretDown(0); break;
    case ID_TESS_CARET_UP: MoveCaretUp(0); break;
    // For moves by one character the current font and the repaint are updated here, after the
    // caret has its new place.
    case ID_TESS_CARET_LEFT: MoveCaretLeft(0); CalcCurrentFont(); Invalidate(FALSE); break;
    case ID_TESS_CARET_RIGHT: MoveCaretRight(0); CalcCurrentFont(); Invalidate(FALSE); break;
    case ID_TESS_CARET_END: MoveCaretEnd(0); break;
    case ID_TESS_CARET_HOME: MoveCaretHome(0); break;
    case ID_TESS_SELECT_NEXT_WORD: OnSelectNextWord(); break;
    case ID_TESS_SELECT_PREV_WORD: OnSelectPrevWord(); break;
    case ID_TESS_SELECT_DOWN: MoveCaretDown(1); break;
    case ID_TESS_SELECT_UP: MoveCaretUp(1); break;
    case ID_TESS_SELECT_LEFT: MoveCaretLeft(1); CalcCurrentFont(); Invalidate(FALSE); break;
    case ID_TESS_SELECT_RIGHT: MoveCaretRight(1); CalcCurrentFont(); Invalidate(FALSE); break;
    case ID_TESS_SELECT_END: MoveCaretEnd(1); break;
    case ID_TESS_SELECT_HOME: MoveCaretHome(1); break;
    case ID_TESS_TOGGLE_OVERSTRIKE: OnToggleInsertOverstrike(); break;
    case ID_TESS_DELETE_NEXT_CHAR: OnDeleteNextChar(); break;
    case ID_TESS_DELETE_PREV_CHAR: OnDeletePrevChar(); break;
    case ID_TESS_INSERT_PAGE_BREAK: OnInsertPageBreak(); break;
    case ID_TESS_INSERT_HARD_SPACE: OnInsertHardSpace(); break;
    case 57634: Copy(); break;
    case 57635: Cut(); break;
    case 57637: Paste(); break;
    // Unknown ids go to the base class, and its result tells the sender whether the command was
    // handled.
    default: return CWnd::OnCommand(wParam, lParam);
    }
    return TRUE;
}
