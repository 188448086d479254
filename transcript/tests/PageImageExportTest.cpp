// The page-image exports: the plain page image, the special page image and the page image with
// headers and footers, written from a two-page transcript and compared with their golden text.
#include "PageImageFixture.h"

#include "afx/ui_service.h"
#include "tess_test.h"
#include "ui/fontmetrics.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace
{

CDocPosition P(int p, int l, int c)
{
    return CDocPosition(p, l, c);
}

std::string Sp(int n)
{
    return std::string(n, ' ');
}

std::string Pad44(const std::string& s)
{
    return s.size() < 44 ? s + Sp(static_cast<int>(44 - s.size())) : s;
}

// Two pages of four numbered rows each; 58 columns of 160 twips between the margins. The page
// number stands 10 columns in above the text; time stamps (format 0, nine columns) left of the
// line numbers. Page 0 holds a question and an answer, page 1 one line.
struct PageImageExport : ::testing::Test
{
    CPageImageDoc doc;
    CFixedFontMetricsSource metrics;
    CFontMetricsSourceScope scope{&metrics};

    void SetUp() override
    {
        doc.Style(2, 0, 0, 0);
        CTessPageProp page = doc.GetPageProp(0);
        page.SetLinesPerPage(4);
        page.SetPageNumberXPos(1600);
        page.SetShowTimeStamp(1);
        page.SetTimeStampXPos(0);
        doc.SetPageProp(0, page);
        doc.SetPages({{{"Q.>Where?", 2}, {"A.>Home.", 2}}, {{"The end.", 2}}});
        doc.LinkStroke(P(0, 0, 0), At(13, 5, 9));
        doc.LinkStroke(P(1, 0, 0), At(13, 6, 0));

        CTessString caption = MakeLine("CAPTION");
        caption.SetParagraph(1, 4);
        CTessStringGroup header;
        header.InsertLine(0, caption);
        doc.SetHeaderID(P(0, 0, 0), doc.AddHeader(header));
        CTessString footer = MakeLine("CERTIFIED COPY");
        footer.SetParagraph(1, 4);
        doc.m_Footer.InsertLine(0, footer);
        doc.Style(4, 0, 0, 0);
    }
    CTessPageProp Page(int id) { return doc.GetPagePropFromID(id); }
    void SetPage(int id, const CTessPageProp& p) { doc.SetPageProp(id, p); }

    std::string Plain()
    {
        return Written([&](CArchive& ar) { doc.ArchivePageImage(ar); });
    }
    std::string Special()
    {
        return Written([&](CArchive& ar) { doc.ArchivePageImageSpecial(ar); });
    }
    std::string HeadersFooters()
    {
        return Written([&](CArchive& ar) { doc.ArchiveHeadersFooters(ar); });
    }
};

// The rows of page 0 and page 1 that every fixed-column form shares: stamp, two spaces, the
// number field of four columns, the text; fill rows carry the odd half-rows' numbers.
const std::string kRows0 = "01:05:09p   1  Q.     Where?\r\n"
                           "01:06:00p      A.     Home.\r\n";
const std::string kRows1 = "01:06:00p   1  The end.\r\n";
const std::string kFill0 = Sp(11) + " 2\r\n\r\n" + Sp(11) + " 3\r\n\r\n" + Sp(11) + " 4\r\n";
const std::string kFill1 = "\r\n" + Sp(11) + " 2\r\n\r\n" + Sp(11) + " 3\r\n\r\n" + Sp(11) + " 4\r\n";
const std::string kNumber0 = Sp(10) + "1\r\n\r\n";
const std::string kNumber1 = Sp(10) + "2\r\n\r\n";

TEST_F(PageImageExport, PlainGolden)
{
    // The line-number field is padded to the padding plus 2; after the fill one more empty row.
    EXPECT_EQ(Plain(), kNumber0 + kRows0 + kFill0 + "\r\n" + "\r\n" +  //
                           kNumber1 + kRows1 + kFill1 + "\r\n" + "\r\n");
    // One screen device for the whole export.
    EXPECT_EQ(metrics.m_nAcquired, 1);
    EXPECT_EQ(metrics.m_nReleased, 1);

    doc.m_nPageImageLeftPadding = 4;
    doc.m_bCapsPageImage = 1;
    doc.m_bFormFeedAtEndOfPage = 1;
    const std::string out = Plain();
    const std::string capped = kNumber0 + "01:05:09P   1    Q.     WHERE?\r\n" + "01:06:00P        A.     HOME.\r\n";
    EXPECT_EQ(out.substr(0, capped.size()), capped);
    EXPECT_EQ(out.substr(out.size() - 9), " 4\r\n\r\n\r\n\f");
}

TEST_F(PageImageExport, PlainStampColumns)
{
    // Page 1 in a style of its own that stamps right of the text; page 0 keeps the left column.
    CTessPageProp right = Page(0);
    right.SetTimeStampXPos(8000);
    doc.SetPagePropID(1, doc.AddPageProp(right));
    const std::string page1 = Plain().substr(kNumber0.size() + kRows0.size() + kFill0.size() + 4);
    // Blank left column, the number, the text, then the stamp at column 8000 / 160 = 50.
    EXPECT_EQ(page1.substr(0, kNumber1.size()), kNumber1);
    const std::string row = Sp(11) + " 1  The end." + Sp(50 - 23) + "01:06:00p\r\n";
    EXPECT_EQ(page1.substr(kNumber1.size(), row.size()), row);

    // Stamps between the line numbers and the text take a middle column of their own.
    CTessPageProp middle = Page(0);
    middle.SetTimeStampXPos(1000);
    middle.SetTimeStampFormat(3);
    SetPage(0, middle);
    SetPage(1, middle);
    const std::string rows = " 1  13:05  Q.     Where?\r\n    13:06  A.     Home.\r\n";
    EXPECT_EQ(Plain().substr(kNumber0.size(), rows.size()), rows);

    // A page that shows no time stamps leaves no stamp columns at all.
    middle.SetShowTimeStamp(0);
    SetPage(0, middle);
    SetPage(1, middle);
    const std::string unstamped = " 1  Q.     Where?\r\n    A.     Home.\r\n";
    EXPECT_EQ(Plain().substr(kNumber0.size(), unstamped.size()), unstamped);
}

TEST_F(PageImageExport, PlainDoubleSpacedPageOfTwentyFiveRows)
{
    doc.Style(2, 0, 0, 0, {}, 2);
    CTessPageProp page = Page(0);
    page.SetLinesPerPage(25);
    page.SetShowTimeStamp(0);
    page.SetShowPageNumbers(0);
    SetPage(0, page);
    doc.SetPages({{{"one", 2}, {"two"}}});
    std::string expected = " 1  one\r\n\r\n 2  two\r\n\r\n";
    for (int n = 3; n <= 25; ++n)
        expected += (n < 10 ? " " : "") + std::to_string(n) + "\r\n" + (n < 25 ? "\r\n" : "");
    expected += "\r\n";  // after the fill
    expected += "\r\n";  // the page end
    EXPECT_EQ(Plain(), expected);

    // A page whose lines reach the lines per page gets no fill and no extra row.
    page.SetLinesPerPage(2);
    SetPage(0, page);
    EXPECT_EQ(Plain(), " 1  one\r\n\r\n 2  two\r\n\r\n\r\n");
}

TEST_F(PageImageExport, SpecialGolden)
{
    EXPECT_EQ(Special(), kNumber0 + kRows0 + kFill0 + "\r\n" + kNumber1 + kRows1 + kFill1 + "\r\n");

    // Without page numbers a page begins with two empty rows and ends with the page end only;
    // a page that shows no time stamps keeps a stamp field of its format's width.
    CTessPageProp page = Page(0);
    page.SetShowPageNumbers(0);
    page.SetShowTimeStamp(0);
    SetPage(0, page);
    const std::string blank0 = Sp(9) + "   1  Q.     Where?\r\n" + Sp(9) + "      A.     Home.\r\n";
    const std::string blank1 = Sp(9) + "   1  The end.\r\n";
    EXPECT_EQ(Special(), "\r\n\r\n" + blank0 + kFill0 + "\r\n" + "\r\n\r\n" + blank1 + kFill1 + "\r\n");

    // The page number below the text, upper-cased with the rows left as they are.
    page.SetShowPageNumbers(1);
    page.SetShowTimeStamp(1);
    page.SetPageNumberYPos(15000);
    page.SetPageNumText("ix");
    SetPage(0, page);
    doc.m_bCapsPageImage = 1;
    EXPECT_EQ(Special(), kRows0 + kFill0 + Sp(10) + "IX\r\n\r\n" + "\r\n" + kRows1 + kFill1 + Sp(10) + "IX\r\n\r\n" + "\r\n");
}

TEST_F(PageImageExport, SpecialHeaderOnLineOne)
{
    CTessPageProp page = Page(0);
    page.SetHeaderOnLine1(1);
    page.SetShowPageNumbers(0);
    SetPage(0, page);
    // Row 1 holds the header; the text starts on the next odd half-row.
    const std::string rows = "\r\n\r\n" + std::string("01:05:09p   1  ") + Pad44("CAPTION") + "\r\n" +
                             "01:05:09p      \r\n" + "01:05:09p   2  Q.     Where?\r\n" +
                             "01:06:00p      A.     Home.\r\n";
    EXPECT_EQ(Special().substr(0, rows.size()), rows);
}

TEST_F(PageImageExport, HeadersFootersPlacements)
{
    // The header and footer lines are indented by the stamp width plus 6.
    const std::string header = Pad44(Sp(15) + "CAPTION") + "\r\n\r\n";
    const std::string footer = Pad44(Sp(15) + "CERTIFIED COPY");
    const std::string body0 = kRows0 + kFill0;
    const std::string body1 = kRows1 + kFill1;
    const struct
    {
        int placement;
        std::string page0, page1;
    } cases[] = {
        {0, kNumber0 + header + body0 + footer + "\r\n", kNumber1 + header + body1 + footer + "\r\n"},
        {1, header + kNumber0 + body0 + footer + "\r\n", header + kNumber1 + body1 + footer + "\r\n"},
        {2, header + body0 + kNumber0 + footer + "\r\n", header + body1 + kNumber1 + footer + "\r\n"},
        // Below the footer: the footer's row ends before the page number.
        {3, header + body0 + footer + "\r\n" + kNumber0 + "\r\n", header + body1 + footer + "\r\n" + kNumber1 + "\r\n"},
    };
    for (const auto& c : cases)
    {
        doc.m_nHFExportSwitch1 = c.placement;
        EXPECT_EQ(HeadersFooters(), c.page0 + c.page1) << c.placement;
    }

    // The header group at the bottom in place of the footer.
    doc.m_nHFExportSwitch1 = 0;
    doc.m_nHFExportSwitch3 = 1;
    EXPECT_EQ(HeadersFooters(), kNumber0 + body0 + header + "\r\n" + kNumber1 + body1 + header + "\r\n");
}

TEST_F(PageImageExport, HeadersFootersStampRightOfTheText)
{
    doc.m_nHFExportSwitch1 = 0;
    CTessPageProp page = Page(0);
    page.SetShowFooter(0);
    page.SetShowPageNumbers(0);
    page.SetTimeStampXPos(8000);  // right of the line indent (1440)
    SetPage(0, page);
    const std::string header = Pad44(Sp(15) + "CAPTION") + "\r\n\r\n";
    // 8000 / 160 + 10 = column 60.
    const std::string row0 = Sp(9) + "   1  Q.     Where?";
    EXPECT_EQ(HeadersFooters().substr(0, header.size() + 71), header + row0 + Sp(60 - 28) + "01:05:09p\r\n");

    // A stamp that would start left of the end of the text follows it directly.
    page.SetTimeStampXPos(1600);
    SetPage(0, page);
    EXPECT_EQ(HeadersFooters().substr(header.size(), 39), row0 + "01:05:09p\r\n");
}

TEST_F(PageImageExport, RedactionAcrossPages)
{
    CTessPageProp page = Page(0);
    page.SetShowTimeStamp(0);
    page.SetShowPageNumbers(0);
    page.SetLinesPerPage(2);
    SetPage(0, page);
    doc.SetPages({{{"Q.>The [N1]name", 2}, {"is"}}, {{"Smith[N0] here.", 2}, {"[N1]open"}}});
    doc.CheckForPossibleRedaction();
    // An opening without its close redacts nothing.
    const std::string fill = " 2\r\n\r\n\r\n";
    const std::string expected = " 1  Q.     The ####\r\n    ##\r\n" + fill + " 1  ##### here.\r\n    open\r\n" + fill;
    EXPECT_EQ(Plain(), expected);
    EXPECT_TRUE(doc.m_AsciiLineRedacted.empty());  // only for the length of the export
    doc.m_bLineTextFlag1 = 0;
    EXPECT_EQ(Plain(), " 1  Q.     The name\r\n    is\r\n" + fill + " 1  Smith here.\r\n    open\r\n" + fill);
}

TEST_F(PageImageExport, PagesOutOfRangeWriteNothing)
{
    doc.m_bAsciiPageRange = 1;
    doc.m_PageRanges.Add(tagPAGERANGE{5, 9});
    EXPECT_EQ(Plain(), "");
    EXPECT_EQ(Special(), "");
    EXPECT_EQ(HeadersFooters(), "");
    doc.m_PageRanges.Add(tagPAGERANGE{2, 2});
    EXPECT_EQ(Special(), kNumber1 + kRows1 + kFill1 + "\r\n");
    EXPECT_EQ(Plain(), kNumber1 + Sp(0) + kRows1 + kFill1 + "\r\n\r\n");
}

TEST_F(PageImageExport, ExportsGoThroughATemporaryFile)
{
    const std::filesystem::path dir = tesstest::NewDir("page-image-file");
    const std::string target = (dir / "out.txt").string();
    {
        std::ofstream old(target, std::ios::binary);
        old << "old contents";
    }
    doc.SaveInterchangeFile(target.c_str(), &CTranscriptDoc::ArchivePageImageSpecial);
    std::ifstream in(target, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), Special());

    // A failing export leaves the file as it was and no temporary file behind.
    doc.SetPages({{{"fine", 2}}, {{"broken", 90}}});
    EXPECT_THROW(doc.SaveInterchangeFile(target.c_str(), &CTranscriptDoc::ArchivePageImage), CInvalidArgException);
    std::ifstream again(target, std::ios::binary);
    std::stringstream kept;
    kept << again.rdbuf();
    EXPECT_EQ(kept.str(), text.str());
    int files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir))
        ++files;
    EXPECT_EQ(files, 1);

    // A folder that does not exist is a file exception.
    EXPECT_THROW(doc.SaveInterchangeFile((dir / "none" / "out.pim").string().c_str(), &CTranscriptDoc::ArchivePageImageSpecial),
                 CFileException);
}

// A line whose paragraph style the document does not have (a damaged or hostile file opens with
// it): every page-image and litigation save fails, says where, and writes nothing.
using HostilePageImageExport = PageImageExport;

TEST_F(HostilePageImageExport, AMissingParagraphStyleNamesThePageLineAndStyle)
{
    const std::filesystem::path dir = tesstest::NewDir("page-image-missing-style");
    doc.SetPages({{{"fine", 2}}, {{"also fine", 2}, {"broken", 1026}}});
    CScriptedUI ui;
    CUIScope uiScope(&ui);
    for (const char* ext : {"txt", "pim", "amc", "amz", "sum"})
    {
        SCOPED_TRACE(ext);
        ui.Clear();
        const std::filesystem::path target = dir / (std::string("out.") + ext);
        EXPECT_FALSE(doc.OnSaveDocument(target.string().c_str()));
        ASSERT_EQ(ui.Messages().size(), 1u);
        const std::string text = ui.LastMessage().GetString();
        EXPECT_NE(text.find("Failed to save document."), std::string::npos) << text;
        EXPECT_NE(text.find("Page 2, line 2 names paragraph style 1026"), std::string::npos) << text;
        EXPECT_FALSE(std::filesystem::exists(target));
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir));
}

}  // namespace
