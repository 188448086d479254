/*
 * Checks a single transcript line, which is kept as an array of slots: a character takes one slot
 * and an embedded command three, the letter and then its parameter. Methods therefore use two
 * kinds of position, text columns that count characters and slot indexes that count everything,
 * and the column tests fix how one maps to the other. The editing, search and iterator tests build
 * on that mapping. MakeLine turns text such as "a[S1]b" into a line and Describe turns it back, so
 * expected results can be written the same way.
 */
#include "LineText.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// The argument is a column in the first table and a slot index in the second; the expected value
// is the other kind.
struct ColCase
{
    const char* line;
    int arg;
    int expected;
};

// Columns to slots around leading, middle and trailing commands.
TEST(TessStringColumns, CPtoAPTable)
{
    // A column maps to the slot after the commands that stand before its character: in
    // "[S1][R2]ab" column 0 is slot 6. Trailing commands are passed too, so column 2 of "ab[S1]"
    // is slot 5. Beyond the text each column adds one slot, and a negative column gives 0.
    const std::vector<ColCase> cases = {
        {"ab", 0, 0},          {"ab", 1, 1},          {"ab", 2, 2},          {"ab", 4, 4},
        {"[S1]ab", 0, 3},      {"[S1]ab", 1, 4},      {"[S1]ab", 2, 5},      {"[S1][R2]ab", 0, 6},
        {"a[S1]b", 1, 4},      {"a[S1]b", 2, 5},      {"a[S1][K2]b", 1, 7},  {"ab[S1]", 2, 5},
        {"ab[S1]", 3, 6},      {"ab[S1][N1]", 2, 8},  {"[S1]", 0, 3},        {"[S1]", 1, 4},
        {"ab", -5, 0},         {"", 0, 0},            {"", 3, 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MakeLine(c.line).CPtoAP(c.arg), c.expected) << c.line << " col " << c.arg;
}

TEST(TessStringColumns, APtoCPTable)
{
    // The result is the number of characters before the slot, so the three slots of a command
    // share one column: slots 1, 2 and 4 of "a[S1]b" give 1. Unlike the other direction, the
    // result stops at the text length.
    const std::vector<ColCase> cases = {
        {"ab", 0, 0},     {"ab", 1, 1},     {"ab", 2, 2},     {"[S1]ab", 0, 0}, {"[S1]ab", 1, 0},
        {"[S1]ab", 3, 0}, {"[S1]ab", 4, 1}, {"a[S1]b", 1, 1}, {"a[S1]b", 2, 1}, {"a[S1]b", 4, 1},
        {"a[S1]b", 5, 2}, {"ab[S1]", 6, 2}, {"ab", -1, 0},    {"ab", 99, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MakeLine(c.line).APtoCP(c.arg), c.expected) << c.line << " index " << c.arg;
}

TEST(TessStringColumns, CommandOnlyLine)
{
    CTessString line = MakeLine("[S1][R2]");
    EXPECT_EQ(line.GetTextLength(), 0);
    EXPECT_EQ(line.GetLength(), 6);
    EXPECT_EQ(line.CPtoAP(0), 6);
    // With no character to return, the iterator hands back a value that answers as a command.
    // Loops over the text use this as their end test.
    EXPECT_TRUE(line.GetFirstChar().IsCommand());
    EXPECT_TRUE(line[0].IsEOL());
    EXPECT_EQ(line.ToCString(), CString(""));
}

// Shared by the insert and delete tables; the insert tests ignore count and result and leave them
// 0.
struct EditCase
{
    const char* before;
    int col;
    int count;
    const char* after;
    int result;
};

TEST(TessStringEditing, InsertCharLandsAfterTheCommandsOfItsColumn)
{
    // The character goes to the slot its column maps to: column 1 of "a[S1]b" is slot 4, so X
    // lands between the command and b.
    const std::vector<EditCase> cases = {
        {"ab[S1]", 2, 0, "ab[S1]X", 0}, {"a[S1]b", 1, 0, "a[S1]Xb", 0}, {"a[S1]b", 0, 0, "Xa[S1]b", 0},
        {"[S1]ab", 0, 0, "[S1]Xab", 0}, {"ab", 2, 0, "abX", 0},         {"", 0, 0, "X", 0},
    };
    for (const auto& c : cases)
    {
        CTessString line = MakeLine(c.before);
        line.Insert(c.col, CTessChar('X', 0, 0));
        EXPECT_EQ(Describe(line), c.after) << c.before;
        // The reported text length has to agree with the characters really present after each
        // edit.
        EXPECT_EQ(line.GetTextLength(), line.ToCString().GetLength());
    }
}

TEST(TessStringEditing, InsertCommandPlacement)
{
    // Column -1 puts the command at slot 0, ahead of leading commands. Column 0 puts it behind
    // them, next to the first character.
    const std::vector<EditCase> cases = {
        {"[S1]ab", -1, 0, "[K7][S1]ab", 0}, {"[S1]ab", 0, 0, "[S1][K7]ab", 0},
        {"a[S1]b", 1, 0, "a[S1][K7]b", 0},  {"ab", 2, 0, "ab[K7]", 0},
        {"", 0, 0, "[K7]", 0},
    };
    for (const auto& c : cases)
    {
        CTessString line = MakeLine(c.before);
        const int len = line.GetTextLength();
        line.InsertCommand(c.col, 'K', 7);
        EXPECT_EQ(Describe(line), c.after) << c.before << " col " << c.col;
        EXPECT_EQ(line.GetTextLength(), len);
    }
}

// Removal starts at the slot of the column and ends right after the last removed character. For
// "a[S1]b[R2]c" from column 0 with count 2 that is slots 0 to 4, so [S1] goes and [R2] stays. With
// count 0 the rest of the line goes, yet the result is 0.
TEST(TessStringEditing, DeleteCharsNextToCommands)
{
    const std::vector<EditCase> cases = {
        {"a[S1]b", 0, 2, "", 2},           // both sides of a command: it goes too
        {"a[S1]b", 0, 1, "[S1]b", 1},      // only a: the command stays with b
        {"a[S1]b", 1, 1, "a[S1]", 1},      // b goes, the command of its column stays
        {"[S1]ab", 0, 1, "[S1]b", 1},      // leading commands stay
        {"ab[S1]", 1, 1, "a[S1]", 1},      // trailing commands stay
        {"a[S1]b[R2]c", 0, 2, "[R2]c", 2}, // commands between removed chars go
        {"abc", 1, 0, "a", 0},             // count 0 truncates
        {"abc", 1, 5, "a", 2},             // past the end truncates, returns removed
        {"abc", 3, 1, "abc", 0},           // column at the end: nothing
    };
    for (const auto& c : cases)
    {
        CTessString line = MakeLine(c.before);
        EXPECT_EQ(line.DeleteChars(c.col, c.count), c.result) << c.before;
        EXPECT_EQ(Describe(line), c.after) << c.before << " col " << c.col << " count " << c.count;
        EXPECT_EQ(line.GetTextLength(), line.ToCString().GetLength()) << c.before;
    }
}

// Both calls cut at a column's slot. From the front, the kept part begins after the commands of
// that column, so even count 0 strips the leading [S1]. From the end, commands before the cut
// stay, as in "a[S1]bc" with 2 removed. Removing the last of the text from the end is different:
// the leading command goes as well.
TEST(TessStringEditing, DeleteFromEnds)
{
    struct Case
    {
        const char* before;
        bool fromBeg;
        int count;
        const char* after;
    };
    const std::vector<Case> cases = {
        {"[S1]ab", true, 0, "ab"},          {"[S1]a[R2]b", true, 1, "b"},
        {"ab[S1]", true, 2, ""},            {"a[S1]bc", false, 2, "a[S1]"},
        {"[S1]ab[R2]", false, 2, ""},       {"ab[S1]c", false, 1, "ab[S1]"},
        {"abc", false, 0, "abc"},
    };
    for (const auto& c : cases)
    {
        CTessString line = MakeLine(c.before);
        if (c.fromBeg)
            line.DeleteCharsFromBeg(c.count);
        else
            line.DeleteCharsFromEnd(c.count);
        EXPECT_EQ(Describe(line), c.after) << c.before << " " << c.count;
    }
}

TEST(TessStringEditing, LeftAndRightWithCommands)
{
    const CTessString line = MakeLine("[S1]ab[R2]cd[K3]");
    EXPECT_EQ(Describe(line.Left(0)), "[S1]");
    // Left(2) stops at the slot of column 2, which lies after [R2]; Right(2) starts at that same
    // slot, so no command ends up in both halves.
    EXPECT_EQ(Describe(line.Left(2)), "[S1]ab[R2]");
    EXPECT_EQ(Describe(line.Right(2)), "cd[K3]");
    EXPECT_EQ(Describe(line.Right(9)), "ab[R2]cd[K3]"); // leading commands stay behind
    EXPECT_EQ(MakeLine("ab").Left(0).GetLength(), 0);
    CTessString para = MakeLine("ab");
    para.SetParagraph(1, 0x1234);
    // The part that is split off has no start mark, and of style 0x1234 only the low byte 0x34
    // arrives.
    EXPECT_EQ(para.Left(1).GetParagraphWord(), 0x34u);
    // Left allocates exactly what it needs, without the 25 spare slots that other lines get.
    EXPECT_EQ(line.Left(2).GetCapacity(), line.Left(2).GetLength());
}

TEST(TessStringEditing, StrictArgumentsThrowAndChangeNothing)
{
    CTessString line = MakeLine("a[S1]b");
    const std::string before = Describe(line);
    // The text has 2 characters, so 2 is the last column where an insert is allowed.
    EXPECT_THROW(line.Insert(3, CTessChar('x', 0, 0)), CInvalidArgException);
    EXPECT_THROW(line.Insert(-1, CTessChar('x', 0, 0)), CInvalidArgException);
    EXPECT_THROW(line.InsertCommand(5, 'K', 1), CInvalidArgException);
    EXPECT_THROW(line.DeleteChars(-1, 1), CInvalidArgException);
    EXPECT_THROW(line.DeleteChars(0, -1), CInvalidArgException);
    EXPECT_THROW(line.DeleteCharsFromBeg(3), CInvalidArgException);
    EXPECT_THROW(line.DeleteCharsFromEnd(-1), CInvalidArgException);
    EXPECT_THROW(line.TruncateAt(3), CInvalidArgException);
    // Column 2 is refused here, though an insert would accept it, because there must be a
    // character to replace.
    EXPECT_THROW(line.SetTessChar(2, CTessChar('x', 0, 0)), CInvalidArgException);
    EXPECT_THROW(line.SetFontID(2, 4), CInvalidArgException);
    EXPECT_THROW(line.ToUpper(-1), CInvalidArgException);
    // Command indexes must name a whole command.
    EXPECT_THROW(line.GetCommandParam(0), CInvalidArgException);
    // Slot 2 is inside the command that starts at slot 1, so it is refused just like the
    // characters at 0 and 4.
    EXPECT_THROW(line.GetCommandParam(2), CInvalidArgException);
    EXPECT_THROW(line.DeleteCommand(4), CInvalidArgException);
    EXPECT_THROW(line.SetCommandParam(-3, 1), CInvalidArgException);
    EXPECT_THROW(line.GetAtCommand(99), CInvalidArgException);
    EXPECT_EQ(Describe(line), before);
    EXPECT_EQ(line.InsertAfterCommand(0, MakeLine("x")), 0); // 0 is a character, not a command
    EXPECT_EQ(line.InsertAfterCommand(-4, MakeLine("x")), 0);
    EXPECT_EQ(Describe(line), before);
}

TEST(TessStringEditing, InsertAfterCommand)
{
    CTessString line = MakeLine("a[S1]b");
    // A command at slot 1 ends at slot 3, so the new text begins at slot 4.
    EXPECT_EQ(line.InsertAfterCommand(1, MakeLine("xy")), 1);
    EXPECT_EQ(Describe(line), "a[S1]xyb");
    // -3 is the one negative index that works: a command there would end just before slot 0, so
    // the text goes to the front of the line. -4 is refused in the test above.
    EXPECT_EQ(line.InsertAfterCommand(-3, MakeLine("z")), 1);
    EXPECT_EQ(Describe(line), "za[S1]xyb");
    EXPECT_EQ(line.GetTextLength(), 5);
}

TEST(TessStringEditing, GrowthAndShrink)
{
    CTessString line;
    line.Append(CTessChar('a', 0, 0));
    // Growing leaves 25 slots spare: 1 + 25 here, 3 + 25 for a lone command and 100 + 25 below.
    EXPECT_EQ(line.GetCapacity(), 26);
    CTessString cmd;
    cmd.AppendCommand('S', 1);
    EXPECT_EQ(cmd.GetCapacity(), 28);
    CTessString big(std::string(100, 'x').c_str(), 0);
    EXPECT_EQ(big.GetCapacity(), 125);
    big.DeleteCharsFromEnd(90);
    // Deleting gives memory back too: 10 characters remain, and 10 + 25 is 35.
    EXPECT_EQ(big.GetCapacity(), 35);
    CTessString src("abc", 0);
    CTessString moved;
    // The target takes the contents and the source is left empty with no capacity, where a copy
    // would have kept both.
    moved.TransferFrom(src);
    EXPECT_EQ(src.GetCapacity(), 0);
    EXPECT_EQ(src.GetLength(), 0);
    EXPECT_EQ(moved.ToCString(), CString("abc"));
}

TEST(TessStringEditing, CopyKeepsIdsAssignmentKeepsIterator)
{
    CTessString line = MakeLine("ab[S1]");
    line.SetNumbered(1);
    const CTessString copy(line);
    EXPECT_TRUE(copy.IsSame(line));
    // A copy made by the constructor starts with the numbered flag off, while assignment below
    // carries it over. IsSame is true in both cases.
    EXPECT_EQ(copy.IsNumberedParagraph(), 0);
    CTessString target = MakeLine("xyz");
    target.GetFirstChar();
    // The iterator now stands on column 1, and assigning a new line must not move it.
    target.GetNextChar();
    target = line;
    EXPECT_TRUE(target.IsSame(line));
    EXPECT_EQ(target.IsNumberedParagraph(), 1);
    EXPECT_EQ(target.GetIteratorCol(), 1);
}

TEST(TessStringCommands, FindAndStepThroughCommands)
{
    // The slots are S1 at 0, a at 3, R2 at 4, b at 7 and S3 at 8. The Find calls start from a
    // column and the ID calls from a slot, but both return slots; '*' matches any letter.
    const CTessString line = MakeLine("[S1]a[R2]b[S3]");
    EXPECT_EQ(line.FindNextCommand('*', 0), 4);   // the leading command belongs to column 0
    // -1 starts before slot 0, so leading commands are found as well.
    EXPECT_EQ(line.FindNextCommand('*', -1), 0);
    EXPECT_EQ(line.FindNextCommand('S', 1L, -1), 0);
    EXPECT_EQ(line.FindNextCommand('S', 3L, -1), 8);
    // As a parameter, -1 matches any value; the S after column 1 has 3.
    EXPECT_EQ(line.FindNextCommand('S', -1L, 1), 8);
    EXPECT_EQ(line.FindNextCommand('K', -1), -1);
    EXPECT_EQ(line.GetNextCommandID('S', 0), 8);
    EXPECT_EQ(line.GetNextCommandID('*', -1), 0);
    // The search begins after the given slot, so a command does not find itself.
    EXPECT_EQ(line.GetNextCommandID('S', 8), -1);
    // Going backwards, -1 means from the end of the line.
    EXPECT_EQ(line.FindPrevCommand('S', -1), 8);
    EXPECT_EQ(line.FindPrevCommand('*', 1), 4);
    EXPECT_EQ(line.FindPrevCommand('S', 1L, 1), 0);
    EXPECT_EQ(line.GetPrevCommandID('S', 8), 0);
    EXPECT_EQ(line.GetPrevCommandID('*', -1), 8);
    // The command at slot 0 still covers slot 2, so it does not count as lying before it.
    EXPECT_EQ(line.GetPrevCommandID('*', 2), -1);
}

TEST(TessStringCommands, ParametersAndLinks)
{
    CTessString line = MakeLine("ab");
    line.InsertStenoLink(1, 0x123456, 200);
    int low = 0, high = 0;
    line.GetStenoLink(1, low, high);
    EXPECT_EQ(low, 0x123456);
    // The link shares one parameter: the low number takes 24 bits and the high one the 8 above.
    // The high part is read back as a signed byte, so 200 becomes 200 - 256 = -56.
    EXPECT_EQ(high, -56);
    line.SetTranSourceLink(1, 7, 2);
    EXPECT_EQ(line.GetCommandParam(1), (2L << 24) | 7);
    line.AppendCommand('W', -5);
    line.IncrementCommandParams('W', 10);
    // The source link changed the parameter of the command at slot 1 without adding another. So a
    // is slot 0, the link 1 to 3, b 4, and W begins at 5.
    EXPECT_EQ(line.GetCommandParam(5), 5);
    line.IncrementCommandParams('*', 1);
    EXPECT_EQ(line.GetCommandParam(5), 6);
    EXPECT_EQ(line.GetAtCommand(5).GetFontID(), 'W');
    line.AppendCommand('S', 9);
    line.DeleteAllCommands('S');
    // The link inserted first was an S command as well, so it goes together with [S9].
    EXPECT_EQ(Describe(line), "ab[W6]");
}

TEST(TessStringIterator, NotesTranSourceAndRedactionOfTheLastStep)
{
    CTessString line = MakeLine("[R5]a[N1]b");
    line.SetTranSourceLink(0, 5, 3);
    // GetFirstChar passes over leading commands without recording them, so the source link query
    // below has nothing to report. ResetIterator followed by GetNextChar reaches the same
    // character and does record them.
    EXPECT_EQ(line.GetFirstChar().GetChar(), 'a'); // leading commands not noted
    EXPECT_EQ(line.GetNextCharTranSourceLinkStroke(), -1);
    EXPECT_EQ(line.GetNextChar().GetChar(), 'b');
    int param = 0;
    // The step from a to b crossed [N1], and its parameter 1 is handed back. The note covers the
    // last step only, so the step to the end clears it.
    EXPECT_EQ(line.GetNextCharRedactionChange(param), 1);
    EXPECT_EQ(param, 1);
    EXPECT_TRUE(line.GetNextChar().IsCommand());
    EXPECT_EQ(line.GetNextCharRedactionChange(param), 0);
    EXPECT_EQ(line.GetIteratorCol(), 2);

    line.ResetIterator();
    EXPECT_EQ(line.GetNextChar().GetChar(), 'a');
    EXPECT_EQ(line.GetNextCharTranSourceLinkStroke(), 5);
    EXPECT_EQ(line.GetNextCharTranSource(), 3);

    CTessChar out;
    int cmd = 77;
    line.ResetIterator();
    // With the last argument 1 the iterator stops at a command and returns 1, and cmd becomes 0,
    // matching the command's slot rather than its parameter. The next call returns the character
    // and sets cmd to -1.
    EXPECT_EQ(line.GetNextCharOrCommand(out, cmd, 1), 1);
    EXPECT_EQ(cmd, 0);
    EXPECT_EQ(line.GetNextCharOrCommand(out, cmd, 1), 0);
    EXPECT_EQ(out.GetChar(), 'a');
    EXPECT_EQ(cmd, -1);
    EXPECT_EQ(line.GetIteratorCol(), 0);
    // With 0 it goes straight to b, but the command crossed on the way is still noted for the
    // redaction query.
    EXPECT_EQ(line.GetNextCharOrCommand(out, cmd, 0), 0);
    EXPECT_EQ(out.GetChar(), 'b');
    EXPECT_EQ(line.GetNextCharRedactionChange(param), 1);
    cmd = 42;
    EXPECT_EQ(line.GetNextCharOrCommand(out, cmd, 1), 0);
    EXPECT_TRUE(out.IsCommand());
    // At the end of the line cmd is left as it was, so a caller must test out first.
    EXPECT_EQ(cmd, 42);
}

TEST(TessStringFonts, RunsOfFontIds)
{
    CTessString line;
    const unsigned char fonts[] = {1, 1, 2, 2, 1};
    for (int i = 0; i < 5; ++i)
    {
        line.Append(CTessChar('a' + i, fonts[i], 0));
        // The command stands between the two characters of font 2, at slot 3, and must not split
        // their run: columns 0-1, 2-3 and 4 make three runs.
        if (i == 2)
            line.AppendCommand('S', 1);
    }
    unsigned char buf[8] = {};
    EXPECT_EQ(line.GetFontIDs(buf), 3);
    EXPECT_EQ(buf[0], 1);
    EXPECT_EQ(buf[1], 2);
    EXPECT_EQ(buf[2], 1);
    const unsigned char next[] = {5, 6, 7};
    // Each new font replaces one run in order, so 5, 6 and 7 spread over 2, 2 and 1 characters.
    line.SetFontIDs(next, 3);
    const int want[] = {5, 5, 6, 6, 7};
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(line[c].GetFontID(), want[c]) << c;
    EXPECT_EQ(line.GetAtCommand(3).GetFontID(), 'S');

    CTessString empty = MakeLine("[S1]");
    unsigned char one[1] = {9};
    // A line without characters still reports one run, of font 0, so the buffer needs room for at
    // least one entry.
    EXPECT_EQ(empty.GetFontIDs(one), 1);
    EXPECT_EQ(one[0], 0);
}

TEST(TessStringSearch, FindCharOneOfAndText)
{
    const CTessString line = MakeLine("Ab[S1]a>b");
    // Columns are A 0, b 1, a 2, > 3 and b 4. The third argument asks for matching case, so A is
    // passed over here and found in the next check.
    EXPECT_EQ(line.FindChar(0, 'a', 1, 1), 2);
    EXPECT_EQ(line.FindChar(0, 'a', 0, 1), 0);
    // A last argument of 0 searches backwards and leaves out the starting column; searching
    // forwards includes it, as the next check shows.
    EXPECT_EQ(line.FindChar(2, 'a', 0, 0), 0);
    EXPECT_EQ(line.FindChar(2, 'a', 0, 1), 2);
    EXPECT_EQ(line.FindOneOf(1, ">x"), 3);
    EXPECT_EQ(MakeLine("").FindOneOf(0, "a"), -1);
    // The space in the pattern matches '>', which counts as a blank in a line.
    EXPECT_EQ(line.FindTextA(0, "a b", 1, 1), 2);
    EXPECT_EQ(line.FindTextA(0, "b[", 1, 1), -1);
    EXPECT_EQ(line.FindTextA(0, "ba", 1, 1), 1); // the command between b and a is stepped over
    EXPECT_EQ(line.FindTextA(0, "", 1, 1), -1);
    EXPECT_EQ(MakeLine("aaa").FindTextA(3, "aa", 1, 0), 0);
    EXPECT_EQ(MakeLine("aaa").FindTextA(0, "aa", 1, 0), -1);
}

TEST(TessStringCase, WhitespaceAndCase)
{
    CTessString line = MakeLine(" >^<[S1]");
    // The marks '>', '^' and '<' count as blanks, and commands are ignored. A line with no
    // characters is blank as well.
    EXPECT_EQ(line.IsWhitespace(), 1);
    EXPECT_EQ(MakeLine("").IsWhitespace(), 1);
    EXPECT_EQ(MakeLine(" a").IsWhitespace(), 0);
    CTessString word = MakeLine("a[S1]b");
    // Column 1 is b, beyond the command. The characters before the column keep their case.
    word.ToUpper(1);
    EXPECT_EQ(word.ToCString(), CString("aB"));
    word.ToLower(1);
    EXPECT_EQ(word.ToCString(), CString("ab"));
}

} // namespace
