/*
 * Tests the DAO recordset against a real file: moves, index orders, seeks, bookmarks, edits,
 * filters, counts, positions and read runs. Most tests start from RecordsetTest, which opens an
 * empty Words table, and many then call Fill for five rows whose keys, ties and Nulls the expected
 * orders depend on. Orders are mostly checked as lists of Steno or English values gathered by
 * walking to an end. Where another program matters, a plain sqlite3 connection to the same file
 * plays its part; it sees just what has been committed.
 */
#include "dao_fixture.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <map>

namespace {

class RecordsetTest : public DaoTest {
protected:
    // The path belongs to the base fixture, so its SetUp runs first; the table must be defined
    // before rs can open it.
    void SetUp() override {
        DaoTest::SetUp();
        db.Create(path.c_str());
        DefineWords(db);
        rs.Open(dbOpenTable, "Words");
    }
    // The expected results of many tests rest on these values: cat and Cat are equal without case,
    // cat and apple share the count 3, zebra has a Null count, and Dog and Cat carry the 0x80
    // flag. Changing or adding a row here shifts those results.
    void Fill() {
        AddWord(rs, "0000A1", "cat", 0, COleVariant(3L));
        AddWord(rs, "0000A2", "Dog", 0x80, COleVariant(7L));
        AddWord(rs, "0000B0", "apple", 0, COleVariant(3L));
        AddWord(rs, "0000C0", "Cat", 0x80, COleVariant(0L));
        AddWord(rs, "0000D0", "zebra", 0, COleVariant::Null());
    }
    // Steno keys in the order of the current index, walked with MoveNext from MoveFirst.
    std::vector<CString> Walk() {
        std::vector<CString> out;
        // MoveFirst fails on an empty recordset, so an empty one gives an empty list.
        if (rs.IsBOF() && rs.IsEOF()) return out;
        rs.MoveFirst();
        while (!rs.IsEOF()) {
            out.push_back(Text(rs.GetFieldValue("Steno")));
            rs.MoveNext();
        }
        return out;
    }
    // Goes from the last row to the first but puts each key at the front, so the list compares
    // directly with that of Walk. There is no check for an empty recordset, where MoveLast would
    // fail.
    std::vector<CString> WalkBack() {
        std::vector<CString> out;
        rs.MoveLast();
        while (!rs.IsBOF()) {
            out.insert(out.begin(), Text(rs.GetFieldValue("Steno")));
            rs.MovePrev();
        }
        return out;
    }
    // Declared before rs, which holds its address: members are destroyed in reverse order, so the
    // recordset goes first.
    CDaoDatabase db;
    CDaoRecordset rs{&db};
};

}  // namespace

TEST_F(RecordsetTest, EmptyTableAndEndsOfTheRecordset) {
    EXPECT_TRUE(rs.IsBOF());
    EXPECT_TRUE(rs.IsEOF());
    EXPECT_EQ(rs.GetRecordCount(), 0);
    // Member pointers let the four moves share one check: on an empty recordset each fails and
    // leaves both end flags set.
    for (auto fn : {&CDaoRecordset::MoveFirst, &CDaoRecordset::MoveLast, &CDaoRecordset::MoveNext,
                    &CDaoRecordset::MovePrev}) {
        EXPECT_EQ(DaoError([&] { (rs.*fn)(); }), DAOERR_NO_CURRENT_RECORD);
        EXPECT_TRUE(rs.IsBOF() && rs.IsEOF());
    }
    EXPECT_EQ(DaoError([&] { rs.GetFieldValue("Steno"); }), DAOERR_NO_CURRENT_RECORD);
    EXPECT_EQ(DaoError([&] { rs.Edit(); }), DAOERR_NO_CURRENT_RECORD);
    EXPECT_EQ(DaoError([&] { rs.Delete(); }), DAOERR_NO_CURRENT_RECORD);
    EXPECT_EQ(DaoError([&] { rs.GetBookmark(); }), DAOERR_NO_CURRENT_RECORD);

    // The first row added to an empty recordset becomes current.
    AddWord(rs, "000001", "one");
    EXPECT_FALSE(rs.IsBOF() || rs.IsEOF());
    EXPECT_EQ(Text(rs.GetFieldValue("English")), "one");

    rs.MoveFirst();
    // One step off the first row is allowed and sets BOF; the error comes with a second step in
    // the same direction. The end of the recordset works the same way below.
    rs.MovePrev();
    EXPECT_TRUE(rs.IsBOF());
    EXPECT_FALSE(rs.IsEOF());
    EXPECT_EQ(DaoError([&] { rs.MovePrev(); }), DAOERR_NO_CURRENT_RECORD);
    rs.MoveNext();  // from before the start to the first row
    EXPECT_EQ(Text(rs.GetFieldValue("Steno")), "000001");
    rs.MoveNext();
    EXPECT_TRUE(rs.IsEOF());
    EXPECT_EQ(DaoError([&] { rs.MoveNext(); }), DAOERR_NO_CURRENT_RECORD);
    EXPECT_EQ(DaoError([&] { rs.GetFieldValue(0); }), DAOERR_NO_CURRENT_RECORD);
    rs.MovePrev();  // from past the end to the last row
    EXPECT_EQ(Text(rs.GetFieldValue("Steno")), "000001");
}

TEST_F(RecordsetTest, AbsolutePositionIsTheRowsPlaceInEveryOrder) {
    Fill();
    // These rows add what the positions could get wrong: a key that is wholly Null, one that is
    // partly Null, and one that ties with 0000A1 in both English and TranCount.
    AddWord(rs, "0000E0", nullptr);                     // Null text
    AddWord(rs, "0000E1", nullptr, 0, COleVariant(3L));  // Null text, a shared count
    AddWord(rs, "0000E2", "cat", 0, COleVariant(3L));    // the same key as an earlier row
    rs.SetCurrentIndex("");
    rs.MoveLast();
    rs.MoveNext();
    EXPECT_EQ(rs.GetAbsolutePosition(), AFX_DAO_POS_UNKNOWN);
    auto check = [&](CDaoRecordset& set, const char* what) {
        // The position is compared with a plain count of the steps from MoveFirst, so the walk
        // itself is the measure.
        long expected = 0;
        for (set.MoveFirst(); !set.IsEOF(); set.MoveNext(), ++expected)
            EXPECT_EQ(set.GetAbsolutePosition(), expected) << what << " at " << Text(set.GetFieldValue("Steno"));
        // Without this, a recordset of no or few rows would pass unnoticed.
        EXPECT_GT(expected, 3) << what;
    };
    for (const char* index : {"StenoIndex", "EnglishIndex", "TranCountIndex", ""}) {
        rs.SetCurrentIndex(index);
        check(rs, index);
    }
    CDaoRecordset sorted(&db);
    // The filter and the sort are set before Open, which builds the dynaset from them.
    sorted.m_filter = CDaoFilter::BitsClear("Flags", 0x80);
    sorted.m_sort.Add("TranCount").Add("English", TRUE);
    sorted.Open(dbOpenDynaset, "Words");
    check(sorted, "dynaset");
}

TEST_F(RecordsetTest, IndexOrderWithDescendingFieldsNullsAndIgnoredNulls) {
    Fill();
    // The English order is apple, cat, Cat, Dog, zebra. cat comes before Cat because 0000A1 was
    // added before 0000C0.
    rs.SetCurrentIndex("EnglishIndex");
    // Text compares without case; ties fall back to the order rows were added.
    EXPECT_EQ(Walk(), (std::vector<CString>{"0000B0", "0000A1", "0000C0", "0000A2", "0000D0"}));
    EXPECT_EQ(WalkBack(), Walk());
    // The counts run 7, 3, 3, 0, Null. apple and cat share the 3, so English, ascending, puts
    // 0000B0 before 0000A1.
    rs.SetCurrentIndex("TranCountIndex");
    // TranCount descending, then English; a Null count sorts last, and is still in the index
    // because its English is not Null.
    EXPECT_EQ(Walk(), (std::vector<CString>{"0000A2", "0000B0", "0000A1", "0000C0", "0000D0"}));
    EXPECT_EQ(WalkBack(), Walk());
    // A row whose whole key is Null is not in an index that ignores Nulls.
    AddWord(rs, "0000E0", nullptr);
    // The new row has neither text nor count, so a walk of this index still gives five rows while
    // table order gives six.
    EXPECT_EQ(Walk().size(), 5u);
    rs.SetCurrentIndex("");
    EXPECT_EQ(Walk().size(), 6u);
    EXPECT_EQ(rs.GetRecordCount(), 6);
    EXPECT_EQ(DaoError([&] { rs.SetCurrentIndex("NoSuchIndex"); }), DAOERR_NOT_AN_INDEX);
    EXPECT_EQ(DaoError([&] { rs.GetFieldValue("NoSuchField"); }), DAOERR_ITEM_NOT_FOUND);
    EXPECT_EQ(DaoError([&] { rs.GetFieldValue(9); }), DAOERR_ITEM_NOT_FOUND);
    CDaoFieldInfo fi;
    EXPECT_EQ(DaoError([&] { rs.GetFieldInfo("NoSuchField", fi); }), DAOERR_ITEM_NOT_FOUND);
}

TEST_F(RecordsetTest, SeekComparisonsOnOneKeyIgnoreCase) {
    Fill();
    rs.SetCurrentIndex("EnglishIndex");
    // The keys stand in the order apple, cat, Cat, Dog, zebra. On a run of equal keys = and >=
    // land on its first row, <= on its last, and < and > just outside it. So for cat, = gives
    // 0000A1, <= gives 0000C0, < gives 0000B0 and > gives 0000A2. A key between two rows works
    // too: >= b finds cat.
    struct Case {
        const char* op;
        const char* key;
        const char* steno;  // nullptr: no match
    } cases[] = {
        {"=", "CAT", "0000A1"},    {"=", "cab", nullptr},     {">=", "CAT", "0000A1"}, {">=", "b", "0000A1"},
        {">", "cat", "0000A2"},    {">", "zebra", nullptr},   {"<", "cat", "0000B0"},  {"<", "APPLE", nullptr},
        {"<=", "cat", "0000C0"},   {"<=", "zz", "0000D0"},    {">=", "", "0000B0"},    {"=", "Dog", "0000A2"},
    };
    for (const auto& c : cases) {
        COleVariant k(c.key);
        const BOOL found = rs.Seek(c.op, &k);
        EXPECT_EQ(found != FALSE, c.steno != nullptr) << c.op << " " << c.key;
        if (found && c.steno) {
            EXPECT_EQ(Text(rs.GetFieldValue("Steno")), c.steno) << c.op << " " << c.key;
        }
        // A seek without a match does not stay on the row found before: there is no current record
        // until the next move or seek that succeeds.
        if (!found) {
            EXPECT_EQ(DaoError([&] { rs.GetFieldValue(0); }), DAOERR_NO_CURRENT_RECORD);
        }
    }
    // A seek sets the position that the moves continue from.
    COleVariant k("cat");
    ASSERT_TRUE(rs.Seek("=", &k));
    // The seek stood on cat, the first of the two equal keys, so the next rows are Cat and then
    // Dog.
    rs.MoveNext();
    EXPECT_EQ(Text(rs.GetFieldValue("Steno")), "0000C0");
    rs.MoveNext();
    EXPECT_EQ(Text(rs.GetFieldValue("English")), "Dog");

    EXPECT_EQ(DaoError([&] { rs.Seek("~", &k); }), DAOERR_INVALID_ARGUMENT);
    EXPECT_EQ(DaoError([&] { rs.Seek("=", &k, &k); }), DAOERR_INVALID_ARGUMENT);  // more keys than fields
    rs.SetCurrentIndex("");
    // Table order has no key to seek on, so the same call that worked with an index now fails.
    EXPECT_EQ(DaoError([&] { rs.Seek("=", &k); }), DAOERR_INDEX_WITHOUT_CURRENT);
}

TEST_F(DaoTest, SeekOnThreeKeyValuesAndPartialKeys) {
    CDaoDatabase db;
    db.Create(path.c_str());
    CDaoTableDef td(&db);
    td.Create("Rules");
    td.CreateField("Steno", dbText, 255);
    td.CreateField("Choice", dbInteger, 2);
    td.CreateField("Left Word", dbText, 50);
    td.CreateField("Right Word", dbText, 50);
    // The key has four fields, and the seeks below give one to three of them.
    CDaoIndexFieldInfo f[] = {{"Steno", FALSE}, {"Choice", FALSE}, {"Left Word", FALSE}, {"Right Word", FALSE}};
    CDaoIndexInfo ix;
    ix.m_strName = "Steno";
    ix.m_pFieldInfos = f;
    ix.m_nFields = 4;
    ix.m_bPrimary = ix.m_bUnique = ix.m_bRequired = TRUE;
    td.CreateIndex(ix);
    td.Append();
    CDaoRecordset rs(&db);
    rs.Open(&td);
    rs.SetCurrentIndex("Steno");
    // In index order, without case, the rows are AA/1/big/x, AA/1/the/end, AA/1/The/start,
    // AA/2/a/b, aa/3/c/d, AB/0/x/y. the and The differ in the last field alone, so both are
    // allowed in the unique index.
    struct RowIn {
        const char* steno;
        short choice;
        const char* left;
        const char* right;
    } rows[] = {{"AA", 1, "the", "end"}, {"AA", 1, "The", "start"}, {"AA", 2, "a", "b"},
                {"AA", 1, "big", "x"},   {"AB", 0, "x", "y"},        {"aa", 3, "c", "d"}};
    long dup = 0;
    for (const auto& r : rows) {
        dup = DaoError([&] {
            rs.AddNew();
            rs.SetFieldValue("Steno", r.steno);
            rs.SetFieldValue("Choice", COleVariant(r.choice));
            rs.SetFieldValue("Left Word", r.left);
            rs.SetFieldValue("Right Word", r.right);
            rs.Update();
        });
        // A refused Update leaves the add open, so it is cancelled before the next row begins.
        if (dup) rs.CancelUpdate();
        EXPECT_EQ(dup, 0);
    }
    // Seeks with as many key fields as are given; fields after them do not count in the
    // comparison. The row found comes back as text in its stored case, or none when nothing
    // matches.
    auto seek = [&](const char* op, std::vector<COleVariant> keys) -> CString {
        if (!rs.Seek(op, keys.data(), static_cast<WORD>(keys.size()))) return "none";
        CString s;
        s.Format("%s/%d/%s/%s", Text(rs.GetFieldValue(0)).GetString(), rs.GetFieldValue(1).iVal,
                 Text(rs.GetFieldValue(2)).GetString(), Text(rs.GetFieldValue(3)).GetString());
        return s;
    };
    EXPECT_EQ(seek("=", {COleVariant("aa"), COleVariant(1L), COleVariant("THE")}), "AA/1/the/end");
    // Both rows with AA, 1 and the, in either case, equal the three values given, so > passes over
    // the two and lands on AA/2/a/b.
    EXPECT_EQ(seek(">", {COleVariant("AA"), COleVariant(1L), COleVariant("the")}), "AA/2/a/b");
    // No row has c as its left word; the next one up after big is the.
    EXPECT_EQ(seek(">=", {COleVariant("AA"), COleVariant(1L), COleVariant("c")}), "AA/1/the/end");
    EXPECT_EQ(seek("<", {COleVariant("AA"), COleVariant(1L), COleVariant("the")}), "AA/1/big/x");
    EXPECT_EQ(seek("<=", {COleVariant("AA"), COleVariant(1L), COleVariant("the")}), "AA/1/The/start");
    EXPECT_EQ(seek("=", {COleVariant("AA"), COleVariant(2L)}), "AA/2/a/b");
    // With one value the whole run of five AA rows, the one stored as aa included, counts as
    // equal.
    EXPECT_EQ(seek(">", {COleVariant("AA")}), "AB/0/x/y");
    // The row just before AB is the one stored as aa, since it sorts within the AA run by its
    // choice of 3.
    EXPECT_EQ(seek("<", {COleVariant("AB"), COleVariant(0L)}), "aa/3/c/d");
    EXPECT_EQ(seek("=", {COleVariant("AA"), COleVariant(9L)}), "none");
    EXPECT_EQ(seek("=", {COleVariant("AA"), COleVariant("1")}), "AA/1/big/x");  // text key for a number field
    // Text is turned into a number for a number field, as with 1 above; text that is no number
    // gives this error instead of a seek that finds nothing.
    EXPECT_EQ(DaoError([&] { seek("=", {COleVariant("AA"), COleVariant("one")}); }), 3464);
    // The index is unique without case.
    rs.AddNew();
    rs.SetFieldValue("Steno", "Aa");
    rs.SetFieldValue("Choice", COleVariant(2L));
    rs.SetFieldValue("Left Word", "A");
    rs.SetFieldValue("Right Word", "B");
    // Aa/2/A/B equals the stored AA/2/a/b in all four fields when case is ignored.
    EXPECT_EQ(DaoError([&] { rs.Update(); }), DAOERR_DUPLICATE_KEY);
}

TEST_F(RecordsetTest, BookmarksSurviveIndexChangesAndEdits) {
    Fill();
    rs.SetCurrentIndex("StenoIndex");
    COleVariant k("0000C0");
    ASSERT_TRUE(rs.Seek("=", &k));
    // The mark stands for the row itself, not for a place in an order, which is why it is used
    // below under two indexes and by a second recordset.
    const COleVariant mark = rs.GetBookmark();
    rs.SetCurrentIndex("EnglishIndex");
    rs.MoveFirst();
    rs.SetBookmark(mark);
    EXPECT_EQ(Text(rs.GetFieldValue("Steno")), "0000C0");
    // The move goes on in the order of the new index.
    rs.MoveNext();
    EXPECT_EQ(Text(rs.GetFieldValue("English")), "Dog");

    // Edit the key fields of the marked row: it moves in the order and keeps its bookmark.
    rs.SetBookmark(mark);
    // Changing English from Cat to yak moves the row from the middle of the order to just before
    // zebra, so the MoveNext after the Update must give zebra and not Dog, the row that followed
    // it before.
    rs.Edit();
    rs.SetFieldValue("Steno", "0000F0");
    rs.SetFieldValue("English", "yak");
    rs.Update();
    EXPECT_EQ(Text(rs.GetFieldValue("English")), "yak");  // still current
    rs.MoveNext();
    EXPECT_EQ(Text(rs.GetFieldValue("English")), "zebra");
    rs.MoveFirst();
    rs.SetBookmark(mark);
    EXPECT_EQ(Text(rs.GetFieldValue("Steno")), "0000F0");
    rs.SetCurrentIndex("StenoIndex");
    rs.SetBookmark(mark);
    // By Steno the edited row is now last, 0000F0, with 0000D0 before it.
    rs.MovePrev();
    EXPECT_EQ(Text(rs.GetFieldValue("Steno")), "0000D0");

    // Another recordset's changes are seen.
    CDaoRecordset other(&db);
    other.Open(dbOpenTable, "Words");
    other.SetBookmark(mark);
    other.Edit();
    other.SetFieldValue("English", "ox");
    other.Update();
    rs.SetBookmark(mark);
    EXPECT_EQ(Text(rs.GetFieldValue("English")), "ox");
    // The first recordset still stands on this row. It must report the deletion and not give the
    // values it read earlier.
    other.Delete();
    EXPECT_EQ(DaoError([&] { rs.GetFieldValue("English"); }), DAOERR_RECORD_DELETED);
    EXPECT_EQ(DaoError([&] { rs.SetBookmark(mark); }), DAOERR_RECORD_DELETED);
    EXPECT_EQ(DaoError([&] { rs.SetBookmark(COleVariant("junk")); }), DAOERR_BAD_BOOKMARK);

    // A bookmark of another table is refused.
    DefineWords(db, "Other");
    CDaoRecordset rs2(&db);
    rs2.Open(dbOpenTable, "Other");
    AddWord(rs2, "000001", "x");
    rs2.MoveFirst();
    // Both tables have rows, so the row number alone could fit; the bookmark must also tell which
    // table it came from.
    EXPECT_EQ(DaoError([&] { rs.SetBookmark(rs2.GetBookmark()); }), DAOERR_BAD_BOOKMARK);
}

TEST_F(RecordsetTest, UpdateChecksAndTheirErrorNumbers) {
    Fill();
    struct Case {
        const char* what;
        // Sets the fields after AddNew. What a case leaves out stays Null, which is how the second
        // one gets a Null Steno into the required index.
        std::function<void()> fill;
        long code;
    } cases[] = {
        {"duplicate key in another case", [&] { rs.SetFieldValue("Steno", "0000a1"); }, DAOERR_DUPLICATE_KEY},
        {"null in a required index", [&] { rs.SetFieldValue("English", "x"); }, DAOERR_NULL_IN_INDEX},
        {"zero-length text", [&] { rs.SetFieldValue("Steno", "0000FF"); rs.SetFieldValue("English", ""); },
         DAOERR_ZERO_LENGTH},
        {"zero-length key", [&] { rs.SetFieldValue("Steno", ""); }, DAOERR_ZERO_LENGTH},
    };
    for (const auto& c : cases) {
        rs.AddNew();
        c.fill();
        EXPECT_EQ(DaoError([&] { rs.Update(); }), c.code) << c.what;
        EXPECT_EQ(rs.GetEditMode(), dbEditAdd) << c.what;  // the caller can mend or cancel
        rs.CancelUpdate();
    }
    rs.AddNew();
    // These three are refused when the value is set, before any Update: 256 characters are too
    // many for the field, 40000 is above 32767, the top of a 16-bit number, and many is no number.
    EXPECT_EQ(DaoError([&] { rs.SetFieldValue("Steno", COleVariant(CString('x', 256))); }), DAOERR_FIELD_TOO_SMALL);
    EXPECT_EQ(DaoError([&] { rs.SetFieldValue("Flags", COleVariant(40000L)); }), DAOERR_NUMERIC_OVERFLOW);
    EXPECT_EQ(DaoError([&] { rs.SetFieldValue("TranCount", COleVariant("many")); }), DAOERR_TYPE_CONVERSION);
    rs.CancelUpdate();
    // The CancelUpdate above ended the add, so there is nothing left to write, cancel or set a
    // field in.
    EXPECT_EQ(DaoError([&] { rs.Update(); }), DAOERR_UPDATE_WITHOUT_EDIT);
    EXPECT_EQ(DaoError([&] { rs.CancelUpdate(); }), DAOERR_UPDATE_WITHOUT_EDIT);
    EXPECT_EQ(DaoError([&] { rs.SetFieldValue("English", "x"); }), DAOERR_UPDATE_WITHOUT_EDIT);
    // Still the five rows of Fill: none of the refused rows reached the table.
    EXPECT_EQ(rs.GetRecordCount(), 5);

    // An edit that would duplicate a key changes nothing.
    rs.SetCurrentIndex("StenoIndex");
    COleVariant k("0000B0");
    ASSERT_TRUE(rs.Seek("=", &k));
    rs.Edit();
    rs.SetFieldValue("Steno", "0000A1");
    // The update fails as a whole and leaves the edit open. After the cancel the row shows its
    // stored key again.
    EXPECT_EQ(DaoError([&] { rs.Update(); }), DAOERR_DUPLICATE_KEY);
    rs.CancelUpdate();
    EXPECT_EQ(Text(rs.GetFieldValue("Steno")), "0000B0");
    // Edit, then delete, then move on from the deleted row.
    rs.Edit();
    rs.SetFieldValue("English", "APPLE");
    EXPECT_EQ(Text(rs.GetFieldValue("English")), "APPLE");  // the edit buffer
    rs.Update();
    // The position stays at the place of the deleted row. Reading there fails, but MoveNext goes
    // on to 0000C0, the key after 0000B0.
    rs.Delete();
    EXPECT_TRUE(rs.IsDeleted());
    EXPECT_EQ(DaoError([&] { rs.GetFieldValue(0); }), DAOERR_RECORD_DELETED);
    rs.MoveNext();
    EXPECT_EQ(Text(rs.GetFieldValue("Steno")), "0000C0");
    EXPECT_EQ(rs.GetRecordCount(), 4);
}

TEST_F(RecordsetTest, FieldValueRefFollowsTheCurrentRow) {
    Fill();
    rs.SetCurrentIndex("StenoIndex");
    rs.MoveFirst();
    EXPECT_EQ(Text(rs.GetFieldValueRef(0)), Text(rs.GetFieldValue(0)));
    // The text is copied into a CString so that it can still be compared after the recordset has
    // moved.
    const CString first = Text(rs.GetFieldValueRef(0));
    // Forward and back within the rows read at once: every row keeps its values.
    rs.MoveNext();
    const CString second = Text(rs.GetFieldValueRef(0));
    EXPECT_NE(second, first);
    rs.MovePrev();
    EXPECT_EQ(Text(rs.GetFieldValueRef(0)), first);
    rs.MoveNext();
    EXPECT_EQ(Text(rs.GetFieldValueRef(0)), second);
    rs.Edit();
    rs.SetFieldValue(1, "edited");
    // During an edit the reference shows the value just set; after the cancel it shows the stored
    // one again.
    EXPECT_EQ(Text(rs.GetFieldValueRef(1)), "edited");
    rs.CancelUpdate();
    EXPECT_NE(Text(rs.GetFieldValueRef(1)), "edited");
    EXPECT_EQ(DaoError([&] { rs.GetFieldValueRef(99); }), DAOERR_ITEM_NOT_FOUND);
}

TEST_F(RecordsetTest, RowsAddedOneAfterAnotherHoldTheirOwnValues) {
    // Through one recordset in one transaction, as an import adds: texts longer and shorter than
    // the row before, fields left unset (Null, not the last row's value), a refused row between,
    // an edit; the file holds each row's own values.
    struct Want {
        const char* steno;
        const char* english;  // nullptr: not set
        short flags;
        long count;  // -1: not set
    } rows[] = {
        {"0000A1", "a translation longer than the small-string storage of the layer", 1, 5},
        {"0000A2", "short", 2, -1},
        {"0000A3", nullptr, 3, 9},
        {"0000A4", "another text well beyond fifteen characters, and then some more", 4, -1},
        {"0000A5", "x", 5, 0},
    };
    CDaoWorkspace* ws = db.m_pWorkspace;
    ws->BeginTrans();
    for (const Want& w : rows) {
        rs.AddNew();
        rs.SetFieldValue("Steno", w.steno);
        if (w.english) rs.SetFieldValue("English", w.english);
        rs.SetFieldValue("Flags", COleVariant(w.flags));
        if (w.count >= 0) rs.SetFieldValue("TranCount", COleVariant(w.count));
        rs.Update();
        // Compared as a std::string because == on two char pointers would compare addresses. The
        // refused row has a long English text and is followed by 0000A3, which sets none, so a
        // value left over from the refusal would show up in the file as text where Null is
        // expected.
        if (w.steno == std::string("0000A2")) {  // refused: its outline is held
            rs.AddNew();
            rs.SetFieldValue("Steno", "0000A1");
            rs.SetFieldValue("English", "a refused row's text, long enough to need storage of its own");
            EXPECT_EQ(DaoError([&] { rs.Update(); }), DAOERR_DUPLICATE_KEY);
            rs.CancelUpdate();
        }
    }
    rs.SetCurrentIndex("StenoIndex");
    COleVariant key("0000A2");
    ASSERT_TRUE(rs.Seek("=", &key));
    rs.Edit();
    rs.SetFieldValue("English", "edited to a text much longer than the one it had before");
    rs.Update();
    // rows[1] is 0000A2, the row just edited; the expected values follow it.
    rows[1].english = "edited to a text much longer than the one it had before";
    ws->CommitTrans();
    // The recordset and the database are closed first, so what is read below comes from the file
    // and not from anything the layer holds.
    rs.Close();
    db.Close();

    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(raw, "SELECT Steno, English, Flags, TranCount FROM Words ORDER BY Steno", -1, &st,
                                 nullptr),
              SQLITE_OK);
    // The rows are listed by rising Steno, so they pair up with the ORDER BY of the query one by
    // one.
    for (const Want& w : rows) {
        ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
        EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), w.steno);
        if (w.english)
            EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)), w.english) << w.steno;
        else
            EXPECT_EQ(sqlite3_column_type(st, 1), SQLITE_NULL) << w.steno;
        EXPECT_EQ(sqlite3_column_int(st, 2), w.flags) << w.steno;
        if (w.count >= 0)
            EXPECT_EQ(sqlite3_column_int(st, 3), w.count) << w.steno;
        else
            EXPECT_EQ(sqlite3_column_type(st, 3), SQLITE_NULL) << w.steno;
    }
    // No sixth row: the refused one was not written.
    EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
    sqlite3_finalize(st);
    sqlite3_close(raw);
}

TEST_F(RecordsetTest, AddNewKeepsThePositionAndReportsTheNewBookmark) {
    Fill();
    rs.SetCurrentIndex("StenoIndex");
    rs.MoveFirst();
    AddWord(rs, "000000", "first");
    // The new row sorts before 0000A1, yet the position does not move to it. Its bookmark is the
    // way to reach it.
    EXPECT_EQ(Text(rs.GetFieldValue("Steno")), "0000A1");
    rs.SetBookmark(rs.GetLastModifiedBookmark());
    EXPECT_EQ(Text(rs.GetFieldValue("English")), "first");
    rs.MoveNext();
    EXPECT_EQ(Text(rs.GetFieldValue("Steno")), "0000A1");
    // Move by counts, stopping at the ends.
    rs.MoveFirst();
    // The order is now 000000, 0000A1, 0000A2, 0000B0, 0000C0, 0000D0. Three steps from the first
    // row reach 0000B0 and two back reach 0000A1. Larger counts stop past the ends without an
    // error.
    rs.Move(3);
    EXPECT_EQ(Text(rs.GetFieldValue("Steno")), "0000B0");
    rs.Move(-2);
    EXPECT_EQ(Text(rs.GetFieldValue("Steno")), "0000A1");
    rs.Move(100);
    EXPECT_TRUE(rs.IsEOF());
    rs.MoveLast();
    rs.Move(-100);
    EXPECT_TRUE(rs.IsBOF());
}

TEST_F(RecordsetTest, LongWalksMatchTheExpectedOrderBothWays) {
    // Enough rows for many pages, long runs of equal keys and Nulls in a descending index.
    std::vector<std::pair<CString, std::pair<long, CString>>> expect;
    db.m_pWorkspace->BeginTrans();
    for (int i = 0; i < 1500; ++i) {
        CString steno, english;
        // 7919 and 1500 have no common factor, so the 1500 keys are all different and come in
        // scattered order: i = 1 gives 419, written 0001A3.
        steno.Format("%06X", (i * 7919) % 1500);
        english.Format("w%02d", i % 37);
        const bool nullCount = i % 5 == 0;
        AddWord(rs, steno, english, 0, nullCount ? COleVariant::Null() : COleVariant(static_cast<long>(i % 4)));
        // -1 stands for a Null count. It is below the real counts of 0 to 3, so the descending
        // comparison below puts it last, as the index does.
        expect.push_back({steno, {nullCount ? -1 : i % 4, english}});
    }
    db.m_pWorkspace->CommitTrans();
    // TranCount descending (Null last), English ascending, then the order of adding.
    std::vector<std::size_t> ord(expect.size());
    for (std::size_t i = 0; i < ord.size(); ++i) ord[i] = i;
    // Sorts places in expect, not the rows. The sort is stable, so rows with equal count and text
    // stay in the order they were added, which is how the index settles ties.
    std::stable_sort(ord.begin(), ord.end(), [&](std::size_t a, std::size_t b) {
        const auto& x = expect[a].second;
        const auto& y = expect[b].second;
        if (x.first != y.first) return x.first > y.first;
        return x.second.CompareNoCase(y.second) < 0;
    });
    std::vector<CString> want;
    for (std::size_t i : ord) want.push_back(expect[i].first);
    rs.SetCurrentIndex("TranCountIndex");
    EXPECT_EQ(Walk(), want);
    EXPECT_EQ(WalkBack(), want);

    // Direction changes in the middle of a page and across pages.
    rs.MoveFirst();
    // From the first row 700 steps reach want[700]; 100 single steps back reach want[600], and the
    // next one forward must give want[601], neither repeating nor skipping a row.
    rs.Move(700);
    EXPECT_EQ(Text(rs.GetFieldValue("Steno")), want[700]);
    for (int i = 0; i < 100; ++i) rs.MovePrev();
    EXPECT_EQ(Text(rs.GetFieldValue("Steno")), want[600]);
    rs.MoveNext();
    EXPECT_EQ(Text(rs.GetFieldValue("Steno")), want[601]);

    // Edits in the middle of a walk: the walk still reaches every row once.
    rs.SetCurrentIndex("StenoIndex");
    rs.MoveFirst();
    db.m_pWorkspace->BeginTrans();
    int seen = 0;
    // Flags is no part of the order being walked, so the updates leave the rows in place. A row
    // skipped or met twice would make seen differ from 1500.
    while (!rs.IsEOF()) {
        rs.Edit();
        rs.SetFieldValue("Flags", COleVariant(static_cast<short>(1)));
        rs.Update();
        ++seen;
        rs.MoveNext();
    }
    db.m_pWorkspace->CommitTrans();
    EXPECT_EQ(seen, 1500);
}

TEST_F(RecordsetTest, RowsAnotherProgramAddsBetweenPagesAreVisited) {
    // Two runs of equal English, "a" (rowids 101-116) and "b" (201-216): a page ends on the last
    // "a" going forward and on the first "b" going back, and another program then adds a row of
    // the same text just past it.
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
    auto exec = [&](const std::string& sql) { ASSERT_EQ(sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql; };
    // The row id is given outright because it decides the order among equal texts, and Steno
    // repeats it so that the checks show which row was reached.
    auto add = [&](int rowid, const char* english) {
        exec("INSERT INTO \"Words\"(rowid, \"Steno\", \"English\", \"Flags\") VALUES(" + std::to_string(rowid) + ", 'S" +
             std::to_string(rowid) + "', '" + english + "', 0)");
    };
    // Both runs are committed before the recordset reads, since uncommitted rows of this
    // connection would not be seen by it.
    exec("BEGIN");
    for (int i = 1; i <= 16; ++i) {
        add(100 + i, "a");
        add(200 + i, "b");
    }
    exec("COMMIT");
    rs.SetCurrentIndex("EnglishIndex");
    rs.MoveFirst();
    // Fifteen steps from S101 reach S116, the last row of the first run.
    for (int i = 1; i < 16; ++i) rs.MoveNext();
    EXPECT_EQ(Text(rs.GetFieldValue("Steno")), "S116");
    // A equals a without case, and 150 is above 116, so the new row belongs between S116 and the
    // run of b. MoveNext must find it although it was added after the rows before it were read.
    add(150, "A");
    rs.MoveNext();
    EXPECT_EQ(Text(rs.GetFieldValue("Steno")), "S150");
    rs.MoveNext();
    EXPECT_EQ(Text(rs.GetFieldValue("Steno")), "S201");

    rs.MoveLast();
    // Fifteen steps back from S216 reach S201, the first b.
    for (int i = 1; i < 16; ++i) rs.MovePrev();
    EXPECT_EQ(Text(rs.GetFieldValue("Steno")), "S201");
    // The same going back: B equals b and 160 is below 201, so the row belongs just before S201,
    // with S150, added above, before it.
    add(160, "B");
    rs.MovePrev();
    EXPECT_EQ(Text(rs.GetFieldValue("Steno")), "S160");
    rs.MovePrev();
    EXPECT_EQ(Text(rs.GetFieldValue("Steno")), "S150");
    sqlite3_close(raw);
}

TEST_F(RecordsetTest, DynasetsFilterSortAndEdit) {
    Fill();
    // As a 16-bit number 0x8081 is -32639, so this row tests the bit filter on a negative value
    // and on one with other bits set.
    AddWord(rs, "0000E0", "catalog", static_cast<short>(0x8081), COleVariant(1L));
    CDaoRecordset dyn(&db);
    dyn.m_filter = CDaoFilter::BitsSet("Flags", 0x80);
    dyn.m_sort.Add("English", TRUE);
    dyn.Open(dbOpenDynaset, "Words");
    std::vector<CString> got;
    // Open leaves the dynaset on its first row, so the loop needs no MoveFirst. Descending English
    // gives Dog, catalog, Cat.
    while (!dyn.IsEOF()) {
        got.push_back(Text(dyn.GetFieldValue("English")));
        dyn.MoveNext();
    }
    EXPECT_EQ(got, (std::vector<CString>{"Dog", "catalog", "Cat"}));
    EXPECT_EQ(dyn.GetRecordCount(), 3);
    EXPECT_EQ(DaoError([&] { dyn.SetCurrentIndex("StenoIndex"); }), DAOERR_NOT_SUPPORTED);
    COleVariant k("x");
    EXPECT_EQ(DaoError([&] { dyn.Seek("=", &k); }), DAOERR_NOT_SUPPORTED);

    // Unmarking every marked row while walking the marked ones.
    dyn.MoveFirst();
    int n = 0;
    while (!dyn.IsEOF()) {
        dyn.Edit();
        // Clears the one bit and keeps the others: 0x8081 becomes 0x8001, or -32767, which the
        // comparisons on Flags below rely on. After the update the row no longer passes the
        // filter, yet the walk must still go on to the next marked row.
        dyn.SetFieldValue("Flags", COleVariant(static_cast<short>(dyn.GetFieldValue("Flags").iVal & ~0x80)));
        dyn.Update();
        ++n;
        dyn.MoveNext();
    }
    EXPECT_EQ(n, 3);
    // Requery applies the filter anew. With the three marks cleared nothing passes, so both ends
    // are set.
    dyn.Requery();
    EXPECT_TRUE(dyn.IsBOF() && dyn.IsEOF());

    // Patterns ignore case, so [a-d]* takes Dog as well. # stands for one digit: 0000A# fits
    // 0000A1, while 0000#1 does not, as its fifth character is a letter. % is an ordinary
    // character here and a quote in a value is just text, so those filters match nothing. Equal
    // with Null matches no row; IsNull is the way to find them. Between includes both ends: 1 to 3
    // takes catalog with 1 and cat and apple with 3.
    struct Case {
        CDaoFilter filter;
        std::vector<CString> english;  // in the order of adding
    } cases[] = {
        {CDaoFilter::Like("English", "CAT*"), {"cat", "Cat", "catalog"}},
        {CDaoFilter::Like("English", "?at"), {"cat", "Cat"}},
        {CDaoFilter::Like("English", "[a-d]*"), {"cat", "Dog", "apple", "Cat", "catalog"}},
        {CDaoFilter::Like("English", "[!c]*"), {"Dog", "apple", "zebra"}},
        {CDaoFilter::Like("Steno", "0000#1"), {}},
        {CDaoFilter::Like("Steno", "0000A#"), {"cat", "Dog"}},
        {CDaoFilter::Equal("English", COleVariant("CAT")), {"cat", "Cat"}},
        {CDaoFilter::Compare("TranCount", ">=", COleVariant(3L)) && !CDaoFilter::Equal("English", COleVariant("dog")),
         {"cat", "apple"}},
        {CDaoFilter::IsNull("TranCount") || CDaoFilter::Equal("TranCount", COleVariant(0L)), {"Cat", "zebra"}},
        {CDaoFilter::Between("TranCount", COleVariant(1L), COleVariant(3L)), {"cat", "apple", "catalog"}},
        {CDaoFilter::Equal("English", COleVariant("x' OR 1=1 --")), {}},
        {CDaoFilter::Like("English", "%"), {}},
        {CDaoFilter::Equal("English", COleVariant::Null()), {}},
        // Values beyond the field's range compare as numbers.
        {CDaoFilter::Compare("Flags", ">", COleVariant(40000L)), {}},
        {CDaoFilter::Compare("Flags", ">", COleVariant(-40000L)) && CDaoFilter::Equal("English", COleVariant("catalog")),
         {"catalog"}},
        {CDaoFilter::Compare("Flags", "<", COleVariant(-32000.5)), {"catalog"}},
    };
    for (const auto& c : cases) {
        CDaoRecordset d(&db);
        d.m_filter = c.filter;
        d.Open(dbOpenSnapshot, "Words");
        std::vector<CString> e;
        while (!d.IsEOF()) {
            e.push_back(Text(d.GetFieldValue("English")));
            d.MoveNext();
        }
        EXPECT_EQ(e, c.english);
        EXPECT_EQ(DaoError([&] { d.AddNew(); }), DAOERR_READ_ONLY);  // a snapshot is not editable
    }
    // The plain query form names the table; other query text is refused.
    CDaoRecordset all(&db);
    all.Open(dbOpenDynaset, "SELECT * FROM [Words];");
    EXPECT_EQ(all.GetRecordCount(), 6);
    CDaoRecordset query(&db);
    EXPECT_EQ(DaoError([&] { query.Open(dbOpenDynaset, "SELECT * FROM Words WHERE English = 'cat'"); }),
              DAOERR_ITEM_NOT_FOUND);
    EXPECT_EQ(DaoError([&] { query.Open(dbOpenDynaset, "select English from Words"); }), DAOERR_NOT_SUPPORTED);
    CDaoRecordset bad(&db);
    // The filter is built without an error even for a field that does not exist; Open is where the
    // field names and the value types are checked against the table.
    bad.m_filter = CDaoFilter::Equal("Nope", COleVariant(1L));
    EXPECT_EQ(DaoError([&] { bad.Open(dbOpenDynaset, "Words"); }), DAOERR_UNKNOWN_FIELD_IN_EXPRESSION);
    CDaoRecordset mismatch(&db);
    mismatch.m_filter = CDaoFilter::Equal("Flags", COleVariant("many"));
    EXPECT_EQ(DaoError([&] { mismatch.Open(dbOpenDynaset, "Words"); }), 3464);
    // The failed opens and the walks above leave the table with its six rows.
    EXPECT_EQ(rs.GetRecordCount(), 6);
}

TEST_F(DaoTest, AutoIncrementFieldIsGivenByTheEngine) {
    CDaoDatabase db;
    db.Create(path.c_str());
    CDaoTableDef td(&db);
    td.Create("MacroNames");
    td.CreateField("MacroNumber", dbLong, 4, dbAutoIncrField);
    td.CreateField("MacroName", dbText, 50);
    CDaoIndexFieldInfo f[] = {{"MacroNumber", FALSE}};
    CDaoIndexInfo ix;
    ix.m_strName = "IndexMacroNumber";
    ix.m_pFieldInfos = f;
    ix.m_nFields = 1;
    ix.m_bPrimary = TRUE;
    td.CreateIndex(ix);
    td.Append();
    CDaoRecordset rs(&db);
    rs.Open(&td);
    for (const char* name : {"one", "two"}) {
        rs.AddNew();
        // The number belongs to the engine, so setting it fails. The add stays open after that
        // refusal, and the name and Update that follow still work.
        EXPECT_EQ(DaoError([&] { rs.SetFieldValue(0, COleVariant(5L)); }), DAOERR_FIELD_NOT_UPDATABLE);
        rs.SetFieldValue(1, name);
        rs.Update();
    }
    rs.SetCurrentIndex("IndexMacroNumber");
    // The numbers start at 1 and go up by one, so the second name is found under 2.
    COleVariant k(2L);
    ASSERT_TRUE(rs.Seek("=", &k));
    EXPECT_EQ(Text(rs.GetFieldValue(1)), "two");
}

TEST_F(RecordsetTest, RecordCountFollowsEveryChange) {
    Fill();
    EXPECT_EQ(rs.GetRecordCount(), 5);
    // Asked twice with no change between, so that a count kept from the first call is tested too.
    EXPECT_EQ(rs.GetRecordCount(), 5);
    // A change through this recordset, and one through another connection of this process.
    AddWord(rs, "0000E0", "eel", 0, COleVariant(1L));
    EXPECT_EQ(rs.GetRecordCount(), 6);
    {
        // A second database object on the same file. The deletion must reach rs, which had no part
        // in it, and take the count from 6 to 5.
        CDaoDatabase other;
        other.Open(path.c_str());
        CDaoRecordset words(&other);
        words.Open(dbOpenTable, "Words");
        words.SetCurrentIndex("StenoIndex");
        COleVariant key("0000A1");
        ASSERT_TRUE(words.Seek("=", &key));
        words.Delete();
        words.Close();
    }
    EXPECT_EQ(rs.GetRecordCount(), 5);
    // A change committed by another program, straight to the file.
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
    // zebra is the row 0000D0, so one row goes. This connection is outside the layer, so the new
    // count can come from nowhere but the file.
    ASSERT_EQ(sqlite3_exec(raw, "DELETE FROM \"Words\" WHERE \"English\" = 'zebra'", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);
    EXPECT_EQ(rs.GetRecordCount(), 4);
    // A rolled-back addition counts as never made.
    db.m_pWorkspace->BeginTrans();
    // Inside its own transaction the count includes the row not yet committed: 5, and 4 again
    // after the rollback.
    AddWord(rs, "0000F0", "fox", 0, COleVariant(1L));
    EXPECT_EQ(rs.GetRecordCount(), 5);
    db.m_pWorkspace->Rollback();
    EXPECT_EQ(rs.GetRecordCount(), 4);
}

TEST_F(RecordsetTest, AbsolutePositionIsThePlaceInTheCurrentOrder) {
    // Equal keys (ignoring case), Nulls in a descending index, a page boundary or two.
    db.m_pWorkspace->BeginTrans();
    for (int i = 0; i < 300; ++i) {
        CString steno, english;
        // 7919 and 300 have no common factor, so the 300 keys are different and scattered.
        steno.Format("%06X", (i * 7919) % 300);
        // Odd rows get W and even rows w, with the number repeating after 23 rows: rows 0 and 23
        // have w00 and W00, equal without case but written differently.
        english.Format(i % 2 ? "W%02d" : "w%02d", i % 23);
        // Two rows out of three carry the flag, so the filtered dynaset below has 200 rows, and
        // its positions must count those rows and not the table's.
        AddWord(rs, steno, english, static_cast<short>(i % 3 ? 0x80 : 0),
                i % 7 == 0 ? COleVariant::Null() : COleVariant(static_cast<long>(i % 5)));
    }
    db.m_pWorkspace->CommitTrans();
    auto checkWalk = [](CDaoRecordset& set, const char* what) {
        // A mark is kept for each place, so marks[i] belongs to the row at position i.
        std::vector<COleVariant> marks;
        set.MoveFirst();
        for (long n = 0; !set.IsEOF(); ++n) {
            ASSERT_EQ(set.GetAbsolutePosition(), n) << what;
            marks.push_back(set.GetBookmark());
            set.MoveNext();
        }
        EXPECT_EQ(set.GetAbsolutePosition(), AFX_DAO_POS_UNKNOWN) << what;
        // A jump by bookmark lands on the same place.
        for (std::size_t i = 0; i < marks.size(); i += 37) {
            // Here the position must be found without the walk that led to the row, from the
            // bookmark alone.
            set.SetBookmark(marks[i]);
            EXPECT_EQ(set.GetAbsolutePosition(), static_cast<long>(i)) << what;
        }
    };
    for (const char* index : {"StenoIndex", "EnglishIndex", "TranCountIndex"}) {
        rs.SetCurrentIndex(index);
        checkWalk(rs, index);
    }
    CDaoRecordset dyn(&db);
    dyn.m_filter = CDaoFilter::BitsSet("Flags", 0x80);
    dyn.m_sort.Add("English", TRUE);
    dyn.Open(dbOpenDynaset, "Words");
    checkWalk(dyn, "marked, English descending");
}

TEST_F(RecordsetTest, AReadRunHoldsOneReadUntilAWriteOrATransactionOfItsOwn) {
    Fill();
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
    // Tries a write from the other connection and gives back SQLite's result. No busy handler is
    // set on it, so a locked file answers at once instead of waiting.
    auto otherWrites = [&] {
        return sqlite3_exec(raw, "UPDATE \"Words\" SET \"Flags\" = 1 WHERE \"Steno\" = '0000D0'", nullptr, nullptr,
                            nullptr);
    };
    // Gives the committed English text of a row, or an empty string when there is no such row. The
    // key is bound as a copy, so SQLite does not depend on the caller's pointer.
    auto otherReads = [&](const char* steno) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(raw, "SELECT \"English\" FROM \"Words\" WHERE \"Steno\" = ?", -1, &st, nullptr);
        sqlite3_bind_text(st, 1, steno, -1, SQLITE_TRANSIENT);
        std::string english = sqlite3_step(st) == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(st, 0)) : "";
        sqlite3_finalize(st);
        return english;
    };
    rs.SetCurrentIndex("StenoIndex");
    {
        // The run lasts as long as this object, but a write or a transaction below ends its hold
        // on the file earlier, while the object is still there.
        const CDaoReadRun run(&db);
        rs.MoveFirst();
        rs.MoveNext();
        // Between moves the file is still being read: another program reads, but cannot commit.
        EXPECT_EQ(otherReads("0000A1"), "cat");
        // The low byte is the plain result code; the mask drops the detail that extended codes
        // carry above it.
        EXPECT_EQ(otherWrites() & 0xFF, SQLITE_BUSY);
        // A write through the database ends the run: it is in the file at once.
        rs.Edit();
        rs.SetFieldValue("English", COleVariant("hound"));
        rs.Update();
        EXPECT_EQ(otherReads("0000A2"), "hound");
        // The object run still exists, but its read has ended, so the same statement that was busy
        // above now goes through.
        EXPECT_EQ(otherWrites(), SQLITE_OK);
        // Ending the run does not disturb the position: after the edited 0000A2 the walk goes on
        // to 0000B0.
        rs.MoveNext();
        EXPECT_EQ(Text(rs.GetFieldValue("Steno")), "0000B0");
    }
    {
        const CDaoReadRun run(&db);
        rs.MoveFirst();
        EXPECT_EQ(otherWrites() & 0xFF, SQLITE_BUSY);
        // So does a transaction: it commits as it would without the run.
        db.m_pWorkspace->BeginTrans();
        AddWord(rs, "0000E0", "eel");
        db.m_pWorkspace->CommitTrans();
        EXPECT_EQ(otherReads("0000E0"), "eel");
        EXPECT_EQ(otherWrites(), SQLITE_OK);
    }
    // After the run the other program writes as before.
    {
        // This run has reads alone, with no write to end it early, so the check after the block
        // shows that leaving the scope lets the file go.
        const CDaoReadRun run(&db);
        rs.MoveFirst();
    }
    EXPECT_EQ(otherWrites(), SQLITE_OK);
    sqlite3_close(raw);
}

TEST_F(RecordsetTest, AReadRunLetsAWriterThatWaitsForTheFileCommitBetweenFetches) {
    db.m_pWorkspace->BeginTrans();
    for (int i = 0; i < 2000; ++i) {
        char steno[8];
        // One zero and five hex digits give six characters, which fit the buffer of eight with the
        // ending null. All these keys start with 0 and so sort before FFFFF0, the key the writer
        // adds.
        std::snprintf(steno, sizeof steno, "0%05X", i);
        AddWord(rs, steno, "w", 0, COleVariant(0L));
    }
    db.m_pWorkspace->CommitTrans();
    rs.SetCurrentIndex("StenoIndex");
    const CDaoReadRun run(&db);
    rs.MoveFirst();  // the run holds the file's read from here
    // Another program's write, waiting for the file as the layer's own writers do (about a second).
    std::atomic<int> result{-1};
    // The thread opens its own connection to the file, and so meets the walk's lock as a separate
    // program would.
    std::thread writer([&] {
        sqlite3* raw = nullptr;
        sqlite3_open(path.c_str(), &raw);
        // SQLite calls the handler with the number of earlier calls for the same wait. 100 sleeps
        // of 10 ms make about a second, and then the 0 gives up with a busy result. The plus turns
        // the lambda into the plain function pointer that SQLite takes.
        sqlite3_busy_handler(
            raw,
            +[](void*, int n) -> int {
                if (n >= 100) return 0;
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                return 1;
            },
            nullptr);
        result = sqlite3_exec(raw, "INSERT INTO \"Words\"(\"Steno\", \"English\") VALUES('FFFFF0', 'last')", nullptr,
                              nullptr, nullptr);
        sqlite3_close(raw);
    });
    // The walk goes on (round and round) while the writer waits; it ends once the writer has
    // committed or given up.
    while (result.load() == -1) {
        // MoveNext fails past the end, so the walk starts again from the first row before it steps
        // on.
        if (rs.IsEOF()) rs.MoveFirst();
        rs.MoveNext();
    }
    // Once joined, the writer has also closed its connection, and the result is final.
    writer.join();
    EXPECT_EQ(result.load(), SQLITE_OK) << "the writer could not commit during the walk";
    // From its place the walk reads the file as committed since: the new row is its last.
    CString last;
    for (; !rs.IsEOF(); rs.MoveNext()) last = Text(rs.GetFieldValue("Steno"));
    EXPECT_EQ(last, "FFFFF0");
    // The run counts the commits of others that it noticed; the writer's insert must be among
    // them.
    EXPECT_GE(run.GetOtherWrites(), 1u);
}

TEST_F(RecordsetTest, AWalkOfSomeFieldsGivesEveryFieldAsAWholeWalkDoes) {
    // More rows than one read takes, so that the walk reads several times.
    for (int i = 0; i < 150; ++i) {
        char steno[8], english[8];
        std::snprintf(steno, sizeof steno, "00%04X", i);
        // English falls from w149 to w000 while Steno and TranCount rise with i, so the descending
        // TranCount order is the Steno order reversed and mixed-up rows or fields are easy to see.
        std::snprintf(english, sizeof english, "w%03d", 149 - i);
        AddWord(rs, steno, english, static_cast<short>(i % 3), COleVariant(static_cast<long>(i)));
    }
    // Puts all four fields of each row into one string, so two walks are equal exactly when every
    // field of every row is.
    auto walk = [&] {
        std::vector<std::string> rows;
        for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext()) {
            rows.push_back(std::string(Text(rs.GetFieldValue("Steno")).GetString()) + " " +
                           Text(rs.GetFieldValue("English")).GetString() + " " +
                           std::to_string(rs.GetFieldValue("Flags").iVal) + " " +
                           std::to_string(rs.GetFieldValue("TranCount").lVal));
        }
        return rows;
    };
    rs.SetCurrentIndex("StenoIndex");
    // Taken before the fields are limited, this is the measure for the walk that follows.
    const std::vector<std::string> whole = walk();
    ASSERT_EQ(whole.size(), 150u);
    // Fields go by number: 0 is Steno and 1 is English.
    rs.SetFieldsToRead({0, 1});
    // Flags and TranCount are not read with the rows: asked for, they come from the file.
    EXPECT_EQ(walk(), whole);
    // A value held stays as it was when a field not read is asked for.
    rs.MoveFirst();
    // Held as a reference on purpose: fetching TranCount for the same row in the next line must
    // not change or move the value it refers to.
    const COleVariant& english = rs.GetFieldValueRef(1);
    EXPECT_EQ(rs.GetFieldValue("TranCount").lVal, 0);
    EXPECT_EQ(Text(english), "w149");
    // An edit of a row read without some of its fields keeps them.
    rs.MoveNext();
    // This is row 1, with 1 in both Flags and TranCount. Neither was read with the row, and the
    // update must not write them as Null or zero.
    rs.Edit();
    rs.SetFieldValue("English", "changed");
    rs.Update();
    // In another order (of a field not asked for) the walk is right too.
    rs.SetCurrentIndex("TranCountIndex");
    std::vector<std::string> byCount = walk();
    ASSERT_EQ(byCount.size(), 150u);
    // Row 149 has the highest count and comes first: 149 is 95 in hex, its text is w000, and 149 %
    // 3 gives the flag 2.
    EXPECT_EQ(byCount.front(), "000095 w000 2 149");
    EXPECT_EQ(byCount.back(), "000000 w149 0 0");
    // The last row but one is row 1, with the new text and its old Flags and TranCount.
    EXPECT_EQ(byCount[148], "000001 changed 1 1");
    // An empty list ends the limit; the rows must be the same as those gathered with it.
    rs.SetFieldsToRead({});
    EXPECT_EQ(walk(), byCount);
}
