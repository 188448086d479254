// Bird cages: records, bracketing and unbracketing, the rebuild of their positions, the stored
// record and the rows of cage text beside the lines.
#include "EditFixture.h"

#include "StoredBytes.h"

#include <gtest/gtest.h>

namespace
{

CDocPosition P(int p, int l, int c)
{
    return CDocPosition(p, l, c);
}

// Five lines of one page; line 2 already holds a bookmark command.
struct CageDoc : ::testing::Test
{
    CEditDoc doc;
    void SetUp() override
    {
        doc.m_BirdCages.RemoveAll();
        doc.SetPages({{{"line zero ", 0}, {"line one "}, {"li[K4]ne two "}, {"line three "}, {"line four "}, {"line five<"}}});
    }
    int Bracket(CDocPosition s, CDocPosition e, int layout = 20)
    {
        const int id = doc.AddBirdCage(layout, "text");
        return doc.BracketSelection(s, e, id) ? id : -1;
    }
    int Commands(int id)
    {
        int n = 0;
        for (int l = 0; l < doc.GetPageNumLines(0); ++l)
        {
            const CTessString line = doc.CopyLine(P(0, l, 0));
            for (int i = line.GetNextCommandID('C', -1); i >= 0; i = line.GetNextCommandID('C', i))
                n += line.GetCommandParam(i) == id;
        }
        return n;
    }
};

TEST_F(CageDoc, RecordsAndIds)
{
    EXPECT_EQ(doc.AddBirdCage(20, "a"), 0);
    EXPECT_EQ(doc.AddBirdCage(30, "b"), 1);
    int layout = 0;
    CString text;
    EXPECT_EQ(doc.GetBirdCage(1, layout, text), 1);
    EXPECT_EQ(layout, 30);
    EXPECT_EQ(text, "b");
    EXPECT_EQ(doc.GetBirdCage(5, layout, text), 0);
    doc.SetModifiedFlag(FALSE);
    doc.SetBirdCage(9, 1, "x");  // marks modified even for an id that does not exist
    EXPECT_TRUE(doc.IsModified());
    doc.RemoveBirdCage(1);
    EXPECT_EQ(doc.AddBirdCage(40, "c"), 1);  // the last id again
    doc.SetBirdCageSeparator(']');
    EXPECT_EQ(doc.GetBirdCageSeparator(), ']');
}

TEST_F(CageDoc, BracketAndFindTheRegion)
{
    const int id = Bracket(P(0, 2, 0), P(0, 4, 5));
    ASSERT_EQ(id, 0);
    EXPECT_EQ(Describe(doc.CopyLine(P(0, 2, 0))), "[C0]li[K4]ne two ");
    EXPECT_EQ(Describe(doc.CopyLine(P(0, 4, 0))), "line [C0]four ");
    CDocPosition s, e;
    for (int c = 0; c < 10; ++c)
        EXPECT_EQ(doc.GetBracketsRegion(P(0, 3, c), s, e), id) << c;
    EXPECT_EQ(s, P(0, 2, 0));
    EXPECT_EQ(e, P(0, 4, 5));  // slot index: the command stands in front of column 5
    // Columns are compared after converting the boundary: column 4 of line 2 lies inside ...
    EXPECT_EQ(doc.GetBracketsRegion(P(0, 2, 4), s, e), id);
    // ... and the region ends at its closing command.
    EXPECT_EQ(doc.GetBracketsRegion(P(0, 4, 5), s, e), id);
    EXPECT_EQ(doc.GetBracketsRegion(P(0, 4, 6), s, e), -1);
    EXPECT_EQ(doc.GetBracketsRegion(P(0, 1, 3), s, e), -1);

    // After the bookmark, the boundary's slot index and its column differ.
    CageDoc::SetUp();
    ASSERT_EQ(Bracket(P(0, 0, 2), P(0, 2, 3)), 0);
    EXPECT_EQ(Describe(doc.CopyLine(P(0, 2, 0))), "li[K4]n[C0]e two ");
    EXPECT_EQ(doc.GetBracketsRegion(P(0, 2, 3), s, e), 0);
    EXPECT_EQ(e, P(0, 2, 6));
    EXPECT_EQ(doc.GetBracketsRegion(P(0, 2, 4), s, e), -1);

    CDocPosition after = P(0, 3, 0), before = P(0, 1, 0);
    EXPECT_EQ(doc.BracketSelection(after, before, doc.AddBirdCage(10, "x")), 0);
    EXPECT_EQ(Commands(1), 0);
    CDocPosition missing = P(0, 9, 0);
    EXPECT_THROW(doc.BracketSelection(before, missing, 1), CInvalidArgException);
    EXPECT_THROW(doc.BracketSelection(before, after, 7), CInvalidArgException);  // no such cage
}

TEST_F(CageDoc, CrossingNestedAndEnclosingRegions)
{
    ASSERT_EQ(Bracket(P(0, 1, 0), P(0, 3, 2)), 0);
    // Starts inside and ends after: refused, and no command of its id is left.
    const int crossing = doc.AddBirdCage(10, "x");
    CDocPosition s = P(0, 2, 0), e = P(0, 4, 0);
    EXPECT_EQ(doc.BracketSelection(s, e, crossing), 0);
    EXPECT_EQ(Commands(crossing), 0);
    // Inside the first: accepted.
    EXPECT_NE(Bracket(P(0, 2, 0), P(0, 2, 3)), -1);
    EXPECT_EQ(doc.m_BirdCages.GetSize(), 2);  // the refused record went at the rebuild
    // Enclosing both: they go.
    const int outer = Bracket(P(0, 0, 0), P(0, 5, 0));
    ASSERT_NE(outer, -1);
    ASSERT_EQ(doc.m_BirdCages.GetSize(), 1);
    EXPECT_EQ(doc.m_BirdCages[0].m_nID, outer);
    EXPECT_EQ(Commands(0), 0);
    EXPECT_EQ(Commands(outer), 2);
    // Sharing a boundary is not crossing.
    EXPECT_NE(Bracket(P(0, 5, 0), P(0, 5, 4)), -1);
    EXPECT_EQ(doc.m_BirdCages.GetSize(), 2);
}

TEST_F(CageDoc, RebuildRepairsTheText)
{
    ASSERT_EQ(Bracket(P(0, 1, 0), P(0, 3, 2)), 0);
    doc.SetModifiedFlag(FALSE);
    doc.UpdateBracketPositions();
    EXPECT_FALSE(doc.IsModified());  // intact: nothing to do

    // A stray command and a third command of an id are removed by the next rebuild (here the
    // stray moves the end's command, so the quick check fails).
    doc.LineInsertCommand(P(0, 4, 2), 'C', 0);
    doc.UpdateBracketPositions();
    EXPECT_FALSE(doc.IsModified());
    doc.LineInsertCommand(P(0, 3, 0), 'C', 9);
    doc.UpdateBracketPositions();
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(Describe(doc.CopyLine(P(0, 4, 0))), "line four ");
    EXPECT_EQ(Describe(doc.CopyLine(P(0, 3, 0))), "li[C0]ne three ");
    EXPECT_EQ(Commands(0), 2);

    // Text that holds the closing command deleted at line level: the record and its opening go.
    doc.SetModifiedFlag(FALSE);
    doc.GetLine(static_cast<const CDocPosition&>(P(0, 3, 0))).DeleteChars(1, 3);
    CDocPosition s, e;
    EXPECT_EQ(doc.GetBracketsRegion(P(0, 2, 0), s, e), -1);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_TRUE(doc.m_BirdCages.IsEmpty());
    EXPECT_EQ(Commands(0), 0);

    // SetBirdCage forgets the positions; the next look finds them again in the text.
    ASSERT_EQ(Bracket(P(0, 1, 0), P(0, 3, 2)), 0);  // the deleted cage's id again
    doc.SetBirdCage(0, 60, "new");
    EXPECT_EQ(doc.m_BirdCages[0].m_Start, P(-1, -1, -1));
    EXPECT_EQ(doc.GetBracketsRegion(P(0, 2, 0), s, e), 0);
    EXPECT_EQ(s, P(0, 1, 0));
    EXPECT_EQ(e, P(0, 3, 2));

    doc.DeleteAllBirdCages();
    EXPECT_TRUE(doc.m_BirdCages.IsEmpty());
    EXPECT_EQ(Commands(0), 0);
}

TEST_F(CageDoc, UnbracketRemovesTheCagesTouched)
{
    ASSERT_EQ(Bracket(P(0, 0, 0), P(0, 1, 2)), 0);
    ASSERT_EQ(Bracket(P(0, 2, 0), P(0, 3, 2)), 1);
    ASSERT_EQ(Bracket(P(0, 4, 0), P(0, 5, 2)), 2);
    CDocPosition from = P(0, 0, 3), to = P(0, 3, 5);
    EXPECT_EQ(doc.UnBracketSelection(from, to), 1);
    ASSERT_EQ(doc.m_BirdCages.GetSize(), 1);
    EXPECT_EQ(doc.m_BirdCages[0].m_nID, 2);
    EXPECT_EQ(Commands(0) + Commands(1), 0);
    EXPECT_EQ(Commands(2), 2);
}

TEST(BirdCageRecord, StreamFormRoundTripsAndShortRecordsThrow)
{
    CBirdCage cage;
    cage.m_nID = 3;
    cage.m_nLayoutCount = 40;
    cage.m_strText = "two\r\nlines";
    cage.m_Start = CDocPosition(1, 2, 3);
    const Bytes bytes = WriteToStream([&](IStream* s) { cage.Serialize(s, 220, 1); });
    Bytes expected;
    Put32(expected, 3);
    Put32(expected, 40);
    Put32(expected, 10);
    for (char c : std::string("two\r\nlines"))
        expected.push_back(static_cast<BYTE>(c));
    EXPECT_EQ(bytes, expected);

    CBirdCage back;
    back.m_Start = CDocPosition(4, 4, 4);
    EXPECT_EQ(ReadFromStream(bytes, [&](IStream* s) { back.Serialize(s, 93, 0); }), 0);
    EXPECT_EQ(back.m_nID, 3);
    EXPECT_EQ(back.m_nLayoutCount, 40);
    EXPECT_EQ(back.m_strText, "two\r\nlines");
    EXPECT_EQ(back.m_Start, CDocPosition(-1, -1, -1));  // found from the text later

    // A record cut short leaves the object as it was.
    CBirdCage cut;
    cut.m_nID = 77;
    const Bytes shortRecord(bytes.begin(), bytes.begin() + 15);
    EXPECT_THROW(ReadFromStream(shortRecord, [&](IStream* s) { cut.Serialize(s, 220, 0); }), CArchiveException);
    EXPECT_EQ(cut.m_nID, 77);
}

// The layout beside five transcript lines (lines 1 to 5 of the fixture below).
struct CageLayout : ::testing::Test
{
    CEditDoc doc;
    int id = -1;
    void Make(int layout, const char* text, int firstLine = 1, int lastLine = 5)
    {
        doc.m_BirdCages.RemoveAll();
        doc.SetPages({{{"before ", 0}, {"one "}, {"two "}, {"three "}, {"four "}, {"five "}, {"after<"}}});
        id = doc.AddBirdCage(layout, text);
        CDocPosition s = P(0, firstLine, 0), e = P(0, lastLine, 2);
        ASSERT_EQ(doc.BracketSelection(s, e, id), 1);
    }
    std::vector<std::string> Rows(int width, int columns = 1)
    {
        std::vector<std::string> out;
        for (int l = 1; l <= 5; ++l)
        {
            int layout = -1;
            CString line;
            EXPECT_EQ(doc.GetBirdCageLineText(P(0, l, 3), width, columns, layout, line), id);
            out.emplace_back(static_cast<const char*>(line));
        }
        return out;
    }
};

TEST_F(CageLayout, CharacterRows)
{
    using V = std::vector<std::string>;
    const struct
    {
        int layout;
        const char* text;
        int width, columns;
        V rows;
    } cases[] = {
        // 30 letters in rows of 22: one row by integer division, so two blank rows above.
        {0, "abcdefghijklmnopqrstuvwxyz1234", 24, 1, {") ", ") ", ") abcdefghijklmnopqrstuv", ") wxyz1234", ") "}},
        // A line break pads the row; two leave a blank row between.
        // (16 characters make one row of 10 by integer division, so the block starts lower.)
        {0, "first\r\nsecond", 12, 1, {") ", ") ", ") first     ", ") second", ") "}},
        {0, "first\r\n\r\nthird", 12, 1, {") ", ") first     ", ")           ", ") third", ") "}},
        // A soft break is no break at all.
        {0, "soft\r\r\nbreak", 12, 1, {") ", ") ", ") softbreak", ") ", ") "}},
        // A single space at a row end is dropped.
        {0, "abcd efgh", 6, 1, {") ", ") abcd", ") efgh", ") ", ") "}},
        // Layout count 50 halves the width before the separator's share comes off.
        {50, "abcdefghij", 24, 1, {") ", ") ", ") abcdefghij", ") ", ") "}},
        {50, "abcdefghijk", 24, 2, {") ", ") abcd", ") efgh", ") ijk", ") "}},
        // No room for one character: the separator alone.
        {98, "text", 24, 1, {") ", ") ", ") ", ") ", ") "}},
        {0, "text", 24, 0, {") ", ") ", ") text", ") ", ") "}},
    };
    for (const auto& c : cases)
    {
        Make(c.layout, c.text);
        EXPECT_EQ(Rows(c.width, c.columns), c.rows) << c.text << " " << c.width;
    }
    // Outside the region: -1 and no text.
    int layout = -1;
    CString line = "x";
    EXPECT_EQ(doc.GetBirdCageLineText(P(0, 6, 0), 24, 1, layout, line), -1);
    EXPECT_EQ(line, "");
    EXPECT_EQ(layout, -1);
}

TEST_F(CageLayout, DeviceRows)
{
    CRecordingDC dc{1440};
    // The recording context measures every character the same: find that width.
    const int w = dc.GetTextExtent(CString("x")).cx;
    ASSERT_GT(w, 0);
    const auto rows = [&](int width) {
        std::vector<std::string> out;
        for (int l = 1; l <= 5; ++l)
        {
            int layout = -1;
            CString line;
            EXPECT_EQ(doc.GetBirdCageLineText(P(0, l, 0), width, &dc, layout, line), id);
            out.emplace_back(static_cast<const char*>(line));
        }
        return out;
    };
    using V = std::vector<std::string>;
    // Two words split by a break are two rows, centred with the extra blank row above.
    Make(0, "first\r\nsecond");
    EXPECT_EQ(rows(w * 14), (V{") ", ") ", ") first", ") second", ") "}));
    Make(0, "first\r\n\r\nthird");
    EXPECT_EQ(rows(w * 14), (V{") ", ") first", ") ", ") third", ") "}));
    // Words wrap at the width (the space that does not fit goes); a word wider than the row
    // stands alone.
    Make(0, "aa bb cc dddddddddddddd e");
    EXPECT_EQ(rows(w * 8), (V{") ", ") aa bb", ") cc ", ") dddddddddddddd", ")  e"}));
    Make(100, "aa");
    EXPECT_EQ(rows(w * 8), (V{") ", ") ", ") ", ") ", ") "}));
}

}  // namespace
