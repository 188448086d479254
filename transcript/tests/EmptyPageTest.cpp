// A page without lines is an ordinary page: moves and counts over it end, and a document that
// holds one (a line of text, then a blank page, as the suite itself writes) saves as RTF/CRE,
// as word-processor RTF and as a transcript in bounded time and size, and reads back.
#include "EditFixture.h"
#include "RtfFixture.h"
#include <filesystem>

#include "rtf/RtfParser.h"
#include "storage/DocExportTranscript.h"
#include "storage/DocTranscriptClient.h"
#include "tess_test.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

namespace
{

CDocPosition P(int p, int l, int c)
{
    return CDocPosition(p, l, c);
}

// Runs the work on a thread of its own and fails (ending the program: a thread that never ends
// cannot be joined) when it takes longer than the limit.
void Bounded(const char* what, const std::function<void()>& work)
{
    auto done = std::async(std::launch::async, work);
    if (done.wait_for(std::chrono::seconds(20)) != std::future_status::ready)
    {
        ADD_FAILURE() << what << " did not end";
        std::fflush(nullptr);
        std::_Exit(1);
    }
    done.get();
}

// Each case: pages of lines; an empty list is a page without lines.
struct Shape
{
    const char* name;
    std::vector<std::vector<FixtureLine>> pages;
};

std::vector<Shape> Shapes()
{
    return {
        {"a blank page last", {{{"The witness was sworn.<", 0}}, {}}},
        {"a blank page between", {{{"Q.>Where?<", 3}}, {}, {{"A.>Home.", 0}}}},
        {"two blank pages last", {{{"Q.>Where?<", 3}, {"A.>Home.", 0}}, {}, {}}},
        {"a blank page first", {{}, {{"Q.>Where?<", 3}, {"A.>Home.", 0}}}},
    };
}

void Build(CRtfDoc& doc, const Shape& s)
{
    std::vector<std::vector<FixtureLine>> pages;
    for (const auto& p : s.pages)
        pages.push_back(p.empty() ? std::vector<FixtureLine>{{"", 0}} : p);
    doc.SetPages(pages);
    // The placeholder line of each blank page goes: those pages hold no line at all.
    for (size_t i = 0; i < s.pages.size(); ++i)
        if (s.pages[i].empty())
            doc.m_Pages[static_cast<int>(i)].RemoveAllLines();
}

TEST(EmptyPage, MovesAndCountsEndAtTheLastLineWithText)
{
    for (const Shape& s : Shapes())
    {
        CRtfDoc doc;
        Build(doc, s);
        const std::string text = FlatText(doc);
        Bounded(s.name, [&] {
            // Walking the whole document one character at a time visits every character once.
            CDocPosition pos = P(0, 0, 0), last = pos;
            int steps = 0;
            while (doc.MovePosDownChars(pos, 1, 1) == 1)
            {
                ASSERT_TRUE(last < pos) << s.name << " " << PosText(pos);
                last = pos;
                ASSERT_LT(++steps, 1000);
            }
            EXPECT_EQ(steps + 1, static_cast<int>(text.size())) << s.name;
            CDocPosition end = P(0, 0, 0);
            doc.MovePosEndOfDoc(end);
            EXPECT_LE(doc.GetNumChars(P(0, 0, 0), P(static_cast<int>(s.pages.size()) - 1, 0, 0)),
                      static_cast<int>(text.size()));
            CDocPosition first = P(0, 0, 0);
            while (!doc.IsPosValid(first) && first.Page() + 1 < doc.GetNumPages())
                ++first.Page();
            EXPECT_EQ(doc.GetText(first, end).GetLength(), static_cast<int>(text.size())) << s.name;
        });
    }
}

TEST(EmptyPage, AMoveFromAPageWithoutLinesGoesToTheNextLine)
{
    CRtfDoc doc;
    Build(doc, {"a blank page first", {{}, {{"Q.>Where?<", 3}, {"A.>Home.", 0}}}});
    CDocPosition pos = P(0, 0, 0);
    EXPECT_EQ(doc.MovePosDownLines(pos, 1), 1);
    EXPECT_EQ(pos, P(1, 0, 0));
}

TEST(EmptyPage, DocumentWithABlankPageSavesInEveryFormatAndReadsBack)
{
    const std::string dir = tesstest::NewDir("empty-page");
    for (const Shape& s : Shapes())
    {
        CRtfDoc doc;
        Build(doc, s);
        const std::string text = FlatText(doc);
        for (int bCre : {0, 1})
        {
            std::string out;
            Bounded(s.name, [&] { out = WriteDoc(doc, bCre); });
            EXPECT_LT(out.size(), 64u * 1024) << s.name;
            EXPECT_TRUE(Balanced(out)) << s.name;
            CRtfDoc back;
            Bounded(s.name, [&] { ReadInto(back, out); });
            EXPECT_EQ(FlatText(back), text) << s.name << " cre " << bCre << "\n" << out;
        }
        // The word-processor form, as the ".doc" save hands it to the converter.
        const std::string path = dir + "/out.rtf";
        Bounded(s.name, [&] {
            CFile file;
            ASSERT_TRUE(file.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite));
            CArchive ar(&file, CArchive::store);
            CDocExportTranscript writer(&doc);
            writer.Archive(ar, 0);
            ar.Close();
        });
        EXPECT_LT(std::filesystem::file_size(path), 64u * 1024) << s.name;
        CRtfDoc back;
        Bounded(s.name, [&] {
            CFile file;
            ASSERT_TRUE(file.Open(path.c_str(), CFile::modeRead));
            CDocTranscriptClient reader(&back);
            CRtfParser parser(file, &reader);
            reader.SetScanner(parser.GetScannerPtr());
            parser.Run(false);
        });
        // The final mark comes back, and none is added.
        EXPECT_EQ(FlatText(back), text) << s.name;
        // And the transcript itself.
        const std::string trn = dir + "/out.trn";
        Bounded(s.name, [&] {
            ASSERT_EQ(1, doc.SaveRegularStorage(trn.c_str(), true, CTranscriptDoc::enSaveNormal, nullptr, nullptr));
        });
        CRtfDoc reopened;
        ASSERT_EQ(1, reopened.OpenRegularStorage(trn.c_str()));
        EXPECT_EQ(reopened.GetNumPages(), doc.GetNumPages()) << s.name;
        EXPECT_EQ(FlatText(reopened), text) << s.name;
    }
}

}  // namespace
