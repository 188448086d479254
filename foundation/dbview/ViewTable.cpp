/*
 * Connects a framework view to the grid logic in CViewTableCore. Messages travel one way, from the
 * window's handlers to the grid's Handle functions, and the grid answers through the Host
 * functions, which act on this window. Several Host functions check for a window handle first, so
 * the grid can call them before the window exists.
 */
#include "dbview/ViewTable.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QStyleHints>

IMPLEMENT_DYNCREATE(CViewTable, CView)

namespace {
constexpr int kVkShift = 0x10;
constexpr int kVkControl = 0x11;
}  // namespace

BOOL CViewTable::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->message == WM_KEYDOWN) {
        // GetKeyState sets the high bit of a short while the key is down, which makes the value
        // negative.
        const BOOL bCtrl = GetKeyState(kVkControl) < 0 ? TRUE : FALSE;
        const BOOL bShift = GetKeyState(kVkShift) < 0 ? TRUE : FALSE;
        if (HandleKeyDown(static_cast<UINT>(pMsg->wParam), bCtrl, bShift)) return TRUE;
    } else if ((pMsg->message == WM_LBUTTONDOWN || pMsg->message == WM_RBUTTONDOWN) && pMsg->hwnd == m_hWnd) {
        // The casts keep the sign: a packed 0xFFFF becomes -1 rather than 65535.
        const CPoint point(static_cast<SHORT>(LOWORD(pMsg->lParam)), static_cast<SHORT>(HIWORD(pMsg->lParam)));
        // Presses on the window's scroll bars belong to the bars.
        if (HostClientRect().PtInRect(point))
            return HandleButtonDown(pMsg->message == WM_LBUTTONDOWN ? TRUE : FALSE, point);
    }
    return CView::PreTranslateMessage(pMsg);
}

void CViewTable::OnInitialUpdate() {
    CView::OnInitialUpdate();
    InitialUpdateTable();
}

void CViewTable::OnDraw(CDC* pDC) { PaintTable(pDC); }

void CViewTable::OnLButtonDblClk(UINT nFlags, CPoint point) {
    HandleDblClk(point);
    CView::OnLButtonDblClk(nFlags, point);
}

void CViewTable::OnSetFocus(CWnd* pOldWnd) {
    CView::OnSetFocus(pOldWnd);
    // Repaints the whole grid, since the selected row is drawn differently with and without focus.
    FocusGained();
}

void CViewTable::OnKillFocus(CWnd* pNewWnd) {
    CView::OnKillFocus(pNewWnd);
    FocusLost();
}

void CViewTable::OnVScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar) {
    HandleVScroll(nSBCode, nPos);
    CView::OnVScroll(nSBCode, nPos, pScrollBar);
}

void CViewTable::OnHScroll(UINT nSBCode, UINT nPos, CWnd*) { HandleHScroll(nSBCode, nPos); }

BOOL CViewTable::OnMouseWheel(UINT, short zDelta, CPoint) { return HandleMouseWheel(zDelta); }

CRect CViewTable::HostClientRect() const {
    CRect r(0, 0, 0, 0);
    if (GetSafeHwnd()) GetClientRect(&r);
    return r;
}

BOOL CViewTable::HostHasFocus() const {
    return GetSafeHwnd() && CWnd::GetFocus() == static_cast<const CWnd*>(this);
}

void CViewTable::HostSetVScrollPos(int pos) {
    // Stored even without a window, so that HostShowVScrollBar can apply it later.
    m_nVScrollPos = pos;
    if (GetSafeHwnd()) SetScrollPos(SB_VERT, pos);
}

void CViewTable::HostShowVScrollBar(int min, int max) {
    if (!GetSafeHwnd()) return;
    SetScrollRange(SB_VERT, min, max, FALSE);
    SetScrollPos(SB_VERT, m_nVScrollPos);
    ShowScrollBar(SB_VERT, TRUE);
}

int CViewTable::HostHScrollPos() const {
    // Without a bar, position and limit are both 1, so a step in HandleHScroll stays at 1.
    return GetScrollBarWidget(SB_HORZ) ? GetScrollPos(SB_HORZ) : 1;
}

int CViewTable::HostHScrollLimit() const {
    if (!GetScrollBarWidget(SB_HORZ)) return 1;
    int lo = 0, hi = 0;
    GetScrollRange(SB_HORZ, &lo, &hi);
    return hi;
}

void CViewTable::HostSetHScrollPos(int pos) {
    // A horizontal bar exists only when a derived view gave it a range.
    if (GetScrollBarWidget(SB_HORZ)) SetScrollPos(SB_HORZ, pos);
}

int CViewTable::HostWheelScrollLines() const {
    // The style hints need an application object; on -1 the grid falls back to its own default.
    return QCoreApplication::instance() ? QGuiApplication::styleHints()->wheelScrollLines() : -1;
}

CDC* CViewTable::HostGetDC() {
    // Outside a paint the window cannot be drawn on: the grid invalidates the rows instead.
    if (!GetSafeHwnd() || GetPaintPainter() == nullptr) return nullptr;
    CDC* pDC = GetDC();
    // Gives the context the same preparation as a paint. The caller hands it back with
    // HostReleaseDC.
    if (pDC) OnPrepareDC(pDC);
    return pDC;
}
