// Merge Dictionary, Remove Old and Remove Identical Entries on dictionary files of the test.
#include "bulk/BulkSupport.h"
#include "bulk/MergeDlg.h"
#include "bulk/RemoveDlgs.h"
#include "gloss_fixture.h"

#include <map>

using namespace gloss;

namespace {

// One entry as Read finds it in the file. A translated day of CTime32(-1) stands for an entry that
// was never translated.
struct Held {
    std::string english;
    int count;
    CTime32 date;
    CTime32 created;
    CTime32 translated;
};
using Contents = std::map<std::string, Held>;  // by outline text

// Reads through a CDictionary of its own, often while the program still has the file open, so it
// shows what is committed. Outlines are the keys: should one occur twice, the later entry wins,
// and size() counts distinct outlines.
Contents Read(const std::string& path) {
    Contents out;
    CDictionary db;
    db.Open(path.c_str(), FALSE, FALSE, "");
    CDictRecord* rs = db.OpenDictRecord(dbOpenTable);
    if (!rs->IsEmpty()) rs->MoveFirst();
    while (!rs->IsEOF()) {
        out[std::string(rs->GetSteno().GetStrDisplay(0).GetString())] = {
            std::string(rs->GetEnglish().GetString()), rs->GetTranCount(), rs->GetDate(), rs->GetDateCreated(),
            rs->GetTranslatedDate()};
        rs->MoveNext();
    }
    db.CloseDictRecord(rs);
    db.Close();
    return out;
}

// The outline as Read keys it.
std::string OutlineKey(const char* steno) { return CSteno(CString(steno), 0).GetStrDisplay(0).GetString(); }

using TextMap = std::map<std::string, std::string>;
// Passes each outline through OutlineKey, so the map can be compared directly with
// Texts(Read(path)) however an outline is displayed.
TextMap Want(std::initializer_list<std::pair<const char*, const char*>> entries) {
    TextMap out;
    for (const auto& [steno, english] : entries) out[OutlineKey(steno)] = english;
    return out;
}

// Leaves out counts and dates, which the merge sets in its own way and the tests check one at a
// time.
TextMap Texts(const Contents& c) {
    std::map<std::string, std::string> out;
    for (const auto& [steno, held] : c) out[steno] = held.english;
    return out;
}

class BulkTest : public GlossTest {
protected:
    // Merge with the file and the Duplicate Action dialog's choice.
    void Merge(const std::string& other, int choice, int transfer = 1) {
        m_ui.QueueFile(other.c_str());
        DriveModal([choice, transfer](CDialog* d) {
            auto* dlg = dynamic_cast<CDuplicateActionDlg*>(d);
            ASSERT_NE(dlg, nullptr);
            // Also checks how the dialog starts: transferring the counts is on before the test
            // makes its choice.
            EXPECT_EQ(dlg->m_bTransferCount, 1);
            dlg->m_nDuplicateChoice = choice;
            dlg->m_bTransferCount = transfer;
            dlg->UpdateData(FALSE);
            dlg->SendMessage(WM_COMMAND, IDOK, 0);
        });
        Command(ID_FILE_MERGE);
    }
    // Remove Old with the picked day.
    void RemoveOld(CTime32 day, int answer = IDOK) {
        // The answer to the confirming question is queued ahead, because the question comes up
        // while Command is still running.
        m_ui.QueueAnswer(answer);
        DriveModal([day](CDialog* d) {
            auto* dlg = dynamic_cast<CGetDateDlg*>(d);
            ASSERT_NE(dlg, nullptr);
            // The cast gives null both for a missing control and for one of another class, so the
            // one check below covers both.
            auto* picker = dynamic_cast<CDateTimeCtrl*>(dlg->GetDlgItem(IDC_GET_DATE_PICKER));
            ASSERT_NE(picker, nullptr);
            SYSTEMTIME st{};
            day.GetAsSystemTime(st);
            picker->SetTime(&st);
            dlg->SendMessage(WM_COMMAND, IDOK, 0);
        });
        Command(ID_EDIT_REMOVE_OLD);
    }
};

// KAT is the only outline in both lists and has a different text in each, so a merge of kOther
// meets one duplicate (KAT) and one new entry (HAT).
const std::vector<Entry> kOpen = {
    {"KAT", "cat", 0, 10, 3, 10},
    {"TKOG", "dog", 0, 10, 4, 10},
    {"PWEUG", "big", 0, 10, 0, 10},
};
// HAT's day 40 and count 9 must arrive with the merge, while its last value, 45, must not come
// through as the day of translation.
const std::vector<Entry> kOther = {
    {"KAT", "kitten", 0, 20, 7, 20, 30},
    {"HAT", "hat", 0, 40, 9, 40, 45},
};

}  // namespace

// The four choices traced on KAT, which is "cat" here and "kitten" in the other file: 1 takes
// "kitten", 2 keeps "cat", 3 joins them as "[cat|kitten]" and 4 removes the outline altogether.
// HAT has no duplicate and is added each time.
TEST_F(BulkTest, MergeSettlesDuplicatesByTheChosenAction) {
    struct Case {
        int choice;
        TextMap expected;
    } cases[] = {
        {1, Want({{"KAT", "kitten"}, {"TKOG", "dog"}, {"PWEUG", "big"}, {"HAT", "hat"}})},
        {2, Want({{"KAT", "cat"}, {"TKOG", "dog"}, {"PWEUG", "big"}, {"HAT", "hat"}})},
        {3, Want({{"KAT", "[cat|kitten]"}, {"TKOG", "dog"}, {"PWEUG", "big"}, {"HAT", "hat"}})},
        {4, Want({{"TKOG", "dog"}, {"PWEUG", "big"}, {"HAT", "hat"}})},
    };
    // Made once, since a merge only reads it. Open.dct is changed by each merge and is made anew
    // for every case.
    MakeDictionary(Path("Other.dct"), kOther);
    for (const Case& c : cases) {
        MakeDictionary(Path("Open.dct"), kOpen);
        ASSERT_TRUE(StartOn(Path("Open.dct")));
        Paint();
        Merge(Path("Other.dct"), c.choice);
        const Contents got = Read(Path("Open.dct"));
        EXPECT_EQ(Texts(got), c.expected) << "choice " << c.choice;
        // A merged entry keeps the other dictionary's day and count, is created now and has
        // never been translated.
        ASSERT_TRUE(got.count(OutlineKey("HAT")));
        EXPECT_EQ(got.at(OutlineKey("HAT")).date, DayTime(40));
        EXPECT_EQ(got.at(OutlineKey("HAT")).count, 9);
        EXPECT_NE(got.at(OutlineKey("HAT")).created, DayTime(40));
        EXPECT_EQ(got.at(OutlineKey("HAT")).translated, CTime32(-1));
        Stop();
        // Deleted only after Stop has let go of it, so the next case starts without the file.
        AfxUnlink(Path("Open.dct").c_str());
    }
}

TEST_F(BulkTest, MergeAsksForEachDuplicateWhenPrompting) {
    MakeDictionary(Path("Open.dct"), kOpen);
    MakeDictionary(Path("Other.dct"), kOther);
    ASSERT_TRUE(StartOn(Path("Open.dct")));
    Paint();
    int asked = 0;
    // Shared with the timer's lambda. Clearing it after the merge makes a shot that is still
    // pending return before it touches the local variable asked.
    auto alive = std::make_shared<bool>(true);
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [alive, poll, &asked]() {
        if (!*alive) return;
        // Merge's own driver answers the Duplicate Action dialog, so any other running modal
        // dialog is the question about a single entry.
        CDialog* d = CDialog::GetRunningModal();
        if (d && dynamic_cast<CDuplicateActionDlg*>(d) == nullptr) {
            ++asked;
            d->EndDialog(IDCANCEL);  // this entry only
        }
        // A single shot fires once, so each call arms the next. The event loops of the dialogs
        // keep it running while Merge has not returned.
        QTimer::singleShot(5, *poll);
    };
    // Must be armed before Merge, which does not return until the question has been answered.
    QTimer::singleShot(5, *poll);
    Merge(Path("Other.dct"), 0, 0);
    *alive = false;
    // One question, for KAT alone; cancelling it leaves the open dictionary's "cat" in place.
    EXPECT_EQ(asked, 1);
    const Contents got = Read(Path("Open.dct"));
    EXPECT_EQ(got.at(OutlineKey("KAT")).english, "cat");
    EXPECT_EQ(got.at(OutlineKey("HAT")).count, 0);  // counts not transferred
}

TEST_F(BulkTest, MergeIntoItselfIsRefusedUnderAnotherSpelling) {
    MakeDictionary(Path("Open.dct"), kOpen);
    ASSERT_TRUE(StartOn(Path("Open.dct")));
    Paint();
    // The doubled slash and "." lead to the same file under a different text, so comparing the
    // strings would miss it.
    m_ui.QueueFile((m_dir + "//./Open.dct").c_str());
    Command(ID_FILE_MERGE);
    EXPECT_EQ(m_ui.LastMessage(), "You cannot append a dictionary to itself.");
    EXPECT_EQ(Read(Path("Open.dct")).size(), 3u);
}

TEST_F(BulkTest, MergeOfAnEmptyDictionaryAddsNothing) {
    MakeDictionary(Path("Open.dct"), kOpen);
    MakeDictionary(Path("Empty.dct"), {});
    ASSERT_TRUE(StartOn(Path("Open.dct")));
    Paint();
    // Choice 1 would replace duplicates, but with no entries to go through the three stay as they
    // are and no message is shown.
    Merge(Path("Empty.dct"), 1);
    EXPECT_EQ(Read(Path("Open.dct")).size(), 3u);
    EXPECT_TRUE(m_ui.Messages().empty());
}

TEST_F(BulkTest, RemoveOldDeletesTheChosenDayAndEarlierAfterTheOldCopy) {
    // Days 5, 6 and 7, traced below: removing up to 5 leaves two entries, and removing up to 9
    // then leaves none.
    MakeDictionary(Path("Open.dct"), {{"KAT", "cat", 0, 5}, {"TKOG", "dog", 0, 6}, {"PWEUG", "big", 0, 7}});
    ASSERT_TRUE(StartOn(Path("Open.dct")));
    Paint();
    // The oldest entry's own day: it goes (entries are dated at 00:00 of their day).
    RemoveOld(DayTime(5));
    CString question;
    // Formatted by the same "%x" as the question, so the comparison holds whatever the locale's
    // date form is.
    question.Format("All entries dated %s and earlier will be deleted", DayTime(5).Format("%x").GetString());
    EXPECT_EQ(m_ui.LastMessage(), question);
    EXPECT_EQ(Texts(Read(Path("Open.dct"))), Want({{"TKOG", "dog"}, {"PWEUG", "big"}}));
    EXPECT_EQ(Read(Path("Open.old")).size(), 3u);
    // Cancel at the question changes nothing.
    RemoveOld(DayTime(9), IDCANCEL);
    EXPECT_EQ(Read(Path("Open.dct")).size(), 2u);
    // A day after every entry empties the dictionary; the copy holds what was there before.
    RemoveOld(DayTime(9));
    EXPECT_TRUE(Read(Path("Open.dct")).empty());
    // Two and not three: the copy from the first removal was replaced by one made just before this
    // one.
    EXPECT_EQ(Read(Path("Open.old")).size(), 2u);
    EXPECT_FALSE(view()->IsDictionaryWithEntries());
}

namespace {

// Drives the Remove Identical dialog: the other path, then the steps given.
void DriveRemove(const std::string& other, std::function<void(CRemoveEntriesDlg&)> steps) {
    DriveModal([other, steps](CDialog* d) {
        auto* dlg = dynamic_cast<CRemoveEntriesDlg*>(d);
        ASSERT_NE(dlg, nullptr);
        EXPECT_FALSE(dlg->GetDlgItem(IDC_REMOVE_START)->IsWindowEnabled());
        dlg->SetOtherPath(other.c_str());
        EXPECT_TRUE(dlg->GetDlgItem(IDC_REMOVE_START)->IsWindowEnabled());
        steps(*dlg);
        dlg->EndDialog(IDCANCEL);
    });
}

// Used on the IDCANCEL button, whose caption shows the state of a run: "Cancel" while it works,
// "Close" once it has stopped.
CString WindowText(CWnd* w) {
    CString s;
    w->GetWindowText(s);
    return s;
}

}  // namespace

// The text must match exactly: "cat" and "hat" go, "Dog" stays beside "dog", and "big" has no
// counterpart. That makes 4 processed and 2 removed.
TEST_F(BulkTest, RemoveIdenticalKeepsTextsThatDifferInCase) {
    MakeDictionary(Path("Open.dct"), {{"KAT", "cat"}, {"TKOG", "Dog"}, {"PWEUG", "big"}, {"HAT", "hat"}});
    MakeDictionary(Path("Other.dct"), {{"KAT", "cat"}, {"TKOG", "dog"}, {"HAT", "hat"}, {"SAT", "sat"}});
    ASSERT_TRUE(StartOn(Path("Open.dct")));
    Paint();
    DriveRemove(Path("Other.dct"), [this](CRemoveEntriesDlg& dlg) {
        // SendMessage comes back only when the run is over, so the figures can be checked right
        // after it.
        dlg.SendMessage(WM_COMMAND, MAKELONG(IDC_REMOVE_START, BN_CLICKED), 0);
        EXPECT_EQ(dlg.m_strBackup, "Done");
        EXPECT_EQ(dlg.m_strCounting, "4");
        EXPECT_EQ(dlg.m_strProcessing, "4");
        EXPECT_EQ(dlg.m_strRemoved, "2");
        EXPECT_EQ(WindowText(dlg.GetDlgItem(IDCANCEL)), "Close");
        // A second run makes no second copy: the ".old" file keeps the first state.
        AfxUnlink(Path("Open.old").c_str());
        dlg.SendMessage(WM_COMMAND, MAKELONG(IDC_REMOVE_START, BN_CLICKED), 0);
        EXPECT_FALSE(AfxFileExists(Path("Open.old").c_str()));
    });
    Command(ID_EDIT_REMOVE_IDENTICAL);
    EXPECT_EQ(Texts(Read(Path("Open.dct"))), Want({{"TKOG", "Dog"}, {"PWEUG", "big"}}));
}

// Both files hold the same 60 entries, so an undisturbed run would remove them all. Stopping at 20
// has to leave 40 in the file and in the record set's count alike.
TEST_F(BulkTest, RemoveIdenticalCancelledMidwayLeavesCountsAndDictionaryConsistent) {
    const std::vector<Entry> entries = NumberedEntries(60);
    MakeDictionary(Path("Open.dct"), entries);
    MakeDictionary(Path("Other.dct"), entries);
    ASSERT_TRUE(StartOn(Path("Open.dct")));
    Paint();
    // Counted before the run, so the check at the end shows that the count was kept up as entries
    // were removed.
    rs()->CountEntries();
    ASSERT_EQ(rs()->GetEntryCount(), 60);
    DriveRemove(Path("Other.dct"), [](CRemoveEntriesDlg& dlg) {
        // Cancel is pressed while the removal walk runs, once 20 entries are gone.
        auto alive = std::make_shared<bool>(true);
        auto poll = std::make_shared<std::function<void()>>();
        CRemoveEntriesDlg* d = &dlg;
        *poll = [alive, poll, d]() {
            if (!*alive) return;
            // Works only because the walk lets timers run between entries, often enough that the
            // text is seen while it is exactly "20".
            if (d->m_bBusy && d->m_strRemoved == "20") {
                EXPECT_EQ(WindowText(d->GetDlgItem(IDCANCEL)), "Cancel");
                // Arrives while the SendMessage that started the run is still on the stack; the
                // walk notices the cancel and ends itself.
                d->SendMessage(WM_COMMAND, IDCANCEL, 0);
                *alive = false;
                return;
            }
            QTimer::singleShot(0, *poll);
        };
        QTimer::singleShot(0, *poll);
        dlg.SendMessage(WM_COMMAND, MAKELONG(IDC_REMOVE_START, BN_CLICKED), 0);
        *alive = false;
        // Still 20 after the run has ended: no further entry went once Cancel was pressed.
        EXPECT_EQ(dlg.m_strRemoved, "20");
        EXPECT_EQ(dlg.m_strProcessing, "20");
        EXPECT_EQ(WindowText(dlg.GetDlgItem(IDCANCEL)), "Close");
        EXPECT_TRUE(dlg.GetDlgItem(IDC_REMOVE_START)->IsWindowEnabled());
    });
    Command(ID_EDIT_REMOVE_IDENTICAL);
    EXPECT_EQ(Read(Path("Open.dct")).size(), 40u);
    EXPECT_EQ(rs()->GetEntryCount(), 40);
    // The copy is made before the first removal, so it has all 60 even though the run was cut
    // short.
    EXPECT_EQ(Read(Path("Open.old")).size(), 60u);
}
