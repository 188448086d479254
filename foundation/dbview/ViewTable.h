#pragma once
// The recordset grid as a framework view: window messages go to the grid's handlers, and the
// grid reaches the window through its host operations.
#include "afxwin.h"
#include "dbview/ViewTableCore.h"

class CViewTable : public CView, public CViewTableCore {
    DECLARE_DYNCREATE(CViewTable)
public:
    CViewTable() = default;

    void OnInitialUpdate() override;
    void OnDraw(CDC* pDC) override;
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnRButtonDown(UINT nFlags, CPoint point) override;
    void OnLButtonDblClk(UINT nFlags, CPoint point) override;
    void OnSetFocus(CWnd* pOldWnd) override;
    void OnKillFocus(CWnd* pNewWnd) override;

    // Position of the three-position vertical scroll box (1 top, 2 middle, 3 bottom).
    int GetVScrollBoxPos() const { return m_nVScrollPos; }

protected:
    CRect HostClientRect() const override;
    BOOL HostHasFocus() const override;
    void HostSetFocus() override { SetFocus(); }
    void HostInvalidate(BOOL bErase) override { Invalidate(bErase); }
    void HostInvalidateRect(const CRect& rect, BOOL bErase) override { InvalidateRect(&rect, bErase); }
    void HostSetVScrollPos(int pos) override { m_nVScrollPos = pos; }
    CDC* HostGetDC() override;
    void HostReleaseDC(CDC* pDC) override { ReleaseDC(pDC); }

private:
    int m_nVScrollPos = 1;
};
