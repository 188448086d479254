#include "dao_fixture.h"

#include <sqlite3.h>

namespace {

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
            for (int k = 0; k < rs.GetIndexCount(); ++k) {
                CDaoIndexInfo ii;
                rs.GetIndexInfo(k, ii);
                rs.SetCurrentIndex(ii.m_strName);
                while (!rs.IsEOF()) {
                    for (int f = 0; f < rs.GetFieldCount(); ++f) rs.GetFieldValue(f);
                    rs.MoveNext();
                }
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
    int n = 0;
    for (const auto& c : cases) {
        const std::string p = dir + "/case" + std::to_string(n++) + ".dct";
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
        const std::string p = dir + "/cut" + std::to_string(keep) + ".dct";
        tesstest::WriteFile(p, bytes.substr(0, keep));
        const long code = OpenAndRead(p);
        EXPECT_TRUE(code == 0 || code >= 3000) << keep;
    }
    std::string junk = bytes;
    for (std::size_t i = 4096; i < junk.size(); i += 7) junk[i] = static_cast<char>(i * 31);
    tesstest::WriteFile(dir + "/junk.dct", junk);
    const long code = OpenAndRead(dir + "/junk.dct");
    EXPECT_TRUE(code == 0 || code >= 3000) << code;
}
