/*
 * Tests the macro dialog twice over: its logic through CEditMacroDlgCore and the real window
 * through DoEditMacroDlg. The call with a delay is run mode, which returns the number of the
 * chosen macro or -1 and writes the delay back; the call without one is edit mode. Window tests
 * queue their user actions with Then before the blocking call. All tests of MacroDialogTest start
 * from the same three macros.
 */
#include "EditMacroDlg.h"
#include "cmd_fixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>

namespace {

// Must be called before the modal call, whose event loop then runs the function.
void Then(std::function<void()> f) { QTimer::singleShot(0, qApp, std::move(f)); }

QWidget* Item(CWnd* dlg, int id) {
    CWnd* p = dlg ? dlg->GetDlgItem(id) : nullptr;
    return p ? p->GetWidget() : nullptr;
}

// Gives an empty vector for null or for a widget that is not a list, so a missing control looks
// like an empty list.
std::vector<QString> Rows(QWidget* w) {
    std::vector<QString> out;
    if (auto* l = qobject_cast<QListWidget*>(w))
        for (int i = 0; i < l->count(); ++i) out.push_back(l->item(i)->text());
    return out;
}

void Click(CWnd* dlg, int id) { static_cast<CButton*>(dlg->GetDlgItem(id))->Click(); }

}  // namespace

// Provides an open database with three macros whose order of adding, "caps", "Alpha", "Zed",
// differs from their order by name. Numbers follow the first, the dialog's list the second.
class MacroDialogTest : public CmdFileTest {
protected:
    // The file has to exist and be open before macros can be added. A failed assertion in here
    // makes gtest skip the test body.
    void SetUp() override {
        CmdFileTest::SetUp();
        MakeFile();
        m_db.Open(m_path.c_str());
        ASSERT_NE(m_db.GetCommands(), nullptr);
        // "caps": two whole records and 8 bytes more; "Alpha": one record.
        AddMacro(m_db, "caps", Records({{18, 1005, 0, 0}, {19, 1002, 0, 0}}) + std::string(8, '\x01'));
        AddMacro(m_db, "Alpha", Records({{0, 0x10001, 0, 0}}));
        AddMacro(m_db, "Zed", Records({{6, 0, 0, 0}}));
    }
    CCmdDatabase m_db;
};

TEST_F(MacroDialogTest, ListsMacrosByNameAndTheCommandsOfTheSelectedOne) {
    CEditMacroDlgCore core(&m_db, m_db.GetCommands());
    core.FillMacroList();
    // The order ignores case: by character code "caps" would come after "Zed".
    EXPECT_EQ(core.Macros(), (std::vector<CString>{"Alpha", "caps", "Zed"}));
    EXPECT_EQ(core.Selected(), "Alpha");
    // In this test the commands are filled by ShowCommands, which is called after each change of
    // selection.
    core.ShowCommands();
    EXPECT_EQ(core.Commands(), (std::vector<CString>{"Key Press Punctation ."}));
    core.Select("caps");
    core.ShowCommands();
    // The stream has 40 bytes: two records of 16 and a rest of 8, which is too short for a record
    // and is dropped.
    EXPECT_EQ(core.Commands(), (std::vector<CString>{"Cap First Letter Last Word", "Caps Lock On"}));
    core.Select("Zed");
    core.ShowCommands();
    EXPECT_EQ(core.Commands(), (std::vector<CString>{"Edit Commands "}));  // no parameter: the name and a blank
}

TEST_F(MacroDialogTest, DeletingTakesTheRowAndTheStreamAndSelectsTheFirst) {
    CEditMacroDlgCore core(&m_db, m_db.GetCommands());
    core.FillMacroList();
    core.Select("caps");
    core.DeleteMacro();
    EXPECT_EQ(core.Macros(), (std::vector<CString>{"Alpha", "Zed"}));
    EXPECT_EQ(core.Selected(), "Alpha");
    // DeleteMacro has refreshed the commands itself; ShowCommands was not called.
    EXPECT_EQ(core.Commands(), (std::vector<CString>{"Key Press Punctation ."}));
    EXPECT_EQ(ReadMacro(m_db, "caps"), "<missing>");
    // These two calls remove "Alpha" and then "Zed", since the first remaining macro is selected
    // each time.
    core.DeleteMacro();
    core.DeleteMacro();
    EXPECT_TRUE(core.Macros().empty());
    EXPECT_TRUE(core.Commands().empty());
    core.DeleteMacro();  // nothing selected: nothing happens
    // The macro file is opened for exclusive use next, so the database has to let go of it first.
    m_db.Close();
    IStorage* stg = nullptr;
    ASSERT_EQ(StgOpenStorage(m_macPath.c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &stg), S_OK);
    IEnumSTATSTG* elements = nullptr;
    ASSERT_EQ(stg->EnumElements(0, nullptr, 0, &elements), S_OK);
    STATSTG st;
    // Next returns S_FALSE when it delivers fewer elements than asked for, here none out of one.
    EXPECT_EQ(elements->Next(1, &st, nullptr), S_FALSE);  // every stream is gone
    elements->Release();
    stg->Release();
}

TEST_F(MacroDialogTest, RunModeReturnsTheChosenMacroAndStoresTheDelay) {
    unsigned delay = 40;
    bool checked = false;
    Then([&] {
        CDialog* dlg = CDialog::GetRunningModal();
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->GetWidget()->windowTitle(), "Realtime Macros");
        EXPECT_EQ(Rows(Item(dlg, IDC_MACRO_LIST)), (std::vector<QString>{"Alpha", "caps", "Zed"}));
        EXPECT_EQ(Rows(Item(dlg, IDC_MACRO_COMMANDS)), (std::vector<QString>{"Key Press Punctation ."}));
        EXPECT_EQ(qobject_cast<QLineEdit*>(Item(dlg, IDC_MACRO_DELAY))->text(), "40");
        // The run controls show in this mode; the edit mode test finds them hidden.
        EXPECT_TRUE(Item(dlg, IDC_MACRO_RUN)->isVisible());
        // The user picks "caps": its commands show.
        qobject_cast<QListWidget*>(Item(dlg, IDC_MACRO_LIST))->setCurrentRow(1);
        EXPECT_EQ(Rows(Item(dlg, IDC_MACRO_COMMANDS)), (std::vector<QString>{"Cap First Letter Last Word", "Caps Lock On"}));
        // One step up on the spin button, then run.
        static_cast<CSpinButtonCtrl*>(dlg->GetDlgItem(IDC_MACRO_DELAY_SPIN))->Spin(1);
        checked = true;
        Click(dlg, IDC_MACRO_RUN);
    });
    // The result is the macro's number, not its place in the list; "Alpha", added second, would
    // give 2. The delay comes back as 40 + 1.
    EXPECT_EQ(m_db.DoEditMacroDlg(delay), 1);  // "caps" was the first macro added
    EXPECT_TRUE(checked);
    EXPECT_EQ(delay, 41u);
}

TEST_F(MacroDialogTest, TheDelayIsCheckedCloseKeepsItAndCancelDropsIt) {
    unsigned delay = 5;
    Then([&] {
        CDialog* dlg = CDialog::GetRunningModal();
        ASSERT_NE(dlg, nullptr);
        // 1001 is just above the upper limit and 1000, entered later, is the limit itself, which
        // is accepted.
        qobject_cast<QLineEdit*>(Item(dlg, IDC_MACRO_DELAY))->setText("1001");
        Click(dlg, IDOK);
        EXPECT_EQ(m_ui.LastMessage(), "Please enter an integer between 0 and 1000.");
        EXPECT_EQ(CDialog::GetRunningModal(), dlg);  // still open
        // Run goes through the same check as OK, so a bad delay does not start a macro either.
        Click(dlg, IDC_MACRO_RUN);  // refused the same way
        EXPECT_EQ(CDialog::GetRunningModal(), dlg);
        qobject_cast<QLineEdit*>(Item(dlg, IDC_MACRO_DELAY))->setText("1000");
        Click(dlg, IDOK);
    });
    // OK closes without running anything, hence -1, but it does store the delay.
    EXPECT_EQ(m_db.DoEditMacroDlg(delay), -1);
    EXPECT_EQ(delay, 1000u);

    Then([&] {
        CDialog* dlg = CDialog::GetRunningModal();
        ASSERT_NE(dlg, nullptr);
        qobject_cast<QLineEdit*>(Item(dlg, IDC_MACRO_DELAY))->setText("7");
        dlg->SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(m_db.DoEditMacroDlg(delay), -1);
    // The 7 typed before Cancel is dropped and the earlier 1000 stays.
    EXPECT_EQ(delay, 1000u);
}

TEST_F(MacroDialogTest, EditModeHidesTheRunControlsAndDeletes) {
    Then([&] {
        CDialog* dlg = CDialog::GetRunningModal();
        ASSERT_NE(dlg, nullptr);
        for (int id : {IDC_MACRO_RUN, IDC_MACRO_DELAY_LABEL, IDC_MACRO_DELAY, IDC_MACRO_DELAY_SPIN})
            EXPECT_FALSE(Item(dlg, id)->isVisible()) << id;
        EXPECT_TRUE(Item(dlg, IDC_MACRO_DELETE)->isVisible());
        // Deleting moves the selection to "caps", the first name left, and its commands show at
        // once.
        Click(dlg, IDC_MACRO_DELETE);  // "Alpha", without a question
        EXPECT_EQ(Rows(Item(dlg, IDC_MACRO_LIST)), (std::vector<QString>{"caps", "Zed"}));
        EXPECT_EQ(Rows(Item(dlg, IDC_MACRO_COMMANDS)), (std::vector<QString>{"Cap First Letter Last Word", "Caps Lock On"}));
        Click(dlg, IDOK);
    });
    m_db.DoEditMacroDlg();
    EXPECT_TRUE(m_ui.Messages().empty());
    EXPECT_EQ(m_db.GetCommands()->GetMacroNumber("Alpha"), -1);
}

TEST_F(CmdFileTest, TheMacroDialogNeedsAnOpenCommandFile) {
    CCmdDatabase db;
    unsigned delay = 9;
    // Both forms refuse with a message before any dialog opens, so nothing needs to be queued to
    // close one.
    EXPECT_EQ(db.DoEditMacroDlg(delay), -1);
    db.DoEditMacroDlg();
    ASSERT_EQ(m_ui.Messages().size(), 2u);
    EXPECT_EQ(m_ui.Messages()[0].text, "There is no current command file.\nPlease select a command file in properties.");
    EXPECT_EQ(m_ui.Messages()[0].type, static_cast<UINT>(MB_OK | MB_ICONERROR));
    EXPECT_EQ(delay, 9u);
}
