// Files from elsewhere: a view (one that never ends) in place of a defined table or of the
// layer's own tables is a damaged file at once, and a statement on a file opened only to read
// never runs past its time bound.
#include "dao_fixture.h"

#include <sqlite3.h>

#include <chrono>

namespace {

void Raw(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db) << "\n" << sql;
    sqlite3_close(db);
}

// Replaces the table by a view with its columns that counts for ever.
void EndlessView(const std::string& path, const std::string& table) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, ("PRAGMA table_info(\"" + table + "\")").c_str(), -1, &st, nullptr), SQLITE_OK);
    std::string columns;
    while (sqlite3_step(st) == SQLITE_ROW)
        columns += std::string(columns.empty() ? "" : ", ") + "n AS \"" +
                   reinterpret_cast<const char*>(sqlite3_column_text(st, 1)) + "\"";
    sqlite3_finalize(st);
    sqlite3_close(db);
    ASSERT_FALSE(columns.empty());
    Raw(path, "DROP TABLE \"" + table + "\"; CREATE VIEW \"" + table +
                  "\" AS WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) SELECT " + columns + " FROM r;");
}

}  // namespace

TEST(HostileDaoForeignFiles, AnEndlessViewInPlaceOfATableIsADamagedFileAtOnce) {
    const struct {
        const char* table;
        bool readOnly;
    } cases[] = {{"Words", false}, {"Words", true}, {"__tessdao_tables", true}, {"__tessdao_fields", false},
                 {"__tessdao_meta", true},  {"__tessdao_meta", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.table) + (c.readOnly ? " read-only" : ""));
        const std::string path = tesstest::NewDir("foreign") + "/words.dct";
        {
            CDaoDatabase db;
            db.Create(path.c_str());
            DefineWords(db);
            CDaoRecordset rs(&db);
            rs.Open(dbOpenTable, "Words");
            AddWord(rs, "KAT", "cat");
            rs.Close();
        }
        EndlessView(path, c.table);
        const auto start = std::chrono::steady_clock::now();
        const long error = DaoError([&] {
            CDaoDatabase db;
            db.Open(path.c_str(), FALSE, c.readOnly ? TRUE : FALSE);
            CDaoRecordset rs(&db);
            rs.Open(dbOpenTable, "Words");
            while (!rs.IsEOF()) rs.MoveNext();
        });
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(error, 3049);
        EXPECT_LT(ms, 2000);
    }
}
