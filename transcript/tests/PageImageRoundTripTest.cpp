// Page images written by the exports and read back by the imports.
#include "ImportFixture.h"
#include "PageImageFixture.h"

#include "ui/fontmetrics.h"

#include <gtest/gtest.h>

namespace
{
// The document written here is the source only; every read goes into a new document. The framework
// builds the fixture again for each test, so changes to the form feed flags do not reach the next
// one.
struct PageImageRoundTrip : ::testing::Test
{
    CPageImageDoc doc;
    // The scope below takes the address of this member, so it must be declared first. Members are
    // destroyed in reverse order, which ends the scope while the metrics still exist. The UI and
    // its scope follow the same order.
    CFixedFontMetricsSource metrics;
    CFontMetricsSourceScope scope{&metrics};
    CScriptedUI ui;
    CUIScope uiScope{&ui};

    // Two pages of four numbered rows, stamps left of the numbers, page numbers above the text,
    // a header and a footer; pages end with a form feed.
    void SetUp() override
    {
        doc.Style(2, 0, 0, 0);
        // This is a copy: the changes take effect only when SetPageProp stores it below.
        CTessPageProp page = doc.GetPageProp(0);
        page.SetLinesPerPage(4);
        page.SetPageNumberXPos(1600);
        page.SetShowTimeStamp(1);
        page.SetTimeStampXPos(0);
        doc.SetPageProp(0, page);
        // With four rows to a page, two lines leave two fill rows on the first page and one line
        // leaves three on the second. These rows are what the readers have to recognise and the
        // comparison has to skip.
        doc.SetPages({{{"Q.>Where?", 2}, {"A.>Home.", 2}}, {{"The end.", 2}}});
        doc.LinkStroke(CDocPosition(0, 0, 0), At(13, 5, 9));
        doc.LinkStroke(CDocPosition(1, 0, 0), At(13, 6, 0));
        CTessString caption = MakeLine("CAPTION");
        caption.SetParagraph(1, 4);
        CTessStringGroup header;
        header.InsertLine(0, caption);
        // The header is set at the first page only. It holds for the second page too, as the
        // header test below expects.
        doc.SetHeaderID(CDocPosition(0, 0, 0), doc.AddHeader(header));
        doc.Style(4, 0, 0, 0);
        doc.m_bFormFeedAtEndOfPage = 1;
    }

    template <class Write, class Read>
    PageLines RoundTrip(Write write, Read read, const char* name)
    {
        // The writer and the reader are passed as member function pointers, so one helper serves
        // all pairs of forms. The name gives the bytes the file extension that belongs to the
        // form.
        const std::string bytes = Written([&](CArchive& ar) { (doc.*write)(ar); });
        CImportDoc back;
        ReadBytes(back, bytes, read, name);
        return back.Pages();
    }
};

// The text of every line comes back on its page (the fill rows come back as blank lines).
TEST_F(PageImageRoundTrip, EveryFormReadsBackItsText)
{
    const PageLines expected{{"P|Q.     Where?", "A.     Home."}, {"The end."}};
    // The readers do not mark the lines alike: an answer may come back with "P|" or "-|". So only
    // the first line with text keeps its mark, and only if that is "P|"; later lines lose theirs
    // and blank lines go. For example "P|Q.", "-|A.", "P| " becomes "P|Q.", "A.".
    const auto text = [](PageLines pages) {
        for (auto& lines : pages)
        {
            std::vector<std::string> kept;
            for (const std::string& l : lines)
                if (l.find_first_not_of(' ', 2) != std::string::npos)
                    kept.push_back(l.rfind("P|", 0) == 0 && kept.empty() ? l : l.substr(2));
            lines = kept;
        }
        return pages;
    };
    // A form feed on its own row adds a line break to the file but must not add a page or a line
    // of text, so both settings share one expected result.
    for (const int bOwnLine : {0, 1})
    {
        doc.m_bFormFeedOnOwnLine = bOwnLine;
        EXPECT_EQ(text(RoundTrip(&CTranscriptDoc::ArchivePageImage, &CTranscriptDoc::ReadPageImage, "in.txt")),
                  expected)
            << bOwnLine;
        EXPECT_EQ(
            text(RoundTrip(&CTranscriptDoc::ArchivePageImageSpecial, &CTranscriptDoc::ReadPageImageSpecial, "in.pim")),
            expected)
            << bOwnLine;
        EXPECT_EQ(text(RoundTrip(&CTranscriptDoc::ArchiveHeadersFooters, &CTranscriptDoc::ReadHeadersFooters, "in.txt")),
                  expected)
            << bOwnLine;
    }
}

TEST_F(PageImageRoundTrip, HeadersComeBackAsHeaders)
{
    const std::string bytes = Written([&](CArchive& ar) { doc.ArchiveHeadersFooters(ar); });
    CImportDoc back;
    ReadBytes(back, bytes, &CTranscriptDoc::ReadHeadersFooters);
    // The loop asks for positions on both pages, so a missing page has to stop the test here.
    ASSERT_EQ(back.GetNumPages(), 2);
    for (int p = 0; p < 2; ++p)
    {
        CDocPosition end(p, 0, 0);
        back.MovePosEndOfPage(end);
        const CTessStringGroup h = back.GetHeader(back.GetHeaderID(end));
        ASSERT_GE(h.GetNumLines(), 1) << p;
        // The header row keeps its indentation from the file. Trim changes the string in place, so
        // it needs a copy. Only the first row is compared, as blank rows may follow it in the
        // header.
        CString first = CString(h.GetLine(0));
        EXPECT_EQ(first.Trim(), "CAPTION") << p;
    }
}
}  // namespace
