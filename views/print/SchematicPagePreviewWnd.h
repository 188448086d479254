// A small drawing of a sheet: margins, gutter, header and footer areas, border, page number
// mark, simulated text lines and the user watermark, which the print settings dialogs embed and
// redraw while the user types. The drawing is kept in a memory bitmap and painted in one blit.
#pragma once

#include "afxwin.h"

class CSchematicPagePreviewWnd : public CStatic
{
    DECLARE_DYNAMIC(CSchematicPagePreviewWnd)
public:
    CSchematicPagePreviewWnd();
    ~CSchematicPagePreviewWnd() override;
    CSchematicPagePreviewWnd(const CSchematicPagePreviewWnd&) = delete;
    CSchematicPagePreviewWnd& operator=(const CSchematicPagePreviewWnd&) = delete;

    // A plain child window at rect (pixels of pParent).
    BOOL Create(const RECT& rect, CWnd* pParent, UINT nID);
    // Takes the place and id of the control nID of pParent (a static of the dialog's template),
    // which goes away.
    BOOL CreateInPlaceOf(UINT nID, CWnd* pParent);

    // Once the window exists and the paper fields are set: a paper of 0 is the default printer's.
    void Init();
    // Draws the fields into the memory bitmap; the host invalidates the window after.
    void Refresh();

    // The paper of the default printer in inches (portrait unless it is turned): the sizes of
    // the usual paper codes; 8.5 x 11 without a printer or for a paper code not known here.
    static void GetDefaultPaperSize(float& fWidth, float& fHeight);

    int m_bShowWatermark = 0;
    CString m_strWatermark;
    int m_nWatermarkOrientation = 0;
    int m_nWatermarkShade = 0;
    int m_nWatermarkSize = 0;
    int m_bShowMargins = 0;
    float m_fTopMargin = 0;
    float m_fBottomMargin = 0;
    float m_fLeftMargin = 0;
    float m_fRightMargin = 0;
    int m_bShowGutter = 0;
    float m_fGutter = 0;
    int m_nGutterType = 0;
    int m_bShowHeader = 0;
    int m_bShowFooter = 0;
    float m_fFooterBottom = 0;
    float m_fFooterTop = 0;
    float m_fHeaderTop = 0;
    float m_fHeaderBottom = 0;
    int m_bPortrait = 1;
    int m_bShowBorder = 0;
    int m_nBorderStyle = 0;
    float m_fBorderLeft = 0;
    float m_fBorderRight = 0;
    float m_fBorderTop = 0;
    float m_fBorderBottom = 0;
    COLORREF m_crBorder = 0;
    int m_bShowPageNumber = 0;
    int m_nPageNumberXFrom = 0;
    float m_fPageNumberX = 0;
    float m_fPageNumberY = 0;
    int m_bShowTextLines = 0;
    float m_fPaperWidth = 0;
    float m_fPaperHeight = 0;
    int m_nColumns = 1;
    CDC* m_pMemDC = nullptr;
    CBitmap m_bitmap;
    CBitmap* m_pOldBitmap = nullptr;
    float m_fScale = 0;
    CRect m_rectPage;
    CRect m_rectGutter;
    CRect m_rectLeftMargin;
    CRect m_rectRightMargin;
    CRect m_rectTopMargin;
    CRect m_rectBottomMargin;
    CRect m_rectText;
    CRect m_rectHeader;
    CRect m_rectFooter;
    CRect m_rectBorder;
    CRect m_rectPageNumber;

protected:
    // The areas of the fields for the window's client size.
    void CalculateRects();
    int CreateUserWatermarkFont(CFont& font);
    CRect GetUserWatermarkRect();
    void DrawUserWatermark();
    void OnPaint() override;
    void OnDestroy() override;

private:
    // Drawn only when the area, moved onto the sheet, is not empty and lies inside it.
    bool InsideSheet(const CRect& rectArea) const;
    void ReleaseMemDC();
    CBitmap m_bmpHeaderPattern;
};
