// The maintenance program's RTF/CRE import and export on a generated dictionary of 150,000
// entries in the shape other systems write (one entry a line, "\cxs" groups, escapes, "\cxp"
// punctuation, "\cxds" spacing), pinned to one core. The import (into a new dictionary file) is
// timed beside plain SQLite inserting the same rows into the same schema in the same run; the
// export beside plain fwrite of the same bytes.
//
// bench_glossarist_io [entries]
#include "database/Dictionary.h"
#include "io/ImportRtf.h"
#include "io/RtfDictViewExport.h"

#include <sched.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point a) { return std::chrono::duration<double>(Clock::now() - a).count(); }

const char* const kLeft[] = {"S", "T", "K", "P", "W", "H", "R"};
const char* const kVowels[] = {"A", "O", "E", "U", "AO", "AE", "AU", "OE", "OU", "EU", "*E", "A*"};
const char* const kRight[] = {"F", "R", "P", "B", "L", "G", "T", "S", "D", "Z"};

std::string Stroke(std::mt19937& rng) {
    std::string s;
    std::uniform_real_distribution<double> p(0, 1);
    for (const char* k : kLeft)
        if (p(rng) < 0.3) s += k;
    const char* vowel = p(rng) < 0.85 ? kVowels[rng() % std::size(kVowels)] : "";
    std::string right;
    for (const char* k : kRight)
        if (p(rng) < 0.22) right += k;
    if (s.empty() && *vowel == 0 && right.empty()) return "KAT";
    s += vowel;
    if (*vowel == 0 && !right.empty()) s += "-";
    return s + right;
}

// The file: a header of another system, then one entry a line.
std::string MakeFile(int n, int& written) {
    std::mt19937 rng(2024);
    // Words made of syllables, some with escaped accented letters.
    const char* syllables[] = {"ca", "ter", "mon", "di", "ex", "pro", "tion", "al", "re", "ven", "lo", "sta", "ment",
                               "ing", "un", "der", "com", "pli", "ance", "ob", "jec", "wit", "ness", "caf\\'e9"};
    std::vector<std::string> words;
    for (int i = 0; i < 30000; ++i) {
        std::string w;
        for (int k = 1 + static_cast<int>(rng() % 4); k > 0; --k) w += syllables[rng() % std::size(syllables)];
        words.push_back(w);
    }
    std::string out = "{\\rtf1\\ansi{\\*\\cxrev100}\\cxdict{\\*\\cxsystem Courtline 7.2 RTF}\r\n"
                      "{\\stylesheet{\\s0 Normal;}{\\s1 Question;}{\\s2 Answer;}{\\s3 Colloquy;}}\r\n";
    std::unordered_set<std::string> seen;
    written = 0;
    while (written < n) {
        std::string outline = Stroke(rng);
        const int extra = static_cast<int>(rng() % 100) < 55 ? 0 : static_cast<int>(rng() % 3) + 1;
        for (int i = 0; i < extra; ++i) outline += "/" + Stroke(rng);
        if (!seen.insert(outline).second) continue;
        std::string entry = "{\\*\\cxs " + outline + "}";
        const int kind = static_cast<int>(rng() % 100);
        if (kind < 4) {
            entry += "{\\cxp .}";
        } else if (kind < 6) {
            entry += "{\\cxp ,}";
        } else if (kind < 9) {
            entry += "\\cxds ing";
        } else if (kind < 11) {
            entry += "re\\cxds ";
        } else if (kind < 12) {
            entry += "\\par\\s1{\\cxa Q}\\~";
        } else {
            const int nWords = 1 + static_cast<int>(rng() % 3);
            for (int i = 0; i < nWords; ++i) entry += std::string(i ? " " : "") + words[rng() % words.size()];
        }
        out += entry + "\r\n";
        ++written;
    }
    out += "}\r\n";
    return out;
}

bool WriteFile(const std::string& path, const std::string& bytes, bool sync) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    for (std::size_t at = 0; at < bytes.size(); at += 1 << 16)
        std::fwrite(bytes.data() + at, 1, std::min<std::size_t>(1 << 16, bytes.size() - at), f);
    std::fflush(f);
    if (sync) fsync(fileno(f));
    std::fclose(f);
    return true;
}

std::string ReadFile(const std::string& path) {
    std::string s;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return s;
    char buf[1 << 16];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    std::fclose(f);
    return s;
}

// The dictionary file's schema, from the file itself (its tables and indexes as SQLite holds them).
std::vector<std::string> SchemaOf(sqlite3* db) {
    std::vector<std::string> sql;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT sql FROM sqlite_master WHERE tbl_name = 'Dictionary' AND sql IS NOT NULL "
                       "ORDER BY type DESC",
                       -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) sql.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return sql;
}

struct Row {
    std::string steno, english;
    int flags, date, count;
    double edited, created;
};

std::vector<Row> RowsOf(sqlite3* db) {
    std::vector<Row> rows;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT \"Steno\", \"English\", \"Flags\", \"Date\", \"TranCount\", \"LastEditedDate\", "
                       "\"CreationDate\" FROM \"Dictionary\" ORDER BY rowid",
                       -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
        auto text = [&](int i) {
            const auto* p = sqlite3_column_text(st, i);
            return p ? std::string(reinterpret_cast<const char*>(p)) : std::string();
        };
        rows.push_back({text(0), text(1), sqlite3_column_int(st, 2), sqlite3_column_int(st, 3), sqlite3_column_int(st, 4),
                        sqlite3_column_double(st, 5), sqlite3_column_double(st, 6)});
    }
    sqlite3_finalize(st);
    return rows;
}

void SamePragmas(sqlite3* db) {
    sqlite3_exec(db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL; PRAGMA cache_size=-262144", nullptr, nullptr,
                 nullptr);
}

double PlainInsertSeconds(const std::string& path, const std::vector<std::string>& schema, const std::vector<Row>& rows) {
    unlink(path.c_str());
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    SamePragmas(db);
    for (const std::string& s : schema) sqlite3_exec(db, s.c_str(), nullptr, nullptr, nullptr);
    const auto t0 = Clock::now();
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* ins = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO \"Dictionary\"(\"Steno\", \"English\", \"Flags\", \"Date\", \"TranCount\", "
                       "\"LastEditedDate\", \"CreationDate\") VALUES(?, ?, ?, ?, ?, ?, ?)",
                       -1, &ins, nullptr);
    for (const Row& r : rows) {
        sqlite3_bind_text(ins, 1, r.steno.c_str(), -1, SQLITE_STATIC);
        if (r.english.empty())
            sqlite3_bind_null(ins, 2);
        else
            sqlite3_bind_text(ins, 2, r.english.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_int(ins, 3, r.flags);
        sqlite3_bind_int(ins, 4, r.date);
        sqlite3_bind_int(ins, 5, r.count);
        sqlite3_bind_double(ins, 6, r.edited);
        sqlite3_bind_double(ins, 7, r.created);
        if (sqlite3_step(ins) != SQLITE_DONE) std::printf("plain insert failed: %s\n", sqlite3_errmsg(db));
        sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    const double s = Seconds(t0);
    sqlite3_close(db);
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    const int n = argc > 1 ? std::atoi(argv[1]) : 150000;
    // One core, as the figures are meant.
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    sched_setaffinity(0, sizeof one, &one);

    char tmpl[] = "/tmp/bench_glossarist_io_XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    const std::string rtfPath = dir + "/In.rtf", dictPath = dir + "/Main.dct", plainPath = dir + "/plain.db",
                      outPath = dir + "/Out.rtf", rawOut = dir + "/raw.rtf";
    int entries = 0;
    const std::string file = MakeFile(n, entries);
    WriteFile(rtfPath, file, false);
    std::printf("%d entries, %.1f MB of RTF/CRE\n", entries, file.size() / 1048576.0);

    double import = 1e9, plain = 1e9, exportSeconds = 1e9, fwriteSeconds = 1e9;
    CString account;
    for (int round = 0; round < 2; ++round) {
        unlink(dictPath.c_str());
        {
            CDictionary db;
            db.Create(dictPath.c_str());
            CDictRecord* rs = db.OpenDictRecord(dbOpenTable);
            CFile in;
            in.Open(rtfPath.c_str(), CFile::modeRead | CFile::shareDenyWrite);
            const auto t0 = Clock::now();
            const RtfImportResult result = GlossaristImportRtf(rs, in, "In.rtf", nullptr);
            import = std::min(import, Seconds(t0));
            if (std::getenv("BENCH_IMPORT_ONLY")) return 0;
            account = result.strMessage;
            in.Close();

            // The export of the imported dictionary, in the list's (English) order.
            rs->SetCurrentIndex(std::getenv("BENCH_STENO_ORDER") ? CDictRecord::m_strIndSteno : CDictRecord::m_strIndEnglish);
            CRtfDictViewExport exporter(nullptr, rs);
            const auto t1 = Clock::now();
            exporter.ExportToFile(outPath.c_str());
            exportSeconds = std::min(exportSeconds, Seconds(t1));
            db.CloseDictRecord(rs);
            db.Close();
        }
        sqlite3* db = nullptr;
        sqlite3_open_v2(dictPath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        const std::vector<std::string> schema = SchemaOf(db);
        const std::vector<Row> rows = RowsOf(db);
        sqlite3_close(db);
        plain = std::min(plain, PlainInsertSeconds(plainPath, schema, rows));
        const std::string bytes = ReadFile(outPath);
        const auto t2 = Clock::now();
        WriteFile(rawOut, bytes, true);
        fwriteSeconds = std::min(fwriteSeconds, Seconds(t2));
    }
    std::printf("import account: %s\n", account.GetString());
    std::printf("RTF/CRE import into a new dictionary: %.3f s, plain SQLite inserts of the same rows %.3f s, ratio %.2f "
                "(goal 1.5)\n",
                import, plain, import / plain);
    std::printf("RTF/CRE export of the dictionary: %.3f s (goal under 0.2 s), plain fwrite of the same bytes %.3f s, "
                "ratio %.2f\n",
                exportSeconds, fwriteSeconds, exportSeconds / fwriteSeconds);
    if (!std::getenv("BENCH_KEEP"))
        for (const std::string& p : {rtfPath, dictPath, plainPath, outPath, rawOut}) unlink(p.c_str());
    rmdir(dir.c_str());
    return 0;
}
