// The word index on real index databases: places, numbers, page breaks, page labels, excluded
// words and pages, letter case, and the temporary database going away.
#include "DocFixture.h"
#include "storage/TranscriptIndexer.h"
#include "tess_test.h"

#include "afx/path.h"
#include "afx/profile.h"
#include "afx/ui_service.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <dirent.h>
#include <string>
#include <utility>
#include <vector>

namespace
{
using Entries = std::vector<std::pair<std::string, std::string>>;

// A document whose paragraph style 0 is double spaced (one printed line per line) and style 1
// single spaced (two lines per printed line); its first page is numbered nFirstPage.
class CIndexDoc : public CFixtureDoc
{
public:
    // The order of the Add calls gives the styles their ids: the double-spaced paragraph style
    // goes in first and becomes 0, and the single-spaced one becomes 1, which are the numbers the
    // fixture lines name.
    explicit CIndexDoc(int nFirstPage = 1, int nTextStart = 1)
    {
        AddDefaultFont();
        CTessParaProp dbl;
        dbl.SetSpacing(2);
        CTessParaProp sgl;
        sgl.SetSpacing(1);
        m_ParaProps.Add(dbl);
        m_ParaProps.Add(sgl);
        CTessPageProp page;
        page.SetNewPageNumber(nFirstPage);
        page.SetTextStartLine(nTextStart);
        m_PageProps.Add(page);
        // Sets no page number, so pages that use it count on from the one before. The text start
        // line must be given again, because it belongs to each page style and not to the document.
        CTessPageProp next;
        next.SetTextStartLine(nTextStart);
        m_PageProps.Add(next);
    }
    // Pages after the first take the style that continues the numbering.
    void Fill(const std::vector<std::vector<FixtureLine>>& pages)
    {
        // The pages must exist before the loop, which runs to GetNumPages. It starts at 1, so page
        // 0 keeps its own style and with it the first page number.
        SetPages(pages);
        for (int p = 1; p < GetNumPages(); ++p)
            m_Pages[p].SetPagePropID(1);
    }
};

// Private temporary folder and exclusion file for one test.
class WordIndex : public ::testing::Test
{
protected:
    // Runs before a test makes its indexer, which takes both the temporary folder and the path of
    // the exclusion list from here. Only the path is stored; a test that wants a list writes the
    // file itself.
    void SetUp() override
    {
        m_tmp = tesstest::NewDir("index-tmp");
        // The pointer from getenv may go stale once setenv changes the variable, so the value is
        // copied first. m_hadTmp keeps an unset variable apart from an empty one, so that TearDown
        // can restore either.
        const char* old = std::getenv("TMPDIR");
        m_hadTmp = old != nullptr;
        if (old)
            m_oldTmp = old;
        setenv("TMPDIR", m_tmp.c_str(), 1);
        m_exclude = tesstest::NewDir("index-excl") + "/Exclude.txt";
        AfxGetAppProfile()->WriteProfileString("PrintIndex", "ExcludeList", m_exclude.c_str());
    }
    void TearDown() override
    {
        if (m_hadTmp)
            setenv("TMPDIR", m_oldTmp.c_str(), 1);
        else
            unsetenv("TMPDIR");
    }
    // Counts what is in a folder, hidden names and subfolders included; a folder that can't be
    // opened gives 0. Inside the fixture this name hides the type alias, which is why the tests
    // write ::Entries.
    static int Entries(const std::string& dir)
    {
        int n = 0;
        if (DIR* d = opendir(dir.c_str()))
        {
            while (dirent* e = readdir(d))
                if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                    ++n;
            closedir(d);
        }
        return n;
    }
    // Reads the whole index in its own order, so comparing the result with a list also checks the
    // sorting. GotoFirstWord only sets the start: the first GetNextWord returns the first word. An
    // index without a first word gives an empty list.
    static ::Entries Walk(CTranscriptIndexer& ix)
    {
        ::Entries out;
        if (!ix.GotoFirstWord())
            return out;
        CString word, places;
        while (ix.GetNextWord(word, places))
            out.emplace_back(word.str(), places.str());
        return out;
    }

    std::string m_tmp;
    std::string m_exclude;
    std::string m_oldTmp;
    bool m_hadTmp = false;
    CScriptedUI m_ui;
    // Holds a pointer to m_ui, so it must be declared after it: members are destroyed in reverse
    // order, and the scope ends while m_ui still exists.
    CUIScope m_scope{&m_ui};
};

TEST_F(WordIndex, LineOfTheCatOnPageTwelve)
{
    CIndexDoc doc(12);
    doc.Fill({{{"Q.>Where is it?<", 0}, {"A.>Here.<", 0}, {"The cat sat on the mat<", 0}}});
    CTranscriptIndexer ix(&doc);
    ASSERT_TRUE(ix.CreateIndex(""));
    // The third double-spaced line of a page numbered 12 gives (12:3). "The" and "the" on that
    // line make one entry with one place, and the two-letter words and the Q. and A. marks make
    // none.
    EXPECT_EQ(Walk(ix), (::Entries{{"cat", "(12:3)"},
                                   {"here", "(12:2)"},
                                   {"mat", "(12:3)"},
                                   {"sat", "(12:3)"},
                                   {"the", "(12:3)"},
                                   {"where", "(12:1)"}}));
    const std::vector<CString> status = m_ui.StatusTexts();
    ASSERT_FALSE(status.empty());
    // The status counts pages from 1 in the document, not by their printed number, which is 12
    // here.
    EXPECT_EQ(status.front(), "Indexing Page: 1");
    EXPECT_EQ(status.back(), "Ready");
}

TEST_F(WordIndex, NumbersStayWholeWhenIndexed)
{
    for (const int bExclude : {1, 0})
    {
        CIndexDoc doc;
        doc.Fill({{{"Paid $1,500.00 at 10:30 in 1999.<", 0}}});
        CTranscriptIndexer ix(&doc);
        ix.SetExcludeNumbers(bExclude);
        ASSERT_TRUE(ix.CreateIndex(""));
        // The full stop after 1999 is dropped, while the comma, point and colon inside a number
        // stay. The entries sort with "$" before digits and digits before letters.
        if (bExclude)
            EXPECT_EQ(Walk(ix), (::Entries{{"paid", "(1:1)"}}));
        else
            EXPECT_EQ(Walk(ix), (::Entries{{"$1,500.00", "(1:1)"}, {"10:30", "(1:1)"}, {"1999", "(1:1)"},
                                           {"paid", "(1:1)"}}));
    }
}

TEST_F(WordIndex, PlacesFollowSpacingPageBreaksAndTextStart)
{
    // Single-spaced lines share printed lines; a word that ends its page stays on it; every
    // page begins at its text start line, blank lines at its top counted.
    CIndexDoc doc(1, 3);
    doc.Fill({{{"alpha<", 1}, {"bravo<", 1}, {"charlie<", 1}, {"closing word", 0}},
              {{"^<", 0}, {"delta<", 0}}});
    CTranscriptIndexer ix(&doc);
    ASSERT_TRUE(ix.CreateIndex(""));
    EXPECT_EQ(Walk(ix), (::Entries{{"alpha", "(1:3)"},
                                   {"bravo", "(1:3)"},
                                   {"charlie", "(1:4)"},
                                   {"closing", "(1:4)"},
                                   {"delta", "(2:4)"},
                                   {"word", "(1:4)"}}));
}

TEST_F(WordIndex, ExcludedPagesAndWords)
{
    CIndexDoc doc(1);
    std::vector<std::vector<FixtureLine>> pages;
    for (int p = 1; p <= 11; ++p)
        pages.push_back({{"page word" + std::to_string(p) + " and more<", 0}});
    doc.Fill(pages);
    CTranscriptIndexer ix(&doc);
    // Added twice to show that a repeated label does no harm. Labels match whole: excluding "11"
    // leaves page 1 in the index.
    ix.AddExcludedPage("11");
    ix.AddExcludedPage("11");
    ix.AddExclusion("MORE");
    ASSERT_TRUE(ix.CreateIndex(""));
    const ::Entries entries = Walk(ix);
    ASSERT_FALSE(entries.empty());
    // Places follow page order, so 10 comes after 9 and not after 1, and page 11 is absent.
    EXPECT_EQ(entries[0], (std::pair<std::string, std::string>{"and", "(1:1)(2:1)(3:1)(4:1)(5:1)(6:1)(7:1)(8:1)(9:1)(10:1)"}));
    for (const auto& [word, places] : entries)
        EXPECT_NE(word, "more");
    EXPECT_TRUE(ix.IsExcludedPage("11"));
    EXPECT_FALSE(ix.IsExcludedPage("1"));
}

TEST_F(WordIndex, ExclusionFileIsReadSortedAndWrittenBackInOrder)
{
    tesstest::WriteFile(m_exclude, "The\r\nand\r\nthe\r\n");
    CIndexDoc doc;
    CTranscriptIndexer ix(&doc);
    // "The" and "the" fold into one lower-case entry, so three lines give two words. The tidied
    // list is then in the file without a call to WriteExclusions.
    ASSERT_EQ(ix.GetExclusionCount(), 2);
    EXPECT_EQ(ix.GetExclusion(0), "and");
    EXPECT_EQ(ix.GetExclusion(1), "the");
    EXPECT_EQ(tesstest::ReadFile(m_exclude), "and\r\nthe\r\n");
    EXPECT_TRUE(ix.IsExclusion("AND"));
    EXPECT_THROW(ix.GetExclusion(2), CInvalidArgException);

    // The new word is stored in lower case and in order, giving and, cat, the; deleting index 0
    // then removes "and".
    ix.AddExclusion("Cat");
    ix.DeleteExclusion(0);
    ix.WriteExclusions();
    EXPECT_EQ(tesstest::ReadFile(m_exclude), "cat\r\nthe\r\n");
    // A list already in order is not written again.
    tesstest::WriteFile(m_exclude, "able\nzebra\n");
    // Makes the indexer read the list again. The bare "\n" line ends show that nothing was
    // written, since a rewrite would leave "\r\n".
    ix.SetDocument(&doc);
    EXPECT_EQ(tesstest::ReadFile(m_exclude), "able\nzebra\n");
}

TEST_F(WordIndex, LetterCaseOfStoredWords)
{
    struct Case
    {
        int nCase;
        ::Entries expected;
    };
    // Case 0 stores lower case and case 1 upper case. In each case both spellings share one entry,
    // with a place for each line.
    const Case cases[] = {
        {0, {{"fbi", "(1:1)(1:2)"}, {"smith", "(1:1)(1:2)"}}},
        {1, {{"FBI", "(1:1)(1:2)"}, {"SMITH", "(1:1)(1:2)"}}},
        // as written: two spellings of one name are one entry under the first's spelling
        {2, {{"FBI", "(1:1)(1:2)"}, {"Smith", "(1:1)(1:2)"}}},
        {3, {{"FBI", "(1:1)(1:2)"}, {"Smith", "(1:1)(1:2)"}}},
    };
    for (const Case& c : cases)
    {
        CIndexDoc doc;
        doc.Fill({{{"Smith of the FBI<", 0}, {"SMITH of the fbi<", 0}}});
        CTranscriptIndexer ix(&doc);
        ix.AddExclusion("the");
        ix.SetWordCase(c.nCase);
        ASSERT_TRUE(ix.CreateIndex(""));
        EXPECT_EQ(Walk(ix), c.expected) << "case " << c.nCase;
    }
}

TEST_F(WordIndex, RedactedWordsAreLeftOut)
{
    CIndexDoc doc;
    doc.Fill({{{"secret words here<", 0}}});
    // The end position is not part of the range, so columns 0 to 5 cover exactly "secret".
    doc.AddRedaction(CDocPosition(0, 0, 0), CDocPosition(0, 0, 6));
    CTranscriptIndexer ix(&doc);
    ASSERT_TRUE(ix.CreateIndex(""));
    EXPECT_EQ(Walk(ix), (::Entries{{"here", "(1:1)"}, {"words", "(1:1)"}}));
}

TEST_F(WordIndex, TemporaryDatabaseLeavesNothingBehind)
{
    CIndexDoc doc;
    doc.Fill({{{"some words here<", 0}}});
    {
        CTranscriptIndexer ix(&doc);
        ASSERT_TRUE(ix.CreateIndex(""));
        // An empty name makes a database under TMPDIR. Its path is taken while the index is open,
        // to check afterwards that the file is gone.
        const CString path = ix.GetDatabasePath();
        EXPECT_TRUE(AfxFileExists(path));
        EXPECT_EQ(path.Find(m_tmp.c_str()), 0);
        ASSERT_TRUE(ix.CloseIndex());
        EXPECT_FALSE(AfxFileExists(path));
        EXPECT_EQ(Entries(m_tmp), 0);
        ASSERT_TRUE(ix.CreateIndex(""));
        // the destructor closes and removes the second one
    }
    // Checked outside the block, because the second database is removed only when the indexer is
    // destroyed.
    EXPECT_EQ(Entries(m_tmp), 0);
}

TEST_F(WordIndex, NamedIndexIsKeptAndReplacesOnlyAnIndex)
{
    CIndexDoc doc;
    doc.Fill({{{"kept words<", 0}}});
    const std::string dir = tesstest::NewDir("index-named");
    const std::string path = dir + "/words.dct";
    {
        CTranscriptIndexer ix(&doc);
        // The indexer is destroyed at the end of this block, so the check that follows shows that
        // a named index outlives it, unlike a temporary one.
        ASSERT_TRUE(ix.CreateIndex(path.c_str()));
    }
    ASSERT_TRUE(AfxFileExists(path.c_str()));
    {
        CTranscriptIndexer ix(&doc);
        ASSERT_TRUE(ix.OpenIndex(path.c_str()));
        EXPECT_EQ(Walk(ix), (::Entries{{"kept", "(1:1)"}, {"words", "(1:1)"}}));
        // An index of that name is replaced by a new one.
        ASSERT_TRUE(ix.CreateIndex(path.c_str()));
        EXPECT_EQ(Walk(ix).size(), 2u);
    }
    // Any other file at the path is left alone and the index is refused.
    const std::string other = dir + "/notes.txt";
    tesstest::WriteFile(other, "my notes");
    CTranscriptIndexer ix(&doc);
    EXPECT_FALSE(ix.CreateIndex(other.c_str()));
    // The unchanged text shows that the refusal comes before anything is written to the file.
    EXPECT_EQ(tesstest::ReadFile(other), "my notes");
    // An empty path means a temporary index only to CreateIndex; there is nothing for OpenIndex to
    // open.
    EXPECT_FALSE(ix.OpenIndex(""));
}

TEST(WordIndexLetters, AcronymRule)
{
    // The using lines make the two functions callable from the test. They are given only words, so
    // no document is needed.
    struct Probe : CTranscriptIndexer
    {
        Probe() : CTranscriptIndexer(nullptr) {}
        using CTranscriptIndexer::IsAcronym;
        using CTranscriptIndexer::isUpper;
    } p;
    // Not every letter has to be a capital: "FbIS" passes with one small letter and "FbiS" fails
    // with two. A small first letter fails even before two capitals, as in "aBC", but a digit may
    // lead.
    const std::pair<const char*, int> cases[] = {{"A", 1},   {"a", 0},   {"AB", 1},   {"Ab", 0},
                                                 {"FBI", 1}, {"Fbi", 0}, {"FbIS", 1}, {"FbiS", 0},
                                                 {"aBC", 0}, {"9AB", 1}};
    for (const auto& [word, expected] : cases)
        EXPECT_EQ(p.IsAcronym(word), expected) << word;
    // Only a lower-case letter makes the answer false, so an empty string, digits and a hyphen all
    // pass.
    EXPECT_TRUE(p.isUpper(CString("")));
    EXPECT_TRUE(p.isUpper(CString("AB-1")));
    EXPECT_FALSE(p.isUpper(CString("ABc")));
}
}  // namespace
