/*
 * Checks what CDictionary writes to its file and what it gives back: table layouts, properties,
 * password protection and dates packed into 16 bits. Tables are made when a recordset or property
 * first needs them, so the schema test opens each kind once before it looks at the layout. Several
 * tests write through one database object and read through another, so the answer has to come from
 * the file and not from cached state. Two tests go around CDictionary, one to define an older
 * four-column table and one to insert damaged rows with plain SQLite calls.
 */
#include "dict_fixture.h"

#include "database/ConflictResRec.h"
#include "database/DictTables.h"
#include "settings/TessalyData.h"

#include <sqlite3.h>
#include <unistd.h>

#include <vector>

namespace {

// An index as a test expects it. The bool beside each column name is true for a descending column,
// and the order of the pairs is the column order inside the index.
struct IndexExpect {
    const char* name;
    std::vector<std::pair<const char*, bool>> fields;
    bool primary, unique, required, ignoreNulls;
};

// Compares by position, so the order in which indexes were defined counts as well as their
// content. An ASSERT here leaves just this helper; the calling test carries on with its next
// statement.
void ExpectIndexes(const CDaoTableDef& td, const std::vector<IndexExpect>& want) {
    // The count must match before the loop starts, since the loop asks the table for one index for
    // each wanted element.
    ASSERT_EQ(td.GetIndexCount(), static_cast<short>(want.size()));
    for (std::size_t i = 0; i < want.size(); ++i) {
        CDaoIndexInfo info;
        td.GetIndexInfo(static_cast<int>(i), info);
        SCOPED_TRACE(want[i].name);
        EXPECT_EQ(info.m_strName, want[i].name);
        // Stops before m_pFieldInfos is read past the number of columns the index really has.
        ASSERT_EQ(info.m_nFields, static_cast<short>(want[i].fields.size()));
        for (std::size_t f = 0; f < want[i].fields.size(); ++f) {
            EXPECT_EQ(info.m_pFieldInfos[f].m_strName, want[i].fields[f].first);
            EXPECT_EQ(info.m_pFieldInfos[f].m_bDescending != FALSE, want[i].fields[f].second);
        }
        EXPECT_EQ(info.m_bPrimary != FALSE, want[i].primary);
        EXPECT_EQ(info.m_bUnique != FALSE, want[i].unique);
        EXPECT_EQ(info.m_bRequired != FALSE, want[i].required);
        EXPECT_EQ(info.m_bIgnoreNulls != FALSE, want[i].ignoreNulls);
        // Clustered and foreign are expected to be off for each index passed in, which is why
        // IndexExpect has no member for them.
        EXPECT_FALSE(info.m_bClustered);
        EXPECT_FALSE(info.m_bForeign);
    }
}

// Each tuple is name, type and size in bytes or characters, as in {"Flags", dbInteger, 2}. Columns
// are compared in table order.
void ExpectFields(const CDaoTableDef& td, const std::vector<std::tuple<const char*, short, long>>& want) {
    ASSERT_EQ(td.GetFieldCount(), static_cast<short>(want.size()));
    for (std::size_t i = 0; i < want.size(); ++i) {
        CDaoFieldInfo info;
        td.GetFieldInfo(static_cast<int>(i), info);
        EXPECT_EQ(info.m_strName, std::get<0>(want[i]));
        EXPECT_EQ(info.m_nType, std::get<1>(want[i]));
        EXPECT_EQ(info.m_lSize, std::get<2>(want[i]));
        // No column may have attributes, be required or admit zero-length text. A missing value is
        // therefore legal at column level; the indexes marked required are what keep keys present.
        EXPECT_EQ(info.m_lAttributes, 0);
        EXPECT_FALSE(info.m_bRequired);
        EXPECT_FALSE(info.m_bAllowZeroLength);
    }
}

TEST(DictDatabase, FirstRecordsetsCreateTheTablesAsDefined) {
    const std::string path = tesstest::NewDir("schema") + "/Main.dct";
    {
        CDictionary db;
        db.Create(path.c_str());
        // This first opening is what makes the Dictionary table in the new file; the property and
        // conflict recordsets below do the same for theirs.
        CDictRecord* rs = db.OpenDictRecord(dbOpenTable);
        EXPECT_EQ(db.m_nOpenDictRecords, 1);
        EXPECT_EQ(rs->GetCurrentIndex(), CDictRecord::m_strIndSteno);
        db.CloseDictRecord(rs);
        // CloseDictRecord takes the pointer by reference and clears it, so the caller is not left
        // with a stale one. The open count goes from 1 back to 0.
        EXPECT_EQ(rs, nullptr);
        EXPECT_EQ(db.m_nOpenDictRecords, 0);
        CPropRecord* props = db.OpenPropRecord();
        EXPECT_EQ(props->GetCurrentIndex(), CPropRecord::m_strIndProperty);
        db.ClosePropRecord(props);
        CKRConflictResRec* rules = db.OpenConflictResRec(dbOpenTable);
        EXPECT_EQ(rules->GetCurrentIndex(), CKRConflictResRec::m_strIndexSteno);
        db.CloseConflictResRec(rules);
        // Closed before the file is opened a second time, so that the checks below see what was
        // stored.
        db.Close();
    }
    // Read back through the layer from the file alone.
    CDaoDatabase db;
    db.Open(path.c_str());
    CDaoTableDef dict(&db);
    dict.Open("Dictionary");
    ExpectFields(dict, {{"Steno", dbText, 255},
                        {"English", dbText, 255},
                        {"Flags", dbInteger, 2},
                        {"Date", dbInteger, 2},
                        {"TranCount", dbLong, 4},
                        {"LastEditedDate", dbDate, 8},
                        {"CreationDate", dbDate, 8},
                        {"TranslatedDate", dbDate, 8}});
    EXPECT_EQ(dict.GetAttributes(), 0);
    // The four trailing flags are primary, unique, required and ignore-nulls. StenoIndex allows
    // one row per outline, while the date and count indexes leave out rows whose values are null.
    // English is the second column in those, which orders rows with equal dates or counts by text.
    ExpectIndexes(dict, {{"StenoIndex", {{"Steno", false}}, true, true, true, false},
                         {"EnglishIndex", {{"English", false}}, false, false, false, false},
                         {"TranCountIndex", {{"TranCount", true}, {"English", false}}, false, false, false, true},
                         {"DateAscIndex", {{"LastEditedDate", false}, {"English", false}}, false, false, false, true},
                         {"DateDescIndex", {{"LastEditedDate", true}, {"English", false}}, false, false, false, true},
                         {"CreatedAscIndex", {{"CreationDate", false}, {"English", false}}, false, false, false, true},
                         {"CreatedDescIndex", {{"CreationDate", true}, {"English", false}}, false, false, false, true},
                         {"TranslatedAscIndex", {{"TranslatedDate", false}, {"English", false}}, false, false, false, true},
                         {"TranslatedDescIndex", {{"TranslatedDate", true}, {"English", false}}, false, false, false, true}});
    CDaoTableDef props(&db);
    props.Open("Properties");
    ExpectFields(props, {{"Property", dbText, 255}, {"Value", dbText, 255}});
    // PropertyIndex is not unique, so the file itself would accept two rows with the same name.
    // Keeping one row per name is up to SetProperty.
    ExpectIndexes(props, {{"PropertyIndex", {{"Property", false}}, false, false, true, false}});
    CDaoTableDef rules(&db);
    rules.Open("ConflictResolution");
    ExpectFields(rules, {{"Steno", dbText, 255},
                         {"Choice", dbInteger, 2},
                         {"English", dbText, 255},
                         {"Left Word", dbText, 50},
                         {"Right Word", dbText, 50},
                         {"Use Count", dbLong, 4},
                         {"Last Used", dbInteger, 2}});
    // The primary key spans four columns, so one outline may have several rows as long as the
    // choice or a neighbouring word differs. The other three indexes use fewer of these columns
    // and so cannot be unique.
    ExpectIndexes(rules,
                  {{"Steno", {{"Steno", false}, {"Choice", false}, {"Left Word", false}, {"Right Word", false}}, true, true, true, false},
                   {"Exact", {{"Steno", false}, {"Left Word", false}, {"Right Word", false}}, false, false, true, false},
                   {"LeftPartial", {{"Steno", false}, {"Left Word", false}}, false, false, true, false},
                   {"RightPartial", {{"Steno", false}, {"Right Word", false}}, false, false, true, false}});
}

// SQLite accepts a file of zero bytes as an empty database, so Open succeeds, and the table with
// its eight columns and nine indexes is made by OpenDictRecord.
TEST(DictDatabase, ZeroLengthFileOpensAsANewEmptyDictionary) {
    const std::string path = tesstest::NewDir("empty") + "/Empty.dct";
    tesstest::WriteFile(path, "");
    CDictionary db;
    db.Open(path.c_str());
    CDictRecord* rs = db.OpenDictRecord(dbOpenTable);
    EXPECT_TRUE(rs->IsEmpty());
    EXPECT_EQ(rs->GetFieldCount(), 8);
    EXPECT_EQ(rs->GetIndexCount(), 9);
    db.CloseDictRecord(rs);
    db.Close();
    // Creating the table must have reached the disk: the file had no bytes before and has some
    // now.
    EXPECT_GT(tesstest::ReadFile(path).size(), 0u);
}

TEST(DictDatabase, TableDefinitionsAreCachedPerOpeningAndFetchedAfreshAfterClose) {
    const std::string dir = tesstest::NewDir("cache");
    CDictionary db;
    db.Create((dir + "/a.dct").c_str());
    CPropRecord* p1 = db.OpenPropRecord();
    // The cached definition belongs to the database, not to a recordset, so the second opening
    // must find the same pointer.
    CDaoTableDef* cached = db.m_pPropTableDef;
    CPropRecord* p2 = db.OpenPropRecord();
    EXPECT_EQ(db.m_pPropTableDef, cached);
    db.ClosePropRecord(p1);
    db.ClosePropRecord(p2);
    // No dictionary recordset was opened here, so that definition was not fetched. Each table has
    // a cache entry of its own.
    EXPECT_EQ(db.m_pDictTableDef, nullptr);
    db.Close();
    // Close has to drop the cached definition, because it describes a table of the file being
    // closed. Keeping it would carry it over to the next file opened with this object.
    EXPECT_EQ(db.m_pPropTableDef, nullptr);
    EXPECT_FALSE(db.IsOpen());

    // Another file: its own tables, made on first use there.
    db.Create((dir + "/b.dct").c_str());
    db.SetProperty("Bookmark1", "b");
    EXPECT_EQ(db.GetProperty("Bookmark1", "none"), "b");
    // One table, Properties: setting a property made it, and nothing asked for the dictionary or
    // conflict tables.
    EXPECT_EQ(db.GetTableDefCount(), 1);
    db.Close();
    db.Open((dir + "/a.dct").c_str());
    // The value stored in b.dct must not show up here, so the lookup has to go to the table of
    // a.dct.
    EXPECT_EQ(db.GetProperty("Bookmark1", "none"), "none");
}

TEST(DictDatabase, PropertiesKeepOneRowPerNameInTheirTextForms) {
    const std::string dir = tesstest::NewDir("props");
    CDictionary db;
    db.Create((dir + "/p.dct").c_str());
    // Nothing has been stored yet, so the caller's default comes back.
    EXPECT_EQ(db.GetProperty("Bookmark1", "default"), "default");
    db.SetProperty("Bookmark1", "first");
    db.SetProperty("bookmark1", "second");  // names compare without case
    EXPECT_EQ(db.GetProperty("Bookmark1", ""), "second");
    CPropRecord* rs = db.OpenPropRecord();
    // The second spelling of the name updated the first row instead of adding another.
    EXPECT_EQ(rs->GetRecordCount(), 1);
    db.ClosePropRecord(rs);

    db.SetProperty("Count", 42);
    // Numbers are stored as text, so a value set as an int can be read as a string.
    EXPECT_EQ(db.GetProperty("Count", ""), "42");
    db.SetProperty("Bookmark1", "");  // clears the value rather than keeping the old one
    // An empty value and a missing row are different: the row exists, so its empty text wins over
    // the default.
    EXPECT_EQ(db.GetProperty("Bookmark1", "default"), "");

    // The moment is 2 January 2003, 04:05:06 local time. Day and month differ, so the expected
    // text shows that the month is written first.
    const CTime32 noon = CTime32(2003, 1, 2, 4, 5, 6, -1);
    db.SetProperty("When", noon);
    EXPECT_EQ(db.GetProperty("When", ""), "01.02.2003 04:05:06");
    // The default of 7 seconds after the epoch differs from the stored times, which makes a
    // fallback easy to tell from a parsed value.
    EXPECT_EQ(db.GetProperty("When", CTime32(7)), noon);
    // Text is cut at dots, colons and spaces, and six pieces make a time. "1..2. 2003::4 5 6"
    // gives 1, 2, 2003, 4, 5 and 6, the same moment as the padded form. With three pieces or none,
    // the default is returned.
    const struct {
        const char* text;
        LONG expected;
    } times[] = {
        {"01.02.2003 04:05:06", noon.GetTime()},
        {"1..2. 2003::4 5 6", noon.GetTime()},  // runs of separators count as one
        {"01.02.2003", 7},                       // three pieces: the default
        {"", 7},
    };
    for (const auto& t : times) {
        db.SetProperty("Text", CString(t.text));
        EXPECT_EQ(db.GetProperty("Text", CTime32(7)).GetTime(), t.expected) << t.text;
    }
    // No row of this name exists, so the time overload falls back in the same way as the string
    // one.
    EXPECT_EQ(db.GetProperty("Never", CTime32(7)).GetTime(), 7);
}

TEST(DictDatabase, PropertyErrorsAreSwallowed) {
    const std::string path = tesstest::NewDir("props-ro") + "/p.dct";
    {
        CDictionary db;
        db.Create(path.c_str());
        db.SetProperty("Bookmark1", "kept");
    }
    CDictionary db;
    // The third argument opens the file read-only.
    db.Open(path.c_str(), FALSE, TRUE);
    db.SetProperty("Bookmark1", "changed");  // read-only: nothing stored, nothing thrown
    EXPECT_EQ(db.GetProperty("Bookmark1", ""), "kept");
    // The Property column holds 255 characters, so a name of 300 cannot be stored. Neither the
    // failed write nor the lookup may throw, and the lookup gives the default.
    db.SetProperty(CString('x', 300), "too long a name");
    EXPECT_EQ(db.GetProperty(CString('x', 300), "default"), "default");
}

TEST(DictDatabase, ShortNameIsTheFileName) {
    const std::string dir = tesstest::NewDir("short");
    CDictionary db;
    db.Create((dir + "/Main.dct").c_str());
    EXPECT_EQ(db.GetShortName(), "Main.dct");
    db.Close();
    // The file was created with a forward slash. The same file must be found through a backslash,
    // and the short name must be cut at either separator.
    db.Open((dir + "\\Main.dct").c_str());  // a path written with backslashes
    EXPECT_EQ(db.GetShortName(), "Main.dct");
    db.Close();
    // With a null buffer getcwd allocates the result itself, hence the free below. The working
    // directory belongs to the whole process, so it is put back for the tests that follow.
    char* cwd = getcwd(nullptr, 0);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    // A bare name has no separator to cut at and is its own short name.
    db.Open("Main.dct");
    EXPECT_EQ(db.GetShortName(), "Main.dct");
    EXPECT_EQ(chdir(cwd), 0);
    free(cwd);
}

TEST(DictDatabase, ProtectedFileNeedsTheConfiguredPassword) {
    const std::string dir = tesstest::NewDir("password");
    const std::string path = dir + "/Theory.dct";
    {
        CDaoDatabase maker;
        // The password becomes part of the file at creation, through the connect text added after
        // the language string.
        maker.Create(path.c_str(), CString(dbLangGeneral) + CDictionary::GetPasswordConnect());
    }
    CDictionary db;
    // Written as try and catch rather than EXPECT_THROW because both the code and the message of
    // the exception are examined.
    try {
        db.Open(path.c_str());
        FAIL() << "opened without the password";
    } catch (const CDaoException& e) {
        EXPECT_EQ(e.GetErrorCode(), DAOERR_BAD_PASSWORD);
        // Messages may end up on screen or in a log, so the password must not occur in them.
        EXPECT_EQ(e.GetErrorMessage().Find(CTessalyData().GetDictionaryPassword()), -1);
    }
    // A failed Open leaves the object closed and usable, as the next call shows by opening the
    // same file with it.
    EXPECT_FALSE(db.IsOpen());
    db.Open(path.c_str(), FALSE, FALSE, CDictionary::GetPasswordConnect());
    EXPECT_TRUE(db.IsOpen());
    // The connect string kept by the database carries no password.
    EXPECT_EQ(db.GetConnect().Find(CTessalyData().GetDictionaryPassword()), -1);
    db.Close();

    // The password is the setting's: another value no longer opens the file.
    CTessalyData().SetDictionaryPassword("Elsewhere");
    // The connect text is built from the setting at the time of the call, so it now carries the
    // changed value and the file refuses it.
    EXPECT_THROW(db.Open(path.c_str(), FALSE, FALSE, CDictionary::GetPasswordConnect()), CDaoException);
    HKEY key = nullptr;
    // The setting lives in the registry and outlasts this test, so the changed value has to be
    // removed again.
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Veltrane\\Tessaly", 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    // Without a stored value the setting goes back to the password the file was made with, which
    // the last Open confirms.
    RegDeleteValue(key, "Dictionary Password");
    RegCloseKey(key);
    db.Open(path.c_str(), FALSE, FALSE, CDictionary::GetPasswordConnect());
    EXPECT_TRUE(db.IsOpen());
}

// A file of the older format: Dictionary has only Steno, English, Flags and Date.
void MakeOlderFile(const std::string& path) {
    CDaoDatabase db;
    db.Create(path.c_str());
    CDaoTableDef td(&db);
    // The table is defined directly, because opening a recordset on a file without it would create
    // the full eight-column layout. One index on Steno is enough for lookups by outline.
    DictDefineTable(&td, "Dictionary",
                    {{"Steno", dbText, 255}, {"English", dbText, 255}, {"Flags", dbInteger, 2}, {"Date", dbInteger, 2}},
                    {{"StenoIndex", {{"Steno", FALSE}}, TRUE, TRUE, TRUE, FALSE}});
}

TEST(DictDatabase, OlderFormatOpensReadsAndTakesEntries) {
    const std::string path = tesstest::NewDir("older") + "/Old.dct";
    MakeOlderFile(path);
    CDictionary db;
    db.Open(path.c_str());
    CDictRecord* rs = db.OpenDictRecord(dbOpenTable);
    // The missing columns are recognised from the table itself; opening the recordset does not add
    // them.
    EXPECT_EQ(rs->NeedsUpdated(), 1);
    EXPECT_EQ(rs->HasCreatedDate(), 0);
    EXPECT_EQ(rs->HasTranslatedDate(), 0);
    // The count of 3 and the creation day of 1 January 2000 have no column here. The call still
    // succeeds, and the checks below show that both are dropped.
    EXPECT_EQ(rs->AddEntry(Steno("KAT"), "cat", CTranFlags(0x2000), Day(2001, 3, 4), dupAsk, 3, Day(2000, 1, 1)), 1);
    ASSERT_EQ(rs->FindSteno(Steno("KAT")), srchExact);
    EXPECT_EQ(rs->GetEnglish(), "cat");
    EXPECT_EQ(rs->GetFlags().GetUShort(), 0x2000);
    EXPECT_EQ(rs->GetDate(), Day(2001, 3, 4));
    EXPECT_EQ(rs->GetDateUpdated(), Day(2001, 3, 4));  // the packed date stands in
    EXPECT_EQ(rs->GetDateCreated(), Day(2001, 3, 4));
    EXPECT_EQ(rs->GetTranslatedDate().GetTime(), -1);
    EXPECT_EQ(rs->GetTranCount(), -1);

    // Brought up to date in a new file, entry by entry.
    const std::string newer = tesstest::NewDir("newer") + "/New.dct";
    CDictionary fresh;
    fresh.Create(newer.c_str());
    CDictRecord* to = fresh.OpenDictRecord(dbOpenTable);
    EXPECT_EQ(to->NeedsUpdated(), 0);
    EXPECT_EQ(to->HasCreatedDate(), 1);
    // AddUpdatedEntry reads the record the source stands on, so the source has to be placed first.
    rs->MoveFirst();
    EXPECT_EQ(to->AddUpdatedEntry(rs, dupAsk), 1);
    ASSERT_EQ(to->FindSteno(Steno("KAT")), srchExact);
    EXPECT_EQ(to->GetDate(), Day(2001, 3, 4));
    EXPECT_EQ(to->GetDateUpdated(), Day(2001, 3, 4));
    // The older file reports -1 for its absent count. The new entry starts at 0 and does not
    // inherit that marker.
    EXPECT_EQ(to->GetTranCount(), 0);
    fresh.CloseDictRecord(to);
    db.CloseDictRecord(rs);
}

TEST(DictDatabase, PackedDatesAreClampedToWhatTheyHold) {
    // The zone matters for the largest time: 0x7FFFFFFF is 03:14:07 UTC on 19 January 2038, which
    // is still the evening of 18 January in New York.
    tesstest::ZoneScope zone("America/New_York");
    const std::string path = tesstest::NewDir("clamp") + "/c.dct";
    CDictionary db;
    db.Create(path.c_str());
    CDictRecord* rs = db.OpenDictRecord(dbOpenTable);
    // The packed form has years since 1980 in the low 7 bits, the month from bit 7 and the day
    // from bit 11. 17 May 2024 gives 44 + 640 + 34816 = 35500. Times before 1980 and the empty
    // time become 1 January 1980, which is 0 + 128 + 2048 = 2176.
    const struct {
        const char* steno;
        CTime32 date;
        unsigned expected;
        CTime32 readBack;
    } cases[] = {
        {"KAT", Day(2024, 5, 17), (2024 - 1980) | (5 << 7) | (17 << 11), Day(2024, 5, 17)},
        {"TKOG", CTime32(-1), 0 | (1 << 7) | (1 << 11), Day(1980, 1, 1)},          // the empty time
        {"PHOUS", Day(1975, 6, 30), 0 | (1 << 7) | (1 << 11), Day(1980, 1, 1)},    // before 1980
        {"HORS", CTime32(0x7FFFFFFF), (2038 - 1980) | (1 << 7) | (18 << 11), Day(2038, 1, 18)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.steno);
        ASSERT_EQ(rs->AddEntry(Steno(c.steno), "x", CTranFlags(), c.date, dupAsk, 0, c.date), 1);
        ASSERT_EQ(rs->FindSteno(Steno(c.steno)), srchExact);
        // The column is a signed 16-bit integer, so any day from 16 up sets the sign bit: 35500 is
        // held as -30036. The cast brings back the unsigned value for the comparison.
        EXPECT_EQ(static_cast<unsigned short>(rs->GetFieldValue(CDictRecord::colDate).iVal), c.expected);
        EXPECT_EQ(rs->GetDate(), c.readBack);
    }
    db.CloseDictRecord(rs);
}

TEST(HostileDictionary, DamagedColumnsReadAsTheirFallBacks) {
    const std::string path = tesstest::NewDir("hostile") + "/h.dct";
    {
        CDictionary db;
        db.Create(path.c_str());
        // Opening the recordset once makes the table, so that the inserts below have something to
        // go into.
        CDictRecord* rs = db.OpenDictRecord(dbOpenTable);
        db.CloseDictRecord(rs);
    }
    // Values another program could have left: wrong types, impossible dates, keys that are not
    // hexadecimal.
    sqlite3* raw = nullptr;
    // SQLite columns accept values of other types, so writing directly gets past the type and size
    // rules of the database layer.
    ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
    const char* sql =
        "INSERT INTO Dictionary VALUES('ZZZZZZ12', x'00ff', 'flags', 65535, 'many', 'never', -1e300, 1e300);"
        "INSERT INTO Dictionary VALUES('0A0B0C0D0E0F0A0B0', NULL, 99999999, -1, NULL, NULL, NULL, NULL);";
    ASSERT_EQ(sqlite3_exec(raw, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);

    CDictionary db;
    db.Open(path.c_str());
    CDictRecord* rs = db.OpenDictRecord(dbOpenTable);
    int rows = 0;
    // Most getters are called without an expectation: reaching the next row without an exception
    // is the test. Both packed dates have all 16 bits set, which would be month 15 of 2107, yet
    // GetDate must still give a real time.
    for (rs->MoveFirst(); !rs->IsEOF(); rs->MoveNext()) {
        ++rows;
        // At six characters a stroke, the 17-character key has two full groups and a rest of five,
        // so three strokes is the upper limit.
        EXPECT_LE(rs->GetSteno().GetStrokeCount(), 3);
        rs->GetEnglish();
        rs->GetFlags();
        EXPECT_NE(rs->GetDate().GetTime(), -1);
        rs->GetDateUpdated();
        rs->GetDateCreated();
        rs->GetTranslatedDate();
        rs->GetTranCount();
        rs->GetSten8000English();
        rs->IsMarked();
    }
    // Damaged rows are still visited; the walk neither skips them nor stops early.
    EXPECT_EQ(rows, 2);
    db.CloseDictRecord(rs);
}

}  // namespace
