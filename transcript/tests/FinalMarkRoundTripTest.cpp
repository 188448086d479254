// Transcripts that end on a line, on a blank page, on an empty paragraph or with no final mark,
// saved as RTF/CRE, as plain RTF and as ".doc" and opened again through the document's own save
// and open, and read by an office program: the paragraphs and the final mark come back, and in
// RTF/CRE every stroke with its time and the strokes each translation is linked to.
#include "RtfFixture.h"

#include "afx/ui_service.h"
#include "storage/DesktopWindows.h"
#include "storage/DocConverter.h"
#include "steno/Steno.h"
#include "tess_test.h"
#include "ui/fontmetrics.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{

class CNoWindows : public IDesktopWindowSource
{
public:
    std::vector<CDesktopWindow> TopLevelWindows() override { return {}; }
};

struct Shape
{
    const char* name;
    // Lines of each page; "@" stands for the link of the next stroke, an empty page holds no
    // line at all.
    std::vector<std::vector<FixtureLine>> pages;
    int nStrokesAfter = 0;  // strokes after the last translation that wrote no text
    // What a word processor keeps of the shape, when that differs (its paragraphs).
    const char* wordShape = nullptr;
};

const char* const kSteno[] = {"KWR", "TKO", "U", "SWAER", "KWE", "EU", "TKO", "SWORPB", "-FPLT"};

std::vector<Shape> Shapes()
{
    return {
        // The paragraph mark inside the last translation of each line, the final one too.
        {"ends on a line", {{{"Q.>Do@ you@ swear@?<@", 3}, {"A.>I@ do@, sworn.<@", 0}}}, 2},
        {"ends on a blank page", {{{"Q.>Do@ you@ swear?<@", 3}, {"A.>I@ do@, sworn.<@", 0}}, {}}},
        // A translation of nothing but the mark, linked at the start of the line it opened.
        {"no final mark", {{{"Q.>Do@ you@ swear?@<", 3}, {"@A.>I@ do@, sworn@", 0}}}, 1},
        // The stroke of the last mark linked on the empty paragraph it opened, as realtime
        // writes it; a word processor takes an empty last paragraph for the end of the text.
        {"ends on an empty paragraph",
         {{{"Q.>Do@ you@ swear?<@", 3}, {"A.>I@ do.<", 0}, {"@", 3}}},
         0,
         "#3 Q.>Do you swear?< | #0 A.>I do.<"},
        {"a mark before a page break", {{{"Q.>Where@ were@ you?<@", 3}}, {{"A.>At@ home.<@", 0}}}, 1},
    };
}

void Build(CRtfDoc& doc, const Shape& s)
{
    const CTime32 t0(2003, 4, 5, 10, 0, 0, -1);
    int n = 0;
    std::vector<std::vector<FixtureLine>> pages;
    for (const auto& page : s.pages)
    {
        std::vector<FixtureLine> lines;
        for (const FixtureLine& l : page)
        {
            std::string text;
            for (char c : l.text)
                text += c == '@' ? Link(n++, 1) : std::string(1, c);
            lines.push_back({text, l.paragraphStyle});
        }
        pages.push_back(lines.empty() ? std::vector<FixtureLine>{{"", 0}} : lines);
    }
    doc.SetPages(pages);
    for (size_t i = 0; i < s.pages.size(); ++i)
        if (s.pages[i].empty())
            doc.m_Pages[static_cast<int>(i)].RemoveAllLines();
    if (s.pages.size() > 1 && !s.pages[1].empty())
        doc.SetPageBreak(1, 1);
    for (int i = 0; i < n + s.nStrokesAfter; ++i)
        doc.AddStroke(kSteno[i % std::size(kSteno)], t0 + 7 * i);
}

// Each paragraph as "#style text" (links left out), joined by " | ".
std::string Paragraphs(CTranscriptDoc& doc)
{
    std::string out;
    for (int p = 0; p < doc.GetNumPages(); ++p)
        for (int l = 0; l < doc.GetPageNumLines(p); ++l)
        {
            const CTessString line = doc.CopyLine(CDocPosition(p, l, 0));
            if (line.IsParagraph() || out.empty())
                out += (out.empty() ? "#" : " | #") + std::to_string(line.GetParaPropID()) + " ";
            out += line.ToCString().GetString();
        }
    return out;
}

// The whole text with each link as the strokes it names and their times, lines joined: a link
// keeps its place between the characters.
std::string Linked(CTranscriptDoc& doc)
{
    std::string out;
    for (int p = 0; p < doc.GetNumPages(); ++p)
        for (int l = 0; l < doc.GetPageNumLines(p); ++l)
        {
            const CTessString line = doc.CopyLine(CDocPosition(p, l, 0));
            const std::string d = Describe(line);
            for (size_t i = 0; i < d.size(); ++i)
            {
                if (d[i] != '[' || i + 1 >= d.size() || d[i + 1] != 'S')
                {
                    out += d[i];
                    continue;
                }
                const size_t close = d.find(']', i);
                const uint32_t v = static_cast<uint32_t>(std::stol(d.substr(i + 2, close - i - 2)));
                const int first = static_cast<int>(v & 0xFFFFFFu), count = static_cast<int>(v >> 24);
                out += "{";
                for (int s = first; s < first + count; ++s)
                    out += s < doc.GetNumStrokes()
                               ? std::string(doc.GetStroke(s).GetStrRtf(0)) + "@" +
                                     std::string(doc.GetStroke(s).GetTimeStamp().Format("%H:%M:%S"))
                               : std::string("?");
                out += "}";
                i = close;
            }
        }
    return out;
}

std::string Strokes(CTranscriptDoc& doc)
{
    std::string out;
    for (int i = 0; i < doc.GetNumStrokes(); ++i)
        out += std::string(doc.GetStroke(i).GetStrRtf(0)) + "@" +
               std::string(doc.GetStroke(i).GetTimeStamp().Format("%H:%M:%S")) + " ";
    return out;
}

// The paragraphs as an office program's plain text shows them: the tab for ">", no mark.
std::vector<std::string> OfficeParagraphs(const std::string& paragraphs)
{
    std::vector<std::string> out;
    size_t at = 0;
    while (at <= paragraphs.size())
    {
        size_t end = paragraphs.find(" | ", at);
        if (end == std::string::npos)
            end = paragraphs.size();
        std::string p = paragraphs.substr(at, end - at);
        p = p.substr(p.find(' ') + 1);
        std::string text;
        for (char c : p)
            if (c == '>')
                text += '\t';
            else if (c != '<')
                text += c;
        out.push_back(text);
        at = end + 3;
    }
    return out;
}

std::vector<std::string> TextLines(const std::string& path)
{
    std::string text = tesstest::ReadFile(path);
    if (text.rfind("\xEF\xBB\xBF", 0) == 0)
        text = text.substr(3);
    std::vector<std::string> out;
    size_t at = 0;
    while (at < text.size())
    {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        out.push_back(line);
        at = end + 1;
    }
    return out;
}

struct FinalMark : ::testing::Test
{
    CScriptedUI ui;
    CUIScope uiScope{&ui};
    CNoWindows windows;
    CDesktopWindowScope windowScope{&windows};
    CFixedFontMetricsSource metrics;
    CFontMetricsSourceScope metricsScope{&metrics};
    std::string dir = tesstest::NewDir("final-mark");

    std::string Path(const Shape& s, const char* ext) const
    {
        std::string name = s.name;
        for (char& c : name)
            if (c == ' ')
                c = '-';
        return dir + "/" + name + "." + ext;
    }
    // Saves the shape through the document's save and opens the file again in a new document.
    void SaveAndOpen(const Shape& s, const std::string& saveAs, CRtfDoc& back)
    {
        CRtfDoc doc;
        Build(doc, s);
        ASSERT_TRUE(doc.OnSaveDocument(saveAs.c_str())) << s.name << ": " << ui.LastMessage().GetString();
        ASSERT_TRUE(back.OnOpenDocument(saveAs.c_str())) << s.name << ": " << ui.LastMessage().GetString();
    }
};

TEST_F(FinalMark, RtfCreKeepsParagraphsTheFinalMarkAndEveryStroke)
{
    for (const Shape& s : Shapes())
    {
        SCOPED_TRACE(s.name);
        CRtfDoc src;
        Build(src, s);
        CRtfDoc back;
        SaveAndOpen(s, Path(s, "rtf") + "-cre", back);
        const std::string rtf = tesstest::ReadFile(Path(s, "rtf"));
        EXPECT_TRUE(Balanced(rtf));
        EXPECT_EQ(Paragraphs(back), Paragraphs(src)) << rtf;
        EXPECT_EQ(Linked(back), Linked(src)) << rtf;
        EXPECT_EQ(Strokes(back), Strokes(src));
        // Each mark is written once.
        size_t pars = 0;
        for (size_t at = rtf.find("\\par"); at != std::string::npos; at = rtf.find("\\par", at + 1))
            if (at + 4 < rtf.size() && !std::isalpha(static_cast<unsigned char>(rtf[at + 4])))
                ++pars;
        const std::string text = FlatText(src);
        EXPECT_EQ(pars, static_cast<size_t>(std::count(text.begin(), text.end(), '<')));
    }
}

TEST_F(FinalMark, PlainRtfKeepsParagraphsAndTheFinalMark)
{
    for (const Shape& s : Shapes())
    {
        SCOPED_TRACE(s.name);
        CRtfDoc src;
        Build(src, s);
        CRtfDoc back;
        SaveAndOpen(s, Path(s, "rtf"), back);
        EXPECT_EQ(Paragraphs(back), Paragraphs(src)) << tesstest::ReadFile(Path(s, "rtf"));
    }
}

// The ".doc" goes through the office converter both ways; a word processor keeps no strokes.
TEST_F(FinalMark, WordDocumentKeepsParagraphsAndTheFinalMark)
{
    if (!CDocConverter().IsAvailable())
        GTEST_SKIP() << "soffice is not installed";
    for (const Shape& s : Shapes())
    {
        SCOPED_TRACE(s.name);
        CRtfDoc src;
        Build(src, s);
        CRtfDoc back;
        SaveAndOpen(s, Path(s, "doc"), back);
        EXPECT_EQ(Paragraphs(back), s.wordShape ? std::string(s.wordShape) : Paragraphs(src));
        EXPECT_TRUE(ui.Messages().empty());
    }
}

// LibreOffice reads the saved RTF and ".doc" files: the same paragraphs. A word processor's
// last paragraph ends the document, so in ".doc" a final mark shows as an empty last paragraph.
TEST_F(FinalMark, AnOfficeProgramReadsTheSameParagraphs)
{
    if (!CDocConverter().IsAvailable())
        GTEST_SKIP() << "soffice is not installed";
    std::vector<std::string> files;
    for (const Shape& s : Shapes())
    {
        CRtfDoc doc;
        Build(doc, s);
        ASSERT_TRUE(doc.OnSaveDocument((Path(s, "rtf") + "-cre").c_str()));
        ASSERT_TRUE(doc.OnSaveDocument(Path(s, "doc").c_str()));
        files.push_back(Path(s, "rtf"));
        files.push_back(Path(s, "doc"));
    }
    namespace fs = std::filesystem;
    const std::string out = dir + "/text";
    std::vector<std::string> argv = {"soffice",
                                     "-env:UserInstallation=file://" + dir + "/office-profile",
                                     "--headless",
                                     "--norestore",
                                     "--convert-to",
                                     "txt:Text (encoded):UTF8",
                                     "--outdir",
                                     out};
    for (const std::string& f : files)
        if (f.size() > 4 && f.substr(f.size() - 4) == ".rtf")
            argv.push_back(f);
    std::string log;
    ASSERT_EQ(0, tesstest::Run(argv, &log)) << log;
    for (const Shape& s : Shapes())
    {
        SCOPED_TRACE(s.name);
        CRtfDoc src;
        Build(src, s);
        const std::vector<std::string> paragraphs = OfficeParagraphs(s.wordShape ? s.wordShape : Paragraphs(src));
        const std::string base = fs::path(Path(s, "rtf")).stem().string();
        // RTF: the office program shows no paragraph after the final mark.
        EXPECT_EQ(TextLines(out + "/" + base + ".txt"), paragraphs);
    }
    // The ".doc" files convert under the same names: a second run for them.
    fs::remove_all(out);
    argv.resize(8);
    for (const std::string& f : files)
        if (f.size() > 4 && f.substr(f.size() - 4) == ".doc")
            argv.push_back(f);
    ASSERT_EQ(0, tesstest::Run(argv, &log)) << log;
    for (const Shape& s : Shapes())
    {
        SCOPED_TRACE(s.name);
        CRtfDoc src;
        Build(src, s);
        const std::string shape = s.wordShape ? s.wordShape : Paragraphs(src);
        std::vector<std::string> paragraphs = OfficeParagraphs(shape);
        if (shape.back() == '<')
            paragraphs.push_back("");
        const std::string base = fs::path(Path(s, "doc")).stem().string();
        EXPECT_EQ(TextLines(out + "/" + base + ".txt"), paragraphs);
    }
}

}  // namespace
