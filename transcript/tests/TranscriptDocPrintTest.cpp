// Print metrics: page height from the printer, line extents, print lines, page numbers and
// question numbers.
#include "EditFixture.h"

#include "ui/printer.h"

#include <gtest/gtest.h>

namespace
{

CDocPosition P(int p, int l, int c)
{
    return CDocPosition(p, l, c);
}

struct PaperPrinter : IPrinterSource
{
    BOOL bPresent = TRUE;
    short nPaper = DMPAPER_LETTER;
    BOOL GetDefaults(AFX_PRINTER_DEFAULTS& out) override
    {
        if (!bPresent)
            return FALSE;
        out.nPaperSize = nPaper;
        out.nDpiX = out.nDpiY = 300;
        out.sizePaper = CSize(2550, 3300);
        return TRUE;
    }
};

TEST(DocPrintMetrics, PageHeightFromThePrinter)
{
    PaperPrinter printer;
    CPrinterSourceScope scope(&printer);
    const struct
    {
        BOOL present;
        short paper;
        int height;
    } cases[] = {
        {TRUE, DMPAPER_LEGAL, 20160},
        {TRUE, DMPAPER_LETTER, 15840},
        {TRUE, DMPAPER_A4, 15840},
        {FALSE, DMPAPER_LEGAL, 15840},  // no printer: the stored height
    };
    for (const auto& c : cases)
    {
        CEditDoc doc;
        printer.bPresent = c.present;
        printer.nPaper = c.paper;
        EXPECT_EQ(doc.GetPrintPageHeight(), c.height) << c.paper;
    }
    CEditDoc doc;
    printer.bPresent = FALSE;
    EXPECT_EQ(doc.GetPrintPageHeight(), 15840);
    printer.bPresent = TRUE;
    printer.nPaper = DMPAPER_LEGAL;
    EXPECT_EQ(doc.SetPrintPageHeightChanged(), 20160);
}

// Page style: left and right margins 1440, gutter 360, header 1440..2160, footer 1440..720;
// page width 12240 (8.5 inches).
struct PrintDoc : ::testing::Test
{
    CEditDoc doc;
    void SetUp() override
    {
        CTessPageProp page;
        page.SetPageGutter(360);
        doc.m_PageProps.Add(page);
        doc.SetPages({{{"Q.>When? ", 3}, {"then<"}, {"A.>Now.<", 0}, {"Q.>Why?<", 3}, {"Q.>no", 2}}});
    }
    void SetStyle(short id, int left, int right, int indent, int justify)
    {
        CTessParaProp style = doc.GetParaProp(id);
        style.SetLeftMargin(left);
        style.SetRightMargin(right);
        style.SetFirstLineIndent(indent);
        style.SetJustify(justify);
        doc.SetParaProp(id, style);
    }
};

TEST_F(PrintDoc, HeaderFooterAndWidths)
{
    CDocPosition pos = P(0, 1, 0);
    EXPECT_EQ(doc.GetHeaderHeight(pos), 720);
    EXPECT_EQ(doc.GetFooterHeight(pos), 720);
    EXPECT_EQ(doc.GetPageMarginWidth(pos), 12240 - 360 - 1440 - 1440);
    EXPECT_EQ(doc.GetHeaderLength(pos), 9000);
    EXPECT_EQ(doc.GetFooterLength(pos), 9000);
    EXPECT_EQ(doc.GetPrintPageLeftMargin(pos), 1440);
}

TEST_F(PrintDoc, LineIndentAndCutOff)
{
    const struct
    {
        int left, right, indent, justify;
        CDocPosition pos;
        int lineLeft, cutOff;
    } cases[] = {
        // A first-line indent on the paragraph's first line only.
        {720, 0, 720, 0, P(0, 0, 0), 1440 + 720 + 720, 12240 - 360 - 1440},
        {720, 0, 720, 0, P(0, 1, 0), 1440 + 720, 12240 - 360 - 1440},
        // A hanging indent moves the continuation lines in.
        {1440, 0, -720, 0, P(0, 0, 0), 1440 + 1440, 12240 - 360 - 1440},
        {1440, 0, -720, 0, P(0, 1, 0), 1440 + 1440 + 720, 12240 - 360 - 1440},
        // Centred lines take no indent.
        {0, 0, 720, 1, P(0, 0, 0), 1440, 12240 - 360 - 1440},
        // Margins that leave less than two inches: the line is two inches from its left margin.
        {4000, 6000, 0, 0, P(0, 1, 0), 1440 + 4000, 1440 + 4000 + 2880},
    };
    for (const auto& c : cases)
    {
        SetStyle(3, c.left, c.right, c.indent, c.justify);
        CDocPosition pos = c.pos;
        EXPECT_EQ(doc.GetPrintLineIndent(pos), c.lineLeft) << c.left << " " << c.indent << " " << PosText(pos);
        EXPECT_EQ(doc.GetPrintLineCutOff(pos), c.cutOff) << c.left << " " << c.right;
        int lineLeft = 0, pageLeft = 0;
        CTessParaProp style = doc.GetParaProp(3);
        doc.GetPrintExtentInfo(pos, lineLeft, pageLeft, style);
        EXPECT_EQ(lineLeft, c.lineLeft);
        EXPECT_EQ(pageLeft, 1440);
    }
}

TEST_F(PrintDoc, CutOffInsideABirdCage)
{
    SetStyle(3, 0, 0, 0, 0);
    SetStyle(0, 0, 0, 0, 0);
    CDocPosition s = P(0, 1, 0), e = P(0, 2, 3);
    ASSERT_EQ(doc.BracketSelection(s, e, doc.AddBirdCage(50, "cage")), 1);
    const int right = 12240 - 360 - 1440;
    const int margin = 12240 - 360 - 1440 - 1440;
    EXPECT_EQ(doc.GetPrintLineCutOff(P(0, 1, 2)), right - margin / 2);
    EXPECT_EQ(doc.GetPrintLineCutOff(P(0, 2, 0)), right - margin / 2);
    EXPECT_EQ(doc.GetPrintLineCutOff(P(0, 3, 0)), right);
    // Layout count 100 leaves the whole width to the text.
    doc.SetBirdCage(0, 100, "cage");
    EXPECT_EQ(doc.GetPrintLineCutOff(P(0, 1, 2)), right);
}

TEST_F(PrintDoc, PrintLines)
{
    // Question and answer lines are double spaced, the paragraph style too.
    CDocPosition answer = P(0, 2, 0);
    EXPECT_EQ(doc.GetLineSpacing(answer), doc.GetParaProp(0).GetSpacing());
    int total = 0;
    for (int l = 0; l < 5; ++l)
    {
        EXPECT_EQ(doc.GetPrintLineNumber(P(0, l, 0)), total) << l;
        total += doc.GetParaProp(doc.LineGetParaPropID(P(0, l, 0))).GetSpacing();
    }
    EXPECT_EQ(doc.GetNumPrintLines(0), total);
    EXPECT_THROW(doc.GetNumPrintLines(1), CInvalidArgException);
    CDocPosition last = P(0, 4, 0);
    doc.SetParaPropID(last, 99);
    EXPECT_THROW(doc.GetNumPrintLines(0), CInvalidArgException);
    EXPECT_EQ(doc.GetPrintLineNumber(P(0, 4, 0)), total - doc.GetParaProp(2).GetSpacing());
    doc.SetParaPropID(last, -2);
    EXPECT_THROW(doc.GetPrintLineNumber(P(0, 5, 0)), CInvalidArgException);
}

TEST(DocPrintPageNumbers, CountsRestartsAndTexts)
{
    CEditDoc doc;
    CTessPageProp restart;
    restart.SetNewPageNumber(5);
    doc.m_PageProps.Add(restart);
    doc.SetPages({{{"a", 0}}});
    doc.InsertBlankPage(1);  // a continuing copy of the restarting style
    doc.InsertBlankPage(2);
    EXPECT_EQ(doc.GetNumPageProps(), 2);
    EXPECT_EQ(doc.GetPagePropFromID(1).GetNewPageNumber(), -1);
    EXPECT_EQ(doc.GetPrintPageNumber(0), "5");
    EXPECT_EQ(doc.GetPrintPageNumber(1), "6");
    EXPECT_EQ(doc.GetPrintPageNumber(2), "7");
    EXPECT_EQ(doc.GetPrintPageNumber(9), "10");  // past the last page: its index + 1
    EXPECT_EQ(doc.GetFormattedPrintPageNumber(1, 4), "   6");
    EXPECT_EQ(doc.GetFormattedPrintPageNumber(1, 0), "6");
    EXPECT_EQ(doc.GetPageFromPrintPage("7"), 2);
    EXPECT_EQ(doc.GetPageFromPrintPage("8"), -1);

    // A page-number text with its prefix, and the count past it going on.
    CTessPageProp text;
    text.SetPageNumText("iv");
    text.SetPageNumPrefix("A-");
    const int textID = doc.AddPageProp(text);
    doc.SetPagePropID(1, textID);
    CTessPageProp prefixed;
    prefixed.SetPageNumPrefix("A-");
    doc.SetPagePropID(2, doc.AddPageProp(prefixed));
    EXPECT_EQ(doc.GetPrintPageNumber(1), "A-iv");
    EXPECT_EQ(doc.GetPrintPageNumber(2), "A-6");
    EXPECT_EQ(doc.GetMaxCharsForPrintPageNumbers(), 4);
    EXPECT_EQ(doc.GetPageFromPrintPage("a-iv"), -1);  // case-sensitive

    CEditDoc nine;
    nine.m_PageProps.Add(CTessPageProp());
    nine.SetPages({{{"1", 0}}, {{"2"}}, {{"3"}}, {{"4"}}, {{"5"}}, {{"6"}}, {{"7"}}, {{"8"}}, {{"9"}}});
    EXPECT_EQ(nine.GetPrintPageNumber(8), "9");
    EXPECT_EQ(nine.GetMaxCharsForPrintPageNumbers(), 3);
}

TEST_F(PrintDoc, QuestionNumbers)
{
    doc.m_dwStartingQuestionNum = 11;
    const struct
    {
        int line;
        int question;
        unsigned long number;
    } cases[] = {
        {0, 1, 11},  // the first line: the starting number
        {1, 0, 12},  // a continuation line is no question
        {2, 0, 12},  // an answer
        {3, 1, 12},
        {4, 0, 13},  // "Q.>" in the paragraph style is no question
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(doc.IsQuestionParagraph(P(0, c.line, 0)), c.question) << c.line;
        EXPECT_EQ(doc.GetQuestionNum(P(0, c.line, 0)), c.number) << c.line;
    }
    // A numbered paragraph counts whatever its style.
    doc.SetNumberedParagraph(P(0, 2, 0), 1);
    EXPECT_EQ(doc.IsQuestionParagraph(P(0, 2, 0)), 1);
    EXPECT_EQ(doc.GetQuestionNum(P(0, 4, 0)), 14u);
    EXPECT_EQ(doc.IsQuestionParagraph(P(0, 9, 0)), 0);
}

}  // namespace
