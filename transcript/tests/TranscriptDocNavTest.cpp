// Line primitives, position tests, moves and search on a small multi-page document.
#include "DocFixture.h"

#include <gtest/gtest.h>

namespace
{

// Lines of one paragraph wrap after their spaces, and a paragraph ends with '<':
// Page 0: "The cat " (paragraph, style 0), "sat on ", "the mat<"
// Page 1: "Q.>other the " (paragraph, style 3), "a b<", "c^d e<" (paragraph, style 1)
// Page 2: "xyz" (paragraph, style 2), the document's last line
struct NavDoc : ::testing::Test
{
    CFixtureDoc doc;
    void SetUp() override
    {
        doc.SetPages({{{"The cat ", 0}, {"sat on "}, {"the mat<"}},
                      {{"Q.>other the ", 3}, {"a b<"}, {"c^d e<", 1}},
                      {{"xyz", 2}}});
    }
    static CDocPosition P(int p, int l, int c) { return CDocPosition(p, l, c); }
};

TEST_F(NavDoc, PositionTests)
{
    const struct
    {
        CDocPosition pos;
        int exists, valid, insertValid, lastLine, lastChar;
    } cases[] = {
        {P(0, 0, 0), 1, 1, 1, 0, 0},  {P(0, 0, 7), 1, 1, 1, 0, 0},  {P(0, 0, 8), 0, 0, 1, 0, 0},
        {P(2, 0, 2), 1, 1, 1, 1, 0},  {P(2, 0, 3), 0, 1, 1, 1, 1},  {P(2, 0, 4), 0, 0, 0, 1, 0},
        {P(0, 3, 0), 0, 0, 0, 0, 0},  {P(3, 0, 0), 0, 0, 0, 0, 0},  {P(-1, 0, 0), 0, 0, 0, 0, 0},
        {P(1, 1, -1), 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases)
    {
        CDocPosition p = c.pos;
        EXPECT_EQ(doc.PosExists(p), c.exists) << PosText(p);
        EXPECT_EQ(doc.IsPosValid(p), c.valid) << PosText(p);
        EXPECT_EQ(doc.IsInsertPosValid(p), c.insertValid) << PosText(p);
        EXPECT_EQ(doc.IsPosLastLine(p), c.lastLine) << PosText(p);
        EXPECT_EQ(doc.IsPosLastChar(p), c.lastChar) << PosText(p);
    }
    CDocPosition first = P(0, 0, 0), second = P(0, 0, 1), line1 = P(0, 1, 0), p1 = P(1, 0, 0);
    EXPECT_TRUE(doc.IsPosFirstChar(first));
    EXPECT_FALSE(doc.IsPosFirstChar(second));
    EXPECT_TRUE(doc.IsFirstLine(second));
    EXPECT_TRUE(doc.IsParagraph(first));
    EXPECT_FALSE(doc.IsParagraph(line1));
    EXPECT_TRUE(doc.IsParagraph(p1));
    EXPECT_FALSE(doc.IsTextEmpty());
    EXPECT_TRUE(doc.IsAnyText());
    EXPECT_THROW(doc.IsPageBreak(3), CInvalidArgException);

    CFixtureDoc empty;
    EXPECT_TRUE(empty.IsTextEmpty());
    EXPECT_THROW(empty.IsAnyText(), CInvalidArgException);
}

TEST_F(NavDoc, LinePrimitivesStrictAndTolerant)
{
    CDocPosition endOfLine = P(0, 0, 8);
    // Not valid (a column past the last character of a line that is not the last), so empty ...
    EXPECT_EQ(doc.LineGetText(endOfLine), "");
    // ... while its length is known.
    EXPECT_EQ(doc.GetLineTextLength(endOfLine), 8);
    EXPECT_EQ(doc.LineGetText(P(0, 0, 0)), "The cat ");
    CDocPosition missing = P(-1, 0, 0);
    EXPECT_THROW(doc.GetLine(static_cast<const CDocPosition&>(missing)), CInvalidArgException);
    EXPECT_EQ(doc.GetLineTextLength(missing), 0);
    EXPECT_EQ(doc.LineGetNextCharTranSourceLinkStroke(missing), -1);
    EXPECT_EQ(doc.LineGetNextCharTranSource(missing), 0);
    EXPECT_EQ(doc.LineGetFirstChar(missing).GetChar(), 0);
    EXPECT_THROW(doc.LineGetLength(P(0, 3, 0)), CInvalidArgException);

    // Commands: the insert takes the position's column, the search its own argument.
    doc.LineInsertCommand(P(0, 1, 4), 'W', 7);
    EXPECT_EQ(Describe(doc.CopyLine(P(0, 1, 0))), "sat [W7]on ");
    const int idx = doc.LineFindNextCommand(P(0, 1, 6), 'W', 0);
    EXPECT_EQ(idx, 4);
    EXPECT_EQ(doc.LineGetCommandParam(P(0, 1, 0), idx), 7);
    EXPECT_EQ(doc.LineAPtoCP(P(0, 1, 0), 7), 4);
    EXPECT_EQ(doc.LineCPtoAP(P(0, 1, 0), 5), 8);
    doc.LineSetCommandParam(P(0, 1, 0), idx, 9);
    EXPECT_EQ(doc.LineGetAtCommand(P(0, 1, 0), idx).GetFontID(), 'W');
    doc.LineDeleteCommand(P(0, 1, 0), idx);
    EXPECT_EQ(Describe(doc.CopyLine(P(0, 1, 0))), "sat on ");

    // Walking a line at document level reports each character's column.
    CDocPosition walk = P(0, 0, 0);
    doc.LineResetIterator(walk);
    CTessChar c;
    int cmd = -1;
    std::string seen;
    while (true)
    {
        doc.LineGetNextChar(walk, c, cmd, 0);
        if (c.IsCommand())
            break;
        seen += c.GetChar();
        EXPECT_EQ(walk.Col(), static_cast<int>(seen.size()) - 1);
    }
    EXPECT_EQ(seen, "The cat ");

    CDocPosition at = P(1, 1, 1);
    doc.SetTessChar(at, CTessChar('_', 0));
    EXPECT_EQ(doc.GetTessChar(at).GetChar(), '_');
    EXPECT_EQ(doc.GetTessChar(P(1, 1, 4)).IsEOL(), 1);
    CDocPosition line = P(0, 2, 0);
    EXPECT_EQ(doc.GetLineLastChar(line).GetChar(), '<');
}

TEST_F(NavDoc, LineEnds)
{
    const struct
    {
        CDocPosition from;
        CDocPosition eol;
    } cases[] = {
        {P(0, 0, 2), P(0, 0, 7)},  // the last character of an inner line
        {P(2, 0, 0), P(2, 0, 3)},  // the document's last line: after its last character
        {P(0, 2, 0), P(0, 2, 7)},
    };
    for (const auto& c : cases)
    {
        CDocPosition p = c.from;
        doc.MovePosEndOfLine(p);
        EXPECT_EQ(p, c.eol) << PosText(c.from);
    }
    // A last line ending with '<' stops on it.
    doc.SetPages({{{"ab<", 0}}});
    CDocPosition p = P(0, 0, 0);
    doc.MovePosEndOfLine(p);
    EXPECT_EQ(p, P(0, 0, 2));
}

TEST_F(NavDoc, DocumentPageAndParagraphMoves)
{
    CDocPosition p = P(1, 1, 2);
    doc.MovePosEndOfDoc(p);
    EXPECT_EQ(p, P(2, 0, 3));
    p = P(0, 1, 3);
    doc.MovePosEndOfPage(p);
    EXPECT_EQ(p, P(0, 2, 7));
    doc.MovePosBegOfPage(p);
    EXPECT_EQ(p, P(0, 0, 0));
    p = P(0, 2, 3);
    doc.MovePosBegOfParagraph(p);
    EXPECT_EQ(p, P(0, 0, 0));
    doc.MovePosEndOfParagraph(p);
    EXPECT_EQ(p, P(0, 2, 7));
    p = P(1, 0, 4);
    doc.MovePosEndOfParagraph(p);  // stops before the paragraph on line 2
    EXPECT_EQ(p, P(1, 1, 3));
    doc.MovePosBegOfDoc(p);
    EXPECT_EQ(p, P(0, 0, 0));
}

TEST_F(NavDoc, CharacterMoves)
{
    const struct
    {
        CDocPosition from;
        int n;
        bool down;
        CDocPosition to;
        int result;
    } cases[] = {
        {P(0, 0, 7), 1, true, P(0, 1, 0), 1},    // last character of a line to the next line
        {P(0, 2, 7), 1, true, P(1, 0, 0), 1},    // across a page
        {P(0, 0, 0), 14, true, P(0, 1, 6), 14},  // onto the next line
        {P(2, 0, 3), 1, true, P(2, 0, 3), -3},   // at the end of the document: not 1, stays
        {P(2, 0, 2), 1, true, P(2, 0, 3), -2},   // onto the end of the document
        {P(1, 0, 0), 1, false, P(0, 2, 7), 1},
        {P(0, 1, 1), 3, false, P(0, 0, 6), 3},
        {P(0, 0, 1), 4, false, P(0, 0, 0), 1},   // only one character to go back
        {P(0, 0, 0), 1, false, P(0, 0, 0), 0},
    };
    for (const auto& c : cases)
    {
        CDocPosition p = c.from;
        const int r = c.down ? doc.MovePosDownChars(p, c.n, 1) : doc.MovePosUpChars(p, c.n, 1);
        EXPECT_EQ(p, c.to) << PosText(c.from) << " by " << c.n;
        EXPECT_EQ(r, c.result) << PosText(c.from) << " by " << c.n;
    }
}

TEST_F(NavDoc, LineAndPageMoves)
{
    const struct
    {
        CDocPosition from;
        int n;
        char kind;  // 'd'own lines, 'u'p lines, 'D'own pages, 'U'p pages
        CDocPosition to;
        int result;
    } cases[] = {
        {P(1, 1, 0), 5, 'd', P(2, 0, 0), 2},   // two lines before the end: 2 moved, on the last line
        {P(0, 2, 0), 5, 'u', P(0, 0, 0), 2},   // document line 2
        {P(0, 0, 7), 1, 'd', P(0, 1, 6), 1},   // the column is kept inside the shorter line
        {P(0, 2, 7), 1, 'd', P(1, 0, 7), 1},
        {P(1, 0, 11), 1, 'd', P(1, 1, 3), 1},
        {P(0, 1, 0), 2, 'D', P(2, 0, 0), 2},
        {P(0, 2, 5), 1, 'D', P(1, 2, 5), 1},   // line and column kept
        {P(0, 2, 7), 1, 'D', P(1, 2, 5), 1},   // the column limited to that line
        {P(1, 2, 0), 4, 'D', P(2, 0, 0), 1},   // only one page further
        {P(2, 0, 1), 5, 'U', P(0, 0, 1), 2},
    };
    for (const auto& c : cases)
    {
        CDocPosition p = c.from;
        int r = 0;
        switch (c.kind)
        {
        case 'd': r = doc.MovePosDownLines(p, c.n); break;
        case 'u': r = doc.MovePosUpLines(p, c.n); break;
        case 'D': r = doc.MovePosDownPages(p, c.n); break;
        default: r = doc.MovePosUpPages(p, c.n); break;
        }
        EXPECT_EQ(p, c.to) << c.kind << " " << PosText(c.from);
        EXPECT_EQ(r, c.result) << c.kind << " " << PosText(c.from);
    }
}

TEST_F(NavDoc, ClosestValidPositions)
{
    const struct
    {
        CDocPosition from, to;
    } cases[] = {
        {P(0, 0, -3), P(0, 0, 0)}, {P(0, 0, 30), P(0, 0, 7)}, {P(1, 9, 0), P(1, 2, 5)},
        {P(1, -1, 0), P(0, 2, 7)}, {P(0, -1, 0), P(0, 0, 0)}, {P(7, 0, 0), P(2, 0, 3)},
        {P(2, 0, 3), P(2, 0, 3)},
    };
    for (const auto& c : cases)
    {
        CDocPosition p = c.from;
        doc.MovePosClosestValid(p);
        EXPECT_EQ(p, c.to) << PosText(c.from);
    }
    CFixtureDoc empty;
    CDocPosition p = P(4, 4, 4);
    empty.MovePosClosestValid(p);
    EXPECT_EQ(p, P(0, 0, 0));
}

TEST_F(NavDoc, WordMoves)
{
    CDocPosition p = P(0, 0, 5);
    doc.MovePosBegOfWord(p);
    EXPECT_EQ(p, P(0, 0, 4));
    p = P(0, 0, 2);
    doc.MovePosBegOfWord(p);  // at the start of the document it stays where the moves stopped
    EXPECT_EQ(p, P(0, 0, 0));
    p = P(0, 0, 0);
    doc.MovePosEndOfWord(p);
    EXPECT_EQ(p, P(0, 0, 3));
    doc.MovePosNextWord(p);
    EXPECT_EQ(p, P(0, 0, 4));
    p = P(1, 0, 0);
    doc.MovePosNextWord(p);  // "Q." then ">" is a delimiter: the next word starts at "other"
    EXPECT_EQ(p, P(1, 0, 3));

    doc.SetPages({{{"ab|cd ef", 0}}});
    p = P(0, 0, 0);
    doc.MovePosEndOfWord(p);
    EXPECT_EQ(p, P(0, 0, 2));
    p = P(0, 0, 0);
    doc.MovePosEndOfWordOrConflict(p);
    EXPECT_EQ(p, P(0, 0, 5));

    CDocPosition missing = P(5, 0, 0);
    EXPECT_THROW(doc.MovePosEndOfWord(missing), CInvalidArgException);
}

TEST_F(NavDoc, SpaceAndWhitespaceMoves)
{
    CDocPosition p = P(1, 1, 0);  // "a b"
    EXPECT_EQ(doc.MovePosNextIfSpace(p), 1);
    EXPECT_EQ(p, P(1, 1, 1));
    EXPECT_EQ(doc.MovePosNextIfSpace(p), 0);
    EXPECT_EQ(p, P(1, 1, 1));
    p = P(1, 2, 0);  // "c^d e": the hard space counts
    EXPECT_EQ(doc.MovePosNextIfSpace(p), 1);
    p = P(1, 0, 1);  // "Q.>": '>' is whitespace but no space
    EXPECT_EQ(doc.MovePosNextIfSpace(p), 0);
    EXPECT_EQ(doc.MovePosNextIfWhitespace(p), 1);
    EXPECT_EQ(p, P(1, 0, 2));
    p = P(1, 1, 2);
    EXPECT_EQ(doc.MovePosPrevIfSpace(p), 1);
    EXPECT_EQ(p, P(1, 1, 1));

    doc.SetPages({{{"a  ^ b", 0}, {"  c"}}});
    p = P(0, 0, 1);
    EXPECT_EQ(doc.MovePosNextWhileWhitespace(p), 4);
    EXPECT_EQ(p, P(0, 0, 5));
    EXPECT_EQ(doc.MovePosPrevWhileWhitespace(p, 0), 0);  // 'b' is no whitespace
    p = P(0, 0, 4);
    EXPECT_EQ(doc.MovePosPrevWhileWhitespace(p, 0), 4);  // onto the 'a' before them
    EXPECT_EQ(p, P(0, 0, 0));
    p = P(0, 1, 1);
    EXPECT_EQ(doc.MovePosPrevWhileWhitespace(p, 1), 1);
    EXPECT_EQ(p, P(0, 1, 0));
}

TEST_F(NavDoc, CountsNumberingAndText)
{
    EXPECT_EQ(doc.GetDocTotalLines(), 7);
    EXPECT_EQ(doc.GetDocLine(P(2, 0, 0)), 6);
    EXPECT_EQ(doc.GetDocLineNumber(P(1, 2, 0)), 5);
    EXPECT_THROW(doc.GetDocLineNumber(P(5, 0, 0)), CInvalidArgException);
    EXPECT_EQ(doc.GetNumLines(P(0, 1, 0), P(0, 1, 4)), 1);
    EXPECT_EQ(doc.GetNumLines(P(1, 1, 0), P(0, 1, 4)), 4);
    EXPECT_EQ(doc.GetNumPages(P(0, 1, 0), P(0, 2, 0)), 1);
    EXPECT_EQ(doc.GetNumPages(P(2, 0, 0), P(0, 2, 0)), 3);
    EXPECT_EQ(doc.GetNumChars(P(0, 0, 0), P(0, 1, 0)), 8);
    EXPECT_EQ(doc.GetNumChars(P(0, 1, 0), P(0, 1, 0)), 0);
    EXPECT_EQ(doc.GetPageNumLines(1), 3);
    EXPECT_EQ(doc.GetPageNumLines(9), 0);

    const struct
    {
        int n;
        CDocPosition to;
    } lines[] = {{0, P(0, 0, 9)}, {2, P(0, 2, 9)}, {3, P(1, 0, 9)}, {-4, P(1, 1, 9)}, {6, P(2, 0, 9)}, {40, P(2, 0, 9)}};
    for (const auto& c : lines)
    {
        CDocPosition p = P(0, 0, 9);
        doc.SetPosToDocLine(p, c.n);
        EXPECT_EQ(p, c.to) << c.n;
    }

    EXPECT_EQ(doc.GetText(P(0, 0, 0), P(0, 0, 0)), "T");
    EXPECT_EQ(doc.GetText(P(0, 0, 4), P(0, 1, 3)), "cat sat");
    EXPECT_EQ(doc.GetText(P(2, 0, 0), P(9, 0, 0)), "xyz");
    EXPECT_EQ(doc.GetText(P(0, 0, 8), P(1, 0, 0)), "");

    CDocPosition pos = P(0, 1, 5), end;
    EXPECT_EQ(doc.GetPrevWordPos(pos, end), 1);
    EXPECT_EQ(pos, P(0, 1, 4));
    EXPECT_EQ(end, P(0, 1, 6));
    pos = P(0, 0, 1);
    EXPECT_EQ(doc.GetPrevWordPos(pos, end), 1);
    EXPECT_EQ(pos, P(0, 0, 0));
    EXPECT_EQ(end, P(0, 0, 2));
}

// --- Search ---------------------------------------------------------------------------------

TEST_F(NavDoc, FindText)
{
    const struct
    {
        CDocPosition start;
        const char* text;
        int matchCase, wholeWord, forward;
        CDocPosition found;
    } cases[] = {
        {P(1, 0, 0), "the", 1, 1, 1, P(1, 0, 9)},     // not inside "other"
        {P(1, 0, 0), "the", 1, 0, 1, P(1, 0, 4)},
        {P(0, 0, 0), "THE", 0, 1, 1, P(0, 0, 0)},
        {P(0, 0, 1), "THE", 0, 1, 1, P(0, 2, 0)},
        {P(0, 0, 1), "the", 1, 1, 1, P(0, 2, 0)},
        {P(0, 0, 0), "Q. other", 1, 0, 1, P(1, 0, 0)},  // a space also finds '>'
        {P(0, 0, 0), "c d", 1, 0, 1, P(1, 2, 0)},       // ... and the hard space
        {P(0, 0, 0), " other", 1, 0, 1, P(0, 0, -1)},   // a leading space needs a real space
        {P(0, 0, 0), " cat", 1, 0, 1, P(0, 0, 3)},
        {P(0, 0, 0), "e cat", 1, 0, 1, P(0, 0, 2)},
        {P(2, 0, 2), "the", 1, 1, 0, P(1, 0, 9)},     // backwards
        {P(1, 0, 9), "the", 1, 1, 0, P(0, 2, 0)},
        {P(1, 0, 9), "the", 1, 0, 0, P(1, 0, 4)},
        {P(0, 2, 2), "The", 1, 1, 0, P(0, 0, 0)},
        {P(2, 0, 0), "xyz", 1, 1, 1, P(2, 0, 0)},     // the end of the document ends the word
        {P(0, 0, 0), "zebra", 0, 0, 1, P(2, 0, -1)},
        {P(1, 0, 0), "", 0, 0, 1, P(1, 0, -1)},
    };
    for (const auto& c : cases)
    {
        const CDocPosition r = doc.FindTextA(c.start, c.text, c.matchCase, c.wholeWord, c.forward);
        EXPECT_EQ(r.Col(), c.found.Col()) << c.text << " from " << PosText(c.start);
        if (c.found.Col() >= 0)
        {
            EXPECT_EQ(r, c.found) << c.text << " from " << PosText(c.start);
        }
    }
    EXPECT_TRUE(doc.IsSameText(P(2, 0, 1), "yz", 1, 0));
    EXPECT_FALSE(doc.IsSameText(P(2, 0, 1), "yz", 1, 1));
    EXPECT_TRUE(doc.IsSameText(P(2, 0, 0), "xyz", 1, 1));  // the end of the document ends a word
    EXPECT_TRUE(doc.IsSameText(P(0, 2, 4), "mat", 1, 1));
    EXPECT_FALSE(doc.IsSameText(P(0, 2, 4), "ma", 1, 1));
    EXPECT_FALSE(doc.IsSameText(P(1, 0, 4), "the", 1, 1));
    EXPECT_TRUE(doc.IsSameText(P(1, 0, 3), "", 1, 1));   // after '>': a word start
    EXPECT_FALSE(doc.IsSameText(P(1, 0, 4), "", 1, 1));  // inside "other"
    EXPECT_THROW(doc.FindTextA(P(5, 0, 0), "x", 1, 0, 1), CInvalidArgException);
}

TEST_F(NavDoc, FindOneOf)
{
    const struct
    {
        CDocPosition start;
        const char* set;
        int forward;
        CDocPosition found;
    } cases[] = {
        {P(0, 0, 0), "ao", 1, P(0, 0, 5)},
        {P(0, 0, 6), "s", 1, P(0, 1, 0)},
        {P(0, 2, 0), "Q", 1, P(1, 0, 0)},
        {P(0, 0, 0), "#", 1, P(-1, 0, 0)},
        {P(0, 1, 5), "ta", 0, P(0, 1, 2)},   // before the start column
        {P(0, 1, 0), "s", 0, P(0, 1, 0)},    // the line's first set character at the start column
        {P(0, 1, 4), "o", 0, P(0, 1, 4)},
        {P(1, 0, 0), "a", 0, P(0, 2, 5)},    // the last one on the line above
        {P(0, 0, 0), "#", 0, P(-1, 0, 0)},
        {P(1, 1, 1), "", 1, P(1, 1, 1)},
    };
    for (const auto& c : cases)
    {
        const CDocPosition r = doc.FindOneOf(c.start, c.set, c.forward);
        EXPECT_EQ(r.Page(), c.found.Page()) << c.set << " from " << PosText(c.start);
        if (c.found.Page() >= 0)
        {
            EXPECT_EQ(r, c.found) << c.set << " from " << PosText(c.start);
        }
    }
}

TEST_F(NavDoc, PreviousParagraphOfAStyle)
{
    // Inside the last paragraph: that paragraph is skipped.
    CDocPosition p = P(2, 0, 1);
    EXPECT_EQ(doc.FindPrevParaStyle(p, 2), 0);
    // At the end of the document it counts.
    p = P(2, 0, 3);
    EXPECT_EQ(doc.FindPrevParaStyle(p, 2), 1);
    EXPECT_EQ(p, P(2, 0, 0));
    p = P(2, 0, 1);
    EXPECT_EQ(doc.FindPrevParaStyle(p, 3), 1);
    EXPECT_EQ(p, P(1, 0, 0));
    p = P(1, 1, 2);
    EXPECT_EQ(doc.FindPrevParaStyle(p, 0), 1);
    EXPECT_EQ(p, P(0, 0, 0));
    p = P(1, 1, 2);
    EXPECT_EQ(doc.FindPrevParaStyle(p, 3), 0);
}

TEST_F(NavDoc, PreviousSearchReplaceDelimiter)
{
    doc.SetPages({{{"ab[D1]cd", 0}, {"ef"}}, {{"g[D2]h[D3]i", 1}}});
    CDocPosition p = P(1, 0, 1);
    EXPECT_EQ(doc.FindPrevSearchReplaceDelimiter(p), 1);  // the command at the column's slot
    EXPECT_EQ(p, P(1, 0, 1));
    p = P(1, 0, 3);
    EXPECT_EQ(doc.FindPrevSearchReplaceDelimiter(p), 5);
    EXPECT_EQ(p, P(1, 0, 2));
    p = P(1, 0, 0);
    EXPECT_EQ(doc.FindPrevSearchReplaceDelimiter(p), 2);  // on page 0, line 0
    EXPECT_EQ(p, P(0, 0, 2));
    p = P(0, 0, 1);
    EXPECT_EQ(doc.FindPrevSearchReplaceDelimiter(p), -1);
    EXPECT_EQ(p, P(0, 0, 0));
}

}  // namespace
