/*
 * Drives the real Qt spelling dialogs through their widgets and checks what the checker's calls
 * return. A test first queues a callback with Then and next makes the call, which blocks in the
 * dialog's event loop. The callback runs there, finds the dialog, works its controls and has to
 * close it, or the call would not return. Result codes and strings are checked after that.
 */
#include "spell/SpellDialogs.h"

#include "spell_test_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

#include <functional>

namespace {

class SpellDialogs : public spelltest::UserFolderTest {
protected:
    // The Qt dialogs must be installed for the queued callbacks to find anything: with no host a
    // prompt answers Quit at once and opens no window.
    void SetUp() override {
        UserFolderTest::SetUp();
        AfxInstallSpellDialogs();
    }
    // Runs f on the next turn of the event loop that the dialog under test starts.
    static void Then(std::function<void()> f) { QTimer::singleShot(0, qApp, std::move(f)); }
    // A missing dialog or control gives nullptr, and qobject_cast passes that on, so a test can
    // assert on the cast result alone.
    static QWidget* Item(CWnd* dlg, int id) {
        CWnd* p = dlg ? dlg->GetDlgItem(id) : nullptr;
        return p ? p->GetWidget() : nullptr;
    }
    // Finds a modeless prompt, which GetRunningModal does not report. The first visible dialog
    // wins, so this suits tests that have one open at a time.
    static QDialog* ShownDialog() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) return d;
        return nullptr;
    }
    // The event goes straight to the widget and is handled before the call returns, whatever has
    // the focus. A key that opens a modal dialog therefore blocks here until that dialog closes.
    static void Key(QWidget* w, QEvent::Type type, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {}) {
        QKeyEvent e(type, key, mods, text);
        QApplication::sendEvent(w, &e);
    }
};

TEST_F(SpellDialogs, SpellingPromptListsNumbersAndHiddenButtonPicks) {
    CSpellChecker checker;
    CString words[12] = {"one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten", "eleven", "twelve"};
    // A failed ASSERT leaves the lambda and not the test, so this flag shows that the callback got
    // through its checks.
    bool checked = false;
    Then([&] {
        CDialog* dlg = CDialog::GetRunningModal();
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->GetWidget()->windowTitle(), "Correct Spelling");
        auto* list = qobject_cast<QListWidget*>(Item(dlg, IDC_SPELL_SUGGESTIONS));
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->count(), 12);
        EXPECT_EQ(list->item(2)->text(), "3\tthree");
        // Row 11 has no number but keeps the tab, so its word stays in the same column as the
        // numbered ones.
        EXPECT_EQ(list->item(11)->text(), "\ttwelve");
        // The number buttons are never visible and exist for their shortcuts. Offset 2 is the
        // button for number 3, which Alt+3 presses below to choose "three".
        EXPECT_FALSE(Item(dlg, IDC_SPELL_NUMBER1 + 2)->isVisible());
        EXPECT_FALSE(Item(dlg, IDC_SPELL_ADD)->isEnabled());
        EXPECT_EQ(qobject_cast<QLineEdit*>(Item(dlg, IDC_SPELL_REPLACEMENT))->text(), "one");
        checked = true;
        Key(dlg->GetWidget(), QEvent::KeyPress, Qt::Key_3, Qt::AltModifier, "3");
    });
    CString r;
    EXPECT_EQ(checker.ShowSuggestionDlg("thre", r, words, 12, 1, 0), 0);
    EXPECT_TRUE(checked);
    EXPECT_EQ(r, "three");
}

TEST_F(SpellDialogs, SpellingPromptTypedReplacementAndQuit) {
    CSpellChecker checker;
    Then([&] {
        CDialog* dlg = CDialog::GetRunningModal();
        ASSERT_NE(dlg, nullptr);
        auto* edit = qobject_cast<QLineEdit*>(Item(dlg, IDC_SPELL_REPLACEMENT));
        edit->setText("receipt");
        qobject_cast<QPushButton*>(Item(dlg, IDC_SPELL_REPLACE_ALL))->click();
    });
    CString r;
    EXPECT_EQ(checker.ShowSuggestionDlg("recieve", r), 4);
    EXPECT_EQ(r, "receipt");

    Then([&] {
        CDialog* dlg = CDialog::GetRunningModal();
        ASSERT_NE(dlg, nullptr);
        // The box has to be ticked before Cancel, which ends the dialog. The call still returns
        // -1, but the choice is remembered.
        qobject_cast<QCheckBox*>(Item(dlg, IDC_SPELL_REMEMBER))->click();
        qobject_cast<QPushButton*>(Item(dlg, IDCANCEL))->click();
    });
    EXPECT_EQ(checker.ShowSuggestionDlg("recieve", r, nullptr, 0, 0, 1), -1);
    EXPECT_EQ(checker.GetRememberPosition(), 1);
}

TEST_F(SpellDialogs, SpellingPromptBackspaceOverASelectionDropsTheLastCharacter) {
    CSpellChecker checker;
    CString words[1] = {"receive"};
    Then([&] {
        CDialog* dlg = CDialog::GetRunningModal();
        ASSERT_NE(dlg, nullptr);
        auto* edit = qobject_cast<QLineEdit*>(Item(dlg, IDC_SPELL_REPLACEMENT));
        // The first three letters are selected, and a plain line edit would delete them and leave
        // "eive". The prompt drops the last character instead: "receive" becomes "receiv", with
        // the cursor at the end, position 6.
        edit->setSelection(0, 3);
        Key(edit, QEvent::KeyPress, Qt::Key_Backspace);
        EXPECT_EQ(edit->text(), "receiv");
        EXPECT_EQ(edit->cursorPosition(), 6);
        // Return acts as Replace, which gives the result 0 and the shortened text.
        Key(dlg->GetWidget(), QEvent::KeyPress, Qt::Key_Return);
    });
    CString r;
    EXPECT_EQ(checker.ShowSuggestionDlg("recieve", r, words, 1), 0);
    EXPECT_EQ(r, "receiv");
}

TEST_F(SpellDialogs, SpellingPromptCtrlSPutsInASpecialCharacter) {
    CSpellChecker checker;
    CString words[1] = {"cafe"};
    Then([&] {
        CDialog* dlg = CDialog::GetRunningModal();
        ASSERT_NE(dlg, nullptr);
        auto* edit = qobject_cast<QLineEdit*>(Item(dlg, IDC_SPELL_REPLACEMENT));
        // The cursor stands between "caf" and "e". The chosen character takes the place of that
        // "e" and is not inserted before it, so the text stays four characters long and the cursor
        // moves to 4.
        edit->setCursorPosition(3);
        // The picker runs its own modal loop: choose the e acute there.
        Then([] {
            CDialog* picker = CDialog::GetRunningModal();
            ASSERT_NE(picker, nullptr);
            auto* list = picker->GetWidget()->findChild<QListWidget*>();
            ASSERT_NE(list, nullptr);
            const auto found = list->findItems(QString(QChar(0xE9)), Qt::MatchExactly);
            ASSERT_EQ(found.size(), 1);
            list->setCurrentItem(found.front());
            qobject_cast<QPushButton*>(Item(picker, IDOK))->click();
        });
        // The picker's callback had to be queued before this key, because sending it runs the
        // picker's own loop and returns after the picker has closed.
        Key(edit, QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(edit->text(), QString::fromUtf8("caf\u00e9"));
        EXPECT_EQ(edit->cursorPosition(), 4);
        qobject_cast<QPushButton*>(Item(dlg, IDC_SPELL_REPLACE))->click();
    });
    CString r;
    EXPECT_EQ(checker.ShowSuggestionDlg("cafe", r, words, 1), 0);
    // The widget holds Unicode text, while the caller's string receives the accented letter as the
    // single byte E9.
    EXPECT_EQ(r, "caf\xE9");
}

TEST_F(SpellDialogs, SpacingPromptShowsHashAndReplaces) {
    CSpellChecker checker;
    Then([&] {
        CDialog* dlg = CDialog::GetRunningModal();
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(qobject_cast<QLineEdit*>(Item(dlg, IDC_SPACING_OLD))->text(), ".##");
        auto* edit = qobject_cast<QLineEdit*>(Item(dlg, IDC_SPACING_NEW));
        EXPECT_EQ(edit->text(), ".#");
        // Blanks typed into the field are shown as '#' at once. Replace turns them back, so the
        // caller gets ".  " with real blanks.
        edit->setText(".  ");
        EXPECT_EQ(edit->text(), ".##");
        qobject_cast<QPushButton*>(Item(dlg, IDC_SPACING_REPLACE))->click();
    });
    CString fresh = ". ";
    EXPECT_EQ(checker.ShowSpacingDlg(".  ", fresh), 6);
    EXPECT_EQ(fresh, ".  ");
}

TEST_F(SpellDialogs, PunctuationPromptKeysModalAndModeless) {
    CSpellChecker checker;
    Then([&] {
        CDialog* dlg = CDialog::GetRunningModal();
        ASSERT_NE(dlg, nullptr);
        // A key release is sent because the prompt reacts to key up; a press alone would not stand
        // for the same input.
        Key(Item(dlg, IDC_PUNC_TEXT), QEvent::KeyRelease, Qt::Key_Minus, Qt::NoModifier, "-");
    });
    CString text = "x";
    EXPECT_EQ(checker.ShowPunctuationDlg(text), 6);
    EXPECT_EQ(text, "^-- ");

    Then([&] {
        QDialog* d = ShownDialog();
        ASSERT_NE(d, nullptr);
        // A modeless prompt does not count as the running modal dialog, so it is looked up among
        // the visible windows.
        EXPECT_EQ(CDialog::GetRunningModal(), nullptr);
        for (QPushButton* b : d->findChildren<QPushButton*>())
            if (b->text() == "?") b->click();
    });
    text = "x";
    // Even the modeless form returns just when the user has answered, with the chosen text in
    // place and the window gone.
    EXPECT_EQ(checker.ShowModelessPunctuationDlg(text), 6);
    EXPECT_EQ(text, "?");
    EXPECT_EQ(ShownDialog(), nullptr);
}

TEST_F(SpellDialogs, LexiconAndOptionsDialogs) {
    tesstest::WriteFile(Path("user.tlx"), "Tessaly\ti\nteh\ta\tthe\n");
    CSpellChecker checker;
    Then([&] {
        CDialog* dlg = CDialog::GetRunningModal();
        ASSERT_NE(dlg, nullptr);
        auto* lexicons = qobject_cast<QListWidget*>(Item(dlg, IDC_LEX_LIST));
        ASSERT_EQ(lexicons->count(), 6);
        lexicons->setCurrentRow(2);
        auto* words = qobject_cast<QComboBox*>(Item(dlg, IDC_LEX_WORDS));
        ASSERT_EQ(words->count(), 2);
        // "teh" is second in the file but first in the list. That fits an order that ignores case,
        // since plain byte order would put the capitalised word first.
        EXPECT_EQ(words->itemText(0), "teh");
        EXPECT_EQ(qobject_cast<QLineEdit*>(Item(dlg, IDC_LEX_CORRECT))->text(), "the");
        // The action letter 'a' in the file appears in the editor as this phrase.
        EXPECT_EQ(qobject_cast<QComboBox*>(Item(dlg, IDC_LEX_ACTION))->currentText(), "Auto change using corrected case");
        EXPECT_FALSE(Item(dlg, IDC_LEX_ADD)->isEnabled());
        qobject_cast<QPushButton*>(Item(dlg, IDCANCEL))->click();
    });
    checker.EditLexicons(nullptr);

    Then([&] {
        CDialog* dlg = CDialog::GetRunningModal();
        ASSERT_NE(dlg, nullptr);
        // The check boxes are addressed by offset from the first id. Checking the label guards
        // against a changed order, in which the test would click another option.
        auto* caseBox = qobject_cast<QCheckBox*>(Item(dlg, IDC_OPT_FIRST + 5));
        EXPECT_EQ(caseBox->text(), "Cas&e sensitive");
        EXPECT_TRUE(caseBox->isChecked());
        caseBox->click();
        auto* slider = dlg->GetWidget()->findChild<QSlider*>();
        ASSERT_NE(slider, nullptr);
        EXPECT_EQ(slider->value(), 50);
        slider->setValue(75);
        qobject_cast<QPushButton*>(Item(dlg, IDOK))->click();
    });
    checker.SetOptions(nullptr);
    // OK both applies the option to the running session and saves the form. The depth of 75 is
    // read from the profile.
    EXPECT_EQ(checker.GetCaseSensitive(), 0);
    EXPECT_EQ(static_cast<int>(AfxGetAppProfile()->GetProfileInt("SpellChecker", "MinSuggestDepth", -1)), 75);
}

}  // namespace
