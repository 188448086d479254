/*
 * Exercises the editing aids behind the entry dialogs, from plain text functions for markers and
 * capitals up to whole dialogs driven through Qt key events. A modal dialog blocks its caller, so
 * a test queues its script with a zero-delay timer first, and the script then runs inside the
 * dialog's own event loop. A dialog opened by the script is handled the same way: its script is
 * queued just before the call that opens it. The dialog tests share a fixture that installs a
 * small spelling dictionary, a scripted spelling host and a scripted message UI, and takes the
 * spelling parts out again afterwards.
 */
#include "dict_fixture.h"

#include "CmdDatabase.h"
#include "Commands.h"
#include "WordhoardRes.h"
#include "afx/ui_service.h"
#include "dialogs/AddEntryDlg.h"
#include "dialogs/AddEntryTestDlg.h"
#include "dialogs/DlgEntry.h"
#include "dialogs/EditEntryDlg.h"
#include "dialogs/EntriesList.h"
#include "dialogs/EntryText.h"
#include "settings/TessalyData.h"
#include "spell/SpellChecker.h"
#include "spell/SpellEngine.h"
#include "spell/SpellPrompts.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QKeyEvent>
#include <QTimer>

#include <fstream>
#include <functional>

namespace {

// Key handling is tested on the line edit inside the combo box, because that is the widget that
// receives typing. The result is null when the control is not a combo box or the combo box is not
// editable.
QWidget* TranslationEdit(CAddEntryDlg& dlg) {
    auto* box = qobject_cast<QComboBox*>(dlg.m_cbTranslation.GetWidget());
    return box ? box->lineEdit() : nullptr;
}

// The function runs once control is back in an event loop, here the one that DoModal starts. It
// must therefore be queued before the modal call, and its captures must outlive that call.
void Then(std::function<void()> f) { QTimer::singleShot(0, qApp, std::move(f)); }

// sendEvent delivers at once and does not take ownership, so the event can live on the stack and
// its effects can be checked on the next line.
void Key(QWidget* w, QEvent::Type type, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent e(type, key, mods);
    QApplication::sendEvent(w, &e);
}
// The events carry no text, so a line edit inserts nothing of its own and a test sees only what
// the dialog's key handling does.
void Press(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    Key(w, QEvent::KeyPress, key, mods);
    Key(w, QEvent::KeyRelease, key, mods);
}

// An insertion replaces the selection and leaves the caret behind the marker: "{Q}" at 3 in "yes
// sir" gives 3 + 3 = 6. Wrapping keeps the start and moves the end by both markers: 2 to 5 with
// "{b}" becomes 2 to 11. With nothing selected the whole text is wrapped and the caret stays at 2.
TEST(EntryText, MarkersTable) {
    const struct {
        const char* before;
        // An end of -1 reaches to the end of the text, so "abcdef" from 2 becomes "ab{K}". A start
        // behind the end is accepted too: 5 and 2 give the same range as 2 and 5.
        int start, end;
        const char* marker;
        bool wrap;
        const char* after;
        int selStart, selEnd;  // caret (insertion) or selection (wrapping)
    } cases[] = {
        {"", 0, 0, "{A}", false, "{A}", 3, 3},
        {"yes sir", 3, 3, "{Q}", false, "yes{Q} sir", 6, 6},
        {"abcdef", 1, 4, "{P Paren}", false, "a{P Paren}ef", 10, 10},
        {"abcdef", 2, -1, "{K}", false, "ab{K}", 5, 5},
        {"abcde", 2, 2, "{b}", true, "{b}abcde{b}", 2, 2},
        {"abcdefg", 2, 5, "{b}", true, "ab{b}cde{b}fg", 2, 11},
        {"abcdefg", 5, 2, "{i}", true, "ab{i}cde{i}fg", 2, 11},
    };
    for (const auto& c : cases) {
        CString text = c.before;
        int start = c.start, end = c.end;
        if (c.wrap) {
            wordhoard::WrapSelection(text, start, end, c.marker);
        } else {
            // Insertion returns one caret position; storing it in both variables lets the checks
            // below serve both kinds of row.
            start = end = wordhoard::InsertAtSelection(text, start, end, c.marker);
        }
        EXPECT_EQ(text, c.after) << c.before << " " << c.marker;
        EXPECT_EQ(start, c.selStart) << c.before;
        EXPECT_EQ(end, c.selEnd) << c.before;
    }
    // Only the result of both calls together is checked: one "{C}" in front, capitals, and ":^"
    // twice at the end.
    CString colloquy = "the court";
    wordhoard::MakeColloquyText(colloquy);
    wordhoard::MakeColloquyText(colloquy);
    EXPECT_EQ(colloquy, "{C}THE COURT:^:^");
}

TEST(EntryText, EditEntryCapitalisationTable) {
    const struct {
        // Picks the function under test: 6 for the first letter of a range, 7 for the first letter
        // of the words, 8 for all letters.
        char key;
        const char* before;
        const char* after;
    } cases[] = {
        {'7', "the cat sat on the mat", "the Cat Sat On the Mat"},
        {'7', "I said it was fine", "I Said It was Fine"},
        {'7', "The Cat", "the cat"},
        {'7', "Yes I Do", "yes I do"},
        {'8', "JOHN SAID i think", "john said I think"},
        {'8', "word", "WORD"},
        {'6', "I was", "I was"},
        {'6', "Word", "word"},
    };
    for (const auto& c : cases) {
        CString text = c.before;
        if (c.key == '6') wordhoard::EditCapFirstLetter(text, 0, text.GetLength());
        if (c.key == '7') wordhoard::EditCapFirstLetters(text);
        if (c.key == '8') wordhoard::EditCapAllLetters(text);
        EXPECT_EQ(text, c.after) << c.before;
    }
    // An empty range works on the letter right after the caret, so position 1 changes the "o".
    CString word = "word";
    wordhoard::EditCapFirstLetter(word, 1, 1);
    EXPECT_EQ(word, "wOrd");
}

// A spelling prompt host that answers each word from a script.
class ScriptedSpelling : public ISpellPromptHost {
public:
    // Words in the order they were prompted for; it grows over several checks until a test clears
    // it.
    std::vector<CString> asked;
    // Plays the user by pressing the prompt's buttons. It may be left empty, and then the prompt's
    // end code is returned with no button pressed.
    std::function<void(CCorrectSpellingPrompt&)> answer;
    // No window is shown. The prompt is started and initialised first, then its word is recorded,
    // and only then does the script act, so the list holds the word as it was offered and not as
    // edited.
    int RunSpelling(CCorrectSpellingPrompt& p, BOOL bModeless) override {
        p.BeginRun(bModeless);
        p.OnInitDialog(CPromptGeometry{300, 200, 1920, 1080});
        asked.push_back(p.GetWordEdit());
        if (answer) answer(p);
        return p.GetEndCode();
    }
    // The other prompts return a fixed result at once, so none of them can hold up a test by
    // waiting for input.
    int RunSpacing(CCorrectSpacingPrompt&, BOOL) override { return 2; }
    int RunPunctuation(CPunctuationPrompt&, BOOL) override { return 2; }
    int RunLexicons(CLexiconEditor&) override { return IDCANCEL; }
    int RunOptions(CSpellOptionsForm&) override { return IDCANCEL; }
};

class AidsTest : public DictTest {
protected:
    // The base fixture goes first because the paths below are built on m_dir.
    void SetUp() override {
        DictTest::SetUp();
        CTessalyData data;
        data.SetDictionaryDir(m_dir.c_str());
        data.SetUserDir(m_dir.c_str());
        data.SetSpellCheckDictEntry(0);
        data.SetStartingTextDictEntry(1);
        // Each temporary stream is closed at the end of its statement, so both files are complete
        // on disk before the dictionary is set.
        std::ofstream(m_dir + "/fixture.aff") << "SET UTF-8\n";
        // The first line of a .dic file is its word count. Only these four words are known, which
        // makes "kat", "zat" and "qat" the unknown words of the spelling test.
        std::ofstream(m_dir + "/fixture.dic") << "4\ncat\nsat\nmat\nthe\n";
        TessSpellSetMainDictionary((m_dir + "/fixture.aff").c_str(), (m_dir + "/fixture.dic").c_str());
        // Closed after the dictionary is switched, so that the next lookup does not go on with a
        // session begun earlier.
        CSpellChecker::CloseLookupSession();
        AfxSetSpellPromptHost(&spelling);
    }
    void TearDown() override {
        // The host was registered by address and is a member of this fixture, so it must be
        // unregistered before the fixture is destroyed.
        AfxSetSpellPromptHost(nullptr);
        CSpellChecker::CloseLookupSession();
        TessSpellResetMainDictionary();
        DictTest::TearDown();
    }
    // Runs the dialog with the script, then cancels it.
    template <class Dlg>
    void Run(Dlg& dlg, std::function<void()> script) {
        // An ASSERT in the script returns from the script alone, so the cancel below still runs
        // and DoModal still returns.
        Then([&dlg, script] {
            script();
            // A script may have closed the dialog itself, as the Ctrl+Enter test does; only a
            // dialog that still has its window is cancelled.
            if (dlg.GetSafeHwnd()) dlg.OnCancel();
        });
        dlg.DoModal();
    }
    ScriptedSpelling spelling;
    CScriptedUI ui;
    // Holds the address of ui and is declared after it, so it is destroyed before ui is.
    CUIScope scope{&ui};
};

TEST_F(AidsTest, AnswerOnAnEmptyTranslationAndBoldOnASelection) {
    CAddEntryDlg dlg(true, nullptr, &Records());
    Run(dlg, [&] {
        dlg.m_cbTranslation.SetWindowText("");
        dlg.m_nSelStart = dlg.m_nSelEnd = 0;
        dlg.InsertAnswer();
        EXPECT_EQ(dlg.m_strTranslation, "{A}");
        EXPECT_TRUE(dlg.IsDlgButtonChecked(IDC_AE_SUFFIX));  // first and last: all three flags
        EXPECT_TRUE(dlg.IsDlgButtonChecked(IDC_AE_PREFIX));
        EXPECT_TRUE(dlg.IsDlgButtonChecked(IDC_AE_CAP_NEXT));
        dlg.m_cbTranslation.SetWindowText("abcdefg");
        // The markers are three characters each, so the selection 2 to 5 ends as 2 to 5 + 3 + 3 =
        // 11. GetEditSel packs the start into the low word and the end into the high word.
        dlg.m_cbTranslation.SetEditSel(2, 5);
        dlg.MakeBold();
        EXPECT_EQ(dlg.m_strTranslation, "ab{b}cde{b}fg");
        const DWORD sel = dlg.m_cbTranslation.GetEditSel();
        EXPECT_EQ(LOWORD(sel), 2);
        EXPECT_EQ(HIWORD(sel), 11);
        // Typing "-" with a selection turns every blank of the translation into "-".
        dlg.m_cbTranslation.SetWindowText("one two three");
        // Only "one" is selected, yet the blanks outside it change as well and the selected word
        // is not overwritten.
        dlg.m_cbTranslation.SetEditSel(0, 3);
        QWidget* edit = TranslationEdit(dlg);
        ASSERT_NE(edit, nullptr);
        Press(edit, Qt::Key_Minus);
        EXPECT_EQ(dlg.m_strTranslation, "one-two-three");
        // Ctrl+Q inserts the question marker at the caret.
        dlg.m_cbTranslation.SetEditSel(3, 3);
        Press(edit, Qt::Key_Q, Qt::ControlModifier);
        EXPECT_EQ(dlg.m_strTranslation, "one{Q}-two-three");
    });
}

TEST_F(AidsTest, WriterCommandInsertedWithItsKeywordAndParameter) {
    const std::string cmdPath = m_dir + "/Realtime Commands.rcm";
    {
        // Nothing but Create writes to this file, so the commands read by the probe below are
        // those that Create supplies.
        CCmdDatabase db;
        db.Create(cmdPath.c_str());
        db.Close();
    }
    // The dialog is given no path, so the setting is what leads it to this command file.
    CTessalyData().SetCommandsFile(cmdPath.c_str());
    CCmdDatabase probe;
    probe.Open(cmdPath.c_str());
    ASSERT_NE(probe.GetCommands(), nullptr);
    CCommands& cat = *probe.GetCommands();
    // A command with parameter choices: its first choice in the sorted list.
    const int code = CMD_CAP_FIRST_LETTER;
    CString first, name;
    std::vector<CString> params;
    for (int ok = cat.GetFirstParam1String(code, name); ok; ok = cat.GetNextParam1String(name)) params.push_back(name);
    ASSERT_FALSE(params.empty());
    // The order ignores case to match the list in the dialog, whose first line is the one chosen
    // when nothing else is clicked.
    std::sort(params.begin(), params.end(), [](const CString& a, const CString& b) { return a.CompareNoCase(b) < 0; });
    // The expected text is built from the catalogue, in the shape {@keyword(parameter)}, so the
    // test does not depend on the wording of the commands.
    const CString expected = "{@" + cat.GetCommandString(code, 1) + "(" +
                             cat.GetParam1String(code, static_cast<int>(cat.GetParam1Value(code, params[0])), 1) + ")}";
    probe.Close();

    CAddEntryDlg dlg(true, nullptr, &Records());
    Run(dlg, [&] {
        dlg.m_cbTranslation.SetWindowText("word ");
        dlg.m_nSelStart = dlg.m_nSelEnd = 5;
        // Queued before OnButtonQEntry, because that call does not return until the inner dialog
        // has ended.
        Then([&] {
            auto* entry = dynamic_cast<CDlgEntry*>(CDialog::GetRunningModal());
            ASSERT_NE(entry, nullptr);
            EXPECT_EQ(entry->m_nCommand, code);  // opens on "Cap First Letter"
            EXPECT_TRUE(entry->m_lbParams.IsWindowEnabled());
            entry->OnOK();
        });
        dlg.OnButtonQEntry();
        EXPECT_EQ(dlg.m_strTranslation, "word " + expected);
    });
}

TEST_F(AidsTest, SpellingSkipsBracesAndGoesOnAfterAReplacement) {
    CAddEntryDlg dlg(true, nullptr, &Records());
    Run(dlg, [&] {
        // The dictionary does not know "kat", so an empty list of prompts shows that the braces
        // kept it from being asked.
        dlg.m_cbTranslation.SetWindowText("{b}kat{b}");
        dlg.UpdateData(TRUE);
        EXPECT_EQ(dlg.SpellCheck(), 1);
        EXPECT_TRUE(spelling.asked.empty());
        // Three unknown words: the first replaced by a longer word, then the other two asked.
        dlg.m_cbTranslation.SetWindowText("kat zat qat");
        dlg.UpdateData(TRUE);
        // The replacement is four letters longer than "kat", which moves "zat" from position 4 to
        // 8. The check has to follow that shift to ask for the remaining two words whole, and it
        // must not ask for "the cat" again.
        spelling.answer = [&](CCorrectSpellingPrompt& p) {
            if (p.GetWordEdit() == "kat") {
                p.OnReplacementEdited(CEditState{"the cat", 7, 7});
                p.OnButton(CCorrectSpellingPrompt::ctlReplace);
            } else {
                p.OnButton(CCorrectSpellingPrompt::ctlIgnore);
            }
        };
        EXPECT_EQ(dlg.SpellCheck(), 1);
        EXPECT_EQ(spelling.asked, (std::vector<CString>{"kat", "zat", "qat"}));
        EXPECT_EQ(dlg.m_strTranslation, "the cat zat qat");
        EXPECT_FALSE(dlg.m_lblSpelling.IsWindowVisible());  // the last word was not accepted
        // A cancelled check stops at once.
        spelling.asked.clear();
        spelling.answer = [](CCorrectSpellingPrompt& p) { p.OnCancel(); };
        dlg.m_cbTranslation.SetWindowText("zat cat");
        dlg.UpdateData(TRUE);
        // 0 tells a cancelled check from a finished one, which gives 1 even when words were
        // ignored.
        EXPECT_EQ(dlg.SpellCheck(), 0);
        EXPECT_EQ(spelling.asked.size(), 1u);
        // All words known: the label shows.
        dlg.m_cbTranslation.SetWindowText("the cat");
        dlg.UpdateData(TRUE);
        // The cancelling answer is still installed, so a result of 1 also shows that no prompt
        // came up.
        EXPECT_EQ(dlg.SpellCheck(), 1);
        EXPECT_TRUE(dlg.m_lblSpelling.IsWindowVisible());
    });
}

TEST_F(AidsTest, TwinRefusesShadowsPastTheOutlineAndCtrlEnterAdds) {
    auto& rs = Records();
    CAddEntryTestDlg dlg(true, nullptr, &rs);
    Run(dlg, [&] {
        EXPECT_TRUE(dlg.IsKindOf(RUNTIME_CLASS(CAddEntryTestDlg)));
        dlg.m_ctlSteno.SetSteno("KAT/TKOG");
        // SetSteno moves no focus, so the handler that follows leaving the field is called by
        // hand.
        dlg.OnKillFocusChordpadCtrl();
        dlg.m_cbTranslation.SetWindowText("catalog");
        // The outline has two strokes, so the third shadow has no stroke to belong to and OnOK
        // refuses it, leaving the dialog open.
        dlg.m_strShadow3 = "S";
        dlg.OnOK();
        EXPECT_EQ(ui.LastMessage(), "The misstroke entries are invalid");
        dlg.m_strShadow3.Empty();
        dlg.m_strShadow7 = "S";  // never refused; gives no variant
        Then([] {
            auto* list = dynamic_cast<CKREntriesList*>(CDialog::GetRunningModal());
            ASSERT_NE(list, nullptr);
            // The list still opens when there are no variants, and accepting it empty stores the
            // main entry alone.
            EXPECT_EQ(list->m_List.GetCount(), 0);
            list->OnEnter();
        });
        Press(TranslationEdit(dlg), Qt::Key_Return, Qt::ControlModifier);  // OnOK here
    });
    EXPECT_EQ(TextOf("KAT/TKOG"), "catalog");
    EXPECT_EQ(Count(), 1);
}

TEST_F(AidsTest, EditEntryDoubleShiftAndRewriteErrors) {
    auto& rs = Records();
    ASSERT_EQ(Add("KAT", "the cat sat", CTranFlags::flagMarked), 1);
    ASSERT_EQ(Add("TKOG", "dog"), 1);
    ASSERT_EQ(rs.FindSteno(Steno("KAT")), srchExact);
    // The count is changed on the found record between Edit and Update. The record is then looked
    // up again, because the dialog is given only the recordset and edits the entry it stands on.
    rs.Edit();
    rs.SetTranCount(7);
    rs.Update();
    ASSERT_EQ(rs.FindSteno(Steno("KAT")), srchExact);
    {
        CEditEntryDlg dlg(nullptr, &rs);
        Run(dlg, [&] {
            dlg.m_editTranslation.SetFocus();
            QWidget* edit = dlg.m_editTranslation.GetWidget();
            // Two Shift taps, then the timer: Cap First Letters.
            Key(edit, QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
            // The release carries no Shift modifier while the press does, so Press, which gives
            // both the same modifiers, does not fit here.
            Key(edit, QEvent::KeyRelease, Qt::Key_Shift);
            Key(edit, QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
            Key(edit, QEvent::KeyRelease, Qt::Key_Shift);
            EXPECT_EQ(dlg.m_nShiftTaps, 2);
            // The timer handler is called directly instead of waiting for the timer, and it acts
            // on the two taps counted so far.
            dlg.OnTimer(CEditEntryDlg::kShiftTimerId);
            EXPECT_EQ(dlg.m_strTranslation, "the Cat Sat");
            EXPECT_EQ(dlg.m_nShiftTimer, -1);
            // Onto an outline another entry holds: reported, nothing lost, the dialog stays.
            dlg.m_ctlSteno.SetSteno("TKOG");
            dlg.OnButtonOK();
            EXPECT_NE(ui.LastMessage().Find("TKO-G"), -1) << ui.LastMessage().GetString();
            EXPECT_TRUE(dlg.GetSafeHwnd() != nullptr);
            // The same outline: rewritten with the check-box bits, count kept.
            dlg.m_ctlSteno.SetSteno("KAT");
            dlg.OnButtonOK();
        });
    }
    EXPECT_EQ(TextOf("TKOG"), "dog");
    ASSERT_EQ(rs.FindSteno(Steno("KAT")), srchExact);
    EXPECT_EQ(rs.GetEnglish(), "the Cat Sat");
    EXPECT_EQ(rs.GetFlags().GetUShort(), 0);  // the marked bit is not kept
    EXPECT_EQ(rs.GetTranCount(), 7);
}

}  // namespace

namespace {

TEST_F(AidsTest, AutoCompleteShowsTheMatchWithoutReplacingTheText) {
    // Written before the dialog is made, since the two lines are expected in the combo box as soon
    // as the script starts.
    std::ofstream(m_dir + "/History.ini") << "[Add Entry History]\r\nAuto Complete=1\r\nLoad History=1\r\nNum Chars=3\r\n"
                                             "Count=2\r\n0=Objection\r\n1=objective\r\n";
    CAddEntryDlg dlg(true, nullptr, &Records());
    Run(dlg, [&] {
        QWidget* edit = TranslationEdit(dlg);
        auto* box = qobject_cast<QComboBox*>(dlg.m_cbTranslation.GetWidget());
        ASSERT_EQ(box->count(), 2);
        dlg.m_cbTranslation.SetWindowText("");
        for (char c : std::string("obj")) {
            const QString t(QChar::fromLatin1(c));
            // Here the event needs its text, because that is what the line edit inserts. Qt's
            // letter codes are consecutive, so the offset from 'a' gives the key: 'b' is Key_A +
            // 1.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_A + (c - 'a'), Qt::NoModifier, t);
            QApplication::sendEvent(edit, &press);
        }
        // "Objection" matches without case only; "objective" begins with the text exactly.
        EXPECT_EQ(dlg.m_cbTranslation.GetCurSel(), 1);
        CString text;
        dlg.m_cbTranslation.GetWindowText(text);
        EXPECT_EQ(text, "obj");
        // Closes the drop-down list, if one is open, before the dialog beneath it is cancelled.
        dlg.m_cbTranslation.ShowDropDown(FALSE);
    });
}

TEST_F(AidsTest, CommandEntryWithoutChoicesOrSelection) {
    const std::string cmdPath = m_dir + "/Commands.rcm";
    CCmdDatabase db;
    db.Create(cmdPath.c_str());
    db.Close();
    db.Open(cmdPath.c_str());
    CCommands& cat = *db.GetCommands();
    // A command without parameter choices.
    CString name, unused;
    int code = -1;
    // Stops at the first command whose parameter walk yields nothing. The -1 survives if every
    // command has choices, and the assertion below then ends the test.
    for (int ok = cat.GetFirstCommandString(name); ok && code < 0; ok = cat.GetNextCommandString(name)) {
        const int c = static_cast<int>(cat.GetCommandValue(name));
        if (!cat.GetFirstParam1String(c, unused)) code = c;
    }
    ASSERT_GE(code, 0);
    {
        CDlgEntry dlg(&db);
        Then([&] {
            dlg.m_lbCommands.SelectString(-1, cat.GetCommandString(code, 0));
            // The selection was set from code, so the change handler is called by hand to bring
            // the parameter list up to date.
            dlg.OnSelchangeCommandList();
            EXPECT_FALSE(dlg.m_lbParams.IsWindowEnabled());
            dlg.OnOK();
        });
        ASSERT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(dlg.m_nCommand, code);
        EXPECT_EQ(dlg.m_nParam, 0);
    }
    {
        CDlgEntry dlg(&db);
        Then([&] {
            // OK without a selected command is still accepted and reports command 0 with parameter
            // 0.
            dlg.m_lbCommands.SetCurSel(-1);
            dlg.OnOK();
        });
        ASSERT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(dlg.m_nCommand, 0);
        EXPECT_EQ(dlg.m_nParam, 0);
    }
    // Both dialogs were given the address of db, so it is closed only after they are gone.
    db.Close();
}

}  // namespace
