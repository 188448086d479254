/*
 * Damages copies of a sound word file, by SQL or by changing bytes in place, and checks how
 * reading them through the DAO layer ends. Each test builds the sound file inside a block, so that
 * the database object is gone before the file is copied, and reads it without error first, so that
 * a later failure comes from the damage. OpenAndRead and Walk do the reading under DaoError and
 * return its number, 0 when the reading reached its end.
 */
#include "dao_fixture.h"

#include <sqlite3.h>

namespace {

// Goes to SQLite directly, past the layer's own checks. A failed ASSERT returns from this helper,
// not from the test that called it.
void Raw(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    sqlite3_close(db);
}

// Opens the file and reads every row of every table; returns the error number (0: no error).
long OpenAndRead(const std::string& path) {
    return DaoError([&] {
        CDaoDatabase db;
        db.Open(path.c_str());
        for (int i = 0; i < db.GetTableDefCount(); ++i) {
            CDaoTableDefInfo info;
            db.GetTableDefInfo(i, info);
            CDaoRecordset rs(&db);
            rs.Open(dbOpenTable, info.m_strName);
            // Rows are read once per index, in that index's order, so a table without indexes is
            // opened but its rows are not read.
            for (int k = 0; k < rs.GetIndexCount(); ++k) {
                CDaoIndexInfo ii;
                rs.GetIndexInfo(k, ii);
                rs.SetCurrentIndex(ii.m_strName);
                while (!rs.IsEOF()) {
                    for (int f = 0; f < rs.GetFieldCount(); ++f) rs.GetFieldValue(f);
                    rs.MoveNext();
                }
                // The walk ended past the last row, so go back for the next index. The count is
                // checked first because MoveFirst fails on an empty recordset.
                if (rs.GetRecordCount() > 0) rs.MoveFirst();
            }
        }
    });
}

}  // namespace

TEST(HostileDaoFiles, DamagedDefinitionsAndFilesFailCleanly) {
    const std::string dir = tesstest::NewDir("hostile");
    const std::string good = dir + "/good.dct";
    {
        CDaoDatabase db;
        db.Create(good.c_str());
        DefineWords(db);
        CDaoRecordset rs(&db);
        rs.Open(dbOpenTable, "Words");
        db.m_pWorkspace->BeginTrans();
        for (int i = 0; i < 50; ++i) {
            CString s;
            s.Format("%06X", i);
            AddWord(rs, s, "w");
        }
        db.m_pWorkspace->CommitTrans();
    }
    ASSERT_EQ(OpenAndRead(good), 0);
    const std::string bytes = tesstest::ReadFile(good);

    struct Case {
        const char* what;
        const char* sql;  // applied to a copy of the good file
    } cases[] = {
        {"unknown field type", "UPDATE __tessdao_fields SET type = 99 WHERE ord = 1"},
        {"index on a missing field", "UPDATE __tessdao_index_fields SET field = 'Gone' WHERE idx = 0"},
        {"index without fields", "DELETE FROM __tessdao_index_fields WHERE idx = 1"},
        {"bad table name", "UPDATE __tessdao_tables SET name = 'a\"b'"},
        {"table missing behind its definition", "DROP TABLE Words"},
        {"no format mark", "DELETE FROM __tessdao_meta WHERE key = 'format'"},
        {"unknown format", "UPDATE __tessdao_meta SET value = 7 WHERE key = 'format'"},
        {"text where a number belongs", "UPDATE Words SET Flags = 'x', TranCount = X'00ff'"},
        {"huge text", "UPDATE Words SET English = hex(zeroblob(20000)) WHERE rowid = 3"},
    };
    // Numbers the copies by their place in cases. The exact checks after the loop name case0,
    // case1 and case5, so a row put in before those shifts them.
    int n = 0;
    for (const auto& c : cases) {
        const std::string p = dir + "/case" + std::to_string(n++) + ".dct";
        // Each case starts from the sound bytes, so damages do not add up.
        tesstest::WriteFile(p, bytes);
        Raw(p, c.sql);
        const long code = OpenAndRead(p);
        // Either a clean read or a database error; never a crash.
        EXPECT_TRUE(code == 0 || code >= 3000) << c.what << " gave " << code;
    }
    EXPECT_EQ(OpenAndRead(dir + "/case0.dct"), 3049);
    EXPECT_EQ(OpenAndRead(dir + "/case1.dct"), 3049);
    EXPECT_EQ(OpenAndRead(dir + "/case5.dct"), DAOERR_UNRECOGNIZED_FORMAT);

    // Truncated and overwritten files.
    for (std::size_t keep : {std::size_t(0), std::size_t(100), bytes.size() / 2, bytes.size() - 1}) {
        // The lengths are an empty file, the 100 bytes of SQLite's file header alone, half the
        // file, and the file without its last byte.
        const std::string p = dir + "/cut" + std::to_string(keep) + ".dct";
        tesstest::WriteFile(p, bytes.substr(0, keep));
        const long code = OpenAndRead(p);
        EXPECT_TRUE(code == 0 || code >= 3000) << keep;
    }
    std::string junk = bytes;
    // The first 4096 bytes stay, so the file still starts as an SQLite database. After them each
    // seventh byte is replaced by the low byte of i * 31: 0x00 at 4096, 0xD9 at 4103.
    for (std::size_t i = 4096; i < junk.size(); i += 7) junk[i] = static_cast<char>(i * 31);
    tesstest::WriteFile(dir + "/junk.dct", junk);
    const long code = OpenAndRead(dir + "/junk.dct");
    EXPECT_TRUE(code == 0 || code >= 3000) << code;
}

namespace {

// Rewrites the row ids of the cells of a table's leaf page (a table small enough for one page)
// with ids[i] for cell i, in place in the file.
void RewriteRowids(const std::string& path, const char* table, const std::vector<int>& ids) {
    // SQLite tells which page holds the table; the rest works on the bytes of the file, following
    // SQLite's page format.
    int root = 0;
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_schema WHERE name = ?", -1, &st, nullptr),
                  SQLITE_OK);
        sqlite3_bind_text(st, 1, table, -1, SQLITE_STATIC);
        ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
        root = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
        // Closed before the file is read and rewritten as plain bytes; the statement goes first
        // because sqlite3_close refuses while one is open.
        sqlite3_close(db);
    }
    std::string bytes = tesstest::ReadFile(path);
    // The cast through unsigned char keeps bytes of 0x80 and above from turning negative; at()
    // throws on an offset outside the file.
    auto u8 = [&](std::size_t at) { return static_cast<unsigned>(static_cast<unsigned char>(bytes.at(at))); };
    auto u16 = [&](std::size_t at) { return (u8(at) << 8) | u8(at + 1); };
    // The page size is stored high byte first, and 65536, too big for two bytes, is stored as 1.
    std::size_t pageSize = u16(16);
    if (pageSize == 1) pageSize = 65536;
    // Pages count from 1: with pages of 4096 bytes, root 3 starts at 8192.
    const std::size_t page = static_cast<std::size_t>(root - 1) * pageSize;
    // Page 1 holds the 100-byte file header before its own page header.
    const std::size_t head = page + (root == 1 ? 100 : 0);
    ASSERT_EQ(u8(head), 0x0Du) << "not a table leaf page";
    const unsigned cells = u16(head + 3);
    ASSERT_EQ(cells, ids.size());
    for (unsigned i = 0; i < cells; ++i) {
        // The cell pointers follow the 8-byte leaf header, two bytes each, and count from the
        // start of the page, not from head.
        std::size_t cell = page + u16(head + 8 + 2 * i);
        while (u8(cell) & 0x80) ++cell;  // payload size
        // A set high bit means that another byte of the number follows: a payload of 200 is stored
        // as 0x81 0x48. This steps over the last byte to the row id.
        ++cell;
        ASSERT_LT(u8(cell), 0x80u) << "row id of more than one byte";
        ASSERT_LT(ids[i], 0x80);
        // One byte replaces one byte, so nothing else in the page moves. The indexes are not
        // touched and still hold the old row ids.
        bytes[cell] = static_cast<char>(ids[i]);
    }
    tesstest::WriteFile(path, bytes);
}

// Walks the table in the given index ("" for table order); the error that ends the walk.
long Walk(const std::string& path, const char* index, int& steps) {
    steps = 0;
    return DaoError([&] {
        CDaoDatabase db;
        db.Open(path.c_str());
        CDaoRecordset rs(&db);
        rs.Open(dbOpenTable, "Words");
        if (*index) rs.SetCurrentIndex(index);
        rs.MoveFirst();
        try {
            // The bound ends the loop even if the damage leads the walk round in a circle.
            while (!rs.IsEOF() && steps < 1000) {
                rs.GetFieldValue("Steno");
                rs.MoveNext();
                ++steps;
            }
        } catch (const CDaoException&) {
            EXPECT_TRUE(rs.IsEOF());  // the recordset stops
            // Passed on so that DaoError still gets the number.
            throw;
        }
    });
}

}  // namespace

TEST(HostileDaoFiles, RowIdsOutOfOrderInATablePageEndEveryWalkWithDamage) {
    const std::string dir = tesstest::NewDir("hostile-order");
    const std::string good = dir + "/good.dct";
    {
        CDaoDatabase db;
        db.Create(good.c_str());
        DefineWords(db);
        CDaoRecordset rs(&db);
        rs.Open(dbOpenTable, "Words");
        for (int i = 1; i <= 20; ++i) {
            CString s, e;
            s.Format("S%02d", i);
            // English falls while Steno rises (S01 has word20, S20 has word01) and the counts
            // repeat in fours, so the three indexes give different orders.
            e.Format("word%02d", 21 - i);
            AddWord(rs, s, e, 0, COleVariant(static_cast<long>(i % 4)));
        }
    }
    int steps = 0;
    for (const char* index : {"", "StenoIndex", "EnglishIndex", "TranCountIndex"}) {
        EXPECT_EQ(Walk(good, index, steps), 0) << index;
        EXPECT_EQ(steps, 20) << index;
    }

    const struct {
        const char* what;
        std::vector<int> ids;
    } damages[] = {
        // A late cell claims an early id: a step from it lands before it again.
        {"late cell with an early id", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 3, 18, 19, 20}},
        {"two cells swapped", {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 10, 12, 13, 14, 15, 16, 17, 18, 19, 20}},
        {"ids descending", {20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}},
        {"one id repeated", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 10, 12, 13, 14, 15, 16, 17, 18, 19, 20}},
    };
    int n = 0;
    for (const auto& d : damages) {
        const std::string p = dir + "/bad" + std::to_string(n++) + ".dct";
        tesstest::WriteFile(p, tesstest::ReadFile(good));
        RewriteRowids(p, "Words", d.ids);
        const std::string damaged = tesstest::ReadFile(p);
        for (const char* index : {"", "StenoIndex", "EnglishIndex", "TranCountIndex"}) {
            // steps is set even when the walk fails, because the exception ends inside Walk.
            EXPECT_EQ(Walk(p, index, steps), DAOERR_DATABASE_DAMAGED) << d.what << " / " << (*index ? index : "table order");
            EXPECT_LT(steps, 20) << d.what << " / " << index;
        }
        EXPECT_EQ(tesstest::ReadFile(p), damaged) << d.what << ": nothing is written";
    }
}
