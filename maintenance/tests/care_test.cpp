// Compact and Repair, Update Dictionary Format and the dictionary lock, on real dictionary files
// and with a real second program holding a dictionary open.
#include "tess_test_paths.h"
#include "care/FormatUpdate.h"
#include "database/DictTables.h"
#include "gloss_fixture.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTimer>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

// POSIX leaves the declaration of this variable to the program. posix_spawn is given it below so
// that the helper runs with the environment of the test process.
extern char** environ;

namespace gloss {
namespace {

// Reads the whole file unchanged. A file that can't be opened gives an empty string, not an error,
// so a caller that compares bytes should also know that the file was there.
std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// Another program could take the engine's write lock on the file now (it writes nothing).
bool CanWrite(const std::string& path) {
    sqlite3* db = nullptr;
    // Without SQLITE_OPEN_CREATE a missing file fails to open here and isn't created by the check.
    bool ok = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
    // A lock held for a moment is waited out. One still there after about 100 ms counts as a
    // refusal.
    sqlite3_busy_timeout(db, 100);
    // BEGIN IMMEDIATE asks for the write lock at once, where a plain BEGIN would wait for the
    // first write statement. If it is refused, sqlite3_exec stops there and the ROLLBACK isn't
    // reached.
    ok = ok && sqlite3_exec(db, "BEGIN IMMEDIATE; ROLLBACK", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

// Another program of the suite with the dictionary open, until Release or the end of the scope.
class SecondProgram {
public:
    // Starts the helper with the dictionary path as its argument and pipes on its standard input
    // and output, then blocks until the helper has answered or closed its output. Any failure
    // leaves m_held false, so tests check Held() before they rely on the lock.
    explicit SecondProgram(const std::string& path) {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        // The child gives up the ends that belong to the parent. If it kept a copy of in[1],
        // closing m_stdin in the parent would never give end of file on the child's standard
        // input.
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        // argv takes pointers to writable characters, so both strings are local copies whose
        // buffers outlive the spawn call.
        std::string helper = tesstest::TestPath("hold_helper");
        std::string file = path;
        char* argv[] = {helper.data(), file.data(), nullptr};
        // After a failed spawn the pid is not to be relied on. Setting it to -1 makes Release skip
        // the wait.
        if (posix_spawn(&m_pid, helper.c_str(), &actions, nullptr, argv, environ) != 0) m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        // This has to come before the read. While the parent itself holds a write end, a helper
        // that ended without a word would leave the read waiting forever instead of returning 0.
        close(out[1]);
        m_stdin = in[1];
        char line[8] = {};
        // Five bytes are expected: the word "held" and one more, whose value isn't looked at. A
        // shorter answer, end of file or an error leaves m_held false.
        const ssize_t n = read(out[0], line, 5);
        close(out[0]);
        m_held = n == 5 && std::string(line, 4) == "held";
    }
    ~SecondProgram() { Release(); }
    bool Held() const { return m_held; }
    // Closes the dictionary and ends the program.
    void Release() {
        // The pipe is closed before the wait because its end of file is the helper's signal to
        // finish; the other way round both would wait for each other. The members are reset, so
        // the destructor does nothing after an explicit Release.
        if (m_stdin >= 0) close(m_stdin);
        m_stdin = -1;
        if (m_pid > 0) {
            int status = 0;
            waitpid(m_pid, &status, 0);
        }
        m_pid = -1;
        m_held = false;
    }

private:
    pid_t m_pid = -1;
    int m_stdin = -1;
    bool m_held = false;
};

// A file of the older format: the entry table has only Steno, English, Flags and Date.
void MakeOlderDictionary(const std::string& path, int n) {
    {
        // The inner block destroys this database object before CDictionary opens the same path
        // below.
        CDaoDatabase db;
        db.Create(path.c_str());
        CDaoTableDef td(&db);
        DictDefineTable(&td, "Dictionary",
                        {{"Steno", dbText, 255}, {"English", dbText, 255}, {"Flags", dbInteger, 2},
                         {"Date", dbInteger, 2}},
                        {{"StenoIndex", {{"Steno", FALSE}}, TRUE, TRUE, TRUE, FALSE},
                         {"EnglishIndex", {{"English", FALSE}}, FALSE, FALSE, TRUE, FALSE}});
    }
    CDictionary db;
    db.Open(path.c_str());
    CDictRecord* rs = db.OpenDictRecord(dbOpenTable);
    // The entries go in through the ordinary AddEntry. The created day is passed as well, but the
    // table defined above has a single Date column.
    for (const Entry& e : NumberedEntries(n))
        rs->AddEntry(CSteno(CString(e.steno), 0), e.english, CTranFlags(e.flags), DayTime(e.modifiedDay), dupReplace,
                     0, DayTime(e.createdDay));
    db.CloseDictRecord(rs);
    db.Close();
}

// The file is of the older format.
bool IsOlderFormat(const std::string& path) {
    CDictionary db;
    db.Open(path.c_str());
    CDictRecord* rs = db.OpenDictRecord(dbOpenTable);
    // The answer comes from the same NeedsUpdated test on the record set that the dictionary code
    // offers, not from a look at the columns here. The record set is closed before its database,
    // as in the other helpers.
    const bool older = rs->NeedsUpdated() != 0;
    db.CloseDictRecord(rs);
    db.Close();
    return older;
}

int CountEntries(const std::string& path) {
    CDictionary db;
    db.Open(path.c_str());
    CDictRecord* rs = db.OpenDictRecord(dbOpenTable);
    int n = 0;
    // An empty table skips the walk and counts as 0, so MoveFirst is not called without a record
    // to move to.
    if (!rs->IsEmpty())
        for (rs->MoveFirst(); !rs->IsEOF(); rs->MoveNext()) ++n;
    db.CloseDictRecord(rs);
    db.Close();
    return n;
}

// Adds nothing to GlossTest but the suite name under which these tests run.
class CareTest : public GlossTest {};

TEST_F(CareTest, DictionaryLockIsSeenFromAnotherProgramAndWithinOne) {
    const std::string path = Path("Held.dct");
    MakeDictionary(path, NumberedEntries(3));
    EXPECT_FALSE(CDictionary::IsHeldByAnotherProgram(path.c_str()));
    {
        SecondProgram other(path);
        // An ASSERT, because the checks below say something about the lock only if the helper
        // really has the file open.
        ASSERT_TRUE(other.Held());
        EXPECT_TRUE(CDictionary::IsHeldByAnotherProgram(path.c_str()));
        // The holder's lock does not stand in the way of the database engine here.
        CDictionary db;
        db.Open(path.c_str());
        CDictRecord* rs = db.OpenDictRecord(dbOpenTable);
        EXPECT_EQ(rs->AddEntry(CSteno(CString("KAT"), 0), "cat", CTranFlags(0), DayTime(3), dupReplace, 0,
                               DayTime(3)),
                  1);
        db.CloseDictRecord(rs);
        // This object has to be closed before the last check of the block. An open dictionary of
        // this process counts as a holder too, as the second half of the test shows, and would
        // hide the effect of Release.
        db.Close();
        other.Release();
        EXPECT_FALSE(CDictionary::IsHeldByAnotherProgram(path.c_str()));
    }
    // A second dictionary object of this process counts as another holder too.
    CDictionary db;
    db.Open(path.c_str());
    EXPECT_TRUE(CDictionary::IsHeldByAnotherProgram(path.c_str()));
    db.Close();
    EXPECT_FALSE(CDictionary::IsHeldByAnotherProgram(path.c_str()));
    // A path with no file behind it is reported as not held.
    EXPECT_FALSE(CDictionary::IsHeldByAnotherProgram(Path("Missing.dct").c_str()));
}

TEST_F(CareTest, UpdateOfADictionaryHeldByAnotherProgramShowsTheLockedDialog) {
    const std::string path = Path("Old.dct");
    MakeOlderDictionary(path, 5);
    // With /NOFORMAT the start goes through without the question about the older format that the
    // two OpenPrompt tests answer, so no dialog has to be driven before the command.
    ASSERT_TRUE(StartOn(path, {"/NOFORMAT"}));
    SecondProgram other(path);
    ASSERT_TRUE(other.Held());

    // Try Again while it is still held shows the dialog again; Cancel gives up.
    std::vector<UINT> shown;
    DriveModal([&](CDialog* dlg) {
        shown.push_back(dlg->GetTemplateID());
        // The handler for the next dialog is set while the first is still open, because ending the
        // first with IDOK is what brings the second up.
        DriveModal([&](CDialog* again) {
            shown.push_back(again->GetTemplateID());
            again->EndDialog(IDCANCEL);
        });
        dlg->EndDialog(IDOK);
    });
    Command(ID_TOOLS_UPDATE_FORMAT);
    // Two entries prove both answers: IDOK tried again and met the lock a second time, and
    // IDCANCEL ended the command without a third dialog.
    EXPECT_EQ(shown, (std::vector<UINT>{IDD_UPDATE_LOCKED, IDD_UPDATE_LOCKED}));
    ASSERT_TRUE(doc()->IsDictionaryOpen());
    EXPECT_TRUE(doc()->DictionaryNeedsUpdate());
    // Neither the new file nor the kept old one exists, so the update gave up before it began to
    // write.
    EXPECT_FALSE(Exists(Path("Old.new")));
    EXPECT_FALSE(Exists(Path("Old.old")));

    // Once the other program lets go, Try Again goes on to the update.
    shown.clear();
    DriveModal([&](CDialog* dlg) {
        shown.push_back(dlg->GetTemplateID());
        // The helper lets go while the locked dialog is still up, so the IDOK below finds the file
        // free and the next dialog is the status dialog.
        other.Release();
        DriveModal([&](CDialog* status) {
            shown.push_back(status->GetTemplateID());
            auto* update = dynamic_cast<CUpdateStatusDlg*>(status);
            ASSERT_NE(update, nullptr);
            // Index 5 is the last of the six status texts, so "Done" there means that the whole
            // update has run. Only then is the dialog closed.
            EXPECT_TRUE(SpinUntil([&] { return update->m_strStatus[5] == "Done"; }));
            status->EndDialog(IDCANCEL);
        });
        dlg->EndDialog(IDOK);
    });
    Command(ID_TOOLS_UPDATE_FORMAT);
    EXPECT_EQ(shown, (std::vector<UINT>{IDD_UPDATE_LOCKED, IDD_UPDATE_STATUS}));
    ASSERT_TRUE(doc()->IsDictionaryOpen());
    EXPECT_FALSE(doc()->DictionaryNeedsUpdate());
}

// ---- Compact and Repair ---------------------------------------------------------------------------

// Deletes every other entry, leaving free pages for the compaction to drop.
void ThinOut(const std::string& path) {
    CDictionary db;
    db.Open(path.c_str());
    CDictRecord* rs = db.OpenDictRecord(dbOpenTable);
    int i = 0;
    // The counter is 0 at the first record, so the first, third, fifth and so on are deleted: 600
    // entries become 300, 200 become 100. MoveNext after Delete moves on from the deleted record.
    for (rs->MoveFirst(); !rs->IsEOF(); rs->MoveNext())
        if (i++ % 2 == 0) rs->Delete();
    db.CloseDictRecord(rs);
    db.Close();
}

TEST_F(CareTest, CompactOfTheOpenDictionaryKeepsEveryEntryTheCaptionAndTheListsPlace) {
    const std::string path = Path("Big.dct");
    MakeDictionary(path, NumberedEntries(600));
    ThinOut(path);
    // Taken after the thinning, so a smaller size later comes from the compaction and not from the
    // deletions.
    const auto before = Bytes(path).size();
    ASSERT_TRUE(StartOn(path, {"/NOFORMAT"}));

    // Cancel at the warning leaves the file alone.
    m_ui.QueueAnswer(IDCANCEL);
    Command(ID_TOOLS_COMPACT);
    EXPECT_EQ(m_ui.LastMessage(),
              CString("You should make a copy of your dictionary before compacting.\nDo you want to continue?"));
    EXPECT_EQ(Bytes(path).size(), before);

    // The list stands a page and two rows down.
    Paint();
    Key(Qt::Key_PageDown);
    Key(Qt::Key_Down);
    Key(Qt::Key_Down);
    Paint();
    const CString top = TopText(), selected = SelectedText(), title = doc()->GetTitle();
    const int sel = view()->m_nSel, topRow = view()->m_nTopRow;
    // If the list still stood at the top, a view that simply started over after the compaction
    // would pass the checks below.
    ASSERT_GT(topRow, 0);

    m_ui.QueueAnswer(IDOK);
    Command(ID_TOOLS_COMPACT);
    EXPECT_LT(Bytes(path).size(), before);
    ASSERT_TRUE(doc()->IsDictionaryOpen());
    EXPECT_EQ(doc()->GetTitle(), title);
    ASSERT_NE(view()->m_pSet, nullptr);
    // The compaction closes the dictionary and opens it again, so the view must point to the
    // document's present record set and not to the one from before.
    EXPECT_EQ(view()->m_pSet, rs());
    EXPECT_EQ(TopText(), top);
    EXPECT_EQ(SelectedText(), selected);
    EXPECT_EQ(view()->m_nSel, sel);
    EXPECT_EQ(view()->m_nTopRow, topRow);
    Stop();
    EXPECT_EQ(CountEntries(path), 300);
    // No copy is left beside the dictionary.
    std::vector<std::string> names;
    for (const auto& f : std::filesystem::directory_iterator(m_dir)) names.push_back(f.path().filename().string());
    // The comparison is with the full directory, so a leftover under any name would fail it, not
    // just one with a known ending.
    EXPECT_EQ(names, std::vector<std::string>{"Big.dct"});
}

TEST_F(CareTest, CompactWhoseCopyFailsItsCheckLeavesTheDictionaryByteIdentical) {
    const std::string path = Path("Keep.dct");
    MakeDictionary(path, NumberedEntries(200));
    ThinOut(path);
    ASSERT_TRUE(StartOn(path, {"/NOFORMAT"}));
    // The copy is damaged after it was written: the check refuses it. The dictionary is
    // closed by then, so its bytes are taken there.
    static std::string s_original;
    static std::string s_path;
    // The hook below captures nothing, so the path goes in and the bytes come out through static
    // variables.
    s_path = path;
    CDaoWorkspace::SetCompactCheckHook([](const CString& temp) {
        s_original = Bytes(s_path);
        std::string fs;
        AfxPathToFs(temp, fs);
        const int fd = open(fs.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        // Cuts the copy down to 4096 bytes. The SQLite file header at its start survives, while
        // whatever lay behind that point is gone.
        ASSERT_EQ(ftruncate(fd, 4096), 0);
        close(fd);
    });
    m_ui.QueueAnswer(IDOK);
    frame()->SendMessage(WM_COMMAND, ID_TOOLS_COMPACT, 0);
    // The hook is static state of the workspace class. Left in place, it would also damage the
    // copies made by later compactions in this process.
    CDaoWorkspace::SetCompactCheckHook(nullptr);
    // Shows that the hook ran and found the dictionary with content; without that the next
    // comparison would prove nothing about the failed check.
    ASSERT_FALSE(s_original.empty());
    // Compared inside EXPECT_TRUE, so a failure doesn't print two whole binary files.
    EXPECT_TRUE(Bytes(path) == s_original);
    // The last message is no longer the opening warning, so the user was told something after the
    // check had failed.
    EXPECT_NE(m_ui.LastMessage(),
              CString("You should make a copy of your dictionary before compacting.\nDo you want to continue?"));
    ASSERT_TRUE(doc()->IsDictionaryOpen());
    Stop();
    EXPECT_EQ(CountEntries(path), 100);
}

// ---- damaged files -------------------------------------------------------------------------------

std::uint32_t Be(const std::string& b, std::size_t at, int n) {
    std::uint32_t v = 0;
    // Reads n bytes, at most four, with the highest first, as SQLite stores its numbers: 0x10 0x00
    // gives 0x1000, which is 4096. Without the cast to unsigned char, a byte of 0x80 or more could
    // be sign-extended and spoil the higher bits.
    for (int i = 0; i < n; ++i) v = v << 8 | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
    return v;
}

// A leaf page by its SQLite page number, which counts from 1, and the number of cells on it. In a
// table leaf each cell is one row, so cells tells how many entries are lost with the page.
struct Leaf {
    std::uint32_t page;
    int cells;
};

// The leaf pages of the b-tree rooted at page root, in key order.
void Leaves(const std::string& file, std::size_t pageSize, std::uint32_t root, std::vector<Leaf>& out) {
    // Pages count from 1, so with 4096-byte pages page 3 starts at 8192. On page 1 the b-tree
    // header comes after the 100-byte file header.
    const std::size_t at = (root - 1) * pageSize + (root == 1 ? 100 : 0);
    const int type = static_cast<unsigned char>(file[at]);
    const int cells = static_cast<int>(Be(file, at + 3, 2));
    // 0x0D marks a leaf of a table and 0x0A a leaf of an index. Other pages are taken as interior
    // pages, so the file must be sound when this walk runs.
    if (type == 0x0D || type == 0x0A) {
        out.push_back({root, cells});
        return;
    }
    for (int i = 0; i < cells; ++i) {
        // An interior page has a 12-byte header, followed by two-byte cell offsets in key order.
        // These count from the start of the page and not from the header, so the 100 bytes of page
        // 1 are not added to them. Each cell begins with the number of its left child page.
        const std::size_t cell = (root - 1) * pageSize + Be(file, at + 12 + 2 * static_cast<std::size_t>(i), 2);
        Leaves(file, pageSize, Be(file, cell, 4), out);
    }
    // The header holds one more child at offset 8, for the keys beyond the last cell. It is
    // visited last to keep the key order.
    Leaves(file, pageSize, Be(file, at + 8, 4), out);
}

// The leaves of the table of that name, or of the index whose name holds the text.
std::vector<Leaf> LeavesOf(const std::string& path, const char* type, const char* text) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    // A table must match by its full name. An index matches on a part of it, because its name
    // carries the table's name in front: "English" finds "Dictionary.EnglishIndex".
    sqlite3_prepare_v2(db,
                       "SELECT rootpage FROM sqlite_schema WHERE type = ?1 AND "
                       "(name = ?2 OR (type = 'index' AND name LIKE '%' || ?2 || '%'))",
                       -1, &st, nullptr);
    sqlite3_bind_text(st, 1, type, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, text, -1, SQLITE_TRANSIENT);
    // SQLite numbers pages from 1, so 0 is free to mean that nothing was found, and the caller
    // then gets an empty list.
    const std::uint32_t root = sqlite3_step(st) == SQLITE_ROW ? static_cast<std::uint32_t>(sqlite3_column_int(st, 0)) : 0;
    sqlite3_finalize(st);
    sqlite3_close(db);
    std::vector<Leaf> out;
    if (root == 0) return out;
    const std::string file = Bytes(path);
    const std::uint32_t size = Be(file, 16, 2);
    // The header keeps the page size in two bytes at offset 16. 65536 doesn't fit there and is
    // stored as 1.
    Leaves(file, size == 1 ? 65536 : size, root, out);
    return out;
}

// Overwrites a page with bytes that are no b-tree page.
void Spoil(const std::string& path, std::uint32_t page) {
    const std::string file = Bytes(path);
    const std::uint32_t size = Be(file, 16, 2) == 1 ? 65536 : Be(file, 16, 2);
    // 0xEE is none of the four b-tree page types (0x02, 0x05, 0x0A, 0x0D), so the engine refuses
    // the page as a whole instead of reading rubbish from it.
    const std::string junk(size, '\xEE');
    const int fd = open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    // The page is overwritten in place and the file keeps its length. The cast to off_t comes
    // before the multiplication, so the offset is worked out in the wider type.
    ASSERT_EQ(pwrite(fd, junk.data(), junk.size(), static_cast<off_t>(page - 1) * size), static_cast<ssize_t>(size));
    close(fd);
}

std::string IntegrityOf(const std::string& path) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    std::string out;
    // The first row is "ok" for a sound file and otherwise the first problem found. If the check
    // can't even be prepared the result stays empty, which also differs from "ok".
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}

TEST_F(CareTest, CompactRebuildsADamagedIndexAndKeepsEveryEntry) {
    const std::string path = Path("Index.dct");
    MakeDictionary(path, NumberedEntries(600));
    const auto leaves = LeavesOf(path, "index", "English");
    // With two leaves or more the root is an interior page, so the spoiled page is a leaf and not
    // the root of the index.
    ASSERT_GE(leaves.size(), 2u);
    Spoil(path, leaves[leaves.size() / 2].page);
    ASSERT_NE(IntegrityOf(path), "ok");
    ASSERT_TRUE(Start({}));
    m_ui.QueueAnswer(IDOK);
    m_ui.QueueFile(path.c_str());
    Command(ID_TOOLS_COMPACT);
    // No message but the warning: the repair lost nothing, so there is nothing to ask.
    ASSERT_EQ(m_ui.Messages().size(), 1u) << m_ui.LastMessage().GetString();
    EXPECT_EQ(IntegrityOf(path), "ok");
    EXPECT_EQ(CountEntries(path), 600);
    // An .old file is kept when entries were lost. Here the damaged index held copies of what the
    // table still has, so none is left behind.
    EXPECT_FALSE(Exists(Path("Index.old")));
}

TEST_F(CareTest, CompactOfDamagedRowsKeepsEveryRowThatReadsAndTellsWhatWasLost) {
    const std::string path = Path("Rows.dct");
    MakeDictionary(path, NumberedEntries(600));
    const auto leaves = LeavesOf(path, "table", "Dictionary");
    // With at least three leaves the middle one has readable rows on both sides: 3 / 2 picks index
    // 1. The repair must therefore get past the damage and not just stop at it.
    ASSERT_GE(leaves.size(), 3u);
    // A copy, because the cell count is needed for the expected numbers after the page has been
    // overwritten.
    const Leaf spoiled = leaves[leaves.size() / 2];
    Spoil(path, spoiled.page);
    const std::string damaged = Bytes(path);
    ASSERT_TRUE(Start({}));
    m_ui.QueueAnswer(IDOK);
    m_ui.QueueFile(path.c_str());
    m_ui.QueueAnswer(IDYES);
    Command(ID_TOOLS_COMPACT);
    const CString told = m_ui.LastMessage();
    CString account;
    // With 20 cells on the spoiled leaf, for example, the message must speak of 580 kept and 20
    // lost.
    account.Format("%d entries could be read and were kept; %d could not be read and are lost.", 600 - spoiled.cells,
                   spoiled.cells);
    EXPECT_NE(told.Find(account), -1) << told.GetString();
    EXPECT_NE(told.Find("Rows.old"), -1) << told.GetString();
    EXPECT_EQ(IntegrityOf(path), "ok");
    EXPECT_EQ(CountEntries(path), 600 - spoiled.cells);
    // The kept file is the dictionary exactly as it was when the command started, damage included.
    EXPECT_TRUE(Bytes(Path("Rows.old")) == damaged);

    // Refused, the damaged file goes back in place.
    Spoil(path, LeavesOf(path, "table", "Dictionary")[1].page);
    const std::string again = Bytes(path);
    m_ui.QueueAnswer(IDOK);
    m_ui.QueueFile(path.c_str());
    m_ui.QueueAnswer(IDNO);
    Command(ID_TOOLS_COMPACT);
    EXPECT_NE(m_ui.LastMessage().Find("Keep the repaired dictionary?"), -1);
    EXPECT_TRUE(Bytes(path) == again);
}

// Writes n bytes of garbage (the same for every run) into a page from the given offset on.
void Garble(const std::string& path, std::uint32_t page, std::size_t offset, std::size_t n) {
    const std::string file = Bytes(path);
    const std::uint32_t size = Be(file, 16, 2) == 1 ? 65536 : Be(file, 16, 2);
    std::string junk(n, '\0');
    // The start value of this xorshift generator must not be 0: the three steps would then give 0
    // forever, and the garbage would be all zero bytes. From any other value they never reach 0.
    std::uint32_t x = 0x2545F491u;
    for (char& c : junk) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = static_cast<char>(x & 0xFF);
    }
    const int fd = open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    // The offset counts from the start of the page. Nothing here keeps offset + n within it, so
    // the caller must choose them to fit.
    ASSERT_EQ(pwrite(fd, junk.data(), junk.size(), static_cast<off_t>(page - 1) * size + static_cast<off_t>(offset)),
              static_cast<ssize_t>(n));
    close(fd);
}

using Pairs = std::set<std::pair<std::string, std::string>>;

std::string Column(sqlite3_stmt* st, int i) {
    const char* p = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
    // The engine returns a null pointer for an SQL NULL, and a std::string can't be built from
    // that. Such a column becomes an empty string.
    return p ? p : "";
}

// The entries of a file that read with the engine: a walk of the table in rowid order up to
// the first error or row out of order, and every rowid the outline index lists read on its own.
Pairs ReadableEntries(const std::string& path) {
    Pairs out;
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    // NOT INDEXED makes the engine walk the table itself, so what comes back is what the table
    // pages really hold.
    sqlite3_prepare_v2(db, "SELECT rowid, Steno, English FROM Dictionary NOT INDEXED ORDER BY rowid", -1, &st, nullptr);
    sqlite3_int64 last = INT64_MIN;
    // Rowids must rise in this walk. One that is equal or lower comes from damaged cells, so the
    // walk ends there and doesn't take that row.
    while (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_int64(st, 0) > last) {
        last = sqlite3_column_int64(st, 0);
        out.insert({Column(st, 1), Column(st, 2)});
    }
    sqlite3_finalize(st);
    std::vector<sqlite3_int64> ids;
    // An index entry carries the rowid of its row, so this scan lists rows without touching the
    // table pages. That is how rows behind the damaged leaf are found, which the first walk may
    // never reach.
    sqlite3_prepare_v2(db, "SELECT rowid FROM Dictionary INDEXED BY \"Dictionary.StenoIndex\"", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) ids.push_back(sqlite3_column_int64(st, 0));
    sqlite3_finalize(st);
    sqlite3_prepare_v2(db, "SELECT Steno, English FROM Dictionary NOT INDEXED WHERE rowid = ?", -1, &st, nullptr);
    for (const sqlite3_int64 id : ids) {
        // Each rowid is looked up from the root again, so an error on one doesn't end the search
        // for the others. The reset has to come before the bind, which a statement still in use
        // refuses. An entry that both ways find is in the set once.
        sqlite3_reset(st);
        sqlite3_bind_int64(st, 1, id);
        if (sqlite3_step(st) == SQLITE_ROW) out.insert({Column(st, 0), Column(st, 1)});
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}

// Every entry of a sound file.
Pairs AllEntries(const std::string& path) {
    Pairs out;
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT Steno, English FROM Dictionary", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) out.insert({Column(st, 0), Column(st, 1)});
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}

// 600 bytes of garbage inside one leaf of the entry table or of the English index: the
// repair ends, keeps every entry that read and tells the numbers; nothing is left beside it.
TEST_F(CareTest, CompactOfGarbageInALeafEndsAndKeepsEveryEntryThatReads) {
    struct Case {
        const char* file;
        const char* type;
        const char* name;
    };
    for (const Case& c : {Case{"TableLeaf.dct", "table", "Dictionary"}, Case{"IndexLeaf.dct", "index", "English"}}) {
        SCOPED_TRACE(c.file);
        const std::string path = Path(c.file);
        MakeDictionary(path, NumberedEntries(2000));
        const auto leaves = LeavesOf(path, c.type, c.name);
        ASSERT_GE(leaves.size(), 3u);
        const std::uint32_t size = Be(Bytes(path), 16, 2);
        // Starting a third of the way in leaves the page header whole, so the page still passes
        // for a leaf and the harm lies among its cells. With 4096-byte pages the garbage covers
        // bytes 1365 to 1964.
        Garble(path, leaves[leaves.size() / 2].page, size / 3, 600);
        ASSERT_NE(IntegrityOf(path), "ok");
        // Measured before the repair, because this is the standard it is held to: what the engine
        // could still read has to be there afterwards.
        const Pairs readable = ReadableEntries(path);
        const bool table = std::string(c.type) == "table";
        if (table)
            ASSERT_LT(readable.size(), 2000u);
        else
            ASSERT_EQ(readable.size(), 2000u);

        ASSERT_TRUE(Start({}));
        m_ui.QueueAnswer(IDOK);
        m_ui.QueueFile(path.c_str());
        // This answers the question whether to keep the repaired file. In the index case nothing
        // is lost and the question never comes, so the answer stays unused.
        m_ui.QueueAnswer(IDYES);
        Command(ID_TOOLS_COMPACT);
        const CString told = m_ui.LastMessage();
        if (table) {
            CString account;
            account.Format("%d entries could be read and were kept; %d could not be read and are lost.",
                           static_cast<int>(readable.size()), 2000 - static_cast<int>(readable.size()));
            EXPECT_NE(told.Find(account), -1) << told.GetString();
        } else {
            // Every entry still read: the index is built again and nothing is asked.
            EXPECT_EQ(m_ui.Messages().size(), 1u) << told.GetString();
        }
        EXPECT_EQ(IntegrityOf(path), "ok");
        const Pairs kept = AllEntries(path);
        // The same size here, and every readable entry found below, together mean that the two
        // sets are equal: nothing readable was dropped and nothing was made up from the garbage.
        EXPECT_EQ(kept.size(), readable.size());
        for (const auto& e : readable) EXPECT_TRUE(kept.count(e)) << e.first << " " << e.second;
        Stop();
        std::vector<std::string> names;
        for (const auto& f : std::filesystem::directory_iterator(m_dir)) names.push_back(f.path().filename().string());
        std::sort(names.begin(), names.end());
        std::vector<std::string> want{c.file};
        // Swaps the last three letters: "TableLeaf.dct" has 13, so the change starts at position
        // 10 and gives "TableLeaf.old".
        if (table) want.push_back(std::string(c.file).replace(std::string(c.file).size() - 3, 3, "old"));
        // Directory entries come in no fixed order, so both lists are sorted before they are
        // compared.
        std::sort(want.begin(), want.end());
        EXPECT_EQ(names, want);
        // The second case compares the whole directory too, so the files of the first must be gone
        // by then.
        for (const auto& n : names) std::filesystem::remove(m_dir + "/" + n);
        m_ui.Clear();
    }
}

TEST_F(CareTest, CompactKeepsOtherProgramsOutUntilItIsDone) {
    const std::string path = Path("Busy.dct");
    MakeDictionary(path, NumberedEntries(200));
    ThinOut(path);
    ASSERT_TRUE(Start({}));
    static bool s_otherHeld, s_otherWrote, s_ran;
    static std::string s_path;
    s_path = path;
    // Both start at the value that fails the test, and s_ran shows that the hook was reached, so a
    // compaction that never called it can't pass.
    s_otherHeld = s_otherWrote = true;
    s_ran = false;
    CDaoWorkspace::SetCompactCheckHook([](const CString&) {
        s_ran = true;
        SecondProgram other(s_path);
        s_otherHeld = other.Held();
        // Two separate barriers are tried: the helper opens the file as a dictionary, while
        // CanWrite goes straight to the engine and knows nothing of the dictionary lock.
        s_otherWrote = CanWrite(s_path);
    });
    m_ui.QueueAnswer(IDOK);
    m_ui.QueueFile(path.c_str());
    Command(ID_TOOLS_COMPACT);
    CDaoWorkspace::SetCompactCheckHook(nullptr);
    ASSERT_TRUE(s_ran);
    EXPECT_FALSE(s_otherHeld);
    EXPECT_FALSE(s_otherWrote);
    EXPECT_EQ(CountEntries(path), 100);
    // The lock must end with the compaction, so a helper started now gets the file.
    SecondProgram after(path);
    EXPECT_TRUE(after.Held());
}

TEST_F(CareTest, CompactWithoutAnOpenDictionaryAsksForTheFile) {
    const std::string path = Path("Closed.dct");
    MakeDictionary(path, NumberedEntries(400));
    ThinOut(path);
    const auto before = Bytes(path).size();
    ASSERT_TRUE(Start({}));
    m_ui.QueueAnswer(IDOK);
    m_ui.QueueFile(path.c_str());
    Command(ID_TOOLS_COMPACT);
    ASSERT_EQ(m_ui.FileRequests().size(), 1u);
    // The chosen file is compacted without becoming the open dictionary of the program.
    EXPECT_FALSE(doc()->IsDictionaryOpen());
    EXPECT_LT(Bytes(path).size(), before);
    EXPECT_EQ(CountEntries(path), 200);
}

TEST_F(CareTest, CompactOfAFileHeldByAnotherProgramWaitsForIt) {
    const std::string path = Path("Shared.dct");
    MakeDictionary(path, NumberedEntries(10));
    const std::string original = Bytes(path);
    ASSERT_TRUE(Start({}));
    SecondProgram other(path);
    ASSERT_TRUE(other.Held());
    UINT shown = 0;
    DriveModal([&](CDialog* dlg) {
        shown = dlg->GetTemplateID();
        dlg->EndDialog(IDCANCEL);
    });
    m_ui.QueueAnswer(IDOK);
    m_ui.QueueFile(path.c_str());
    Command(ID_TOOLS_COMPACT);
    // Compaction uses the same locked dialog as the format update, and Cancel in it leaves the
    // file as it was.
    EXPECT_EQ(shown, IDD_UPDATE_LOCKED);
    other.Release();
    EXPECT_TRUE(Bytes(path) == original);
}

// ---- Update Dictionary Format -------------------------------------------------------------------

// Runs the update dialog to its end and closes it; the six status texts.
std::vector<CString> FinishUpdate(CDialog* dlg) {
    auto* update = dynamic_cast<CUpdateStatusDlg*>(dlg);
    std::vector<CString> out;
    // Another kind of dialog gives an empty list, which the callers notice because they expect six
    // texts.
    if (update == nullptr) return out;
    // m_bRunning is 0 before the update starts as well as after it ends. The first status text
    // tells the two apart, since it is filled in once the work has begun.
    SpinUntil([&] { return update->m_bRunning == 0 && !update->m_strStatus[0].IsEmpty(); });
    SpinUntil([&] { return update->m_bRunning == 0; });
    // The texts are copied while the dialog is still open, because they are its members.
    for (const CString& s : update->m_strStatus) out.push_back(s);
    dlg->EndDialog(IDCANCEL);
    return out;
}

TEST_F(CareTest, UpdateBringsAnOlderDictionaryToTheNewColumnsAndKeepsTheOldFile) {
    const std::string path = Path("Old.dct");
    MakeOlderDictionary(path, 40);
    ASSERT_TRUE(StartOn(path, {"/NOFORMAT"}));
    ASSERT_TRUE(doc()->DictionaryNeedsUpdate());
    std::vector<CString> statuses;
    DriveModal([&](CDialog* dlg) { statuses = FinishUpdate(dlg); });
    Command(ID_TOOLS_UPDATE_FORMAT);
    // The first text is the number of entries in the old file and the third the progress of the
    // copy, at its last value here. The others report finished steps.
    EXPECT_EQ(statuses, (std::vector<CString>{"40", "Done", "40 of 40", "Done", "Done", "Done"}));
    ASSERT_TRUE(doc()->IsDictionaryOpen());
    EXPECT_FALSE(doc()->DictionaryNeedsUpdate());
    EXPECT_EQ(rs()->HasCreatedDate(), 1);
    EXPECT_EQ(rs()->HasTranslatedDate(), 1);
    EXPECT_EQ(view()->m_pSet, rs());
    rs()->SetCurrentIndex(CDictRecord::m_strIndEnglish);
    ASSERT_EQ(rs()->FindEnglish("W0007"), srchExact);
    // The older file stored the modified day in its single Date column, and the update has to
    // carry that value over.
    EXPECT_EQ(rs()->GetDate(), DayTime(8));
    // The remembered-entry flag was written on the close, so the copy is compared by content.
    EXPECT_TRUE(IsOlderFormat(Path("Old.old")));
    EXPECT_EQ(CountEntries(Path("Old.old")), 40);
    EXPECT_FALSE(Exists(Path("Old.new")));

    // A current dictionary is left alone.
    m_ui.Clear();
    Command(ID_TOOLS_UPDATE_FORMAT);
    EXPECT_EQ(m_ui.LastMessage(), CString("The format of this dictionary is already up to date."));
    Stop();
    EXPECT_EQ(CountEntries(path), 40);
}

TEST_F(CareTest, UpdateWhoseSecondRenameFailsPutsTheDictionaryBack) {
    const std::string path = Path("Old.dct");
    MakeOlderDictionary(path, 12);
    ASSERT_TRUE(StartOn(path, {"/NOFORMAT"}));
    // Returning FALSE makes the second rename fail. By then the dictionary has already been moved
    // aside under its .old name, so the update has to move it back.
    CUpdateStatusDlg::s_pfnBeforeSecondRename = [] { return FALSE; };
    std::vector<CString> statuses;
    DriveModal([&](CDialog* dlg) { statuses = FinishUpdate(dlg); });
    Command(ID_TOOLS_UPDATE_FORMAT);
    CUpdateStatusDlg::s_pfnBeforeSecondRename = nullptr;
    ASSERT_EQ(statuses.size(), 6u);
    EXPECT_EQ(statuses[4], CString("ERROR"));
    // The sixth step is never reached after the error in the fifth, so its text stays empty.
    EXPECT_EQ(statuses[5], CString(""));
    ASSERT_TRUE(doc()->IsDictionaryOpen());
    EXPECT_TRUE(doc()->DictionaryNeedsUpdate());
    Stop();
    EXPECT_TRUE(IsOlderFormat(path));
    EXPECT_EQ(CountEntries(path), 12);
    // The .old file is gone because it was renamed back to the dictionary, not copied.
    EXPECT_FALSE(Exists(Path("Old.old")));
}

TEST_F(CareTest, StoppingDuringTheCopyLeavesTheDictionaryOpenAndUntouched) {
    const std::string path = Path("Old.dct");
    MakeOlderDictionary(path, 300);
    ASSERT_TRUE(StartOn(path, {"/NOFORMAT"}));
    bool closed = false;
    DriveModal([&](CDialog* dlg) {
        auto* update = dynamic_cast<CUpdateStatusDlg*>(dlg);
        ASSERT_NE(update, nullptr);
        // Cancel is pressed once the copy has begun; the walk sees it between two entries.
        auto* press = new QTimer;
        QObject::connect(press, &QTimer::timeout, [update, press] {
            // Index 2 is the progress text of the copy, as in "40 of 40", so it is empty until the
            // copy has begun.
            if (!update->m_strStatus[2].IsEmpty()) {
                update->OnCancel();
                press->stop();
                // The timer is still sending its signal here, so it is deleted later from the
                // event loop and not at once.
                press->deleteLater();
            }
        });
        press->start(0);
    });
    Command(ID_TOOLS_UPDATE_FORMAT);
    closed = CDialog::GetRunningModal() == nullptr;
    EXPECT_TRUE(closed);
    ASSERT_TRUE(doc()->IsDictionaryOpen());
    EXPECT_TRUE(doc()->DictionaryNeedsUpdate());
    // The unfinished copy stays on disk. No rename has taken place, so there is no .old file and
    // the dictionary keeps its name.
    EXPECT_TRUE(Exists(Path("Old.new")));
    EXPECT_FALSE(Exists(Path("Old.old")));
    Stop();
    EXPECT_TRUE(IsOlderFormat(path));
    EXPECT_EQ(CountEntries(path), 300);
}

TEST_F(CareTest, UpdateKeepsOtherProgramsOutUntilItIsDone) {
    const std::string path = Path("Old.dct");
    MakeOlderDictionary(path, 300);
    ASSERT_TRUE(StartOn(path, {"/NOFORMAT"}));
    // held and wrote start at the values that fail the test, and tried proves that the probe
    // really ran.
    bool tried = false, held = true, wrote = true;
    std::vector<CString> statuses;
    DriveModal([&](CDialog* dlg) {
        auto* update = dynamic_cast<CUpdateStatusDlg*>(dlg);
        ASSERT_NE(update, nullptr);
        // Once the copy has begun, another program tries to open the dictionary and to write it.
        auto* probe = new QTimer;
        QObject::connect(probe, &QTimer::timeout, [&, update, probe] {
            if (update->m_strStatus[2].IsEmpty() || tried) return;
            probe->stop();
            probe->deleteLater();
            tried = true;
            SecondProgram other(path);
            held = other.Held();
            wrote = CanWrite(path);
        });
        probe->start(0);
        // FinishUpdate runs the event loop while it waits, and that is where the probe started
        // above fires.
        statuses = FinishUpdate(dlg);
    });
    Command(ID_TOOLS_UPDATE_FORMAT);
    ASSERT_TRUE(tried);
    EXPECT_FALSE(held);
    EXPECT_FALSE(wrote);
    ASSERT_EQ(statuses.size(), 6u);
    EXPECT_EQ(statuses[5], CString("Done"));
    ASSERT_TRUE(doc()->IsDictionaryOpen());
    EXPECT_FALSE(doc()->DictionaryNeedsUpdate());
    // Afterwards the updated file is shared again.
    SecondProgram after(path);
    EXPECT_TRUE(after.Held());
    after.Release();
    Stop();
    EXPECT_EQ(CountEntries(path), 300);
}

TEST_F(CareTest, OpenPromptNoWithDoNotShowAgainTurnsThePromptOff) {
    const std::string path = Path("Old.dct");
    MakeOlderDictionary(path, 3);
    UINT shown = 0;
    // The handler is set before StartOn because the question comes up while the dictionary is
    // being opened.
    DriveModal([&](CDialog* dlg) {
        shown = dlg->GetTemplateID();
        dlg->CheckDlgButton(IDC_UPDATE_DONT_SHOW, BST_CHECKED);
        // The button goes through WM_COMMAND and not straight to EndDialog, so the dialog's own
        // handling of Cancel runs and can take note of the check box.
        dlg->SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    ASSERT_TRUE(StartOn(path));
    EXPECT_EQ(shown, IDD_UPDATE_YESNO);
    EXPECT_FALSE(view()->m_bCheckFormatOnOpen);
    EXPECT_TRUE(doc()->DictionaryNeedsUpdate());
    EXPECT_FALSE(Exists(Path("Old.old")));
    Stop();
    // The next run does not ask.
    ASSERT_TRUE(StartOn(path));
    // The choice outlives the run: no handler is set for this second start, and the older file
    // opens without a question.
    EXPECT_FALSE(view()->m_bCheckFormatOnOpen);
    EXPECT_EQ(CDialog::GetRunningModal(), nullptr);
}

TEST_F(CareTest, OpenPromptYesUpdatesTheDictionary) {
    const std::string path = Path("Old.dct");
    MakeOlderDictionary(path, 4);
    std::vector<CString> statuses;
    DriveModal([&](CDialog* dlg) {
        EXPECT_EQ(dlg->GetTemplateID(), IDD_UPDATE_YESNO);
        // Set before the OK below, since that answer leads on to the status dialog.
        DriveModal([&](CDialog* status) { statuses = FinishUpdate(status); });
        dlg->SendMessage(WM_COMMAND, IDOK, 0);
    });
    ASSERT_TRUE(StartOn(path));
    ASSERT_EQ(statuses.size(), 6u);
    EXPECT_EQ(statuses[5], CString("Done"));
    EXPECT_FALSE(doc()->DictionaryNeedsUpdate());
    // Saying yes updates this file but leaves the question on for the next older dictionary.
    EXPECT_TRUE(view()->m_bCheckFormatOnOpen);
    EXPECT_TRUE(Exists(Path("Old.old")));
}

}  // namespace
}  // namespace gloss
