#pragma once
// Paging, selection and navigation of a grid that shows a recordset one page at a time. The
// window that hosts it supplies the client area, focus, scroll bars and a device context for
// direct painting through the Host operations; derived views paint rows and handle Edit and Add.
#include "afx.h"
#include "afx/geometry.h"
#include "afxdao.h"
#include "ui/dc.h"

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
    virtual void DisplayRecord(CDC* /*pDC*/, int /*y*/) {}
    virtual void LineDown();
    virtual void LineUp();
    virtual void Delete(int confirm);
    virtual int ConfirmDeleteDlg();
    virtual void PageUp();
    virtual void PageDown();
    virtual void Edit() {}
    virtual void Add() {}
    virtual void DrawHeader(CDC* pDC, int& y);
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
    void PaintTable(CDC* pDC);
    BOOL HandleKeyDown(UINT nChar, BOOL bCtrl, BOOL bShift);  // TRUE when handled
    BOOL HandleButtonDown(BOOL bLeft, CPoint point);          // both buttons count as handled
    void HandleDblClk(CPoint point);
    void HandleVScroll(UINT nSBCode, UINT nPos);
    void HandleHScroll(UINT nSBCode, UINT nPos);
    BOOL HandleMouseWheel(short zDelta);
    void FocusGained() { HostInvalidate(TRUE); }
    void FocusLost() { HostInvalidateRect(m_rectSel, TRUE); }
    void InitialUpdateTable() { HostShowVScrollBar(1, 3); }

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
    CFont m_font;  // selected for painting when it holds a font
    COleVariant m_varTop;
    int m_nTopRow = 0;
    BOOL m_bBorder = TRUE;
    int m_nWheelDelta = 0;
    int m_nDrawRow = 0;    // 1-based number of the row being drawn
    int m_nAnchorRow = 0;  // free for the derived view

protected:
    // Host operations: the window that shows the grid.
    virtual CRect HostClientRect() const { return CRect(0, 0, 0, 0); }
    virtual BOOL HostHasFocus() const { return FALSE; }
    virtual void HostSetFocus() {}
    virtual void HostInvalidate(BOOL /*bErase*/) {}
    virtual void HostInvalidateRect(const CRect& /*rect*/, BOOL /*bErase*/) {}
    virtual void HostSetVScrollPos(int /*pos*/) {}
    virtual void HostShowVScrollBar(int /*min*/, int /*max*/) {}
    virtual int HostHScrollPos() const { return 1; }
    virtual int HostHScrollLimit() const { return 1; }
    virtual void HostSetHScrollPos(int /*pos*/) {}
    // Lines a wheel notch scrolls; negative when the setting cannot be read.
    virtual int HostWheelScrollLines() const { return 3; }
    // A device context on the window, prepared for painting, for direct drawing; or null.
    virtual CDC* HostGetDC() { return nullptr; }
    virtual void HostReleaseDC(CDC* /*pDC*/) {}

private:
    BOOL CanNavigate() const { return IsRecordsetValid() && !IsRecordsetEmpty(); }
    void MarkRow(CDC* pDC, const CRect& rect);
    void Guarded(void (CViewTableCore::*fn)());
};
