// Drawing transcript lines through a recording context with fixed metrics: runs, tabs, the
// run cap, redaction blocks, underlines, bird cages, the franc sign, zoom and printing, the
// caret and the selection.
#include "ViewFixture.h"

#include <gtest/gtest.h>

#include <QImage>

#include "tess_test.h"

#include <cstdlib>

namespace {

using Runs = std::vector<std::pair<std::string, int>>;
constexpr COLORREF kRed = 0x000000FF;
constexpr COLORREF kBlue = 0x00FF0000;

// A proportional (not characters-per-inch) document: every character of a 12-point font is
// 120 twips wide at zoom 100 under the recording context's metrics.
struct DrawDoc : ::testing::Test
{
    CViewDoc doc;
    CTestView view{&doc};
    CViewDC dc{view};
    void SetUp() override
    {
        doc.m_bUseCharPerInch = 0;
        CTessFont red;  // font 1: red text
        red.SetTextColor(kRed);
        doc.AddFont(red);
        CTessFont under;  // font 2: underlined
        under.SetUnderlineStyle(CTessFont::UnderlineSolid);
        doc.AddFont(under);
    }
    // Draws line l of page p with its baseline at y and x origin 0, as a paint does.
    void Draw(std::vector<std::string> lines, int zoom = 100)
    {
        SetViewPages(doc, {lines});
        view.m_nZoom = zoom;
        view.OnDraw(&dc);
        dc.Clear();
        for (int l = 0; l < static_cast<int>(lines.size()); ++l)
            view.DrawScaledLine(&dc, CDocPosition(0, l, 0), CRect(0, -l * 500, 12240, -(l + 1) * 500), 0);
    }
    std::vector<std::pair<std::string, int>> Got()
    {
        std::vector<std::pair<std::string, int>> out;
        for (const CDrawOp& op : dc.TextOps())
            out.emplace_back(op.text.GetString(), op.logical.left);
        return out;
    }
    std::vector<CRect> Fills()
    {
        std::vector<CRect> out;
        for (const CDrawOp& op : dc.m_ops)
            if (op.kind == CDrawOp::Fill)
                out.push_back(op.logical);
        return out;
    }
    int Start() { return 2160; }  // first-line indent of style 0 on a 1-inch margin
};


TEST_F(DrawDoc, OneTextCallPerFontAndColourRun)
{
    struct Case
    {
        std::string line;
        Runs runs;
    } cases[] = {
        {"", {}},
        {"hello world", {{"hello world", 2160}}},
        {"ab{f1}cd{f0}ef", {{"ab", 2160}, {"cd", 2400}, {"ef", 2640}}},
        {"ab{f1}{f1}cd", {{"ab", 2160}, {"cd", 2400}}},
        // A redaction command alone changes nothing while the state stays the same.
        {"ab{N0}cd", {{"abcd", 2160}}},
        // Hard space, end of paragraph, and the three stand-in codes.
        {"a^b<", {{"a b", 2160}}},
        {"\x11\x12\x13", {{"><^", 2160}}},
    };
    for (const Case& c : cases)
    {
        Draw({c.line});
        EXPECT_EQ(Got(), c.runs) << c.line;
    }
    Draw({"ab{f1}cd"});
    ASSERT_EQ(dc.TextOps().size(), 2u);
    EXPECT_EQ(dc.TextOps()[0].textColor, 0u);
    EXPECT_EQ(dc.TextOps()[1].textColor, kRed);
    // Without colour every font draws black.
    view.m_bColor = 0;
    Draw({"ab{f1}cd"});
    EXPECT_EQ(dc.TextOps()[1].textColor, 0u);
}

TEST_F(DrawDoc, BackgroundRunsBreakAtMarkingAndHighlight)
{
    view.m_posMarkStart = CDocPosition(0, 0, 2);
    view.m_posMarkEnd = CDocPosition(0, 0, 4);
    view.m_posHighStart = CDocPosition(0, 0, 3);
    view.m_posHighEnd = CDocPosition(0, 0, 6);
    Draw({"abcdefgh"});
    EXPECT_EQ(Got(), (Runs{{"ab", 2160}, {"c", 2400}, {"d", 2520}, {"ef", 2640}, {"gh", 2880}}));
    const auto ops = dc.TextOps();
    EXPECT_EQ(ops[0].bkMode, TRANSPARENT);
    EXPECT_EQ(ops[1].bkMode, OPAQUE);
    EXPECT_EQ(ops[1].bkColor, view.m_crMarking);
    EXPECT_EQ(ops[2].bkColor, view.m_crMarking);  // the marking wins over the highlight
    EXPECT_EQ(ops[3].bkColor, view.m_crHighlight);
    EXPECT_EQ(ops[4].bkMode, TRANSPARENT);
    // The bookmark selection has a background only in bookmark mode (no frame here: never).
    view.m_posMarkEnd = view.m_posMarkStart;
    view.m_posHighEnd = view.m_posHighStart;
    view.m_posBookmarkStart = CDocPosition(0, 0, 1);
    view.m_posBookmarkEnd = CDocPosition(0, 0, 3);
    Draw({"abcdefgh"});
    EXPECT_EQ(Got(), (Runs{{"abcdefgh", 2160}}));
    // Printing draws no backgrounds at all.
    view.m_posMarkEnd = CDocPosition(0, 0, 4);
    SetViewPages(doc, {{"abcdefgh"}});
    dc.Clear();
    view.DrawPrintedLine(&dc, CDocPosition(0, 0, 0), CRect(0, 0, 12240, -500), 0);
    EXPECT_EQ(Got(), (Runs{{"abcdefgh", 2160}}));
}

TEST_F(DrawDoc, TabStopsFromTheLeftMarginAtAnyZoom)
{
    CTessParaProp style = doc.GetParaProp(0);
    style.ResetTabs();
    style.SetTab(2880);
    style.SetTab(4320);
    doc.SetParaProp(0, style);
    // Left margin 1440: stops at 4320 and 5760; past the last stop, half an inch on.
    Draw({"ab>cd>e>f"});
    EXPECT_EQ(Got(), (Runs{{"ab", 2160}, {"cd", 4320}, {"e", 5760}, {"f", 5760 + 120 + 720}}));
    Draw({"ab>cd>e>f"}, 200);
    EXPECT_EQ(Got(), (Runs{{"ab", 4320}, {"cd", 8640}, {"e", 11520}, {"f", 11520 + 240 + 1440}}));
    // The measure agrees with the drawing.
    EXPECT_EQ(view.GetScaledExtentLength(&dc, CDocPosition(0, 0, 0), 3, 0), 8640);
    // A centred paragraph draws and measures a tab as one space.
    style.SetJustify(CTessParaProp::JustifyCenter);
    doc.SetParaProp(0, style);
    Draw({"ab>cd"});
    ASSERT_EQ(dc.TextOps().size(), 1u);
    EXPECT_EQ(dc.TextOps()[0].text, CString("ab cd"));
    const CDocPosition p(0, 0, 0);
    EXPECT_EQ(view.GetScaledExtentLength(&dc, p, -1, 0) - view.GetScaledExtentLength(&dc, p, 0, 0), 600);
    // Centred: the text sits half the free room right of its indent.
    const int free = (doc.GetPrintLineCutOff(p) - 600 - view.GetScaledExtentLength(&dc, p, 0, 0)) / 2;
    EXPECT_EQ(dc.TextOps()[0].logical.left, doc.GetPrintLineIndent(p) + free);
}

TEST_F(DrawDoc, ARunHoldsAtMost501Characters)
{
    Draw({std::string(600, 'x')});
    ASSERT_EQ(dc.TextOps().size(), 1u);
    EXPECT_EQ(dc.TextOps()[0].text.GetLength(), 501);
    // A font change flushes, so each run is capped on its own.
    std::string mixed(300, 'x');
    mixed += "{f1}";
    mixed.append(300, 'y');
    Draw({mixed});
    ASSERT_EQ(dc.TextOps().size(), 2u);
    EXPECT_EQ(dc.TextOps()[1].text.GetLength(), 300);
    // The measure stops at 500 characters.
    Draw({std::string(600, 'x')});
    EXPECT_EQ(view.GetScaledExtentLength(&dc, CDocPosition(0, 0, 0), -1, 0), 2160 + 500 * 120);
}

TEST_F(DrawDoc, RedactedTextDrawsAsBlocksAcrossLines)
{
    Draw({"ab{N1}cd", "ef{N0}gh", "ij"});
    // Blocks from the baseline up, the run's measured width, in black.
    EXPECT_EQ(Got(), (Runs{{"ab", 2160}, {"gh", 2400}, {"ij", 2160}}));
    const auto fills = Fills();
    ASSERT_EQ(fills.size(), 2u);
    EXPECT_EQ(fills[0].left, 2400);
    EXPECT_EQ(fills[0].right, 2640);
    EXPECT_EQ(fills[0].bottom, -500);  // line 0's baseline
    EXPECT_GT(fills[0].top, fills[0].bottom);
    EXPECT_EQ(fills[1].left, 2160);
    EXPECT_EQ(fills[1].right, 2400);
    EXPECT_EQ(fills[1].bottom, -1000);
    // A paint (or a printed page) that starts inside the redaction starts with blocks.
    view.m_posTop = CDocPosition(0, 1, 0);
    view.OnDraw(&dc);
    dc.Clear();
    view.DrawScaledLine(&dc, CDocPosition(0, 1, 0), CRect(0, 0, 12240, -500), 0);
    EXPECT_EQ(Got(), (Runs{{"gh", 2400}}));
    EXPECT_EQ(Fills().size(), 1u);
}

TEST_F(DrawDoc, UnderlinedLinesEndWithTheirLastWord)
{
    Draw({"{f2}ab cd  "});
    EXPECT_EQ(Got(), (Runs{{"ab cd", 2160}}));
    Draw({"ab cd  "});
    EXPECT_EQ(Got(), (Runs{{"ab cd  ", 2160}}));
    // Only the line's last run is trimmed.
    Draw({"{f2}ab  {f0}cd"});
    EXPECT_EQ(Got(), (Runs{{"ab  ", 2160}, {"cd", 2640}}));
}

TEST_F(DrawDoc, BirdCageTextIsRedOnScreenAndBlackInBlackAndWhitePrint)
{
    Draw({"ab[cd]ef"});
    EXPECT_EQ(Got(), (Runs{{"ab", 2160}, {"[cd]", 2400}, {"ef", 2880}}));
    EXPECT_EQ(dc.TextOps()[1].textColor, kRed);
    EXPECT_EQ(dc.TextOps()[2].textColor, 0u);
    view.m_bColor = 0;
    dc.Clear();
    view.DrawPrintedLine(&dc, CDocPosition(0, 0, 0), CRect(0, 0, 12240, -500), 0);
    EXPECT_EQ(dc.TextOps()[1].textColor, 0u);
}

TEST_F(DrawDoc, CageTextStandsInTheRightMargin)
{
    SetViewPages(doc, {{"line zero", "line one", "line two"}});
    const int id = doc.AddBirdCage(50, "cage note");
    CDocPosition from(0, 0, 0), to(0, 1, 4);
    ASSERT_TRUE(doc.BracketSelection(from, to, id));
    view.OnDraw(&dc);
    dc.Clear();
    std::string cage;
    for (int l = 0; l < 3; ++l)
        view.DrawScaledLine(&dc, CDocPosition(0, l, 0), CRect(0, -l * 500, 12240, -(l + 1) * 500), 0);
    // Each caged line: its text, then the cage row at page width - cage part of the text
    // width - right margin: 12240 - 50% of 9360 - 1440, in black.
    const auto ops = dc.TextOps();
    ASSERT_EQ(ops.size(), 5u);
    EXPECT_EQ(ops[0].text, CString("line zero"));
    for (int i : {1, 3})
    {
        EXPECT_EQ(ops[i].logical.left, 6120);
        EXPECT_EQ(ops[i].textColor, 0u);
        cage += ops[i].text.GetString();
    }
    EXPECT_NE(cage.find("cage note"), std::string::npos) << cage;
    EXPECT_EQ(ops[4].text, CString("line two"));
}

TEST_F(DrawDoc, FrancSignReplacesTheDollarOnlyWhenAsked)
{
    Draw({"a$b"});
    EXPECT_EQ(Got(), (Runs{{"a$b", 2160}}));
    view.m_bDrawFrancSymbol = 1;
    Draw({"a$b"});
    // The sign is drawn as one wide character of its own (kept here in 8-bit form).
    ASSERT_EQ(dc.TextOps().size(), 3u);
    EXPECT_EQ(dc.TextOps()[1].logical.left, 2280);
    EXPECT_EQ(dc.TextOps()[1].text.GetLength(), 1);
    EXPECT_NE(dc.TextOps()[1].text, CString("$"));
    EXPECT_EQ(dc.TextOps()[2].logical.left, 2400);
    EXPECT_EQ(view.GetScaledExtentLength(&dc, CDocPosition(0, 0, 0), -1, 0), 2160 + 3 * 120);
}

TEST_F(DrawDoc, ZoomScalesEveryLengthExceptWhilePrinting)
{
    struct Case
    {
        int zoom;
        int printing;
        int value;
        int scaled;
    } cases[] = {{100, 0, 1440, 1440}, {200, 0, 1440, 2880}, {50, 0, 1441, 721},
                 {75, 0, -2, -2},      {150, 0, 1, 2},       {200, 1, 1440, 1440}};
    for (const Case& c : cases)
    {
        view.m_nZoom = c.zoom;
        view.m_bPrinting = c.printing;
        EXPECT_EQ(view.ScaleNumber(c.value), c.scaled) << c.zoom << " " << c.value;
    }
    view.m_bPrinting = 0;
    Draw({"ab{f1}cd"}, 200);
    EXPECT_EQ(Got(), (Runs{{"ab", 4320}, {"cd", 4800}}));
    EXPECT_EQ(dc.TextOps()[0].fontDeviceHeight, 32);
    // The printer draws at actual size whatever the zoom.
    dc.Clear();
    view.DrawPrintedLine(&dc, CDocPosition(0, 0, 0), CRect(0, 0, 12240, -500), 0);
    EXPECT_EQ(Got(), (Runs{{"ab", 2160}, {"cd", 2400}}));
    EXPECT_EQ(view.m_bPrinting, 0);
}

TEST_F(DrawDoc, CharactersPerInchDrawOneCellAtATime)
{
    doc.m_bUseCharPerInch = 1;  // the default font's cell: 160 twips
    Draw({"ab{N1}cd"});
    EXPECT_EQ(Got(), (Runs{{"a", 2160}, {"b", 2320}}));
    ASSERT_EQ(Fills().size(), 1u);
    EXPECT_EQ(Fills()[0].left, 2480);
    EXPECT_EQ(Fills()[0].right, 2480 + 320);
    EXPECT_EQ(view.GetScaledExtentLength(&dc, CDocPosition(0, 0, 0), -1, 0), 2160 + 4 * 160);
}

TEST_F(DrawDoc, CaretSitsAtItsColumnWithTheLineFontHeight)
{
    SetViewPages(doc, {{"abcdef", ""}});
    view.m_bHasFocus = 1;
    view.m_posCaret = CDocPosition(0, 0, 2);
    view.OnDraw(&dc);
    view.DrawScaledLine(&dc, CDocPosition(0, 0, 0), CRect(0, 0, 12240, -500), 0);
    // 96 dpi: 15 twips a pixel; x 2160 + 240, the caret 29 twips wide.
    const CRect caret = view.GetCaretRect();
    EXPECT_EQ(caret.left, 2400 / 15);
    EXPECT_EQ(caret.Width(), 2);
    // Height: the font's height less internal leading (recording metrics: the whole em).
    EXPECT_EQ(caret.Height(), 16);
    // No focus, no caret placed.
    view.m_bHasFocus = 0;
    view.m_posCaret = CDocPosition(0, 0, 4);
    view.DrawScaledLine(&dc, CDocPosition(0, 0, 0), CRect(0, 0, 12240, -500), 0);
    EXPECT_EQ(view.GetCaretRect().left, 2400 / 15);
    // Wider carets take the width set.
    view.m_bHasFocus = 1;
    view.m_nCaretWidth = 79;
    view.DrawScaledLine(&dc, CDocPosition(0, 0, 0), CRect(0, 0, 12240, -500), 0);
    EXPECT_EQ(view.GetCaretRect().Width(), (79 + 7) / 15);
    // In an empty document the caret is as high as the page style's line at the zoom.
    SetViewPages(doc, {{""}});
    view.m_posCaret = CDocPosition(0, 0, 0);
    view.m_nZoom = 200;
    const int lineHeight =
        view.ScaleNumber(doc.GetPageProp(0).GetPrintLineHeight(doc.GetPrintPageHeight()));
    EXPECT_EQ(view.GetScaledCaretHeight(&dc), lineHeight);
}

TEST_F(DrawDoc, SelectionInvertsFromItsStartToItsEnd)
{
    view.m_posSelStart = CDocPosition(0, 0, 2);
    view.m_posSelEnd = CDocPosition(0, 1, 3);
    Draw({"abcdef", "ghijkl", "mnop"});
    // Line 0: whole line, then back from the start to column 2. Line 1: whole line, then back
    // from column 3 to the end. Line 2: nothing. The band reaches 100 below the baseline.
    const std::vector<CRect> want = {
        CRect(2160, 0, 2160 + 720, -600), CRect(2160, 0, 2400, -600),
        CRect(2160, -500, 2160 + 720, -1100), CRect(2520, -500, 2160 + 720, -1100)};
    EXPECT_EQ(Fills(), want);
    // No selection, nothing inverted.
    view.m_posSelEnd = view.m_posSelStart;
    Draw({"abcdef", "ghijkl"});
    EXPECT_TRUE(Fills().empty());
}

// One line drawn into an image, for a person to look at.
TEST_F(DrawDoc, RendersToAnImage)
{
    QImage image(900, 160, QImage::Format_RGB32);
    image.fill(Qt::white);
    CDC idc;
    ASSERT_TRUE(idc.AttachImage(&image));
    view.OnPrepareDC(&idc);
    SetViewPages(doc, {{"Q.  Where [were] you {N1}secret{N0} then?", "A.  At {f2}home{f0} $5 >tab"}});
    view.m_posMarkStart = CDocPosition(0, 1, 4);
    view.m_posMarkEnd = CDocPosition(0, 1, 6);
    view.m_posSelStart = CDocPosition(0, 0, 4);
    view.m_posSelEnd = CDocPosition(0, 0, 9);
    view.m_bDrawFrancSymbol = 1;
    view.OnDraw(&idc);
    view.DrawScaledLine(&idc, CDocPosition(0, 0, 0), CRect(0, 0, 12240, -600), -1440);
    view.DrawScaledLine(&idc, CDocPosition(0, 1, 0), CRect(0, -600, 12240, -1200), -1440);
    idc.DeleteDC();
    const std::string path = tesstest::TempDir() + "/view-lines.png";
    ASSERT_TRUE(image.save(QString::fromStdString(path)));
    if (const char* keep = std::getenv("TESS_KEEP_PNG"))
        image.save(QString::fromUtf8(keep));
    // Red bird-cage text and a black block were drawn.
    bool red = false, black = false;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
        {
            const QRgb c = image.pixel(x, y);
            red = red || (qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60);
            black = black || (qRed(c) < 20 && qGreen(c) < 20 && qBlue(c) < 20);
        }
    EXPECT_TRUE(red);
    EXPECT_TRUE(black);
}

}  // namespace

// A highlighted word in characters-per-inch cells is one band: no column between its first
// and last cell is left without the highlight colour.
TEST_F(DrawDoc, HighlightedCellsFormOneBand)
{
    QImage image(600, 120, QImage::Format_RGB32);
    image.fill(Qt::white);
    CDC idc;
    ASSERT_TRUE(idc.AttachImage(&image));
    doc.m_bUseCharPerInch = 1;
    view.OnPrepareDC(&idc);
    SetViewPages(doc, {{"ab Welcome to"}});
    view.m_posHighStart = CDocPosition(0, 0, 3);
    view.m_posHighEnd = CDocPosition(0, 0, 10);
    view.OnDraw(&idc);
    view.DrawScaledLine(&idc, CDocPosition(0, 0, 0), CRect(0, 0, 12240, -600), -1440);
    idc.DeleteDC();
    const QRgb band = qRgb(GetRValue(view.m_crHighlight), GetGValue(view.m_crHighlight), GetBValue(view.m_crHighlight));
    auto columnHasBand = [&](int x) {
        for (int y = 0; y < image.height(); ++y)
            if (image.pixel(x, y) == band)
                return true;
        return false;
    };
    int first = -1, last = -1;
    for (int x = 0; x < image.width(); ++x)
        if (columnHasBand(x))
        {
            if (first < 0)
                first = x;
            last = x;
        }
    ASSERT_GE(first, 0);
    // Seven cells of 160 twips at 15 twips a pixel.
    EXPECT_NEAR(last + 1 - first, 7 * 160 / 15, 2);
    for (int x = first; x <= last; ++x)
        EXPECT_TRUE(columnHasBand(x)) << "gap at column " << x;
}
