/*
 * Runs the dialogs for duplicates, conflicts and templates as a user would and checks what they
 * hand back. A modal call does not return until the dialog ends, so each such test first queues
 * its steps with Then and makes the blocking call afterwards. The queued function finds the dialog
 * through GetRunningModal, checks the widgets and presses a button, which lets the call return.
 * Tests of plain choices and text handling use the dialog objects without showing them.
 */
#include "dict_fixture.h"

#include "WordhoardRes.h"
#include "dialogs/DuplicateEntryDlg.h"
#include "dialogs/EditConflictDlg.h"
#include "templates/TemplateDialogs.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <functional>

namespace {

// Runs f once the dialog under test runs its event loop.
void Then(std::function<void()> f) { QTimer::singleShot(0, qApp, std::move(f)); }

// Gives null when there is no dialog, no control with that id or no widget behind it, so a test
// can check for a control's existence.
QWidget* Item(CWnd* dlg, int id) {
    CWnd* p = dlg ? dlg->GetDlgItem(id) : nullptr;
    return p ? p->GetWidget() : nullptr;
}

// The id must belong to a line edit, because the result of the cast is used at once.
QString Text(CWnd* dlg, int id) { return qobject_cast<QLineEdit*>(Item(dlg, id))->text(); }

// Casting to the common button base lets one helper press push buttons, radio buttons and check
// boxes.
void Click(CWnd* dlg, int id) { qobject_cast<QAbstractButton*>(Item(dlg, id))->click(); }

// Adds an ordinary recordset to the DictTest fixture, whose scripted one answers duplicates
// without showing a dialog.
class DuplicateDialogTest : public DictTest {
protected:
    // A recordset that asks the user, as the programs' recordsets do.
    CDictRecord& Asking() {
        // Opened on first use and then kept, so a reference taken from Asking stays valid through
        // the test.
        if (!m_asking) m_asking = m_db.OpenDictRecord(dbOpenTable);
        return *m_asking;
    }
    void TearDown() override {
        // The recordset has to be closed before the base class closes the database it was opened
        // from.
        m_db.CloseDictRecord(m_asking);
        DictTest::TearDown();
    }
    CDictRecord* m_asking = nullptr;
};

TEST_F(DuplicateDialogTest, CreateConflictFromTheDialog) {
    auto& rs = Asking();
    ASSERT_EQ(rs.AddEntry(Steno("KAT"), "cat", 0x2000, Day(2024, 1, 1), dupAsk, 0, Day(2024, 1, 1)), 1);
    bool shown = false;
    // Queued before the second AddEntry, which blocks inside the dialog. Queued after it, the
    // steps would not run and the dialog would wait for input.
    Then([&] {
        CDialog* dlg = CDialog::GetRunningModal();
        // A failed ASSERT leaves just this lambda. The flag then stays false, so the check after
        // the call also reports that the steps did not finish.
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->GetWidget()->windowTitle(), "Duplicate Entry");
        EXPECT_EQ(Text(dlg, IDC_DUP_STENO), "KA-T");
        EXPECT_EQ(Text(dlg, IDC_DUP_OLD_TEXT), "cat");
        EXPECT_EQ(Text(dlg, IDC_DUP_NEW_TEXT), "kat");
        EXPECT_EQ(Text(dlg, IDC_DUP_OLD_FLAGS), CTranFlags(0x2000).GetStrDisplay().GetString());
        EXPECT_EQ(Text(dlg, IDC_DUP_NEW_FLAGS), "");
        // Replace is preselected, so pressing OK without a choice would overwrite the old entry.
        EXPECT_TRUE(qobject_cast<QRadioButton*>(Item(dlg, IDC_DUP_REPLACE))->isChecked());
        EXPECT_TRUE(Item(dlg, IDC_DUP_CONFLICT)->isEnabled());
        Click(dlg, IDC_DUP_CONFLICT);
        Click(dlg, IDOK);
        shown = true;
    });
    // Both the text and the flags differ from the stored entry and the action is dupAsk, so this
    // call brings up the dialog.
    EXPECT_EQ(rs.AddEntry(Steno("KAT"), "kat", 0, Day(2024, 2, 1), dupAsk, 0, Day(2024, 2, 1)), 1);
    EXPECT_TRUE(shown);
    ASSERT_EQ(rs.FindSteno(Steno("KAT")), srchExact);
    // The stored text comes first and the new one is appended to it.
    EXPECT_EQ(rs.GetEnglish(), "[cat|kat]");
}

TEST_F(DuplicateDialogTest, EqualTextsOfferNoConflictAndCancelAbandons) {
    auto& rs = Asking();
    ASSERT_EQ(rs.AddEntry(Steno("KAT"), "cat", 0, Day(2024, 1, 1), dupAsk, 0, Day(2024, 1, 1)), 1);
    bool shown = false;
    Then([&] {
        CDialog* dlg = CDialog::GetRunningModal();
        ASSERT_NE(dlg, nullptr);
        // Joining "cat" with "cat" would give no second choice, so the option is disabled.
        EXPECT_FALSE(Item(dlg, IDC_DUP_CONFLICT)->isEnabled());
        Click(dlg, IDCANCEL);
        shown = true;
    });
    // Same text, other flags: asked.
    EXPECT_EQ(rs.AddEntry(Steno("KAT"), "cat", 0x2000, Day(2024, 2, 1), dupAsk, 0, Day(2024, 2, 1)), 0);
    EXPECT_TRUE(shown);
    ASSERT_EQ(rs.FindSteno(Steno("KAT")), srchExact);
    // Cancel returns 0 and writes nothing: flags and date are still those of the first entry.
    EXPECT_EQ(rs.GetFlags().GetUShort(), 0);
    EXPECT_EQ(rs.GetDate(), Day(2024, 1, 1));
}

// With OK the choices 0, 1 and 2 mean replace, keep and conflict. No selection, -1, counts as
// keep, which leaves the old text alone, and Cancel overrides whatever was selected.
TEST(DuplicateEntryDlg, ChoicesBecomeActions) {
    EXPECT_EQ(CDuplicateEntryDlg::ActionFor(IDOK, 0), dupReplace);
    EXPECT_EQ(CDuplicateEntryDlg::ActionFor(IDOK, 1), dupKeep);
    EXPECT_EQ(CDuplicateEntryDlg::ActionFor(IDOK, 2), dupConflict);
    EXPECT_EQ(CDuplicateEntryDlg::ActionFor(IDOK, -1), dupKeep);
    EXPECT_EQ(CDuplicateEntryDlg::ActionFor(IDCANCEL, 2), dupCancel);
    CDuplicateEntryDlg dlg;
    EXPECT_EQ(dlg.GetChoice(), -1);
    dlg.SetDuplicate(Steno("KAT"), "Cat", 0, "cat", 0, 0);
    EXPECT_TRUE(dlg.CanCreateConflict());  // texts compare with case
    // Filling in the duplicate moves the choice from -1 to 0, the replace option.
    EXPECT_EQ(dlg.GetChoice(), 0);
}

TEST(EditConflictDlg, ChoicesAndFocus) {
    CEditConflictDlg dlg;
    dlg.SetConflict("[one|two|three|four|five]");
    EXPECT_EQ(dlg.m_strChoice5, "five");
    EXPECT_EQ(dlg.FocusChoice(), 0);  // all filled: the default focus
    dlg.SetConflict("[one|two]");
    // The result is the number of the first empty choice, counted from 1: two are filled, so the
    // third gets the focus. A wholly empty conflict gives 0, the same as a full one.
    EXPECT_EQ(dlg.FocusChoice(), 3);
    dlg.SetConflict("");
    EXPECT_EQ(dlg.FocusChoice(), 0);
    dlg.SetConflict("[one|two|three]");
    // Emptied choices are left out when the text is rebuilt, wherever they stand in the list.
    dlg.m_strChoice1.Empty();
    dlg.m_strChoice3.Empty();
    EXPECT_EQ(dlg.GetConflict(), "two");  // one left: alone, without brackets
}

TEST(EditConflictDlg, PlainTextGetsASecondChoice) {
    CEditConflictDlg dlg;
    dlg.SetConflict("cat");
    EXPECT_EQ(dlg.m_strChoice1, "cat");
    bool shown = false;
    Then([&] {
        CDialog* running = CDialog::GetRunningModal();
        ASSERT_NE(running, nullptr);
        EXPECT_EQ(Text(running, IDC_CONFLICT_CHOICE1), "cat");
        // One choice is filled, so the focus goes to the second, the place where the user will
        // type.
        EXPECT_EQ(running->GetWidget()->focusWidget(), Item(running, IDC_CONFLICT_CHOICE2));
        EXPECT_TRUE(Item(running, IDC_CONFLICT_CHOICE2)->font().bold());
        qobject_cast<QLineEdit*>(Item(running, IDC_CONFLICT_CHOICE2))->setText("kat");
        Click(running, IDOK);
        shown = true;
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(shown);
    // OK copies the edited text back into the members, from which GetConflict builds the bracketed
    // form.
    EXPECT_EQ(dlg.GetConflict(), "[cat|kat]");
}

TEST(TemplateDialogs, AddTemplateShowsAndReadsBackTheOutline) {
    CKRAddTemplateDlg dlg("New Attorney", "Mr. Smith");
    dlg.m_strSteno = "KAT";
    bool shown = false;
    Then([&] {
        CDialog* running = CDialog::GetRunningModal();
        ASSERT_NE(running, nullptr);
        EXPECT_EQ(running->GetWidget()->windowTitle(), "New Attorney");
        EXPECT_EQ(Text(running, IDC_TEMPLATE_DESCRIPTION), "Mr. Smith");
        // The outline field is an OLE control, so it is read and written through numbered
        // properties; property 2 holds its text.
        COleControlSite* site = AfxGetControlSite(running->GetDlgItem(IDC_TEMPLATE_STENO));
        ASSERT_NE(site, nullptr);
        EXPECT_EQ(site->GetProperty(2, VT_BSTR).GetString(), Steno("KAT").GetStrDisplay(0));
        EXPECT_EQ(site->GetProperty(1, VT_I2).iVal, 21);
        // Written in plain form on purpose: the dialog must return the display form, as the check
        // on m_strSteno expects.
        site->SetProperty(2, COleVariant("TKOG"));
        qobject_cast<QLineEdit*>(Item(running, IDC_TEMPLATE_DESCRIPTION))->setText("Ms. Jones");
        Click(running, IDOK);
        shown = true;
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(shown);
    EXPECT_EQ(dlg.m_strSteno, Steno("TKOG").GetStrDisplay(0));
    EXPECT_EQ(dlg.m_strDescription, "Ms. Jones");
}

TEST(TemplateDialogs, InputBoxExchangesTextAndFlags) {
    CKRInputBoxDlg dlg;
    dlg.m_strTitle = "Name";
    dlg.m_strPrompt = "Attorney's name:";
    dlg.m_strText = "Smith";
    dlg.m_bSuffix = 1;
    Then([] {
        CDialog* running = CDialog::GetRunningModal();
        ASSERT_NE(running, nullptr);
        EXPECT_EQ(running->GetWidget()->windowTitle(), "Name");
        EXPECT_EQ(Text(running, IDC_INPUT_TEXT), "Smith");
        EXPECT_TRUE(qobject_cast<QAbstractButton*>(Item(running, IDC_INPUT_SUFFIX))->isChecked());
        qobject_cast<QLineEdit*>(Item(running, IDC_INPUT_TEXT))->setText("Jones");
        // The suffix box started checked, so this click clears it, while the next one sets the
        // cap-next box. The prefix box is not touched and must come back as 0.
        Click(running, IDC_INPUT_SUFFIX);
        Click(running, IDC_INPUT_CAP_NEXT);
        Click(running, IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    // These checks also show that the queued steps ran, since the members started with other
    // values for the text and the suffix flag.
    EXPECT_EQ(dlg.m_strText, "Jones");
    EXPECT_EQ(dlg.m_bSuffix, 0);
    EXPECT_EQ(dlg.m_bCapNext, 1);
    EXPECT_EQ(dlg.m_bPrefix, 0);
}

TEST(TemplateDialogs, PersonnelTemplatesShowFourListsWithTheirButtons) {
    CKRPersonnelTemplateDlg dlg;
    Then([&] {
        CDialog* running = CDialog::GetRunningModal();
        ASSERT_NE(running, nullptr);
        for (int id : {IDC_PLAINTIFF_ATTORNEYS, IDC_DEFENDANT_ATTORNEYS, IDC_PLAINTIFF_WITNESSES, IDC_DEFENDANT_WITNESSES})
            EXPECT_NE(Item(running, id), nullptr);
        // The ampersand marks the keyboard shortcut and is part of the button's text.
        EXPECT_EQ(qobject_cast<QPushButton*>(Item(running, IDC_DEFENDANT_WITNESS_REMOVE))->text(), "&Remove Last");
        Click(running, IDC_PLAINTIFF_ATTORNEY_ADD);  // does nothing
        EXPECT_EQ(dlg.m_lbPlaintiffAttorneys.GetCount(), 0);
        Click(running, IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
}

}  // namespace
