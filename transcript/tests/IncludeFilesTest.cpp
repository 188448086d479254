// Include files inserted into the text (transcripts and RTF), the automatic include, and the
// partial files that rebuild a document's pages.
#include "StorageFixture.h"

#include "afx/profile.h"
#include "afx/ui_service.h"
#include "settings/TessalyData.h"

#include <gtest/gtest.h>

namespace
{

CTessParaProp Style(const char* name, int indent)
{
    CTessParaProp p;
    p.SetName(name);
    p.SetLeftMargin(indent);
    return p;
}

CTessPageProp PageStyle(int skip)
{
    CTessPageProp p;
    p.SetSkipLines(skip);
    return p;
}

std::string PageText(CStoreDoc& doc, int page)
{
    std::string out;
    for (int l = 0; l < doc.GetPageNumLines(page); ++l)
        out += Describe(doc.m_Pages[page].GetLine(l)) + "\n";
    return out;
}

std::string StyleOf(CStoreDoc& doc, int page, int line)
{
    return std::string(doc.GetParaProp(doc.m_Pages[page].GetLine(line).GetParaPropID()).GetName());
}

struct IncludeTest : ::testing::Test
{
    std::string dir;
    CScriptedUI ui;
    CUIScope scope{&ui};
    CStoreDoc doc;
    void SetUp() override
    {
        dir = tesstest::NewDir("include");
        CTessalyData data(KEY_READ | KEY_WRITE);
        data.SetTranscriptDir(dir.c_str());
        doc.AddDefaultFont();
        doc.m_ParaProps.RemoveAll();
        doc.AddParaProp(Style("Colloquy", 0));
        doc.AddParaProp(Style("Answer", 720));
        doc.m_PageProps.RemoveAll();
        doc.m_PageProps.Add(PageStyle(1));
        doc.SetPages({{{"x", 0}, {"Hello world", 1}, {"z", 0}}});
        doc.SetMatchedTracks({"KWR", "WR-R"}, 1000, 1);
    }
    void TearDown() override { AfxGetAppProfile()->WriteProfileString("GeneralOptions", "Format Include File", nullptr); }

    // A transcript of its own styles (Question, and Answer with another indent), fonts and
    // strokes, saved as an include file.
    std::string SaveInclude(const std::string& name, const std::vector<std::vector<FixtureLine>>& pages,
                            const std::vector<int>& breaks = {})
    {
        CStoreDoc inc;
        inc.AddDefaultFont();
        CTessFont serif;
        serif.SetFaceName("Serif");
        inc.AddFont(serif);
        inc.m_ParaProps.RemoveAll();
        inc.AddParaProp(Style("Question", 360));
        inc.AddParaProp(Style("Answer", 1440));
        inc.m_PageProps.RemoveAll();
        inc.m_PageProps.Add(PageStyle(7));
        inc.SetPages(pages);
        for (int p : breaks)
            inc.m_Pages[p].SetPageBreak(1);
        inc.SetMatchedTracks({"STPH", "-FRLG", "-T"}, 500, 2);
        const std::string path = dir + "/" + name;
        EXPECT_EQ(1, inc.SaveRegularStorage(path.c_str(), false, CTranscriptDoc::enSaveNormal, nullptr, nullptr));
        return path;
    }
};

}  // namespace

// Three lines inserted in the middle of a line: the first continues it, the other two get lines
// of their own and the rest of the line follows the last. Steno links and strokes stay out;
// styles come from the include file (by name) or from the insertion line.
TEST_F(IncludeTest, TranscriptInsertedMidLine)
{
    struct Case
    {
        int format;
        std::vector<std::string> styles;
        int pageStyle;
    } cases[] = {
        {1, {"Answer", "Question", "Question"}, 1},
        {0, {"Answer", "Answer", "Answer"}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.format);
        SetUp();
        AfxGetAppProfile()->WriteProfileInt("GeneralOptions", "Format Include File", c.format);
        const std::string path = SaveInclude(
            "three.trn", {{{"one" + Link('S', 0, 1), 0}, {"two" + Link('S', 1, 1), 0}, {"three[W0]" + Link('S', 2, 1)}}});
        EXPECT_EQ(3, doc.InsertIncludeFile(path.c_str(), CDocPosition(0, 1, 6)));
        EXPECT_EQ("x\nHello one\ntwo\nthree[W0]world\nz\n", PageText(doc, 0));
        for (int l = 0; l < 3; ++l)
            EXPECT_EQ(c.styles[static_cast<size_t>(l)], StyleOf(doc, 0, l + 1)) << l;
        EXPECT_EQ(2, doc.GetNumStrokes());
        EXPECT_EQ(c.pageStyle, doc.GetPagePropID(0));
        // With the file's styles, its Question joins the document's styles; Answer keeps the
        // document's own indent.
        EXPECT_EQ(c.format ? 3 : 2, doc.GetNumParaProps());
        EXPECT_EQ(720, doc.GetParaProp(1).GetLeftMargin());
        EXPECT_TRUE(ui.Messages().empty());
    }
}

// A page break at the start of the included second page starts a new page: the lines after
// the insertion move there behind the included line.
TEST_F(IncludeTest, PageBreakOnIncludedSecondPage)
{
    const std::string path = SaveInclude("two.trn", {{{"a1", 0}, {"a2", 0}}, {{"b1", 1}}}, {1});
    doc.SetPages({{{"x", 0}, {"y", 0}, {"z", 0}}});
    EXPECT_EQ(3, doc.InsertIncludeFileTrn(path.c_str(), CDocPosition(0, 1, 0), 1));
    ASSERT_EQ(2, doc.GetNumPages());
    EXPECT_EQ("x\na1\na2\n", PageText(doc, 0));
    EXPECT_EQ("b1y\nz\n", PageText(doc, 1));
    EXPECT_TRUE(doc.IsPageBreak(1));
    EXPECT_EQ("Answer", StyleOf(doc, 1, 0));
    EXPECT_EQ("Question", StyleOf(doc, 0, 1));
}

// An empty transcript inserts nothing; a position off the text throws before any change; a file
// that is no transcript is read as RTF, and one ending in a paragraph mark leaves the line after
// it in the insertion line's style.
TEST_F(IncludeTest, EmptyBadPositionAndRtf)
{
    const std::string empty = SaveInclude("empty.trn", {});
    EXPECT_EQ(0, doc.InsertIncludeFile(empty.c_str(), CDocPosition(0, 1, 0)));
    EXPECT_EQ("x\nHello world\nz\n", PageText(doc, 0));

    const std::string three = SaveInclude("three.trn", {{{"one", 0}}});
    EXPECT_THROW(doc.InsertIncludeFileTrn(three.c_str(), CDocPosition(0, 7, 0), 1), CInvalidArgException);
    EXPECT_THROW(doc.InsertIncludeFileRtf(three.c_str(), CDocPosition(3, 0, 0), 1), CInvalidArgException);
    EXPECT_EQ("x\nHello world\nz\n", PageText(doc, 0));

    const std::string rtf = dir + "/note.rtf";
    tesstest::WriteFile(rtf, "{\\rtf1\\ansi {\\fonttbl{\\f0 Courier;}}Included text\\par}");
    CHintRecorder view;
    doc.AddView(&view);
    EXPECT_EQ(0, doc.InsertIncludeFile(rtf.c_str(), CDocPosition(0, 1, 6)));
    doc.RemoveView(&view);
    EXPECT_EQ("x\nHello Included text<\nworld\nz\n", PageText(doc, 0));
    EXPECT_EQ("Answer", StyleOf(doc, 0, 2));
    ASSERT_FALSE(view.hints.empty());
    EXPECT_EQ(CTranscriptDoc::HintTextInserted, view.hints.back().hint);

    EXPECT_THROW(doc.InsertIncludeFile((dir + "/missing.inc").c_str(), CDocPosition(0, 0, 0)), CFileException);
}

// The automatic include takes "<name>.inc" from the transcript folder, or notes that it is
// missing at the end of the document.
TEST_F(IncludeTest, AutomaticInclude)
{
    SaveInclude("caption.inc", {{{"CAPTION", 0}}});
    doc.AppendIncludeFile("caption");
    EXPECT_EQ("x\nHello world\nzCAPTION\n", PageText(doc, 0));
    doc.AppendIncludeFile("nothere");
    EXPECT_EQ("x\nHello world\nzCAPTION[Auto Include nothere not available]\n", PageText(doc, 0));
    EXPECT_EQ(2, doc.GetNumStrokes());
}

// Partial files of two page ranges, appended in order, rebuild the document's pages exactly;
// every other table comes from the file.
TEST_F(IncludeTest, PartialFilesRebuildThePages)
{
    std::vector<std::vector<FixtureLine>> pages;
    for (int p = 0; p < 5; ++p)
    {
        std::vector<FixtureLine> lines;
        for (int l = 0; l < 4; ++l)
            lines.push_back({"p" + std::to_string(p) + "l" + std::to_string(l) + Link('S', p, 1), l == 0 ? 1 : -1});
        pages.push_back(lines);
    }
    doc.SetPages(pages);
    doc.m_PageProps.Add(PageStyle(3));
    doc.m_Pages[3].SetPagePropID(1);
    doc.m_Pages[3].SetPageBreak(1);
    const std::string first = dir + "/part1.trn";
    const std::string second = dir + "/part2.trn";
    ASSERT_EQ(1, doc.SavePartialStorage(first.c_str(), 0, 0, 1, ""));
    ASSERT_EQ(1, doc.SavePartialStorage(second.c_str(), 2, 0, 4, ""));

    CStoreDoc back;
    ASSERT_EQ(1, back.AppendPartialStorage(first.c_str()));
    ASSERT_EQ(1, back.AppendPartialStorage(second.c_str()));
    ASSERT_EQ(5, back.GetNumPages());
    for (int p = 0; p < 5; ++p)
    {
        EXPECT_EQ(PageText(doc, p), PageText(back, p)) << p;
        EXPECT_EQ(doc.GetPagePropID(p), back.GetPagePropID(p)) << p;
        EXPECT_EQ(doc.IsPageBreak(p), back.IsPageBreak(p)) << p;
        for (int l = 0; l < 4; ++l)
            EXPECT_EQ(doc.m_Pages[p].GetLine(l).GetParagraphWord(), back.m_Pages[p].GetLine(l).GetParagraphWord());
    }
    EXPECT_EQ(2, back.GetNumPageProps());
    EXPECT_EQ(2, back.GetNumStrokes());
    EXPECT_EQ(0, back.AppendPartialStorage((dir + "/none.trn").c_str()));
    EXPECT_EQ(5, back.GetNumPages());
}
