// The schematic page: its areas for a window size, the paper of the default printer, and what
// the memory bitmap shows (sheet, text lines, border, watermark).
#include "print/SchematicPagePreviewWnd.h"
#include "print/Watermark.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class CTestPreview : public CSchematicPagePreviewWnd
{
public:
    using CSchematicPagePreviewWnd::CalculateRects;
    COLORREF Pixel(int x, int y) const
    {
        const QRgb c = const_cast<CBitmap&>(m_bitmap).GetImage().pixel(x, y);
        return RGB(qRed(c), qGreen(c), qBlue(c));
    }
};

struct PaperPrinter : IPrinterSource
{
    short nPaper = DMPAPER_LETTER;
    short nOrientation = DMORIENT_PORTRAIT;
    BOOL GetDefaults(AFX_PRINTER_DEFAULTS& out) override
    {
        out.strName = "Paper test printer";
        out.nPaperSize = nPaper;
        out.nOrientation = nOrientation;
        out.sizePaper = CSize(2550, 3300);
        return TRUE;
    }
};

struct SchematicPage : ::testing::Test
{
    CWnd host;
    CTestPreview preview;
    void SetUp() override
    {
        ASSERT_TRUE(host.Create(nullptr, "host", 0, CRect(0, 0, 400, 400), nullptr, 0));
        ASSERT_TRUE(preview.Create(CRect(0, 0, 200, 250), &host, 13779));
        preview.m_fPaperWidth = 8.5f;
        preview.m_fPaperHeight = 11.0f;
    }
    void TearDown() override { host.DestroyWindow(); }
};

}  // namespace

TEST_F(SchematicPage, LetterInTwoHundredByTwoHundredFifty)
{
    preview.m_bShowGutter = 1;
    preview.m_fGutter = 0.5f;
    preview.m_fLeftMargin = preview.m_fRightMargin = 1.0f;
    preview.m_fTopMargin = preview.m_fBottomMargin = 1.0f;
    preview.m_fBorderBottom = 0.5f;
    preview.Init();
    EXPECT_EQ(preview.m_rectPage, CRect(7, 5, 193, 245));
    EXPECT_FLOAT_EQ(preview.m_fScale, 240.0f / 11.0f);
    // Side gutter: 10 pixels at the left, the left margin after it.
    EXPECT_EQ(preview.m_rectGutter, CRect(0, 0, 10, 240));
    EXPECT_EQ(preview.m_rectLeftMargin, CRect(10, 0, 31, 240));
    EXPECT_EQ(preview.m_rectText, CRect(32, 22, 164, 218));
    // A top gutter: the border ends s x border bottom above the sheet's bottom edge.
    preview.m_nGutterType = 1;
    preview.CalculateRects();
    EXPECT_EQ(preview.m_rectGutter, CRect(0, 0, 186, 10));
    EXPECT_EQ(preview.m_rectBorder.bottom, 240 - static_cast<int>(240.0f / 11.0f * 0.5f));
    EXPECT_EQ(preview.m_rectBorder.top, 10);
}

TEST_F(SchematicPage, DefaultPrinterPaper)
{
    PaperPrinter printer;
    CPrinterSourceScope scope(&printer);
    struct Case
    {
        short paper;
        short orientation;
        int portrait;
        float w, h;
    } cases[] = {
        {DMPAPER_LETTER, DMORIENT_PORTRAIT, 1, 8.5f, 11.0f},
        {DMPAPER_LEGAL, DMORIENT_PORTRAIT, 1, 8.5f, 14.0f},
        {DMPAPER_A4, DMORIENT_LANDSCAPE, 1, 11.69f, 8.27f},
        {DMPAPER_A4, DMORIENT_PORTRAIT, 0, 11.69f, 8.27f},  // a landscape sheet asked for
        {20, DMORIENT_PORTRAIT, 1, 4.125f, 9.5f},           // envelope #10
        {DMPAPER_USER, DMORIENT_PORTRAIT, 1, 8.5f, 11.0f},  // unknown: letter, not a 0 x 0 sheet
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.paper);
        printer.nPaper = c.paper;
        printer.nOrientation = c.orientation;
        AfxSetPrinterSource(&printer);  // forget a printer chosen before
        CTestPreview p;
        ASSERT_TRUE(p.Create(CRect(0, 0, 100, 100), &host, 1));
        p.m_bPortrait = c.portrait;
        p.Init();
        EXPECT_FLOAT_EQ(p.m_fPaperWidth, c.w);
        EXPECT_FLOAT_EQ(p.m_fPaperHeight, c.h);
        EXPECT_FALSE(p.m_rectPage.IsRectEmpty());
        p.DestroyWindow();
    }
}

TEST_F(SchematicPage, DrawsSheetTextLinesBorderAndWatermark)
{
    preview.m_bShowMargins = preview.m_bShowTextLines = 1;
    preview.m_fLeftMargin = preview.m_fRightMargin = preview.m_fTopMargin = preview.m_fBottomMargin = 1.0f;
    preview.Init();
    preview.Refresh();
    // Grey around, a black shadow, a white sheet with a black edge.
    EXPECT_EQ(preview.Pixel(2, 2), RGB(192, 192, 192));
    EXPECT_EQ(preview.Pixel(194, 246), RGB(0, 0, 0));
    EXPECT_EQ(preview.Pixel(7, 100), RGB(0, 0, 0));
    // Text lines every 4 pixels in groups of four, 2 more between groups; the first of each
    // group indented by a tenth of the width.
    const CRect& t = preview.m_rectText;
    const int left = t.left + 5 + 7, top = t.top + 3 + 5, width = t.Width() - 10;
    const int mid = left + width / 2;
    for (int offset : {0, 4, 8, 12, 18, 22, 26, 30, 36})
        EXPECT_EQ(preview.Pixel(mid, top + offset), RGB(0, 0, 0)) << offset;
    for (int offset : {2, 14, 16, 20})
        EXPECT_EQ(preview.Pixel(mid, top + offset), RGB(255, 255, 255)) << offset;
    EXPECT_EQ(preview.Pixel(left + 3, top + 0), RGB(255, 255, 255));  // indented
    EXPECT_EQ(preview.Pixel(left + 3, top + 4), RGB(0, 0, 0));

    // With a header shown, a border of style 0 is a black rectangle around the text area.
    preview.m_bShowHeader = 1;
    preview.m_fHeaderTop = 0.3f;
    preview.m_fHeaderBottom = 0.8f;
    preview.m_bShowBorder = 1;
    preview.m_crBorder = RGB(0, 0, 255);
    preview.Refresh();
    EXPECT_EQ(preview.Pixel(t.left + 7, t.top + 5 + 40), RGB(0, 0, 0));

    // The watermark in its grey shade across the sheet.
    preview.m_bShowTextLines = preview.m_bShowHeader = preview.m_bShowBorder = preview.m_bShowMargins = 0;
    preview.m_bShowWatermark = 1;
    preview.m_strWatermark = "COPY";
    preview.m_nWatermarkShade = 0;
    preview.m_nWatermarkSize = 4;
    preview.m_nWatermarkOrientation = 1;
    preview.Refresh();
    int dark = 0;
    for (int y = 5; y < 245; ++y)
        for (int x = 7; x < 193; ++x)
            dark += preview.Pixel(x, y) == RGB(64, 64, 64);
    EXPECT_GT(dark, 50);
}

TEST(WatermarkMath, FormulaTable)
{
    EXPECT_EQ(TessWatermarkGrey(0), RGB(64, 64, 64));
    EXPECT_EQ(TessWatermarkGrey(2), RGB(128, 128, 128));
    EXPECT_EQ(TessWatermarkGrey(4), RGB(192, 192, 192));
    struct FontCase
    {
        int size, orientation, width;
        LONG height, escapement;
    } fonts[] = {{4, 0, 11520, 2880, 0}, {0, 3, 11520, 576, 3080}, {2, 1, 11519, 1725, 0}};
    for (const FontCase& c : fonts)
    {
        const LOGFONT lf = TessWatermarkLogFont(c.size, c.orientation, c.width);
        EXPECT_EQ(lf.lfHeight, c.height);
        EXPECT_EQ(lf.lfEscapement, c.escapement);
        EXPECT_EQ(lf.lfOrientation, c.escapement);
        EXPECT_EQ(lf.lfWeight, FW_NORMAL);
        EXPECT_EQ(AfxLogFontFaceName(lf), CString("Arial"));
    }
    const double theta = 5.372888888888889;
    struct RectCase
    {
        int orientation;
        CRect sheet;
        CSize text;
        CRect want;
    } rects[] = {
        {0, CRect(0, 0, 11520, -15120), CSize(4000, 600), CRect(3760, -2820, 7760, -2220)},
        {2, CRect(0, 0, 11520, -15120), CSize(4000, 600), CRect(3760, -12900, 7760, -12300)},
        {1, CRect(0, 0, 11520, -15120), CSize(4001, 601), CRect(3759, -7860, 7760, -7259)},
        {3, CRect(0, 0, 12000, -15000), CSize(6000, 1000),
         CRect(static_cast<int>(6000 - 3000 * std::cos(theta) - 500 * std::sin(theta)),
               // y upwards: the text's first cell top lies up the slope from the centre, and
               // the text is drawn from the rectangle's upper edge, top + th.
               static_cast<int>(-7500 - 3000 * std::sin(theta) + 500 * std::cos(theta) - 1000), 0, 0)},
    };
    for (RectCase& c : rects)
    {
        if (c.orientation == 3)
            c.want = CRect(c.want.left, c.want.top, c.want.left + 6000, c.want.top + 1000);
        EXPECT_EQ(TessWatermarkRect(c.orientation, c.sheet, c.text), c.want) << c.orientation;
    }
    // 308 degrees with pi as 3.14.
    EXPECT_DOUBLE_EQ(308 * 3.14 / 180, theta);
}
