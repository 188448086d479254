// The word-processor RTF writer and reader: what the writer puts around pages, lines, headers,
// the footer and page numbers, and how the reader takes a word processor's section layout.
#include "EditFixture.h"

#include "afx/archive.h"
#include "afx/file.h"
#include "afx/ui_service.h"
#include "rtf/RtfParser.h"
#include "storage/DocExportTranscript.h"
#include "storage/DocTranscriptClient.h"
#include "tess_test.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace
{

// Checks the document's RTF archive in both directions. The writer tests set pages in memory,
// store them through ArchiveDOC into a file and search the raw text for control words and their
// order, except that the steno test exports a block through SaveBlock instead. The reader tests
// put RTF into a file, load it through the same ArchiveDOC, where only the direction of the
// archive differs, and compare the text of the resulting pages. The class opens the protected
// members the tests need and starts each document with a page style for them to change.
class CWordDoc : public CEditDoc
{
public:
    using CTranscriptDoc::ArchiveDOC;
    using CTranscriptDoc::m_Footer;
    using CTranscriptDoc::m_Headers;

    // Makes sure m_PageProps has an element before a test asks for PageStyle(0).
    CWordDoc() { AddPageProp(CTessPageProp()); }
    // Gives a reference into m_PageProps, so a change made through it shows in the next write of
    // the same document. Take a copy instead, as the page number test does, when a second style is
    // to be derived from the first.
    CTessPageProp& PageStyle(int n) { return m_PageProps[n]; }
};

std::string ReadAll(const std::string& path)
{
    // Binary mode keeps the bytes as they were stored, line ends included, so that nothing is
    // converted before Flat sees them.
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string WriteRtf(CWordDoc& doc)
{
    const std::string path = tesstest::NewDir("wp-writer") + "/out.doc";
    CFile file;
    // EXPECT is used because the fatal ASSERT macros return without a value, which a function
    // returning a string can't do.
    EXPECT_TRUE(file.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite));
    {
        // The archive buffers what it is given. It has to be closed, and so flushed, while the
        // file is still open, which is why it lives in a block of its own that ends before
        // file.Close().
        CArchive ar(&file, CArchive::store);
        doc.ArchiveDOC(ar);
        ar.Close();
    }
    // The file is closed before ReadAll opens the same path through a separate stream.
    file.Close();
    return ReadAll(path);
}

// The output with its line breaks taken out (the writer breaks lines past column 80).
std::string Flat(const std::string& rtf)
{
    std::string out;
    // A break may fall inside a run of control words that a test looks for as one string, so the
    // searches work on the joined text.
    for (char c : rtf)
        if (c != '\r' && c != '\n')
            out += c;
    return out;
}

int Count(const std::string& text, const std::string& what)
{
    int n = 0;
    // The search goes on one character after each hit, so overlapping hits count: "aa" is found
    // twice in "aaa". A hit may also be the start of a longer word: counting "\sect" counts
    // "\sectd" too, so a count of 1 rules out both a second break and a "\sectd" beside it.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// The body: everything after the group of the opening properties.
std::string Body(const std::string& flat)
{
    // The result starts with the marker word itself. If the marker is missing, the whole text
    // comes back, so a failing test still prints something useful.
    const size_t at = flat.find("\\cxnofstrokes");
    return at == std::string::npos ? flat : flat.substr(at);
}

void ReadRtf(CWordDoc& doc, const std::string& rtf)
{
    const std::string path = tesstest::NewDir("wp-reader") + "/in.doc";
    // The stream is a temporary that dies at the end of this statement. That flushes and closes
    // the file before CFile opens it below.
    std::ofstream(path, std::ios::binary) << rtf;
    CFile file;
    // A failed ASSERT leaves only this function. The calling test goes on with the document as it
    // stood before the load.
    ASSERT_TRUE(file.Open(path.c_str(), CFile::modeRead));
    // Declared after the file, so it is destroyed first, while the file it reads from still
    // exists.
    CArchive ar(&file, CArchive::load);
    doc.ArchiveDOC(ar);
}

std::vector<std::string> PageTexts(CTranscriptDoc& doc)
{
    std::vector<std::string> pages;
    for (int p = 0; p < doc.GetNumPages(); ++p)
    {
        std::string text;
        for (int l = 0; l < doc.GetPageNumLines(p); ++l)
        {
            // The lines of a page are joined with " / ". A line that ends a paragraph brings its
            // own "<" from CopyLine, so "one< / two" means two lines with a paragraph mark after
            // the first.
            if (l > 0)
                text += " / ";
            text += static_cast<const char*>(doc.CopyLine(CDocPosition(p, l, 0)).ToCString());
        }
        pages.push_back(text);
    }
    return pages;
}

TEST(WordProcWriter, SectionsBetweenPagesAndParagraphPerLine)
{
    CWordDoc doc;
    doc.SetPages({{{"first line", 0}, {"second"}}, {{"third<", 0}, {"fourth", 0}}});
    const std::string flat = Flat(WriteRtf(doc));
    const std::string body = Body(flat);
    // Two pages have one boundary, so one break is expected: none before the first page and none
    // after the last.
    EXPECT_EQ(Count(body, "\\sect"), 1) << body;
    EXPECT_LT(body.find("second"), body.find("\\sect"));
    EXPECT_GT(body.find("third"), body.find("\\sect"));
    // Lines become paragraphs; the mark of a line ending in "<" comes at the next line.
    EXPECT_NE(body.find("first line\\par"), std::string::npos) << body;
    // The last line of the page has no "<", yet it gets its own "\par" before the section break.
    // Compare the next test, where the line does end in "<".
    EXPECT_NE(body.find("second\\par\\sect"), std::string::npos) << body;
    // The "<" is a mark of the document and not text. It must turn into "\par" and leave no
    // character behind, which the next check confirms for the whole body.
    EXPECT_NE(body.find("third\\par"), std::string::npos) << body;
    EXPECT_EQ(body.find("<"), std::string::npos);
    EXPECT_EQ(flat.back(), '}');
    // The sample text has no braces, so equal counts mean that the groups the writer opens are
    // closed again.
    EXPECT_EQ(Count(flat, "{"), Count(flat, "}")) << flat;
}

TEST(WordProcWriter, PageEndingInLineBreakBecomesSection)
{
    CWordDoc doc;
    doc.SetPages({{{"end of page<", 0}}, {{"next", 0}}});
    const std::string body = Body(Flat(WriteRtf(doc)));
    // Here the paragraph mark at the end of the page is replaced by the section break. A "\par"
    // between the two would break this match.
    EXPECT_NE(body.find("end of page\\sect"), std::string::npos) << body;
    EXPECT_EQ(Count(body, "\\sect"), 1);
    // The blank in the search string keeps longer control words that begin with "\page" from
    // matching.
    EXPECT_EQ(body.find("\\page "), std::string::npos);
}

TEST(WordProcWriter, CharactersTable)
{
    // Pairs a document line with the RTF expected for it. Backslash and braces are RTF syntax and
    // must be escaped. The blank after "\emdash" and "\tab" ends the control word; without it
    // "known" would run into the word before it. In "1.>.2" the ">" comes out as a blank and not
    // as a tab, and "(un|tran)" passes through unchanged.
    const struct
    {
        const char* line;
        const char* written;
    } cases[] = {
        {"well-known", "well\\emdash known"},
        {"a{b}c", "a\\{b\\}c"},
        {"back\\slash", "back\\\\slash"},
        {"hard^space", "hard\\~space"},
        {"Q.>Did", "Q.\\tab Did"},
        {"1.>.2", "1. .2"},
        {"(un|tran)", "(un|tran)"},
    };
    // A new document for each row keeps the text of one case out of the search for the next. The
    // search only needs the expected text somewhere in the body.
    for (const auto& c : cases)
    {
        CWordDoc doc;
        doc.SetPages({{{c.line, 2}}});
        const std::string body = Body(Flat(WriteRtf(doc)));
        EXPECT_NE(body.find(c.written), std::string::npos) << c.line << " in " << body;
    }
}

TEST(WordProcWriter, FooterOnceAndHeaderOnEveryPage)
{
    CWordDoc doc;
    doc.SetPages({{{"one", 0}}, {{"two", 0}}, {{"three", 0}}});
    CTessStringGroup footer;
    footer.InsertLine(0, MakeLine("Certified copy"));
    doc.m_Footer = footer;
    CTessStringGroup header;
    header.InsertLine(0, MakeLine("SMITH v. JONES"));
    header.InsertLine(1, MakeLine("Day 2"));
    const int id = doc.AddHeader(header);
    // Pages 0 and 2 get the header and page 1 is left without one, so two header groups are
    // expected below for three pages.
    doc.SetHeaderID(CDocPosition(0, 0, 0), id);
    doc.SetHeaderID(CDocPosition(2, 0, 0), id);
    const std::string body = Body(Flat(WriteRtf(doc)));
    // The search string holds both braces, so the group must contain this one line and nothing
    // else. The footer belongs to the document and is written once, however many pages there are.
    EXPECT_EQ(Count(body, "{\\footer \\pard\\plain \\qc Certified copy\\par}"), 1) << body;
    EXPECT_EQ(Count(body, "{\\header \\pard\\plain \\qc SMITH v. JONES\\par Day 2\\par}"), 2) << body;

    // Switching the footer off in the page style is enough to drop it, although m_Footer still
    // holds its line. The search covers the full output, opening properties included.
    doc.PageStyle(0).SetShowFooter(0);
    EXPECT_EQ(Count(Flat(WriteRtf(doc)), "\\footer"), 0);
}

TEST(WordProcWriter, PaperHeightFontSizeAndBorder)
{
    CWordDoc doc;
    doc.SetPages({{{"text", 0}}});
    CTessFont& font = doc.GetFont(0);
    // The negative height must come out as "\fs20". RTF counts font size in half points, so that
    // is 10 points.
    font.SetHeight(-240);
    doc.PageStyle(0).SetShowBorder(1);
    // Top 2160 and bottom 14400 are 12240 apart. The shape starts at -20 and is expected to end at
    // 12260, which is the height plus 20.
    doc.PageStyle(0).SetBorderRect(CRect(0, 2160, 0, 14400));
    const std::string flat = Flat(WriteRtf(doc));
    // The fixed paper height below rests on this value: 15840 plus 1000 gives the expected 16840.
    ASSERT_EQ(doc.GetPrintPageHeight(), 15840);
    EXPECT_NE(flat.find("\\paperh16840"), std::string::npos);
    EXPECT_NE(flat.find("\\fs20"), std::string::npos);
    // The right edge is computed from the document's own width and margins, so the test holds
    // whatever their defaults are. The same number must appear as the right edge and as the
    // drawing's width.
    const int w = doc.GetPageWidth() + 100 - doc.PageStyle(0).GetPageLeftMargin() -
                  doc.PageStyle(0).GetPageRightMargin();
    const std::string shape = "\\shpleft-100\\shptop-20\\shpright" + std::to_string(w) + "\\shpbottom12260";
    EXPECT_NE(flat.find(shape), std::string::npos) << flat;
    EXPECT_NE(flat.find("\\dpx-100\\dpy-20\\dpxsize" + std::to_string(w) + "\\dpysize12260"), std::string::npos);

    // Without a border there must be no shape at all, which the common prefix of the shape words
    // is enough to show.
    doc.PageStyle(0).SetShowBorder(0);
    EXPECT_EQ(Flat(WriteRtf(doc)).find("\\shp"), std::string::npos);
}

TEST(WordProcWriter, PageNumberRestartAndContinue)
{
    CWordDoc doc;
    doc.SetPages({{{"a", 0}}, {{"b", 0}}, {{"c", 0}}, {{"d", 0}}});
    // A copy, so that the restart number goes only into the new style and page 0 keeps its own.
    CTessPageProp restart = doc.PageStyle(0);
    restart.SetNewPageNumber(5);
    const int nRestart = doc.AddPageProp(restart);
    // Page indexes start at 0, so this is the second page, the one that holds "b".
    doc.SetPagePropID(1, nRestart);
    const std::string body = Body(Flat(WriteRtf(doc)));
    // Pages 1, 2 (restart at 5), 3 (continue), 4.
    EXPECT_EQ(Count(body, "\\pgnrestart\\pgnstarts5"), 1) << body;
    // Only the page that follows the restarted one is told to continue. The first and the last
    // page get neither word, hence a count of 1.
    EXPECT_EQ(Count(body, "\\pgncont"), 1) << body;
    // The blank before the letter and the "\par" after it pin down the page's text. A bare "b"
    // would also be found inside control words.
    EXPECT_LT(body.find("\\pgnrestart"), body.find(" b\\par"));
    EXPECT_LT(body.find(" b\\par"), body.find("\\pgncont"));
    EXPECT_LT(body.find("\\pgncont"), body.find(" c\\par"));
    // The line number settings are repeated for each of the four pages.
    EXPECT_EQ(Count(body, "\\linemod1\\linex0"), 4);
}

TEST(WordProcWriter, RoundTripThroughTheReader)
{
    CWordDoc doc;
    doc.SetPages({{{"Q.>Did you see it?", 3}, {"A.>Yes, I did-twice.", 0}, {"{braces} and back\\slash", 2}},
                  {{"Second page", 2}, {"last line", 2}}});
    const std::string rtf = WriteRtf(doc);

    CWordDoc back;
    // The load goes into a document that already has one empty line, as in the reader tests below.
    // The expected pages show no trace of that line.
    back.SetPages({{{"", 2}}});
    ReadRtf(back, rtf);
    const std::vector<std::string> pages = PageTexts(back);
    // The page count is checked first because the lines below index into the vector.
    ASSERT_EQ(pages.size(), 2u) << rtf;
    // The lines were set without "<" but come back with it, because the writer made a paragraph of
    // each. Only the last line of the document stays without a mark. The hyphen went out as
    // "\emdash" and returns as "-".
    EXPECT_EQ(pages[0], "Q.>Did you see it?< / A.>Yes, I did-twice.< / {braces} and back\\slash<");
    EXPECT_EQ(pages[1], "Second page< / last line");
}

TEST(WordProcWriter, StenoBlockCarriesTimeAndStenoGroups)
{
    CWordDoc doc;
    // "S" links: the first stroke in the low 24 bits, the count in the high 8.
    doc.SetPages({{{"x[S16777216]one [S16777217]two", 2}}});
    // The links in the line above pick these strokes: 16777216 is 1 in the high 8 bits and 0 in
    // the low 24, so one stroke from index 0; 16777217 is one stroke from index 1.
    CStroke first(CString("STKPWHR"), 0);
    first.SetTimeStamp(CTime32(2003, 4, 5, 10, 15, 30, -1));
    CStroke second(CString("-FRPBLG"), 0);
    second.SetTimeStamp(CTime32(2003, 4, 5, 10, 15, 35, -1));
    doc.InsertStroke(0, first);
    doc.InsertStroke(1, second);
    const std::string path = tesstest::NewDir("wp-steno") + "/block.rtf";
    {
        // The file and the writer end with this block, before ReadAll opens the path.
        CFile file;
        ASSERT_TRUE(file.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite));
        CDocExportTranscript writer(&doc, CDocExportTranscript::RTF_EXPORT_BLOCK);
        // Both positions start at the top. The second is then moved to the end, so the block spans
        // the document.
        CDocPosition from(0, 0, 0), to(0, 0, 0);
        doc.MovePosEndOfDoc(to);
        writer.SaveBlock(&file, from, to, 1);
    }
    const std::string body = Body(Flat(ReadAll(path)));
    // The first time is written in full. The second stroke is 5 seconds later in the same minute,
    // so only "35:0" is expected for it.
    const size_t t1 = body.find("{\\*\\cxt 10:15:30:0}");
    const size_t s1 = body.find("{\\*\\cxs STKPWHR}");
    const size_t w1 = body.find("one");
    const size_t t2 = body.find("{\\*\\cxt 35:0}");
    const size_t s2 = body.find("{\\*\\cxs -FRPBLG}");
    // Finding the first and the last group is enough here. If one in between were missing, its
    // position would be npos, the largest value, and a comparison below would fail.
    ASSERT_NE(t1, std::string::npos) << body;
    ASSERT_NE(s2, std::string::npos) << body;
    // Each steno group comes before the text that leads up to its link.
    EXPECT_LT(t1, s1);
    EXPECT_LT(s1, t2);
    EXPECT_LT(t2, s2);
    EXPECT_LT(s2, w1);
    // The block ends at its last link: the text after it is not written.
    EXPECT_EQ(body.find("two"), std::string::npos) << body;
}

TEST(WordProcReader, SectionStyleOfAWordProcessor)
{
    // A word processor ends a section with "\sect }" and opens the next with "\sectd".
    const std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0\\froman Times New Roman;}}"
                            "\\sectd\\pard\\plain{one\\par two\\par\\sect}\\sectd\\pard\\plain three\\par\\pard four}";
    CWordDoc doc;
    doc.SetPages({{{"", 2}}});
    ReadRtf(doc, rtf);
    // The "\sect" at the group end and the "\sectd" after it make one page break between them, and
    // no empty line or page appears on either side.
    EXPECT_EQ(PageTexts(doc), (std::vector<std::string>{"one< / two<", "three< / four"}));
}

TEST(WordProcReader, SectionBreaksAndPageBreaks)
{
    const struct
    {
        const char* body;
        std::vector<std::string> pages;
    } cases[] = {
        // the first "\sectd" makes no page break
        {"\\sectd one\\par two", {"one< / two"}},
        // "\par" then "\pard": one paragraph
        {"one\\par\\pard two", {"one< / two"}},
        // a section break inside the body: a new page
        {"one\\sect two", {"one<", "two"}},
        // "\page" then "\par" at the top of the new page: no empty paragraph there
        {"one\\page\\par two", {"one<", "two"}},
        // "\sect" before a group end and "\sectd": one page break, made by the "\sectd"
        {"\\sectd\\pard{one\\sect}\\sectd two", {"one<", "two"}},
        // "\sect" directly before "\sectd", after the paragraph mark: one page break
        {"\\sectd one\\par \\sect\\sectd two\\par", {"one<", "two"}},
    };
    for (const auto& c : cases)
    {
        CWordDoc doc;
        doc.SetPages({{{"", 2}}});
        // Each body is wrapped in the same minimal RTF group. The blank after "\ansi" ends that
        // control word, so a body that starts with a letter isn't read as part of it.
        ReadRtf(doc, std::string("{\\rtf1\\ansi ") + c.body + "}");
        EXPECT_EQ(PageTexts(doc), c.pages) << c.body;
    }
}

TEST(WordProcReader, HeadersAndFooters)
{
    const std::string rtf = "{\\rtf1\\ansi{\\header \\pard\\plain \\qc CAPTION\\par SECOND\\par}"
                            "{\\footer \\pard\\plain \\qc FOOT\\par}"
                            "{\\header \\pard\\plain \\qc MORE}"
                            "first\\par{\\header \\pard\\plain \\qc LATER}{\\footer \\pard\\plain DROPPED}second}";
    CWordDoc doc;
    doc.SetPages({{{"", 2}}});
    ReadRtf(doc, rtf);
    // The two header groups before the first text merge into one header. The group after the first
    // paragraph makes a second.
    ASSERT_EQ(doc.m_Headers.GetSize(), 2);
    CTessStringGroup first = doc.GetHeader(doc.m_Headers[0].GetID());
    // The "\par" that closes the first group adds no empty line: CAPTION, SECOND and MORE are all
    // there is.
    ASSERT_EQ(first.GetNumLines(), 3);
    EXPECT_EQ(first.CopyLine(0).ToCString(), "CAPTION");
    EXPECT_EQ(first.CopyLine(1).ToCString(), "SECOND");
    EXPECT_EQ(first.CopyLine(2).ToCString(), "MORE");
    EXPECT_EQ(doc.GetHeader(doc.m_Headers[1].GetID()).CopyLine(0).ToCString(), "LATER");
    EXPECT_EQ(doc.GetHeaderID(CDocPosition(0, 1, 0)), doc.m_Headers[1].GetID());
    CTessStringGroup footer = doc.GetFooter();
    ASSERT_GE(footer.GetNumLines(), 1);
    // The first footer is kept and the one in the middle of the text has no effect.
    EXPECT_EQ(footer.CopyLine(0).ToCString(), "FOOT");
    EXPECT_EQ(PageTexts(doc), (std::vector<std::string>{"first< / second"}));
}

TEST(WordProcReader, ExactLineSpacingGivesSingleOrDouble)
{
    const std::string rtf = "{\\rtf1\\ansi{\\stylesheet{\\s1\\cxsingle Question;}}"
                            "{\\s1\\sl480 asked\\par}{\\s1\\sl240 again}}";
    CWordDoc doc;
    doc.SetPages({{{"", 2}}});
    ReadRtf(doc, rtf);
    const short id = doc.FindParaPropID("Question");
    ASSERT_GE(id, 0);
    // The style starts as single, but its first paragraph asks for 480, twice the 240 of a single
    // line, and the style itself becomes double. The later paragraph with 240 doesn't turn it
    // back.
    EXPECT_EQ(doc.GetParaProp(id).GetSpacing(), 2);
    CDocPosition first(0, 0, 0);
    EXPECT_EQ(doc.GetLineParaProp(first).GetSpacing(), 2);
}

TEST(WordProcReader, TimeGroupKeepsTheCurrentDate)
{
    const std::string rtf = "{\\rtf1\\ansi{\\info{\\creatim\\yr2003\\mo4\\dy5}}\\yr2003\\mo4\\dy5"
                            "{\\*\\cxt 10:15:30:0}{\\*\\cxs STKPWHR}text}";
    CWordDoc doc;
    doc.SetPages({{{"", 2}}});
    ReadRtf(doc, rtf);
    ASSERT_EQ(doc.GetNumStrokes(), 1);
    const CTime32 t = doc.GetStroke(0).GetTimeStamp();
    // The file gives the date 5 April 2003 twice, yet neither reaches the stroke. The time group
    // supplies hour, minute and second, and the date stays at 1 January 1998.
    EXPECT_EQ(t.GetYear(), 1998);
    EXPECT_EQ(t.GetMonth(), 1);
    EXPECT_EQ(t.GetDay(), 1);
    EXPECT_EQ(t.GetHour(), 10);
    EXPECT_EQ(t.GetMinute(), 15);
    EXPECT_EQ(t.GetSecond(), 30);
}

TEST(HostileWordProcReader, DamagedFilesLoadWhatTheyCan)
{
    const std::string deep(5000, '{');
    // Each row damages a different part: style numbers, font numbers and names, colours and sizes,
    // nesting, empty headers and repeated breaks, times and stroke words, a group cut off at the
    // end, and extreme tabs and spacing.
    const std::string cases[] = {
        "{\\rtf1{\\stylesheet{\\s65535 x;}{\\s2000000000 y;}{\\cs-4 z;}{\\ds99999 w;}}\\s65535 a\\s-1 b\\sbasedon5 c}",
        "{\\rtf1{\\fonttbl{\\f99999 A;}{\\f70000\\fprq9 B}{\\f3 CCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCC;}}\\f3 t\\f-2 u\\f99999 v}",
        "{\\rtf1{\\colortbl;;\\red999;}\\cf5000 \\cf-1 \\cs70000 \\ds-5 \\fs-2147483647 \\fs2147483647 text}",
        "{\\rtf1 " + deep + "deep text",
        "{\\rtf1{\\header\\par\\par x\\tab}{\\footer\\tab\\par}\\page\\page\\sect\\sectd\\sectd\\par\\pard a}",
        "{\\rtf1{\\*\\cxt 99:99:99:99:99}{\\*\\cxs S/T/K}a\\cxsnum1000000\\cxsr5 b{\\*\\cxs }c}",
        "{\\rtf1 {\\*\\cxs STKPWHR",
        "{\\rtf1\\tqc\\tx2147483647\\tx-5\\sl-2147483647\\sl0 \\li-99999 text\\par}",
    };
    for (const std::string& rtf : cases)
    {
        CWordDoc doc;
        doc.SetPages({{{"", 2}}});
        ReadRtf(doc, rtf);
        EXPECT_GE(doc.GetNumPages(), 1) << rtf.substr(0, 60);
        // One row carries the number 1000000 in a control word. The number of strokes must not
        // follow it.
        EXPECT_LE(doc.GetNumStrokes(), 10);
    }
    CWordDoc doc;
    doc.SetPages({{{"", 2}}});
    ReadRtf(doc, "{\\rtf1 " + deep + "deep text");
    // The 5000 groups are never closed, but the text inside the innermost one still arrives whole.
    EXPECT_EQ(PageTexts(doc), (std::vector<std::string>{"deep text"}));
}

}  // namespace
