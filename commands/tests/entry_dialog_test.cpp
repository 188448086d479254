/*
 * Drives the real command entry dialog through its widgets. AddEntry and EditEntry of the database
 * block in a modal loop, so each test first queues a function with Then and makes the blocking
 * call afterwards. The queued function finds the dialog with GetRunningModal, acts as the user and
 * ends it with OK or Cancel. The rows are checked once the call has returned.
 */
#include "EntryDlg.h"
#include "cmd_fixture.h"

#include <QApplication>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTimer>

namespace {

// A zero-delay timer fires once an event loop runs, here the dialog's own. It has to be queued
// before the modal call. Capturing locals by reference works because that call returns before they
// go out of scope.
void Then(std::function<void()> f) { QTimer::singleShot(0, qApp, std::move(f)); }

// Gives null for a null dialog or an unknown id.
QWidget* Item(CWnd* dlg, int id) {
    CWnd* p = dlg ? dlg->GetDlgItem(id) : nullptr;
    return p ? p->GetWidget() : nullptr;
}

QListWidget* List(CWnd* dlg, int id) { return qobject_cast<QListWidget*>(Item(dlg, id)); }

// An empty string means either that there is no such list or that nothing is selected in it.
QString Selected(CWnd* dlg, int id) {
    QListWidget* l = List(dlg, id);
    return l && l->currentItem() ? l->currentItem()->text() : QString();
}

// The user clicks an entry of a list.
void Pick(CWnd* dlg, int id, const QString& text) {
    // The assertions return from this helper only; the calling function carries on.
    QListWidget* l = List(dlg, id);
    ASSERT_NE(l, nullptr);
    const auto found = l->findItems(text, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << text.toStdString();
    // Changing the current item makes Qt emit the selection signals, just as a click would.
    l->setCurrentItem(found.front());
}

CChordpad* Outline(CWnd* dlg) { return dynamic_cast<CChordpad*>(dlg->GetDlgItem(IDC_ENTRY_STENO)); }

// The cast is unchecked, so the id must belong to an existing button.
void Click(CWnd* dlg, int id) { static_cast<CButton*>(dlg->GetDlgItem(id))->Click(); }

}  // namespace

using EntryDialogTest = CmdRowsTest;

TEST_F(EntryDialogTest, ANewEntryIsTypedChosenAndAdded) {
    // Set as the last step before OK, so the test can tell that the queued function got past its
    // assertions.
    bool checked = false;
    Then([&] {
        CDialog* dlg = CDialog::GetRunningModal();
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->GetWidget()->windowTitle(), "Command Entry");
        ASSERT_NE(Outline(dlg), nullptr);
        EXPECT_EQ(Outline(dlg)->GetMaxStrokes(), 21);
        EXPECT_EQ(Outline(dlg)->GetSteno(), "");
        EXPECT_EQ(List(dlg, IDC_ENTRY_COMMAND)->count(), 126);
        EXPECT_EQ(Selected(dlg, IDC_ENTRY_COMMAND), "Cap First Letter");
        EXPECT_EQ(List(dlg, IDC_ENTRY_FUNCTION)->count(), 5);
        EXPECT_EQ(Selected(dlg, IDC_ENTRY_FUNCTION), "Last Word");
        EXPECT_TRUE(Item(dlg, IDC_ENTRY_FUNCTION)->isEnabled());

        Outline(dlg)->SetSteno("TKPWHR");
        // Command Mode Toggle: single stroke, checked and fixed; no functions.
        Pick(dlg, IDC_ENTRY_COMMAND, "Command Mode Toggle");
        auto* single = static_cast<CButton*>(dlg->GetDlgItem(IDC_ENTRY_SINGLE_STROKE));
        EXPECT_EQ(single->GetCheck(), 1);
        EXPECT_FALSE(single->GetWidget()->isEnabled());
        EXPECT_FALSE(Item(dlg, IDC_ENTRY_FUNCTION)->isEnabled());
        // Another command brings back the user's own choice (off), which the user then sets.
        Pick(dlg, IDC_ENTRY_COMMAND, "Bookmark Cap First");
        EXPECT_EQ(single->GetCheck(), 0);
        EXPECT_TRUE(single->GetWidget()->isEnabled());
        EXPECT_EQ(qobject_cast<QPlainTextEdit*>(Item(dlg, IDC_ENTRY_DESCRIPTION))->toPlainText().left(10), "Last Word:");
        // The user's own choice is now on; picking another function afterwards must not undo it,
        // as the 1 in "Param2" shows.
        single->Click();
        Pick(dlg, IDC_ENTRY_FUNCTION, "Last Word Only");
        checked = true;
        Click(dlg, IDOK);
    });
    EXPECT_EQ(m_db.AddEntry(m_rs), 1);
    ASSERT_TRUE(checked);
    CSteno outline(CString("TKPWHR"), 0);
    ASSERT_EQ(m_rs->FindSteno(outline), 1);
    EXPECT_EQ(m_rs->GetCommand(), 122);
    EXPECT_EQ(m_rs->GetParam1(), 1006);
    EXPECT_EQ(m_rs->GetParam2(), 1);
    EXPECT_EQ(m_rs->GetParam3(), 0);
}

TEST_F(EntryDialogTest, EditingStartsFromTheRowAndCancelLeavesIt) {
    CSteno kap(CString("KAP"), 0);
    // The 4 in the last field serves as a marker: it survives Cancel and becomes 0 when OK writes
    // the row.
    ASSERT_EQ(m_rs->AddEntry(kap, 18, 1005, 0, 4, CMD_DUP_ASK), 1);
    ASSERT_EQ(m_rs->FindSteno(kap), 1);
    Then([&] {
        CDialog* dlg = CDialog::GetRunningModal();
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(Outline(dlg)->GetSteno(), kap.GetStrDisplay(0));
        EXPECT_EQ(Selected(dlg, IDC_ENTRY_COMMAND), "Cap First Letter");
        EXPECT_EQ(Selected(dlg, IDC_ENTRY_FUNCTION), "Last Word");  // not "Last Word Only"
        // Cancel is sent as a command message, so no button is looked up.
        dlg->SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(m_db.EditEntry(m_rs), 0);
    ASSERT_EQ(m_rs->FindSteno(kap), 1);
    EXPECT_EQ(m_rs->GetParam3(), 4);

    Then([&] {
        CDialog* dlg = CDialog::GetRunningModal();
        ASSERT_NE(dlg, nullptr);
        Outline(dlg)->SetSteno("KAPS");
        Pick(dlg, IDC_ENTRY_COMMAND, "Caps Lock");
        Pick(dlg, IDC_ENTRY_FUNCTION, "Toggle");
        Click(dlg, IDOK);
    });
    EXPECT_EQ(m_db.EditEntry(m_rs), 1);
    EXPECT_EQ(m_rs->FindSteno(kap), 0);  // the row now has the new stroke
    CSteno kaps(CString("KAPS"), 0);
    ASSERT_EQ(m_rs->FindSteno(kaps), 1);
    EXPECT_EQ(m_rs->GetCommand(), 19);
    EXPECT_EQ(m_rs->GetParam1(), 1004);
    EXPECT_EQ(m_rs->GetParam3(), 0);
    // Still one row: the edit changed the stroke in place and did not add a second entry.
    EXPECT_EQ(m_rs->GetRecordCount(), 1);
}

TEST_F(CmdFileTest, EntryOperationsNeedACatalogue) {
    CCmdDatabase db;
    // The database was never opened, so there is no catalogue. Both calls must return 0 without
    // showing a dialog; nothing is queued here that would close one.
    CCmdRecordset rs(&db);
    EXPECT_EQ(db.AddEntry(&rs), 0);
    EXPECT_EQ(db.EditEntry(&rs), 0);
    EXPECT_TRUE(m_ui.Messages().empty());
}
