// Dictionary-shaped table of 150,000 entries: the database layer against plain SQLite doing the
// same queries on the same file. Prints each figure, its floor and the ratio.
#include "afxdao.h"

#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Elapsed time comes from the steady clock, which setting the system time doesn't disturb. The
// time is taken at the call, so work placed before the call counts in the figure.
double Seconds(Clock::time_point a) { return std::chrono::duration<double>(Clock::now() - a).count(); }

// English() draws indexes 0 to 19 into this array, so adding or removing a word means changing
// that range too.
const char* kWords[] = {"the", "court", "reporter", "witness", "objection", "sustained", "exhibit", "counsel",
                        "question", "answer", "morning", "afternoon", "deposition", "testimony", "record",
                        "plaintiff", "defendant", "honor", "jury", "evidence"};

// About 7 times in 11 an outline gets 1 to 3 strokes, otherwise 1 to 11, so short outlines
// dominate and some repeat. A stroke is six uppercase hex digits: key 0xA1B2 becomes "00A1B2". The
// longest outline is 66 characters, well inside the 255 of the Steno field.
std::string Outline(std::mt19937& rng) {
    std::uniform_int_distribution<int> strokes(1, 11), key(1, 0xFFFFFF);
    std::string s;
    const int n = strokes(rng) <= 7 ? 1 + (strokes(rng) % 3) : strokes(rng);
    char buf[8];
    for (int i = 0; i < n; ++i) {
        std::snprintf(buf, sizeof buf, "%06X", key(rng));
        s += buf;
    }
    return s;
}

// One to three words from twenty give at most 20 + 400 + 8,000 = 8,420 different texts, so a table
// of 150,000 rows holds many equal ones. That is why the index on English can't be unique.
std::string English(std::mt19937& rng) {
    std::uniform_int_distribution<int> w(0, 19), n(1, 3);
    std::string s;
    for (int i = n(rng); i > 0; --i) s += std::string(s.empty() ? "" : " ") + kWords[w(rng)];
    return s;
}

// The order of the CreateField calls fixes the field numbers main() uses: 0 outline, 1 text, 2
// flags, 3 count. Fields and indexes are gathered on the definition first, and Append comes last.
void Define(CDaoDatabase& db) {
    CDaoTableDef td(&db);
    td.Create("Dictionary");
    td.CreateField("Steno", dbText, 255);
    td.CreateField("English", dbText, 255);
    td.CreateField("Flags", dbInteger, 2);
    td.CreateField("TranCount", dbLong, 4);
    CDaoIndexFieldInfo steno[] = {{"Steno", FALSE}};
    CDaoIndexInfo ix;
    ix.m_strName = "StenoIndex";
    ix.m_pFieldInfos = steno;
    ix.m_nFields = 1;
    // The primary index admits an outline once, which is what makes Update() throw on a repeat
    // during the build.
    ix.m_bPrimary = TRUE;
    td.CreateIndex(ix);
    CDaoIndexFieldInfo english[] = {{"English", FALSE}};
    CDaoIndexInfo ie;
    ie.m_strName = "EnglishIndex";
    ie.m_pFieldInfos = english;
    ie.m_nFields = 1;
    td.CreateIndex(ie);
    td.Append();
}

// Both times must be in the same unit, since the ratio divides them directly.
struct Figure {
    const char* what;
    double layer;
    double raw;
    const char* unit;
};

void Report(const Figure& f) {
    std::printf("%-42s layer %10.3f %s   plain SQLite %10.3f %s   ratio %5.2f\n", f.what, f.layer, f.unit, f.raw,
                f.unit, f.raw > 0 ? f.layer / f.raw : 0.0);
}

// Ends the program when the SQL doesn't compile, so callers use the result unchecked. The caller
// finalizes the statement.
sqlite3_stmt* Prep(sqlite3* db, const char* sql) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "prepare failed: %s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
    return st;
}

}  // namespace

int main(int argc, char** argv) {
    const int rows = argc > 1 ? std::atoi(argv[1]) : 150000;
    const int probes = 20000;
    // mkdtemp writes the generated name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/bench_dao_XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    const std::string layerPath = dir + "/layer.dct";
    const std::string rawPath = dir + "/raw.db";

    // The fixed seed lets a rerun of the same binary with the same row count use the same entries
    // and probes. The probes draw from this generator after the data, so an extra draw anywhere
    // shifts all that follow.
    std::mt19937 rng(42);
    std::vector<std::pair<std::string, std::string>> data;
    data.reserve(static_cast<std::size_t>(rows));
    for (int i = 0; i < rows; ++i) data.emplace_back(Outline(rng), English(rng));

    std::vector<Figure> figures;

    // Build: one transaction each.
    CDaoDatabase db;
    db.Create(layerPath.c_str());
    Define(db);
    CDaoRecordset rs(&db);
    rs.Open(dbOpenTable, "Dictionary");
    // Creating the file, its table and its indexes stays outside the timing, here as on the plain
    // side.
    auto t0 = Clock::now();
    db.m_pWorkspace->BeginTrans();
    int added = 0;
    for (const auto& [steno, english] : data) {
        rs.AddNew();
        rs.SetFieldValue(0, steno.c_str());
        rs.SetFieldValue(1, english.c_str());
        rs.SetFieldValue(2, COleVariant(static_cast<short>(0)));
        rs.SetFieldValue(3, COleVariant(0L));
        try {
            rs.Update();
            ++added;
        } catch (const CDaoException&) {
            // Drops the pending record so the next AddNew starts afresh. The plain side meets the
            // same repeats: its unique index fails that one INSERT and the transaction goes on.
            rs.CancelUpdate();  // a repeated random outline
        }
    }
    db.m_pWorkspace->CommitTrans();
    const double buildLayer = Seconds(t0);

    sqlite3* raw = nullptr;
    sqlite3_open(rawPath.c_str(), &raw);
    sqlite3_exec(raw,
                 "CREATE TABLE d(Steno TEXT COLLATE NOCASE, English TEXT COLLATE NOCASE, Flags INTEGER, TranCount "
                 "INTEGER); CREATE UNIQUE INDEX ds ON d(Steno); CREATE INDEX de ON d(English);",
                 nullptr, nullptr, nullptr);
    t0 = Clock::now();
    sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* ins = Prep(raw, "INSERT INTO d VALUES(?, ?, 0, 0)");
    for (const auto& [steno, english] : data) {
        // SQLITE_STATIC makes no copy; the strings belong to data, which outlives the statement.
        sqlite3_bind_text(ins, 1, steno.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_text(ins, 2, english.c_str(), -1, SQLITE_STATIC);
        sqlite3_step(ins);
        // A stepped statement must be reset before it takes new bindings.
        sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
    // The time is read after COMMIT, so writing the transaction out counts, as CommitTrans does
    // for the layer.
    figures.push_back({"build (one transaction)", buildLayer, Seconds(t0), "s "});
    sqlite3_close(raw);
    // The floor reads the layer's own file, so both sides read the same pages.
    sqlite3_open_v2(layerPath.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);

    std::vector<std::string> keys;
    for (int i = 0; i < probes; ++i) keys.push_back(data[rng() % data.size()].first);
    std::vector<std::string> missing;
    // Stored outlines have a length divisible by six, so one more digit can't match any: "00A1B2"
    // becomes "00A1B20". The seek then has to land on the next greater outline, or find none past
    // the end.
    for (int i = 0; i < probes; ++i) missing.push_back(Outline(rng) + "0");

    rs.SetCurrentIndex("StenoIndex");
    // Collects the lengths read and is printed at the end, so the compiler can't drop the reads as
    // unused.
    long sink = 0;
    t0 = Clock::now();
    for (const auto& k : keys) {
        COleVariant v(k.c_str());
        if (rs.Seek("=", &v)) sink += rs.GetFieldValue(1).GetString().GetLength();
    }
    // Seconds for the whole loop become microseconds per seek: 0.1 s over 20,000 probes is 5 us.
    double layer = Seconds(t0) / probes * 1e6;
    // With rowid as column 0, the outline is column 1 and the text column 2, one more than the
    // layer's field numbers. Only the first row is stepped to, whatever the LIMIT.
    sqlite3_stmt* eq = Prep(raw, "SELECT rowid, * FROM Dictionary WHERE Steno = ? ORDER BY rowid LIMIT 64");
    t0 = Clock::now();
    for (const auto& k : keys) {
        sqlite3_bind_text(eq, 1, k.c_str(), -1, SQLITE_STATIC);
        if (sqlite3_step(eq) == SQLITE_ROW) sink += sqlite3_column_bytes(eq, 2);
        sqlite3_reset(eq);
    }
    figures.push_back({"seek = (per seek)", layer, Seconds(t0) / probes * 1e6, "us"});

    t0 = Clock::now();
    for (const auto& k : missing) {
        COleVariant v(k.c_str());
        if (rs.Seek(">=", &v)) sink += rs.GetFieldValue(1).GetString().GetLength();
    }
    layer = Seconds(t0) / probes * 1e6;
    sqlite3_stmt* ge = Prep(raw, "SELECT rowid, * FROM Dictionary WHERE Steno >= ? ORDER BY Steno, rowid LIMIT 64");
    t0 = Clock::now();
    for (const auto& k : missing) {
        sqlite3_bind_text(ge, 1, k.c_str(), -1, SQLITE_STATIC);
        if (sqlite3_step(ge) == SQLITE_ROW) sink += sqlite3_column_bytes(ge, 2);
        sqlite3_reset(ge);
    }
    figures.push_back({"seek >= next greater (per seek)", layer, Seconds(t0) / probes * 1e6, "us"});

    // Full walk in index order, reading outline and text of every entry.
    t0 = Clock::now();
    long walked = 0;
    // StenoIndex is still current from the seeks, so the walk follows outline order; MoveFirst
    // leaves the place the last seek reached.
    rs.MoveFirst();
    while (!rs.IsEOF()) {
        sink += rs.GetFieldValue(0).GetString().GetLength() + rs.GetFieldValue(1).GetString().GetLength();
        ++walked;
        rs.MoveNext();
    }
    layer = Seconds(t0) * 1e3;
    sqlite3_stmt* all = Prep(raw, "SELECT rowid, * FROM Dictionary ORDER BY Steno, rowid");
    t0 = Clock::now();
    while (sqlite3_step(all) == SQLITE_ROW) sink += sqlite3_column_bytes(all, 1) + sqlite3_column_bytes(all, 2);
    sqlite3_finalize(all);
    figures.push_back({"full walk in index order (whole table)", layer, Seconds(t0) * 1e3, "ms"});

    // A page of 40 rows from a random bookmark.
    std::vector<COleVariant> marks;
    std::vector<sqlite3_int64> rowids;
    for (int i = 0; i < 2000; ++i) {
        COleVariant v(keys[static_cast<std::size_t>(i)].c_str());
        rs.Seek("=", &v);
        marks.push_back(rs.GetBookmark());
        const auto& b = marks.back().GetBytes();
        sqlite3_int64 r = 0;
        // Reads the bookmark's first eight bytes as a rowid, lowest byte first: bytes 1, 2, 0, ...
        // give 1 + 2 * 256 = 513. The plain side thus starts its pages at the same rows.
        for (int j = 0; j < 8; ++j) r |= static_cast<sqlite3_int64>(b[static_cast<std::size_t>(j)]) << (8 * j);
        rowids.push_back(r);
    }
    t0 = Clock::now();
    for (const auto& m : marks) {
        rs.SetBookmark(m);
        for (int i = 0; i < 40 && !rs.IsEOF(); ++i) {
            sink += rs.GetFieldValue(1).GetString().GetLength();
            rs.MoveNext();
        }
    }
    layer = Seconds(t0) / static_cast<double>(marks.size()) * 1e6;
    sqlite3_stmt* byId = Prep(raw, "SELECT Steno FROM Dictionary WHERE rowid = ?");
    // The bookmarked row itself is fetched through byId, so 39 more make the page of 40. Outlines
    // are unique, so the strict comparison skips no row.
    sqlite3_stmt* page = Prep(raw, "SELECT rowid, * FROM Dictionary WHERE Steno > ? ORDER BY Steno, rowid LIMIT 39");
    t0 = Clock::now();
    for (sqlite3_int64 r : rowids) {
        sqlite3_bind_int64(byId, 1, r);
        if (sqlite3_step(byId) == SQLITE_ROW) {
            const std::string k = reinterpret_cast<const char*>(sqlite3_column_text(byId, 0));
            // k ends with this block while the binding stays on the statement, hence
            // SQLITE_TRANSIENT, which has SQLite keep its own copy.
            sqlite3_bind_text(page, 1, k.c_str(), -1, SQLITE_TRANSIENT);
            while (sqlite3_step(page) == SQLITE_ROW) sink += sqlite3_column_bytes(page, 2);
            sqlite3_reset(page);
        }
        sqlite3_reset(byId);
    }
    figures.push_back({"page of 40 rows from a bookmark (per page)", layer,
                       Seconds(t0) / static_cast<double>(rowids.size()) * 1e6, "us"});

    // Seek on the non-unique text index.
    rs.SetCurrentIndex("EnglishIndex");
    t0 = Clock::now();
    // Probes with the texts of the first entries in data, so rows must be at least probes.
    for (int i = 0; i < probes; ++i) {
        COleVariant v(data[static_cast<std::size_t>(i)].second.c_str());
        if (rs.Seek(">=", &v)) sink += rs.GetFieldValue(0).GetString().GetLength();
    }
    layer = Seconds(t0) / probes * 1e6;
    sqlite3_stmt* en = Prep(raw, "SELECT rowid, * FROM Dictionary WHERE English >= ? ORDER BY English, rowid LIMIT 64");
    t0 = Clock::now();
    for (int i = 0; i < probes; ++i) {
        sqlite3_bind_text(en, 1, data[static_cast<std::size_t>(i)].second.c_str(), -1, SQLITE_STATIC);
        if (sqlite3_step(en) == SQLITE_ROW) sink += sqlite3_column_bytes(en, 1);
        sqlite3_reset(en);
    }
    figures.push_back({"seek >= on the text index (per seek)", layer, Seconds(t0) / probes * 1e6, "us"});

    // sqlite3_close refuses a connection that still has statements, and raw is about to be opened
    // on the other file.
    for (auto* st : {eq, ge, byId, page, en}) sqlite3_finalize(st);
    sqlite3_close(raw);

    // Single edits outside a transaction: each one is a synchronous commit.
    rs.SetCurrentIndex("StenoIndex");
    rs.MoveFirst();
    const int edits = 100;
    t0 = Clock::now();
    for (int i = 0; i < edits; ++i) {
        rs.Edit();
        // The count is in neither index, so an edit doesn't move the row and MoveNext goes on to a
        // different one.
        rs.SetFieldValue(3, COleVariant(static_cast<long>(i)));
        rs.Update();
        rs.MoveNext();
    }
    layer = Seconds(t0) / edits * 1e3;
    sqlite3_open(rawPath.c_str(), &raw);
    sqlite3_stmt* upd = Prep(raw, "UPDATE d SET TranCount = ? WHERE rowid = ?");
    t0 = Clock::now();
    for (int i = 0; i < edits; ++i) {
        sqlite3_bind_int(upd, 1, i);
        // A new table numbers its rows from 1, so i + 1 names the first hundred stored. With no
        // BEGIN, each step commits by itself.
        sqlite3_bind_int(upd, 2, i + 1);
        sqlite3_step(upd);
        sqlite3_reset(upd);
    }
    sqlite3_finalize(upd);
    sqlite3_close(raw);
    figures.push_back({"edit outside a transaction (per edit)", layer, Seconds(t0) / edits * 1e3, "ms"});
    std::printf("rows %d (added %d), walked %ld, checksum %ld\n", rows, added, walked, sink);
    for (const auto& f : figures) Report(f);
    rs.Close();
    db.Close();
    unlink(layerPath.c_str());
    unlink(rawPath.c_str());
    // rmdir removes only an empty folder, so a journal left beside the layer's file has to go
    // first.
    unlink((layerPath + "-journal").c_str());
    rmdir(dir.c_str());
    return 0;
}
