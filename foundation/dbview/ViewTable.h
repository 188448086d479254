#pragma once
// The recordset grid as a framework view: window messages go to the grid's handlers, and the
// grid reaches the window through its host operations.
#include "afxwin.h"
#include "dbview/ViewTableCore.h"

class CViewTable : public CView, public CViewTableCore {
    DECLARE_DYNCREATE(CViewTable)
public:
    CViewTable() = default;

    // Key presses and mouse-button presses in the client area reach the grid before the window.
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void OnInitialUpdate() override;
    void OnDraw(CDC* pDC) override;
    void OnLButtonDblClk(UINT nFlags, CPoint point) override;
    void OnSetFocus(CWnd* pOldWnd) override;
    void OnKillFocus(CWnd* pNewWnd) override;
    void OnVScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar) override;
    void OnHScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar) override;
    BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) override;

    // Position of the three-position vertical scroll box (1 top, 2 middle, 3 bottom); the
    // window's vertical scroll bar shows it.
    int GetVScrollBoxPos() const { return m_nVScrollPos; }

protected:
    CRect HostClientRect() const override;
    BOOL HostHasFocus() const override;
    void HostSetFocus() override { SetFocus(); }
    void HostInvalidate(BOOL bErase) override { Invalidate(bErase); }
    void HostInvalidateRect(const CRect& rect, BOOL bErase) override { InvalidateRect(&rect, bErase); }
    void HostSetVScrollPos(int pos) override;
    void HostShowVScrollBar(int min, int max) override;
    int HostHScrollPos() const override;
    int HostHScrollLimit() const override;
    void HostSetHScrollPos(int pos) override;
    int HostWheelScrollLines() const override;
    CDC* HostGetDC() override;
    void HostReleaseDC(CDC* pDC) override { ReleaseDC(pDC); }

private:
    int m_nVScrollPos = 1;
};
