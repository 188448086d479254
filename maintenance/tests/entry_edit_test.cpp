// Adding, modifying and deleting entries through the running program, with the history and
// deleted-entries dictionaries of the dictionary folder.
#include "dialogs/AddEntryDlg.h"
#include "edit/EntryEdit.h"
#include "gloss_fixture.h"

#include <algorithm>
#include <filesystem>
#include <map>

using namespace gloss;

namespace {

// Drives the running program through keys, menu commands and scripted dialogs, then checks what
// adding, modifying and deleting leave behind. A test opens a main dictionary, queues the dialog
// or message-box answer before sending the key that raises it, and lets the posted events run.
// Results are read back from three places: the drawn rows, the program's own recordset, and the
// side files _history.dct and _deleted.dct, whose rows are copied into Kept values. The side files
// sit in a folder that outlives a single test, so they are removed before the program starts.
struct Kept {
    CString english;
    CTime32 date;
    CTime32 created;
    int tranCount;
};

class EntryEditTest : public GlossTest {
protected:
    void SetUp() override {
        GlossTest::SetUp();
        m_folder = CTessalyData().GetDictionaryDir();
        // remove() accepts a missing file and also deletes an empty directory, such as the one a
        // test below puts in this file's place.
        std::filesystem::remove(SideFile("_deleted.dct"));
        std::filesystem::remove(SideFile("_history.dct"));
    }
    std::string SideFile(const char* name) const {
        std::string path = std::string(m_folder.GetString()) + "/" + name;
        // Outside Windows a backslash is an ordinary file name character, so the path would name
        // one odd file instead of a file in the folder.
        for (char& c : path)
            if (c == '\\') c = '/';
        return path;
    }

    void OpenMany(int n, std::vector<int> marked = {}) {
        std::vector<Entry> entries = NumberedEntries(n);
        for (int m : marked) entries[static_cast<size_t>(m)].flags = CTranFlags::flagMarked;
        MakeDictionary(Path("Main.dct"), entries);
        // Has to be stored before StartOn opens the dictionary; otherwise the marks set above
        // could be cleared on opening.
        WriteProfileInt("MainView", "UnmarkAllOnOpen", 0);
        ASSERT_TRUE(StartOn(Path("Main.dct")));
        Paint();
        ASSERT_EQ(TopText(), "W0000");
    }
    // The entries of a side dictionary by outline hex, or nothing when it is not there.
    std::map<std::string, Kept> SideEntries(const char* name) {
        // Keyed by outline, so two rows with the same outline would collapse into the later one;
        // size() counts distinct outlines.
        std::map<std::string, Kept> out;
        if (!std::filesystem::exists(SideFile(name))) return out;
        CDictionary db;
        db.Open(SideFile(name).c_str(), FALSE, TRUE, "");
        CDictRecord* table = db.OpenDictRecord(dbOpenTable);
        std::unique_ptr<CDictRecord> set(table->GetSubRecord(CDaoFilter()));
        for (; !set->IsEOF(); set->MoveNext())
            out[set->GetSteno().GetStrHex().str()] = {set->GetEnglish(), set->GetDate(), set->GetDateCreated(),
                                                     set->GetTranCount()};
        // The unique_ptr frees the set at return, after the database is closed, so the set is
        // closed by hand first, then the table, then the database.
        set->Close();
        db.CloseDictRecord(table);
        db.Close();
        return out;
    }
    std::vector<CString> Texts() {
        std::vector<CString> texts;
        // Walks the program's own recordset and leaves it past the last entry. A test that needs a
        // position afterwards has to set it again.
        CDictRecord* set = rs();
        for (set->MoveFirst(); !set->IsEOF(); set->MoveNext()) texts.push_back(set->GetEnglish());
        return texts;
    }
    // Builds the key in the same form SideEntries uses, so an outline can be looked up in its map.
    static std::string Hex(const char* steno) { return CSteno(CString(steno), 0).GetStrHex().str(); }
    static CString Name(int n) {
        CString s;
        s.Format("W%04d", n);
        return s;
    }
    // Answers the next delete question: the box, then Yes or No.
    void AnswerDelete(int nKind, BOOL bDontShow, UINT nButton) {
        // Captures by value because the box opens on a later key press, when AnswerDelete has
        // already returned.
        DriveModal([=](CDialog* d) {
            auto* dlg = dynamic_cast<CDelConfirmDlg*>(d);
            ASSERT_NE(dlg, nullptr);
            EXPECT_EQ(dlg->m_nKind, nKind);
            CString caption;
            d->GetWindowText(caption);
            EXPECT_EQ(caption, nKind == 0 ? "Delete Selected Entry" : "Delete All Marked Entries");
            // The check box is set before the button message, since the button ends the dialog and
            // its state is taken then.
            d->CheckDlgButton(IDC_DEL_CONFIRM_DONT_SHOW, bDontShow ? BST_CHECKED : BST_UNCHECKED);
            d->SendMessage(WM_COMMAND, nButton, 0);
        });
    }

    CString m_folder;
};

TEST_F(EntryEditTest, AddAndModifyRunTheEntryDialogWithHistory) {
    MakeDictionary(Path("Main.dct"), {});
    ASSERT_TRUE(StartOn(Path("Main.dct")));
    EXPECT_TRUE(std::filesystem::exists(SideFile("_history.dct")));  // made with the view
    EXPECT_TRUE(Enabled(ID_EDIT_ADD_ENTRY));
    DriveModal([](CDialog* d) {
        auto* dlg = dynamic_cast<CAddEntryDlg*>(d);
        ASSERT_NE(dlg, nullptr);
        dlg->m_ctlSteno.SetSteno("KAT");
        // Setting the outline from code moves no focus, so the handler that follows leaving the
        // control is called directly.
        dlg->OnKillFocusChordpadCtrl();
        dlg->m_cbTranslation.SetWindowText("cat");
        dlg->UpdateData(TRUE);
        dlg->OnOK();
    });
    Key(Qt::Key_Insert);
    QApplication::processEvents();
    // The empty list goes to its first entry.
    EXPECT_EQ(Texts(), (std::vector<CString>{"cat"}));
    EXPECT_EQ(TopText(), "cat");
    EXPECT_EQ(SideEntries("_history.dct").count(Hex("KAT")), 1u);

    DriveModal([](CDialog* d) {
        auto* dlg = dynamic_cast<CAddEntryDlg*>(d);
        ASSERT_NE(dlg, nullptr);
        // The outline is left alone, so this must change the one entry in place: the list below
        // holds just "kitty", not "cat" as well.
        dlg->m_cbTranslation.SetWindowText("kitty");
        dlg->UpdateData(TRUE);
        dlg->OnOK();
    });
    Key(Qt::Key_Space);
    QApplication::processEvents();
    EXPECT_EQ(Texts(), (std::vector<CString>{"kitty"}));
    EXPECT_EQ(TopText(), "kitty");
}

TEST_F(EntryEditTest, ModifyEditsTheSelectedEntryOfALongList) {
    OpenMany(60);
    Key(Qt::Key_Down);
    Key(Qt::Key_Down);
    DriveModal([](CDialog* d) {
        auto* dlg = dynamic_cast<CAddEntryDlg*>(d);
        ASSERT_NE(dlg, nullptr);
        // The list behind the dialog repaints (and moves the recordset) while it is open.
        QApplication::processEvents();
        dlg->m_cbTranslation.SetWindowText("edited");
        dlg->UpdateData(TRUE);
        dlg->OnOK();
    });
    Key(Qt::Key_E, Qt::NoModifier, QStringLiteral("e"));
    QApplication::processEvents();
    const auto texts = Texts();
    // Two Downs from the top row select W0002. The repaint moved the recordset while the dialog
    // was open, so these counts show that the edit still reached W0002 and no other row.
    EXPECT_EQ(std::count(texts.begin(), texts.end(), CString("edited")), 1);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), CString("W0002")), 0);
    EXPECT_EQ(TopText(), "W0000");
}

TEST_F(EntryEditTest, DeleteKeepsACopyInTheDeletedDictionary) {
    OpenMany(30);
    ASSERT_FALSE(std::filesystem::exists(SideFile("_deleted.dct")));
    const CTime32 before = CTime32::GetTickCount();
    AnswerDelete(0, FALSE, IDYES);
    Key(Qt::Key_Delete);
    QApplication::processEvents();
    // The top row went: the next entry is the top row now.
    EXPECT_EQ(TopText(), "W0001");
    auto kept = SideEntries("_deleted.dct");
    ASSERT_EQ(kept.size(), 1u);
    // Refers into the map held by kept. The later assignment to kept destroys that element, so
    // copy must not be used after it.
    const Kept& copy = kept.begin()->second;
    EXPECT_EQ(copy.english, "W0000");
    EXPECT_EQ(copy.tranCount, 0);
    EXPECT_GE(copy.created.GetTime(), before.GetTime() - 1);
    // The date holds a day without a time, so it can lie almost 86400 seconds before the moment of
    // deletion.
    EXPECT_GE(copy.date.GetTime(), before.GetTime() - 86400);  // dated today, not the entry's day
    EXPECT_TRUE(view()->m_bConfirmDelete);

    // Ctrl+Delete asks nothing; a second row keeps the top row.
    Key(Qt::Key_Down);
    Key(Qt::Key_Delete, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(TopText(), "W0001");
    // The list was W0001, W0002, W0003; Down selected row 1, and with W0002 gone W0003 moves up
    // into that row.
    EXPECT_EQ(RowText(1), "W0003");
    kept = SideEntries("_deleted.dct");
    EXPECT_EQ(kept.size(), 2u);
    // NumberedEntries gives entry n the count n, so W0002 must arrive with 2. A missing key would
    // be inserted here with 0 and fail.
    EXPECT_EQ(kept[Hex(NumberedEntries(3)[2].steno)].tranCount, 2);
}

TEST_F(EntryEditTest, TheBoxSwitchesConfirmationOffWhateverTheAnswer) {
    OpenMany(10);
    AnswerDelete(0, TRUE, IDNO);
    Key(Qt::Key_D, Qt::NoModifier, QStringLiteral("d"));
    QApplication::processEvents();
    EXPECT_EQ(Texts().size(), 10u);  // No: nothing deleted
    EXPECT_FALSE(view()->m_bConfirmDelete);
    EXPECT_FALSE(Checked(ID_EDIT_CONFIRM_DELETES));
    // The default is the opposite of the expected value, so a setting that was not stored fails
    // the check. The later read uses 0 for the same reason.
    EXPECT_EQ(AfxGetAppProfile()->GetProfileInt("MainView", "ConfirmDelete", 1), 0u);
    // No question now.
    Command(ID_EDIT_DELETE_ENTRY);
    EXPECT_EQ(Texts().size(), 9u);
    Command(ID_EDIT_CONFIRM_DELETES);
    EXPECT_TRUE(Checked(ID_EDIT_CONFIRM_DELETES));
    EXPECT_EQ(AfxGetAppProfile()->GetProfileInt("MainView", "ConfirmDelete", 0), 1u);
}

TEST_F(EntryEditTest, DeletingTheLastEntryMakesTheOneBeforeItTheTopRow) {
    OpenMany(40);
    // The last entry as the top row.
    rs()->MoveLast();
    // The bookmark and the row number describe the same top entry and must be set together: W0039
    // is row 39 counting from 0.
    view()->m_varTop = rs()->GetBookmark();
    view()->m_nTopRow = 39;
    Paint();
    ASSERT_EQ(TopText(), "W0039");
    // The selection counts from the top row, so 0 means W0039 here, not the first entry of the
    // list.
    view()->m_nSel = 0;
    Key(Qt::Key_Delete, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(TopText(), "W0038");
    // Deleting the same outline again replaces the earlier copy.
    MakeDictionary(Path("Again.dct"), {{NumberedEntries(40)[39].steno, "again", 0, 1, 7}});
    ASSERT_TRUE(Open(Path("Again.dct")));
    Key(Qt::Key_Delete, Qt::ControlModifier);
    QApplication::processEvents();
    const auto kept = SideEntries("_deleted.dct");
    // Both deletions used the outline of W0039. One row with the newer text and count 7 shows that
    // the second copy replaced the first.
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept.begin()->second.english, "again");
    EXPECT_EQ(kept.begin()->second.tranCount, 7);
}

TEST_F(EntryEditTest, DeleteMarkedKeepsTheNearestUnmarkedEntryOnTop) {
    OpenMany(30, {10, 11, 12, 20});
    // The top row (W0011) is marked: the nearest unmarked entry above it becomes the top.
    ASSERT_EQ(rs()->FindEnglish("W0011"), srchExact);
    view()->m_varTop = rs()->GetBookmark();
    view()->m_nTopRow = 11;
    Paint();
    ASSERT_EQ(TopText(), "W0011");
    AnswerDelete(1, FALSE, IDYES);
    Key(Qt::Key_Delete, Qt::ShiftModifier);
    QApplication::processEvents();
    // Going up from W0011, W0010 is marked too and is skipped, which leaves W0009. Of 30 entries 4
    // are deleted, so 26 remain.
    EXPECT_EQ(TopText(), "W0009");
    EXPECT_EQ(Texts().size(), 26u);
    EXPECT_EQ(SideEntries("_deleted.dct").size(), 4u);
    EXPECT_EQ(StatusText(), "Successfully deleted 4 marked entries");
}

TEST_F(EntryEditTest, DeleteMarkedWithEveryEntryMarkedEmptiesTheList) {
    OpenMany(5, {0, 1, 2, 3, 4});
    // Shift chooses the marked entries and Ctrl drops the question, so no dialog answer is queued.
    Key(Qt::Key_Delete, Qt::ShiftModifier | Qt::ControlModifier);  // no question
    QApplication::processEvents();
    EXPECT_TRUE(rs()->IsEmpty());
    EXPECT_EQ(SideEntries("_deleted.dct").size(), 5u);
    Paint();  // the empty list paints
    // Nothing marked is left: the command does nothing.
    Command(ID_EDIT_DELETE_MARKED);
    EXPECT_TRUE(m_ui.Messages().empty());
}

TEST_F(EntryEditTest, WithoutTheDeletedDictionaryTheUserDecides) {
    OpenMany(5, {1});
    // A folder in the file's place: it can be neither opened nor made.
    std::filesystem::create_directories(SideFile("_deleted.dct"));
    // Ctrl+Delete skips the confirmation box but not this warning, which appears when no copy can
    // be kept. No leaves all 5 entries in place.
    m_ui.QueueAnswer(IDNO);
    Key(Qt::Key_Delete, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(m_ui.LastMessage(),
              "Unable to backup the entry or entries before deleting them.\nDo you still wish to delete them?");
    EXPECT_EQ(StatusText(), "Ready");
    EXPECT_EQ(Texts().size(), 5u);
    m_ui.QueueAnswer(IDYES);
    Key(Qt::Key_Delete, Qt::ShiftModifier | Qt::ControlModifier);
    QApplication::processEvents();
    // Yes deletes without a copy: one of the five entries was marked, so four stay.
    EXPECT_EQ(Texts().size(), 4u);
    EXPECT_EQ(StatusText(), "Successfully deleted 1 marked entries");
}

}  // namespace
