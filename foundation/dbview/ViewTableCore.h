#pragma once
// Paging, selection and navigation of a grid that shows a recordset one page at a time. The
// window that hosts it supplies the client area, focus, scroll bars and drawing surface by
// overriding the host operations; derived views paint rows and handle Edit and Add.
#include "afx.h"
#include "afx/geometry.h"
#include "afxdao.h"

// The drawing calls the grid makes; implemented over the window's device context.
class ITableDC {
public:
    virtual ~ITableDC() = default;
    // Height plus external leading of the selected font.
    virtual int GetRowHeight() = 0;
    virtual void TextOut(int x, int y, const CString& text) = 0;
    virtual void FillSolidRect(const CRect& rect, COLORREF color) = 0;
    virtual void InvertRect(const CRect& rect) = 0;
    virtual void DrawFocusRect(const CRect& rect) = 0;
    virtual void DrawSunkenEdge(const CRect& rect) = 0;
    virtual void Line(int x1, int y1, int x2, int y2) = 0;
};

namespace tessview {
// Virtual-key and scroll codes of the handlers.
enum : UINT {
    kVkSpace = 0x20, kVkPrior = 0x21, kVkNext = 0x22, kVkEnd = 0x23, kVkHome = 0x24, kVkUp = 0x26, kVkDown = 0x28,
    kVkInsert = 0x2D, kVkDelete = 0x2E
};
enum : UINT {
    kSbLineUp = 0, kSbLineDown = 1, kSbPageUp = 2, kSbPageDown = 3, kSbThumbPosition = 4, kSbThumbTrack = 5,
    kSbTop = 6, kSbBottom = 7, kSbEndScroll = 8
};
}  // namespace tessview

class CViewTableCore {
public:
    CViewTableCore() = default;
    virtual ~CViewTableCore() = default;

    // Operations a derived view overrides.
    virtual void DisplayRecord(ITableDC* /*pDC*/, int /*y*/) {}
    virtual void LineDown();
    virtual void LineUp();
    virtual void Delete(int confirm);
    virtual int ConfirmDeleteDlg();
    virtual void PageUp();
    virtual void PageDown();
    virtual void Edit() {}
    virtual void Add() {}
    virtual void DrawHeader(ITableDC* pDC, int& y);
    virtual void OnHeaderLButtonDown(int /*x*/) {}
    virtual void PreMouseSelection() {}
    virtual void PostMouseSelection() {}
    virtual void PreUpArrow() {}
    virtual void PreDownArrow() {}

    BOOL IsRecordsetValid() const;
    BOOL IsRecordsetEmpty() const;
    void Top();
    void Bottom();
    void Scroll(int n);
    void MoveSelection(int n);

    // Handlers the window forwards.
    void OnDraw(ITableDC* pDC);
    BOOL OnKeyDown(UINT nChar, BOOL bCtrl, BOOL bShift);  // TRUE when handled
    BOOL OnButtonDown(BOOL bLeft, CPoint point);          // both buttons count as handled
    void OnLButtonDblClk(CPoint point);
    void OnVScroll(UINT nSBCode, UINT nPos);
    void OnHScroll(UINT nSBCode, UINT nPos);
    BOOL OnMouseWheel(short zDelta);
    void OnSetFocus() { Invalidate(TRUE); }
    void OnKillFocus() { InvalidateRect(m_rectSel, TRUE); }
    void OnInitialUpdate() { ShowVScrollBar(1, 3); }

    // The row rectangle of page row i.
    CRect RowRect(int i) const;

    BOOL m_bShowHeader = FALSE;
    int m_nRowHeight = 0;
    int m_nHeaderHeight = 0;
    COleVariant m_varBottom;
    CRect m_rectSel;
    CDaoRecordset* m_pSet = nullptr;
    int m_nSel = 0;
    int m_nRowsPerPage = 0;
    int m_nRowsShown = 0;
    COleVariant m_varTop;
    int m_nTopRow = 0;
    BOOL m_bBorder = TRUE;
    int m_nWheelDelta = 0;
    int m_nDrawRow = 0;    // 1-based number of the row being drawn
    int m_nAnchorRow = 0;  // free for the derived view

protected:
    // Host operations: the window that shows the grid.
    virtual CRect GetClientRect() const { return CRect(0, 0, 0, 0); }
    virtual BOOL HasFocus() const { return FALSE; }
    virtual void SetFocus() {}
    virtual void Invalidate(BOOL /*bErase*/) {}
    virtual void InvalidateRect(const CRect& /*rect*/, BOOL /*bErase*/) {}
    virtual void SetVScrollPos(int /*pos*/) {}
    virtual void ShowVScrollBar(int /*min*/, int /*max*/) {}
    virtual int GetHScrollPos() const { return 1; }
    virtual int GetHScrollLimit() const { return 1; }
    virtual void SetHScrollPos(int /*pos*/) {}
    // Lines a wheel notch scrolls; negative when the setting cannot be read.
    virtual int GetWheelScrollLines() const { return 3; }
    // A drawing surface on the window for direct painting, or null.
    virtual ITableDC* GetWindowDC() { return nullptr; }
    virtual void ReleaseWindowDC(ITableDC* /*pDC*/) {}

private:
    BOOL CanNavigate() const { return IsRecordsetValid() && !IsRecordsetEmpty(); }
    void MarkRow(ITableDC* pDC, const CRect& rect);
    void Guarded(void (CViewTableCore::*fn)());
};
