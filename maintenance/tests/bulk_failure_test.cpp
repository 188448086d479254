// Bulk commands whose commit fails: another program's reader holds the dictionary that is
// written, so nothing may be lost and the failure is told once.
#include "bulk/BulkSupport.h"
#include "bulk/CopyMoveDlg.h"
#include "bulk/MergeDlg.h"
#include "bulk/RemoveDlgs.h"
#include "gloss_fixture.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>

using namespace gloss;

namespace {

using Texts = std::set<std::string>;

Texts EnglishOf(const std::string& path) {
    Texts out;
    CDictionary db;
    db.Open(path.c_str(), FALSE, FALSE, "");
    CDictRecord* rs = db.OpenDictRecord(dbOpenTable);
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
    explicit Reader(const std::string& path) {
        if (sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return;
        m_reading = sqlite3_exec(m_db, "BEGIN; SELECT count(*) FROM sqlite_schema;", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~Reader() { End(); }
    bool Reading() const { return m_reading; }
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
        m_ui.QueueFile(Path("Other.dct").c_str());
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
    CDaoWorkspace* Workspace() { return rs()->m_pDatabase->m_pWorkspace; }

    Texts m_main, m_other;
    std::size_t m_seen = 0;
};

}  // namespace

TEST_F(BulkFailureTest, CopyAndMoveIntoAHeldDictionaryChangeNeitherFile) {
    ASSERT_TRUE(StartOn(Path("Main.dct")));
    Paint();
    rs()->CountEntries();
    struct Case {
        UINT command;
        const char* told;
    };
    for (const Case& c : {Case{ID_EDIT_COPY_TO, "Nothing was copied."},
                          Case{ID_EDIT_MOVE_TO, "Nothing was moved; the dictionary is as it was."}}) {
        NewMessages();
        {
            Reader reader(Path("Other.dct"));
            ASSERT_TRUE(reader.Reading());
            CopyOrMoveAll(c.command);
        }
        const auto told = NewMessages();
        ASSERT_EQ(told.size(), 1u) << c.told;
        EXPECT_NE(told[0].Find(c.told), -1) << told[0].GetString();
        EXPECT_NE(told[0].Find("Other.dct"), -1) << told[0].GetString();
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
    EXPECT_EQ(EnglishOf(Path("Other.dct")).size(), 12u);
}

TEST_F(BulkFailureTest, MergeIntoAHeldDictionaryKeepsNothingAndClosesItsTransaction) {
    ASSERT_TRUE(StartOn(Path("Main.dct")));
    Paint();
    {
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
        CDictionary other;
        other.Open(Path("Main.dct").c_str());
        CDictRecord* r = other.OpenDictRecord(dbOpenTable);
        EXPECT_EQ(r->AddEntry(CSteno(CString("PWEUG"), 0), "big", CTranFlags(0), DayTime(2), dupReplace, 0, DayTime(2)), 1);
        other.CloseDictRecord(r);
        other.Close();
    }
    EXPECT_EQ(rs()->AddEntry(CSteno(CString("HAT"), 0), "hat", CTranFlags(0), DayTime(2), dupReplace, 0, DayTime(2)), 1);
    Stop();
    Texts want = m_main;
    want.insert("big");
    want.insert("hat");
    EXPECT_EQ(EnglishOf(Path("Main.dct")), want);
}

TEST_F(BulkFailureTest, MergeIntoAReadOnlyDictionaryIsRefusedOnce) {
    if (geteuid() == 0) GTEST_SKIP() << "the superuser writes write-protected files";
    MakeDictionary(Path("Many.dct"), NumberedEntries(300));
    ASSERT_EQ(chmod(Path("Main.dct").c_str(), 0444), 0);
    ASSERT_TRUE(StartOn(Path("Main.dct")));
    NewMessages();
    m_ui.QueueFile(Path("Many.dct").c_str());
    Command(ID_FILE_MERGE);
    const auto told = NewMessages();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].Find("read-only"), -1) << told[0].GetString();
    Stop();
    chmod(Path("Main.dct").c_str(), 0644);
    EXPECT_EQ(EnglishOf(Path("Main.dct")), m_main);
}

TEST_F(BulkFailureTest, RemoveIdenticalRefusesItsOwnDictionaryThroughALink) {
    ASSERT_EQ(symlink(Path("Main.dct").c_str(), Path("Alias.dct").c_str()), 0);
    ASSERT_TRUE(StartOn(Path("Main.dct")));
    NewMessages();
    DriveModal([this](CDialog* d) {
        auto* dlg = dynamic_cast<CRemoveEntriesDlg*>(d);
        ASSERT_NE(dlg, nullptr);
        dlg->SetOtherPath(Path("Alias.dct").c_str());
        dlg->SendMessage(WM_COMMAND, MAKELONG(IDC_REMOVE_START, BN_CLICKED), 0);
        dlg->EndDialog(IDCANCEL);
    });
    Command(ID_EDIT_REMOVE_IDENTICAL);
    const auto told = NewMessages();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].Find("itself"), -1) << told[0].GetString();
    Stop();
    EXPECT_EQ(EnglishOf(Path("Main.dct")), m_main);
}
