// Inserting and deleting text, lines and pages; paragraph joins and the cage repair of deletions.
#include "EditFixture.h"

#include <gtest/gtest.h>

#include <random>

namespace
{

CDocPosition P(int p, int l, int c)
{
    return CDocPosition(p, l, c);
}

TEST(DocInsertText, TemplateGroupsAndBreaks)
{
    const struct
    {
        const char* text;
        int paragraphs;
        const char* lines;
        CDocPosition end;
    } cases[] = {
        {"ab<cd", 1, "#2ab< / #2cd", P(0, 1, 2)},
        {"{Z}x", 0, "#2{Z}x", P(0, 0, 4)},
        {"{Ax", 0, "#2{Ax", P(0, 0, 3)},
        {"a{A", 0, "#2a{A", P(0, 0, 3)},
        {"{A}yes", 1, "#2< / #0A.>yes", P(0, 1, 6)},
        {"q{Q}x{P}y", 2, "#2q< / #3Q.>x< / #3>y", P(0, 2, 2)},
        {"{C}x", 1, "#2< / #1x", P(0, 1, 1)},
        {"", 0, "#2", P(0, 0, 0)},
    };
    for (const auto& c : cases)
    {
        CEditDoc doc;
        doc.SetPages({{{"", 2}}});
        CDocPosition pos = P(0, 0, 0);
        EXPECT_EQ(doc.InsertText(pos, c.text, 0, 0), c.paragraphs) << c.text;
        EXPECT_EQ(Lines(doc), c.lines) << c.text;
        EXPECT_EQ(pos, c.end) << c.text;
    }
}

TEST(DocInsertText, StyleTextsTakeTheStyleFontAndBoldSwitches)
{
    CEditDoc doc;
    doc.SetPages({{{"", 2}}});
    CDocPosition pos = P(0, 0, 0);
    doc.InsertText(pos, "{Q}x{B}bo{B}y", 0, 1);
    const BYTE question = doc.GetParaProp(3).GetFontID();
    EXPECT_EQ(doc.GetTessChar(P(0, 1, 0)).GetFontID(), question);  // the 'Q' of "Q.>"
    EXPECT_FALSE(doc.GetTessChar(P(0, 1, 0)).IsEdited());          // style texts are not edited
    const CTessChar x = doc.GetTessChar(P(0, 1, 3));
    const CTessChar b = doc.GetTessChar(P(0, 1, 4));
    const CTessChar y = doc.GetTessChar(P(0, 1, 6));
    EXPECT_EQ(x.GetFontID(), 0);
    EXPECT_TRUE(x.IsEdited());
    EXPECT_EQ(doc.GetFont(b.GetFontID()).GetWeight(), 700);
    EXPECT_EQ(doc.GetTessChar(P(0, 1, 5)).GetFontID(), b.GetFontID());
    // Bold off finds the plain entry again.
    EXPECT_EQ(y.GetFontID(), 0);
    EXPECT_NE(doc.GetFont(0).GetWeight(), 700);

    // The font of the character at the position when none is given.
    CDocPosition at = P(0, 1, 4);
    doc.InsertText(at, "z", CTranscriptDoc::NoFont, 0);
    EXPECT_EQ(doc.GetTessChar(P(0, 1, 4)).GetFontID(), b.GetFontID());
    // A style the document lacks is refused.
    CEditDoc bare;
    bare.m_ParaProps.RemoveAll();
    bare.SetPages({{{"", 0}}});
    CDocPosition p0 = P(0, 0, 0);
    EXPECT_THROW(bare.InsertText(p0, "{Q}", 0, 0), CInvalidArgException);
}

// Page 0: "ab<" (answer), "cd " (question), "ef<"; page 1: "gh<" (paragraph), "ij" (colloquy).
struct DeleteDoc : ::testing::Test
{
    CEditDoc doc;
    void SetUp() override { doc.SetPages({{{"ab<", 0}, {"cd ", 3}, {"ef<"}}, {{"gh<", 2}, {"ij", 1}}}); }
};

TEST_F(DeleteDoc, JoinsWhenAParagraphLosesItsBreak)
{
    const struct
    {
        CDocPosition pos;
        int count;
        int joins;
        const char* lines;
    } cases[] = {
        // The final '<' joins the next paragraph, which takes the style of the one before.
        {P(0, 0, 2), 1, 1, "#0ab / -0cd  / -0ef< // #2gh< / #1ij"},
        // A range that ends before the '<' joins nothing.
        {P(0, 0, 1), 1, 0, "#0a< / #3cd  / -3ef< // #2gh< / #1ij"},
        // Across lines and a page: the lines stay, emptied, and the paragraph after joins.
        {P(0, 1, 1), 5, 1, "#0ab< / #3c / -3 // -3gh< / #1ij"},
        // An empty range deletes nothing, not the rest of the line.
        {P(0, 1, 1), 0, 0, "#0ab< / #3cd  / -3ef< // #2gh< / #1ij"},
        // More than the document holds: everything from the position on.
        {P(1, 0, 1), 50, 1, "#0ab< / #3cd  / -3ef< // #2g / -2"},
    };
    for (const auto& c : cases)
    {
        SetUp();
        EXPECT_EQ(doc.DeleteChars(c.pos, c.count, 0), c.joins) << PosText(c.pos) << " " << c.count;
        EXPECT_EQ(Lines(doc), c.lines) << PosText(c.pos) << " " << c.count;
    }
    SetUp();
    EXPECT_EQ(doc.DeleteChars(P(0, 1, 1), P(0, 1, 1), 0), 0);
    EXPECT_EQ(Lines(doc), "#0ab< / #3cd  / -3ef< // #2gh< / #1ij");
    EXPECT_EQ(doc.DeleteChars(P(0, 0, 0), P(0, 1, 1), 0), 1);  // "ab<c"
    EXPECT_EQ(Lines(doc), "#0 / #3d  / -3ef< // #2gh< / #1ij");
}

TEST_F(DeleteDoc, JoinAcrossAPageBreakClearsTheBreakAndTouchRenewsTheTime)
{
    doc.SetPageBreak(1, 1);
    CTessChar g = doc.GetTessChar(P(1, 0, 0));
    g.Time() = CTime32(1000);
    CDocPosition gPos = P(1, 0, 0);
    doc.SetTessChar(gPos, g);
    EXPECT_EQ(doc.DeleteChars(P(0, 2, 2), 1, 1), 1);
    EXPECT_EQ(doc.IsPageBreak(1), 0);
    EXPECT_FALSE(doc.IsParagraph(gPos));
    EXPECT_NE(static_cast<LONG>(doc.GetTessChar(gPos).Time().GetTime()), 1000);
}

TEST_F(DeleteDoc, LinesAndPages)
{
    EXPECT_EQ(doc.DeleteLines(P(0, 1, 2), P(0, 1, 0)), 0);
    EXPECT_EQ(doc.DeleteLines(P(0, 0, 0), P(0, 2, 0)), 2);
    EXPECT_EQ(Lines(doc), "#0ab< // #2gh< / #1ij");
    EXPECT_EQ(doc.DeletePages(P(1, 0, 0), P(1, 1, 0)), 0);

    SetUp();
    doc.JoinToPreviousLine(0, 2);
    EXPECT_EQ(Lines(doc), "#0ab< / #3cd ef< // #2gh< / #1ij");
    doc.JoinToPreviousLine(0, 0);  // the first line: nothing
    EXPECT_EQ(Lines(doc), "#0ab< / #3cd ef< // #2gh< / #1ij");

    SetUp();
    doc.PromoteLine(1);
    EXPECT_EQ(Lines(doc), "#0ab< / #3cd  / -3ef< / #2gh< // #1ij");
    doc.PromoteLine(0);  // nothing for page 0
    doc.DemoteLine(1);   // the last page: a page is made for the line
    EXPECT_EQ(Lines(doc), "#0ab< / #3cd  / -3ef< / #2gh< //  // #1ij");
    EXPECT_EQ(doc.GetNumPages(), 3);
    CDocPosition moved = P(2, 0, 0);
    doc.DeleteLine(moved);  // an empty page stays
    EXPECT_EQ(doc.GetNumPages(), 3);
    EXPECT_EQ(doc.DeletePages(P(0, 0, 0), P(2, 0, 0)), 2);
    EXPECT_EQ(doc.GetNumPages(), 1);

    SetUp();
    doc.SetPageBreak(1, 1);
    doc.DemoteLine(0);  // the next page begins with a break: a page is put between
    EXPECT_EQ(Lines(doc), "#0ab< / #3cd  // -3ef< // #2gh< / #1ij");

    SetUp();
    doc.InsertBlankLine(P(0, 0, 0));
    doc.InsertBlankLine(P(0, 3, 0));
    EXPECT_EQ(Lines(doc), "-2 / #0ab< / #3cd  / -3 / -3ef< // #2gh< / #1ij");

    SetUp();
    CDocPosition at = P(0, 2, 1);
    doc.InsertPlainText(at, "XY", 0);
    EXPECT_EQ(Lines(doc).substr(0, 22), "#0ab< / #3cd  / -3eXYf");
    EXPECT_EQ(at, P(0, 2, 3));
    CDocPosition missing = P(0, 9, 0);
    EXPECT_THROW(doc.DeleteLine(missing), CInvalidArgException);
    EXPECT_THROW(doc.InsertChar(missing, CTessChar('x', 0)), CInvalidArgException);
    EXPECT_THROW(doc.DeletePage(5), CInvalidArgException);
    EXPECT_THROW(doc.PromoteLine(7), CInvalidArgException);
    EXPECT_THROW(doc.InsertBlankPage(-1), CInvalidArgException);
    EXPECT_THROW(doc.DeleteChars(missing, 1, 0), CInvalidArgException);
}

TEST(DocCreateParagraph, BreakFontAndSplit)
{
    CEditDoc doc;
    doc.SetPages({{{"abcd", 3}}});
    CTessChar b = doc.GetTessChar(P(0, 0, 1));
    b.SetFontID(1, false);
    CDocPosition bPos = P(0, 0, 1);
    doc.SetTessChar(bPos, b);
    doc.CreateParagraph(P(0, 0, 2), nullptr);
    EXPECT_EQ(Lines(doc), "#3ab< / #3cd");
    EXPECT_EQ(doc.GetTessChar(P(0, 0, 2)).GetFontID(), 1);  // the font of the character before

    const CTessChar given('<', 7, 0);
    doc.CreateParagraph(P(0, 1, 1), &given);
    EXPECT_EQ(Lines(doc), "#3ab< / #3c< / #3d");
    EXPECT_EQ(doc.GetTessChar(P(0, 1, 1)).GetFontID(), 7);
}

// Cage repair when a deletion crosses cage boundaries; the fixture line is "abcdefghij".
TEST(DocDeleteCages, WholeCrossingNestedAndEnclosingRegions)
{
    struct Cage
    {
        int from, to;
    };
    const struct
    {
        std::vector<Cage> cages;
        int pos, count;
        const char* line;
        int cagesLeft;
    } cases[] = {
        // A cage inside the range goes with both its brackets.
        {{{2, 5}}, 1, 6, "ahij", 0},
        // Exactly the range.
        {{{2, 5}}, 2, 3, "abfghij", 0},
        // Ends inside: the end moves to the deletion point and the cage keeps its first part.
        {{{2, 6}}, 4, 4, "ab[C0]cd[C0]ij", 1},
        // Begins inside: the start moves in front of the first character after the range.
        {{{4, 8}}, 2, 4, "ab[C0]gh[C0]ij", 1},
        // From the start of the document.
        {{{3, 5}}, 0, 4, "[C0]e[C0]fghij", 1},
        // Encloses the range: nothing to repair.
        {{{2, 8}}, 4, 2, "ab[C0]cdgh[C0]ij", 1},
        // Nested, both ending inside: the outer end stays behind the inner one.
        {{{1, 8}, {3, 5}}, 4, 6, "a[C0]bc[C1]d[C1][C0]", 2},
        // Nested, the outer beginning inside where the inner begins: the outer start stays first.
        {{{3, 9}, {6, 8}}, 2, 4, "ab[C0][C1]gh[C1]i[C0]j", 2},
        // Ends where the range begins, begins where it ends: both untouched.
        {{{0, 2}, {5, 7}}, 2, 3, "[C0]ab[C0][C1]fg[C1]hij", 2},
        // A cage whose remaining part would be empty goes.
        {{{3, 6}}, 3, 5, "abcij", 0},
    };
    for (const auto& c : cases)
    {
        CEditDoc doc;
        doc.SetPages({{{"abcdefghij", 0}}});
        for (const Cage& cage : c.cages)
        {
            CDocPosition s = P(0, 0, cage.from), e = P(0, 0, cage.to);
            ASSERT_EQ(doc.BracketSelection(s, e, doc.AddBirdCage(50, "text")), 1);
        }
        doc.DeleteChars(P(0, 0, c.pos), c.count, 0);
        EXPECT_EQ(Describe(doc.CopyLine(P(0, 0, 0))), c.line) << c.pos << "+" << c.count;
        EXPECT_EQ(doc.m_BirdCages.GetSize(), c.cagesLeft) << c.pos << "+" << c.count;
        // The records name their brackets exactly: a rebuild finds nothing to change.
        doc.SetModifiedFlag(FALSE);
        doc.UpdateBracketPositions();
        EXPECT_FALSE(doc.IsModified()) << c.pos << "+" << c.count;
        EXPECT_EQ(doc.m_BirdCages.GetSize(), c.cagesLeft) << c.pos << "+" << c.count;
    }
}

TEST(DocDeleteCages, AcrossLinesAndTheRegionItTouched)
{
    CEditDoc doc;
    doc.SetPages({{{"abc ", 0}, {"def "}, {"ghi<"}}});
    CDocPosition s = P(0, 0, 1), e = P(0, 1, 2);  // "bc def" ... "de"
    ASSERT_EQ(doc.BracketSelection(s, e, doc.AddBirdCage(30, "cage")), 1);
    doc.DeleteChars(P(0, 0, 3), 5, 0);  // " def " from line 0 on
    EXPECT_EQ(Lines(doc), "#0a[C0]bc[C0] / -0 / -0ghi<");
    CDocPosition rs, re;
    doc.GetBracketRegionAfterLastDelete(rs, re);
    EXPECT_EQ(rs, P(0, 0, 1));
    EXPECT_EQ(re, P(0, 0, 3));
    int layout = 0;
    CString text;
    EXPECT_EQ(doc.GetBirdCage(0, layout, text), 1);
    EXPECT_EQ(text, "cage");

    // A deletion that touches no cage leaves the region at its position.
    doc.DeleteChars(P(0, 2, 0), 1, 0);
    doc.GetBracketRegionAfterLastDelete(rs, re);
    EXPECT_EQ(rs, P(0, 2, 0));
    EXPECT_EQ(re, P(0, 2, 0));
}

// Random deletions over random nested cages: every cage left keeps exactly its two brackets, in
// order, never crossing another, and the records name them without a rebuild.
TEST(DocDeleteCages, RandomDeletionsKeepCagesWhole)
{
    std::mt19937 rng(30);
    for (int round = 0; round < 300; ++round)
    {
        CEditDoc doc;
        doc.SetPages({{{"The witness ", 3}, {"said that he "}, {"saw it.<"}, {"Then what? ", 0}, {"Nothing.<"}},
                      {{"By whom? ", 3}, {"Me.<"}}});
        std::vector<CDocPosition> positions;
        for (int p = 0; p < doc.GetNumPages(); ++p)
            for (int l = 0; l < doc.GetPageNumLines(p); ++l)
                for (int c = 0; c < doc.CopyLine(P(p, l, 0)).GetTextLength(); ++c)
                    positions.push_back(P(p, l, c));
        std::uniform_int_distribution<size_t> pick(0, positions.size() - 1);
        for (int k = 0; k < 4; ++k)
        {
            CDocPosition s = positions[pick(rng)], e = positions[pick(rng)];
            if (e < s)
                std::swap(s, e);
            doc.BracketSelection(s, e, doc.AddBirdCage(30, "cage"));
        }
        doc.UpdateBracketPositions();
        const CDocPosition from = positions[pick(rng)];
        const int count = std::uniform_int_distribution<int>(1, 30)(rng);
        const std::string before = Lines(doc);
        doc.DeleteChars(from, count, 0);

        const std::string where = std::to_string(round) + ": " + before + "\n  delete " + PosText(from) + " +" +
                                  std::to_string(count) + "\n  " + Lines(doc);
        int commands = 0;
        for (int p = 0; p < doc.GetNumPages(); ++p)
            for (int l = 0; l < doc.GetPageNumLines(p); ++l)
            {
                const CTessString line = doc.CopyLine(P(p, l, 0));
                for (int i = line.GetNextCommandID('C', -1); i >= 0; i = line.GetNextCommandID('C', i))
                    ++commands;
            }
        ASSERT_EQ(commands, 2 * doc.m_BirdCages.GetSize()) << where;
        for (int i = 0; i < doc.m_BirdCages.GetSize(); ++i)
        {
            const CBirdCage& a = doc.m_BirdCages[i];
            ASSERT_LT(a.m_Start, a.m_End) << where;
            for (const CDocPosition& b : {a.m_Start, a.m_End})
                ASSERT_EQ(doc.CopyLine(b).GetCommandParam(b.Col()), a.m_nID) << where;
            for (int j = 0; j < doc.m_BirdCages.GetSize(); ++j)
            {
                const CBirdCage& o = doc.m_BirdCages[j];
                ASSERT_FALSE(a.m_Start < o.m_Start && o.m_Start < a.m_End && a.m_End < o.m_End) << where;
            }
        }
        doc.SetModifiedFlag(FALSE);
        doc.UpdateBracketPositions();
        ASSERT_FALSE(doc.IsModified()) << where;
    }
}

}  // namespace
