// Word index pages printed from a real index (the indexer's SQLite file over a fixture
// transcript) onto a recording context at 1440 dpi, so device units are twips: letter
// headings, a new letter too low in a column moving on, positions broken after ")", the page
// numbers, and preview of a page showing what printing that page shows.
#include "ViewFixture.h"

#include "afx/profile.h"
#include "storage/TranscriptIndexer.h"
#include "ui/print.h"
#include "ui/printer.h"

#include <gtest/gtest.h>

#include "tess_test.h"

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

namespace {

// A page 8.5 x 4 inches without unprintable edges: with the default 12-point word font
// (lines of 240 twips) and margins, 18 rows a page, two columns of 5560 twips.
constexpr int kPaperW = 12240;
constexpr int kPaperH = 5760;
constexpr int kLineH = 240;
constexpr int kTop = 720;
constexpr int kColumn0 = 760;             // left margin 360 + gutter 360 + 40
constexpr int kColumn1 = 720 + 80 + 5560;  // the second column's text

class CIndexDoc : public CViewDoc
{
public:
    CIndexDoc()
    {
        m_nPageWidth = kPaperW;
        m_nPageHeight = kPaperH;
    }
};

class CPaperDC : public CRecordingDC
{
public:
    CPaperDC() : CRecordingDC(1440, CSize(kPaperW, kPaperH))
    {
        SetPrinting(TRUE);
        SetMapMode(MM_TWIPS);
        SetTextAlign(TA_BASELINE);
    }
};

struct NoMarginPrinter : IPrinterSource
{
    BOOL GetDefaults(AFX_PRINTER_DEFAULTS& out) override
    {
        out.nDpiX = out.nDpiY = 1440;
        out.sizePaper = CSize(kPaperW, kPaperH);
        return TRUE;
    }
};

// "aaa", "aab", ... : n distinct words of one letter.
std::vector<std::string> Words(char letter, int n)
{
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i)
        out.push_back(std::string(1, letter) + static_cast<char>('a' + i / 26) + static_cast<char>('a' + i % 26));
    return out;
}

using Op = std::tuple<std::string, int, int>;  // text, x, y

struct IndexPages : ::testing::Test
{
    NoMarginPrinter printer;
    CPrinterSourceScope scope{&printer};
    CIndexDoc doc;
    CTestView view{&doc};
    CPaperDC dc;
    CPrintInfo info;

    // One word a line (each ended by a space, so words stay apart).
    void Index(std::vector<std::string> lines)
    {
        for (std::string& line : lines)
            line += ' ';
        SetViewPages(doc, {lines});
        view.m_pIndexer->SetDocument(&doc);
        ASSERT_TRUE(view.m_pIndexer->CreateIndex(""));
        ASSERT_TRUE(view.BeginIndexWalk());
        view.m_nPrintKind = 2;
        view.m_nLogicalPage = 0;
        info.m_bContinuePrinting = TRUE;
    }
    // The next printed page's texts.
    std::vector<Op> PrintNext()
    {
        dc.Clear();
        view.PrintIndexPage(&dc, &info, &dc, 0);
        view.m_nLogicalPage += 1;
        return Ops();
    }
    std::vector<Op> Ops() const
    {
        std::vector<Op> out;
        for (const CDrawOp& op : dc.TextOps())
            out.emplace_back(op.text.GetString(), op.logical.left, op.logical.top);
        return out;
    }
    static const Op* Find(const std::vector<Op>& ops, const std::string& text)
    {
        for (const Op& op : ops)
            if (std::get<0>(op) == text)
                return &op;
        return nullptr;
    }
};

TEST_F(IndexPages, NewLetterTooLowInAColumnOpensTheNextColumn)
{
    // n words of "a" fill column 0 from row 4; the "b" word then arrives at row 4 + n of 18.
    struct Case
    {
        int aWords;
        int headingX;  // where the "B" heading stands
        int wordY;     // the baseline of "baa"
    } cases[] = {
        {11, kColumn0 + 2600, -(kTop + 18 * kLineH)},  // row 15: heading, and the word on row 17
        {12, kColumn1 + 2600, -(kTop + 5 * kLineH)},   // row 16: moved to the top of column 1
        {13, kColumn1 + 2600, -(kTop + 5 * kLineH)},   // row 17
    };
    for (const Case& c : cases)
    {
        std::vector<std::string> lines = Words('a', c.aWords);
        lines.push_back("baa");
        Index(lines);
        const auto ops = PrintNext();
        const Op* b = Find(ops, "B");
        ASSERT_NE(b, nullptr) << c.aWords;
        EXPECT_EQ(std::get<1>(*b), c.headingX) << c.aWords;
        const Op* word = nullptr;
        for (const Op& op : ops)
            if (std::get<0>(op) == "baa" && std::get<2>(op) != -(kTop + kLineH))
                word = &op;
        ASSERT_NE(word, nullptr) << c.aWords;
        EXPECT_EQ(std::get<2>(*word), c.wordY) << c.aWords;
        // The first page opens with the "A" heading above the first word, one rule below it.
        const Op* a = Find(ops, "A");
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(std::get<1>(*a), kColumn0 + 2600);
    }
}

TEST_F(IndexPages, CarriedOverThePageTheHeadingNamesTheLastWordPrinted)
{
    // 14 words fill column 0, 14 more column 1 down to row 15; "baa" then goes to page 2.
    std::vector<std::string> lines = Words('a', 28);
    lines.push_back("baa");
    Index(lines);
    auto page1 = PrintNext();
    EXPECT_EQ(Find(page1, "B"), nullptr);
    // The page heading: first and last word printed, above the columns.
    std::vector<std::string> heading;
    for (const Op& op : page1)
        if (std::get<2>(op) == -(kTop + kLineH))
            heading.push_back(std::get<0>(op));
    EXPECT_EQ(heading, (std::vector<std::string>{"aaa", "abb"}));
    EXPECT_TRUE(info.m_bContinuePrinting);
    auto page2 = PrintNext();
    const Op* b = Find(page2, "B");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(std::get<1>(*b), kColumn0 + 2600);
    EXPECT_FALSE(info.m_bContinuePrinting);  // the words ran out
    EXPECT_EQ(info.GetMaxPage(), 0xFFFFu);
}

TEST_F(IndexPages, PositionsBreakAfterABracketOntoTheNextRows)
{
    std::vector<std::string> lines(40, "zed");
    Index(lines);
    ASSERT_EQ(view.m_indexWords.size(), 1u);
    const CString places = view.m_indexWords[0].second;
    const auto ops = PrintNext();
    std::vector<std::string> rows;
    for (const Op& op : ops)
        if (std::get<0>(op).front() == '(')
            rows.push_back(std::get<0>(op));
    ASSERT_GE(rows.size(), 2u);
    std::string joined;
    for (size_t i = 0; i < rows.size(); ++i)
    {
        EXPECT_EQ(rows[i].back(), ')') << rows[i];
        // Half-em characters of the 12-point position font: 120 twips each; the first row
        // shares the column's 5200 twips with the word and its gap (3 x 120 + 180).
        const int avail = 5200 - (i == 0 ? 540 : 0);
        EXPECT_LE(static_cast<int>(rows[i].size()) * 120, avail) << rows[i];
        joined += rows[i];
    }
    EXPECT_EQ(joined, places.GetString());
}

TEST_F(IndexPages, PageNumbersContinueTheTranscript)
{
    CTessPageProp style = doc.GetIndexPageProp();
    style.SetShowPageNumbers(1);
    style.SetPageNumberXPosFrom(1);
    style.SetPageNumberXPos(6000);
    style.SetPageNumberYPos(5400);
    style.SetNewPageNumber(-1);
    style.SetPageNumText("");
    style.SetPageNumPrefix("");
    struct Case
    {
        int kind;
        int newNumber;
        const char* text;
        const char* first;
        const char* second;
    } cases[] = {
        {2, -1, "", "58", "59"},
        {8, -1, "", "1", "2"},
        {2, 5, "", "5", "6"},
        {2, -1, "x", "x", "x"},
    };
    for (const Case& c : cases)
    {
        style.SetNewPageNumber(c.newNumber);
        style.SetPageNumText(c.text);
        doc.SetIndexPageProp(style);
        Index(Words('a', 40));
        view.m_nPrintKind = c.kind;
        view.m_nLastTranscriptPage = 57;
        std::vector<std::string> numbers;
        for (int page = 0; page < 2; ++page)
            for (const Op& op : PrintNext())
                if (std::get<1>(op) == 6000 && std::get<2>(op) == -5400)
                    numbers.push_back(std::get<0>(op));
        EXPECT_EQ(numbers, (std::vector<std::string>{c.first, c.second})) << c.kind << " " << c.newNumber;
    }
}

TEST_F(IndexPages, LastTranscriptPageNumberAndColumnsSetting)
{
    SetViewPages(doc, std::vector<std::vector<std::string>>(57, {"line"}));
    EXPECT_EQ(view.CalcLastTranscriptPage(), 57);
    CTessPageProp restart = doc.GetPageProp(0);
    restart.SetNewPageNumber(10);
    const int id = doc.AddPageProp(restart);
    doc.m_Pages[56].SetPagePropID(id);
    EXPECT_EQ(view.CalcLastTranscriptPage(), 10);

    // "Columns" 2 gives four columns: three dividing lines in the frame.
    AfxGetAppProfile()->WriteProfileInt("PrintIndex", "Columns", 2);
    Index(Words('a', 5));
    PrintNext();
    int vertical = 0;
    for (const CDrawOp& op : dc.m_ops)
        if (op.kind == CDrawOp::Line && op.logical.left == op.logical.right)
            ++vertical;
    EXPECT_EQ(vertical, 3);
    AfxGetAppProfile()->WriteProfileInt("PrintIndex", "Columns", 0);
}

TEST_F(IndexPages, PreviewOfPageThreeShowsPrintedPageThree)
{
    std::vector<std::string> lines = Words('a', 40);
    for (const std::string& w : Words('b', 30))
        lines.push_back(w);
    for (const std::string& w : Words('c', 40))
        lines.push_back(w);
    Index(lines);
    PrintNext();
    PrintNext();
    const auto printed = PrintNext();
    ASSERT_FALSE(printed.empty());

    // Preview starts from anywhere in the walk: it walks pages 1 and 2 again unseen.
    info.m_bPreview = TRUE;
    info.m_nCurPage = 3;
    info.m_bContinuePrinting = TRUE;
    dc.Clear();
    view.PrintIndexPage(&dc, &info, &dc, 0);
    EXPECT_EQ(Ops(), printed);
}

TEST_F(IndexPages, FooterChoiceAndPageHeadingsSetting)
{
    CTessFont bold;  // font 1 of the table: what "Footer Font ID" names
    bold.SetWeight(700);
    doc.AddFont(bold);
    CTessStringGroup tranFooter;
    tranFooter.InsertLine(0, ViewLine("Transcript footer"));
    doc.SetFooter(tranFooter);
    CTessStringGroup indexFooter;
    indexFooter.InsertLine(0, ViewLine("Index footer"));
    AfxGetAppProfile()->WriteProfileInt("PrintIndex", "Footer Font ID", 1);
    AfxGetAppProfile()->WriteProfileInt("PrintIndex", "FooterTop", 5400);
    struct Case
    {
        bool indexFooter;
        int useTran;
        const char* shown;
        LONG weight;
    } cases[] = {
        {true, 0, "Index", 400},
        {true, 1, "Transcript", 700},
        {false, 0, "Transcript", 700},
    };
    for (const Case& c : cases)
    {
        CTessStringGroup group = c.indexFooter ? indexFooter : CTessStringGroup();
        doc.SetIndexFooter(group);
        view.m_bUseTranFooter = c.useTran;
        Index(Words('a', 3));
        PrintNext();
        // The footer's lines stand below its top at 5400 twips, under the last row of words.
        std::string footer;
        LONG weight = -1;
        for (const CDrawOp& op : dc.TextOps())
            if (op.logical.top < -5400)
            {
                footer += op.text.GetString();
                weight = op.fontWeight;
            }
        EXPECT_NE(footer.find(c.shown), std::string::npos) << footer;
        EXPECT_EQ(weight, c.weight) << c.shown;
    }
    view.m_bUseTranFooter = 0;

    // Without page headings the first and last word stand nowhere above the columns; the
    // letter headings stay.
    AfxGetAppProfile()->WriteProfileInt("PrintIndex", "PrintHeadings", 0);
    Index(Words('a', 3));
    const auto ops = PrintNext();
    for (const Op& op : ops)
        EXPECT_NE(std::get<2>(op), -(kTop + kLineH)) << std::get<0>(op);
    EXPECT_NE(Find(ops, "A"), nullptr);
    AfxGetAppProfile()->WriteProfileString("PrintIndex", nullptr, nullptr);
}

TEST(IndexTranscripts, SeveralFilesMakeOneIndex)
{
    const std::string dir = tesstest::NewDir("multi-index");
    const struct
    {
        const char* name;
        std::vector<std::vector<std::string>> pages;
    } files[] = {
        {"one.tty", {{"alpha beta "}, {"alpha "}}},
        {"two.tty", {{"gamma "}, {"delta beta "}}},
    };
    for (const auto& f : files)
    {
        CViewDoc source;
        SetViewPages(source, f.pages);
        const std::string path = dir + "/" + f.name;
        ASSERT_EQ(1, source.SaveRegularStorage(path.c_str(), false, CTranscriptDoc::enSaveNormal, nullptr, nullptr));
    }
    CViewDoc doc;
    doc.m_Pages.RemoveAll();
    ASSERT_TRUE(doc.IsEmpty());
    CTestView view(&doc);
    view.IndexTranscript((dir + "/one.tty").c_str());
    EXPECT_EQ(view.m_nIndexPageOffset, 2);
    view.IndexTranscript((dir + "/missing.tty").c_str());  // skipped without a message
    view.IndexTranscript((dir + "/two.tty").c_str());
    EXPECT_EQ(view.m_nIndexPageOffset, 4);
    EXPECT_EQ(doc.GetNumPages(), 2);  // the second file was read into a document of its own
    ASSERT_TRUE(view.m_pIndexer->GotoFirstWord());
    std::vector<std::string> words;
    CString word, places;
    while (view.m_pIndexer->GetNextWord(word, places))
        words.push_back(std::string(word.GetString()) + " " + places.GetString());
    ASSERT_EQ(words.size(), 4u);
    EXPECT_EQ(words[0].substr(0, 6), "alpha ");
    EXPECT_EQ(words[1].substr(0, 5), "beta ");
    EXPECT_EQ(words[2].substr(0, 6), "delta ");
    EXPECT_EQ(words[3].substr(0, 6), "gamma ");
    EXPECT_EQ(std::count(words[1].begin(), words[1].end(), '('), 2) << words[1];  // from both files
}

}  // namespace
