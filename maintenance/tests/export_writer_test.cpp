// The RTF/CRE export of a reporter's dictionary (600,000 entries) while a second program writes to
// the same file through the dictionary library: its writes go through during the export, and
// the exported file reads back whole, each entry once.
#include "tess_test_paths.h"
#include "gloss_fixture.h"
#include "io/RtfDictViewExport.h"

#include <sqlite3.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

extern char** environ;

using namespace gloss;

namespace {

constexpr int kEntries = 600000;

// The outline of entry i: two strokes, every entry's its own.
std::string OutlineOf(int i) {
    static const std::vector<std::string> strokes = [] {
        static const char* const left[] = {"S", "T", "K", "P", "W", "H", "R", "ST", "KP", "PH", "TK", "SK", "TP", "KW", "PW"};
        static const char* const vowels[] = {"A", "O", "E", "U", "AO", "AE", "EU", "OE"};
        static const char* const right[] = {"", "F", "R", "P", "B", "L", "G", "T", "S", "D", "Z", "PB", "LG", "GS"};
        std::vector<std::string> out;
        for (const char* l : left)
            for (const char* v : vowels)
                for (const char* r : right) out.push_back(std::string(l) + v + r);
        return out;
    }();
    const std::size_t u = static_cast<std::size_t>(i), k = strokes.size();
    return strokes[u % k] + "/" + strokes[(u / k) % k];
}

std::string TextOf(int i) {
    char text[16];
    std::snprintf(text, sizeof text, "w%06d", i);
    return text;
}

// The dictionary of kEntries entries, written beside the library in one transaction.
void MakeLargeDictionary(const std::string& path) {
    {
        CDictionary db;
        db.Create(path.c_str());
        CDictRecord* rs = db.OpenDictRecord(dbOpenTable);
        db.CloseDictRecord(rs);
        db.Close();
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    // The table's indexes are built once the rows are in (the same definitions).
    std::vector<std::string> indexes;
    {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT name, sql FROM sqlite_master WHERE type = 'index' AND tbl_name = 'Dictionary'", -1,
                           &st, nullptr);
        std::vector<std::string> names;
        while (sqlite3_step(st) == SQLITE_ROW) {
            names.push_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
            indexes.push_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
        }
        sqlite3_finalize(st);
        for (const std::string& n : names) sqlite3_exec(db, ("DROP INDEX \"" + n + "\"").c_str(), nullptr, nullptr, nullptr);
    }
    sqlite3_stmt* ins = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO \"Dictionary\"(\"Steno\", \"English\", \"Flags\", \"Date\", \"TranCount\", "
                       "\"LastEditedDate\", \"CreationDate\") VALUES(?, ?, 0, ?, 0, 45000.0, 45000.0)",
                       -1, &ins, nullptr);
    ASSERT_NE(ins, nullptr) << sqlite3_errmsg(db);
    for (int i = 0; i < kEntries; ++i) {
        const CString hex = CSteno(CString(OutlineOf(i).c_str()), 0).GetStrHex();
        const std::string text = TextOf(i);
        sqlite3_bind_text(ins, 1, hex.GetString(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, 2, text.c_str(), -1, SQLITE_TRANSIENT);
        // Days over thirty years, packed as the dictionary keeps them.
        const int year = 1995 + i % 30, month = 1 + i % 12, day = 1 + i % 28;
        sqlite3_bind_int(ins, 3, static_cast<short>((year - 1980) | (month << 7) | (day << 11)));
        ASSERT_EQ(sqlite3_step(ins), SQLITE_DONE);
        sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    for (const std::string& sql : indexes) ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

// The second program (maintenance/tests/helpers/WriteDictionary.cpp) on the dictionary.
class Writer {
public:
    explicit Writer(const std::string& path) {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::string helper = tesstest::TestPath("write_helper");
        std::string file = path;
        char* argv[] = {helper.data(), file.data(), nullptr};
        if (posix_spawn(&m_pid, helper.c_str(), &actions, nullptr, argv, environ) != 0) m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        m_in = in[1];
        m_out = fdopen(out[0], "r");
    }
    ~Writer() {
        if (m_in >= 0) close(m_in);
        if (m_pid > 0) waitpid(m_pid, nullptr, 0);
        if (m_out) std::fclose(m_out);
    }
    void Send(const std::string& line) {
        const std::string l = line + "\n";
        (void)!write(m_in, l.data(), l.size());
    }
    // TRUE when an answer is waiting (after up to ms of waiting for one).
    bool HasAnswer(int ms) {
        if (!m_out) return false;
        pollfd p{fileno(m_out), POLLIN, 0};
        return poll(&p, 1, ms) > 0;
    }
    std::string Answer() {
        char buf[512] = {};
        if (!m_out || !std::fgets(buf, sizeof buf, m_out)) return "(no answer)";
        std::string s(buf);
        while (!s.empty() && s.back() == '\n') s.pop_back();
        return s;
    }

private:
    pid_t m_pid = -1;
    int m_in = -1;
    FILE* m_out = nullptr;
};

// The export, telling the second program what to write once it has written some entries. Until
// the first write is answered the walk goes slowly (about an entry a millisecond, waiting for the
// answer meanwhile), so it outlasts the writer's wait for the file however fast the machine.
class ExportWithWrites : public CRtfDictViewExport {
public:
    ExportWithWrites(CDictRecord* pRecord, Writer& writer, std::vector<std::string> lines)
        : CRtfDictViewExport(nullptr, pRecord), m_writer(writer), m_lines(std::move(lines)) {}
    void Section() override {
        CRtfDictViewExport::Section();
        if (++m_nWritten == 1000)
            for (const std::string& l : m_lines) m_writer.Send(l);
        if (m_nWritten > 1000 && m_strFirst.empty() && m_writer.HasAnswer(1)) {
            m_strFirst = m_writer.Answer();
            m_nAnsweredAt = m_nWritten;
        }
    }
    int m_nWritten = 0;
    int m_nAnsweredAt = 0;
    std::string m_strFirst;  // the answer to the first write, read during the walk

private:
    Writer& m_writer;
    std::vector<std::string> m_lines;
};

class ExportWriterTest : public GlossTest {};

}  // namespace

TEST_F(ExportWriterTest, AnotherProgramsWritesGoThroughDuringTheExportWhichReadsBackWhole) {
    const std::string path = Path("Large.dct"), out = Path("Large.rtf");
    ASSERT_NO_FATAL_FAILURE(MakeLargeDictionary(path));
    Writer writer(path);
    ASSERT_EQ(writer.Answer(), "ready");

    CDictionary db;
    db.Open(path.c_str());
    CDictRecord* rs = db.OpenDictRecord(dbOpenTable);
    rs->SetCurrentIndex(CDictRecord::m_strIndEnglish);
    // In the list's English order: a new entry; an entry already written, moved ahead of the walk
    // by its new text; one not yet reached, moved behind it.
    const std::string moved = OutlineOf(10), behind = OutlineOf(500000);
    ExportWithWrites exporter(rs, writer,
                              {"add KAT/TKOG/PWEURD zzz new", "edit " + moved + " zzz moved", "edit " + behind + " aaa moved"});
    ASSERT_EQ(exporter.ExportToFile(out.c_str()), 0) << m_ui.LastMessage().GetString();
    EXPECT_EQ(exporter.m_strFirst, "done") << "answered after " << exporter.m_nAnsweredAt << " entries";
    EXPECT_LT(exporter.m_nAnsweredAt, kEntries) << "the write went in only at the end of the walk";
    db.CloseDictRecord(rs);
    db.Close();
    if (exporter.m_strFirst.empty()) {
        EXPECT_EQ(writer.Answer(), "done") << "write 1";
    }
    for (int i = 1; i < 3; ++i) EXPECT_EQ(writer.Answer(), "done") << "write " << i + 1;

    // The file read back: every entry once (its outline group), the three writes as well.
    std::unordered_map<std::string, int> outlines;
    const std::string rtf = tesstest::ReadFile(out);
    const std::string group = "{\\*\\cxs ";
    for (std::size_t at = rtf.find(group); at != std::string::npos; at = rtf.find(group, at + 1)) {
        const std::size_t from = at + group.size(), to = rtf.find('}', from);
        ASSERT_NE(to, std::string::npos);
        ++outlines[rtf.substr(from, to - from)];
    }
    EXPECT_EQ(outlines.size(), static_cast<std::size_t>(kEntries + 1));
    int twice = 0, missing = 0;
    for (const auto& [o, n] : outlines) twice += n > 1;
    for (int i = 0; i < kEntries; ++i)
        missing += outlines.count(CSteno(CString(OutlineOf(i).c_str()), 0).GetStrRtf(0).GetString()) == 0;
    EXPECT_EQ(twice, 0) << "entries written twice";
    EXPECT_EQ(missing, 0) << "entries not written";
    EXPECT_EQ(outlines.count(CSteno(CString("KAT/TKOG/PWEURD"), 0).GetStrRtf(0).GetString()), 1u);
    EXPECT_NE(rtf.find("}aaa moved"), std::string::npos);
}
