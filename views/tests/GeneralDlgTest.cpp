// The one-line entry dialog: the keys that reshape the entry, driven through real key events
// on its edit box, and the first-letter rule.
#include "KRGeneralDlg.h"

#include "settings/TessalyData.h"
#include "spell/SpellChecker.h"
#include "spell/SpellEngine.h"
#include "spell/SpellPrompts.h"
#include "tess_test.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>

#include <fstream>
#include <functional>
#include <vector>

namespace {

// sendEvent delivers at once, so the effect of the key can be read as soon as this returns, and
// the events may live on the stack. A key that types needs its text passed as well, since an edit
// box inserts the event's text and not its key code.
void Press(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(w, &release);
}

// Runs the dialog; body gets the running dialog and says whether it closed it (else the
// dialog is cancelled). Returns DoModal's result.
INT_PTR RunGeneral(CKRGeneralDlg& dlg, const std::function<bool(CKRGeneralDlg&)>& body)
{
    // The timer is set before DoModal blocks and runs inside the dialog's loop. A body that
    // returns true has already ended the dialog, so its result is not overwritten with IDCANCEL.
    // Because body returns a value, it can use EXPECT but not ASSERT, which needs a void function.
    QTimer::singleShot(0, [&]() {
        auto* d = dynamic_cast<CKRGeneralDlg*>(CDialog::GetRunningModal());
        ASSERT_NE(d, nullptr);
        if (!body(*d))
            d->EndDialog(IDCANCEL);
    });
    return dlg.DoModal();
}

// Joining words stay small only in the middle: "the" is raised at the start of "the end of" but
// left alone in "state of the art". The direction fits the first letter of the whole entry: "of
// Of" starts small, so both words end up capital, where flipping each word would give "Of of".
TEST(GeneralDlg, FirstLettersTable)
{
    struct Case
    {
        const char* in;
        const char* out;
    } cases[] = {
        {"the end of", "The End Of"},        // the last word always changes
        {"state of the art", "State of the Art"},
        {"The End", "the end"},              // a capital first letter lowers
        {"a  b", "A  B"},                    // a double space: the empty word changes nothing
        {"x", "X"},
        {"", ""},
        {"men and women", "Men and Women"},
        {"And then", "and then"},
        {"of Of", "Of Of"},                  // joining words are matched exactly
    };
    for (const Case& c : cases)
        EXPECT_EQ(CKRGeneralDlg::CapitaliseFirstLetters(c.in), CString(c.out)) << c.in;
}

TEST(GeneralDlg, KeysReshapeTheSelectedEntry)
{
    struct Case
    {
        const char* text;
        bool selectAll;  // else the caret at the end
        int key;
        Qt::KeyboardModifiers mods;
        // The text the key event carries; empty for keys that type nothing, such as F7 or Return.
        QString typed;
        const char* want;
        // Selection expected after the key; a selStart of -1 skips the check. Equal values are a
        // bare caret: 6, 6 is the caret behind the space added to "a b c".
        int selStart, selEnd;
    } cases[] = {
        {"the end of", true, Qt::Key_F7, Qt::NoModifier, {}, "The End Of", -1, -1},
        {"the end of", false, Qt::Key_7, Qt::ControlModifier, {}, "The End Of", -1, -1},
        {"Mixed Case", true, Qt::Key_F8, Qt::NoModifier, {}, "MIXED CASE", -1, -1},
        {"UPPER", true, Qt::Key_F8, Qt::NoModifier, {}, "upper", -1, -1},
        {"a b c", true, Qt::Key_Space, Qt::NoModifier, " ", "a b c ", 6, 6},
        {"a b c", true, Qt::Key_Space, Qt::ShiftModifier, " ", "abc", 3, 3},
        {"a b c", true, Qt::Key_AsciiCircum, Qt::ShiftModifier, "^", "a^b^c", 5, 5},
        {"a b c", true, Qt::Key_Minus, Qt::NoModifier, "-", "a-b-c", 5, 5},
        {"words", true, Qt::Key_Backspace, Qt::NoModifier, {}, "word", 4, 4},
        {"words", true, Qt::Key_Return, Qt::NoModifier, {}, "words", 5, 5},
        {"words", true, Qt::Key_Return, Qt::ShiftModifier, {}, "words", 0, 0},
        {"words", true, Qt::Key_F6, Qt::NoModifier, {}, "Words", 0, 5},
        // The caret at the end: nothing after it to change; a space types as usual.
        {"words", false, Qt::Key_F6, Qt::NoModifier, {}, "words", 5, 5},
        {"ab", false, Qt::Key_Space, Qt::NoModifier, " ", "ab ", 3, 3},
    };
    for (const Case& c : cases)
    {
        // A new dialog for each row, so no text or selection carries over from the key before.
        CKRGeneralDlg dlg;
        dlg.m_strText = c.text;
        RunGeneral(dlg, [&](CKRGeneralDlg& d) {
            // The dialog opens with its entry selected, so the rows that need a bare caret have to
            // collapse the selection to the end explicitly.
            if (c.selectAll)
                d.m_edit.SetSel(0, -1);
            else
                d.m_edit.SetSel(static_cast<int>(strlen(c.text)), static_cast<int>(strlen(c.text)));
            Press(d.m_edit.GetWidget(), c.key, c.mods, c.typed);
            CString text;
            d.m_edit.GetWindowText(text);
            EXPECT_EQ(text, CString(c.want)) << c.text << " key " << c.key;
            if (c.selStart >= 0)
            {
                int s = 0, e = 0;
                d.m_edit.GetSel(s, e);
                EXPECT_EQ(s, c.selStart) << c.text << " key " << c.key;
                EXPECT_EQ(e, c.selEnd) << c.text << " key " << c.key;
            }
            // No row closes the dialog: Return on a selected entry only moves the caret, which is
            // why the text can still be read here.
            return false;
        });
    }
}

TEST(GeneralDlg, TitlePromptAndEnterClosesWithTheEntry)
{
    CKRGeneralDlg dlg;
    dlg.m_strTitle = "Add a Bookmark";
    dlg.m_strPrompt = "Description";
    dlg.m_strText = "witness";
    // Enter takes two steps. On the selected entry it drops the selection and puts the caret at 7,
    // the length of "witness"; with the caret there, the second Enter accepts. The body then
    // returns true so that IDOK survives.
    const INT_PTR result = RunGeneral(dlg, [&](CKRGeneralDlg& d) {
        CString title, prompt;
        d.GetWindowText(title);
        d.GetDlgItemText(IDC_TESS_GENERAL_PROMPT, prompt);
        EXPECT_EQ(title, CString("Add a Bookmark"));
        EXPECT_EQ(prompt, CString("Description"));
        int s = 0, e = 0;
        d.m_edit.GetSel(s, e);
        EXPECT_EQ(s, 0);
        EXPECT_EQ(e, 7);  // arrives selected
        Press(d.m_edit.GetWidget(), Qt::Key_Return);  // selected: caret to the end
        d.m_edit.GetSel(s, e);
        EXPECT_EQ(s, 7);
        EXPECT_EQ(e, 7);
        Press(d.m_edit.GetWidget(), Qt::Key_Return);  // then it closes
        return true;
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dlg.m_strText, CString("witness"));
}

// Answers each doubtful word from a script.
class ScriptedSpelling : public ISpellPromptHost
{
public:
    // The words in the order they were raised, so a test can check which were doubted and how the
    // entry was split.
    std::vector<CString> asked;
    std::function<void(CCorrectSpellingPrompt&)> answer;
    // Plays a prompt through without a window. The word is read after OnInitDialog and before the
    // answer runs, since the answer may edit the prompt; the end code is then the one left by the
    // button pressed.
    int RunSpelling(CCorrectSpellingPrompt& p, BOOL bModeless) override
    {
        p.BeginRun(bModeless);
        p.OnInitDialog(CPromptGeometry{300, 200, 1920, 1080});
        asked.push_back(p.GetWordEdit());
        if (answer)
            answer(p);
        return p.GetEndCode();
    }
    int RunSpacing(CCorrectSpacingPrompt&, BOOL) override { return 2; }
    int RunPunctuation(CPunctuationPrompt&, BOOL) override { return 2; }
    int RunLexicons(CLexiconEditor&) override { return IDCANCEL; }
    int RunOptions(CSpellOptionsForm&) override { return IDCANCEL; }
};

TEST(GeneralDlg, F9ChecksWordsSplitAtHardSpacesAndReplacesOnlyTheWord)
{
    const std::string dir = tesstest::NewDir("general-spell");
    CTessalyData data;
    data.SetDictionaryDir(dir.c_str());
    data.SetUserDir(dir.c_str());
    std::ofstream(dir + "/fixture.aff") << "SET UTF-8\n";
    // The first line of a .dic file is its word count. "sat" is listed and "kat" and "zat" are
    // not, so exactly those two are doubtful.
    std::ofstream(dir + "/fixture.dic") << "4\ncat\nsat\nmat\nthe\n";
    TessSpellSetMainDictionary((dir + "/fixture.aff").c_str(), (dir + "/fixture.dic").c_str());
    CSpellChecker::CloseLookupSession();
    ScriptedSpelling spelling;
    AfxSetSpellPromptHost(&spelling);
    // The replacement is longer than the word and has a space in it. "zat" moves from offset 4 to
    // 8, and must still be found there and left as it was.
    spelling.answer = [](CCorrectSpellingPrompt& p) {
        if (p.GetWordEdit() == "kat")
        {
            p.OnReplacementEdited(CEditState{"the cat", 7, 7});
            p.OnButton(CCorrectSpellingPrompt::ctlReplace);
        }
        else
            p.OnButton(CCorrectSpellingPrompt::ctlIgnore);
    };
    CKRGeneralDlg dlg;
    dlg.m_strText = "kat^zat sat";
    RunGeneral(dlg, [&](CKRGeneralDlg& d) {
        Press(d.m_edit.GetWidget(), Qt::Key_F9);
        CString text;
        d.m_edit.GetWindowText(text);
        EXPECT_EQ(text, CString("the cat^zat sat"));
        return false;
    });
    // '^' parts words as a space does, so "kat^zat" raises two prompts and not one.
    EXPECT_EQ(spelling.asked, (std::vector<CString>{"kat", "zat"}));
    // The host is a local object; the global pointer to it has to be cleared before the test
    // returns.
    AfxSetSpellPromptHost(nullptr);
    CSpellChecker::CloseLookupSession();
    TessSpellResetMainDictionary();
}

}  // namespace
