/*
 * Turns page settings given in inches into a scaled picture of one sheet. Create or
 * CreateInPlaceOf makes the window, Init settles the paper size and builds the memory bitmap, and
 * Refresh may then be called whenever the public fields change. Refresh has CalculateRects turn
 * the fields into pixel rectangles and paints them back to front into the bitmap, which OnPaint
 * copies to the window. Apart from the page rectangle, the areas are stored relative to the
 * sheet's top left corner, so drawing code has to move them by that origin. The watermark alone is
 * drawn in twips; its helpers depend on the mapping mode that DrawUserWatermark sets.
 */
#include "print/SchematicPagePreviewWnd.h"
#include "print/Watermark.h"

#include "ui/printer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

IMPLEMENT_DYNAMIC(CSchematicPagePreviewWnd, CStatic)

namespace {

constexpr COLORREF kGrey = RGB(192, 192, 192);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);

struct PaperSize
{
    // Compared with the paper size code in the printer defaults.
    short nCode;
    float fWidth;
    float fHeight;
};

// Paper codes of the printer settings and their sizes in inches.
constexpr PaperSize kPapers[] = {
    {1, 8.5f, 11.0f},      // letter
    {5, 8.5f, 14.0f},      // legal
    {7, 7.25f, 10.5f},     // executive
    {9, 8.27f, 11.69f},    // A4
    {11, 5.83f, 8.27f},    // A5
    {12, 9.85f, 13.94f},   // B4
    {13, 7.17f, 10.12f},   // B5
    {14, 8.5f, 13.0f},     // folio
    {19, 3.875f, 8.875f},  // envelope #9
    {20, 4.125f, 9.5f},    // envelope #10
    {27, 4.33f, 8.66f},    // envelope DL
    {28, 6.38f, 9.02f},    // envelope C5
    {34, 6.93f, 9.84f},    // envelope B5
    {37, 3.875f, 7.5f},    // envelope monarch
};

// The 8 x 8 pattern of the header and footer areas: a sparse grey dot grid (a set bit is white).
const WORD kHeaderPattern[8] = {0x7700, 0xFF00, 0xDD00, 0xFF00, 0x7700, 0xFF00, 0xDD00, 0xFF00};

// Works on a copy, so the stored area stays relative to the sheet and can be moved again on the
// next drawing.
CRect Moved(CRect r, const CPoint& origin)
{
    r.OffsetRect(origin);
    return r;
}

// A rectangle with corners rounded by an ellipse of nW x nH, as a polygon.
void RoundRectangle(CDC* pDC, const CRect& r, int nW, int nH)
{
    // The radii stop at half the rectangle, so opposite corners cannot overlap: an ellipse of 40
    // on a rectangle 30 wide gives rx = 15, not 20.
    const double rx = std::min(nW / 2.0, r.Width() / 2.0), ry = std::min(nH / 2.0, r.Height() / 2.0);
    // The centres run top right, top left, bottom left, bottom right, to match angles that start
    // at 0, 90, 180 and 270 degrees.
    const double cx[4] = {r.right - rx, r.left + rx, r.left + rx, r.right - rx};
    const double cy[4] = {r.top + ry, r.top + ry, r.bottom - ry, r.bottom - ry};
    POINT pts[4 * 9];
    int n = 0;
    for (int corner = 0; corner < 4; ++corner)
        for (int i = 0; i <= 8; ++i)
        {
            // Nine points per corner lie 11.25 degrees apart. The sine is subtracted below because
            // pixel rows grow downwards, and Polygon joins one corner's last point to the next
            // corner's first, which makes the straight sides.
            const double a = (corner * 90 + i * 90 / 8.0) * 3.14159265358979 / 180;
            pts[n++] = {static_cast<LONG>(std::lround(cx[corner] + rx * std::cos(a))),
                        static_cast<LONG>(std::lround(cy[corner] - ry * std::sin(a)))};
        }
    pDC->Polygon(pts, n);
}

}  // namespace

CSchematicPagePreviewWnd::CSchematicPagePreviewWnd()
{
    BYTE bits[16];
    for (int i = 0; i < 8; ++i)
    {
        // Rows of a monochrome bitmap are padded to 16 bits, so each takes two bytes: the pattern
        // is the high byte (0x7700 gives 0x77) and the second byte is padding.
        bits[2 * i] = static_cast<BYTE>(kHeaderPattern[i] >> 8);
        bits[2 * i + 1] = 0;
    }
    m_bmpHeaderPattern.CreateBitmap(8, 8, 1, 1, bits);
}

CSchematicPagePreviewWnd::~CSchematicPagePreviewWnd()
{
    // Does nothing when OnDestroy has already released the memory DC.
    ReleaseMemDC();
}

BOOL CSchematicPagePreviewWnd::Create(const RECT& rect, CWnd* pParent, UINT nID)
{
    return CWnd::Create(nullptr, "", WS_CHILD | WS_VISIBLE, rect, pParent, nID);
}

BOOL CSchematicPagePreviewWnd::CreateInPlaceOf(UINT nID, CWnd* pParent)
{
    // Without a parent, or without a control of that id, nothing is created and the result is
    // FALSE.
    CWnd* pPlaceholder = pParent ? pParent->GetDlgItem(static_cast<int>(nID)) : nullptr;
    if (pPlaceholder == nullptr)
        return FALSE;
    // The position has to be read before the placeholder is destroyed, and turned from screen into
    // parent coordinates for Create.
    CRect rect;
    pPlaceholder->GetWindowRect(&rect);
    pParent->ScreenToClient(&rect);
    pPlaceholder->DestroyWindow();
    return Create(rect, pParent, nID);
}

void CSchematicPagePreviewWnd::GetDefaultPaperSize(float& fWidth, float& fHeight)
{
    // Set first, so that the early return and an unmatched paper code both leave this size.
    fWidth = 8.5f;
    fHeight = 11.0f;
    AFX_PRINTER_DEFAULTS printer;
    if (!AfxGetPrinterDeviceDefaults(printer))
        return;
    for (const PaperSize& p : kPapers)
        if (p.nCode == printer.nPaperSize)
        {
            fWidth = p.fWidth;
            fHeight = p.fHeight;
        }
    // Applied after the lookup, so the fallback size is turned as well: A4 comes out as 11.69 x
    // 8.27.
    if (printer.nOrientation == DMORIENT_LANDSCAPE)
        std::swap(fWidth, fHeight);
}

void CSchematicPagePreviewWnd::Init()
{
    // One missing dimension is enough to replace both.
    if (m_fPaperWidth == 0 || m_fPaperHeight == 0)
    {
        // For a landscape sheet the two fields are passed in exchanged order, so a printer set to
        // upright letter paper gives a width of 11 and a height of 8.5.
        if (m_bPortrait)
            GetDefaultPaperSize(m_fPaperWidth, m_fPaperHeight);
        else
            GetDefaultPaperSize(m_fPaperHeight, m_fPaperWidth);
    }
    CalculateRects();
    // The old DC must let go of m_bitmap before DeleteObject below, since a bitmap still selected
    // into a DC cannot be deleted. That makes Init callable again; it is also the one place where
    // the bitmap takes the client size, so a resized window needs it.
    ReleaseMemDC();
    CRect client;
    GetClientRect(&client);
    CClientDC dc(this);
    m_pMemDC = new CDC;
    m_pMemDC->CreateCompatibleDC(&dc);
    m_bitmap.DeleteObject();
    // Made from the window's DC, because a new memory DC holds a monochrome bitmap and would yield
    // another one. The minimum of 1 covers an empty client area.
    m_bitmap.CreateCompatibleBitmap(&dc, std::max<LONG>(client.Width(), 1), std::max<LONG>(client.Height(), 1));
    m_pOldBitmap = m_pMemDC->SelectObject(&m_bitmap);
}

void CSchematicPagePreviewWnd::ReleaseMemDC()
{
    if (m_pMemDC == nullptr)
        return;
    // Putting the original bitmap back frees m_bitmap from the DC before the DC goes.
    m_pMemDC->SelectObject(m_pOldBitmap);
    delete m_pMemDC;
    m_pMemDC = nullptr;
    m_pOldBitmap = nullptr;
}

void CSchematicPagePreviewWnd::CalculateRects()
{
    CRect client;
    GetClientRect(&client);
    CRect inset = client;
    inset.DeflateRect(5, 5);
    const int aw = inset.Width();
    const int ah = inset.Height();
    // With no paper or no room every area is emptied, and Refresh stops after the grey background.
    if (m_fPaperWidth <= 0 || m_fPaperHeight <= 0 || aw <= 0 || ah <= 0)
    {
        m_fScale = 0;
        m_rectPage.SetRectEmpty();
        m_rectGutter = m_rectLeftMargin = m_rectRightMargin = m_rectTopMargin = m_rectBottomMargin = CRect();
        m_rectText = m_rectHeader = m_rectFooter = m_rectBorder = m_rectPageNumber = CRect();
        return;
    }
    // The tighter direction decides the scale. Letter paper in an inset of 180 x 240 pixels gives
    // min(240 / 11, 180 / 8.5) = 21.2 pixels to the inch; the drawn height is then about 233, and
    // dy = 3 centres the sheet.
    const float s = std::min(static_cast<float>(ah) / m_fPaperHeight, static_cast<float>(aw) / m_fPaperWidth);
    m_fScale = s;
    const int dx = static_cast<int>((aw - m_fPaperWidth * s) / 2);
    const int dy = static_cast<int>((ah - m_fPaperHeight * s) / 2);
    m_rectPage.SetRect(inset.left + dx, inset.top + dy, inset.right - dx, inset.bottom - dy);
    const int W = m_rectPage.Width();
    const int H = m_rectPage.Height();
    const int g = static_cast<int>(m_fGutter * s);
    const int ml = static_cast<int>(s * m_fLeftMargin);
    const int mr = static_cast<int>(s * m_fRightMargin);
    const int mt = static_cast<int>(s * m_fTopMargin);
    const int mb = static_cast<int>(s * m_fBottomMargin);
    const int bl = static_cast<int>(s * m_fBorderLeft);
    const int br = static_cast<int>(s * m_fBorderRight);
    const int bt = static_cast<int>(s * m_fBorderTop);
    const int bb = static_cast<int>(s * m_fBorderBottom);
    // Type 0 puts the gutter along the left edge and moves the left margin right by it; any other
    // type puts it along the top and moves the top margin down.
    if (m_nGutterType == 0)
    {
        m_rectGutter.SetRect(0, 0, g, H);
        m_rectLeftMargin.SetRect(g, 0, ml + g, H);
        m_rectRightMargin.SetRect(W - mr, 0, W, H);
        m_rectTopMargin.SetRect(g, 0, W, mt);
        m_rectBottomMargin.SetRect(g, H - mb, W, H);
        m_rectBorder.SetRect(bl + g, bt, g + W - br, H - bb);
    }
    else
    {
        m_rectGutter.SetRect(0, 0, W, g);
        m_rectLeftMargin.SetRect(0, g, ml, H);
        m_rectRightMargin.SetRect(W - mr, g, W, H);
        m_rectTopMargin.SetRect(0, g, W, mt + g);
        m_rectBottomMargin.SetRect(0, H - mb, W, H);
        m_rectBorder.SetRect(bl, bt + g, W - br, H - bb);
    }
    // Header and footer run between the side margins. Their tops and bottoms are all distances
    // from the top edge of the sheet, the footer's too.
    m_rectHeader.SetRect(m_rectLeftMargin.right, static_cast<int>(s * m_fHeaderTop), m_rectRightMargin.left,
                         static_cast<int>(s * m_fHeaderBottom));
    m_rectFooter.SetRect(m_rectLeftMargin.right, static_cast<int>(s * m_fFooterTop), m_rectRightMargin.left,
                         static_cast<int>(s * m_fFooterBottom));
    // Kept one pixel inside the margin lines on each side.
    m_rectText.SetRect(m_rectLeftMargin.right + 1, m_rectTopMargin.bottom + 1, m_rectRightMargin.left - 1,
                       m_rectBottomMargin.top - 1);
    // With 1 the distance counts from the sheet's left edge, otherwise the gutter is added to it.
    // The mark is a square of 5 pixels whatever the scale.
    const int x = m_nPageNumberXFrom == 1 ? static_cast<int>(s * m_fPageNumberX)
                                          : static_cast<int>(s * (m_fGutter + m_fPageNumberX));
    const int y = static_cast<int>(s * m_fPageNumberY);
    m_rectPageNumber.SetRect(x, y, x + 5, y + 5);
}

bool CSchematicPagePreviewWnd::InsideSheet(const CRect& rectArea) const
{
    // An area of no width or height fails the test, so a margin of 0 gets no line and a gutter of
    // 0 no hatching.
    const CRect r = Moved(rectArea, m_rectPage.TopLeft());
    return !r.IsRectEmpty() && r.left >= m_rectPage.left && r.top >= m_rectPage.top && r.right <= m_rectPage.right &&
           r.bottom <= m_rectPage.bottom;
}

void CSchematicPagePreviewWnd::Refresh()
{
    // Before Init there is nothing to draw on, so early calls from a host do nothing.
    if (m_pMemDC == nullptr)
        return;
    CalculateRects();
    CDC* pDC = m_pMemDC;
    CRect client;
    GetClientRect(&client);
    pDC->FillSolidRect(&client, kGrey);
    if (m_rectPage.IsRectEmpty())
        return;
    const CPoint origin = m_rectPage.TopLeft();
    // Drawn before the sheet, which then leaves only a strip of 2 pixels visible at the right and
    // bottom.
    CRect shadow = m_rectPage;
    shadow.OffsetRect(2, 2);
    pDC->FillSolidRect(&shadow, kBlack);

    CPen penBlack(PS_SOLID, 1, kBlack);
    CBrush brushWhite(kWhite);
    CPen* pOldPen = pDC->SelectObject(&penBlack);
    CBrush* pOldBrush = pDC->SelectObject(&brushWhite);
    pDC->Rectangle(&m_rectPage);
    // Comes straight after the blank sheet, so everything drawn later lies over the watermark.
    DrawUserWatermark();

    if (m_bShowGutter && InsideSheet(m_rectGutter))
    {
        CBrush hatch(HS_DIAGCROSS, kGrey);
        pDC->SelectObject(&hatch);
        pDC->Rectangle(Moved(m_rectGutter, origin));
        // The hatch brush ends with this block, so it must be out of the DC by then.
        pDC->SelectObject(&brushWhite);
    }

    // Border: around the text area in black when a header or footer is shown.
    CPen penBorder(PS_SOLID, 1, m_crBorder);
    pDC->SelectObject(&penBorder);
    // Keeps the gaps of the dashed and dotted pens below from being filled with the background
    // colour.
    const int nOldBkMode = pDC->SetBkMode(TRANSPARENT);
    // This rectangle also limits the text lines further down, whether or not the border is shown.
    CRect border = m_rectBorder;
    if (m_bShowBorder)
    {
        if (m_bShowHeader || m_bShowFooter)
        {
            border = m_rectText;
            pDC->SelectObject(&penBlack);
        }
        const CRect b = Moved(border, origin);
        CBrush* pBrushBefore = pDC->SelectObject(&brushWhite);
        switch (m_nBorderStyle)
        {
        case 0:
            pDC->Rectangle(&b);
            break;
        case 1:
            RoundRectangle(pDC, b, 40, 40);
            break;
        case 2:
            // Style 2 has no box: a double line on the left, 2 pixels apart, and a single one on
            // the right.
            for (int x : {b.left, b.left + 2, b.right})
            {
                pDC->MoveTo(x, b.top);
                pDC->LineTo(x, b.bottom);
            }
            break;
        case 3:
            pDC->Rectangle(&b);
            pDC->MoveTo(b.left + 5, b.top);
            pDC->LineTo(b.left + 5, b.bottom);
            break;
        default:
            break;
        }
        pDC->SelectObject(pBrushBefore);
    }

    if (m_bShowPageNumber && InsideSheet(m_rectPageNumber))
        pDC->FillSolidRect(Moved(m_rectPageNumber, origin), kRed);

    if (m_bShowTextLines)
    {
        CRect area = m_rectText;
        area.left = std::max(m_rectText.left, border.left) + 5;
        area.top = std::max(m_rectText.top, border.top) + 3;
        area.right = std::min(m_rectText.right, border.right) - 5;
        area.bottom = std::min(m_rectText.bottom, border.bottom) - 3;
        if (InsideSheet(area))
        {
            const CRect a = Moved(area, origin);
            pDC->SelectObject(&penBlack);
            pDC->SelectObject(&brushWhite);
            if (!m_bShowBorder)
                pDC->FillSolidRect(&a, kWhite);
            // A column count of 0 or less is taken as 1, which also keeps the division below
            // valid.
            const int nColumns = std::max(m_nColumns, 1);
            const int colWidth = a.Width() / nColumns;
            // A tenth of the whole text width, not of one column.
            const int indent = a.Width() / 10;
            for (int i = 0;; ++i)
            {
                // Lines are 4 pixels apart with 2 more after every fourth, giving offsets 0, 4, 8,
                // 12, 18, 22. The first line of each group of four is indented, which makes the
                // groups look like paragraphs.
                const int offset = 4 * i + 2 * (i / 4);
                if (offset >= a.Height())
                    break;
                const int lineIndent = i % 4 == 0 ? indent : 0;
                for (int c = 0; c < nColumns; ++c)
                {
                    const int left = a.left + c * colWidth;
                    pDC->MoveTo(left + lineIndent + 1, a.top + offset);
                    pDC->LineTo(left + colWidth - 1, a.top + offset);
                }
            }
        }
    }

    if (m_bShowHeader || m_bShowFooter)
    {
        CPen penDash(PS_DASH, 1, kBlack);
        CBrush pattern;
        pattern.CreatePatternBrush(&m_bmpHeaderPattern);
        pDC->SelectObject(&penDash);
        pDC->SelectObject(&pattern);
        if (m_bShowHeader && InsideSheet(m_rectHeader))
            pDC->Rectangle(Moved(m_rectHeader, origin));
        if (m_bShowFooter && InsideSheet(m_rectFooter))
            pDC->Rectangle(Moved(m_rectFooter, origin));
        // Takes the pattern brush and the dashed pen out of the DC before the block deletes them.
        pDC->SelectObject(&brushWhite);
        pDC->SelectObject(&penBlack);
    }

    if (m_bShowMargins)
    {
        CPen penDot(PS_DOT, 1, kGrey);
        pDC->SelectObject(&brushWhite);
        pDC->SelectObject(&penDot);
        // Coordinates are relative to the sheet. The area only decides whether the line is drawn,
        // and each call below passes the inner edge of its margin.
        auto line = [&](const CRect& area, int x1, int y1, int x2, int y2) {
            if (!InsideSheet(area))
                return;
            pDC->MoveTo(origin.x + x1, origin.y + y1);
            pDC->LineTo(origin.x + x2, origin.y + y2);
        };
        line(m_rectLeftMargin, m_rectLeftMargin.right, m_rectLeftMargin.top, m_rectLeftMargin.right,
             m_rectLeftMargin.bottom);
        line(m_rectRightMargin, m_rectRightMargin.left, m_rectRightMargin.top, m_rectRightMargin.left,
             m_rectRightMargin.bottom);
        line(m_rectTopMargin, m_rectTopMargin.left, m_rectTopMargin.bottom, m_rectTopMargin.right,
             m_rectTopMargin.bottom);
        line(m_rectBottomMargin, m_rectBottomMargin.left, m_rectBottomMargin.top, m_rectBottomMargin.right,
             m_rectBottomMargin.top);
    }
    pDC->SetBkMode(nOldBkMode);
    // The DC outlives the pens and brushes of this method, so it gets its own back.
    pDC->SelectObject(pOldPen);
    pDC->SelectObject(pOldBrush);
}

int CSchematicPagePreviewWnd::CreateUserWatermarkFont(CFont& font)
{
    // The memory DC must be in MM_TWIPS here, so that DPtoLP turns the sheet's pixels into twips
    // for the font size.
    CSize size(m_rectPage.Width(), 0);
    m_pMemDC->DPtoLP(&size);
    LOGFONT lf = TessWatermarkLogFont(m_nWatermarkSize, m_nWatermarkOrientation, std::abs(size.cx));
    // As on the printed sheet: smaller where the text would not fit the page.
    CSize room(m_rectPage.Width(), m_rectPage.Height());
    m_pMemDC->DPtoLP(&room);
    lf = TessWatermarkFittedFont(m_pMemDC, m_strWatermark, lf, m_nWatermarkOrientation, room);
    return font.CreateFontIndirect(&lf);
}

CRect CSchematicPagePreviewWnd::GetUserWatermarkRect()
{
    CPoint corners[2] = {m_rectPage.TopLeft(), m_rectPage.BottomRight()};
    m_pMemDC->DPtoLP(corners, 2);
    // Measured with the font selected at that moment, so the watermark font has to be in the DC
    // before this is called.
    const CSize text = m_pMemDC->GetTextExtent(m_strWatermark);
    return TessWatermarkRect(m_nWatermarkOrientation, CRect(corners[0], corners[1]), text);
}

void CSchematicPagePreviewWnd::DrawUserWatermark()
{
    if (!m_bShowWatermark || m_strWatermark.IsEmpty() || m_pMemDC == nullptr)
        return;
    CDC* pDC = m_pMemDC;
    // The mapping mode is put back at the end because the rest of Refresh draws in pixels.
    const int nOldMap = pDC->SetMapMode(MM_TWIPS);
    const UINT nOldAlign = pDC->SetTextAlign(TA_BASELINE);
    const int nOldBk = pDC->SetBkMode(TRANSPARENT);
    CFont font;
    if (CreateUserWatermarkFont(font))
    {
        CFont* pOldFont = pDC->SelectObject(&font);
        CRect rect = GetUserWatermarkRect();
        const COLORREF crOld = pDC->SetTextColor(TessWatermarkGrey(m_nWatermarkShade));
        pDC->DrawText(m_strWatermark, &rect, DT_SINGLELINE | DT_NOCLIP);
        pDC->SetTextColor(crOld);
        // The font must leave the DC before DeleteObject can free it.
        pDC->SelectObject(pOldFont);
        font.DeleteObject();
    }
    pDC->SetBkMode(nOldBk);
    pDC->SetTextAlign(nOldAlign);
    pDC->SetMapMode(nOldMap);
}

void CSchematicPagePreviewWnd::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    // Nothing is computed while painting: changed fields show up only after Refresh, and until
    // Init has run the window is plain grey.
    if (m_pMemDC)
        dc.BitBlt(0, 0, client.Width(), client.Height(), m_pMemDC, 0, 0, SRCCOPY);
    else
        dc.FillSolidRect(&client, kGrey);
}

void CSchematicPagePreviewWnd::OnDestroy()
{
    CStatic::OnDestroy();
    ReleaseMemDC();
}
