// A generated dictionary of 150,000 entries in the steno shape (one to eleven strokes, words
// and phrases) built, searched and exported through the dictionary library, each figure beside
// plain SQLite (or plain fwrite) doing the same job on the same file in the same run. Each figure
// is the median of at least five turns of each side (BENCH_ROUNDS may ask more).
#include "database/DictDates.h"
#include "database/DictRecord.h"
#include "database/Dictionary.h"
#include "rtfdict/RtfDictExport.h"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point a) { return std::chrono::duration<double>(Clock::now() - a).count(); }

// One line of the closing report. Both figures are in the same unit, so their ratio has none; when
// goal and limit are both set, the report judges by goal alone.
struct Figure {
    std::string what;
    double layer;
    double floor;
    const char* unit;
    const char* floorName;
    double goal;   // the ratio to the floor it should stay within (0: none, shown for scale)
    double limit;  // an absolute bound on the layer's figure (0: none)
};
// Filled by Add in the order of measuring and printed in that order at the end of main; the
// build-only run reads just the last one.
std::vector<Figure> g_figures;

void Add(const std::string& what, double layer, double floor, const char* unit, const char* floorName = "plain SQLite",
         double goal = 0, double limit = 0) {
    g_figures.push_back({what, layer, floor, unit, floorName, goal, limit});
}

// ---- the generated dictionary

const int kLeft[] = {5, 4, 3, 2, 1, 0, 15};                    // S T K P W H R
// The numbers in these three tables are bit positions, not masks: RandomStroke turns 14 into 1u <<
// 14, which is 0x4000. No position stands in two tables, so each key sets a bit of its own.
const int kVowels[] = {14, 13, 12, 11, 10};                    // A O * E U
const int kRight[] = {9, 8, 23, 22, 21, 20, 19, 18, 17, 16};  // F R P B L G T S D Z

// Draws each key independently with a chance set by its group, so strokes vary from a single key
// to many.
CStroke RandomStroke(std::mt19937& rng) {
    std::uniform_real_distribution<double> p(0, 1);
    UINT keys = 0;
    // With these chances about one draw in 700 presses nothing; the loop draws again until some
    // key within the mask is down, so no empty stroke gets into an outline.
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

// Out of 100 draws 45 give one stroke, 30 two, 13 three, 6 four and 6 spread evenly over five to
// eleven, which averages about 2.2 strokes.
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
                               "ment", "ing", "un", "der", "com", "pli", "ance", "ob", "jec", "wit", "ness", "tes"};
    std::vector<std::string> words;
    // The upper bound of pick must stay one less than the number of syllables, now 24; a change to
    // that list needs a change here.
    std::uniform_int_distribution<int> len(1, 4), pick(0, 23);
    for (int i = 0; i < n; ++i) {
        std::string w;
        for (int k = len(rng); k > 0; --k) w += syllables[pick(rng)];
        words.push_back(w);
    }
    return words;
}

// One generated entry in the forms both sides take. The key is the hex text of steno, made
// beforehand so that the plain SQLite side binds it without paying for a conversion while the
// clock runs.
struct Entry {
    CSteno steno;
    std::string key;
    CString english;
    CTranFlags flags;
    CTime32 date;
    CTime32 created;
};

// All draws come from one generator with a fixed seed, so adding, removing or reordering a draw
// changes every entry after it and makes figures incomparable with earlier ones.
std::vector<Entry> MakeDictionary(int n) {
    std::mt19937 rng(1808);
    const std::vector<std::string> words = MakeWords(rng, 30000);
    std::uniform_int_distribution<int> word(0, static_cast<int>(words.size()) - 1), pct(0, 99);
    std::uniform_int_distribution<LONG> when(CTime32(1995, 1, 1, 0, 0, 0, -1).GetTime(), CTime32(2024, 12, 31, 0, 0, 0, -1).GetTime());
    const unsigned short flagChoices[] = {0x8000, 0x4000, 0x2000, 0x1000, 0x800, 0x400, 0x200, 0x100};
    std::unordered_set<std::string> keys;
    std::vector<Entry> out;
    out.reserve(static_cast<std::size_t>(n));
    // Counts accepted entries rather than attempts, so a rejected duplicate is replaced by another
    // draw and the result holds exactly n.
    while (static_cast<int>(out.size()) < n) {
        Entry e;
        const int strokes = StrokeCount(rng);
        for (int i = 0; i < strokes; ++i) e.steno.Append(RandomStroke(rng));
        e.key = e.steno.GetStrHex().str();
        // Outlines must differ because the Steno index is unique: a repeat would fail in the plain
        // insert and upset the count of added entries. The set keeps its own copy of the key.
        if (!keys.insert(e.key).second) continue;
        std::string text;
        // At most one word a stroke and never more than four: one stroke gives one word, three
        // strokes one to three, eleven strokes one to four.
        const int nWords = strokes == 1 ? 1 : std::uniform_int_distribution<int>(1, std::min(4, strokes))(rng);
        for (int i = 0; i < nWords; ++i) text += (i ? " " : "") + words[static_cast<std::size_t>(word(rng))];
        const int kind = pct(rng);
        // Of 100 values, 0 and 1 make a two-way choice in brackets, 2 puts {Q} in front and 3 adds
        // a trailing mark, so about 96 in 100 texts stay plain words.
        if (kind < 2) text = "[" + text + "|" + words[static_cast<std::size_t>(word(rng))] + "]";
        else if (kind < 3) text = "{Q}" + text;
        else if (kind < 4) text += "<";
        e.english = text.c_str();
        // About one entry in ten gets a flag, and then a single bit; the others keep the default
        // flags.
        if (pct(rng) < 10) e.flags = flagChoices[pct(rng) % 8];
        e.date = CTime32(when(rng));
        e.created = CTime32(when(rng));
        out.push_back(std::move(e));
    }
    return out;
}

// ---- plain SQLite, the same file layout

sqlite3_stmt* Prep(sqlite3* db, const char* sql) {
    // Ends the program on a statement that doesn't compile, so callers use the result unchecked.
    // The caller owns the statement and has to finalize it before closing the connection.
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "prepare failed: %s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
    return st;
}

// The settings the database layer gives its connections, so that both sides run the same engine
// configuration.
void SamePragmas(sqlite3* db) {
    // A negative cache_size is in KiB, so this allows 256 MiB. With synchronous=FULL a commit
    // waits for the disk, and that wait is part of the build's figure.
    sqlite3_exec(db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL; PRAGMA cache_size=-262144", nullptr, nullptr,
                 nullptr);
}

// Each insert keeps nine indexes up to date beside the table, which is much of what a build costs.
// The indexes on Steno and English take the NOCASE collation of their columns, so comparisons
// through them ignore the case of ASCII letters.
const char* kSchema =
    "CREATE TABLE \"Dictionary\"(\"Steno\" TEXT COLLATE NOCASE, \"English\" TEXT COLLATE NOCASE, \"Flags\" INTEGER,"
    " \"Date\" INTEGER, \"TranCount\" INTEGER, \"LastEditedDate\" REAL, \"CreationDate\" REAL, \"TranslatedDate\" REAL);"
    "CREATE UNIQUE INDEX \"Dictionary.StenoIndex\" ON \"Dictionary\"(\"Steno\");"
    "CREATE INDEX \"Dictionary.EnglishIndex\" ON \"Dictionary\"(\"English\");"
    "CREATE INDEX \"Dictionary.TranCountIndex\" ON \"Dictionary\"(\"TranCount\" DESC, \"English\");"
    "CREATE INDEX \"Dictionary.DateAscIndex\" ON \"Dictionary\"(\"LastEditedDate\", \"English\");"
    "CREATE INDEX \"Dictionary.DateDescIndex\" ON \"Dictionary\"(\"LastEditedDate\" DESC, \"English\");"
    "CREATE INDEX \"Dictionary.CreatedAscIndex\" ON \"Dictionary\"(\"CreationDate\", \"English\");"
    "CREATE INDEX \"Dictionary.CreatedDescIndex\" ON \"Dictionary\"(\"CreationDate\" DESC, \"English\");"
    "CREATE INDEX \"Dictionary.TranslatedAscIndex\" ON \"Dictionary\"(\"TranslatedDate\", \"English\");"
    "CREATE INDEX \"Dictionary.TranslatedDescIndex\" ON \"Dictionary\"(\"TranslatedDate\" DESC, \"English\");";

double OleDate(const CTime32& t) { return DictDateValue(t).date; }

}  // namespace

namespace {

// The maintenance program's way of exporting: every entry of a dictionary recordset in order.
class CRecordsetExport : public CRtfDictExport {
public:
    explicit CRecordsetExport(CDictRecord* rs) : m_rs(rs) {}
    // Starts wherever the recordset stands and leaves it at the end, so the caller must call
    // MoveFirst before each export. Section gets at the current entry through the getters below.
    void Document() override {
        for (; !m_rs->IsEOF(); m_rs->MoveNext()) Section();
    }
    int ExportToFile(CString strPath) override {
        // As the program does: the whole walk one read of the file, of the columns written.
        const CDaoReadRun read(m_rs->m_pDatabase);
        const CDictRecord::CEntryWalk walk(m_rs);
        // The read run and the entry walk are locals, so they last until the whole file is written
        // and are then released in reverse order.
        return WriteWholeFile(strPath);
    }
    CString GetEnglish() override { return m_rs->GetEnglish(); }
    CSteno GetSteno() override { return m_rs->GetSteno(); }
    CTranFlags GetFlags() override { return m_rs->GetFlags(); }
    CTime32 GetDate() override { return m_rs->GetDate(); }
    // Hands over the hex outline and the text as the recordset holds them, without building a
    // CSteno. It returns TRUE for each entry; whether there is a packed date is told by
    // hasPackedDate.
    BOOL GetStoredEntry(StoredEntry& entry) override {
        entry.hex = m_rs->GetStenoHex().view();
        entry.english = m_rs->GetEnglishText().view();
        entry.flags = m_rs->GetFlags();
        entry.hasPackedDate = m_rs->GetPackedDate(entry.packedDate) != FALSE;
        return TRUE;
    }

private:
    // Borrowed: the recordset must stay open as long as the exporter is used, and the caller
    // closes it.
    CDictRecord* m_rs;
};

// The same writer over entries held in memory: the writer's own cost without the database.
class CMemoryExport : public CRtfDictExport {
public:
    // Keeps a reference, not a copy, so the vector must outlive the exporter.
    explicit CMemoryExport(const std::vector<Entry>& entries) : m_entries(entries) {}
    void Document() override {
        for (m_i = 0; m_i < m_entries.size(); ++m_i) Section();
    }
    int ExportToFile(CString strPath) override { return WriteWholeFile(strPath); }
    CString GetEnglish() override { return m_entries[m_i].english; }
    CSteno GetSteno() override { return m_entries[m_i].steno; }
    CTranFlags GetFlags() override { return m_entries[m_i].flags; }
    CTime32 GetDate() override { return m_entries[m_i].date; }

private:
    const std::vector<Entry>& m_entries;
    // The position shared by Document and the getters. It is a valid index only inside Document's
    // loop; afterwards it equals the number of entries, and no getter may be called.
    std::size_t m_i = 0;
};

// Keeps the length of every write the writer makes, to replay the same writes through fwrite.
class CPieceRecorder : public CFile {
public:
    // Keeps the length and ignores the bytes, since the replay takes its bytes from the finished
    // file.
    void Write(const void*, UINT nCount) override { pieces.push_back(nCount); }
    BOOL IsOpen() const override { return TRUE; }
    void Close() override {}
    std::vector<UINT> pieces;
};

class CRecordingExport : public CMemoryExport {
public:
    using CMemoryExport::CMemoryExport;
    // Runs the writer against a recorder instead of a disk file and returns the write lengths in
    // order. The recorder is a local, so the output pointer is cleared before it goes out of
    // scope.
    std::vector<UINT> Pieces() {
        CPieceRecorder recorder;
        m_pOutputFile = &recorder;
        File();
        m_pOutputFile = nullptr;
        return recorder.pieces;
    }
};

// fwrite of the bytes in the writer's own pieces, then flushed to disk as the writer's file is.
double FwritePiecesSeconds(const std::string& path, const std::string& bytes, const std::vector<UINT>& pieces) {
    const auto t0 = Clock::now();
    FILE* f = std::fopen(path.c_str(), "wb");
    // Marks where the next piece starts. The pieces must add up to no more than the bytes given,
    // so both have to come from the same entries in the same order.
    std::size_t at = 0;
    for (UINT n : pieces) {
        std::fwrite(bytes.data() + at, 1, n, f);
        at += n;
    }
    // The flush has to come first: fsync covers only what the kernel already has, not what still
    // sits in the stdio buffer.
    std::fflush(f);
    fsync(fileno(f));
    std::fclose(f);
    return Seconds(t0);
}

std::string ReadAll(const std::string& path) {
    std::string s;
    FILE* f = std::fopen(path.c_str(), "rb");
    // A file that can't be opened reads as empty text.
    if (!f) return s;
    char buf[1 << 16];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    std::fclose(f);
    return s;
}

// fwrite of the bytes in 64 KiB pieces, then flushed to disk as the writer's file is.
double FwriteSeconds(const std::string& path, const std::string& bytes, bool sync) {
    const auto t0 = Clock::now();
    FILE* f = std::fopen(path.c_str(), "wb");
    // The last piece is whatever remains: 150,000 bytes go out as 65,536, 65,536 and 18,928.
    for (std::size_t at = 0; at < bytes.size(); at += 1 << 16)
        std::fwrite(bytes.data() + at, 1, std::min<std::size_t>(1 << 16, bytes.size() - at), f);
    std::fflush(f);
    // Without sync the time ends with the bytes handed to the kernel, so the difference between
    // the two ways shows what waiting for the disk costs.
    if (sync) fsync(fileno(f));
    std::fclose(f);
    return Seconds(t0);
}

// Takes its vector by value because it sorts it. An even count gives the mean of the two middle
// values, so 1, 2, 4, 9 yields 3; the vector must not be empty.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Turns of each side for a verdict: at least five (BENCH_ROUNDS may ask more).
int Rounds() {
    const char* env = std::getenv("BENCH_ROUNDS");
    // A setting of 3, or one that is no number, still gives 5, while 9 gives 9.
    return std::max(5, env ? std::atoi(env) : 5);
}

// Per-call microseconds of two ways of doing count calls, run in alternating chunks so that a
// busy machine weighs on both alike: a round that warms both caches, then Rounds() rounds; the
// figures are the medians of the rounds.
template <class Layer, class Plain>
std::pair<double, double> Alternating(int count, Layer layer, Plain plain) {
    std::vector<double> as, bs;
    // Runs from 0 up to and including Rounds(), so each call is made Rounds() + 1 times; the check
    // on partial matches in main counts on that.
    for (int round = 0; round <= Rounds(); ++round) {
        double a = 0, b = 0;
        // Each chunk goes to the layer and then to the plain side before the next begins: 1,200
        // calls run as 500, 500 and 200.
        for (int at = 0; at < count; at += 500) {
            const int end = std::min(count, at + 500);
            auto t0 = Clock::now();
            for (int i = at; i < end; ++i) layer(i);
            a += Seconds(t0);
            t0 = Clock::now();
            for (int i = at; i < end; ++i) plain(i);
            b += Seconds(t0);
        }
        // Round 0 only warms the caches, and its times are thrown away.
        if (round == 0) continue;
        // Seconds for the whole round become microseconds a call: 0.1 s over 20,000 calls is 5 us.
        // The count must be above zero.
        as.push_back(a / count * 1e6);
        bs.push_back(b / count * 1e6);
    }
    return {Median(as), Median(bs)};
}

}  // namespace

// bench_wordhoard [entries [build]]: "build" stops after the build (for profiling it).
int main(int argc, char** argv) {
    const int n = argc > 1 ? std::atoi(argv[1]) : 150000;
    const bool buildOnly = argc > 2 && std::strcmp(argv[2], "build") == 0;
    char tmpl[] = "/tmp/bench_wordhoard_XXXXXX";
    // mkdtemp writes the unique name over the six X characters, so it needs the writable array
    // above, not a literal.
    const std::string dir = mkdtemp(tmpl);
    const std::string path = dir + "/Main.dct";
    const std::string rawPath = dir + "/plain.db";
    // Collects something from the lookups and reads and is printed at the end, so the compiler
    // can't drop the measured work as unused.
    long sink = 0;

    const std::vector<Entry> entries = MakeDictionary(n);
    int strokes = 0;
    for (const Entry& e : entries) strokes += e.steno.GetStrokeCount();
    std::printf("%d entries, %.2f strokes an entry\n", n, static_cast<double>(strokes) / n);

    // ---- building: AddEntry in one transaction, against plain inserts into the same schema.
    // Rounds in turn on fresh files; each side's figure is the median of its rounds.
    std::vector<double> layerBuilds, plainBuilds;
    for (int round = 0; round < Rounds(); ++round) {
        // Both files go before each round so that neither side adds to an old one; in the first
        // round there is nothing to remove. The files of the last round stay, and the library's
        // file serves the later measurements.
        unlink(path.c_str());
        unlink(rawPath.c_str());
        {
            CDictionary db;
            db.Create(path.c_str());
            CDictRecord* rs = db.OpenDictRecord(dbOpenTable);
            // The clock starts once the file and recordset are ready and stops after the commit,
            // so creating the tables isn't counted. The plain side is timed over the same span.
            const auto t0 = Clock::now();
            db.m_pWorkspace->BeginTrans();
            int added = 0;
            // The sum of AddEntry's results should come to n, since all outlines differ; a
            // shortfall is reported below because it would make the build look faster than it is.
            for (const Entry& e : entries) added += rs->AddEntry(e.steno, e.english, e.flags, e.date, dupKeep, 0, e.created);
            db.m_pWorkspace->CommitTrans();
            layerBuilds.push_back(Seconds(t0));
            db.CloseDictRecord(rs);
            if (added != n) std::printf("only %d of %d added\n", added, n);
        }
        sqlite3* raw = nullptr;
        sqlite3_open(rawPath.c_str(), &raw);
        SamePragmas(raw);
        sqlite3_exec(raw, kSchema, nullptr, nullptr, nullptr);
        const auto t0 = Clock::now();
        sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr);
        // Six parameters fill eight columns: TranCount is a fixed 0 and TranslatedDate is NULL, so
        // parameter 5 lands in the sixth column, LastEditedDate.
        sqlite3_stmt* ins = Prep(raw, "INSERT INTO \"Dictionary\" VALUES(?, ?, ?, ?, 0, ?, ?, NULL)");
        for (const Entry& e : entries) {
            // SQLITE_STATIC makes SQLite keep the pointer without copying, which holds here
            // because the entries outlive the statement.
            sqlite3_bind_text(ins, 1, e.key.c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_text(ins, 2, e.english.GetString(), -1, SQLITE_STATIC);
            // The cast keeps the 16 bits but makes them signed, so flags of 0x8000 are stored as
            // -32768 and 0x4000 as 16384.
            sqlite3_bind_int(ins, 3, static_cast<short>(e.flags.GetUShort()));
            sqlite3_bind_int(ins, 4, static_cast<short>(DictPackDate(e.date)));
            sqlite3_bind_double(ins, 5, OleDate(e.date));
            sqlite3_bind_double(ins, 6, OleDate(e.created));
            if (sqlite3_step(ins) != SQLITE_DONE) std::printf("plain insert failed\n");
            // A statement that has been stepped must be reset before new values can be bound for
            // the next entry.
            sqlite3_reset(ins);
        }
        sqlite3_finalize(ins);
        sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
        plainBuilds.push_back(Seconds(t0));
        sqlite3_close(raw);
    }
    Add("build through AddEntry, one transaction", Median(layerBuilds), Median(plainBuilds), "s ", "plain SQLite", 1.2);
    if (buildOnly) {
        const Figure& f = g_figures.back();
        std::printf("%s: layer %.3f s, plain SQLite %.3f s, ratio %.2f\n", f.what.c_str(), f.layer, f.floor,
                    f.layer / f.floor);
        // With BENCH_KEEP set the directory stays and its path is printed; otherwise the files go
        // first, because rmdir removes only an empty directory.
        if (!std::getenv("BENCH_KEEP")) {
            for (const char* name : {"/Main.dct", "/plain.db"}) unlink((dir + name).c_str());
            rmdir(dir.c_str());
        } else {
            std::printf("kept %s\n", path.c_str());
        }
        return 0;
    }

    // ---- opening and the first lookup (a fresh connection each time, file in the OS cache)
    {
        std::vector<double> layer, plain;
        for (int i = 0; i < 25; ++i) {
            // Picks 25 outlines spread over the list, up to index 24 * 97 = 2328, so a full run
            // needs at least 2,329 entries.
            const Entry& e = entries[static_cast<std::size_t>(i) * 97];
            auto t0 = Clock::now();
            {
                CDictionary db;
                db.Open(path.c_str());
                CDictRecord* rs = db.OpenDictRecord(dbOpenTable);
                sink += rs->FindSteno(e.steno);
                // Taken before the recordset is closed, so closing isn't part of the figure; the
                // plain side likewise stops its clock before finalizing and closing.
                layer.push_back(Seconds(t0) * 1e3);
                db.CloseDictRecord(rs);
            }
            t0 = Clock::now();
            sqlite3* raw = nullptr;
            // Opens the dictionary the library built, not plain.db, so both sides look in the same
            // file.
            sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
            SamePragmas(raw);
            sqlite3_stmt* st = Prep(raw, "SELECT rowid, * FROM \"Dictionary\" WHERE \"Steno\" >= ? ORDER BY \"Steno\" LIMIT 1");
            sqlite3_bind_text(st, 1, e.key.c_str(), -1, SQLITE_STATIC);
            if (sqlite3_step(st) == SQLITE_ROW) sink += sqlite3_column_bytes(st, 1);
            plain.push_back(Seconds(t0) * 1e3);
            sqlite3_finalize(st);
            sqlite3_close(raw);
        }
        // No ratio goal here, but an absolute one: the layer's own time must stay under 5 ms,
        // however fast plain SQLite is.
        Add("open + first FindSteno (median of 25)", Median(layer), Median(plain), "ms", "plain SQLite", 0, 5.0);
        Add("open + first FindSteno (slowest of 25)", *std::max_element(layer.begin(), layer.end()),
            *std::max_element(plain.begin(), plain.end()), "ms", "plain SQLite", 0, 5.0);
    }

    // ---- lookups on the built file
    CDictionary db;
    db.Open(path.c_str());
    CDictRecord* rs = db.OpenDictRecord(dbOpenTable);
    sqlite3* raw = nullptr;
    sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
    SamePragmas(raw);
    const int probes = 20000;
    std::mt19937 rng(7);
    std::vector<const Entry*> hits;
    // Points into entries, which is const and never resized, so the pointers stay good. The same
    // entry may be drawn more than once.
    for (int i = 0; i < probes; ++i) hits.push_back(&entries[rng() % entries.size()]);
    // Prefixes: the first stroke of a longer outline that is no entry itself.
    std::unordered_set<std::string> allKeys;
    for (const Entry& e : entries) allKeys.insert(e.key);
    std::vector<CSteno> prefixes;
    std::vector<std::string> prefixKeys;
    for (const Entry& e : entries) {
        if (static_cast<int>(prefixes.size()) == probes) break;
        if (e.steno.GetStrokeCount() < 2) continue;
        CSteno first(e.steno[0]);
        // Skips a first stroke that is an entry by itself, since looking it up would be an exact
        // match and not a partial one. The same prefix may come up several times.
        if (allKeys.count(first.GetStrHex().str())) continue;
        prefixes.push_back(first);
        prefixKeys.push_back(first.GetStrHex().str());
    }
    // FindSteno needs the outline and the text of the entry found: the floor reads those.
    sqlite3_stmt* ge = Prep(raw, "SELECT \"Steno\", \"English\" FROM \"Dictionary\" WHERE \"Steno\" >= ? ORDER BY \"Steno\" LIMIT 1");
    // Finds the first outline at or after the key and sorts it as the layer's search must: looking
    // for AB, a found ab gives 1 (exact), ABCD gives 2 (the key begins it), and AC or no row gives
    // 0.
    auto plainSteno = [&](const std::string& key) {
        sqlite3_bind_text(ge, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_STATIC);
        int r = 0;
        if (sqlite3_step(ge) == SQLITE_ROW) {
            const char* found = reinterpret_cast<const char*>(sqlite3_column_text(ge, 0));
            sink += sqlite3_column_bytes(ge, 1);
            // The comparison must come before the reset, which ends the life of the text that
            // found points to.
            r = strcasecmp(found, key.c_str()) == 0 ? 1 : strncasecmp(found, key.c_str(), key.size()) == 0 ? 2 : 0;
        }
        sqlite3_reset(ge);
        return r;
    };
    auto steno = Alternating(
        probes, [&](int i) { sink += rs->FindSteno(hits[static_cast<std::size_t>(i)]->steno); },
        [&](int i) { sink += plainSteno(hits[static_cast<std::size_t>(i)]->key); });
    Add("FindSteno exact (per lookup)", steno.first, steno.second, "us", "SQLite outline+text", 1.3);
    int partial = 0;
    auto prefix = Alternating(
        static_cast<int>(prefixes.size()),
        [&](int i) { partial += rs->FindSteno(prefixes[static_cast<std::size_t>(i)]) == srchPartial; },
        [&](int i) { sink += plainSteno(prefixKeys[static_cast<std::size_t>(i)]); });
    Add("FindSteno prefix (per lookup)", prefix.first, prefix.second, "us", "SQLite outline+text", 1.3);
    // The warming round is counted too: with 5 rounds and 20,000 prefixes the total must be
    // 120,000.
    if (partial != (Rounds() + 1) * static_cast<int>(prefixes.size())) std::printf("prefix lookups not all partial: %d\n", partial);

    // FindEnglish is measured with the English index current; the export below switches back to
    // the outline index.
    rs->SetCurrentIndex(CDictRecord::m_strIndEnglish);
    sqlite3_stmt* eq = Prep(raw, "SELECT rowid, * FROM \"Dictionary\" WHERE \"English\" = ? ORDER BY rowid LIMIT 1");
    sqlite3_stmt* geText =
        Prep(raw, "SELECT rowid, * FROM \"Dictionary\" WHERE \"English\" >= ? ORDER BY \"English\", rowid LIMIT 1");
    std::vector<CString> texts;
    for (int i = 0; i < probes; ++i) {
        CString t = hits[static_cast<std::size_t>(i)]->english;
        if (i % 2) t += "q";  // half of them miss and stand on the next text
        texts.push_back(t);
    }
    auto english = Alternating(
        probes, [&](int i) { sink += rs->FindEnglish(texts[static_cast<std::size_t>(i)]); },
        [&](int i) {
            const CString& t = texts[static_cast<std::size_t>(i)];
            sqlite3_bind_text(eq, 1, t.GetString(), t.GetLength(), SQLITE_STATIC);
            // An exact hit ends the lookup; only a miss runs the second statement for the next
            // text in order, so a miss costs the floor two searches.
            if (sqlite3_step(eq) == SQLITE_ROW) {
                sink += sqlite3_column_bytes(eq, 1);
            } else {
                sqlite3_bind_text(geText, 1, t.GetString(), t.GetLength(), SQLITE_STATIC);
                if (sqlite3_step(geText) == SQLITE_ROW) sink += sqlite3_column_bytes(geText, 1);
                sqlite3_reset(geText);
            }
            sqlite3_reset(eq);
        });
    Add("FindEnglish, half found (per lookup)", english.first, english.second, "us", "plain SQLite", 1.3);
    // sqlite3_close refuses a connection that still has open statements, so these three are
    // finalized while raw stays in use for the walk below.
    for (auto* st : {ge, eq, geText}) sqlite3_finalize(st);

    // ---- the whole dictionary as RTF/CRE. Rounds with each side in turn; each figure is the
    // median of its rounds.
    const std::string rtfPath = dir + "/Main.rtf";
    // Puts the entries in outline order, the order in which the plain walk reads them.
    rs->SetCurrentIndex(CDictRecord::m_strIndSteno);
    std::vector<double> exportT, memoryT, exportFloor, synced, unsynced, pieced;
    std::string bytes;
    // Recorded once, ahead of the timed rounds, so that recording costs none of them anything.
    const std::vector<UINT> pieces = CRecordingExport(entries).Pieces();
    for (int round = 0; round < Rounds(); ++round) {
        // The previous round left the recordset at its end, and without this the next export would
        // find no entries. It runs before the clock starts.
        rs->MoveFirst();
        CRecordsetExport exporter(rs);
        auto t0 = Clock::now();
        exporter.ExportToFile(rtfPath.c_str());
        exportT.push_back(Seconds(t0));
        // Read from the first round's export, outside any timed span, and used for the 64 KiB
        // writes of all rounds.
        if (bytes.empty()) bytes = ReadAll(rtfPath);
        CMemoryExport fromMemory(entries);
        t0 = Clock::now();
        fromMemory.ExportToFile((dir + "/memory.rtf").c_str());
        memoryT.push_back(Seconds(t0));
        // The floor of the whole export: plain SQLite walking the same index, reading the columns
        // an entry is written from, and fwrite of the same bytes.
        sqlite3_stmt* walk = Prep(raw, "SELECT rowid, * FROM \"Dictionary\" ORDER BY \"Steno\"");
        t0 = Clock::now();
        while (sqlite3_step(walk) == SQLITE_ROW) {
            // Column 0 is the rowid, so the outline is column 1, the text 2, the flags 3 and the
            // date 4.
            sink += sqlite3_column_bytes(walk, 1) + sqlite3_column_bytes(walk, 2);
            sink += sqlite3_column_int(walk, 3) + sqlite3_column_int(walk, 4);
            // strlen runs through the outline, so its bytes are really read and not just measured.
            sink += std::strlen(reinterpret_cast<const char*>(sqlite3_column_text(walk, 1)));
        }
        const double walkT = Seconds(t0);
        sqlite3_finalize(walk);
        synced.push_back(FwriteSeconds(dir + "/plain.rtf", bytes, true));
        // Uses the synced write pushed just above, so each round's floor is its own walk plus its
        // own write.
        exportFloor.push_back(walkT + synced.back());
        unsynced.push_back(FwriteSeconds(dir + "/plain.rtf", bytes, false));
        // Replays memory.rtf and not the library's export: the pieces were recorded from the
        // entries in generated order, while the recordset writes in outline order. The file is
        // read before the function starts its clock.
        pieced.push_back(FwritePiecesSeconds(dir + "/plain.rtf", ReadAll(dir + "/memory.rtf"), pieces));
    }
    Add("export, dates over 1995-2024", Median(exportT) * 1e3, Median(exportFloor) * 1e3, "ms", "SQLite walk + fwrite", 2.0);
    Add("writer alone (entries in memory)", Median(memoryT) * 1e3, Median(pieced) * 1e3, "ms", "fwrite of its pieces+fsync");
    Add("writer alone (entries in memory)", Median(memoryT) * 1e3, Median(synced) * 1e3, "ms", "fwrite 64 KiB + fsync");
    // Both sides here are plain fwrite: the layer column holds the synced time and the floor
    // column the unsynced one, so the ratio shows the price of fsync.
    Add("fwrite without fsync (for scale)", Median(synced) * 1e3, Median(unsynced) * 1e3, "ms", "fwrite");
    std::printf("RTF/CRE file: %zu bytes in %zu writes\n", bytes.size(), pieces.size());

    sqlite3_close(raw);
    db.CloseDictRecord(rs);
    db.Close();
    std::printf("checksum %ld\n", sink);
    int missed = 0;
    for (const Figure& f : g_figures) {
        const double ratio = f.floor > 0 ? f.layer / f.floor : 0.0;
        char goal[64] = "for scale";
        // Starts as met so that a figure shown only for scale never counts as missed.
        bool met = true;
        if (f.goal > 0) {
            std::snprintf(goal, sizeof goal, "goal %.1fx", f.goal);
            // A ratio equal to its goal still meets it, whereas an absolute limit has to be
            // undercut: exactly 5.0 ms misses a limit of 5.
            met = ratio <= f.goal;
        } else if (f.limit > 0) {
            std::snprintf(goal, sizeof goal, "goal under %.0f %s", f.limit, f.unit);
            met = f.layer < f.limit;
        }
        const bool judged = f.goal > 0 || f.limit > 0;
        missed += met ? 0 : 1;
        std::printf("%-40s layer %9.3f %s   %-27s %9.3f %s   ratio %5.2f  %s%s\n", f.what.c_str(), f.layer, f.unit,
                    f.floorName, f.floor, f.unit, ratio, goal, judged ? (met ? " met" : " MISSED") : "");
    }
    std::printf("%d goal%s missed\n", missed, missed == 1 ? "" : "s");
    // Removes all five files of the full run whatever BENCH_KEEP says; that setting is read only
    // in the build-only mode.
    for (const char* name : {"/Main.dct", "/plain.db", "/Main.rtf", "/memory.rtf", "/plain.rtf"}) unlink((dir + name).c_str());
    rmdir(dir.c_str());
    // Missed goals show in the printed report alone; the exit code stays 0.
    return 0;
}
