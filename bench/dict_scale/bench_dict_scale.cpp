// Dictionaries of reporters' sizes through the dictionary library and the maintenance program's
// own code, each figure beside plain SQLite doing the same job on the same file in the same run
// (the floor), with the ratio and whether it meets its goal. Every figure is the median of its
// turns (5 unless BENCH_ROUNDS says more), the layer and the floor taking turns.
//
// The corpus is a real dictionary: Plover's own (147,422 entries), written to RTF/CRE by
// Plover's writer, and larger ones grown from it (each outline again with a stroke added;
// bench/real_dictionary/make_corpus.py), imported into a new dictionary file; the entries' dates
// are then spread over 1995-2024. Without Plover the seeded generated corpus of earlier rounds
// is used, and the run says so.
//
// bench_dict_scale [entries ...]     (default: 147422 600000 1200000)
// BENCH_ONLY=lookup|walk|export|search|import|open runs one part (for profiling); BENCH_KEEP=1
// keeps the files, and BENCH_REUSE=folder runs on such kept files without importing again;
// BENCH_WALK=0|1|2 walks in one order only (outline, English, English back); BENCH_GENERATED=1
// uses the generated corpus.
#include "GlossaristDoc.h"
#include "database/DictRecord.h"
#include "database/Dictionary.h"
#include "io/ImportRtf.h"
#include "io/RtfDictViewExport.h"
#include "plover_corpus.h"
#include "steno/Steno.h"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point a) { return std::chrono::duration<double>(Clock::now() - a).count(); }

// Processor time of this thread (the import runs on it), beside the wall-clock figures.
double CpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + ts.tv_nsec * 1e-9;
}

bool Runs(const char* part) {
    const char* only = std::getenv("BENCH_ONLY");
    return only == nullptr || std::strcmp(only, part) == 0;
}

std::string ReadFile(const std::string& path);

// ---- the generated corpus

const int kLeft[] = {5, 4, 3, 2, 1, 0, 15};                    // S T K P W H R
const int kVowels[] = {14, 13, 12, 11, 10};                    // A O * E U
const int kRight[] = {9, 8, 23, 22, 21, 20, 19, 18, 17, 16};  // F R P B L G T S D Z

CStroke RandomStroke(std::mt19937& rng) {
    std::uniform_real_distribution<double> p(0, 1);
    UINT keys = 0;
    while ((keys & CStroke::kKeyMask) == 0) {
        for (int b : kLeft)
            if (p(rng) < 0.28) keys |= 1u << b;
        for (int b : kVowels)
            if (p(rng) < 0.3) keys |= 1u << b;
        for (int b : kRight)
            if (p(rng) < 0.22) keys |= 1u << b;
    }
    CStroke s;
    s.SetUINT(keys);
    return s;
}

int StrokeCount(std::mt19937& rng) {
    const int r = std::uniform_int_distribution<int>(0, 99)(rng);
    if (r < 45) return 1;
    if (r < 75) return 2;
    if (r < 88) return 3;
    if (r < 94) return 4;
    return std::uniform_int_distribution<int>(5, 11)(rng);
}

std::vector<std::string> MakeWords(std::mt19937& rng, int n) {
    const char* syllables[] = {"ca", "ter", "mon", "di", "ex", "pro", "tion", "al", "re", "ven", "lo", "sta",
                               "ment", "ing", "un", "der", "com", "pli", "ance", "ob", "jec", "wit", "ness", "tes",
                               "the", "or", "is", "at", "an", "per", "son", "ty", "ly", "es"};
    std::vector<std::string> words;
    std::uniform_int_distribution<int> len(1, 4), pick(0, static_cast<int>(std::size(syllables)) - 1);
    for (int i = 0; i < n; ++i) {
        std::string w;
        for (int k = len(rng); k > 0; --k) w += syllables[pick(rng)];
        words.push_back(w);
    }
    return words;
}

struct Corpus {
    std::string rtf;                   // the file another system wrote
    std::vector<std::string> outlines;  // RTF forms, as the file has them
    std::vector<std::string> english;   // the plain translations (the probes for lookups)
};

// Plover's dictionary grown to n entries (an empty corpus when it cannot be had).
Corpus PloverCorpus(int n, std::string& why) {
    Corpus c;
    const std::string path = bench::PloverCorpus(n, why);
    if (path.empty()) return c;
    c.rtf = ReadFile(path);
    for (auto& [outline, rest] : bench::CorpusEntries(c.rtf)) {
        c.outlines.push_back(std::move(outline));
        // Plain translations are the probes of the English lookups.
        c.english.push_back(rest.find_first_of("\\{}") == std::string::npos ? rest : std::string());
    }
    return c;
}

Corpus MakeCorpus(int n) {
    std::mt19937 rng(1808);
    const std::vector<std::string> words = MakeWords(rng, 40000);
    // Outlines are made of a writer's strokes: a pool of them, the common ones far more often
    // (a stroke's rank drawn from a skewed distribution), as real dictionaries reuse strokes.
    std::vector<CStroke> pool;
    std::unordered_set<UINT> pooled;
    while (pool.size() < 20000) {
        const CStroke s = RandomStroke(rng);
        if (pooled.insert(s.GetUINT()).second) pool.push_back(s);
    }
    std::exponential_distribution<double> rank(1.0 / 2500);
    auto stroke = [&] { return pool[static_cast<std::size_t>(rank(rng)) % pool.size()]; };
    std::uniform_int_distribution<int> word(0, static_cast<int>(words.size()) - 1), pct(0, 99);
    std::unordered_set<std::string> seen;
    Corpus c;
    c.rtf = "{\\rtf1\\ansi{\\*\\cxrev100}\\cxdict{\\*\\cxsystem Courtline 7.2 RTF}\r\n"
            "{\\stylesheet{\\s0 Normal;}{\\s1 Question;}{\\s2 Answer;}{\\s3 Colloquy;}}\r\n";
    c.rtf.reserve(static_cast<std::size_t>(n) * 60);
    while (static_cast<int>(c.outlines.size()) < n) {
        CSteno steno;
        const int strokes = StrokeCount(rng);
        for (int i = 0; i < strokes; ++i) steno.Append(stroke());
        const std::string outline = steno.GetStrRtf(0).str();
        if (!seen.insert(outline).second) continue;
        std::string text, body;
        const int kind = pct(rng);
        if (kind < 2) {
            body = "{\\cxp .}";
        } else if (kind < 3) {
            body = "{\\cxp ,}";
        } else if (kind < 5) {
            text = words[static_cast<std::size_t>(word(rng))];
            body = "\\cxds " + text;
        } else if (kind < 6) {
            body = "\\par\\s1{\\cxa Q}\\~";
        } else {
            const int nWords = strokes == 1 ? 1 : std::uniform_int_distribution<int>(1, std::min(4, strokes))(rng);
            for (int i = 0; i < nWords; ++i) text += (i ? " " : "") + words[static_cast<std::size_t>(word(rng))];
            body = text;
        }
        c.rtf += "{\\*\\cxs " + outline + "}" + body + "\r\n";
        c.outlines.push_back(outline);
        c.english.push_back(text);
    }
    c.rtf += "}\r\n";
    return c;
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

// ---- plain SQLite

void SamePragmas(sqlite3* db) {
    sqlite3_exec(db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL; PRAGMA cache_size=-262144", nullptr, nullptr,
                 nullptr);
}

sqlite3_stmt* Prep(sqlite3* db, const char* sql) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "prepare failed: %s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
    return st;
}

// Every column of the row, as a caller of the layer gets it.
long ReadColumns(sqlite3_stmt* st) {
    long sum = sqlite3_column_int64(st, 0);
    for (int c = 1; c < sqlite3_column_count(st); ++c) {
        switch (sqlite3_column_type(st, c)) {
            case SQLITE_TEXT: sum += sqlite3_column_bytes(st, c) + *sqlite3_column_text(st, c); break;
            case SQLITE_INTEGER: sum += sqlite3_column_int(st, c); break;
            case SQLITE_FLOAT: sum += static_cast<long>(sqlite3_column_double(st, c)); break;
            default: break;
        }
    }
    return sum;
}

std::vector<std::string> SchemaOf(sqlite3* db) {
    std::vector<std::string> sql;
    sqlite3_stmt* st = Prep(db,
                            "SELECT sql FROM sqlite_master WHERE tbl_name = 'Dictionary' AND sql IS NOT NULL "
                            "ORDER BY type DESC");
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
    sqlite3_stmt* st = Prep(db,
                            "SELECT \"Steno\", \"English\", \"Flags\", \"Date\", \"TranCount\", \"LastEditedDate\", "
                            "\"CreationDate\" FROM \"Dictionary\" ORDER BY rowid");
    while (sqlite3_step(st) == SQLITE_ROW) {
        auto text = [&](int i) {
            const auto* p = sqlite3_column_text(st, i);
            return p ? std::string(reinterpret_cast<const char*>(p)) : std::string();
        };
        rows.push_back({text(0), text(1), sqlite3_column_int(st, 2), sqlite3_column_int(st, 3),
                        sqlite3_column_int(st, 4), sqlite3_column_double(st, 5), sqlite3_column_double(st, 6)});
    }
    sqlite3_finalize(st);
    return rows;
}

double PlainInsertSeconds(const std::string& path, const std::vector<std::string>& schema, const std::vector<Row>& rows) {
    unlink(path.c_str());
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    SamePragmas(db);
    for (const std::string& s : schema) sqlite3_exec(db, s.c_str(), nullptr, nullptr, nullptr);
    const auto t0 = Clock::now();
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* ins = Prep(db,
                             "INSERT INTO \"Dictionary\"(\"Steno\", \"English\", \"Flags\", \"Date\", \"TranCount\", "
                             "\"LastEditedDate\", \"CreationDate\") VALUES(?, ?, ?, ?, ?, ?, ?)");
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

// ---- figures

struct Figure {
    std::string what;
    double layer, floor;
    const char* unit;
    double goal;  // the ratio to the floor it should stay within (0: none)
    double limit;  // an absolute bound on the layer's figure (0: none)
};

std::map<int, std::vector<Figure>> g_figures;  // by entry count

void Add(int n, const std::string& what, double layer, double floor, const char* unit, double goal,
         double limit = 0) {
    g_figures[n].push_back({what, layer, floor, unit, goal, limit});
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The turns of every figure: 5, or BENCH_ROUNDS when it asks for more.
int Rounds() {
    const char* env = std::getenv("BENCH_ROUNDS");
    return std::max(5, env ? std::atoi(env) : 5);
}

// Prints the turns of a figure and gives the medians of each side.
std::pair<double, double> Medians(const char* what, const std::vector<double>& layer, const std::vector<double>& plain,
                                  const char* unit) {
    std::printf("%s, turns (layer / plain SQLite %s):", what, unit);
    for (std::size_t i = 0; i < layer.size(); ++i) std::printf(" %.3f/%.3f", layer[i], plain[i]);
    std::printf("\n");
    std::fflush(stdout);
    return {Median(layer), Median(plain)};
}

// Per-call microseconds of the layer and the floor doing count calls: a warming turn, then
// Rounds() turns, each in alternating chunks so that a busy machine weighs on both alike; the
// medians of the turns.
template <class Layer, class Plain>
std::pair<double, double> Alternating(const char* what, int count, Layer layer, Plain plain) {
    std::vector<double> as, bs;
    for (int round = 0; round <= Rounds(); ++round) {
        double a = 0, b = 0;
        for (int at = 0; at < count; at += 500) {
            const int end = std::min(count, at + 500);
            auto t0 = Clock::now();
            for (int i = at; i < end; ++i) layer(i);
            a += Seconds(t0);
            t0 = Clock::now();
            for (int i = at; i < end; ++i) plain(i);
            b += Seconds(t0);
        }
        if (round == 0) continue;
        as.push_back(a / count * 1e6);
        bs.push_back(b / count * 1e6);
    }
    return Medians(what, as, bs, "us");
}

// The medians of Rounds() turns of each, taken in turn, in seconds.
template <class Layer, class Plain>
std::pair<double, double> TakingTurns(const char* what, Layer layer, Plain plain) {
    std::vector<double> as, bs;
    for (int r = 0; r < Rounds(); ++r) {
        auto t0 = Clock::now();
        layer();
        as.push_back(Seconds(t0));
        t0 = Clock::now();
        plain();
        bs.push_back(Seconds(t0));
    }
    return Medians(what, as, bs, "s");
}

long g_sink = 0;

void RunSize(int n) {
    char tmpl[] = "/tmp/bench_dict_scale_XXXXXX";
    const char* reuse = std::getenv("BENCH_REUSE");  // a folder kept by BENCH_KEEP: no import then
    const std::string dir = reuse ? reuse : mkdtemp(tmpl);
    const std::string rtfPath = dir + "/In.rtf", path = dir + "/Main.dct", plainPath = dir + "/plain.db",
                      outPath = dir + "/Out.rtf", rawOut = dir + "/raw.rtf";
    std::string why = std::getenv("BENCH_GENERATED") ? "BENCH_GENERATED is set" : "";
    Corpus corpus = why.empty() ? PloverCorpus(n, why) : Corpus();
    const bool real = !corpus.outlines.empty();
    if (!real) corpus = MakeCorpus(n);
    WriteFile(rtfPath, corpus.rtf, false);
    if (real)
        std::printf("== %d entries (Plover's dictionary in Plover's own RTF/CRE%s), %.1f MB of RTF/CRE\n", n,
                    n > bench::kPloverEntries ? ", grown by a stroke an outline" : "", corpus.rtf.size() / 1048576.0);
    else
        std::printf("== %d entries (generated, seed 1808: %s), %.1f MB of RTF/CRE\n", n, why.c_str(),
                    corpus.rtf.size() / 1048576.0);
    std::fflush(stdout);

    // ---- import: the program's RTF/CRE import into a new dictionary, against plain SQLite
    // inserting the rows it made into the same schema in one transaction. The two take turns
    // (Rounds() each, after a first import that makes the rows), so that neither has the warm
    // heap and page cache of the other to itself; the median of each is the figure.
    if (!reuse) {
        auto importOnce = [&] {
            unlink(path.c_str());
            CDictionary db;
            db.Create(path.c_str());
            CDictRecord* rs = db.OpenDictRecord(dbOpenTable);
            CFile in;
            in.Open(rtfPath.c_str(), CFile::modeRead | CFile::shareDenyWrite);
            const auto t0 = Clock::now();
            const RtfImportResult result = GlossaristImportRtf(rs, in, "In.rtf", nullptr);
            const double seconds = Seconds(t0);
            in.Close();
            db.CloseDictRecord(rs);
            db.Close();
            if (result.outcome != RtfImportResult::imported) {
                std::printf("import failed: %s\n", result.strMessage.GetString());
                std::exit(1);
            }
            return seconds;
        };
        const double startCpu = CpuSeconds();
        double import = importOnce();
        const double importCpu = CpuSeconds() - startCpu;
        if (Runs("import")) {
            sqlite3* raw = nullptr;
            sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
            const std::vector<std::string> schema = SchemaOf(raw);
            const std::vector<Row> rows = RowsOf(raw);
            sqlite3_close(raw);
            std::printf("%zu rows from %d entries (first import %.3f s, processor time %.3f s)\n", rows.size(), n, import,
                        importCpu);
            const int rounds = Rounds();
            std::vector<double> layers, plains;
            for (int r = 0; r < rounds; ++r) {
                double cpu = CpuSeconds();
                const double layer = importOnce();
                const double layerCpu = CpuSeconds() - cpu;
                cpu = CpuSeconds();
                const double floor = PlainInsertSeconds(plainPath, schema, rows);
                const double floorCpu = CpuSeconds() - cpu;
                std::printf("import round %d: layer %.3f s, plain SQLite %.3f s, ratio %.2f (processor time %.3f s and "
                            "%.3f s, %.2f)\n",
                            r + 1, layer, floor, layer / floor, layerCpu, floorCpu, layerCpu / floorCpu);
                std::fflush(stdout);
                layers.push_back(layer);
                plains.push_back(floor);
            }
            Add(n, "import RTF/CRE into a new dictionary", Median(layers), Median(plains), "s ", 1.2);
        }
    }

    // ---- the entries' dates spread over 1995-2024 (as in a dictionary added to over the years,
    // not one imported at once), each a packed day, seeded.
    if (!reuse) {
        sqlite3* rw = nullptr;
        sqlite3_open_v2(path.c_str(), &rw, SQLITE_OPEN_READWRITE, nullptr);
        SamePragmas(rw);
        sqlite3_exec(rw, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* up = Prep(rw, "UPDATE \"Dictionary\" SET \"Date\" = ? WHERE rowid = ?");
        std::mt19937 days(1995);
        long count = n;
        {
            sqlite3_stmt* st = Prep(rw, "SELECT max(rowid) FROM \"Dictionary\"");
            if (sqlite3_step(st) == SQLITE_ROW) count = static_cast<long>(sqlite3_column_int64(st, 0));
            sqlite3_finalize(st);
        }
        for (long id = 1; id <= count; ++id) {
            const int year = 1995 + static_cast<int>(days() % 30), month = 1 + static_cast<int>(days() % 12),
                      day = 1 + static_cast<int>(days() % 28);
            sqlite3_bind_int(up, 1, static_cast<short>((year - 1980) | (month << 7) | (day << 11)));
            sqlite3_bind_int64(up, 2, id);
            sqlite3_step(up);
            sqlite3_reset(up);
        }
        sqlite3_finalize(up);
        sqlite3_exec(rw, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(rw);
    }

    // ---- open and the first lookup (a fresh connection each time, the file in the OS cache)
    if (Runs("open")) {
        std::vector<double> layer, plain;
        for (int i = 0; i < 25; ++i) {
            const std::string& key = corpus.outlines[static_cast<std::size_t>(i) * 97 % corpus.outlines.size()];
            const CSteno steno(key.c_str(), 0);
            auto t0 = Clock::now();
            {
                CDictionary db;
                db.Open(path.c_str());
                CDictRecord* rs = db.OpenDictRecord(dbOpenTable);
                g_sink += rs->FindSteno(steno);
                layer.push_back(Seconds(t0) * 1e3);
                db.CloseDictRecord(rs);
            }
            const std::string hex = steno.GetStrHex().str();
            t0 = Clock::now();
            sqlite3* raw = nullptr;
            sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
            SamePragmas(raw);
            sqlite3_stmt* st = Prep(raw, "SELECT rowid, * FROM \"Dictionary\" WHERE \"Steno\" >= ? ORDER BY \"Steno\" LIMIT 1");
            sqlite3_bind_text(st, 1, hex.c_str(), -1, SQLITE_STATIC);
            if (sqlite3_step(st) == SQLITE_ROW) g_sink += ReadColumns(st);
            plain.push_back(Seconds(t0) * 1e3);
            sqlite3_finalize(st);
            sqlite3_close(raw);
        }
        Add(n, "open + first FindSteno (median of 25)", Median(layer), Median(plain), "ms", 0, 5.0);
    }

    CDictionary db;
    db.Open(path.c_str());
    CDictRecord* rs = db.OpenDictRecord(dbOpenTable);
    sqlite3* raw = nullptr;
    sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
    SamePragmas(raw);
    long tableRows = 0;
    {
        sqlite3_stmt* st = Prep(raw, "SELECT count(*) FROM \"Dictionary\"");
        if (sqlite3_step(st) == SQLITE_ROW) tableRows = static_cast<long>(sqlite3_column_int64(st, 0));
        sqlite3_finalize(st);
    }

    // ---- lookups
    if (Runs("lookup")) {
        const int probes = 20000;
        std::mt19937 rng(7);
        std::vector<CString> keys;
        std::vector<CSteno> stenos;
        std::vector<COleVariant> keyValues;
        for (int i = 0; i < probes; ++i) {
            const CSteno steno(corpus.outlines[rng() % corpus.outlines.size()].c_str(), 0);
            stenos.push_back(steno);
            keys.push_back(steno.GetStrHex());
            keyValues.emplace_back(keys.back());
        }
        sqlite3_stmt* eq = Prep(raw, "SELECT rowid, * FROM \"Dictionary\" WHERE \"Steno\" = ?");
        sqlite3_stmt* gt = Prep(raw, "SELECT rowid, * FROM \"Dictionary\" WHERE \"Steno\" > ? ORDER BY \"Steno\" LIMIT 1");
        // FindSteno needs the outline and the text of the entry found: the narrow floor reads those.
        sqlite3_stmt* ge = Prep(raw, "SELECT \"Steno\", \"English\" FROM \"Dictionary\" WHERE \"Steno\" >= ? ORDER BY \"Steno\" LIMIT 1");
        auto plain = [&](sqlite3_stmt* st, const CString& key) {
            sqlite3_bind_text(st, 1, key.GetString(), key.GetLength(), SQLITE_STATIC);
            if (sqlite3_step(st) == SQLITE_ROW) g_sink += ReadColumns(st);
            sqlite3_reset(st);
        };
        auto field = [&](int col) { g_sink += rs->GetFieldValueRef(col).GetString().GetLength(); };
        rs->SetCurrentIndex(CDictRecord::m_strIndSteno);
        auto exact = Alternating(
            "Seek =", probes,
            [&](int i) {
                if (rs->Seek("=", &keyValues[static_cast<std::size_t>(i)])) field(1);
            },
            [&](int i) { plain(eq, keys[static_cast<std::size_t>(i)]); });
        Add(n, "exact lookup by outline (Seek =)", exact.first, exact.second, "us", 1.3);
        auto next = Alternating(
            "Seek >", probes,
            [&](int i) {
                if (rs->Seek(">", &keyValues[static_cast<std::size_t>(i)])) field(1);
            },
            [&](int i) { plain(gt, keys[static_cast<std::size_t>(i)]); });
        Add(n, "next greater outline (Seek >)", next.first, next.second, "us", 1.3);
        auto find = Alternating(
            "FindSteno", probes, [&](int i) { g_sink += rs->FindSteno(stenos[static_cast<std::size_t>(i)]); },
            [&](int i) { plain(ge, keys[static_cast<std::size_t>(i)]); });
        Add(n, "FindSteno (the writer's lookup; outline+text floor)", find.first, find.second, "us", 1.3);

        rs->SetCurrentIndex(CDictRecord::m_strIndEnglish);
        sqlite3_stmt* teq = Prep(raw, "SELECT rowid, * FROM \"Dictionary\" WHERE \"English\" = ? ORDER BY rowid LIMIT 1");
        sqlite3_stmt* tge =
            Prep(raw, "SELECT rowid, * FROM \"Dictionary\" WHERE \"English\" >= ? ORDER BY \"English\", rowid LIMIT 1");
        std::vector<CString> texts;
        for (int i = 0; i < probes; ++i) {
            CString t = corpus.english[rng() % corpus.english.size()].c_str();
            if (t.IsEmpty()) t = "ca";
            if (i % 2) t += "q";  // half of them miss and stand on the next text
            texts.push_back(t);
        }
        auto english = Alternating(
            "FindEnglish", probes, [&](int i) { g_sink += rs->FindEnglish(texts[static_cast<std::size_t>(i)]); },
            [&](int i) {
                const CString& t = texts[static_cast<std::size_t>(i)];
                sqlite3_bind_text(teq, 1, t.GetString(), t.GetLength(), SQLITE_STATIC);
                if (sqlite3_step(teq) == SQLITE_ROW) {
                    g_sink += ReadColumns(teq);
                } else {
                    sqlite3_bind_text(tge, 1, t.GetString(), t.GetLength(), SQLITE_STATIC);
                    if (sqlite3_step(tge) == SQLITE_ROW) g_sink += ReadColumns(tge);
                    sqlite3_reset(tge);
                }
                sqlite3_reset(teq);
            });
        Add(n, "FindEnglish, half found", english.first, english.second, "us", 1.3);
        for (auto* st : {eq, gt, ge, teq, tge}) sqlite3_finalize(st);
    }

    // ---- walks of every entry, reading each entry's outline and text
    if (Runs("walk")) {
        struct Order {
            const CString& index;
            const char* sql;
            const char* what;
            bool forward;
        };
        const Order orders[] = {
            {CDictRecord::m_strIndSteno, "SELECT rowid, * FROM \"Dictionary\" ORDER BY \"Steno\"", "walk in outline order", true},
            {CDictRecord::m_strIndEnglish, "SELECT rowid, * FROM \"Dictionary\" ORDER BY \"English\", rowid",
             "walk in English order", true},
            {CDictRecord::m_strIndEnglish,
             "SELECT rowid, * FROM \"Dictionary\" ORDER BY \"English\" DESC, rowid DESC", "walk in English order, back",
             false},
        };
        const char* one = std::getenv("BENCH_WALK");  // 0, 1 or 2: that order alone (for profiling)
        for (const Order& o : orders) {
            if (one && std::atoi(one) != &o - orders) continue;
            rs->SetCurrentIndex(o.index);
            long count = 0;
            auto t = TakingTurns(
                o.what,
                [&] {
                    count = 0;
                    if (o.forward) {
                        for (rs->MoveFirst(); !rs->IsEOF(); rs->MoveNext(), ++count)
                            g_sink += rs->GetFieldValueRef(0).GetString().GetLength() +
                                      rs->GetFieldValueRef(1).GetString().GetLength();
                    } else {
                        for (rs->MoveLast(); !rs->IsBOF(); rs->MovePrev(), ++count)
                            g_sink += rs->GetFieldValueRef(0).GetString().GetLength() +
                                      rs->GetFieldValueRef(1).GetString().GetLength();
                    }
                },
                [&] {
                    sqlite3_stmt* st = Prep(raw, o.sql);
                    while (sqlite3_step(st) == SQLITE_ROW) g_sink += ReadColumns(st);
                    sqlite3_finalize(st);
                });
            if (count != tableRows) std::printf("%s: %ld of %ld entries\n", o.what, count, tableRows);
            Add(n, o.what, t.first * 1e3, t.second * 1e3, "ms", 1.5, n <= 150000 ? 100.0 : 0);
        }
    }

    // ---- the document's English search over every entry (a text no entry holds)
    if (Runs("search")) {
        CGlossaristDoc doc;
        doc.m_dictionary.Open(path.c_str());
        CDictRecord* walk = doc.m_dictionary.OpenDictRecord(dbOpenTable);
        walk->SetCurrentIndex(CDictRecord::m_strIndEnglish);
        doc.m_pDictRecord = walk;
        auto t = TakingTurns(
            "Search English",
            [&] {
                walk->MoveFirst();
                if (doc.SearchEnglishText("zqxjv", FALSE, FALSE, TRUE, FALSE) >= 0) std::printf("search found it\n");
            },
            [&] {
                sqlite3_stmt* st = Prep(raw, "SELECT rowid, * FROM \"Dictionary\" ORDER BY \"English\", rowid");
                std::string lower;
                while (sqlite3_step(st) == SQLITE_ROW) {
                    g_sink += ReadColumns(st);
                    const auto* p = sqlite3_column_text(st, 2);
                    lower.assign(p ? reinterpret_cast<const char*>(p) : "");
                    for (char& c : lower) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
                    if (lower.find("zqxjv") != std::string::npos) std::printf("plain search found it\n");
                }
                sqlite3_finalize(st);
            });
        Add(n, "Search English over all entries", t.first * 1e3, t.second * 1e3, "ms", 1.3, n <= 150000 ? 100.0 : 0);
        doc.m_pDictRecord = nullptr;
        doc.m_dictionary.CloseDictRecord(walk);
        doc.m_dictionary.Close();
    }

    // ---- the RTF/CRE export of the whole dictionary in outline order, against plain SQLite
    // walking the same index, reading the columns an entry is written from (outline, text,
    // flags, packed date), and fwrite of the same bytes to disk.
    if (Runs("export")) {
        rs->SetCurrentIndex(CDictRecord::m_strIndSteno);
        std::string bytes;
        auto t = TakingTurns(
            "export",
            [&] {
                CRtfDictViewExport exporter(nullptr, rs);
                exporter.ExportToFile(outPath.c_str());
            },
            [&] {
                if (bytes.empty()) bytes = ReadFile(outPath);
                sqlite3_stmt* st = Prep(
                    raw, "SELECT rowid, \"Steno\", \"English\", \"Flags\", \"Date\" FROM \"Dictionary\" ORDER BY \"Steno\"");
                while (sqlite3_step(st) == SQLITE_ROW) g_sink += ReadColumns(st);
                sqlite3_finalize(st);
                WriteFile(rawOut, bytes, true);
            });
        Add(n, "export RTF/CRE, dates over 1995-2024", t.first * 1e3, t.second * 1e3, "ms", 2.0);
    }

    sqlite3_close(raw);
    db.CloseDictRecord(rs);
    db.Close();
    if (!std::getenv("BENCH_KEEP") && !reuse) {
        for (const std::string& p : {rtfPath, path, plainPath, outPath, rawOut}) unlink(p.c_str());
        rmdir(dir.c_str());
    } else {
        std::printf("kept %s\n", dir.c_str());
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty()) sizes = {bench::kPloverEntries, 600000, 1200000};
    for (int n : sizes) RunSize(n);

    int missed = 0;
    for (const auto& [n, figures] : g_figures) {
        std::printf("\n%d entries                                    layer          plain SQLite     ratio  goal\n", n);
        for (const Figure& f : figures) {
            const double ratio = f.floor > 0 ? f.layer / f.floor : 0.0;
            std::string goal;
            bool met = true;
            char buf[64];
            if (f.goal > 0) {
                std::snprintf(buf, sizeof buf, "%.1fx ", f.goal);
                goal += buf;
                met = met && ratio <= f.goal;
            }
            if (f.limit > 0) {
                std::snprintf(buf, sizeof buf, "under %.0f %s ", f.limit, f.unit);
                goal += buf;
                met = met && f.layer < f.limit;
            }
            missed += met ? 0 : 1;
            std::printf("%-42s %9.3f %s   %9.3f %s   %5.2f  %s%s\n", f.what.c_str(), f.layer, f.unit, f.floor, f.unit,
                        ratio, goal.c_str(), goal.empty() ? "" : (met ? "met" : "MISSED"));
        }
    }
    // Growth: a figure of each larger dictionary against the same figure of the smallest. The
    // goal is linear: within 1.1 times the growth of the entries, or of plain SQLite's own figure
    // where the machine makes that grow faster (a file that outgrows the page cache).
    for (auto large = std::next(g_figures.begin()); large != g_figures.end(); ++large) {
        const auto& small = g_figures.begin()->second;
        const double entries = static_cast<double>(large->first) / g_figures.begin()->first;
        std::printf("\n%d against %d entries (%.2fx the entries)        layer   plain SQLite   goal\n", large->first,
                    g_figures.begin()->first, entries);
        for (std::size_t i = 0; i < small.size() && i < large->second.size(); ++i) {
            const Figure& big = large->second[i];
            const double growth = small[i].layer > 0 ? big.layer / small[i].layer : 0.0;
            const double floorGrowth = small[i].floor > 0 ? big.floor / small[i].floor : 0.0;
            const double goal = 1.1 * std::max(entries, floorGrowth);
            const bool met = growth <= goal;
            missed += met ? 0 : 1;
            std::printf("%-42s %18.2fx %12.2fx  %5.2fx %s\n", small[i].what.c_str(), growth, floorGrowth, goal,
                        met ? "met" : "MISSED");
        }
    }
    std::printf("\nchecksum %ld; %d goal%s missed\n", g_sink, missed, missed == 1 ? "" : "s");
    return 0;
}
