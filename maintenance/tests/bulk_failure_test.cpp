// Bulk commands whose commit fails: another program's reader holds the dictionary that is
// written, so nothing may be lost and the failure is told once.
#include "bulk/BulkSupport.h"
#include "bulk/CopyMoveDlg.h"
#include "bulk/MergeDlg.h"
#include "bulk/RemoveDlgs.h"
#include "gloss_fixture.h"

#include <sqlite3.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>

// RanAsNobody walks this array up to its null end to build the environment of the new process.
extern char** environ;

using namespace gloss;

namespace {

using Texts = std::set<std::string>;

// Opens the file through a second CDictionary, apart from the one the program holds, so it shows
// what was committed to the file and not what the open record set believes. The result is a set:
// table order does not matter, and two entries with the same English count once, so a size equals
// the entry count only when the texts are distinct.
Texts EnglishOf(const std::string& path) {
    Texts out;
    CDictionary db;
    db.Open(path.c_str(), FALSE, FALSE, "");
    CDictRecord* rs = db.OpenDictRecord(dbOpenTable);
    // MoveFirst is skipped on an empty table; the loop then ends at once and the empty set comes
    // back, which the checks after a full move rely on.
    if (!rs->IsEmpty()) rs->MoveFirst();
    while (!rs->IsEOF()) {
        out.insert(std::string(rs->GetEnglish().GetString()));
        rs->MoveNext();
    }
    db.CloseDictRecord(rs);
    db.Close();
    return out;
}

// Another program reading the file: SQLite opened beside the layer, in a read transaction, so
// no writer can commit until it ends.
class Reader {
public:
    // A constructor cannot return a failure, so it only leaves m_reading false. Tests assert
    // Reading() before they run a command, because without the lock the command would go through
    // and the test would prove nothing.
    explicit Reader(const std::string& path) {
        // SQLite usually hands back a handle even when the open fails, so m_db can be set while
        // m_reading is false. End goes by m_db for that reason.
        if (sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return;
        // BEGIN alone is deferred in SQLite and takes no lock. The SELECT is what starts the read,
        // and the shared lock then stays until End commits.
        m_reading = sqlite3_exec(m_db, "BEGIN; SELECT count(*) FROM sqlite_schema;", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~Reader() { End(); }
    bool Reading() const { return m_reading; }
    // May be called more than once: m_db is cleared after the close, so a later call, such as the
    // one from the destructor, does nothing.
    void End() {
        if (m_db) {
            sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
            sqlite3_close(m_db);
        }
        m_db = nullptr;
        m_reading = false;
    }

private:
    sqlite3* m_db = nullptr;
    bool m_reading = false;
};

// Fixture with two small dictionaries and a snapshot of the texts of each. The snapshots are taken
// in SetUp, before a test opens anything, and through the same EnglishOf the tests use later, so
// "nothing was lost" is a plain comparison of sets.
class BulkFailureTest : public GlossTest {
protected:
    void SetUp() override {
        GlossTest::SetUp();
        WriteProfileInt("MainView", "UnmarkAllOnOpen", 0);
        MakeDictionary(Path("Main.dct"), NumberedEntries(10));
        MakeDictionary(Path("Other.dct"), {{"KAT", "cat"}, {"TKOG", "dog"}});
        m_main = EnglishOf(Path("Main.dct"));
        m_other = EnglishOf(Path("Other.dct"));
    }
    // Copy (or Move) every entry (a translation count of at least 0) into Other.dct.
    void CopyOrMoveAll(UINT command) {
        // The file and the dialog's driver are set up before Command, since the command asks for
        // both while it runs. Callers check the outcome as soon as it returns.
        m_ui.QueueFile(Path("Other.dct").c_str());
        DriveModal([](CDialog* d) {
            auto* dlg = dynamic_cast<CCopyMoveDlg*>(d);
            ASSERT_NE(dlg, nullptr);
            dlg->m_nKind = CCopyMoveDlg::kindTranCount;
            dlg->m_nCountCompare = CCopyMoveDlg::countGreaterEqual;
            dlg->m_nCountValue = 0;
            // Moves the members set above into the controls. An OK that reads the controls back,
            // as MFC's does, would otherwise replace them with what the dialog showed at first.
            dlg->UpdateData(FALSE);
            dlg->SendMessage(WM_COMMAND, IDOK, 0);
        });
        Command(command);
    }
    void Merge(const std::string& other) {
        m_ui.QueueFile(other.c_str());
        DriveModal([](CDialog* d) {
            auto* dlg = dynamic_cast<CDuplicateActionDlg*>(d);
            ASSERT_NE(dlg, nullptr);
            dlg->m_nDuplicateChoice = 2;  // keep
            dlg->UpdateData(FALSE);
            dlg->SendMessage(WM_COMMAND, IDOK, 0);
        });
        Command(ID_FILE_MERGE);
    }
    // The messages shown since the last call.
    std::vector<CString> NewMessages() {
        std::vector<CString> out;
        const auto all = m_ui.Messages();
        for (std::size_t i = m_seen; i < all.size(); ++i) out.push_back(all[i].text);
        m_seen = all.size();
        return out;
    }
    // Goes through the record set of the dictionary that is open, so it needs a StartOn first. A
    // transaction level of 0 shows that a failed command closed what it began.
    CDaoWorkspace* Workspace() { return rs()->m_pDatabase->m_pWorkspace; }

    Texts m_main, m_other;
    std::size_t m_seen = 0;
};

}  // namespace

TEST_F(BulkFailureTest, CopyAndMoveIntoAHeldDictionaryChangeNeitherFile) {
    ASSERT_TRUE(StartOn(Path("Main.dct")));
    Paint();
    // Counted up front, so the later GetEntryCount of 10 checks the figure held by the open record
    // set as well as the file.
    rs()->CountEntries();
    struct Case {
        UINT command;
        const char* told;
    };
    // Both commands must fail and leave the files alone, so the second case starts from the same
    // state as the first and can use the same snapshots.
    for (const Case& c : {Case{ID_EDIT_COPY_TO, "Nothing was copied."},
                          Case{ID_EDIT_MOVE_TO, "Nothing was moved; the dictionary is as it was."}}) {
        NewMessages();
        {
            // The block keeps the lock for the whole command and releases it before the files are
            // read and before the last move, which has to succeed.
            Reader reader(Path("Other.dct"));
            ASSERT_TRUE(reader.Reading());
            CopyOrMoveAll(c.command);
        }
        const auto told = NewMessages();
        ASSERT_EQ(told.size(), 1u) << c.told;
        EXPECT_NE(told[0].Find(c.told), -1) << told[0].GetString();
        EXPECT_NE(told[0].Find("Other.dct"), -1) << told[0].GetString();
        // The status line must not claim a success that the failed commit took back.
        EXPECT_EQ(StatusText().Find("Moved"), -1) << StatusText().GetString();
        EXPECT_EQ(StatusText().Find("Copied"), -1) << StatusText().GetString();
        EXPECT_EQ(Workspace()->GetTransactionLevel(), 0);
        EXPECT_EQ(rs()->GetEntryCount(), 10);
        EXPECT_EQ(EnglishOf(Path("Main.dct")), m_main);
        EXPECT_EQ(EnglishOf(Path("Other.dct")), m_other);
    }
    // Once the reader is gone the same move goes through whole.
    CopyOrMoveAll(ID_EDIT_MOVE_TO);
    EXPECT_EQ(StatusText(), "Moved 10 entries");
    EXPECT_TRUE(EnglishOf(Path("Main.dct")).empty());
    // The 10 moved texts and the 2 already there; a text lost or repeated would make the set
    // smaller than 12.
    EXPECT_EQ(EnglishOf(Path("Other.dct")).size(), 12u);
}

TEST_F(BulkFailureTest, MergeIntoAHeldDictionaryKeepsNothingAndClosesItsTransaction) {
    ASSERT_TRUE(StartOn(Path("Main.dct")));
    Paint();
    {
        // This time the lock is on the open dictionary itself, because a merge writes there and
        // only reads the file it is given.
        Reader reader(Path("Main.dct"));
        ASSERT_TRUE(reader.Reading());
        NewMessages();
        Merge(Path("Other.dct"));
        const auto told = NewMessages();
        ASSERT_EQ(told.size(), 1u);
        EXPECT_NE(told[0].Find("Nothing was merged; the dictionary is as it was."), -1) << told[0].GetString();
    }
    EXPECT_EQ(Workspace()->GetTransactionLevel(), 0);
    EXPECT_EQ(EnglishOf(Path("Main.dct")), m_main);
    // Another program writes the dictionary now, and so does this one: nothing waits on a
    // transaction left open.
    {
        // A second CDictionary plays the other program. Had the merge left its transaction open,
        // that lock would stand in the way of this write.
        CDictionary other;
        other.Open(Path("Main.dct").c_str());
        CDictRecord* r = other.OpenDictRecord(dbOpenTable);
        EXPECT_EQ(r->AddEntry(CSteno(CString("PWEUG"), 0), "big", CTranFlags(0), DayTime(2), dupReplace, 0, DayTime(2)), 1);
        other.CloseDictRecord(r);
        other.Close();
    }
    // The open record set must also still be able to write, after its own failed commit and after
    // the other one's change.
    EXPECT_EQ(rs()->AddEntry(CSteno(CString("HAT"), 0), "hat", CTranFlags(0), DayTime(2), dupReplace, 0, DayTime(2)), 1);
    // The program is stopped before the final comparison, which expects the ten first texts and
    // exactly the two added since.
    Stop();
    Texts want = m_main;
    want.insert("big");
    want.insert("hat");
    EXPECT_EQ(EnglishOf(Path("Main.dct")), want);
}

TEST_F(BulkFailureTest, MergeIntoAReadOnlyDictionaryIsRefusedOnce) {
    // Mode bits do not stop the superuser, so the refusal could not be seen.
    if (geteuid() == 0) GTEST_SKIP() << "the superuser writes write-protected files";
    MakeDictionary(Path("Many.dct"), NumberedEntries(300));
    // Protected before StartOn, so the dictionary is already write-protected when the program
    // opens it.
    ASSERT_EQ(chmod(Path("Main.dct").c_str(), 0444), 0);
    ASSERT_TRUE(StartOn(Path("Main.dct")));
    NewMessages();
    m_ui.QueueFile(Path("Many.dct").c_str());
    // No dialog driver is set here: the refusal has to come before the question about duplicates.
    Command(ID_FILE_MERGE);
    const auto told = NewMessages();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].Find("read-only"), -1) << told[0].GetString();
    Stop();
    // EnglishOf does not ask for a read-only open, so the file is made writable again first.
    chmod(Path("Main.dct").c_str(), 0644);
    EXPECT_EQ(EnglishOf(Path("Main.dct")), m_main);
}

// The link has another name but leads to the same file, so comparing the paths as text would not
// notice it. Every entry is identical to itself, and a run that was let through would empty the
// dictionary.
TEST_F(BulkFailureTest, RemoveIdenticalRefusesItsOwnDictionaryThroughALink) {
    ASSERT_EQ(symlink(Path("Main.dct").c_str(), Path("Alias.dct").c_str()), 0);
    ASSERT_TRUE(StartOn(Path("Main.dct")));
    NewMessages();
    DriveModal([this](CDialog* d) {
        auto* dlg = dynamic_cast<CRemoveEntriesDlg*>(d);
        ASSERT_NE(dlg, nullptr);
        dlg->SetOtherPath(Path("Alias.dct").c_str());
        dlg->SendMessage(WM_COMMAND, MAKELONG(IDC_REMOVE_START, BN_CLICKED), 0);
        // The dialog is still open after the refusal and has to be ended here, or Command would
        // not return.
        dlg->EndDialog(IDCANCEL);
    });
    Command(ID_EDIT_REMOVE_IDENTICAL);
    const auto told = NewMessages();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].Find("itself"), -1) << told[0].GetString();
    Stop();
    EXPECT_EQ(EnglishOf(Path("Main.dct")), m_main);
}

// ---- a user who may not write in a dictionary's folder -------------------------------------------

namespace {

// Carries the base folder to the new process. Its mere presence tells SetUp that the folders exist
// already.
const char* const kFoldersEnv = "TESS_TEST_NO_FOLDER_ACCESS";

// Two folders: "rw" that everyone may write in and "ro" that this user may not; the
// dictionaries in both are writable files. The superuser writes anywhere, so where the tests
// run as the superuser each test runs again in a new process of this program as the user
// nobody, on the folders made here, and this process checks the files afterwards.
class NoFolderAccessTest : public BulkFailureTest {
protected:
    void SetUp() override {
        // Runs in both processes, so each has its own dictionaries under Path(); only the "rw" and
        // "ro" folders are shared.
        BulkFailureTest::SetUp();
        if (const char* given = std::getenv(kFoldersEnv)) {
            m_base = given;
            m_adopted = true;
        } else {
            char base[] = "/tmp/gloss-folders-XXXXXX";
            ASSERT_NE(mkdtemp(base), nullptr);
            m_base = base;
        }
        m_rw = m_base + "/rw";
        m_ro = m_base + "/ro";
        // The adopting process uses the files as they are. Making them again would fail in "ro"
        // and would change what the first process is about to check.
        if (m_adopted) return;
        // mkdtemp gives the folder mode 0700, which would keep another user from reaching anything
        // below it.
        chmod(m_base.c_str(), 0755);
        mkdir(m_rw.c_str(), 0777);
        // The mode given to mkdir is cut by the umask: with 022, 0777 becomes 0755 and others
        // could not write. chmod is not cut.
        chmod(m_rw.c_str(), 0777);
        mkdir(m_ro.c_str(), 0755);
        MakeDictionary(m_rw + "/Main.dct", NumberedEntries(300));
        MakeDictionary(m_rw + "/Many.dct", NumberedEntries(1000));
        MakeDictionary(m_rw + "/Other.dct", {{"KAT", "cat"}, {"TKOG", "dog"}});
        MakeDictionary(m_ro + "/Target.dct", {{"KAT", "cat"}});
        MakeDictionary(m_ro + "/Source.dct", NumberedEntries(300));
        // The files themselves are writable for everyone, so a refusal in "ro" can only come from
        // the folder, where SQLite has to create its journal.
        for (const char* f : {"/Main.dct", "/Many.dct", "/Other.dct"}) chmod((m_rw + f).c_str(), 0666);
        for (const char* f : {"/Target.dct", "/Source.dct"}) chmod((m_ro + f).c_str(), 0666);
        // An ordinary user owns the folder made here, and 0755 would let the owner write; the
        // owner's write bit has to go too. When the superuser made it, 0755 already shuts out
        // other users.
        if (geteuid() != 0) chmod(m_ro.c_str(), 0555);
    }
    void TearDown() override {
        BulkFailureTest::TearDown();
        if (m_adopted) return;
        // Files cannot be deleted from a folder without write permission, so it is given back
        // before the removal.
        chmod(m_ro.c_str(), 0755);
        std::error_code ec;
        std::filesystem::remove_all(m_base, ec);
    }

    // As the superuser: runs this test in a new process as nobody and gives TRUE (the test's
    // checks of what the user saw ran there; it passed when *pPassed). FALSE: run it here.
    bool RanAsNobody(bool* pPassed) {
        // FALSE in two cases: an ordinary user, for whom "ro" is already closed, and the adopting
        // process, which must run the checks itself and not start another one.
        if (geteuid() != 0 || m_adopted) return false;
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // The suite name is written out here while the test name is looked up, so a test using
        // this function has to belong to NoFolderAccessTest.
        std::string filter = "--gtest_filter=NoFolderAccessTest." + name;
        // Linux's link to the running program. It still leads to the same program after the fork,
        // whatever the working folder is.
        std::string exe = "/proc/self/exe";
        char* argv[] = {exe.data(), filter.data(), nullptr};
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string v = *e;
            // rfind with position 0 is a test for a prefix. The inherited values are left out
            // because getenv would find them before the new ones appended below.
            if (v.rfind("HOME=", 0) == 0 || v.rfind("TESSALY_REGISTRY=", 0) == 0 || v.rfind(kFoldersEnv, 0) == 0) continue;
            env.push_back(v);
        }
        env.push_back(std::string(kFoldersEnv) + "=" + m_base);
        env.push_back("HOME=" + m_rw);
        env.push_back("TESSALY_REGISTRY=" + m_rw + "/registry.reg");
        env.push_back("TMPDIR=" + m_rw);
        // The pointers are taken only once env is complete: a later push_back could move the
        // strings and leave them dangling.
        std::vector<char*> envp;
        for (std::string& v : env) envp.push_back(v.data());
        envp.push_back(nullptr);
        const pid_t pid = fork();
        if (pid == 0) {
            // The order matters: groups and group id go first, since after setuid the process no
            // longer has the right to change them. If a step fails, execve is not reached and the
            // code 127 is reported.
            if (setgroups(0, nullptr) == 0 && setgid(65534) == 0 && setuid(65534) == 0) execve(argv[0], argv, envp.data());
            // _exit and not exit, so the copy does not run the first process's exit handlers or
            // write out its buffered output a second time.
            _exit(127);
        }
        int status = 0;
        // Waits for the end of the other run, so the caller's file checks see its final state. An
        // end by a signal or a code other than 0 counts as not passed.
        waitpid(pid, &status, 0);
        *pPassed = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        return true;
    }

    // The messages shown and the status line at the end.
    std::string Told() {
        std::string out;
        for (const auto& m : m_ui.Messages()) out += "MSG " + std::string(m.text.GetString()) + "\n";
        out += "STATUS " + std::string(StatusText().GetString()) + "\n";
        return out;
    }

    void CopyOrMoveAllTo(const std::string& target, UINT command) {
        m_ui.QueueFile(target.c_str());
        DriveModal([](CDialog* d) {
            auto* dlg = dynamic_cast<CCopyMoveDlg*>(d);
            ASSERT_NE(dlg, nullptr);
            dlg->m_nKind = CCopyMoveDlg::kindTranCount;
            dlg->m_nCountCompare = CCopyMoveDlg::countGreaterEqual;
            dlg->m_nCountValue = 0;
            dlg->UpdateData(FALSE);
            dlg->SendMessage(WM_COMMAND, IDOK, 0);
        });
        Command(command);
    }

    // True in the process started by RanAsNobody: it neither makes nor removes the folders and
    // starts no further process.
    bool m_adopted = false;
    std::string m_base, m_rw, m_ro;
};

// Moves on by one character after each match, so overlapping matches count too: "aa" is found
// twice in "aaa".
int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

}  // namespace

TEST_F(NoFolderAccessTest, MergeCopyAndMoveIntoAFolderThatCannotBeWrittenTellOnceAndChangeNothing) {
    const std::string target = m_ro + "/Target.dct";
    // Kept as raw bytes, which also shows changes that leave the entries alike. They are read
    // before the command, in whichever process this is.
    const std::string targetBefore = tesstest::ReadFile(target);
    const std::string manyBefore = tesstest::ReadFile(m_rw + "/Many.dct");
    const std::string mainBefore = tesstest::ReadFile(m_rw + "/Main.dct");
    bool passed = false;
    // The checks of what the user saw run in this branch, in the new process when the tests run as
    // the superuser. The file checks after it run in both.
    if (!RanAsNobody(&passed)) {
        // Merge into the dictionary of that folder.
        ASSERT_TRUE(StartOn(target));
        m_ui.Clear();
        Merge(m_rw + "/Many.dct");
        std::string told = Told();
        Stop();
        {
            SCOPED_TRACE(told);
            EXPECT_EQ(Count(told, "MSG "), 1);
            EXPECT_NE(told.find("Target.dct\ncannot be written: this user may not write in its folder"), std::string::npos);
            EXPECT_NE(told.find("Nothing was merged"), std::string::npos);
        }
        // Copy To and Move To it from a dictionary that can be written.
        for (const UINT command : {ID_EDIT_COPY_TO, ID_EDIT_MOVE_TO}) {
            ASSERT_TRUE(StartOn(m_rw + "/Main.dct"));
            m_ui.Clear();
            CopyOrMoveAllTo(target, command);
            told = Told();
            Stop();
            SCOPED_TRACE(told);
            EXPECT_EQ(Count(told, "MSG "), 1);
            EXPECT_NE(told.find("Target.dct\ncannot be written: this user may not write in its folder"), std::string::npos);
            // The status line ends up with a sentence of the failure in place of a count of
            // entries.
            EXPECT_NE(told.find("STATUS The "), std::string::npos);
            EXPECT_EQ(told.find("Copied"), std::string::npos);
            EXPECT_EQ(told.find("Moved"), std::string::npos);
        }
    } else {
        EXPECT_TRUE(passed) << "the run as nobody failed";
    }
    EXPECT_EQ(EnglishOf(target), Texts{"cat"});
    EXPECT_EQ(EnglishOf(m_rw + "/Main.dct").size(), 300u);
    // EXPECT_TRUE on the comparison keeps a mismatch from printing the bytes of the files.
    EXPECT_TRUE(tesstest::ReadFile(target) == targetBefore);
    EXPECT_TRUE(tesstest::ReadFile(m_rw + "/Many.dct") == manyBefore);
    (void)mainBefore;
}

// A move writes to both files. The target here can be written and only the deletion from the
// source is refused, so the entries must not stay in the target either, or they would be in both.
TEST_F(NoFolderAccessTest, MoveFromAFolderThatCannotBeWrittenNamesThatDictionary) {
    const std::string source = m_ro + "/Source.dct";
    bool passed = false;
    if (!RanAsNobody(&passed)) {
        ASSERT_TRUE(StartOn(source));
        m_ui.Clear();
        m_ui.QueueAnswer(IDYES);  // move without the backup copy, which cannot be made there
        CopyOrMoveAllTo(m_rw + "/Other.dct", ID_EDIT_MOVE_TO);
        const std::string told = Told();
        Stop();
        SCOPED_TRACE(told);
        // The backup question, then the one failure, naming the dictionary moved from.
        EXPECT_EQ(Count(told, "MSG "), 2);
        EXPECT_NE(told.find("Source.dct\ncannot be written: this user may not write in its folder"), std::string::npos);
        EXPECT_EQ(told.find("Other.dct"), std::string::npos);
        EXPECT_EQ(told.find("Moved"), std::string::npos);
        // The same move into a dictionary it makes: the failed move leaves no new file behind.
        ASSERT_TRUE(StartOn(source));
        m_ui.Clear();
        m_ui.QueueAnswer(IDYES);
        CopyOrMoveAllTo(m_rw + "/New.dct", ID_EDIT_MOVE_TO);
        const std::string again = Told();
        Stop();
        EXPECT_NE(again.find("Source.dct\ncannot be written"), std::string::npos) << again;
        // New.dct did not exist before the move, so undoing the move includes removing the file.
        EXPECT_FALSE(std::filesystem::exists(m_rw + "/New.dct")) << again;
    } else {
        EXPECT_TRUE(passed) << "the run as nobody failed";
    }
    EXPECT_EQ(EnglishOf(source).size(), 300u);
    EXPECT_EQ(EnglishOf(m_rw + "/Other.dct"), (Texts{"cat", "dog"}));
}

TEST_F(BulkFailureTest, MergeFromADamagedFileTellsSoAndLeavesItAsItWas) {
    // A file of the engine with a "Words" table and no table of entries.
    const std::string damaged = Path("Words.dct");
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(damaged.c_str(), &db), SQLITE_OK);
        // A valid SQLite file, so opening it gives no error by itself; what fails is finding the
        // entries in it.
        ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE Words(w TEXT); INSERT INTO Words VALUES('cat');", nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    // Taken after the handle is closed, so it holds the finished file. The comparison at the end
    // shows that the merge did not add tables of its own to it.
    const std::string before = tesstest::ReadFile(damaged);
    ASSERT_TRUE(StartOn(Path("Main.dct")));
    NewMessages();
    Merge(damaged);
    const auto told = NewMessages();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].Find("Words.dct\ncannot be read"), -1) << told[0].GetString();
    EXPECT_NE(told[0].Find("Nothing was merged"), -1) << told[0].GetString();
    Stop();
    EXPECT_TRUE(tesstest::ReadFile(damaged) == before);
    EXPECT_EQ(EnglishOf(Path("Main.dct")), m_main);
}
