/*
 * Checks line groups, the page and header types built on them, and the three-part positions that
 * address text by page, line and column. Group tests build their lines through MakeGroup, change
 * them through the group, then read single lines back, so a failure points at the group's handling
 * of line indexes or paragraph words. A paragraph word carries the start mark in its top bit and
 * the style number below it. Position tests cover ordering first and then the stored bytes,
 * through both a stream and an archive.
 */
#include "LineText.h"
#include "model/DocPosition.h"
#include "model/TessStringGroup.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// Each pair gives a line's text and its raw paragraph word. Inserting at index i while i lines are
// present puts each line at the end, so list order is line order.
CTessStringGroup MakeGroup(const std::vector<std::pair<const char*, uint32_t>>& lines)
{
    CTessStringGroup g;
    for (size_t i = 0; i < lines.size(); ++i)
    {
        CTessString line = MakeLine(lines[i].first);
        line.SetParagraphWord(lines[i].second);
        g.InsertLine(static_cast<int>(i), line);
    }
    return g;
}

TEST(TessStringGroup, RangeChecksAndTolerantQueries)
{
    CTessStringGroup g = MakeGroup({{"ab", 0x80000003u}});
    EXPECT_EQ(g.GetParaPropID(-1), -1);
    EXPECT_EQ(g.GetParaPropID(1), -1);
    EXPECT_EQ(g.IsParagraph(-1), 0);
    EXPECT_EQ(g.IsParagraph(1), 0);
    // 0x80000003 splits into style 3 and a set start bit.
    EXPECT_EQ(g.GetParaPropID(0), 3);
    EXPECT_EQ(g.IsParagraph(0), 1);
    EXPECT_THROW(g.GetLine(1), CInvalidArgException);
    EXPECT_THROW(g.DeleteLine(-1), CInvalidArgException);
    EXPECT_THROW(g.InsertLine(-1, CTessString()), CInvalidArgException);
    EXPECT_EQ(g.DeleteChars(0, 5, 1), 0);
    EXPECT_THROW(g.Append(1, CTessString("x", 0)), CInvalidArgException);
    EXPECT_EQ(g.GetNumLines(), 1);
    g.InsertBlankLine(3, 9); // past the end: the gap is filled
    EXPECT_EQ(g.GetNumLines(), 4);
    EXPECT_EQ(g.GetParaPropID(3), 9);
    EXPECT_EQ(g.IsParagraph(3), 0);
    EXPECT_EQ(g.GetLine(1).GetParagraphWord(), 0u);
    EXPECT_EQ(g.GetTextLeft(0, 1), CString("a"));
    EXPECT_EQ(g.GetTextRight(0, 1), CString("b"));
}

TEST(TessStringGroup, SetParagraphIdCoversTheParagraph)
{
    struct Case
    {
        int line;
        std::vector<int> expected;
    };
    // Paragraph starts at lines 1 and 4.
    const std::vector<Case> cases = {
        {3, {0, 7, 7, 7, 0, 0}},
        {1, {0, 7, 7, 7, 0, 0}},
        {0, {7, 0, 0, 0, 0, 0}},
        {5, {0, 0, 0, 0, 7, 7}},
    };
    for (const auto& c : cases)
    {
        CTessStringGroup g = MakeGroup({{"a", 0}, {"b", 0x80000000u}, {"c", 0}, {"d", 0},
                                        {"e", 0x80000000u}, {"f", 0}});
        g.SetParagraphID(c.line, 7);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(g.GetParaPropID(i), c.expected[i]) << "from line " << c.line << " line " << i;
        // Setting the style must leave the start bit alone, or the paragraph would merge with the
        // one above.
        EXPECT_EQ(g.IsParagraph(1), 1);
    }
    // With no start mark in the group, the search runs to both ends and the three lines count as
    // one paragraph.
    CTessStringGroup none = MakeGroup({{"a", 0}, {"b", 0}, {"c", 0}});
    none.SetParagraphID(2, 4);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(none.GetParaPropID(i), 4);
}

TEST(TessStringGroup, CreateParagraph)
{
    CTessStringGroup g = MakeGroup({{"ab[S1]cd", 5}});
    g.CreateParagraph(0, 0); // first: only marks the start
    EXPECT_EQ(g.GetNumLines(), 1);
    EXPECT_EQ(g.IsParagraph(0), 1);
    // Column 2 lies after the command that follows b, so the split falls at slot 5 and [S1] stays
    // on the upper line. The new line becomes a start and inherits style 5.
    g.CreateParagraph(0, 2);
    ASSERT_EQ(g.GetNumLines(), 2);
    EXPECT_EQ(Describe(g.GetLine(0)), "ab[S1]");
    EXPECT_EQ(Describe(g.GetLine(1)), "cd");
    EXPECT_EQ(g.IsParagraph(1), 1);
    EXPECT_EQ(g.GetParaPropID(1), 5);
    g.CreateParagraph(1, 0); // already a start: the whole text moves down
    ASSERT_EQ(g.GetNumLines(), 3);
    EXPECT_EQ(g.GetLine(1).GetLength(), 0);
    EXPECT_EQ(Describe(g.GetLine(2)), "cd");
    EXPECT_THROW(g.CreateParagraph(2, 3), CInvalidArgException);
    EXPECT_EQ(g.GetNumLines(), 3);
}

TEST(TessStringGroup, FontsAndCommandsAcrossLines)
{
    CTessStringGroup g = MakeGroup({{"a[W1]", 2}, {"b[W4]", 3}});
    g.IncrementCommandParams('W', 10);
    EXPECT_EQ(g.GetLine(0).GetCommandParam(1), 11);
    EXPECT_EQ(g.GetLine(1).GetCommandParam(1), 14);
    g.ChangeParagraphDefaultFont(3, 9);
    EXPECT_EQ(g.GetTessChar(0, 0).GetFontID(), 0);
    EXPECT_EQ(g.GetTessChar(1, 0).GetFontID(), 9);
    g.SetFontIDAll(4);
    EXPECT_EQ(g.GetTessChar(0, 0).GetFontID(), 4);
    // A command slot keeps its letter in the font field, so a font change over the whole group has
    // to skip command slots or it would turn W into something else.
    EXPECT_EQ(g.GetLine(0).GetAtCommand(1).GetFontID(), 'W');
}

// Inserting at 0 moves the earlier lines each time, and 200 inserts force the array to grow. The
// copy constructor of a line drops the numbered flag, so moving lines by plain copying would lose
// it here.
TEST(TessStringGroup, ArrayGrowthKeepsEveryLineField)
{
    CTessPage page;
    for (int i = 0; i < 200; ++i)
    {
        CTessString line = MakeLine("x[S1]");
        line.SetNumbered(1);
        page.InsertLine(0, line);
    }
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(page.GetLine(i).IsNumberedParagraph(), 1) << i;
}

TEST(TessPageAndHeader, CopiesCarryAttributes)
{
    CTessPage page;
    page.InsertLine(0, CTessString("ab", 0));
    page.SetPageBreak(1);
    page.SetPagePropID(4);
    const CTessPage copy(page);
    EXPECT_EQ(copy.IsPageBreak(), 1);
    EXPECT_EQ(copy.GetPagePropID(), 4);
    EXPECT_EQ(copy.GetLine(0).ToCString(), CString("ab"));

    CTessHeader header;
    EXPECT_EQ(header.GetID(), 0);
    header.GetDsgRef().InsertLine(0, CTessString("x", 0));
    header.GetDsgRef().InsertLine(1, CTessString("y", 0));
    header.SetParaPropID(6);
    header.SetFontID(2);
    header.SetID(3);
    const CTessHeader hcopy = header;
    EXPECT_EQ(hcopy.GetID(), 3);
    EXPECT_EQ(hcopy.GetDsgRef().GetParaPropID(1), 6);
    EXPECT_EQ(hcopy.GetDsgRef().GetTessChar(1, 0).GetFontID(), 2);
}

TEST(DocPosition, Ordering)
{
    struct Case
    {
        CDocPosition a, b;
        int cmp;
    };
    // Page decides first, then line, then column: {0, 5, 9} sorts before {1, 0, 0} although its
    // line and column are larger. Negative parts compare as ordinary signed numbers.
    const std::vector<Case> cases = {
        {{1, 2, 3}, {1, 3, 0}, -1}, {{1, 2, 3}, {1, 2, 2}, 1}, {{0, 5, 9}, {1, 0, 0}, -1},
        {{0, -1, 0}, {0, 0, 0}, -1}, {{2, 4, 0}, {2, 4, 0}, 0},  {{-1, 9, 9}, {0, 0, 0}, -1},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.a.Compare(c.b.Page(), c.b.Line(), c.b.Col()), c.cmp);
        EXPECT_EQ(c.a < c.b, c.cmp < 0 ? 1 : 0);
        EXPECT_EQ(c.a <= c.b, c.cmp <= 0 ? 1 : 0);
        EXPECT_EQ(c.a > c.b, c.cmp > 0 ? 1 : 0);
        EXPECT_EQ(c.a >= c.b, c.cmp >= 0 ? 1 : 0);
        EXPECT_EQ(c.a == c.b, c.cmp == 0 ? 1 : 0);
        EXPECT_EQ(c.a != c.b, c.cmp != 0 ? 1 : 0);
    }
    const CDocPosition p(2, 4, 0);
    // LineCmp ignores the column, so 0 and 17 on the same line are equal here but not in Compare.
    EXPECT_EQ(p.LineCmp(CDocPosition(2, 4, 17)), 0);
    EXPECT_EQ(p.Compare(2, 4, 17), -1);
    CDocPosition q(5, 6, 7);
    q.Col() = 9;
    EXPECT_EQ(q.Col(), 9);
    q.Reset();
    EXPECT_EQ(q, CDocPosition());
}

TEST(DocPosition, StoredForms)
{
    const CDocPosition p(1, -2, 0x01020304);
    // Three 32-bit values, low byte first: page 1, line -2 as FE FF FF FF, then the column with
    // its bytes reversed.
    const std::vector<BYTE> golden = {1, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 4, 3, 2, 1};
    CMemStream* s = new CMemStream;
    CDocPosition(p).Serialize(s, 1);
    EXPECT_EQ(s->Data(), golden);
    s->Release();

    CMemStream* in = new CMemStream(golden);
    CDocPosition back;
    back.Serialize(in, 0);
    EXPECT_EQ(back, p);
    in->Release();

    // One byte short, so the column cannot be read. The position must keep its old value rather
    // than take the page and line that did arrive.
    CMemStream* shortIn = new CMemStream(std::vector<BYTE>(golden.begin(), golden.end() - 1));
    CDocPosition kept(7, 7, 7);
    EXPECT_THROW(kept.Serialize(shortIn, 0), CArchiveException);
    EXPECT_EQ(kept, CDocPosition(7, 7, 7));
    shortIn->Release();

    CMemFile file;
    {
        // The inner scope ends the archive before the file is measured, because its destructor
        // flushes the buffered bytes.
        CArchive ar(&file, CArchive::store);
        CDocPosition(p).Serialize(ar);
    }
    EXPECT_EQ(file.GetLength(), 12u);
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load);
    CDocPosition fromArchive;
    fromArchive.Serialize(ar);
    EXPECT_EQ(fromArchive, p);
}

} // namespace
