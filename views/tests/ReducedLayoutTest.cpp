// The multi-up layouts on a fake letter printer (a recording context at 1440 dpi, so device
// units are twips, with quarter-inch unprintable edges): cell rectangles and the gutter of back
// sheets, which logical page goes to which cell, note lines, the reduced line's font size, tabs
// and runs, and the bird-cage text beside a reduced line.
#include "ViewFixture.h"
#include "layout/ReducedLayout.h"

#include "afx/profile.h"
#include "ui/print.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace {

// A letter sheet, portrait or landscape, at 1440 dpi with 360-twip unprintable edges.
class CFakePrinterDC : public CRecordingDC
{
public:
    explicit CFakePrinterDC(bool bLandscape = false)
        : CRecordingDC(1440, bLandscape ? CSize(15840, 12240) : CSize(12240, 15840))
    {
        SetPrinting(TRUE);
        AfxSetPrinterMargins(CRect(360, 360, 360, 360));
        SetMapMode(MM_TWIPS);
        SetTextAlign(TA_BASELINE);
    }
};

class CCellView : public CTestView
{
public:
    using CTestView::CTestView;
    std::vector<std::tuple<int, int, int>> m_calls;  // page, cell, front
    void PrintLogicalReducedPage(CDC*, int nPage, CDC*, int nCell, int bFront) override
    {
        m_calls.emplace_back(nPage, nCell, bFront);
    }
};

struct Layout : ::testing::Test
{
    CViewDoc doc;
    CCellView view{&doc};
    void SetUp() override
    {
        doc.m_nPageWidth = 12240;
        std::vector<std::vector<std::string>> pages(12, {"line"});
        SetViewPages(doc, pages);
    }
    CRect Cell(CDC& dc, int nCell, int bFront)
    {
        CRect rect(-1, -1, -1, -1);
        CSize size;
        int l = 0, r = 0;
        view.GetReducedPageDimensions(&dc, nCell, bFront, rect, size, l, r);
        return rect;
    }
};

TEST_F(Layout, CellRectanglesOnLetterSheetsWithTheGutterSwitchingOnBacks)
{
    CFakePrinterDC portrait;
    CFakePrinterDC landscape(true);
    struct Case
    {
        int kind;
        bool landscape;
        int cell;
        int front;
        CRect rect;
    } cases[] = {
        // Printable 11520 x 15120; margins after the edges: left 360 (360 + 360 gutter - 360),
        // top 360, right 15 (0, below the 360 strip), bottom 360.
        {1, false, 1, 1, CRect(360, -360, 5917, -7545)},
        {1, false, 2, 1, CRect(5947, -360, 11505, -7545)},
        {1, false, 3, 1, CRect(360, -7575, 5917, -14760)},
        {1, false, 4, 1, CRect(5947, -7575, 11505, -14760)},
        // A back: the gutter widens the right margin (360 + 360, less the 360 edge).
        {1, false, 1, 0, CRect(0, -360, 5565, -7545)},
        {1, false, 2, 0, CRect(5595, -360, 11160, -7545)},
        // Landscaped halves: printable 15120 x 11520, the paper's sides swapped.
        {5, true, 5, 1, CRect(360, -360, 7725, -11160)},
        {5, true, 6, 1, CRect(7755, -360, 15120, -11160)},
    };
    for (const Case& c : cases)
    {
        view.m_nPrintKind = c.kind;
        EXPECT_EQ(Cell(c.landscape ? landscape : portrait, c.cell, c.front), c.rect)
            << "cell " << c.cell << " front " << c.front;
    }
    // Any other cell leaves the rectangle as it was.
    EXPECT_EQ(Cell(portrait, 7, 1), CRect(-1, -1, -1, -1));
}

TEST_F(Layout, LandscapedKeysAndTopGutterAreRead)
{
    CAppProfile* profile = AfxGetAppProfile();
    profile->WriteProfileInt("Tessaly", "Landscaped Gutter Type", 1);
    profile->WriteProfileInt("Tessaly", "Landscaped Gutter", 720);
    CFakePrinterDC landscape(true);
    view.m_nPrintKind = 5;
    // Top margin 720 + 720 gutter on a front, less the 360 edge; the left margin keeps 360.
    EXPECT_EQ(Cell(landscape, 5, 1).top, -1080);
    EXPECT_EQ(Cell(landscape, 5, 1).left, 0);
    // A back takes the gutter at the bottom: 11520 - 12240 + 360 + 720 + 720 = 1080.
    EXPECT_EQ(Cell(landscape, 5, 0).bottom, 1080 - 11520);
    profile->WriteProfileInt("Tessaly", "Landscaped Gutter Type", 0);
    profile->WriteProfileInt("Tessaly", "Landscaped Gutter", 360);
}

TEST_F(Layout, LogicalPagesGoToTheirCells)
{
    CFakePrinterDC dc;
    CPrintInfo info;
    for (int p = 1; p <= 10; ++p)
        view.m_arrLogicalPages.Add(p);
    using Calls = std::vector<std::tuple<int, int, int>>;
    // Ten pages fill three sheets; the third holds pages 9 and 10, down the first column.
    info.m_nCurPage = 3;
    view.PrintReducedPage(&dc, &info, &dc);
    EXPECT_EQ(view.m_calls, (Calls{{8, 1, 1}, {9, 3, 1}}));
    view.m_calls.clear();
    info.m_nCurPage = 1;
    view.PrintReducedPage(&dc, &info, &dc);
    EXPECT_EQ(view.m_calls, (Calls{{0, 1, 1}, {1, 3, 1}, {2, 2, 1}, {3, 4, 1}}));

    // Across the rows, and with duplex printing sheet 2 is a back.
    CAppProfile* profile = AfxGetAppProfile();
    profile->WriteProfileInt("Tessaly", "Reduced Page Order", 0);
    profile->WriteProfileInt("GeneralOptions", "AllowDuplexPrinting", 1);
    view.m_calls.clear();
    info.m_nCurPage = 2;
    view.PrintReducedPage(&dc, &info, &dc);
    EXPECT_EQ(view.m_calls, (Calls{{4, 1, 0}, {5, 2, 0}, {6, 3, 0}, {7, 4, 0}}));
    profile->WriteProfileInt("Tessaly", "Reduced Page Order", 1);
    profile->WriteProfileInt("GeneralOptions", "AllowDuplexPrinting", 0);

    // Two a sheet: landscaped halves, the note layout's left quarters; pages typed as 9,2.
    view.m_arrLogicalPages.RemoveAll();
    view.m_arrLogicalPages.Add(9);
    view.m_arrLogicalPages.Add(2);
    view.m_calls.clear();
    info.m_nCurPage = 1;
    view.PrintLanReducedPage(&dc, &info, &dc);
    EXPECT_EQ(view.m_calls, (Calls{{8, 5, 1}, {1, 6, 1}}));
    view.m_calls.clear();
    view.m_bNoteLines = 0;
    view.PrintMargentPage(&dc, &info, &dc);
    EXPECT_EQ(view.m_calls, (Calls{{8, 1, 1}, {1, 3, 1}}));

    // Preview counts transcript pages up to the range's end instead of the typed list.
    view.m_calls.clear();
    info.m_bPreview = TRUE;
    view.m_nRangeTo = 3;
    info.m_nCurPage = 2;
    view.PrintLanReducedPage(&dc, &info, &dc);
    EXPECT_EQ(view.m_calls, (Calls{{2, 5, 1}}));
}

TEST_F(Layout, NoteLinesRuleTheCellBesideEachPage)
{
    CTessPageProp page = doc.GetPageProp(0);
    page.SetLinesPerPage(25);
    page.SetTextStartLine(0);
    doc.SetPageProp(0, page);
    CFakePrinterDC dc;
    CPrintInfo info;
    view.m_nPrintKind = 3;
    view.m_arrLogicalPages.Add(1);
    view.m_bNoteLines = 1;
    view.PrintMargentPage(&dc, &info, &dc);
    std::vector<CRect> lines;
    for (const CDrawOp& op : dc.m_ops)
        if (op.kind == CDrawOp::Line)
            lines.push_back(op.logical);
    // 25 lines across cell 2 (5947 .. 11505), pitch (-7545 + 360) / 25 = -287, from -360 - 430.
    ASSERT_EQ(lines.size(), 25u);
    EXPECT_EQ(lines[0].left, 5947);
    EXPECT_EQ(lines[0].right, 11505);
    EXPECT_EQ(lines[0].top, -360 - 287 - 143);
    EXPECT_EQ(lines[1].top - lines[0].top, -287);
}

TEST(ReducedCage, CharactersARowAndNothingWithoutRoom)
{
    struct Case
    {
        int percent, width, spacing, columns;
    } cases[] = {
        {75, 5000, 160, 5},  // (0.25 * 5000 - 320) / 160 = 5.8
        {50, 5000, 100, 23},
        {75, 5000, 0, 0},    // a font without a character width
        {75, 5000, -20, 0},
        {100, 5000, 160, 0}, // no room left beside the text
        {99, 5000, 160, 0},
        {75, 0, 160, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TessReducedCageColumns(c.percent, c.width, c.spacing), c.columns)
            << c.percent << " " << c.width << " " << c.spacing;
}

TEST(ReducedCage, TextLaidIntoRows)
{
    struct Case
    {
        const char* text;
        int columns;
        const char* laid;
    } cases[] = {
        {"ab cd", 5, "ab cd"},
        {"abc defg", 5, "abc  defg"},          // a word that does not fit starts the next row
        {"abcde fg", 5, "abcdefg"},            // one space at a row's end is dropped
        {"ab\r\ncd", 5, "ab   cd"},            // a line break fills the row
        {"ab\r\n\r\ncd", 5, "ab        cd"},   // two breaks: one empty row
        {"abcdefgh ij", 5, "abcdefgh  ij"},    // a longer word runs on
        {"a\rb\nc\r\r\nd", 5, "abcd"},         // stray CR and LF, and CR CR LF, are dropped
    };
    for (const Case& c : cases)
    {
        const CString laid = TessLayoutReducedCageText(c.text, c.columns);
        EXPECT_EQ(laid, CString(c.laid)) << c.text;
        // Each line's row laid out alone is the same row of the whole layout.
        for (int line = 1; line <= 4; ++line)
            EXPECT_EQ(TessReducedCageRowText(c.text, c.columns, 4, line),
                      TessReducedCageLineText(laid, c.columns, 4, line))
                << c.text << " line " << line;
    }

    // One row over a five-line region stands on the region's third line.
    const CString laid = TessLayoutReducedCageText("note", 5);
    std::vector<CString> got;
    for (int line = 1; line <= 5; ++line)
        got.push_back(TessReducedCageLineText(laid, 5, 5, line));
    EXPECT_EQ(got, (std::vector<CString>{") ", ") ", ") note", ") ", ") "}));
    // More rows than lines: from the first line; past the text: the separator alone.
    EXPECT_EQ(TessReducedCageLineText("abcdefghij", 5, 1, 1), CString(") abcde"));
    EXPECT_EQ(TessReducedCageLineText("abcdefghij", 5, 4, 4), CString(") "));
}

TEST(ReducedFonts, ChoicesOfEachLayout)
{
    struct Case
    {
        int kind, index;
        const char* face;
        int height;
    } cases[] = {
        {1, 0, "Arial", -200},  {1, 14, "Verdana", -140}, {5, 0, "Arial", -280},
        {5, 11, "Verdana", -180}, {3, 8, "Small Fonts", -140}, {3, 6, "Arial Narrow", -140},
    };
    for (const Case& c : cases)
    {
        TessReducedFontSpec f{};
        ASSERT_TRUE(TessGetReducedFontChoice(c.kind, c.index, f)) << c.kind << " " << c.index;
        EXPECT_STREQ(f.pszFace, c.face);
        EXPECT_EQ(f.nHeight, c.height);
    }
    TessReducedFontSpec f{};
    EXPECT_FALSE(TessGetReducedFontChoice(3, 9, f));
    EXPECT_FALSE(TessGetReducedFontChoice(5, 12, f));
    EXPECT_FALSE(TessGetReducedFontChoice(1, -1, f));
}

// Reduced lines drawn on the fake printer: the font is Arial -200 twips (em 200 device units).
struct ReducedLine : ::testing::Test
{
    CViewDoc doc;
    CTestView view{&doc};
    CFakePrinterDC dc;
    void SetUp() override
    {
        doc.m_bUseCharPerInch = 0;
        CTessFont bold;  // font 1
        bold.SetWeight(700);
        doc.AddFont(bold);
        CTessFont under;  // font 2
        under.SetUnderlineStyle(CTessFont::UnderlineSolid);
        doc.AddFont(under);
        ASSERT_TRUE(view.SetReducedFont(1, 0));
    }
    std::vector<CDrawOp> Draw(const std::vector<std::string>& lines, int nLine = 0, short style = 0)
    {
        SetViewPages(doc, {lines}, style);
        dc.Clear();
        view.DrawReducedLine(&dc, CDocPosition(0, nLine, 0), CRect(0, 0, 0, -1000), 100, 5000);
        return dc.TextOps();
    }
};

TEST_F(ReducedLine, CapitalsAndSingleSpacingPrintOnePointSmaller)
{
    const short single = doc.AddParaProp([] {
        CTessParaProp p;
        p.SetName("Single");
        p.SetSpacing(1);
        return p;
    }());
    struct Case
    {
        const char* text;
        short style;
        int em;
    } cases[] = {{"Some text", 0, 200}, {"ALL CAPS", 0, 180}, {"Some text", single, 180}, {"BOTH", single, 180}};
    for (const Case& c : cases)
    {
        const auto ops = Draw({c.text}, 0, c.style);
        ASSERT_EQ(ops.size(), 1u) << c.text;
        EXPECT_EQ(ops[0].fontDeviceHeight, c.em) << c.text;
        EXPECT_EQ(ops[0].fontFace, CString("Arial")) << c.text;
    }
}

TEST_F(ReducedLine, RunsTabsAndUnderlines)
{
    // A bold character between plain text is a run of its own, drawn bold.
    auto ops = Draw({"ab{f1}c{f0}de"});
    ASSERT_EQ(ops.size(), 3u);
    EXPECT_EQ(ops[1].text, CString("c"));
    EXPECT_EQ(ops[1].fontWeight, 700);
    // The style's 720-twip indent reduced to the cell: MulDiv(720, 5000, 12240) after x0 = 100.
    EXPECT_EQ(ops[0].logical.left, 100 + 294);
    EXPECT_EQ(ops[2].logical.left, ops[0].logical.left + 3 * 100);  // half-em characters
    // An underlined last run loses its trailing spaces.
    ops = Draw({"ab {f2}cd  "});
    ASSERT_EQ(ops.size(), 2u);
    EXPECT_EQ(ops[1].text, CString("cd"));
    // A hard space prints as a space, '<' not at all.
    ops = Draw({"a^b<c"});
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(ops[0].text, CString("a bc"));
    // A tab in a centred paragraph is a space.
    CTessParaProp centred;
    centred.SetName("Centred");
    centred.SetJustify(CTessParaProp::JustifyCenter);
    const short c = doc.AddParaProp(centred);
    ops = Draw({"ab>cd"}, 0, c);
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(ops[0].text, CString("ab cd"));
    EXPECT_EQ(ops[0].logical.left, 100 + (5000 - 760) / 2);  // the tab measures 360
}

TEST_F(ReducedLine, CageRowBesideTheRegionsMiddleLine)
{
    doc.GetFont(0).SetSpacing(160);
    SetViewPages(doc, {{"one", "two", "three", "four", "five"}});
    const int id = doc.AddBirdCage(75, "note");
    CDocPosition from(0, 0, 0), to(0, 4, 4);
    ASSERT_TRUE(doc.BracketSelection(from, to, id));
    std::vector<CString> cage;
    for (int l = 0; l < 5; ++l)
    {
        dc.Clear();
        view.DrawReducedLine(&dc, CDocPosition(0, l, 0), CRect(0, 0, 0, -1000), 100, 5000);
        const auto ops = dc.TextOps();
        ASSERT_FALSE(ops.empty());
        EXPECT_EQ(ops.back().logical.left, 100 + 3750);
        cage.push_back(ops.back().text);
    }
    EXPECT_EQ(cage, (std::vector<CString>{") ", ") ", ") note", ") ", ") "}));

    // A font without a character width leaves no room: the lines print without cage text.
    doc.GetFont(0).SetSpacing(0);
    dc.Clear();
    view.DrawReducedLine(&dc, CDocPosition(0, 2, 0), CRect(0, 0, 0, -1000), 100, 5000);
    for (const CDrawOp& op : dc.TextOps())
        EXPECT_EQ(op.text.Find(')'), -1) << op.text.GetString();
}

TEST_F(Layout, PageBorderByStyle)
{
    CTessPageProp page;
    page.SetShowBorder(1);
    page.SetBorderRect(CRect(1440, 720, 10800, 15120));
    page.SetBorderWidth(20);
    struct Case
    {
        int style;
        CDrawOp::Kind kind;
        size_t count;
    } cases[] = {{0, CDrawOp::Rectangle, 1}, {1, CDrawOp::Polyline, 1}, {2, CDrawOp::Line, 2}, {3, CDrawOp::Rectangle, 1}};
    const CRect kBox(1440, -1080, 10800, -15480);
    for (const Case& c : cases)
    {
        page.SetBorderStyle(c.style);
        CFakePrinterDC dc;
        view.DrawPageBorder(&dc, page, 1, 360, CPoint(360, -360));
        size_t n = 0;
        for (const CDrawOp& op : dc.m_ops)
            if (op.kind == c.kind)
            {
                ++n;
                if (c.kind == CDrawOp::Rectangle)  // L, T, R, B after the origin and the gutter
                {
                    EXPECT_EQ(op.logical, kBox);
                }
            }
        EXPECT_EQ(n, c.count) << c.style;
    }
    page.SetShowBorder(0);
    CFakePrinterDC dc;
    view.DrawPageBorder(&dc, page, 1, 360, CPoint(360, -360));
    EXPECT_TRUE(dc.m_ops.empty());
}

TEST_F(Layout, ReducedHeaderLinesAndNoStyleLeftBehind)
{
    CFakePrinterDC dc;
    CTessStringGroup lines;
    lines.InsertLine(0, ViewLine("Index Header Line"));
    lines.InsertLine(1, ViewLine("second"));
    const int styles = doc.GetNumParaProps();
    view.PrintReducedHeader(&dc, 400, -288, lines, 9000, 4, 0);
    EXPECT_EQ(doc.GetNumParaProps(), styles);
    std::vector<std::string> texts;
    int lastY = 0;
    for (const CDrawOp& op : dc.TextOps())
    {
        texts.push_back(op.text.GetString());
        EXPECT_LT(op.logical.top, lastY);  // each line below the one before
        lastY = op.logical.top;
    }
    ASSERT_FALSE(texts.empty());
    std::string all;
    for (const std::string& t : texts)
        all += t;
    EXPECT_NE(all.find("Index"), std::string::npos) << all;
    EXPECT_NE(all.find("second"), std::string::npos) << all;
}

}  // namespace
