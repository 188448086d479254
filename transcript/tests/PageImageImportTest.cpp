// Reading page images back: column detection, page detection, the special cut, headers and
// footers, and the styles assigned from the text.
#include "ImportFixture.h"

#include "afx/path.h"

#include <gtest/gtest.h>

namespace
{
// The name becomes part of the test's name, so it may hold only letters and digits and must differ
// from the others in the suite.
struct TxtCase
{
    const char* name;
    std::string bytes;
    PageLines expected;
};

// The class adds nothing to the base: it only ties the case type to the tests. Each case gets a
// new fixture object, and the test makes its own document, so no column layout carries over from
// one case to the next.
class TxtColumns : public ::testing::TestWithParam<TxtCase>
{
};

TEST_P(TxtColumns, FirstRowDecidesTheColumns)
{
    CScriptedUI ui;
    // The reader asks a question while it reads, so the scripted UI has to be in place before the
    // read and outlive it.
    CUIScope scope(&ui);
    CImportDoc doc;
    ReadBytes(doc, GetParam().bytes, &CTranscriptDoc::ReadPageImage);
    EXPECT_EQ(doc.Pages(), GetParam().expected);
}

// The layout found in the first row is applied to the rows below. In NoStampInFirstRow the first
// row " 1  First" sets a cut of four characters, so "01:05:09p   2  Second" loses "01:0" and comes
// back as "5:09p   2  Second". In StampRightOfText the stamp itself goes, but the blanks between
// the text and the stamp stay in the line.
INSTANTIATE_TEST_SUITE_P(
    Import, TxtColumns,
    ::testing::Values(
        TxtCase{"NumbersOnly",
                " 1  Q.   Did you see it?\r\n"
                " 2  A.   Yes.\r\n"
                " 3            the paragraph\r\n"
                " 4  continued\r\n",
                {{"P|Q.   Did you see it?", "P|A.   Yes.", "P|      the paragraph", "-|continued"}}},
        TxtCase{"StampThenNumber",
                "01:05:09p   1  Q.   Where?\r\n"
                "            2  A.   Home.\r\n"
                "12:00:01a   3  more words\r\n",
                {{"P|Q.   Where?", "P|A.   Home.", "-|more words"}}},
        TxtCase{"StampRightOfText",
                " 1  Q.   Where?                       01:05:09p\r\n"
                " 2  plain words\r\n",
                {{"P|Q.   Where?                       ", "-|plain words"}}},
        // Without a stamp in the first row no row loses a stamp column.
        TxtCase{"NoStampInFirstRow",
                " 1  First\r\n"
                "01:05:09p   2  Second\r\n",
                {{"P|First", "P|5:09p   2  Second"}}},
        // Bare line numbers (fill rows) go; an empty row stays as a blank line.
        TxtCase{"BareNumbersAndBlanks",
                "Words\r\n"
                "\r\n"
                "  3\r\n"
                "25\r\n",
                {{"P|Words", "P| "}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The three pages begin in three ways: with a number row alone, with a form feed on the number's
// row, and with a form feed on a row above it. The last page prints 12 and is still the third
// page, so the printed value does not decide the page's place. The blank rows around the page
// breaks leave no lines in the pages.
TEST(PageImageImport, PageNumberRowsAndFormFeedsBeginPages)
{
    CScriptedUI ui;
    CUIScope scope(&ui);
    CImportDoc doc;
    ReadBytes(doc,
              "      1\r\n"
              "\r\n"
              " 1  Line one\r\n"
              " 2  Line two\r\n"
              "\r\n"
              "\f      2\r\n"
              "\r\n"
              " 1  Page two\r\n"
              "\r\n"
              "\f\r\n"  // a form feed on its own row, the page number below it
              "     12\r\n"
              "\r\n"
              " 1  Page three\r\n",
              &CTranscriptDoc::ReadPageImage);
    EXPECT_EQ(doc.Pages(), (PageLines{{"P|Line one", "P|Line two"}, {"P|Page two"}, {"P|Page three"}}));
    // The question comes once for the file, not once for each page. This is asserted before the
    // message is read, since index 0 must exist.
    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_EQ(ui.Messages()[0].text, "Do you want to use font and paragraph styles from a template file?");
}

// Both readers put the same question but differ in the hint that follows a yes: 1028 after
// ReadPageImage, 1025 after ReadPageImageSpecial. Hint 1009 is sent under either answer, and
// first.
TEST(PageImageImport, TemplateAnswerSendsItsHint)
{
    for (const int answer : {IDYES, IDNO})
    {
        CScriptedUI ui;
        CUIScope scope(&ui);
        ui.QueueAnswer(answer);
        CImportDoc txt;
        CHintRecorder txtView;
        txt.AddView(&txtView);
        ReadBytes(txt, " 1  Words\r\n", &CTranscriptDoc::ReadPageImage);
        // Each read takes one answer from the queue, so the second reader needs an answer of its
        // own, queued before it starts.
        ui.QueueAnswer(answer);
        CImportDoc pim;
        CHintRecorder pimView;
        pim.AddView(&pimView);
        ReadBytes(pim, "   1  Words\r\n", &CTranscriptDoc::ReadPageImageSpecial, "in.pim");

        std::vector<LPARAM> txtHints, pimHints;
        for (const auto& h : txtView.hints)
            txtHints.push_back(h.hint);
        for (const auto& h : pimView.hints)
            pimHints.push_back(h.hint);
        if (answer == IDYES)
        {
            EXPECT_EQ(txtHints, (std::vector<LPARAM>{1009, 1028}));
            EXPECT_EQ(pimHints, (std::vector<LPARAM>{1009, 1025}));
        }
        else
        {
            EXPECT_EQ(txtHints, (std::vector<LPARAM>{1009}));
            EXPECT_EQ(pimHints, (std::vector<LPARAM>{1009}));
        }
        // A recorder is declared after its document and so is destroyed before it. Taking it out
        // here keeps the document from holding a pointer to a view that is gone.
        txt.RemoveView(&txtView);
        pim.RemoveView(&pimView);
    }
}

// The number of the first text row fixes the cut: twelve blanks, the digit and two blanks make 15
// characters. The stamped row loses the same 15, and the continuation row, indented by 16, keeps
// one blank. The number in the fill row stands in column 16, away from the other line numbers, and
// the row is dropped all the same.
TEST(PageImageImport, SpecialCutFollowsTheLineNumbers)
{
    CScriptedUI ui;
    CUIScope scope(&ui);
    CImportDoc doc;
    ReadBytes(doc,
              "                                   1\r\n"
              "\r\n"
              "            1  Q.  Where were you?\r\n"
              "\r\n"  // a blank after a question is dropped
              "            2  A.  Home.\r\n"
              "01:05:09p   3  Later words\r\n"
              "                continuation\r\n"
              "               4\r\n",  // a fill row's number alone
              &CTranscriptDoc::ReadPageImageSpecial, "in.pim");
    EXPECT_EQ(doc.Pages(), (PageLines{{"P|Q.  Where were you?", "P|A.  Home.", "-|Later words", "-| continuation"}}));
}

// Three empty rows follow the question. Two of them are dropped and the third comes back as one
// blank line, so a larger gap after a question is not lost altogether.
TEST(PageImageImport, SpecialKeepsThirdBlankAfterQuestion)
{
    CScriptedUI ui;
    CUIScope scope(&ui);
    CImportDoc doc;
    ReadBytes(doc, "   1  Q. Yes?\r\n\r\n\r\n\r\n   2  words\r\n", &CTranscriptDoc::ReadPageImageSpecial, "in.pim");
    EXPECT_EQ(doc.Pages(), (PageLines{{"P|Q. Yes?", "P| ", "-|words"}}));
}

TEST(PageImageImport, HeadersAndFootersAreCollected)
{
    CScriptedUI ui;
    CUIScope scope(&ui);
    CImportDoc doc;
    CHintRecorder view;
    doc.AddView(&view);
    // Stamp field of nine columns: the text begins in column 15; the header rows are indented
    // as far as the text.
    ReadBytes(doc,
              "                                   1\r\n"
              "\r\n"
              "               IN THE COURT\r\n"
              "               OF APPEALS\r\n"
              "\r\n"
              "            1  Q.   Where?\r\n"
              "                    more\r\n"
              "            2  A.   Home.\r\n"
              "\r\n"
              "               Certified copy\r\n"
              "\f\r\n"  // the line break after the form feed
              "                                   2\r\n"
              "\r\n"
              "               SECOND HEADER\r\n"
              "\r\n"
              "01:05:09p   1  Nothing further.\r\n"
              "               continued\r\n",
              &CTranscriptDoc::ReadHeadersFooters);
    // The text is cut after 15 characters, so the row indented by 20 keeps five blanks. Unlike the
    // other two readers, this one marks the answer row with "-|", as it does the row above.
    EXPECT_EQ(doc.Pages(), (PageLines{{"P|Q.   Where?", "-|     more", "-|A.   Home."}, {"P|Nothing further.", "-|continued"}}));
    // The blank row above the footer is not counted as a footer line. The footer keeps the
    // indentation it has in the file, while the transcript rows lose theirs.
    ASSERT_EQ(doc.m_Footer.GetNumLines(), 1);
    EXPECT_EQ(CString(doc.m_Footer.GetLine(0)), "               Certified copy");
    // Footer text takes its font from slot 3 of the format fonts and header text from slot 4, so
    // the two must not be swapped.
    EXPECT_EQ(doc.m_Footer.GetLine(0).GetFirstChar().GetFontID(), doc.m_byFormatFontIDs[3]);

    // Page 1's header rows (with the blank below them) and page 2's become two headers.
    CDocPosition end1(0, 0, 0), end2(1, 0, 0);
    // The header is looked up from the end of each page, so both positions are moved there before
    // their header IDs are read.
    doc.MovePosEndOfPage(end1);
    doc.MovePosEndOfPage(end2);
    const CTessStringGroup h1 = doc.GetHeader(doc.GetHeaderID(end1));
    const CTessStringGroup h2 = doc.GetHeader(doc.GetHeaderID(end2));
    ASSERT_EQ(h1.GetNumLines(), 3);
    EXPECT_EQ(CString(h1.GetLine(0)), "               IN THE COURT");
    EXPECT_EQ(CTessString(h1.GetLine(0)).GetFirstChar().GetFontID(), doc.m_byFormatFontIDs[4]);
    // One header row and the blank row below it make two lines. A header of its own for page 2
    // shows that the rows of page 1 are not carried on into it.
    ASSERT_EQ(h2.GetNumLines(), 2);
    EXPECT_EQ(CString(h2.GetLine(0)), "               SECOND HEADER");
    ASSERT_FALSE(view.hints.empty());
    EXPECT_EQ(view.hints.back().hint, 0);
    // This reader does not ask about a template file, so no answer is queued and no message may
    // appear.
    EXPECT_TRUE(ui.Messages().empty());
    doc.RemoveView(&view);
}

// The ten blanks before the words are cut from the transcript line, but the footer row keeps them.
// The unindented first row turns up in neither the page text nor the footer.
TEST(PageImageImport, UnnumberedFileStartsTextAtTenBlankColumns)
{
    CScriptedUI ui;
    CUIScope scope(&ui);
    CImportDoc doc;
    ReadBytes(doc,
              "HEADER\r\n"
              "          First words\r\n"
              "          second\r\n",
              &CTranscriptDoc::ReadHeadersFooters);
    // Without line numbers a row that begins with no digit after one that did not either ends
    // the text: the second row is taken for the footer.
    EXPECT_EQ(doc.Pages(), (PageLines{{"P|First words"}}));
    ASSERT_EQ(doc.m_Footer.GetNumLines(), 1);
    EXPECT_EQ(CString(doc.m_Footer.GetLine(0)), "          second");
}

// Reading must end without pages and without an exception when the file cannot be opened. The
// error message names the file, and the template question still follows it, so the order of the
// two messages matters here.
TEST(PageImageImport, FileGoneBeforeReadingIsReported)
{
    CScriptedUI ui;
    CUIScope scope(&ui);
    CImportDoc doc;
    const std::string path = tesstest::NewDir("import-gone") + "/in.txt";
    tesstest::WriteFile(path, " 1  Words\r\n");
    // The file has to be open before it is deleted, because the archive needs a valid file object
    // from which the reader can take the path.
    CFile file(path.c_str(), CFile::modeRead);
    CArchive ar(&file, CArchive::load);
    AfxUnlink(path.c_str());  // the reader opens the file again by its path
    doc.ReadPageImage(ar);
    EXPECT_EQ(doc.GetNumPages(), 0);
    ASSERT_EQ(ui.Messages().size(), 2u);
    EXPECT_NE(ui.Messages()[0].text.Find("in.txt"), -1);
    EXPECT_EQ(ui.Messages()[1].text, "Do you want to use font and paragraph styles from a template file?");
}

// --- Styles from the text ---------------------------------------------------------------------

struct ParseCase
{
    // Used as the test's name, under the same limits as in TxtCase.
    const char* name;
    std::vector<std::string> lines;
    // per line: the style name ("" keeps style 0 untouched), and the format font index (-1: 0)
    std::vector<std::pair<std::string, int>> expected;
};

class ParseStates : public ::testing::TestWithParam<ParseCase>
{
};

// The lines go in without a style, all on one page, so each style and font checked below was
// assigned by ParseTranscript. The parser works from line to line: what a line gets can depend on
// the lines above it.
TEST_P(ParseStates, AssignsStylesAndFonts)
{
    CImportDoc doc;
    std::vector<FixtureLine> page;
    for (const std::string& l : GetParam().lines)
        page.push_back({l});
    doc.SetPages({page});
    doc.ParseTranscript();
    const auto& expected = GetParam().expected;
    // The loop indexes the expected list and the document with the same number, so the counts must
    // agree before it starts.
    ASSERT_EQ(static_cast<int>(expected.size()), doc.GetPageNumLines(0));
    for (int l = 0; l < static_cast<int>(expected.size()); ++l)
    {
        const auto& [style, font] = expected[l];
        // The question style is expected at the fixed index 3, while the other styles are looked
        // up by name. An empty name stands for index 0.
        const short id = style.empty() ? 0 : (style == "Question" ? 3 : doc.GetParaPropID(style.c_str()));
        EXPECT_EQ(doc.Style(0, l), id) << "line " << l;
        // The number in the case is a slot in the document's format fonts, not a font ID. Only -1
        // is compared with font 0 directly.
        EXPECT_EQ(doc.Font(0, l), font < 0 ? 0 : doc.m_byFormatFontIDs[font]) << "line " << l;
    }
}

// A style lasts until another kind of line comes: "there" stays a question and "and back" an
// answer. Colloquy sets the lines after it back to style 0. "BY . . . later" shows that the word
// BY alone does not make a By line. An indented "THE WITNESS:" leaves the answer running, while
// the same pattern after an "x" ends it.
INSTANTIATE_TEST_SUITE_P(
    Import, ParseStates,
    ::testing::Values(
        ParseCase{"QuestionCarriesUntilAnswer",
                  {"Q. Did you go?", "there", "A. I did.", "and back"},
                  {{"Question", 1}, {"Question", 1}, {"Answer", 0}, {"Answer", 0}}},
        ParseCase{"ColloquyEndsTheQuestion",
                  {"Q. Did you go?", "MR. SMITH: Objection.", "after"},
                  {{"Question", 1}, {"", -1}, {"", -1}}},
        ParseCase{"ByLine",
                  {"BY MR. JONES:", "next", "BY . . . later"},
                  {{"By", 2}, {"", -1}, {"Single Spaced", 5}}},
        ParseCase{"BlankLineIsSingleSpacedText",
                  {"   ", "plain words"},
                  {{"Single Spaced", 5}, {"Single Spaced", 5}}},
        ParseCase{"TrimmedTheIsNotColloquy",
                  {"A. Yes.", "    THE WITNESS: No.", "x    THE COURT: Go on.", "more"},
                  {{"Answer", 0}, {"Answer", 0}, {"", -1}, {"", -1}}}),
    [](const auto& info) { return std::string(info.param.name); });
}  // namespace
