#include "dbview/ViewTable.h"

#include <QGuiApplication>

IMPLEMENT_DYNCREATE(CViewTable, CView)

void CViewTable::OnInitialUpdate() {
    CView::OnInitialUpdate();
    InitialUpdateTable();
}

void CViewTable::OnDraw(CDC* pDC) { PaintTable(pDC); }

void CViewTable::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
    // Key messages carry no modifier state; ask for it as the key arrives.
    const Qt::KeyboardModifiers mods = QGuiApplication::queryKeyboardModifiers();
    if (!HandleKeyDown(nChar, (mods & Qt::ControlModifier) ? TRUE : FALSE, (mods & Qt::ShiftModifier) ? TRUE : FALSE))
        CView::OnKeyDown(nChar, nRepCnt, nFlags);
}

void CViewTable::OnLButtonDown(UINT, CPoint point) { HandleButtonDown(TRUE, point); }

void CViewTable::OnRButtonDown(UINT, CPoint point) { HandleButtonDown(FALSE, point); }

void CViewTable::OnLButtonDblClk(UINT nFlags, CPoint point) {
    HandleDblClk(point);
    CView::OnLButtonDblClk(nFlags, point);
}

void CViewTable::OnSetFocus(CWnd* pOldWnd) {
    CView::OnSetFocus(pOldWnd);
    FocusGained();
}

void CViewTable::OnKillFocus(CWnd* pNewWnd) {
    CView::OnKillFocus(pNewWnd);
    FocusLost();
}

CRect CViewTable::HostClientRect() const {
    CRect r(0, 0, 0, 0);
    if (GetSafeHwnd()) GetClientRect(&r);
    return r;
}

BOOL CViewTable::HostHasFocus() const {
    return GetSafeHwnd() && CWnd::GetFocus() == static_cast<const CWnd*>(this);
}

CDC* CViewTable::HostGetDC() {
    if (!GetSafeHwnd()) return nullptr;
    CDC* pDC = GetDC();
    if (pDC) OnPrepareDC(pDC);
    return pDC;
}
