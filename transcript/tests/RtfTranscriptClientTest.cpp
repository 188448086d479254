// The RTF/CRE transcript reader: tables, properties, paragraphs and pages, steno and time
// groups, what does not reach the document, the round trip with the writer and hostile files.
#include "RtfFixture.h"

#include <gtest/gtest.h>

namespace
{

struct Reader : ::testing::Test
{
    CRtfDoc doc;
    void Read(const std::string& rtf, bool bAppend = true) { ReadInto(doc, rtf, bAppend); }
    CTessFont FontOf(int page, int line, int col)
    {
        return doc.GetFont(doc.CopyLine(CDocPosition(page, line, 0))[col].GetFontID());
    }
    CStroke Stroke(int n) { return doc.GetStroke(n); }
};

TEST_F(Reader, ColourTableAndFontSize)
{
    Read("{\\rtf1{\\colortbl;\\red255\\green0\\blue0;}\\cf1\\fs24 red}");
    EXPECT_EQ("red", FlatText(doc));
    EXPECT_EQ(RGB(255, 0, 0), FontOf(0, 0, 0).GetTextColor());
    EXPECT_EQ(-240, FontOf(0, 0, 0).GetHeight());
}

TEST_F(Reader, FontTableRows)
{
    Read("{\\rtf1{\\fonttbl{\\f0\\froman\\fprq2 Times New Roman;}{\\f3\\fmodern\\fprq1 Courier New;}}"
         "\\f3 a\\f0 b\\f9 c}");
    EXPECT_EQ("Courier New", std::string(FontOf(0, 0, 0).GetFaceName()));
    EXPECT_EQ(48, FontOf(0, 0, 0).GetFamily());
    EXPECT_EQ(1, FontOf(0, 0, 0).GetPitch());
    EXPECT_EQ("Times New Roman", std::string(FontOf(0, 0, 1).GetFaceName()));
    EXPECT_EQ(16, FontOf(0, 0, 1).GetFamily());
    // A font number the table does not have changes nothing.
    EXPECT_EQ(FontOf(0, 0, 1), FontOf(0, 0, 2));
}

TEST_F(Reader, CentredTabsAndParagraphStyles)
{
    Read("{\\rtf1\\tqc\\tx100\\tx100 x}");
    CDocPosition first(0, 0, 0);
    const CTessParaProp style = doc.GetLineParaProp(first);
    ASSERT_EQ(2, style.GetNumTabs());
    EXPECT_EQ(100, style.GetTab(0));
    EXPECT_EQ(1440, style.GetTab(1));
    EXPECT_EQ(0, std::string(style.GetName()).rfind("RTF Style 0", 0));
}

TEST_F(Reader, YearsAndTimeGroups)
{
    const struct
    {
        const char* date;
        const char* time;
        const char* expected;  // "%Y-%m-%d %H:%M:%S" of the stroke
    } cases[] = {
        {"\\yr2003\\mo4\\dy5", "10:15:30:12", "2003-04-05 10:15:30"},
        {"\\yr99\\mo4\\dy5", "10:15:30:12", "1999-04-05 10:15:30"},
        {"\\yr5\\mo4\\da5", "10:15:30:12", "2005-04-05 10:15:30"},
        // Minutes, seconds and frames: the hour of the current time stays.
        {"\\yr2003\\mo4\\dy5", "15:30:12", "2003-04-05 00:15:30"},
        // No colon: the time is not changed.
        {"\\yr2003\\mo4\\dy5", "101530", "1998-01-01 00:00:00"},
        // Without a whole date, the date of the current time.
        {"\\mo4\\dy5", "10:15:30:0", "1998-01-01 10:15:30"},
        // White space around the value (a line end the writer put before it) is no part of it.
        {"\\yr2003\\mo4\\dy5", "\r\n 10:15:30:0", "2003-04-05 10:15:30"},
        {"\\yr2003\\mo4\\dy5", " \t53:07:0 ", "2003-04-05 00:53:07"},
    };
    for (const auto& c : cases)
    {
        CRtfDoc fresh;
        ReadInto(fresh, std::string("{\\rtf1") + c.date + "{\\*\\cxt " + c.time + "}{\\*\\cxs KAT}cat}");
        ASSERT_EQ(1, fresh.GetNumStrokes()) << c.time;
        EXPECT_EQ(c.expected, std::string(fresh.GetStroke(0).GetTimeStamp().Format("%Y-%m-%d %H:%M:%S")))
            << c.date << " " << c.time;
    }
}

// Unnamed formats take the free "RTF Style nnn" names in order (names the document has, in any
// case, are skipped); a format met again takes its style again, and a named style is found
// whatever the case of its name.
TEST_F(Reader, UnnamedFormatsAndStyleNames)
{
    CTessParaProp taken;
    taken.SetName("rtf style 002 ");
    taken.SetLeftMargin(7);
    doc.AddParaProp(taken);
    const int nBefore = doc.GetNumParaProps();
    Read("{\\rtf1{\\stylesheet{\\s5\\li30 QUESTION;}}"
         "\\pard\\li100 a\\par\\pard\\li200 b\\par\\pard\\li100 c\\par\\pard\\li300 d\\par\\pard\\s5 e}");
    // The first line (before any text) already has "RTF Style 001".
    std::string styles;
    for (int l = 0; l < doc.GetPageNumLines(0); ++l)
    {
        CDocPosition pos(0, l, 0);
        const std::string text(doc.LineGetText(pos));
        if (!text.empty() && text != "<")
            styles += text.substr(0, 1) + ":" + std::string(doc.GetLineParaProp(pos).GetName()) + " ";
    }
    EXPECT_EQ("a:RTF Style 003 b:RTF Style 004 c:RTF Style 003 d:RTF Style 005 e:QUESTION ", styles) << Lines(doc);
    EXPECT_EQ(nBefore + 4, doc.GetNumParaProps());
    EXPECT_EQ(30, doc.GetParaProp(doc.FindParaPropID("Question")).GetLeftMargin());
}

TEST_F(Reader, PageBreakThenParagraphMakesNoEmptyParagraph)
{
    Read("{\\rtf1 one\\par two\\page\\par three}");
    // Text without a style sheet gets a paragraph style of the reader's own.
    const std::string s = "#" + std::to_string(doc.FindParaPropID("RTF Style 001"));
    ASSERT_EQ(2, doc.GetNumPages());
    EXPECT_EQ(s + "one< / " + s + "two< // " + s + "three", Lines(doc));
    EXPECT_EQ(1, doc.IsPageBreak(1));
}

// A page break after a paragraph's mark (as word processors read the break between paragraphs)
// or before it makes one mark; a bare final mark ends the last line and opens none, as word
// processors read it; properties after it keep the empty last paragraph.
TEST(ReaderMarks, PageBreaksAndTheFinalMark)
{
    const struct
    {
        const char* body;
        const char* lines;  // "#" for the reader's style of its own
    } cases[] = {
        {"one\\par two\\page\\par three", "#one< / #two< // #three"},
        {"one\\par two\\par\\page three", "#one< / #two< // #three"},
        {"one\\par two\\par{\\*\\cxs KAT}\\page three", "#one< / #two< // #three[S16777216]"},
        {"one\\par two\\par", "#one< / #two<"},
        {"one\\par{\\*\\cxs KAT}two\\par", "#one< / #two<[S16777216]"},
        {"one{\\*\\cxs KAT}\\par{\\*\\cxs TKOG}two", "#one< / #[S16777216]two[S16777217]"},
        {"one\\par two", "#one< / #two"},
        {"one\\par two\\par\\par", "#one< / #two< / #<"},
        {"one\\par two\\par\\ql", "#one< / #two< / #"},
    };
    for (const auto& c : cases)
    {
        CRtfDoc doc;
        ReadInto(doc, std::string("{\\rtf1 ") + c.body + "}");
        std::string lines = Lines(doc);
        const std::string own = "#" + std::to_string(doc.FindParaPropID("RTF Style 001"));
        for (size_t at = lines.find(own); at != std::string::npos; at = lines.find(own, at + 1))
            lines.replace(at, own.size(), "#");
        EXPECT_EQ(c.lines, lines) << c.body;
    }
}

TEST_F(Reader, StenoGroupsAndTheirLinks)
{
    // KAT has no text of its own: its stroke is counted but not linked.
    Read("{\\rtf1{\\*\\cxs KAT}{\\*\\cxs TKOG}dog{\\*\\cxs -S}s}");
    ASSERT_EQ(3, doc.GetNumStrokes());
    EXPECT_EQ("KA-T", std::string(Stroke(0).GetStrRtf(0)));
    EXPECT_EQ("TKO-G", std::string(Stroke(1).GetStrRtf(0)));
    EXPECT_EQ("dog" + Link(1, 1) + "s" + Link(2, 1), Describe(doc.CopyLine(CDocPosition(0, 0, 0))));
}

TEST_F(Reader, StrokeRecordReferences)
{
    doc.AddStroke("KAT", CTime32(0));
    doc.AddStroke("TKOG", CTime32(0));
    // Strokes 0 and 1 again, as the group of "pets".
    Read("{\\rtf1\\cxsnum0\\cxsr2 pets}", false);
    ASSERT_EQ(4, doc.GetNumStrokes());
    EXPECT_EQ("KA-T", std::string(Stroke(0).GetStrRtf(0)));
    EXPECT_EQ("TKO-G", std::string(Stroke(1).GetStrRtf(0)));
    EXPECT_EQ("KA-T", std::string(Stroke(2).GetStrRtf(0)));
    EXPECT_EQ("pets" + Link(0, 2), Describe(doc.CopyLine(CDocPosition(0, 0, 0))));
}

TEST_F(Reader, WhatDoesNotReachTheDocument)
{
    Read("{\\rtf1{\\info{\\title T}{\\author A}}{\\header head}{\\footer foot}{\\*\\cxnotes note}"
         "{\\*\\unknown skipped}{\\*\\cxsystem sys}body}tail{more}");
    EXPECT_EQ("body", FlatText(doc));
}

TEST_F(Reader, SpecialCharacters)
{
    Read("{\\rtf1 a\\emdash b\\endash c\\_d\\tab e\\~f\\lquote g\\rquote\\ldblquote h\\rdblquote\\emspace i}");
    EXPECT_EQ("a-b-c-d>e^f'g'\"h\" i", FlatText(doc));
}

TEST_F(Reader, ModeBelongsToTheReader)
{
    CTessPageProp own;
    own.SetPageLeftMargin(999);
    doc.SetPageProp(0, own);
    {
        CRtfTranscriptClient include(&doc, CRtfTranscriptClient::KeepStyles, 1);
        CMemFile file(reinterpret_cast<const BYTE*>("{\\rtf1 x}"), 9);
        CRtfParser(file, &include).Run(false);
    }
    EXPECT_EQ(999, doc.GetPagePropFromID(0).GetPageLeftMargin());
    Read("{\\rtf1 y}");
    EXPECT_EQ(1800, doc.GetPagePropFromID(0).GetPageLeftMargin());
}

// A transcript as a realtime session leaves it, written as RTF/CRE and read back.
TEST(RtfRoundTrip, KeepsTextStylesStenoAndTimes)
{
    CRtfDoc src;
    const CTime32 t0(2003, 4, 5, 10, 15, 30, -1);
    const char* strokes[] = {"KWE", "TKPWAOD", "PHORPBG", "KWR-S", "PWAOEFBG", "THAPBG", "KWROU"};
    const LONG offsets[] = {0, 0, 2, 65, 65, 3700, 3702};
    for (int i = 0; i < 7; ++i)
        src.AddStroke(strokes[i], t0 + offsets[i]);
    // Each translation's text, then its link.
    src.SetPages({{{"Q.>good " + Link(0, 2) + "morning?" + Link(2, 1) + "<", 3},
                   {"A.>yes" + Link(3, 1) + ", {braces} and a\\b-c.<", 0}},
                  {{"BY MR. X: back" + Link(4, 1) + " thank" + Link(5, 1) + " you" + Link(6, 1), 2}}});
    src.SetPageBreak(1, 1);
    const std::string rtf = WriteDoc(src, 1);
    ASSERT_TRUE(Balanced(rtf));

    CRtfDoc dst;
    ReadInto(dst, rtf);
    ASSERT_EQ(src.GetNumPages(), dst.GetNumPages()) << Lines(dst);
    for (int p = 0; p < src.GetNumPages(); ++p)
    {
        ASSERT_EQ(src.GetPageNumLines(p), dst.GetPageNumLines(p)) << Lines(dst);
        for (int l = 0; l < src.GetPageNumLines(p); ++l)
        {
            CDocPosition pos(p, l, 0);
            EXPECT_EQ(std::string(src.LineGetText(pos)), std::string(dst.LineGetText(pos))) << p << "," << l;
            EXPECT_EQ(std::string(src.GetLineParaProp(pos).GetName()), std::string(dst.GetLineParaProp(pos).GetName()));
            EXPECT_EQ(src.IsParagraph(pos), dst.IsParagraph(pos));
        }
    }
    EXPECT_EQ(1, dst.IsPageBreak(1));
    ASSERT_EQ(src.GetNumStrokes(), dst.GetNumStrokes());
    for (int i = 0; i < src.GetNumStrokes(); ++i)
    {
        EXPECT_EQ(std::string(src.GetStroke(i).GetStrRtf(0)), std::string(dst.GetStroke(i).GetStrRtf(0))) << i;
        EXPECT_EQ(src.GetStroke(i).GetTimeStamp(), dst.GetStroke(i).GetTimeStamp()) << i;
    }
    // Every translation is linked to the same strokes, on the same line.
    for (int i = 0; i < src.GetNumStrokes(); ++i)
        EXPECT_EQ(PosText(src.FindStenoLink(i)), PosText(dst.FindStenoLink(i))) << i;
}

TEST(RtfRoundTrip, PlainDialectThroughTheDocumentArchive)
{
    CRtfDoc src;
    src.SetPages({{{"Q.>one<", 3}, {"A.>two-three<", 0}, {"last", 2}}});
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        src.ArchiveRTF(ar);
        ar.Close();
    }
    const std::string rtf = Bytes(file);
    EXPECT_EQ(std::string::npos, rtf.find("\\cxs "));
    CRtfDoc dst;
    dst.m_bRealtime = 1;
    file.Seek(0, CFile::begin);
    {
        CArchive ar(&file, CArchive::load);
        dst.ArchiveRTF(ar);
    }
    EXPECT_EQ(1, dst.m_bRealtime);
    EXPECT_EQ(FlatText(src), FlatText(dst));
}

TEST(RtfRoundTrip, CreSaveFlagChoosesTheDialect)
{
    CRtfDoc src;
    src.AddStroke("KAT", CTime32(2003, 4, 5, 10, 15, 30, -1));
    src.SetPages({{{"cat" + Link(0, 1), 2}}});
    src.SetRtfCreSave();
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        src.ArchiveRTF(ar);
        ar.Close();
    }
    const std::string rtf = Bytes(file);
    EXPECT_NE(std::string::npos, rtf.find("{\\*\\cxs KA-T}cat")) << rtf;
    CRtfDoc dst;
    dst.SetRtfCreRead();
    file.Seek(0, CFile::begin);
    {
        CArchive ar(&file, CArchive::load);
        dst.ArchiveRTF(ar);
    }
    EXPECT_EQ("cat" + Link(0, 1), Describe(dst.CopyLine(CDocPosition(0, 0, 0))));
    EXPECT_EQ(1, dst.m_nLastStenoLinkPos);
}

// Files that try to make the reader index, allocate or count past what it keeps.
TEST(HostileRtfTranscript, BoundedParameters)
{
    const std::string face60(60, 'F');
    const std::string files[] = {
        "{\\rtf1{\\fonttbl{\\f2147483647\\fswiss Arial;}}\\f2147483647 a}",
        "{\\rtf1{\\fonttbl{\\f0\\fswiss " + face60 + ";}}\\f0 a}",
        "{\\rtf1{\\stylesheet{\\s-5 Neg;}{\\s2147483647 Big;}{\\cs99999999 C;}{\\ds-1 D;}}\\s-5\\s2147483647\\cs-3 a}",
        "{\\rtf1{\\*\\cxs KAT}a\\cxsnum0\\cxsr99999999 b\\cxsnum-7\\cxsr5 c\\cxsnum2147483647\\cxsr2147483647 d}",
        "{\\rtf1{\\*\\cxt 99999999999999999999:99999999999999999:9999999999999999:9}{\\*\\cxs KAT}a}",
        "{\\rtf1\\fs2147483647 a\\fs-2147483647 b\\tqc\\tx2147483647 c\\cf2147483647\\cf-1 d}",
        "{\\rtf1{\\colortbl" + std::string(100000, ';') + "}\\cf99999 a}",
        std::string(100000, '{') + "\\rtf1 deep" + std::string(100000, '}'),
        "{\\rtf1 cut {\\*\\cxs KAT}short",
    };
    for (const std::string& rtf : files)
    {
        CRtfDoc doc;
        EXPECT_NO_THROW(ReadInto(doc, rtf)) << rtf.substr(0, 60);
        EXPECT_LE(doc.GetNumStrokes(), 4);
        EXPECT_LE(doc.GetNumFonts(), 4);
    }
    // A face name longer than its field is cut to it.
    CRtfDoc doc;
    ReadInto(doc, files[1]);
    const CTessFont font = doc.GetFont(doc.CopyLine(CDocPosition(0, 0, 0))[0].GetFontID());
    EXPECT_EQ(std::string(31, 'F'), std::string(font.GetFaceName()));
}

}  // namespace
