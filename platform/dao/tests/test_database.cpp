/*
 * Runs the database layer against real files and checks both stored results and the error numbers
 * of refused calls. A typical test creates a database in the fixture's directory, defines the
 * Words table, writes through a recordset, then reopens or inspects the file to see what was
 * really kept. Inner blocks matter, because leaving one destroys the recordset and database
 * objects before the same file is opened again. Transactions belong to a workspace and not to a
 * database, so tests reach them through m_pWorkspace or a workspace of their own. One test also
 * goes below the layer to the SQLite handle to bring about a full disk.
 */
#include "dao_fixture.h"
#include "../src/internal.h"

#include <dirent.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

namespace {

// Names starting with a dot are skipped, which covers the "." and ".." entries. Sorting is needed
// because readdir gives no fixed order and callers compare with a literal list. A directory that
// can't be opened yields an empty list.
std::vector<std::string> FilesIn(const std::string& dir) {
    std::vector<std::string> out;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') out.push_back(e->d_name);
        closedir(d);
    }
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

TEST_F(DaoTest, CreateDefineReopenKeepsDefinitionsAndTypedValues) {
    {
        CDaoDatabase db;
        db.Create(path.c_str());
        DefineWords(db);
        CDaoRecordset rs(&db);
        rs.Open(dbOpenTable, "Words");
        rs.AddNew();
        rs.SetFieldValue("Steno", "0A0B0C");
        rs.SetFieldValue("English", "caf\xe9");
        // The value is chosen for its sign bit: -32640 + 65536 = 32896, which is 0x8080. The read
        // below casts back to unsigned short to show that all 16 bits survive a signed field.
        rs.SetFieldValue(2, COleVariant(static_cast<short>(-32640)));
        // 70000 is beyond 16 bits, so a field cut down to a short would not give it back.
        rs.SetFieldValue("TranCount", COleVariant(70000L));
        rs.SetFieldValue("Edited", COleVariant(COleDateTime(2003, 1, 2, 4, 5, 6)));
        rs.Update();
        AddWord(rs, "0D0E0F", nullptr);
    }
    CDaoDatabase db;
    db.Open(path.c_str());
    ASSERT_EQ(db.GetTableDefCount(), 1);  // the layer's own tables are not listed
    CDaoTableDef td(&db);
    // The lower-case name finds the table, while GetName still returns the spelling used at
    // creation. Field lookup by "english" below follows the same rule.
    td.Open("words");
    EXPECT_EQ(td.GetName(), "Words");
    ASSERT_EQ(td.GetFieldCount(), 5);
    CDaoFieldInfo fi;
    td.GetFieldInfo("english", fi);
    EXPECT_EQ(fi.m_strName, "English");
    EXPECT_EQ(fi.m_nType, dbText);
    EXPECT_EQ(fi.m_lSize, 255);
    // Positions count from zero: Steno is 0 and English is 1.
    EXPECT_EQ(fi.m_nOrdinalPosition, 1);
    EXPECT_FALSE(fi.m_bAllowZeroLength);
    ASSERT_EQ(td.GetIndexCount(), 3);
    CDaoIndexInfo ii;
    td.GetIndexInfo("TranCountIndex", ii);
    ASSERT_EQ(ii.m_nFields, 2);
    EXPECT_EQ(ii.m_pFieldInfos[0].m_strName, "TranCount");
    EXPECT_TRUE(ii.m_pFieldInfos[0].m_bDescending);
    EXPECT_FALSE(ii.m_pFieldInfos[1].m_bDescending);
    EXPECT_TRUE(ii.m_bIgnoreNulls);
    EXPECT_FALSE(ii.m_bUnique);
    // Index 0 is StenoIndex because DefineWords creates it first. The same info object is filled a
    // second time here, so the values from TranCountIndex must be replaced.
    td.GetIndexInfo(0, ii);
    EXPECT_TRUE(ii.m_bPrimary && ii.m_bUnique && ii.m_bRequired);
    EXPECT_EQ(td.GetRecordCount(), 2);

    CDaoRecordset rs(&db);
    rs.Open(&td);
    // No Move call follows, so selecting the index has to leave its first record current. In key
    // order that is 0A0B0C, and MoveNext further down reaches 0D0E0F, the record without English
    // and Edited.
    rs.SetCurrentIndex("StenoIndex");
    COleVariant v = rs.GetFieldValue("Steno");
    EXPECT_EQ(Text(v), "0A0B0C");
    EXPECT_EQ(Text(rs.GetFieldValue(1)), "caf\xe9");
    v = rs.GetFieldValue("Flags");
    ASSERT_EQ(v.vt, VT_I2);
    EXPECT_EQ(static_cast<unsigned short>(v.iVal), 0x8080);
    v = rs.GetFieldValue("TranCount");
    ASSERT_EQ(v.vt, VT_I4);
    EXPECT_EQ(v.lVal, 70000);
    v = rs.GetFieldValue("Edited");
    ASSERT_EQ(v.vt, VT_DATE);
    COleDateTime t(v.date);
    EXPECT_EQ(t.GetYear(), 2003);
    EXPECT_EQ(t.GetMonth(), 1);
    EXPECT_EQ(t.GetDay(), 2);
    EXPECT_EQ(t.GetHour(), 4);
    EXPECT_EQ(t.GetMinute(), 5);
    EXPECT_EQ(t.GetSecond(), 6);
    rs.MoveNext();
    EXPECT_TRUE(rs.IsFieldNull("English"));
    EXPECT_TRUE(rs.IsFieldNull("Edited"));
}

TEST_F(DaoTest, OpenAndCreateFailuresCarryTheirNumbers) {
    tesstest::WriteFile(dir + "/text.dct", "this is not a database file, only some text that is long enough");
    tesstest::WriteFile(dir + "/empty.dct", "");
    {
        CDaoDatabase db;
        db.Create(path.c_str());
    }
    // Each lambda builds its own database object, so it is closed again when the lambda ends,
    // whether or not the call raised. The cases that use the existing path rely on the block above
    // having created and closed that file.
    struct Case {
        const char* what;
        std::function<void()> fn;
        long code;
    } cases[] = {
        {"missing file", [&] { CDaoDatabase db; db.Open((dir + "/none.dct").c_str()); }, DAOERR_FILE_NOT_FOUND},
        {"not a database", [&] { CDaoDatabase db; db.Open((dir + "/text.dct").c_str()); }, DAOERR_UNRECOGNIZED_FORMAT},
        {"zero-length file", [&] { CDaoDatabase db; db.Open((dir + "/empty.dct").c_str()); }, DAOERR_UNRECOGNIZED_FORMAT},
        {"create over a file", [&] { CDaoDatabase db; db.Create(path.c_str()); }, DAOERR_DATABASE_EXISTS},
        {"create in a missing folder", [&] { CDaoDatabase db; db.Create((dir + "/no/x.dct").c_str()); },
         DAOERR_INVALID_PATH},
        {"missing table", [&] { CDaoDatabase db; db.Open(path.c_str()); CDaoTableDef td(&db); td.Open("Nothing"); },
         DAOERR_ITEM_NOT_FOUND},
        {"recordset on missing table",
         [&] { CDaoDatabase db; db.Open(path.c_str()); CDaoRecordset rs(&db); rs.Open(dbOpenTable, "Nothing"); },
         DAOERR_ITEM_NOT_FOUND},
    };
    // A call that wrongly succeeds gives 0 from DaoError and so fails the comparison too.
    for (const auto& c : cases) EXPECT_EQ(DaoError(c.fn), c.code) << c.what;
    // A failed create leaves no file behind, and the existing one is untouched.
    EXPECT_EQ(FilesIn(dir), (std::vector<std::string>{"empty.dct", "main.dct", "text.dct"}));
}

TEST_F(DaoTest, NamesAreCheckedBeforeTheyReachTheEngine) {
    CDaoDatabase db;
    db.Create(path.c_str());
    const char* bad[] = {"a\"b; DROP TABLE x; --", "with.dot", "[bracket]", " leading", "", "__tessdao_meta",
                         "sqlite_master", "x\nline"};
    for (const char* name : bad) {
        // A new definition object for each name keeps one refused Create from influencing the
        // next.
        CDaoTableDef td(&db);
        EXPECT_EQ(DaoError([&] { td.Create(name); }), 3125) << name;
    }
    CDaoTableDef td(&db);
    td.Create("T");
    EXPECT_EQ(DaoError([&] { td.CreateField("x\"y", dbText, 10); }), 3125);
    td.CreateField("Name With Space", dbText, 10);
    // Field names are compared without case, so this counts as a duplicate although the type
    // differs.
    EXPECT_EQ(DaoError([&] { td.CreateField("name with space", dbLong, 4); }), DAOERR_DUPLICATE_FIELD);
    CDaoIndexFieldInfo f[] = {{"Missing", FALSE}};
    CDaoIndexInfo ix;
    ix.m_strName = "I";
    ix.m_pFieldInfos = f;
    ix.m_nFields = 1;
    // An index is checked against the fields collected so far, which means fields have to be
    // created before the indexes that use them. The refusal leaves the definition usable, as the
    // Append below shows.
    EXPECT_EQ(DaoError([&] { td.CreateIndex(ix); }), DAOERR_ITEM_NOT_FOUND);
    td.Append();
    CDaoTableDef again(&db);
    // Create accepts a name that is already in use, and the clash of "t" with "T" is reported only
    // by Append. The missing fields of the next definition likewise show up only at Append.
    again.Create("t");
    again.CreateField("A", dbLong, 4);
    EXPECT_EQ(DaoError([&] { again.Append(); }), DAOERR_TABLE_EXISTS);
    CDaoTableDef empty(&db);
    empty.Create("NoFields");
    EXPECT_EQ(DaoError([&] { empty.Append(); }), DAOERR_NO_FIELDS);
    EXPECT_EQ(db.GetTableDefCount(), 1);
}

TEST_F(DaoTest, PasswordIsCheckedAndNeverShown) {
    const char* secret = "qimSecret42";
    {
        CDaoDatabase db;
        // The keyword is lower case here and upper case in the later opens, so both spellings must
        // be understood.
        db.Create(path.c_str(), dbLangGeneral ";pwd=qimSecret42");
        EXPECT_EQ(db.GetConnect().Find(secret), -1);
        DefineWords(db);
    }
    // The database is closed by now, so the raw bytes are those left on disk after the table
    // definitions were written.
    const std::string bytes = tesstest::ReadFile(path);
    EXPECT_EQ(bytes.find(secret), std::string::npos) << "the password is stored in the clear";

    // The near misses differ from the real password only in letter case or by lacking the last
    // character, so the comparison has to be exact and over the full length.
    for (const char* connect : {"", ";PWD=wrongword", ";PWD=QIMSECRET42", ";PWD=qimSecret4"}) {
        CDaoDatabase db;
        try {
            db.Open(path.c_str(), FALSE, FALSE, connect);
            ADD_FAILURE() << "opened with " << connect;
        } catch (const CDaoException& e) {
            EXPECT_EQ(e.m_pErrorInfo->m_lErrorCode, DAOERR_BAD_PASSWORD);
            const CString text = e.GetErrorMessage();
            EXPECT_EQ(text.Find(secret), -1);
            // The attempted password must stay out of the message as well, both in the layer's own
            // text and in what().
            EXPECT_EQ(text.Find("wrongword"), -1);
            EXPECT_EQ(CString(e.what()).Find("wrongword"), -1);
        }
        // A refused open must leave the object closed and not half open.
        EXPECT_FALSE(db.IsOpen());
    }
    CDaoDatabase db;
    db.Open(path.c_str(), FALSE, FALSE, ";PWD=qimSecret42");
    EXPECT_TRUE(db.IsOpen());
    EXPECT_EQ(db.GetConnect().Find(secret), -1);
    EXPECT_EQ(db.GetTableDefCount(), 1);

    // A file without a password ignores one given.
    CDaoDatabase plain;
    plain.Create((dir + "/plain.dct").c_str());
    plain.Close();
    plain.Open((dir + "/plain.dct").c_str(), FALSE, FALSE, ";PWD=anything");
    EXPECT_TRUE(plain.IsOpen());
}

TEST_F(DaoTest, ExclusiveAndReadOnlyOpens) {
    {
        CDaoDatabase db;
        db.Create(path.c_str());
        DefineWords(db);
    }
    {
        CDaoDatabase first;
        // The exclusive holder lives in this block so that its lock is gone before the read-only
        // open below.
        first.Open(path.c_str(), TRUE);
        CDaoDatabase second;
        // Open and the first table access sit in one lambda, so the test passes whichever of the
        // two reports the file as in use.
        EXPECT_EQ(DaoError([&] { second.Open(path.c_str()); CDaoRecordset rs(&second); rs.Open(dbOpenTable, "Words"); }),
                  DAOERR_FILE_IN_USE);
    }
    CDaoDatabase ro;
    ro.Open(path.c_str(), FALSE, TRUE);
    EXPECT_FALSE(ro.CanUpdate());
    CDaoRecordset rs(&ro);
    rs.Open(dbOpenTable, "Words");
    EXPECT_EQ(DaoError([&] { rs.AddNew(); }), DAOERR_READ_ONLY);
    // Create and CreateField only collect the definition in memory and therefore work on a
    // read-only database. Append is the step that writes, and it is the one refused. A recordset
    // refuses earlier, already at AddNew.
    CDaoTableDef td(&ro);
    td.Create("New");
    td.CreateField("A", dbLong, 4);
    EXPECT_EQ(DaoError([&] { td.Append(); }), DAOERR_READ_ONLY);
}

TEST_F(DaoTest, TransactionsCommitRollBackAndNest) {
    CDaoDatabase db;
    db.Create(path.c_str());
    DefineWords(db);
    CDaoWorkspace* ws = db.m_pWorkspace;
    ASSERT_NE(ws, nullptr);
    CDaoRecordset rs(&db);
    rs.Open(dbOpenTable, "Words");

    // The recordset stays open across both levels. "one" is added at the outer level and "two" at
    // the inner, so the inner rollback brings the count from 2 to 1 and the outer commit keeps
    // that 1.
    ws->BeginTrans();
    AddWord(rs, "000001", "one");
    ws->BeginTrans();
    AddWord(rs, "000002", "two");
    ws->Rollback();  // only the inner one
    EXPECT_EQ(rs.GetRecordCount(), 1);
    ws->CommitTrans();
    EXPECT_EQ(rs.GetRecordCount(), 1);

    ws->BeginTrans();
    AddWord(rs, "000003", "three");
    rs.SetCurrentIndex("StenoIndex");
    COleVariant key("000003");
    // Seek makes the new record current, and the rollback then removes it from under the
    // recordset. Reading a field must raise an error instead of returning old data, while a new
    // Seek for the same key simply returns false.
    ASSERT_TRUE(rs.Seek("=", &key));
    ws->Rollback();
    EXPECT_EQ(rs.GetRecordCount(), 1);
    EXPECT_EQ(DaoError([&] { rs.GetFieldValue("English"); }), DAOERR_RECORD_DELETED);
    EXPECT_FALSE(rs.Seek("=", &key));

    // Every level has been closed by this point, so there is nothing to commit or roll back. Both
    // calls report the same number.
    EXPECT_EQ(DaoError([&] { ws->CommitTrans(); }), DAOERR_COMMIT_WITHOUT_BEGIN);
    EXPECT_EQ(DaoError([&] { ws->Rollback(); }), DAOERR_COMMIT_WITHOUT_BEGIN);
    // Five levels are the limit. The refused sixth call opens no level, so exactly five rollbacks
    // bring the workspace back to none.
    for (int i = 0; i < 5; ++i) ws->BeginTrans();
    EXPECT_EQ(DaoError([&] { ws->BeginTrans(); }), DAOERR_TOO_MANY_TRANSACTIONS);
    for (int i = 0; i < 5; ++i) ws->Rollback();

    // A table defined inside a rolled-back transaction is gone again.
    ws->BeginTrans();
    DefineWords(db, "Temp");
    // The table is already listed inside the transaction that defined it, before any commit.
    EXPECT_EQ(db.GetTableDefCount(), 2);
    ws->Rollback();
    EXPECT_EQ(db.GetTableDefCount(), 1);
}

// A full disk makes the engine roll back the whole transaction; later writes must not slip
// out one by one as if they still belonged to it.
TEST_F(DaoTest, WritesAfterTheEngineDroppedTheTransactionAreRefused) {
    CDaoDatabase db;
    db.Create(path.c_str());
    DefineWords(db);
    CDaoWorkspace* ws = db.m_pWorkspace;
    CDaoRecordset rs(&db);
    rs.Open(dbOpenTable, "Words");
    // The page limit applies to one SQLite connection, so it has to be set on the very handle the
    // layer writes through.
    sqlite3* raw = db.GetConnection()->db;
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(raw, "PRAGMA page_count", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    // With the limit equal to the current page count the file can't grow, so inserts succeed only
    // while they fit in pages that already exist.
    const std::string limit = "PRAGMA max_page_count=" + std::to_string(sqlite3_column_int(st, 0));
    sqlite3_finalize(st);
    ASSERT_EQ(sqlite3_exec(raw, limit.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);

    ws->BeginTrans();
    long failure = 0;
    // The loop stops at the first error. A thousand rows of 200 characters come to about 200,000
    // bytes of text, which bounds the loop while asking for far more room than a new file has.
    for (int i = 0; i < 1000 && failure == 0; ++i) {
        char steno[16];
        std::snprintf(steno, sizeof steno, "%06X", i);
        failure = DaoError([&] { AddWord(rs, steno, std::string(200, 'w').c_str()); });
    }
    ASSERT_EQ(failure, DAOERR_DISK_FULL);
    // Room is given back first, so that the refusals below come from the lost transaction and not
    // from a file that is still full.
    ASSERT_EQ(sqlite3_exec(raw, "PRAGMA max_page_count=1000000", nullptr, nullptr, nullptr), SQLITE_OK);
    // The failed AddWord can leave its new record pending, and this discards it. The result is
    // ignored because it makes no difference here whether the call raises.
    DaoError([&] { rs.CancelUpdate(); });
    EXPECT_NE(DaoError([&] { AddWord(rs, "FFFFFF", "late"); }), 0);
    EXPECT_NE(DaoError([&] { ws->BeginTrans(); }), 0);
    EXPECT_NE(DaoError([&] { ws->CommitTrans(); }), 0);
    // Rollback is the call that ends the refused state, and it has to succeed although the engine
    // no longer has a transaction open. The write after it shows that the workspace works normally
    // again.
    ws->Rollback();
    EXPECT_EQ(rs.GetRecordCount(), 0);  // nothing of the transaction was kept
    AddWord(rs, "000001", "after");
    EXPECT_EQ(rs.GetRecordCount(), 1);
}

TEST_F(DaoTest, CompactKeepsDataAndReplacesOnlyAfterTheCheck) {
    {
        CDaoDatabase db;
        db.Create(path.c_str(), dbLangGeneral ";PWD=pw");
        DefineWords(db);
        CDaoRecordset rs(&db);
        rs.Open(dbOpenTable, "Words");
        db.m_pWorkspace->BeginTrans();
        for (int i = 0; i < 300; ++i) {
            CString s;
            s.Format("%06X", i);
            AddWord(rs, s, "word", 0, COleVariant(static_cast<long>(i)));
        }
        rs.SetCurrentIndex("StenoIndex");
        // Deleting the even numbers takes out 150 of the 300 records and leaves gaps throughout
        // the table. Seek has to come first, since Delete acts on the current record.
        for (int i = 0; i < 300; i += 2) {
            CString s;
            s.Format("%06X", i);
            COleVariant k(s);
            ASSERT_TRUE(rs.Seek("=", &k));
            rs.Delete();
        }
        db.m_pWorkspace->CommitTrans();
    }
    // Into a new file, then in place.
    const std::string copy = dir + "/copy.dct";
    CDaoWorkspace::CompactDatabase(path.c_str(), copy.c_str(), dbLangGeneral, 0, "pw");
    // A different target that already exists is refused, whereas naming the source itself as
    // target, as done further down, is allowed and replaces the file.
    EXPECT_EQ(DaoError([&] { CDaoWorkspace::CompactDatabase(path.c_str(), copy.c_str(), dbLangGeneral, 0, "pw"); }),
              DAOERR_DATABASE_EXISTS);
    EXPECT_EQ(DaoError([&] { CDaoWorkspace::CompactDatabase(path.c_str(), (dir + "/x.dct").c_str()); }),
              DAOERR_BAD_PASSWORD);
    CDaoWorkspace::CompactDatabase(path.c_str(), path.c_str(), dbLangGeneral, 0, "pw");
    for (const std::string& p : {copy, path}) {
        // Compacting must carry the password over, so both results still refuse an open without
        // it.
        EXPECT_EQ(DaoError([&] { CDaoDatabase db; db.Open(p.c_str()); }), DAOERR_BAD_PASSWORD) << p;
        CDaoDatabase db;
        db.Open(p.c_str(), FALSE, FALSE, ";PWD=pw");
        CDaoRecordset rs(&db);
        rs.Open(dbOpenTable, "Words");
        EXPECT_EQ(rs.GetRecordCount(), 150) << p;
        rs.SetCurrentIndex("StenoIndex");
        // 00012B is 299, the last number written. It is odd and so survived the deletions, and its
        // count field holds the same value.
        COleVariant k("00012B");
        ASSERT_TRUE(rs.Seek("=", &k));
        EXPECT_EQ(rs.GetFieldValue("TranCount").lVal, 0x12B);
    }

    // A copy that fails its check never replaces the file; the source itself is sound, so the
    // failure is the copy's write (3043), not damage (3049).
    const std::string before = tesstest::ReadFile(path);
    // The hook gets the path of the temporary copy after it is written and before it is checked,
    // which is the moment when damage must be noticed.
    CDaoWorkspace::SetCompactCheckHook([](const CString& tmp) {
        // Damage every page after the first.
        const std::string bytes = tesstest::ReadFile(tmp.GetString());
        // Opening for both input and output keeps the existing content, while output alone would
        // empty the file. The size subtraction below needs a copy larger than 4096 bytes, or it
        // would wrap around.
        std::fstream f(tmp.GetString(), std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(4096);
        const std::string junk(bytes.size() - 4096, '\x5a');
        f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
    });
    const long code = DaoError([&] { CDaoWorkspace::CompactDatabase(path.c_str(), path.c_str(), dbLangGeneral, 0, "pw"); });
    // The hook is static state shared by later compactions, so it is cleared before the results
    // are looked at.
    CDaoWorkspace::SetCompactCheckHook(nullptr);
    EXPECT_EQ(code, DAOERR_DISK_IO);
    // The contents are compared inside EXPECT_TRUE so that a failure prints the short message and
    // not two whole binary files.
    EXPECT_TRUE(tesstest::ReadFile(path) == before) << "the file changed";
    EXPECT_EQ(FilesIn(dir), (std::vector<std::string>{"copy.dct", "main.dct"})) << "temporary file left behind";

    // A file open in this process is not compacted in place.
    CDaoDatabase open;
    open.Open(path.c_str(), FALSE, FALSE, ";PWD=pw");
    EXPECT_EQ(DaoError([&] { CDaoWorkspace::CompactDatabase(path.c_str(), path.c_str(), dbLangGeneral, 0, "pw"); }),
              DAOERR_FILE_IN_USE);
}

TEST_F(DaoTest, ChangingAnAppendedTable) {
    CDaoDatabase db;
    db.Create(path.c_str());
    DefineWords(db);
    CDaoRecordset rs(&db);
    rs.Open(dbOpenTable, "Words");
    db.m_pWorkspace->BeginTrans();
    AddWord(rs, "000001", "same");
    AddWord(rs, "000002", "Same");
    db.m_pWorkspace->CommitTrans();

    CDaoTableDef td(&db);
    td.Open("Words");
    // On a table that is already stored, the field is added at once with no Append. The count goes
    // from five to six.
    td.CreateField("Note", dbMemo, 0);
    EXPECT_EQ(td.GetFieldCount(), 6);
    // A unique index over values that repeat (without case) is refused and leaves no trace.
    CDaoIndexFieldInfo f[] = {{"English", FALSE}};
    CDaoIndexInfo ix;
    ix.m_strName = "UniqueEnglish";
    ix.m_pFieldInfos = f;
    ix.m_nFields = 1;
    ix.m_bUnique = TRUE;
    EXPECT_EQ(DaoError([&] { td.CreateIndex(ix); }), DAOERR_DUPLICATE_KEY);
    EXPECT_EQ(td.GetIndexCount(), 3);
    ix.m_bUnique = FALSE;
    // The same name is accepted now, so the refused attempt did not reserve it.
    td.CreateIndex(ix);
    EXPECT_EQ(td.GetIndexCount(), 4);
    td.DeleteIndex("EnglishIndex");
    EXPECT_EQ(td.GetIndexCount(), 3);
    CDaoIndexInfo info;
    // Positions close up after a deletion. The order was StenoIndex, EnglishIndex, TranCountIndex,
    // UniqueEnglish, so removing the second moves UniqueEnglish from 3 to 2.
    td.GetIndexInfo(2, info);
    EXPECT_EQ(info.m_strName, "UniqueEnglish");

    // The definitions survive a reopen; a new recordset sees the new field.
    rs.Close();
    td.Close();
    db.Close();
    db.Open(path.c_str());
    CDaoRecordset again(&db);
    again.Open(dbOpenTable, "Words");
    again.SetCurrentIndex("UniqueEnglish");
    EXPECT_EQ(DaoError([&] { again.SetCurrentIndex("EnglishIndex"); }), DAOERR_NOT_AN_INDEX);
    again.MoveFirst();
    // Records written before the field was added read as Null in it.
    EXPECT_TRUE(again.IsFieldNull("Note"));
    again.Edit();
    again.SetFieldValue("Note", COleVariant(CString('n', 5000)));  // memo fields have no size limit
    again.Update();
    // The edited record is still current after Update, so the value can be read without seeking it
    // again.
    EXPECT_EQ(again.GetFieldValue("Note").GetString().GetLength(), 5000);
    again.Close();
    db.DeleteTableDef("Words");
    EXPECT_EQ(db.GetTableDefCount(), 0);
    EXPECT_EQ(DaoError([&] { db.DeleteTableDef("Words"); }), DAOERR_ITEM_NOT_FOUND);
}

TEST_F(DaoTest, OneTransactionSpansTheDatabasesOfAWorkspace) {
    CDaoWorkspace ws;
    // Both databases are declared after the workspace they refer to, so they are destroyed before
    // it.
    CDaoDatabase a(&ws), b(&ws);
    a.Create(path.c_str());
    b.Create((dir + "/other.dct").c_str());
    DefineWords(a);
    DefineWords(b);
    CDaoRecordset ra(&a), rb(&b);
    ra.Open(dbOpenTable, "Words");
    rb.Open(dbOpenTable, "Words");
    // One call covers both files: the rollback must empty both tables, and the later commit must
    // keep one record in each.
    ws.BeginTrans();
    AddWord(ra, "000001", "a");
    AddWord(rb, "000001", "b");
    ws.Rollback();
    EXPECT_EQ(ra.GetRecordCount(), 0);
    EXPECT_EQ(rb.GetRecordCount(), 0);
    ws.BeginTrans();
    AddWord(ra, "000001", "a");
    AddWord(rb, "000001", "b");
    ws.CommitTrans();
    // The default workspace's transactions do not touch these databases.
    CDaoWorkspace::GetDefault()->BeginTrans();
    // This record is written outside any transaction of ws, so rolling back the default workspace
    // leaves it in place. That gives two records in the first database and one in the second.
    AddWord(ra, "000002", "a2");
    CDaoWorkspace::GetDefault()->Rollback();
    EXPECT_EQ(ra.GetRecordCount(), 2);
    EXPECT_EQ(rb.GetRecordCount(), 1);
}

TEST_F(DaoTest, WesternFileNamesOpenAndUnusableNamesAreRefused) {
    // "Wörterbuch Müller.dct" as the file system holds it, and as a path of the suite.
    const std::string fsName = dir + "/W\xC3\xB6rterbuch M\xC3\xBCller.dct";
    // The file system form is UTF-8 and the layer takes the suite's own path form, so names are
    // converted before use. The exists checks go back to the UTF-8 form to prove that the file on
    // disk has the intended name.
    const CString name = AfxPathFromFs(fsName);
    {
        CDaoDatabase db;
        db.Create(name);
        DefineWords(db);
        CDaoRecordset rs(&db);
        rs.Open(dbOpenTable, "Words");
        AddWord(rs, "TEFT", "test");
    }
    EXPECT_TRUE(std::filesystem::exists(fsName));
    const CString compacted = AfxPathFromFs(dir + "/Kopie f\xC3\xBCr Jos\xC3\xA9.dct");
    CDaoWorkspace::CompactDatabase(name, compacted, dbLangGeneral);
    {
        CDaoDatabase db;
        db.Open(compacted);
        CDaoRecordset rs(&db);
        rs.Open(dbOpenTable, "Words");
        EXPECT_EQ(rs.GetRecordCount(), 1);
    }
    EXPECT_TRUE(std::filesystem::exists(dir + "/Kopie f\xC3\xBC" "r Jos\xC3\xA9.dct"));

    // The letters in this name lie outside the Western ones used above. Create and Open must both
    // refuse it, and the message has to contain the converted path so that a user can tell which
    // file was meant.
    const CString refused = AfxPathFromFs(dir + "/\xCE\x9B\xCE\xB5\xCE\xBE\xCE\xB9\xCE\xBA\xCF\x8C.dct");
    for (bool create : {true, false}) {
        try {
            CDaoDatabase db;
            if (create)
                db.Create(refused);
            else
                db.Open(refused);
            ADD_FAILURE() << "opened " << refused.GetString();
        } catch (const CDaoException& e) {
            EXPECT_EQ(e.GetErrorCode(), DAOERR_INVALID_PATH);
            EXPECT_NE(e.GetErrorMessage().Find(refused), -1) << e.GetErrorMessage().GetString();
        }
    }
    // Unlike FilesIn, this count includes names starting with a dot. Two entries mean the original
    // and its compacted copy, with nothing left by the refused create or by the compaction.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 2);
}
