// The Amicus and Summation layouts: golden rows of the writers, the readers, and an export read
// back.
#include "ImportFixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// The first page has five rows and must give five lines. A repeated row number continues the
// paragraph, while the numbered empty row and the row that is too short each become a paragraph of
// one space. The fully empty row adds no line but opens the second page.
TEST(AmicusRead, PagesNumberFieldsAndParagraphs)
{
    CScriptedUI ui;
    CUIScope scope(&ui);
    ui.QueueAnswer(IDYES);
    CImportDoc doc;
    CHintRecorder view;
    doc.AddView(&view);
    ReadBytes(doc,
              "00007 {01:05:09pm}\r\n"
              " 01  Q.   Did you go?\r\n"
              " 01  there\r\n"
              " 02           indented paragraph\r\n"
              " 02 \r\n"  // a numbered empty row
              " 03\r\n"   // shorter than the number field
              "\r\n"      // an empty row begins a page too
              " 01  BY MR. JONES:\r\n",
              &CTranscriptDoc::ReadAmicus, "in.amc");
    EXPECT_EQ(doc.Pages(), (PageLines{{"P|Q.   Did you go?", "-|there", "P|     indented paragraph", "P| ", "P| "},
                                      {"P|BY MR. JONES:"}}));
    // The continuation row has no marker of its own and keeps the style of the question above it,
    // while the by-line is recognised from its text and gets the style named "By".
    EXPECT_EQ(doc.Style(0, 0), 3);
    EXPECT_EQ(doc.Style(0, 1), 3);
    EXPECT_EQ(doc.Style(1, 0), doc.GetParaPropID("By"));
    std::vector<LPARAM> hints;
    for (const auto& h : view.hints)
        hints.push_back(h.hint);
    EXPECT_EQ(hints, (std::vector<LPARAM>{1009, 1025}));
    // The view is declared after the document and so is destroyed first; it has to be detached
    // while both still exist.
    doc.RemoveView(&view);
}

// A numbered text row with no page row before it has no page to go to, so the reader throws
// instead of making one up.
TEST(AmicusRead, TextBeforeAnyPageFailsTheOpen)
{
    CScriptedUI ui;
    CUIScope scope(&ui);
    CImportDoc doc;
    EXPECT_THROW(ReadBytes(doc, " 01  words\r\n", &CTranscriptDoc::ReadAmicus, "in.amc"), CInvalidArgException);
}

TEST(SummationRead, PageRowsShortRowsAndParagraphs)
{
    CScriptedUI ui;
    CUIScope scope(&ui);
    CImportDoc doc;
    ReadBytes(doc,
              "00003\r\n"
              "01    A.   Yes.\r\n"
              "      and more\r\n"
              "02\r\n"  // shorter than four characters: an empty text row
              "03              deep indent\r\n"
              "0004\r\n"  // four characters: a page header
              "01    THE COURT:  Go on.\r\n",
              &CTranscriptDoc::ReadSummation, "in.sum");
    // A row number alone does not start a paragraph: the row of THE COURT is numbered, yet it is
    // expected as a continuation even at the top of a page. The row "02" is kept as a line of one
    // space, so the line count still matches the rows.
    EXPECT_EQ(doc.Pages(), (PageLines{{"P|A.   Yes.", "-|and more", "P| ", "P|      deep indent"},
                                      {"-|THE COURT:  Go on."}}));
    EXPECT_EQ(doc.Style(0, 1), 0);
}
// --- Writers ----------------------------------------------------------------------------------

// A document of plain styles: 0 double spaced, 1 single spaced, no indents; its first page is
// numbered nFirstPage.
class CLayoutDoc : public CImportDoc
{
public:
    explicit CLayoutDoc(int nFirstPage, int nTextStart = 1)
    {
        // The base constructor has already added its own styles. They are removed so that index 0
        // is double spaced and index 1 single spaced, as the page tables of the tests assume.
        m_ParaProps.RemoveAll();
        CTessParaProp dbl;
        dbl.SetSpacing(2);
        CTessParaProp sgl;
        sgl.SetSpacing(1);
        m_ParaProps.Add(dbl);
        m_ParaProps.Add(sgl);
        CTessPageProp page;
        page.SetNewPageNumber(nFirstPage);
        page.SetTextStartLine(nTextStart);
        page.SetShowLineNumbers(1);
        m_PageProps.RemoveAll();
        m_PageProps.Add(page);
        // The second page property differs only in its page number: -1 sets no new number, so
        // pages using it count on from the page before.
        page.SetNewPageNumber(-1);
        m_PageProps.Add(page);
    }
    // Pages after the first continue the numbering.
    void Layout(const std::vector<std::vector<FixtureLine>>& pages)
    {
        // SetPages comes first because the loop works on the pages it creates. The loop starts at
        // 1, which leaves the first page with the property that sets the starting number.
        SetPages(pages);
        for (int p = 1; p < GetNumPages(); ++p)
            m_Pages[p].SetPagePropID(1);
    }
};

// The inner block matters: the archive is closed first, which flushes its buffer, and the file
// closes at the end of the block, before the path is read again.
std::string WriteWith(const std::function<void(CArchive&)>& write)
{
    const std::string path = tesstest::NewDir("export") + "/out.txt";
    {
        CFile file(path.c_str(), CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&file, CArchive::store);
        write(ar);
        ar.Close();
    }
    return tesstest::ReadFile(path);
}

// Two rows share each number, so row r is numbered (r + 1) / 2 in whole numbers: row 4 gives 02,
// rows 5 and 6 give 03. The double-spaced style adds the empty row between "double" and "last",
// and that row counts too.
TEST(AmicusWrite, GoldenRowsOfBothLayouts)
{
    CScriptedUI ui;
    CUIScope scope(&ui);
    CLayoutDoc doc(7);
    doc.SetPages({{{"first", 1}, {"second"}, {"third"}, {"double", 0}, {"last"}}});
    ui.QueueAnswer(IDNO);
    EXPECT_EQ(WriteWith([&](CArchive& ar) { doc.ArchiveAmicus(ar, 0, 0); }),
              "00007\r\n"
              " 01  first\r\n"
              " 01  second\r\n"
              " 02  third\r\n"
              " 02  double\r\n"
              " 03 \r\n"
              " 03  last\r\n");
    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_EQ(ui.Messages()[0].text, "Do you want time stamps?");
    // ZX marks the rows between two numbers with five spaces; without asking, stamps are on and a
    // page without steno links has the placeholder.
    EXPECT_EQ(WriteWith([&](CArchive& ar) { doc.ArchiveAmicus(ar, 1, 1); }),
              "00007 {00:00:00PM}\r\n"
              " 01  first\r\n"
              "     second\r\n"
              " 02  third\r\n"
              "     double\r\n"
              " 03 \r\n"
              "     last\r\n");
    // The count is still one from the first export, which shows that the second asked nothing.
    EXPECT_EQ(ui.Messages().size(), 1u);
}

// The three pages cover a link to an existing stroke, no link, and a link to stroke 9, which the
// document does not have; the last two get the same placeholder. The time is 75912 seconds into
// the day, or 21:05:12, written on a 12-hour clock with a space before the single-digit hour.
TEST(AmicusWrite, PageStampIsTheFirstLinkedStrokeOfThePage)
{
    CScriptedUI ui;
    CUIScope scope(&ui);
    CLayoutDoc doc(1);
    doc.Layout({{{"morning[S0]", 0}}, {{"no link", 0}}, {{"dangling[S9]", 0}}});
    CStroke stroke;
    stroke.SetTimeStamp(CTime32(static_cast<time_t>(21 * 3600 + 5 * 60 + 12)));  // 9:05:12 pm UTC
    doc.InsertStroke(0, stroke);
    const std::string text = WriteWith([&](CArchive& ar) { doc.ArchiveAmicus(ar, 0, 1); });
    EXPECT_EQ(text,
              "00001 { 9:05:12pm}\r\n"
              " 01  morning\r\n"
              "00002 {00:00:00PM}\r\n"
              " 01  no link\r\n"
              "00003 {00:00:00PM}\r\n"
              " 01  dangling\r\n");
}

TEST(AmicusWrite, ExportReadsBackWithItsParagraphStyles)
{
    CScriptedUI ui;
    CUIScope scope(&ui);
    CImportDoc doc;
    doc.SetPages({{{"Q.>Where were you on the night?<", 3}, {"A.>At home with my family, all", 0},
                   {"evening long.<"}, {"Q.>Alone?<", 3}},
                  {{"A.>No.<", 0}}});
    const std::string path = tesstest::NewDir("amicus-rt") + "/out.amc";
    {
        CFile file(path.c_str(), CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&file, CArchive::store);
        doc.ArchiveAmicus(ar, 0, 1);
        ar.Close();
    }
    CImportDoc back;
    {
        CFile file(path.c_str(), CFile::modeRead);
        CArchive ar(&file, CArchive::load);
        // The same method both writes and reads; here the archive was opened for loading, so this
        // call fills the empty document.
        back.ArchiveAmicus(ar, 0, 0);
    }
    // Reduces both texts to what can be compared after the export: new-line markers go, '>' counts
    // as a space, runs of spaces become one, and spaces at either end are dropped. "A.>No.<"
    // becomes "A. No.".
    const auto visible = [](std::string s) {
        std::string out;
        for (char c : s)
        {
            if (c == '<')
                continue;
            if (c == '>')
                c = ' ';
            if (c == ' ' && (out.empty() || out.back() == ' '))
                continue;
            out += c;
        }
        while (!out.empty() && out.back() == ' ')
            out.pop_back();
        return out;
    };
    // The page and line counts are asserted before the texts are compared, because the loops index
    // both documents by the counts of the original.
    ASSERT_EQ(back.GetNumPages(), doc.GetNumPages());
    for (int p = 0; p < doc.GetNumPages(); ++p)
    {
        ASSERT_EQ(back.GetPageNumLines(p), doc.GetPageNumLines(p)) << "page " << p;
        for (int l = 0; l < doc.GetPageNumLines(p); ++l)
        {
            const CDocPosition pos(p, l, 0);
            EXPECT_EQ(visible(back.LineGetText(pos).str()), visible(doc.LineGetText(pos).str()));
            // The exported rows carry numbers and text but no style names, so equal styles mean
            // that the reader worked them out from the rows themselves.
            EXPECT_EQ(back.Style(p, l), doc.Style(p, l)) << p << "," << l;
        }
    }
}

// A text start line of 2 moves each printed number up by one and changes nothing else. In the
// single-spaced paragraph only every second row is numbered, so "y" falls on a numbered row and
// stays, while "x" falls on one without a number and is dropped.
TEST(SummationWrite, GoldenRowsForTextStartLines)
{
    struct Case
    {
        int nTextStart;
        std::string expected;
    };
    const Case cases[] = {
        {1,
         "00003\r\n"
         "01    Q.  Double spaced\r\n"
         "02    single one\r\n"
         "      single two\r\n"
         "03    y\r\n"
         "04    last\r\n"},
        {2,
         "00003\r\n"
         "02    Q.  Double spaced\r\n"
         "03    single one\r\n"
         "      single two\r\n"
         "04    y\r\n"
         "05    last\r\n"},
    };
    for (const Case& c : cases)
    {
        CLayoutDoc doc(3, c.nTextStart);
        // the unnumbered one-character line outside a bird cage is left out
        doc.SetPages({{{"Q.  Double spaced", 0}, {"single one", 1}, {"single two"}, {"y"}, {"x"}, {"last", 0}}});
        EXPECT_EQ(WriteWith([&](CArchive& ar) { doc.ArchiveSummation(ar); }), c.expected) << c.nTextStart;
    }
}

TEST(SummationWrite, ExportReadsBack)
{
    CScriptedUI ui;
    CUIScope scope(&ui);
    CLayoutDoc doc(1);
    doc.Layout({{{"A.  Yes, I was there.", 0}, {"MR. SMITH:  Thank you.", 0}}, {{"Q.  Next?", 0}}});
    const std::string text = WriteWith([&](CArchive& ar) { doc.ArchiveSummation(ar); });
    CImportDoc back;
    ReadBytes(back, text, &CTranscriptDoc::ReadSummation, "in.sum");
    // Paragraph starts do not all survive: the line of MR. SMITH began a paragraph in the source
    // but comes back as a continuation, while the lines marked "A." and "Q." are paragraphs again.
    EXPECT_EQ(back.Pages(), (PageLines{{"P|A.  Yes, I was there.", "-|MR. SMITH:  Thank you."}, {"P|Q.  Next?"}}));
}
TEST(SummationWrite, HeaderOnLineOneReadsBackAsText)
{
    CScriptedUI ui;
    CUIScope scope(&ui);
    CImportDoc doc;
    CTessPageProp page;
    page.SetHeaderOnLine1(1);
    page.SetShowLineNumbers(1);
    doc.m_PageProps.Add(page);
    doc.SetPages({{{"Q.>Where?", 3}}});
    CTessString caption = MakeLine("CAPTION");
    caption.SetParagraph(1, 4);
    CTessStringGroup header;
    header.InsertLine(0, caption);
    doc.SetHeaderID(CDocPosition(0, 0, 0), doc.AddHeader(header));
    const std::string text = WriteWith([&](CArchive& ar) { doc.ArchiveSummation(ar); });
    // The caption is padded to 44 characters, 7 of text and 37 spaces, behind a six-character
    // number field.
    const std::string headerRow = "01    CAPTION" + std::string(37, ' ') + "\r\n";
    // The 7 is the length of the page row "00001" with its line end, so the comparison covers
    // exactly the page row and the header row.
    ASSERT_EQ(text.substr(0, 7 + headerRow.size()), "00001\r\n" + headerRow);
    CImportDoc back;
    ReadBytes(back, text, &CTranscriptDoc::ReadSummation, "in.sum");
    ASSERT_EQ(back.GetPageNumLines(0), 2);
    EXPECT_EQ(back.Pages()[0][0], "P|CAPTION" + std::string(37, ' '));
    EXPECT_EQ(back.Style(0, 1), 3);
}
}  // namespace
