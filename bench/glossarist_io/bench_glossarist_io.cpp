// The maintenance program's RTF/CRE import and export on a real dictionary: Plover's own
// (147,422 entries) and one grown from it to 600,000 entries, each written to RTF/CRE by
// Plover's writer (bench/real_dictionary), pinned to one core. The import (into a new dictionary
// file) is timed through the library and through the program's own Import RTF (its list view
// and status window on the offscreen platform), each beside plain SQLite inserting the same rows
// into the same schema in the same run (goal 1.2x); the export, with the entries' dates spread
// over 1995-2024, beside plain SQLite walking the same index and reading the columns written,
// plus fwrite and fsync of the same bytes (goal 2x). Every verdict is from the medians of the
// turns (5, or BENCH_ROUNDS when more), the figures taking turns. Without Plover the generated
// corpus of other systems' shape is used, and the run says so.
//
// bench_glossarist_io [entries...]     (default: 147422 600000)
#include "GlossaristApp.h"
#include "GlossaristDoc.h"
#include "GlossaristView.h"
#include "MainFrm.h"
#include "database/Dictionary.h"
#include "io/ImportRtf.h"
#include "io/RtfDictViewExport.h"
#include "plover_corpus.h"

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
// The clock is steady, so a change of the system time during a turn can't bend a figure. The
// result is in seconds with the fraction kept.
double Seconds(Clock::time_point a) { return std::chrono::duration<double>(Clock::now() - a).count(); }

// The three banks are walked in this order when a stroke is spelled, so a stroke's letters come
// out in a fixed order. S, T, P and R stand in both the left and the right bank, which is why
// Stroke sometimes needs a hyphen.
const char* const kLeft[] = {"S", "T", "K", "P", "W", "H", "R"};
const char* const kVowels[] = {"A", "O", "E", "U", "AO", "AE", "AU", "OE", "OU", "EU", "*E", "A*"};
const char* const kRight[] = {"F", "R", "P", "B", "L", "G", "T", "S", "D", "Z"};

// Draws one random stroke: each left key with a chance of 0.3, one vowel group with a chance of
// 0.85, each right key with a chance of 0.22. It advances the caller's generator, so changing the
// number of draws here changes everything MakeFile generates afterwards.
std::string Stroke(std::mt19937& rng) {
    std::string s;
    std::uniform_real_distribution<double> p(0, 1);
    for (const char* k : kLeft)
        if (p(rng) < 0.3) s += k;
    const char* vowel = p(rng) < 0.85 ? kVowels[rng() % std::size(kVowels)] : "";
    std::string right;
    for (const char* k : kRight)
        if (p(rng) < 0.22) right += k;
    // With no key drawn at all there would be no outline to write, so a fixed stroke stands in.
    if (s.empty() && *vowel == 0 && right.empty()) return "KAT";
    s += vowel;
    // Without a vowel nothing parts the two banks: left S and right T would read as ST, two left
    // keys, so they are written S-T.
    if (*vowel == 0 && !right.empty()) s += "-";
    return s + right;
}

// The file: a header of another system, then one entry a line.
std::string MakeFile(int n, int& written) {
    // The seed is fixed, so repeated runs of one build get the same file for the same n and their
    // figures can be compared.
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
    // The outer group opened here stays open until the last line of the file. The style numbers
    // declared here are the ones entries may refer to; the question entries below use s1.
    std::string out = "{\\rtf1\\ansi{\\*\\cxrev100}\\cxdict{\\*\\cxsystem Courtline 7.2 RTF}\r\n"
                      "{\\stylesheet{\\s0 Normal;}{\\s1 Question;}{\\s2 Answer;}{\\s3 Colloquy;}}\r\n";
    std::unordered_set<std::string> seen;
    written = 0;
    // Counts entries written, not draws, so the loop goes on until n different outlines are in the
    // file.
    while (written < n) {
        std::string outline = Stroke(rng);
        // About 55 in 100 outlines are one stroke; the others get one to three more. A first draw
        // of 54 adds none, while 55 leads to a second draw where 0, 1 or 2 gives 1, 2 or 3 extra
        // strokes.
        const int extra = static_cast<int>(rng() % 100) < 55 ? 0 : static_cast<int>(rng() % 3) + 1;
        for (int i = 0; i < extra; ++i) outline += "/" + Stroke(rng);
        // A repeated outline is drawn again without being counted, so no two entries of the file
        // share an outline.
        if (!seen.insert(outline).second) continue;
        std::string entry = "{\\*\\cxs " + outline + "}";
        // One draw from 0 to 99 picks the kind, and each test takes what the earlier ones left: 4
        // in 100 full stops, 2 commas, 3 suffixes, 2 prefixes, 1 question paragraph and 88 plain
        // translations. A draw of 10 is a prefix, 11 the question, 12 the first plain one.
        const int kind = static_cast<int>(rng() % 100);
        if (kind < 4) {
            entry += "{\\cxp .}";
        } else if (kind < 6) {
            entry += "{\\cxp ,}";
        } else if (kind < 9) {
            // The delete-space control stands before the text, so it joins to the word before it;
            // in the prefix entry it comes last and joins to the word after. The blank after the
            // control word only ends it and is not part of the text.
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
    // Closes the group opened by the header; without it the RTF would be unbalanced.
    out += "}\r\n";
    return out;
}

// Writes in pieces of 65,536 bytes, the last one shorter: 100,000 bytes go out as 65,536 and
// 34,464. With sync set, the time the disk needs becomes part of what the caller measures. Returns
// false when the file can't be opened.
bool WriteFile(const std::string& path, const std::string& bytes, bool sync) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    for (std::size_t at = 0; at < bytes.size(); at += 1 << 16)
        std::fwrite(bytes.data() + at, 1, std::min<std::size_t>(1 << 16, bytes.size() - at), f);
    // Must come before fsync, which only covers what has already left the stdio buffer for the
    // kernel.
    std::fflush(f);
    if (sync) fsync(fileno(f));
    std::fclose(f);
    return true;
}

// A file that can't be opened gives the same empty result as an empty file. The bytes are read in
// binary mode and kept unchanged.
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
    // Descending type puts the table before its indexes, so the statements can be run in this
    // order on an empty database. Indexes SQLite makes by itself have no SQL text and are left
    // out; they come back with the table.
    sqlite3_prepare_v2(db,
                       "SELECT sql FROM sqlite_master WHERE tbl_name = 'Dictionary' AND sql IS NOT NULL "
                       "ORDER BY type DESC",
                       -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) sql.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return sql;
}

// Owns copies of the column values, so rows outlive the statement and connection they were read
// from, and PlainInsertSeconds can bind the strings without copying.
struct Row {
    std::string steno, english;
    int flags, date, count;
    double edited, created;
};

// Reads the whole table into memory in rowid order, so the plain insert adds the rows in that same
// order and no reading falls within its timing.
std::vector<Row> RowsOf(sqlite3* db) {
    std::vector<Row> rows;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT \"Steno\", \"English\", \"Flags\", \"Date\", \"TranCount\", \"LastEditedDate\", "
                       "\"CreationDate\" FROM \"Dictionary\" ORDER BY rowid",
                       -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
        // SQLite gives a null pointer for a NULL column, which a string can't be built from. NULL
        // becomes an empty string here, and PlainInsertSeconds turns an empty English back into
        // NULL.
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

// Gives the plain SQLite connections the same journal, sync and cache settings. The sync and cache
// settings belong to the connection, so this is called after each open. A negative cache size is
// in KiB: 262,144 KiB is 256 MiB.
void SamePragmas(sqlite3* db) {
    sqlite3_exec(db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL; PRAGMA cache_size=-262144", nullptr, nullptr,
                 nullptr);
}

// Builds a fresh database at path and returns the seconds for inserting the rows. Creating the
// schema is left out of the time; preparing the statement, keeping the indexes up to date and the
// commit are in it.
double PlainInsertSeconds(const std::string& path, const std::vector<std::string>& schema, const std::vector<Row>& rows) {
    unlink(path.c_str());
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    SamePragmas(db);
    for (const std::string& s : schema) sqlite3_exec(db, s.c_str(), nullptr, nullptr, nullptr);
    const auto t0 = Clock::now();
    // One transaction for all rows: with full sync, a commit for each row would make the disk
    // waits swamp the insert cost.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* ins = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO \"Dictionary\"(\"Steno\", \"English\", \"Flags\", \"Date\", \"TranCount\", "
                       "\"LastEditedDate\", \"CreationDate\") VALUES(?, ?, ?, ?, ?, ?, ?)",
                       -1, &ins, nullptr);
    for (const Row& r : rows) {
        // SQLITE_STATIC tells SQLite not to copy the text, which holds because the row stays
        // unchanged until after the step.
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
        // A statement must be reset before its parameters can be bound again for the next row.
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
        // The sums make the walk fetch the columns; the total is carried through the turns and
        // printed as the checksum.
        sink += sqlite3_column_bytes(walk, 0) + sqlite3_column_bytes(walk, 1);
        sink += sqlite3_column_int(walk, 2) + sqlite3_column_int(walk, 3);
    }
    const double s = Seconds(t0);
    sqlite3_finalize(walk);
    sqlite3_close(db);
    return s;
}

const char* Verdict(double ratio, double goal) { return ratio <= goal ? "met" : "missed"; }

// Takes a copy, so the caller keeps the order of the turns. Needs at least one value. Five turns
// give the third smallest; six give the mean of the third and fourth.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The entries' dates spread over 1995-2024, as in a dictionary added to over the years (seeded).
void SpreadDates(const std::string& path) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    SamePragmas(db);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* up = nullptr;
    sqlite3_prepare_v2(db, "UPDATE \"Dictionary\" SET \"Date\" = ? WHERE rowid = ?", -1, &up, nullptr);
    sqlite3_stmt* top = nullptr;
    sqlite3_prepare_v2(db, "SELECT max(rowid) FROM \"Dictionary\"", -1, &top, nullptr);
    // On an empty table max gives one row holding NULL, which reads as 0, so the loop below does
    // nothing.
    const long last = sqlite3_step(top) == SQLITE_ROW ? static_cast<long>(sqlite3_column_int64(top, 0)) : 0;
    sqlite3_finalize(top);
    // Reseeded on each call and drawn three times for each id, even where no row has that id, so a
    // given rowid gets the same date in every turn.
    std::mt19937 days(1995);
    for (long id = 1; id <= last; ++id) {
        const int year = 1995 + static_cast<int>(days() % 30), month = 1 + static_cast<int>(days() % 12),
                  day = 1 + static_cast<int>(days() % 28);
        // Year since 1980 in the low 7 bits, month in the next 4, day in the top 5. 6 October 2009
        // is 29 + 1,280 + 12,288 = 13,597. From day 16 the top bit is set and the short is
        // negative: the 20th gives 42,269, stored as -23,267.
        sqlite3_bind_int(up, 1, static_cast<short>((year - 1980) | (month << 7) | (day << 11)));
        sqlite3_bind_int64(up, 2, id);
        sqlite3_step(up);
        sqlite3_reset(up);
    }
    sqlite3_finalize(up);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// The import through the running program: its list view on an empty dictionary and the
// status window of Import RTF. Negative when the program could not be started.
double ProgramImportSeconds(const std::string& rtfPath, const std::string& dictPath) {
    unlink(dictPath.c_str());
    {
        // The dictionary is made and closed before the program starts, so the program opens an
        // existing, empty file by its command line.
        CDictionary db;
        db.Create(dictPath.c_str());
        db.Close();
    }
    std::string name = "Glossarist", file = dictPath, noFormat = "/NOFORMAT";
    // The array points into the three strings above, so they have to live as long as the program
    // object may read its arguments. The closing null follows the argv convention and is not
    // counted in the 3.
    char* args[] = {name.data(), file.data(), noFormat.data(), nullptr};
    auto app = std::make_unique<CGlossaristApp>();
    app->SetCommandLineArgs(3, args);
    // Stays negative when the start fails or no list view with an open record is found; RunSize
    // then leaves the turn out of the program's figures.
    double seconds = -1;
    if (app->InitInstance()) {
        QApplication::processEvents();
        auto* frame = dynamic_cast<CMainFrame*>(app->m_pMainWnd);
        auto* view = frame ? dynamic_cast<CGlossaristView*>(frame->GetActiveView()) : nullptr;
        if (view && view->GetDictRecord()) {
            CFile in;
            in.Open(rtfPath.c_str(), CFile::modeRead | CFile::shareDenyWrite);
            // Only the import call is timed; starting the program, opening its window and closing
            // it are not.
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

// Runs all turns for one size and prints the verdicts. Each turn goes import, date spreading,
// export, plain insert, plain walk with write, then the program's import. The order matters: the
// export and both plain figures work from the dictionary that turn has just imported.
int RunSize(int n) {
    // mkdtemp fills in the X's in place, so this has to be a writable array. The new directory
    // keeps runs apart.
    char tmpl[] = "/tmp/bench_glossarist_io_XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    const std::string rtfPath = dir + "/In.rtf", dictPath = dir + "/Main.dct", plainPath = dir + "/plain.db",
                      outPath = dir + "/Out.rtf", rawOut = dir + "/raw.rtf", programPath = dir + "/Program.dct";
    int entries = 0;
    std::string why;
    std::string file;
    if (const std::string corpus = bench::PloverCorpus(n, why); !corpus.empty()) {
        file = ReadFile(corpus);
        entries = static_cast<int>(bench::CorpusEntries(file).size());
        std::printf("%d entries of Plover's dictionary in Plover's own RTF/CRE%s, %.1f MB\n", entries,
                    n > bench::kPloverEntries ? " (grown by a stroke an outline)" : "", file.size() / 1048576.0);
    } else {
        file = MakeFile(n, entries);
        std::printf("%d generated entries (%s), %.1f MB of RTF/CRE\n", entries, why.c_str(), file.size() / 1048576.0);
    }
    WriteFile(rtfPath, file, false);

    std::vector<double> imports, plains, programs, exports, floors;
    long sink = 0;
    CString account;
    const char* roundsEnv = std::getenv("BENCH_ROUNDS");
    // BENCH_ROUNDS can only raise the count: 9 gives 9 turns, while 3 or a word that isn't a
    // number gives 5.
    const int rounds = std::max(5, roundsEnv ? std::atoi(roundsEnv) : 5);
    for (int round = 0; round < rounds; ++round) {
        double turnImport = 0, turnPlain = 0, turnProgram = -1, turnExport = 0, turnFloor = 0;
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
            // Overwritten each turn, so the account printed at the end is the last turn's.
            account = result.strMessage;
            in.Close();
            db.CloseDictRecord(rs);
            db.Close();
        }
        // Runs outside both timings and before the rows are read back, so the export and the plain
        // insert both see the spread dates.
        SpreadDates(dictPath);
        {
            // The export of the imported dictionary, in the list's (English) order.
            CDictionary db;
            db.Open(dictPath.c_str());
            CDictRecord* rs = db.OpenDictRecord(dbOpenTable);
            rs->SetCurrentIndex(std::getenv("BENCH_STENO_ORDER") ? CDictRecord::m_strIndSteno : CDictRecord::m_strIndEnglish);
            CRtfDictViewExport exporter(nullptr, rs);
            const auto t1 = Clock::now();
            exporter.ExportToFile(outPath.c_str());
            turnExport = Seconds(t1);
            db.CloseDictRecord(rs);
            db.Close();
        }
        sqlite3* db = nullptr;
        sqlite3_open_v2(dictPath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        const std::vector<std::string> schema = SchemaOf(db);
        const std::vector<Row> rows = RowsOf(db);
        sqlite3_close(db);
        turnPlain = PlainInsertSeconds(plainPath, schema, rows);
        // Read back before the clock starts, so the floor covers writing these bytes but not
        // reading them.
        const std::string bytes = ReadFile(outPath);
        const double walk = PlainWalkSeconds(dictPath, sink);
        const auto t2 = Clock::now();
        WriteFile(rawOut, bytes, true);
        turnFloor = walk + Seconds(t2);
        turnProgram = ProgramImportSeconds(rtfPath, programPath);
        imports.push_back(turnImport);
        plains.push_back(turnPlain);
        // A failed start adds nothing, which leaves this list shorter than the others; that is how
        // the summary notices it.
        if (turnProgram >= 0) programs.push_back(turnProgram);
        exports.push_back(turnExport);
        floors.push_back(turnFloor);
        std::printf("turn %d: import, library %.3f s, program %.3f s, plain SQLite %.3f s (ratios %.2f, %.2f); export %.3f s, "
                    "floor %.3f s (ratio %.2f)\n",
                    round + 1, turnImport, turnProgram, turnPlain, turnImport / turnPlain, turnProgram / turnPlain,
                    turnExport, turnFloor, turnExport / turnFloor);
        std::fflush(stdout);
    }
    // One failed start in any turn is enough to give up the program's median. The 1e9 then marks
    // it as absent and selects the message below.
    const double import = Median(imports), plain = Median(plains), exportSeconds = Median(exports),
                 floorSeconds = Median(floors), program = programs.size() == imports.size() ? Median(programs) : 1e9;
    std::printf("import account: %s\n", account.GetString());
    std::printf("RTF/CRE import, library (%d entries, medians of %d turns): %.3f s, plain SQLite inserts of the same "
                "rows %.3f s, ratio %.2f (goal 1.2: %s)\n",
                entries, rounds, import, plain, import / plain, Verdict(import / plain, 1.2));
    if (program < 1e9)
        std::printf("RTF/CRE import, the program's Import RTF (%d entries): %.3f s, plain SQLite %.3f s, ratio %.2f "
                    "(goal 1.2: %s)\n",
                    entries, program, plain, program / plain, Verdict(program / plain, 1.2));
    else
        std::printf("RTF/CRE import, the program's Import RTF: the program could not be started (goal 1.2: missed)\n");
    std::printf("RTF/CRE export (%d entries, dates over 1995-2024): %.3f s, plain SQLite walk of the same rows + fwrite/fsync of the "
                "same bytes %.3f s, ratio %.2f (goal 2: %s)\n",
                entries, exportSeconds, floorSeconds, exportSeconds / floorSeconds,
                Verdict(exportSeconds / floorSeconds, 2.0));
    std::printf("checksum %ld\n", sink);
    // With BENCH_KEEP set the files stay, and so does their directory, since rmdir removes only an
    // empty one.
    if (!std::getenv("BENCH_KEEP"))
        for (const std::string& p : {rtfPath, dictPath, plainPath, outPath, rawOut, programPath}) unlink(p.c_str());
    rmdir(dir.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Set before QApplication is built, because Qt picks its platform then. The last argument 0
    // keeps a value the user has already set.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Qt is shown only the program name, so the sizes on the command line don't reach it.
    // QApplication keeps a reference to this count, so it must live as long as qtApp.
    int qtArgc = 1;
    QApplication qtApp(qtArgc, argv);
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        if (std::atoi(argv[i]) > 0) sizes.push_back(std::atoi(argv[i]));
    // Arguments that aren't positive numbers are skipped, so a command line with none left also
    // runs the two default sizes.
    if (sizes.empty()) sizes = {bench::kPloverEntries, 600000};
    // One core, as the figures are meant.
    cpu_set_t one;
    CPU_ZERO(&one);
    // Pins the calling thread to the core it is already on. Threads it starts later inherit this,
    // so they share that core too.
    CPU_SET(sched_getcpu(), &one);
    sched_setaffinity(0, sizeof one, &one);
    for (const int n : sizes) RunSize(n);
    return 0;
}
