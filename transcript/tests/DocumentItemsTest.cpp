// Records of the document's item lists and their commands: legal items, examinations built from
// headings, bookmarks, headers, auto-corrections and batch-spell marks.
#include "CommandDoc.h"
#include "StoredBytes.h"

#include <gtest/gtest.h>

namespace
{

// Checks the lists of records that a document keeps beside its text together with the bracketed
// commands in that text, where a letter names the kind of item and a number gives its id. A test
// sets the text, adds records, calls one operation and then compares both sides, because a delete
// has to change the list and the text. Ids and array positions are different things throughout:
// deleting and sorting move records but leave their ids alone. Where a test clears the modified
// flag first, the later check shows what the calls in between did to it.
CDocPosition P(int p, int l, int c)
{
    return CDocPosition(p, l, c);
}

// Type and examiner are fixed, so callers vary only the witness and the page. No id is set here;
// AddExamination hands it out and returns it.
CKRExamination Exam(const char* witness, int page)
{
    CKRExamination x(witness, "DIRECT", "MR. A", "");
    x.SetPageNum(page);
    return x;
}

TEST(LegalItems, IdsAddChangeAndRead)
{
    CCommandDoc doc;
    EXPECT_EQ(doc.AddWitness("Ann"), 0);
    EXPECT_EQ(doc.AddWitness("Bob"), 1);
    EXPECT_EQ(doc.AddWitness("Cy"), 2);
    // Leaves ids 0 and 2. The next id is one above the largest left, 2 + 1 = 3, so the gap at 1 is
    // not filled and a command that still names id 1 cannot come to mean another witness.
    doc.DeleteWitness(1);
    EXPECT_EQ(doc.AddWitness("Dee"), 3);  // ids are never renumbered or reused while larger exist
    EXPECT_EQ(doc.GetWitness(2), "Cy");
    EXPECT_EQ(doc.GetWitness(1), "");
    doc.DeleteWitness(3);
    EXPECT_EQ(doc.AddWitness("Eve"), 3);  // the deleted last id comes back
    EXPECT_EQ(doc.GetWitnessCount(), 3);

    doc.SetModifiedFlag(FALSE);
    // An unknown id changes no record and gives 0, yet the document still counts as modified
    // afterwards.
    EXPECT_EQ(doc.SetWitness(9, "Nobody"), 0);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(doc.SetWitness(0, "Ann Lee"), 1);
    EXPECT_EQ(doc.GetWitness(0), "Ann Lee");

    EXPECT_EQ(doc.AddObjection("Leading"), 0);
    EXPECT_EQ(doc.SetObjection(0, "Hearsay"), 1);
    EXPECT_EQ(doc.GetObjection(0), "Hearsay");
    EXPECT_EQ(doc.GetObjectionCount(), 1);

    CKRExhibit ex("Plaintiff", "12", "Photograph", 3);
    ex.SetID(40);  // replaced by the document's id
    EXPECT_EQ(doc.AddExhibit(ex), 0);
    CKRExhibit got;
    ASSERT_EQ(doc.GetExhibit(0, got), 1);
    EXPECT_EQ(got.GetWhose(), "Plaintiff");
    EXPECT_EQ(got.GetNumber(), "12");
    EXPECT_EQ(got.GetDescription(), "Photograph");
    EXPECT_EQ(got.GetType(), 3);
    EXPECT_EQ(doc.SetExhibit(0, CKRExhibit("Defendant", "A", "Letter", 1)), 1);
    // Reads by array index where the call above read by id. With one exhibit in the list, 0 is the
    // only valid index, so 1 and -1 below both give 0.
    ASSERT_EQ(doc.GetExhibitByIndex(0, got), 1);
    EXPECT_EQ(got.GetID(), 0);
    EXPECT_EQ(got.GetWhose(), "Defendant");
    EXPECT_EQ(doc.GetExhibitByIndex(1, got), 0);
    EXPECT_EQ(doc.GetExhibitByIndex(-1, got), 0);
    EXPECT_EQ(doc.GetExhibit(5, got), 0);

    EXPECT_EQ(doc.AddExamination(Exam("Jane Doe", 4)), 0);
    CKRExamination x;
    // Set to 12 before the read so that it differs from the 4 in the record; a read that copied
    // the whole record would overwrite it.
    x.SetPageNum(12);
    ASSERT_EQ(doc.GetExaminationByID(0, x), 1);
    EXPECT_EQ(x.GetWitnessName(), "Jane Doe");
    EXPECT_EQ(x.GetType(), "DIRECT");
    EXPECT_EQ(x.GetPageNum(), 12);  // the caller's page number stays
    CKRExamination change("John Roe", "CROSS", "MS. B", "text");
    change.SetPageNum(99);
    EXPECT_EQ(doc.SetExamination(0, change), 1);
    ASSERT_EQ(doc.GetExaminationByIndex(0, x), 1);
    EXPECT_EQ(x.GetBy(), "MS. B");
    // Looks at the stored record itself, since a read into a caller's object can keep that
    // object's page. Neither the 99 of the change nor the 12 of x has reached it.
    EXPECT_EQ(doc.m_Examinations[0].GetPageNum(), 4);  // the record's page number stays
    EXPECT_EQ(doc.GetExaminationByIndex(1, x), 0);
    EXPECT_EQ(doc.GetExaminationCount(), 1);

    EXPECT_EQ(doc.AddIndexItem(CKRIndexItem(2, 7)), 0);
    EXPECT_EQ(doc.SetIndexItem(0, CKRIndexItem(5, 8)), 1);
    CKRIndexItem item;
    doc.GetIndexItem(0, item);
    EXPECT_EQ(item.GetType(), 5);
    EXPECT_EQ(item.GetIndexItemID(), 8);
    // The 9s stand in for a result: id 3 does not exist, and the reader must leave the caller's
    // object alone rather than reset it.
    CKRIndexItem untouched(9, 9);
    doc.GetIndexItem(3, untouched);
    EXPECT_EQ(untouched.GetType(), 9);
}

TEST(LegalItems, SortedListsNeverRepeatAnId)
{
    CCommandDoc doc;
    EXPECT_EQ(doc.AddExamination(Exam("Zed Young", 1)), 0);
    EXPECT_EQ(doc.AddExamination(Exam("Al Brown", 1)), 1);
    EXPECT_EQ(doc.AddExamination(Exam("Cy Jones", 1)), 2);
    doc.SetModifiedFlag(FALSE);
    // The order becomes Brown (1), Jones (2), Young (0). Sorting moves whole records with their
    // ids and does not count as an edit.
    doc.SortExaminations();
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(doc.m_Examinations[2].GetID(), 0);  // Young stands last now
    // The new id must come from the largest id in the list, not from the last record. Young stands
    // last with id 0, so last plus one would give 1, which Brown already has.
    EXPECT_EQ(doc.AddExamination(Exam("Di Moss", 1)), 3);
}

TEST(LegalItems, DeleteIndexItemsOfAType)
{
    CCommandDoc doc;
    // The three records below get ids 0, 1 and 2, so "[I9]" is a command without a record.
    doc.SetLines({"[I0]a", "[I1]b", "[I2]c", "[I9]d"});
    doc.AddIndexItem(CKRIndexItem(2, 0));
    doc.AddIndexItem(CKRIndexItem(2, 0));
    doc.AddIndexItem(CKRIndexItem(3, 0));
    doc.SetModifiedFlag(FALSE);
    // The argument is a type, not an id. Types 2, 2 and 3 belong to ids 0, 1 and 2, so ids 0 and 1
    // go with their commands, while the record whose id happens to be 2 stays.
    doc.DeleteIndexItems(2);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(doc.Text(), (TextLines{"a", "b", "[I2]c", "[I9]d"}));
    ASSERT_EQ(doc.m_IndexItems.GetSize(), 1);
    EXPECT_EQ(doc.m_IndexItems[0].GetID(), 2);

    doc.SetLines({"[X0]a", "[X3]b"});
    doc.AddExamination(Exam("A B", 1));
    // Unlike the delete by type, this strips every "X" command: "[X3]" goes although only id 0 has
    // a record.
    doc.DeleteAllExaminations();
    EXPECT_EQ(doc.GetExaminationCount(), 0);
    EXPECT_EQ(doc.Text(), (TextLines{"a", "b"}));
}

TEST(LegalItems, FindingItemsInTheText)
{
    CCommandDoc doc;
    doc.SetPages({{{"[O0]Objection. ", 0}, {"a[E1]b[E2]"}, {"[X4]c"}}, {{"[O1][O2]d", 0}, {"e[E3]"}}});

    const struct
    {
        CDocPosition (CTranscriptDoc::*get)(int);
        int id;
        int page, line;
    } byId[] = {
        {&CTranscriptDoc::GetObjectionPos, 0, 0, 0},  {&CTranscriptDoc::GetObjectionPos, 2, 1, 0},
        {&CTranscriptDoc::GetObjectionPos, 1, 1, 0},  {&CTranscriptDoc::GetObjectionPos, 7, -1, -1},
        {&CTranscriptDoc::GetExaminationPos, 4, 0, 2}, {&CTranscriptDoc::GetExaminationPos, 0, -1, -1},
        {&CTranscriptDoc::GetExhibitPos, 1, 0, 1},    {&CTranscriptDoc::GetExhibitPos, 3, 1, 1},
    };
    for (const auto& c : byId)
    {
        // The table holds pointers to member functions, so one loop can run three different
        // getters. A missing id shows as page -1, and the line is then not compared.
        const CDocPosition pos = (doc.*c.get)(c.id);
        EXPECT_EQ(pos.Page(), c.page) << c.id;
        if (c.page >= 0)
        {
            EXPECT_EQ(pos.Line(), c.line) << c.id;
        }
    }

    // Forward through the objections: the one in front of the start is not "next".
    std::vector<int> ids;
    // "[O0]" stands in front of the very first character, where the search starts, so id 0 is
    // passed over.
    CDocPosition pos = P(0, 0, 0);
    for (int id = doc.FindNextObjection(pos); id != -1; id = doc.FindNextObjection(pos))
        ids.push_back(id);  // pos stays on the line: the next call looks past both "O" there
    EXPECT_EQ(ids, (std::vector<int>{1}));
    // The last call finds nothing and leaves the position on the final line of the text, so a
    // caller who needs the old position must keep a copy.
    EXPECT_EQ(pos.Page(), 1);
    EXPECT_EQ(pos.Line(), 1);

    // The exhibit iterator visits every "E" in order.
    ids.clear();
    std::vector<int> indexes;
    pos = P(0, 0, 0);
    // Starts before any command. The index goes back in with the position on each call, which lets
    // the walk stop at several commands on one line.
    int index = -1;
    for (int id = doc.FindNextExhibit(pos, index); id != -1; id = doc.FindNextExhibit(pos, index))
    {
        ids.push_back(id);
        indexes.push_back(index);
    }
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 3}));
    // These are places in the stored line, where commands take up room too: in "a[E1]b[E2]" the
    // second command is at 5 although the text is only two characters long.
    EXPECT_EQ(indexes, (std::vector<int>{1, 5, 1}));

    CArray<int, int&> found;
    // The array takes its argument as int&, so Add needs a variable and not the literal 99.
    int keep = 99;
    found.Add(keep);
    // Ids are appended after what the array already holds and are gathered backwards from the
    // position: 2 is nearest, then 1. "[E3]" lies further on and is left out.
    doc.GetExhibitIDArray(P(0, 1, 2), found);
    ASSERT_EQ(found.GetSize(), 3);
    EXPECT_EQ(found[0], 99);
    EXPECT_EQ(found[1], 2);
    EXPECT_EQ(found[2], 1);
}

// One heading fixture of FindNextExam: the lines, then what the call gives.
struct ExamCase
{
    const char* what;
    TextLines lines;
    // The two answers are separate: result says that a heading was met, created that a record was
    // added. A heading without a usable examiner or witness gives 1 and 0.
    int result, created;
    const char* type;
    const char* by;
    TextLines after;  // empty: the text is unchanged
};

TEST(LegalItems, ExaminationsFromHeadings)
{
    // The type is the word before EXAMINATION, and a bare heading gives DEPOSITION. An upper-case
    // "BY" is enough to add a record, even when no colon or period ends the name and the examiner
    // stays empty; a mixed-case "By" needs the colon. Without a witness command ahead of the
    // heading even the type stays empty.
    const ExamCase cases[] = {
        {"heading, examiner two lines down",
         {"[W0]JANE DOE, ", "DIRECT EXAMINATION", "", "BY MR. SMITH:", "Q. Hello."},
         1, 1, "DIRECT", "MR. SMITH",
         {"[W0]JANE DOE, ", "[X0]DIRECT EXAMINATION", "", "BY MR. SMITH:", "Q. Hello."}},
        {"heading at the line start; examiner ending with a period",
         {"[W0]x", "EXAMINATION", "BY MS. JONES."}, 1, 1, "DEPOSITION", "MS. JONES",
         {"[W0]x", "[X0]EXAMINATION", "BY MS. JONES."}},
        {"examiner without colon or period", {"[W0]x", "CROSS EXAMINATION", "BY JONES"}, 1, 1, "CROSS", "",
         {"[W0]x", "[X0]CROSS EXAMINATION", "BY JONES"}},
        {"examiner in mixed case with a colon", {"[W0]x", "REDIRECT EXAMINATION", "By Mr. Roe: Yes."}, 1, 1,
         "REDIRECT", "Mr. Roe", {"[W0]x", "[X0]REDIRECT EXAMINATION", "By Mr. Roe: Yes."}},
        {"hard space after the marker", {"[W0]x", "EXAMINATION", "BY^MR. ROE:"}, 1, 1, "DEPOSITION", "MR. ROE",
         {"[W0]x", "[X0]EXAMINATION", "BY^MR. ROE:"}},
        {"mixed case without a colon adds nothing", {"[W0]x", "DIRECT EXAMINATION", "By Mr. Roe"}, 1, 0, "DIRECT", "",
         {}},
        {"no witness before the heading", {"DIRECT EXAMINATION", "BY MR. SMITH:"}, 1, 0, "", "", {}},
        {"no examiner line", {"[W0]x", "DIRECT EXAMINATION", "Q. Hello."}, 1, 0, "DIRECT", "", {}},
        {"no heading", {"[W0]x", "direct examination", "BY MR. SMITH:"}, 0, 0, "", "", {}},
    };
    for (const auto& c : cases)
    {
        CCommandDoc doc;
        doc.SetLines(c.lines);
        // Gets id 0, which "[W0]" in the fixtures refers to. The witness is in the list for the
        // case without that command too, so the list alone does not supply a name.
        doc.AddWitness("Jane Doe");
        CKRExamination exam;
        // Text and page are the caller's own; a new record must take them over, as checked below.
        exam.SetText("caller's text");
        exam.SetPageNum(7);
        CDocPosition pos = P(0, 0, 0);
        // Starts at -1 so the check proves that the call writes 0 itself when it adds nothing.
        int created = -1;
        EXPECT_EQ(doc.FindNextExam(pos, &exam, created), c.result) << c.what;
        EXPECT_EQ(created, c.created) << c.what;
        EXPECT_EQ(exam.GetType(), c.type) << c.what;
        EXPECT_EQ(exam.GetBy(), c.by) << c.what;
        EXPECT_EQ(doc.Text(), c.after.empty() ? c.lines : c.after) << c.what;
        // Works as a count because each case adds one record or none.
        EXPECT_EQ(doc.GetExaminationCount(), c.created) << c.what;
        if (c.created)
        {
            EXPECT_EQ(exam.GetID(), 0);
            EXPECT_EQ(exam.GetWitnessName(), "Jane Doe");
            EXPECT_EQ(doc.m_Examinations[0].GetText(), "caller's text") << c.what;
            EXPECT_EQ(doc.m_Examinations[0].GetPageNum(), 7) << c.what;
            EXPECT_EQ(pos.Line(), 1) << c.what;  // at the heading
        }
    }
}

TEST(Bookmarks, RecordsAndIds)
{
    CCommandDoc doc;
    EXPECT_EQ(doc.AddBookmark("first"), 0);
    EXPECT_EQ(doc.AddBookmark("second", CTime32(5000)), 1);
    EXPECT_EQ(doc.GetBookmarkCount(), 2);
    // A bookmark added without a time has time 0, while an unknown id gives -1, so the two can be
    // told apart.
    EXPECT_EQ(doc.GetBookmarkTimeStamp(0).GetTime(), 0);
    EXPECT_EQ(doc.GetBookmarkTimeStamp(1).GetTime(), 5000);
    EXPECT_EQ(doc.GetBookmarkTimeStamp(4).GetTime(), -1);
    EXPECT_EQ(doc.GetBookmark(1), "second");
    EXPECT_EQ(doc.GetBookmark(4), "");

    doc.SetModifiedFlag(FALSE);
    EXPECT_EQ(doc.SetBookmark(4, "none"), 0);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(doc.SetBookmark(0, "renamed", CTime32(77)), 1);
    EXPECT_EQ(doc.GetBookmark(0), "renamed");
    EXPECT_EQ(doc.GetBookmarkTimeStamp(0).GetTime(), 77);

    // GetBookmarks gives access to the live list, not a copy: the group set here is what the
    // getter below returns.
    doc.GetBookmarks()[1].SetGroup(3);
    EXPECT_EQ(doc.GetBookmarkGroup(1), 3);
    EXPECT_EQ(doc.GetBookmarkGroup(4), 0);
    CKRBookmark twin;
    // Makes two records share id 1. Setting the selected characters must reach both, and it leaves
    // the modified flag down.
    twin.SetID(1);
    doc.GetBookmarks().Add(twin);
    doc.SetModifiedFlag(FALSE);
    doc.SetBookmarkCharsSelected(1, 12);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(doc.m_Bookmarks[1].GetCharsSelected(), 12);
    EXPECT_EQ(doc.m_Bookmarks[2].GetCharsSelected(), 12);
    EXPECT_EQ(doc.GetBookmarkCharsSelected(4), 0);

    CDocPosition pos = P(0, 0, 0);
    EXPECT_EQ(doc.FindLastBookmark(pos), 0);
    EXPECT_EQ(doc.HasBookmarkHistory(), 0);
}

TEST(Bookmarks, DeletingWithCommands)
{
    CCommandDoc doc;
    doc.SetLines({"a[K7]b", "c[K0]d", "e[K1]f[K0]"});
    doc.AddBookmark("zero");
    doc.AddBookmark("one");
    doc.SetModifiedFlag(FALSE);
    // Both "[K0]" commands go with the record. "[K7]" has no record and is not touched.
    doc.DeleteBookmark(0);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(doc.Text(), (TextLines{"a[K7]b", "cd", "e[K1]f"}));
    EXPECT_EQ(doc.GetBookmarkCount(), 1);

    // The walk stops once the list is empty: the stray command near the start stays.
    doc.SetLines({"a[K7]b", "c[K0]d", "e[K1]f"});
    // Empties only the list, so the two bookmarks added next start again at ids 0 and 1 and match
    // the commands in the new text.
    doc.RemoveAllBookmarks();
    doc.AddBookmark("zero");
    doc.AddBookmark("one");
    doc.DeleteAllBookmarks();
    // Seen from the end, "[K1]" goes first and "[K0]" second; that empties the list before "[K7]"
    // on the first line is reached.
    EXPECT_EQ(doc.Text(), (TextLines{"a[K7]b", "cd", "ef"}));
    EXPECT_EQ(doc.GetBookmarkCount(), 0);

    doc.SetLines({"a[K1]b"});
    doc.AddBookmark("kept text");
    doc.SetModifiedFlag(FALSE);
    doc.RemoveAllBookmarks();
    EXPECT_EQ(doc.GetBookmarkCount(), 0);
    EXPECT_EQ(doc.Text(), (TextLines{"a[K1]b"}));
    EXPECT_FALSE(doc.IsModified());
}

TEST(Bookmarks, StoredForms)
{
    CKRBookmark b;
    b.SetDescription("Lunch");
    b.SetID(3);
    b.SetTimeStamp(1000);
    b.SetGroup(2);
    b.SetCharsSelected(9);

    // The record keeps its form: description, id; the other fields stay as the reader had them.
    const Bytes record = WriteToStream([&](IStream* s) { b.Serialize(s, 220, 1); });
    // The text is stored as a four-byte length, low byte first, and its characters without a
    // closing zero; the id follows in four bytes.
    EXPECT_EQ(record, Cat({{5, 0, 0, 0, 'L', 'u', 'n', 'c', 'h'}, {3, 0, 0, 0}}));
    CKRBookmark read;
    // A value the short record does not carry: it must still be 5 after the read, which shows that
    // the reader does not reset the other fields.
    read.SetGroup(5);
    EXPECT_EQ(ReadFromStream(record, [&](IStream* s) { read.Serialize(s, 220, 0); }), 0);
    EXPECT_EQ(read.GetDescription(), "Lunch");
    EXPECT_EQ(read.GetID(), 3);
    EXPECT_EQ(read.GetTimeStamp(), 0);
    EXPECT_EQ(read.GetGroup(), 5);

    // The extra record carries the rest.
    const Bytes extra = WriteToStream([&](IStream* s) { b.SerializeExtraFields(s, 220, 1); });
    Bytes want;
    // The order is id, time, group, selected characters, each in four bytes, so the whole extra
    // record is 16 bytes.
    for (uint32_t v : {3u, 1000u, 2u, 9u})
        Put32(want, v);
    EXPECT_EQ(extra, want);
    EXPECT_EQ(ReadFromStream(extra, [&](IStream* s) { read.SerializeExtraFields(s, 220, 0); }), 0);
    EXPECT_EQ(read.GetTimeStamp(), 1000);
    EXPECT_EQ(read.GetGroup(), 2);
    EXPECT_EQ(read.GetCharsSelected(), 9);

    // Short records change nothing.
    CKRBookmark kept;
    // Both reads below lack just the last byte, so they fail in the final field. The earlier
    // fields have been read by then and must not have been stored in the object.
    kept.SetDescription("kept");
    EXPECT_THROW(ReadFromStream(Bytes(record.begin(), record.end() - 1),
                                [&](IStream* s) { kept.Serialize(s, 220, 0); }),
                 CArchiveException);
    EXPECT_THROW(ReadFromStream(Bytes(extra.begin(), extra.end() - 1),
                                [&](IStream* s) { kept.SerializeExtraFields(s, 220, 0); }),
                 CArchiveException);
    EXPECT_EQ(kept.GetDescription(), "kept");
    EXPECT_EQ(kept.GetTimeStamp(), 0);
}

CTessStringGroup Group(const char* text)
{
    CTessStringGroup g;
    g.InsertLine(0, MakeLine(text));
    return g;
}

TEST(Headers, ListAndCommands)
{
    CCommandDoc doc;
    doc.SetLines({"ab", "[H0]cd", "e[H1]f", "[H0]g"});
    EXPECT_EQ(doc.AddHeader(Group("PAGE ONE")), 0);
    EXPECT_EQ(doc.AddHeader(Group("PAGE TWO")), 1);
    EXPECT_EQ(CString(doc.GetHeader(1).GetLine(0)), "PAGE TWO");
    // An unknown id gives a group without lines, not an exception.
    EXPECT_EQ(doc.GetHeader(5).GetNumLines(), 0);

    // GetHeaderID and FindHeaderID agree everywhere; before the first command there is none.
    const int expected[4][3] = {{-1, -1, -1}, {0, 0, 0}, {0, 1, 1}, {0, 0, 0}};
    // Columns count text only: "e[H1]f" has two, with header 0 still in force at "e" and header 1
    // from "f" on. A header lasts across lines until the next command.
    for (int l = 0; l < 4; ++l)
        for (int c = 0; c < doc.LineGetTextLength(P(0, l, 0)); ++c)
        {
            // On failure FindHeaderID must leave this -7 in place, whereas GetHeaderID reports the
            // same case as -1.
            int id = -7;
            const int ok = doc.FindHeaderID(P(0, l, c), id);
            EXPECT_EQ(doc.GetHeaderID(P(0, l, c)), expected[l][c]) << l << "," << c;
            EXPECT_EQ(ok ? id : -1, expected[l][c]) << l << "," << c;
            if (!ok)
            {
                EXPECT_EQ(id, -7);
            }
        }

    doc.SetModifiedFlag(FALSE);
    doc.DeleteHeader(0);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(doc.Text(), (TextLines{"ab", "cd", "e[H1]f", "g"}));
    ASSERT_EQ(doc.m_Headers.GetSize(), 1);
    EXPECT_EQ(doc.m_Headers[0].GetID(), 1);
}

TEST(Headers, HeaderIndex)
{
    CKRHeaderIndex index;
    index.Add(P(0, 1, 0), Group("one"));
    index.InsertAt(0, P(0, 0, 0), Group("zero"));
    // The index holds two entries here, so inserting at 3 makes it four long and leaves slot 2 as
    // an empty entry, read back below as a group without lines.
    index.InsertAt(3, P(2, 0, 0), Group("three"));  // past the end: the arrays grow together
    CDocPosition pos;
    CTessStringGroup lines;
    index.GetAt(1, pos, lines);
    EXPECT_EQ(pos, P(0, 1, 0));
    EXPECT_EQ(CString(lines.GetLine(0)), "one");
    index.GetAt(3, pos, lines);
    EXPECT_EQ(CString(lines.GetLine(0)), "three");
    index.GetAt(2, pos, lines);
    EXPECT_EQ(lines.GetNumLines(), 0);
    // With four entries 0 to 3 are valid. Reading at 4 throws, although inserting past the end is
    // allowed; a negative index throws for both.
    EXPECT_THROW(index.GetAt(4, pos, lines), CInvalidArgException);
    EXPECT_THROW(index.GetAt(-1, pos, lines), CInvalidArgException);
    EXPECT_THROW(index.InsertAt(-1, pos, lines), CInvalidArgException);
}

TEST(SpellMarks, AutoCorrections)
{
    CCommandDoc doc;
    doc.SetModifiedFlag(FALSE);
    EXPECT_EQ(doc.AddAutoCorrect("teh", "the"), 0);
    EXPECT_EQ(doc.AddAutoCorrect("adn", "and"), 1);
    // Adding auto-corrections does not make the document count as edited.
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(doc.GetAutoCorrectCount(), 2);
    EXPECT_EQ(doc.GetAutoCorrectOriginalByIndex(0), "teh");
    EXPECT_EQ(doc.GetAutoCorrectCorrectionByIndex(0), "the");
    EXPECT_EQ(doc.GetAutoCorrectIdByIndex(1), 1);
    EXPECT_EQ(doc.GetAutoCorrectIdByIndex(2), -1);
    EXPECT_EQ(doc.GetAutoCorrectOriginalByIndex(-1), "");
    EXPECT_EQ(doc.GetAutoCorrectCorrectionByIndex(2), "");

    // The commands go even when the list is already empty.
    doc.SetLines({"[A0]the", "a[A4]nd"});
    // Empties the array directly, so no record is left to lead the delete to its commands; it has
    // to search the text.
    doc.m_AutoCorrects.RemoveAll();
    doc.DeleteAllAutoCorrects();
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(doc.Text(), (TextLines{"the", "and"}));

    // A copy of the document starts without them.
    doc.AddAutoCorrect("x", "y");
    CFixtureDoc copy(doc);
    EXPECT_EQ(copy.GetAutoCorrectCount(), 0);
}

TEST(SpellMarks, BatchSpellMarks)
{
    CCommandDoc doc;
    doc.SetLines({"the wrod here"});
    doc.SetModifiedFlag(FALSE);
    const int id = doc.AddBatchSpell("wrod", 2, "word");
    EXPECT_EQ(id, 0);
    // Puts the command in front of column 4, the "w" of "wrod". AddBatchSpell only made the
    // record; this call ties it to a place in the text.
    doc.SetBatchSpellID(P(0, 0, 4), id);
    EXPECT_EQ(doc.Text(), (TextLines{"the [T0]wrod here"}));
    EXPECT_EQ(doc.GetBatchSpell(0), "wrod");
    EXPECT_EQ(doc.GetBatchSpellErrType(0), 2);
    EXPECT_EQ(doc.GetBatchSpellOther(0), "word");
    EXPECT_EQ(doc.GetBatchSpellErrType(3), -1);
    EXPECT_EQ(doc.GetBatchSpell(3), "");
    EXPECT_EQ(doc.SetBatchSpell(0, "hree", 1, ""), 1);
    EXPECT_EQ(doc.GetBatchSpell(0), "hree");
    EXPECT_EQ(doc.SetBatchSpell(3, "x", 1, ""), 0);
    // Starts right after "wrod" and searches back to the mark at column 4.
    CDocPosition pos = P(0, 0, 8);
    EXPECT_EQ(doc.FindBatchSpellPos(pos), 4);

    doc.DeleteBatchSpell(0);
    EXPECT_EQ(doc.Text(), (TextLines{"the wrod here"}));
    EXPECT_EQ(doc.GetBatchSpell(0), "");
    // Adding, placing, changing and deleting one mark all leave the flag down, even though the
    // text held a command for a while.
    EXPECT_FALSE(doc.IsModified());

    doc.AddBatchSpell("a", 1, "");
    // Only id 0 has a record. "[T5]" must go as well, so the delete of all marks cannot work from
    // the list alone.
    doc.SetLines({"[T0]a[T5]b"});
    doc.DeleteAllBatchSpells();
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(doc.Text(), (TextLines{"ab"}));
    EXPECT_EQ(doc.GetBatchSpell(0), "");
}

}  // namespace
