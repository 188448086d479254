// The maintenance program's RTF/CRE import and export on generated dictionaries of 147,000 and
// 600,000 entries in the shape other systems write (one entry a line, "\cxs" groups, escapes,
// "\cxp" punctuation, "\cxds" spacing), pinned to one core. The import (into a new dictionary
// file) is timed through the library and through the program's own Import RTF (its list view
// and status window on the offscreen platform), each beside plain SQLite inserting the same rows
// into the same schema in the same run (goal 1.2x); the export beside plain SQLite walking the
// same index and reading the columns written, plus fwrite and fsync of the same bytes (goal 2x).
//
// bench_glossarist_io [entries...]     BENCH_ROUNDS=n: n turns of every figure (2 by default)
#include "GlossaristApp.h"
#include "GlossaristDoc.h"
#include "GlossaristView.h"
#include "MainFrm.h"
#include "database/Dictionary.h"
#include "io/ImportRtf.h"
#include "io/RtfDictViewExport.h"

#include <QApplication>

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

// Plain SQLite walking the dictionary in English order, reading what an entry is written from.
double PlainWalkSeconds(const std::string& path, long& sink) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    SamePragmas(db);
    sqlite3_stmt* walk = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT \"Steno\", \"English\", \"Flags\", \"Date\" FROM \"Dictionary\" ORDER BY \"English\", rowid",
                       -1, &walk, nullptr);
    const auto t0 = Clock::now();
    while (sqlite3_step(walk) == SQLITE_ROW) {
        sink += sqlite3_column_bytes(walk, 0) + sqlite3_column_bytes(walk, 1);
        sink += sqlite3_column_int(walk, 2) + sqlite3_column_int(walk, 3);
    }
    const double s = Seconds(t0);
    sqlite3_finalize(walk);
    sqlite3_close(db);
    return s;
}

const char* Verdict(double ratio, double goal) { return ratio <= goal ? "met" : "missed"; }

// The import through the running program: its list view on an empty dictionary and the
// status window of Import RTF. Negative when the program could not be started.
double ProgramImportSeconds(const std::string& rtfPath, const std::string& dictPath) {
    unlink(dictPath.c_str());
    {
        CDictionary db;
        db.Create(dictPath.c_str());
        db.Close();
    }
    std::string name = "Glossarist", file = dictPath, noFormat = "/NOFORMAT";
    char* args[] = {name.data(), file.data(), noFormat.data(), nullptr};
    auto app = std::make_unique<CGlossaristApp>();
    app->SetCommandLineArgs(3, args);
    double seconds = -1;
    if (app->InitInstance()) {
        QApplication::processEvents();
        auto* frame = dynamic_cast<CMainFrame*>(app->m_pMainWnd);
        auto* view = frame ? dynamic_cast<CGlossaristView*>(frame->GetActiveView()) : nullptr;
        if (view && view->GetDictRecord()) {
            CFile in;
            in.Open(rtfPath.c_str(), CFile::modeRead | CFile::shareDenyWrite);
            const auto t0 = Clock::now();
            GlossaristImportRtf(view->GetDictRecord(), in, "In.rtf", view);
            seconds = Seconds(t0);
            in.Close();
        }
        if (app->m_pMainWnd) app->m_pMainWnd->DestroyWindow();
        QApplication::processEvents();
    }
    app->ExitInstance();
    return seconds;
}

int RunSize(int n) {
    char tmpl[] = "/tmp/bench_glossarist_io_XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    const std::string rtfPath = dir + "/In.rtf", dictPath = dir + "/Main.dct", plainPath = dir + "/plain.db",
                      outPath = dir + "/Out.rtf", rawOut = dir + "/raw.rtf", programPath = dir + "/Program.dct";
    int entries = 0;
    const std::string file = MakeFile(n, entries);
    WriteFile(rtfPath, file, false);
    std::printf("%d entries, %.1f MB of RTF/CRE\n", entries, file.size() / 1048576.0);

    double import = 1e9, plain = 1e9, program = 1e9, exportSeconds = 1e9, floorSeconds = 1e9;
    long sink = 0;
    CString account;
    // The turns (BENCH_ROUNDS, 2 unless told): the best of each figure, every turn printed.
    const char* roundsEnv = std::getenv("BENCH_ROUNDS");
    const int rounds = std::max(1, roundsEnv ? std::atoi(roundsEnv) : 2);
    for (int round = 0; round < rounds; ++round) {
        double turnImport = 0, turnPlain = 0, turnProgram = -1;
        unlink(dictPath.c_str());
        {
            CDictionary db;
            db.Create(dictPath.c_str());
            CDictRecord* rs = db.OpenDictRecord(dbOpenTable);
            CFile in;
            in.Open(rtfPath.c_str(), CFile::modeRead | CFile::shareDenyWrite);
            const auto t0 = Clock::now();
            const RtfImportResult result = GlossaristImportRtf(rs, in, "In.rtf", nullptr);
            turnImport = Seconds(t0);
            import = std::min(import, turnImport);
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
        turnPlain = PlainInsertSeconds(plainPath, schema, rows);
        plain = std::min(plain, turnPlain);
        const std::string bytes = ReadFile(outPath);
        const double walk = PlainWalkSeconds(dictPath, sink);
        const auto t2 = Clock::now();
        WriteFile(rawOut, bytes, true);
        floorSeconds = std::min(floorSeconds, walk + Seconds(t2));
        const double viaProgram = ProgramImportSeconds(rtfPath, programPath);
        if (viaProgram >= 0) program = std::min(program, viaProgram);
        turnProgram = viaProgram;
        std::printf("turn %d: import, library %.3f s, program %.3f s, plain SQLite %.3f s (ratios %.2f, %.2f)\n", round + 1,
                    turnImport, turnProgram, turnPlain, turnImport / turnPlain, turnProgram / turnPlain);
        std::fflush(stdout);
    }
    std::printf("import account: %s\n", account.GetString());
    std::printf("RTF/CRE import, library (%d entries): %.3f s, plain SQLite inserts of the same rows %.3f s, ratio %.2f "
                "(goal 1.2: %s)\n",
                entries, import, plain, import / plain, Verdict(import / plain, 1.2));
    if (program < 1e9)
        std::printf("RTF/CRE import, the program's Import RTF (%d entries): %.3f s, plain SQLite %.3f s, ratio %.2f "
                    "(goal 1.2: %s)\n",
                    entries, program, plain, program / plain, Verdict(program / plain, 1.2));
    else
        std::printf("RTF/CRE import, the program's Import RTF: the program could not be started (goal 1.2: missed)\n");
    std::printf("RTF/CRE export (%d entries, one date): %.3f s, plain SQLite walk of the same rows + fwrite/fsync of the "
                "same bytes %.3f s, ratio %.2f (goal 2: %s)\n",
                entries, exportSeconds, floorSeconds, exportSeconds / floorSeconds,
                Verdict(exportSeconds / floorSeconds, 2.0));
    std::printf("checksum %ld\n", sink);
    if (!std::getenv("BENCH_KEEP"))
        for (const std::string& p : {rtfPath, dictPath, plainPath, outPath, rawOut, programPath}) unlink(p.c_str());
    rmdir(dir.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    int qtArgc = 1;
    QApplication qtApp(qtArgc, argv);
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        if (std::atoi(argv[i]) > 0) sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty()) sizes = {147000, 600000};
    // One core, as the figures are meant.
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    sched_setaffinity(0, sizeof one, &one);
    for (const int n : sizes) RunSize(n);
    return 0;
}
