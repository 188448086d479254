// Embedded commands of a document: searches across lines, per-letter searches, placement rules,
// removal by id and redacted ranges.
#include "CommandDoc.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{

// Exercises commands embedded in the text of a document, written as a letter and a number in
// brackets. A command takes three slots in its line but no visible column, so the searches report
// two things: the slot index as the result and the column through the position passed in. The
// setters and deleters are checked by comparing the text of all lines before and after. Redaction
// adds state of its own, the m_bRedaction flag, which has to match the commands in the lines
// before a position can be reported as redacted.
CDocPosition P(int p, int l, int c)
{
    return CDocPosition(p, l, c);
}

// Page 0: "[W0]ab[K1]c", "de[K2][K3]f", "gh[E4]"; page 1: "[X5]ij", "klmnopq".
// Slots of line (0,0): W 0-2, a 3, b 4, K 5-7, c 8. Line (0,1): d 0, e 1, K 2-4, K 5-7, f 8.
struct SearchDoc : ::testing::Test
{
    CCommandDoc doc;
    void SetUp() override
    {
        // SetUp runs before each test of the fixture, so commands inserted or deleted in one test
        // don't reach the next.
        doc.SetPages({{{"[W0]ab[K1]c", 0}, {"de[K2][K3]f"}, {"gh[E4]"}}, {{"[X5]ij", 0}, {"klmnopq"}}});
    }
};

// Runs four searches through one table, since they share a signature. The plain ones start from a
// column; the ById ones also take a slot index and go on from there, which separates commands
// standing at the same column.
TEST_F(SearchDoc, GenericSearches)
{
    using Search = int (CTranscriptDoc::*)(CDocPosition&, char, int);
    const Search next = &CTranscriptDoc::FindNextCommand;
    const Search nextById = &CTranscriptDoc::FindNextCommandById;
    const Search prev = &CTranscriptDoc::FindPrevCommand;
    const Search prevById = &CTranscriptDoc::FindPrevCommandById;
    const struct
    {
        const char* what;
        Search search;
        CDocPosition from;
        char letter;
        // For the plain searches -1 accepts any parameter; for the ById searches it means that no
        // command has been visited yet.
        int arg;  // parameter, or the index for the ById searches
        int index;
        CDocPosition at;
    } cases[] = {
        // A command in front of the starting character is not "next"; one reached from the
        // line above is found at index 0.
        {"next any", next, P(0, 0, 0), '*', -1, 5, P(0, 0, 2)},
        {"next skips other parameters", next, P(0, 0, 0), 'K', 2, 2, P(0, 1, 2)},
        {"next on a later page from index 0", next, P(0, 0, 0), 'X', -1, 0, P(1, 0, 0)},
        {"next K from the column of two K misses both", next, P(0, 1, 2), 'K', -1, -1, P(1, 1, 1)},
        {"next none stays on the last line", next, P(1, 0, 1), 'Q', -1, -1, P(1, 1, 1)},
        {"next by id: the second of two in front of one character", nextById, P(0, 1, 0), 'K', 2, 5, P(0, 1, 2)},
        {"next by id from the column", nextById, P(0, 0, 1), 'K', -1, 5, P(0, 0, 2)},
        {"next by id none", nextById, P(0, 1, 0), 'K', 5, -1, P(0, 0, 0)},
        {"prev counts commands in front of the character", prev, P(0, 1, 2), 'K', -1, 5, P(0, 1, 2)},
        {"prev from an earlier column goes up a line", prev, P(0, 1, 1), 'K', -1, 5, P(0, 0, 2)},
        {"prev tests the parameter", prev, P(0, 1, 1), 'K', 3, -1, P(0, 0, 0)},
        {"prev a trailing command of a line above", prev, P(1, 1, 1), 'E', -1, 2, P(0, 2, 2)},
        {"prev any at the start", prev, P(0, 0, 0), '*', -1, 0, P(0, 0, 0)},
        {"prev by id: the one before", prevById, P(0, 1, 2), 'K', 5, 2, P(0, 1, 2)},
        {"prev by id continues on the line above", prevById, P(0, 1, 2), 'K', 2, 5, P(0, 0, 2)},
        {"prev by id none", prevById, P(0, 0, 2), 'K', 5, -1, P(0, 0, 0)},
    };
    for (const auto& c : cases)
    {
        // The search writes its result into the position, so each case works on a copy. A failed
        // plain forward search ends on the last line, where column 2 has become 1 on the way
        // through the two-character line "gh"; the other failed searches end at 0,0,0.
        CDocPosition pos = c.from;
        EXPECT_EQ((doc.*c.search)(pos, c.letter, c.arg), c.index) << c.what;
        EXPECT_EQ(pos, c.at) << c.what;
    }
    CDocPosition missing = P(0, 3, 0);
    EXPECT_THROW(doc.FindNextCommand(missing, '*', -1), CInvalidArgException);
    EXPECT_THROW(doc.FindPrevCommand(missing, '*', -1), CInvalidArgException);
}

TEST_F(SearchDoc, PerLetterSearchesAndIdReads)
{
    // Two lines up from column 6: the walk clamps the column to 1 on "[X5]ij" and keeps it on
    // "gh[E4]"; the exhibit search leaves that column, the plain search moves to the command.
    CDocPosition pos = P(1, 1, 6);
    EXPECT_EQ(doc.FindExhibitPos(pos), 2);
    EXPECT_EQ(pos, P(0, 2, 1));
    pos = P(1, 1, 6);
    EXPECT_EQ(doc.FindPrevCommand(pos, 'E', -1), 2);
    EXPECT_EQ(pos, P(0, 2, 2));

    // The witness command stands at column 0, but the position keeps column 1: like the exhibit
    // search, this one changes only the line.
    pos = P(0, 2, 1);
    EXPECT_EQ(doc.FindWitnessPos(pos), 0);
    EXPECT_EQ(pos, P(0, 0, 1));
    pos = P(0, 0, 0);
    EXPECT_EQ(doc.FindBookmarkPos(pos), -1);
    EXPECT_EQ(pos, P(0, 0, 0));

    doc.LineInsertCommand(P(0, 0, 1), 'A', 9);  // "[W0]a[A9]b[K1]c"
    // The second command goes behind the one already in front of "b". W takes slots 0-2 and "a"
    // slot 3, so A starts at 4 and H at 7.
    doc.LineInsertCommand(P(0, 0, 1), 'H', 3);  // "[W0]a[A9][H3]b[K1]c"
    pos = P(0, 2, 1);
    EXPECT_EQ(doc.FindAutoCorrectPos(pos), 4);
    EXPECT_EQ(pos, P(0, 0, 1));
    // Starting from column 2, the header search ends at column 1, where the command stands.
    pos = P(0, 1, 2);
    EXPECT_EQ(doc.FindHeaderPos(pos), 7);
    EXPECT_EQ(pos, P(0, 0, 1));

    // These reads return the parameter of the nearest command at or before the position, crossing
    // lines and pages when needed. Since 0 is a valid id, as the witness shows, "none" has to be
    // -1.
    EXPECT_EQ(doc.GetWitnessID(P(1, 1, 3)), 0);
    EXPECT_EQ(doc.GetExaminationID(P(1, 1, 3)), 5);
    EXPECT_EQ(doc.GetExaminationID(P(0, 2, 0)), -1);
    EXPECT_EQ(doc.GetExhibitID(P(1, 0, 0)), 4);
    EXPECT_EQ(doc.GetObjectionID(P(1, 1, 3)), -1);
    EXPECT_EQ(doc.GetIndexItemID(P(1, 1, 3)), -1);
    // A command in front of column 1 counts from column 1 on, so the same header is not yet in
    // force at column 0.
    EXPECT_EQ(doc.GetHeaderID(P(0, 0, 0)), -1);
    EXPECT_EQ(doc.GetHeaderID(P(0, 0, 1)), 3);

    doc.LineInsertCommand(P(1, 1, 4), 'I', 8);
    pos = P(1, 1, 6);
    // Returns the id, 8, and moves the position to the command. FindIndexItemPos below returns the
    // slot instead, which is 4 because k, l, m and n fill slots 0-3.
    EXPECT_EQ(doc.GetIndexItemIDPos(pos), 8);
    EXPECT_EQ(pos, P(1, 1, 4));
    pos = P(1, 1, 3);
    EXPECT_EQ(doc.GetIndexItemIDPos(pos), -1);
    EXPECT_EQ(pos, P(0, 0, 0));
    pos = P(1, 1, 4);
    EXPECT_EQ(doc.FindIndexItemPos(pos), 4);
}

TEST_F(SearchDoc, WalkingAllCommandsOfALetter)
{
    // Callers walk every command of a letter by feeding each index back.
    std::vector<std::string> seen;
    CDocPosition pos = P(0, 0, 0);
    // Position and index have to be fed back together: K2 and K3 share position 0,1,2 and differ
    // only in their slots, 2 and 5. Restarting from the position alone would miss K3.
    for (int i = doc.FindNextCommandById(pos, 'K', -1); i != -1; i = doc.FindNextCommandById(pos, 'K', i))
        seen.push_back(PosText(pos) + ":" + std::to_string(doc.LineGetCommandParam(pos, i)));
    EXPECT_EQ(seen, (std::vector<std::string>{"0,0,2:1", "0,1,2:2", "0,1,2:3"}));

    doc.SetModifiedFlag(FALSE);
    doc.DeleteAllCommands('K');
    EXPECT_EQ(doc.Text(), (TextLines{"[W0]abc", "def", "gh[E4]", "[X5]ij", "klmnopq"}));
    // Deleting by letter leaves the modified flag alone, even though three lines or fewer of text
    // changed; a caller that needs the flag sets it.
    EXPECT_FALSE(doc.IsModified());
}

// One placement: the lines before, the operation, the lines after.
struct Placement
{
    const char* what;
    TextLines before;
    std::function<void(CTranscriptDoc&)> op;
    // Compared with Text(), which doesn't show the leading '+' of a continuation line.
    TextLines after;
};

// Three rules decide where a command goes. Paragraph commands belong on the paragraph's first
// line, position commands at the given column, and exhibits at the end of the line. The first two
// rewrite a fitting command that is already there, and its parameter changes in place; exhibits
// are only added.
TEST(EmbeddedCommands, PlacementRules)
{
    const Placement cases[] = {
        // Paragraph rule (lines starting with '+' continue the paragraph above).
        {"paragraph: rewrites the command on the first line",
         {"[W0]abc ", "+def ", "+ghi"},
         [](CTranscriptDoc& d) { d.SetWitnessID(P(0, 2, 1), 7); },
         {"[W7]abc ", "def ", "ghi"}},
        {"paragraph: one further down stays, a new one goes in front of everything",
         {"[K3]abc ", "+[W1]def ", "+ghi"},
         [](CTranscriptDoc& d) { d.SetWitnessID(P(0, 2, 1), 8); },
         {"[W8][K3]abc ", "[W1]def ", "ghi"}},
        {"paragraph: a command of an earlier paragraph is not rewritten",
         {"[O2]abc ", "def ", "+ghi"},
         [](CTranscriptDoc& d) { d.SetObjectionID(P(0, 2, 0), 4); },
         {"[O2]abc ", "[O4]def ", "ghi"}},
        {"paragraph: a command later on the first line is rewritten when the search reaches it",
         {"ab[X1]c ", "+def"},
         [](CTranscriptDoc& d) { d.SetExaminationID(P(0, 1, 0), 6); },
         {"ab[X6]c ", "def"}},
        {"paragraph: index items and headers",
         {"abc ", "+def"},
         [](CTranscriptDoc& d) {
             // A new paragraph command goes in front of the others, so the header set second ends
             // up before the index item.
             d.SetIndexItemID(P(0, 1, 2), 5);
             d.SetHeaderID(P(0, 0, 0), 2);
         },
         {"[H2][I5]abc ", "def"}},
        // Position rule.
        {"position: a command in front of the position on its line is rewritten",
         {"a[K1]bcd"},
         [](CTranscriptDoc& d) { d.SetBookmarkID(P(0, 0, 3), 9); },
         {"a[K9]bcd"}},
        {"position: a command after the position makes a new one",
         {"abc[K1]d"},
         [](CTranscriptDoc& d) { d.SetBookmarkID(P(0, 0, 1), 9); },
         {"a[K9]bc[K1]d"}},
        {"position: behind the commands already in front of the character",
         {"ab[S4]c", "d"},
         [](CTranscriptDoc& d) { d.SetBatchSpellID(P(0, 0, 2), 3); },
         {"ab[S4][T3]c", "d"}},
        {"position: one on the line above is not rewritten",
         {"a[T1]b", "cd"},
         [](CTranscriptDoc& d) { d.SetBatchSpellID(P(0, 1, 1), 2); },
         {"a[T1]b", "c[T2]d"}},
        // End of line.
        {"exhibit: always a new one behind the line's end",
         {"ab[S1]", "c"},
         [](CTranscriptDoc& d) {
             // The columns don't matter here. Both exhibits go behind S1 in the order of the
             // calls, and the second doesn't replace the first.
             d.SetExhibitID(P(0, 0, 0), 1);
             d.SetExhibitID(P(0, 0, 1), 2);
         },
         {"ab[S1][E1][E2]", "c"}},
    };
    for (const auto& c : cases)
    {
        CCommandDoc doc;
        doc.SetLines(c.before);
        doc.SetModifiedFlag(FALSE);
        c.op(doc);
        EXPECT_EQ(doc.Text(), c.after) << c.what;
        // The setters leave the modified flag as it was, in contrast to AddRedaction.
        EXPECT_FALSE(doc.IsModified()) << c.what;
    }

    CCommandDoc doc;
    doc.SetLines({"abc"});
    EXPECT_THROW(doc.SetBookmarkID(P(0, 0, 4), 1), CInvalidArgException);
    EXPECT_THROW(doc.SetWitnessID(P(0, 1, 0), 1), CInvalidArgException);
    EXPECT_EQ(doc.Text(), (TextLines{"abc"}));
}

// Removal needs both letter and id to match. Taking a command out shifts the later slots of its
// line: in "[X1][X0]ab", X0 moves from slot 3 to slot 0, and the walk must neither skip nor remove
// it.
TEST(EmbeddedCommands, RemovalByID)
{
    const Placement cases[] = {
        {"every command with the id, from every line",
         {"[W1]ab ", "+c[W0]d", "[W1]e"},
         [](CTranscriptDoc& d) { d.DeleteWitness(1); },
         {"ab ", "c[W0]d", "e"}},
        {"both of two commands in front of one character are looked at",
         {"[X1][X0]ab"},
         [](CTranscriptDoc& d) { d.DeleteExamination(1); },
         {"[X0]ab"}},
        {"trailing commands of a line",
         {"a[E2][E3][E2]", "b"},
         [](CTranscriptDoc& d) { d.DeleteExhibit(2); },
         {"a[E3]", "b"}},
        {"an id no command carries changes nothing",
         {"[O1]a", "[O2]b"},
         [](CTranscriptDoc& d) { d.DeleteObjection(7); },
         {"[O1]a", "[O2]b"}},
        {"other letters with the id stay",
         {"[I4][K4]a"},
         [](CTranscriptDoc& d) { d.DeleteIndexItem(4); },
         {"[K4]a"}},
    };
    for (const auto& c : cases)
    {
        CCommandDoc doc;
        doc.SetLines(c.before);
        c.op(doc);
        EXPECT_EQ(doc.Text(), c.after) << c.what;
    }
}

TEST(EmbeddedCommands, RedactedRanges)
{
    CCommandDoc doc;
    doc.SetLines({"abcdef", "+ghij"});
    doc.SetModifiedFlag(FALSE);
    // N1 opens a range and N0 closes it. The start is included and the end is not, so columns 2 to
    // 4 cover just "c" and "d".
    doc.AddRedaction(P(0, 0, 2), P(0, 0, 4));
    EXPECT_EQ(doc.Text(), (TextLines{"ab[N1]cd[N0]ef", "ghij"}));
    EXPECT_TRUE(doc.IsModified());
    auto redacted = [&](int line, int cols) {
        std::string s;
        for (int c = 0; c < cols; ++c)
        {
            CDocPosition pos = P(0, line, c);
            s += doc.IsPosRedacted(pos) ? 'x' : '.';
            // IsPosRedacted takes the position by reference but must leave it unchanged, since
            // callers may go on using it.
            EXPECT_EQ(pos, P(0, line, c));
        }
        return s;
    };
    EXPECT_EQ(redacted(0, 6), "..xx..");
    EXPECT_EQ(redacted(1, 4), "....");

    // A range across lines.
    doc.AddRedaction(P(0, 0, 5), P(0, 1, 2));
    EXPECT_EQ(redacted(0, 6), "..xx.x");
    EXPECT_EQ(redacted(1, 4), "xx..");

    doc.SetModifiedFlag(FALSE);
    doc.DeleteAllRedaction();
    EXPECT_EQ(doc.Text(), (TextLines{"abcdef", "ghij"}));
    // Removing all ranges also clears the flag, and it marks the document as modified.
    EXPECT_EQ(doc.m_bRedaction, 0);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(redacted(0, 6), "......");

    // An unbalanced start, an end without a start, and a range of no characters.
    doc.SetLines({"a[N1]bc", "d[N0]e[N0]f", "g[N1][N0]h"});
    doc.m_bRedaction = 0;  // as a transcript just read
    // With the flag at 0 nothing is reported as redacted, although the commands are in the text.
    // CheckForPossibleRedaction must therefore run after lines arrive by another way than
    // AddRedaction.
    EXPECT_EQ(redacted(0, 3), "...");
    doc.CheckForPossibleRedaction();
    EXPECT_EQ(doc.m_bRedaction, 1);
    EXPECT_EQ(redacted(0, 3), ".xx");
    EXPECT_EQ(redacted(1, 3), "x..");
    EXPECT_EQ(redacted(2, 2), "..");

    doc.SetLines({"abc"});
    // The check also sets the flag back to 0 once no redaction commands are left.
    doc.CheckForPossibleRedaction();
    EXPECT_EQ(doc.m_bRedaction, 0);

    // Both places are checked before either boundary goes in.
    EXPECT_THROW(doc.AddRedaction(P(0, 0, 1), P(0, 1, 0)), CInvalidArgException);
    EXPECT_THROW(doc.AddRedaction(P(0, 0, 1), P(0, 0, 4)), CInvalidArgException);
    EXPECT_EQ(doc.Text(), (TextLines{"abc"}));
}

TEST(EmbeddedCommands, EmptyDocument)
{
    // The walks that start at the end of the document find nothing in a document without lines.
    CCommandDoc doc;
    doc.DeleteWitness(0);
    doc.DeleteAllBookmarks();
    doc.DeleteAllRedaction();
    doc.CheckForPossibleRedaction();
    EXPECT_EQ(doc.m_bRedaction, 0);
    // Page -1 is how a position reports that no such exhibit was found.
    EXPECT_EQ(doc.GetExhibitPos(0).Page(), -1);
    CDocPosition pos;
    // A search with an explicit start still throws here, because no position in an empty document
    // names a line.
    EXPECT_THROW(doc.FindPrevCommand(pos, 'K', -1), CInvalidArgException);
}

}  // namespace
