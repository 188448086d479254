/*
 * Tests how CDictRecord adds, merges, edits, finds and counts entries on a real file. AddEntry
 * looks for the outline first; what happens to an existing entry depends on the action passed or,
 * for dupAsk with different text or flags, on the next scripted answer. Editing, marking and
 * reading work on the current record, so the tests place it with a search before they call them.
 * The entry and marked totals are kept up to date by these calls after CountEntries has set them.
 */
#include "dict_fixture.h"

#include "afx/ui_service.h"

namespace {

using DictRecordTest = DictTest;

TEST_F(DictRecordTest, NewEntriesAreAddedUnmarkedAndCounted) {
    auto& rs = Records();
    // Sets the running totals from the table; the later changes to them are checked against this
    // start.
    rs.CountEntries();
    EXPECT_EQ(rs.GetEntryCount(), 0);
    EXPECT_EQ(Add("KAT", "cat", 0x2080), 1);
    EXPECT_EQ(rs.GetEntryCount(), 1);
    EXPECT_EQ(rs.GetMarkedCount(), 0);
    ASSERT_EQ(rs.FindSteno(Steno("KAT")), srchExact);
    // 0x2080 went in with the Marked bit, 0x80, set. Adding strips it, so 0x2000 is stored and the
    // marked count stays 0.
    EXPECT_EQ(rs.GetFlags().GetUShort(), 0x2000);
    EXPECT_EQ(rs.GetEnglish(), "cat");
    EXPECT_EQ(rs.GetDate(), Day(2024, 5, 17));
    EXPECT_EQ(rs.GetDateCreated(), Day(2024, 5, 17));
    EXPECT_EQ(rs.GetTranCount(), 0);
    EXPECT_EQ(rs.GetTranslatedDate().GetTime(), -1);  // never translated
    EXPECT_EQ(rs.GetSteno().GetStrRtf(0), "KA-T");
    EXPECT_EQ(rs.ReplacedExactDuplicate(), 0);
    EXPECT_TRUE(rs.asked.empty());
}

TEST_F(DictRecordTest, OutlineKeysAreSixHexCharactersAStroke) {
    auto& rs = Records();
    CSteno two = Steno("KAT/TKOG");
    EXPECT_EQ(Records().AddEntry(two, "catalogue", 0, Day(2024, 1, 1), dupAsk, 0, Day(2024, 1, 1)), 1);
    CSteno withEmpty = Steno("PHOUS");
    // The outline now has two strokes but its key is still six characters long, so it is found as
    // plain PHOUS.
    withEmpty.Append(CStroke());  // a stroke without keys adds nothing to the key
    EXPECT_EQ(rs.AddEntry(withEmpty, "mouse", 0, Day(2024, 1, 1), dupAsk, 0, Day(2024, 1, 1)), 1);
    ASSERT_EQ(rs.FindSteno(Steno("PHOUS")), srchExact);
    EXPECT_EQ(rs.GetFieldValue(CDictRecord::colSteno).GetString().GetLength(), 6);
    ASSERT_EQ(rs.FindSteno(two), srchExact);
    const CString key = rs.GetFieldValue(CDictRecord::colSteno).GetString();
    EXPECT_EQ(key, two.GetStrHex());
    // Two strokes at six characters each.
    EXPECT_EQ(key.GetLength(), 12);
}

// The stored entry is "cat" of 17 May 2024 in each row, and a second entry with the same outline
// is added with the given action. The row lists the return value, the text left behind, the
// exact-duplicate flag and the number of entries.
TEST_F(DictRecordTest, DuplicateActions) {
    CScriptedUI ui;
    CUIScope scope(&ui);
    const CTime32 earlier = Day(2020, 1, 1), later = Day(2025, 1, 1);
    struct Case {
        const char* what;
        int action;
        const char* text;
        CTime32 date;
        int result;
        const char* stored;
        int exact;
        long entries;
    } cases[] = {
        {"same text and flags, later day: replaced", dupAsk, "cat", later, 1, "cat", 1, 1},
        {"same text and flags, earlier day: kept", dupAsk, "cat", earlier, 1, "cat", 0, 1},
        {"conflict", dupConflict, "kat", later, 1, "[cat|kat]", 0, 1},
        {"conflict with the same text: by date", dupConflict, "cat", later, 1, "cat", 1, 1},
        {"replace", dupReplace, "kat", later, 1, "kat", 0, 1},
        {"keep", dupKeep, "kat", later, 1, "cat", 0, 1},
        {"delete old", dupDeleteOld, "kat", later, 0, "<none>", 0, 0},
        {"cancel", dupCancel, "kat", later, 0, "cat", 0, 1},
        {"no such action", 9, "kat", later, 0, "cat", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto& rs = Records();
        // Emptying the table gives each row the same start, whatever the row before it left.
        while (Count() > 0) {
            rs.MoveFirst();
            rs.Delete();
        }
        ASSERT_EQ(Add("KAT", "cat", 0, Day(2024, 5, 17)), 1);
        EXPECT_EQ(Add("KAT", c.text, 0, c.date, c.action), c.result);
        // Set where text and flags were equal and the new day was later. The earlier day also
        // returns 1, but leaves the flag at 0.
        EXPECT_EQ(rs.ReplacedExactDuplicate(), c.exact);
        EXPECT_EQ(TextOf("KAT"), c.stored);
        EXPECT_EQ(Count(), c.entries);
        // The two rows with dupAsk have equal text and flags, so the date settles them without a
        // question; the other rows name their action.
        EXPECT_TRUE(rs.asked.empty());
        // TextOf has just placed the record on KAT. The check covers the earlier-day row too: its
        // date is expected to be 1 January 2020 afterwards.
        if (c.stored == CString("cat") && c.result == 1) {
            EXPECT_EQ(rs.GetDate(), c.date);  // keep writes the new day too
        }
    }
    // Deleting, cancelling and even the unknown action 9 return 0 without a message, so 0 alone
    // does not mean that an error was shown.
    EXPECT_TRUE(ui.Messages().empty());
}

TEST_F(DictRecordTest, ConflictChoicesAreNotAddedTwiceAndCountWithActionSix) {
    auto& rs = Records();
    ASSERT_EQ(Add("KAT", "cat"), 1);
    EXPECT_EQ(Add("KAT", "kat", 0, Day(2024, 5, 18), dupConflict), 1);
    EXPECT_EQ(TextOf("KAT"), "[cat|kat]");
    EXPECT_EQ(Add("KAT", "KAT", 0, Day(2024, 5, 19), dupConflict), 1);  // a choice already, ignoring case
    // A text that is already among the choices is treated as an exact duplicate: the choices stay
    // as they are and the date moves on.
    EXPECT_EQ(rs.ReplacedExactDuplicate(), 1);
    EXPECT_EQ(TextOf("KAT"), "[cat|kat]");
    EXPECT_EQ(rs.GetDate(), Day(2024, 5, 19));
    EXPECT_EQ(rs.GetTranCount(), 0);
    EXPECT_EQ(Add("KAT", "kat", 0, Day(2024, 5, 20), dupCount), 1);
    EXPECT_EQ(TextOf("KAT"), "[cat|kat]");
    // dupCount raises the count when the text is already a choice.
    EXPECT_EQ(rs.GetTranCount(), 1);
    EXPECT_EQ(Add("KAT", "cot", 0, Day(2024, 5, 21), dupCount), 1);
    EXPECT_EQ(TextOf("KAT"), "[cat|kat|cot]");
    // "cot" was new, so it was added as a third choice and the count stayed at 1.
    EXPECT_EQ(rs.GetTranCount(), 1);
}

TEST_F(DictRecordTest, DifferentTextAsksAndTheAnswerDecides) {
    auto& rs = Records();
    ASSERT_EQ(Add("KAT", "cat"), 1);
    // Answers are used up in order: the first duplicate is cancelled, the second replaces.
    rs.answers = {dupCancel, dupReplace};
    EXPECT_EQ(Add("KAT", "kat"), 0);
    EXPECT_EQ(TextOf("KAT"), "cat");
    EXPECT_EQ(Add("KAT", "kat"), 1);
    EXPECT_EQ(TextOf("KAT"), "kat");
    ASSERT_EQ(rs.asked.size(), 2u);
    EXPECT_EQ(rs.asked[0], "KA-T:cat>kat");
    // Same text but other flags asks too.
    rs.answers = {dupKeep};
    // Keep returns 1 like a successful add, but the stored flags stay 0.
    EXPECT_EQ(Add("KAT", "kat", 0x2000), 1);
    EXPECT_EQ(rs.asked.size(), 3u);
    EXPECT_EQ(rs.GetFlags().GetUShort(), 0);
    // In edit mode a duplicate is replaced without asking.
    rs.m_bEditMode = 1;
    EXPECT_EQ(Add("KAT", "kit", 0x2000), 1);
    // Still three questions, so edit mode decided this one alone, although dupAsk was passed and
    // both text and flags differ.
    EXPECT_EQ(rs.asked.size(), 3u);
    EXPECT_EQ(TextOf("KAT"), "kit");
    EXPECT_EQ(rs.GetFlags().GetUShort(), 0x2000);
}

TEST_F(DictRecordTest, ReplacingAMarkedEntryTakesItOffTheMarkedCount) {
    auto& rs = Records();
    ASSERT_EQ(Add("KAT", "cat"), 1);
    ASSERT_EQ(Add("TKOG", "dog"), 1);
    ASSERT_EQ(rs.FindSteno(Steno("KAT")), srchExact);
    EXPECT_EQ(rs.EditMarked(1), 1);
    rs.CountEntries();
    EXPECT_EQ(rs.GetMarkedCount(), 1);
    // CountEntries may have moved the record, so the entry is looked up again before it is marked.
    ASSERT_EQ(rs.FindSteno(Steno("KAT")), srchExact);
    EXPECT_EQ(rs.EditMarked(1), 1);  // marked again: the count stays
    EXPECT_EQ(rs.GetMarkedCount(), 1);
    EXPECT_EQ(Add("KAT", "kat", 0, Day(2025, 1, 1), dupReplace), 1);
    // The marked entry was overwritten by an unmarked one, so the total goes from 1 to 0 while the
    // number of entries stays at 2.
    EXPECT_EQ(rs.GetMarkedCount(), 0);
    EXPECT_EQ(rs.IsMarked(), 0);
    EXPECT_EQ(rs.GetEntryCount(), 2);
    ASSERT_EQ(rs.FindSteno(Steno("TKOG")), srchExact);
    EXPECT_EQ(rs.EditMarked(1), 1);
    EXPECT_EQ(Add("TKOG", "dog", 0x80, Day(2025, 1, 1), dupReplace), 1);  // the new entry is unmarked
    EXPECT_EQ(rs.GetMarkedCount(), 0);
    ASSERT_EQ(rs.FindSteno(Steno("TKOG")), srchExact);
    // Unmarking an entry that is not marked must not take the total below zero.
    EXPECT_EQ(rs.EditMarked(0), 1);
    EXPECT_EQ(rs.GetMarkedCount(), 0);
}

TEST_F(DictRecordTest, DuplicateHandlingKeepsTheCurrentIndex) {
    auto& rs = Records();
    ASSERT_EQ(Add("KAT", "cat"), 1);
    // Duplicates are looked up by outline. AddEntry therefore has to put this index back, or a
    // caller walking by text would go on in another order.
    rs.SetCurrentIndex(CDictRecord::m_strIndEnglish);
    EXPECT_EQ(Add("KAT", "kat", 0, Day(2025, 1, 1), dupConflict), 1);
    EXPECT_EQ(rs.GetCurrentIndex(), CDictRecord::m_strIndEnglish);
    EXPECT_EQ(rs.FindSteno(Steno("KAT")), srchExact);
    EXPECT_EQ(rs.GetCurrentIndex(), CDictRecord::m_strIndSteno);  // FindSteno leaves its index current
}

TEST_F(DictRecordTest, FailuresAreReportedAndChangeNothing) {
    CScriptedUI ui;
    CUIScope scope(&ui);
    auto& rs = Records();
    // An empty outline has an empty key, which the outline index does not take.
    EXPECT_EQ(rs.AddEntry(CSteno(), "nothing", 0, Day(2024, 1, 1), dupAsk, 0, Day(2024, 1, 1)), 0);
    // Just one message for the failed add, and no row is left behind.
    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_EQ(Count(), 0);
    // Action 6 reports nothing.
    EXPECT_EQ(rs.AddEntry(CSteno(), "nothing", 0, Day(2024, 1, 1), dupCount, 0, Day(2024, 1, 1)), 0);
    EXPECT_EQ(ui.Messages().size(), 1u);

    // A conflict text that would not fit the column.
    const CString longText(static_cast<char>('a'), 200);
    ASSERT_EQ(Add("KAT", longText), 1);
    // The merged text would be "[", 200 letters, "|", 100 letters and "]", or 303 characters in a
    // column of 255.
    EXPECT_EQ(Add("KAT", CString('b', 100), 0, Day(2025, 1, 1), dupConflict), 0);
    EXPECT_EQ(ui.LastMessage(), "Dictionary error on duplicate action");
    EXPECT_EQ(TextOf("KAT"), longText);
    EXPECT_EQ(rs.GetDate(), Day(2024, 5, 17));
    // The failed update must cancel the pending edit, so that later calls do not find the
    // recordset still in edit mode.
    EXPECT_EQ(rs.GetEditMode(), dbEditNone);
    // The recordset goes on working.
    EXPECT_EQ(Add("TKOG", "dog"), 1);
}

TEST_F(DictRecordTest, FindStenoAndFindEnglish) {
    auto& rs = Records();
    ASSERT_EQ(Add("KAT/TKOG", "catalogue"), 1);
    ASSERT_EQ(Add("TKOG", "dog"), 1);
    ASSERT_EQ(Add("PHOUS", "mouse"), 1);
    EXPECT_EQ(rs.FindSteno(Steno("KAT/TKOG")), srchExact);
    // The six-character key of KAT is the beginning of the twelve-character key of KAT/TKOG. The
    // search stops on that longer entry, so its text can be read.
    EXPECT_EQ(rs.FindSteno(Steno("KAT")), srchPartial);  // only the start of a longer outline
    EXPECT_EQ(rs.GetEnglish(), "catalogue");
    CSteno last;
    last.Append(CStroke());
    // All 24 bits set gives the key FFFFFF, which sorts after the keys stored here, so there is no
    // next record to look at.
    last[0].SetUINT(0xFFFFFF);
    EXPECT_EQ(rs.FindSteno(last), srchNotFound);  // greater than every key
    EXPECT_EQ(rs.FindSteno(Steno("KA")), srchNotFound);  // the next key does not begin with it

    rs.SetCurrentIndex(CDictRecord::m_strIndEnglish);
    EXPECT_EQ(rs.FindEnglish("DOG"), srchExact);  // without case
    EXPECT_EQ(rs.GetEnglish(), "dog");
    // No exact match, so the record is left on the next greater text. That differs from
    // srchNotFound, which "zebra" gets because nothing follows it.
    EXPECT_EQ(rs.FindEnglish("elephant"), srchNext);  // between dog and mouse
    EXPECT_EQ(rs.GetEnglish(), "mouse");
    EXPECT_EQ(rs.FindEnglish("zebra"), srchNotFound);
}

TEST_F(DictRecordTest, EditingOntoAnotherOutline) {
    auto& rs = Records();
    ASSERT_EQ(Add("KAT", "cat"), 1);
    ASSERT_EQ(Add("KA*T", "kat"), 1);
    rs.CountEntries();
    // Create conflict: one entry with the new outline and both texts.
    ASSERT_EQ(rs.FindSteno(Steno("KA*T")), srchExact);
    rs.answers = {dupConflict};
    // EditEntry changes the current record, KA*T, and finds KAT already taken. The merge leaves
    // one row, with the text of the entry that held the outline first.
    EXPECT_EQ(rs.EditEntry(Steno("KAT"), "kat", CTranFlags(0x80), Day(2025, 2, 3), dupAsk), 1);
    EXPECT_EQ(Count(), 1);
    EXPECT_EQ(rs.GetEntryCount(), 1);
    EXPECT_EQ(rs.GetMarkedCount(), 1);  // edited entries keep the given Marked bit
    EXPECT_EQ(TextOf("KAT"), "[cat|kat]");
    EXPECT_EQ(rs.GetDate(), Day(2025, 2, 3));

    // Keep and cancel change nothing; replace takes the other entry's place.
    ASSERT_EQ(Add("TKOG", "dog"), 1);
    for (int action : {dupKeep, dupCancel}) {
        // Placed again in each round, because TextOf and EditEntry may have moved the record.
        ASSERT_EQ(rs.FindSteno(Steno("TKOG")), srchExact);
        // Here keep returns 0, unlike in AddEntry: the edit is not carried out and TKOG keeps its
        // outline.
        EXPECT_EQ(rs.EditEntry(Steno("KAT"), "dog", 0, Day(2025, 2, 4), action), 0);
        EXPECT_EQ(TextOf("TKOG"), "dog");
        EXPECT_EQ(Count(), 2);
    }
    ASSERT_EQ(rs.FindSteno(Steno("TKOG")), srchExact);
    EXPECT_EQ(rs.EditEntry(Steno("KAT"), "doggy", 0, Day(2025, 2, 4), dupReplace), 1);
    EXPECT_EQ(TextOf("KAT"), "doggy");
    EXPECT_EQ(TextOf("TKOG"), "<none>");
    // The merged KAT entry was the marked one. Replacing it removes it from both totals, and the
    // edited entry comes in with flags 0.
    EXPECT_EQ(rs.GetMarkedCount(), 0);
    EXPECT_EQ(rs.GetEntryCount(), 1);
}

TEST_F(DictRecordTest, AFailedMergeKeepsBothEntries) {
    CScriptedUI ui;
    CUIScope scope(&ui);
    auto& rs = Records();
    ASSERT_EQ(Add("KAT", CString('a', 200)), 1);
    ASSERT_EQ(Add("TKOG", CString('b', 100)), 1);
    rs.CountEntries();
    ASSERT_EQ(rs.FindSteno(Steno("TKOG")), srchExact);
    // The merged text is too long for the column: the other entry must not be lost.
    EXPECT_EQ(rs.EditEntry(Steno("KAT"), CString('b', 100), 0, Day(2025, 1, 1), dupConflict), 0);
    EXPECT_EQ(ui.LastMessage(), "Dictionary error on duplicate action");
    EXPECT_EQ(TextOf("KAT"), CString('a', 200));
    EXPECT_EQ(TextOf("TKOG"), CString('b', 100));
    EXPECT_EQ(Count(), 2);
    // The totals must not change either, as both rows are still there.
    EXPECT_EQ(rs.GetEntryCount(), 2);
}

TEST_F(DictRecordTest, EntryNumberIsFoundAgainByWalking) {
    auto& rs = Records();
    for (const char* s : {"TKOG", "KAT", "PHOUS", "HORS"}) ASSERT_EQ(Add(s, s), 1);
    rs.CountEntries();
    ASSERT_EQ(rs.FindSteno(Steno("PHOUS")), srchExact);
    // The number is not compared with a fixed value. It counts from zero in the current order:
    // that many steps from the first record must lead back to the entry.
    const long n = rs.GetEntryNumber(1);
    rs.MoveFirst();
    for (long i = 0; i < n; ++i) rs.MoveNext();
    EXPECT_EQ(rs.GetSteno().GetStrRtf(0), "PHO-US");
    EXPECT_EQ(rs.GetEntryNumber(0), n);
}

TEST_F(DictRecordTest, SubRecordsChooseEntriesByPredicate) {
    auto& rs = Records();
    ASSERT_EQ(Add("KAT", "cat"), 1);
    ASSERT_EQ(Add("TKOG", "dog", 0x2000), 1);
    ASSERT_EQ(Add("PHOUS", "mouse"), 1);
    // An empty filter selects all entries. The caller owns the returned recordset, hence the
    // unique_ptr.
    std::unique_ptr<CDictRecord> all(rs.GetSubRecord(CDaoFilter()));
    EXPECT_EQ(all->GetType(), dbOpenDynaset);
    EXPECT_EQ(all->GetRecordCount(), 3);
    // The wildcard is the asterisk. "dog" and "mouse" contain an o, "cat" does not, so two rows
    // are expected.
    std::unique_ptr<CDictRecord> some(rs.GetSubRecord(CDaoFilter::Like("English", "*o*")));
    int n = 0;
    for (; !some->IsEOF(); some->MoveNext()) {
        EXPECT_NE(some->GetEnglish().Find('o'), -1);
        ++n;
    }
    EXPECT_EQ(n, 2);
    // Text that looks like SQL is only a value.
    std::unique_ptr<CDictRecord> none(rs.GetSubRecord(CDaoFilter::Equal("English", "x' OR '1'='1")));
    EXPECT_TRUE(none->IsEOF());
    // Selects rows that have the given bits set; of the three, dog alone was added with 0x2000.
    std::unique_ptr<CDictRecord> flagged(rs.GetSubRecord(CDaoFilter::BitsSet("Flags", 0x2000)));
    ASSERT_FALSE(flagged->IsEOF());
    EXPECT_EQ(flagged->GetEnglish(), "dog");
    // A column the table does not have is an error and not an empty result.
    EXPECT_THROW(rs.GetSubRecord(CDaoFilter::Equal("Nothing", "x")), CDaoException);
}

TEST_F(DictRecordTest, Sten8000Text) {
    auto& rs = Records();
    const struct {
        const char* text;
        unsigned short flags;
        // A std::string because some results contain zero bytes, for which the length is given
        // explicitly. The second row splits its literal so that the letters b and c are not read
        // as further digits of the hex escapes.
        std::string bytes;
    } cases[] = {
        {"{Q}", 0x8000 | 0x2000, std::string("\x15\x16\x01\x0F\x00", 5)},
        {"a<b>c^d", 0, "a\x1E" "b\x13" "c d"},
        {"{A}{C}{X}{", 0x4000, std::string("\x16\x00\x16\x02{X}{\x15", 9)},
    };
    const char* outlines[] = {"KAT", "TKOG", "PHOUS"};
    int i = 0;
    for (const auto& c : cases) {
        const char* steno = outlines[i++];
        ASSERT_EQ(rs.AddEntry(Steno(steno), c.text, c.flags, Day(2024, 1, 1), dupAsk, 0, Day(2024, 1, 1)), 1);
        ASSERT_EQ(rs.FindSteno(Steno(steno)), srchExact);
        EXPECT_EQ(rs.GetSten8000English().str(), c.bytes) << c.text;
    }
}

TEST_F(DictRecordTest, DatesAndCountsRoundTrip) {
    auto& rs = Records();
    const CTime32 created = CTime32(2001, 2, 3, 4, 5, 6, -1), translated = CTime32(2002, 3, 4, 5, 6, 7, -1);
    // The optional last argument is the translated time. Here it and the creation time carry a
    // time of day, which has to survive.
    ASSERT_EQ(rs.AddEntry(Steno("KAT"), "cat", 0, Day(2024, 5, 17), dupAsk, 7, created, translated), 1);
    ASSERT_EQ(rs.FindSteno(Steno("KAT")), srchExact);
    EXPECT_EQ(rs.GetTranCount(), 7);
    EXPECT_EQ(rs.GetDateCreated(), created);
    EXPECT_EQ(rs.GetTranslatedDate(), translated);
    rs.Edit();
    // SetDate fills two columns: the packed one keeps just the day, while the last-edited one
    // keeps 13:14:15 as well.
    rs.SetDate(CTime32(2024, 6, 1, 13, 14, 15, -1));
    rs.Update();
    EXPECT_EQ(rs.GetDate(), Day(2024, 6, 1));
    EXPECT_EQ(rs.GetDateUpdated(), CTime32(2024, 6, 1, 13, 14, 15, -1));

    // A copy of an entry from another recordset is dated now and keeps count and creation day.
    CDictionary other;
    other.Create((m_dir + "/Other.dct").c_str());
    CDictRecord* to = other.OpenDictRecord(dbOpenTable);
    // Taken before the copy, so the new entry's edit time cannot be earlier if it was really dated
    // at the moment of copying.
    const CTime32 before = CTime32::GetTickCount();
    // Copies the record rs stands on, which is still KAT after the update above.
    EXPECT_EQ(to->AddEntry(&rs, dupAsk), 1);
    ASSERT_EQ(to->FindSteno(Steno("KAT")), srchExact);
    EXPECT_EQ(to->GetTranCount(), 7);
    EXPECT_EQ(to->GetDateCreated(), created);
    EXPECT_GE(to->GetDateUpdated().GetTime(), before.GetTime());
    // The translated time is not carried over, although the source has one.
    EXPECT_EQ(to->GetTranslatedDate().GetTime(), -1);
    other.CloseDictRecord(to);
}

}  // namespace
