/*
 * Puts the spelling prompts, the lexicon editor and the options form on screen while leaving every
 * decision to those objects. A host method receives the behaviour object from its caller, and the
 * dialog keeps only a reference to it, so results are read from that object after the run. The
 * three prompt dialogs also own a key filter object and befriend CSpellKeyFilter, which gives it
 * access to their private key handlers. Until a host is installed, AfxGetSpellPromptHost answers
 * the headless one and no window appears.
 */
#pragma once
// The Qt windows of the spelling prompts and dialogs: each shows the state of its behaviour
// class (spell/SpellPrompts.h) and feeds it the user's clicks, edits, keys and moves.
#include "spell/SpellPrompts.h"

#include "afxwin.h"

#include <memory>

class QObject;

// Control ids of the dialogs.
enum : int {
    // Counting up from 1001, IDC_SPELL_REMEMBER is 1010, directly below the number buttons. One
    // more id in this run would collide with IDC_SPELL_NUMBER1.
    IDC_SPELL_WORD = 1001, IDC_SPELL_SUGGESTIONS, IDC_SPELL_REPLACEMENT, IDC_SPELL_SKIP, IDC_SPELL_REPLACE,
    IDC_SPELL_REPLACE_ALL, IDC_SPELL_IGNORE, IDC_SPELL_ADD, IDC_SPELL_LEXICONS, IDC_SPELL_REMEMBER,
    IDC_SPELL_NUMBER1 = 1011,  // "&1" to "&9": 1011-1019
    IDC_SPACING_OLD = 1101, IDC_SPACING_NEW, IDC_SPACING_SKIP, IDC_SPACING_REPLACE,
    IDC_PUNC_SKIP = 1201, IDC_PUNC_TEXT, IDC_PUNC_DEFAULT, IDC_PUNC_PERIOD, IDC_PUNC_QUESTION, IDC_PUNC_DASH,
    IDC_PUNC_COLON, IDC_PUNC_EXCLAMATION,
    IDC_LEX_LIST = 1301, IDC_LEX_WORDS, IDC_LEX_ACTION, IDC_LEX_CORRECT, IDC_LEX_ADD, IDC_LEX_APPLY, IDC_LEX_DELETE,
    IDC_OPT_FIRST = 1401,  // the fourteen check boxes: 1401-1414
    // Must stay above the last check box: 1401 plus 13 is 1414, so a fifteenth box would take this
    // id.
    IDC_OPT_PAGE = 1415, IDC_OPT_SLIDER,
};

// "Correct Spelling" (918).
class CCorrectSpellingDlg : public CDialog {
public:
    CCorrectSpellingDlg(CCorrectSpellingPrompt& prompt, CWnd* pParent = nullptr);
    // Declared here and defined where QObject is a complete type, because unique_ptr cannot delete
    // the merely forward-declared class.
    ~CCorrectSpellingDlg() override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnMove(int x, int y) override;
    CCorrectSpellingPrompt& Prompt() { return m_prompt; }

protected:
    void OnSelChange();
    void OnReplacementChange();
    // Click handlers in a message map take no arguments, so each button gets a small function that
    // names its control.
    void OnSkip() { Press(CCorrectSpellingPrompt::ctlSkip); }
    void OnReplace() { Press(CCorrectSpellingPrompt::ctlReplace); }
    void OnReplaceAll() { Press(CCorrectSpellingPrompt::ctlReplaceAll); }
    void OnIgnore() { Press(CCorrectSpellingPrompt::ctlIgnore); }
    void OnAdd() { Press(CCorrectSpellingPrompt::ctlAdd); }
    void OnLexicons() { Press(CCorrectSpellingPrompt::ctlLexicons); }
    void OnRemember() { Press(CCorrectSpellingPrompt::ctlRemember); }
    void OnNumber(UINT nID);
    DECLARE_MESSAGE_MAP()

private:
    friend class CSpellKeyFilter;
    void Press(CCorrectSpellingPrompt::Control control);
    void ShowReplacement();
    // A prompt does not call its window when it ends; it only clears its running flag. The dialog
    // therefore has to look at that flag after passing an event on.
    void FinishIfEnded();
    BOOL HandleKey(QObject* target, int key, int modifiers);

    // Not owned: the prompt must outlive the dialog.
    CCorrectSpellingPrompt& m_prompt;
    std::unique_ptr<QObject> m_filter;
    BOOL m_bSyncing = FALSE;
};

// "Correct Spacing" (919).
class CCorrectSpacingDlg : public CDialog {
public:
    CCorrectSpacingDlg(CCorrectSpacingPrompt& prompt, CWnd* pParent = nullptr);
    ~CCorrectSpacingDlg() override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnMove(int x, int y) override;

protected:
    void OnNewSpacingChange();
    void OnReplace();
    void OnSkip();
    DECLARE_MESSAGE_MAP()

private:
    friend class CSpellKeyFilter;
    void ShowNew();
    void FinishIfEnded();
    BOOL HandleKey(QObject* target, int key, int modifiers);

    CCorrectSpacingPrompt& m_prompt;
    std::unique_ptr<QObject> m_filter;
    BOOL m_bSyncing = FALSE;
};

// "Insert Punctuation" (924).
class CPunctuationDlg : public CDialog {
public:
    CPunctuationDlg(CPunctuationPrompt& prompt, CWnd* pParent = nullptr);
    ~CPunctuationDlg() override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnMove(int x, int y) override;

protected:
    void OnPeriod() { Mark(CPunctuationPrompt::markPeriod); }
    void OnQuestion() { Mark(CPunctuationPrompt::markQuestion); }
    void OnDash() { Mark(CPunctuationPrompt::markDash); }
    void OnColon() { Mark(CPunctuationPrompt::markColon); }
    void OnExclamation() { Mark(CPunctuationPrompt::markExclamation); }
    void OnDefault();
    void OnSkip();
    DECLARE_MESSAGE_MAP()

private:
    friend class CSpellKeyFilter;
    void Mark(CPunctuationPrompt::Mark mark);
    void FinishIfEnded();
    // Takes no modifiers, since CPunctuationPrompt::OnKeyUp decides by the key code alone.
    BOOL HandleKeyUp(int key);

    CPunctuationPrompt& m_prompt;
    std::unique_ptr<QObject> m_filter;
};

// "Lexicons" (916).
class CLexiconDlg : public CDialog {
public:
    CLexiconDlg(CLexiconEditor& editor, CWnd* pParent = nullptr);
    BOOL OnInitDialog() override;

protected:
    void OnLexiconChange();
    void OnWordChange();
    void OnWordEdit();
    void OnAdd();
    void OnApply();
    void OnDelete();
    DECLARE_MESSAGE_MAP()

private:
    // CLexiconEditor::OnAdd and OnApply use the spelling and action stored in the editor, so what
    // the user entered has to reach it before either is called.
    void ReadFields();
    void Show();

    CLexiconEditor& m_editor;
    BOOL m_bSyncing = FALSE;
};

// "Spell Checker Options" (917).
class CSpellCheckOptions : public CDialog {
public:
    CSpellCheckOptions(CSpellOptionsForm& form, CWnd* pParent = nullptr);
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    // Answers a pointer because the form keeps its switches as separate int fields, not as an
    // array.
    int* Switch(int index);
    CSpellOptionsForm& m_form;
};

// Shows the prompts in Qt windows: modal ones with the dialog's own loop, modeless ones shown
// while the call processes events until the prompt ends (or the application quits, which ends
// the prompt as Quit).
class CSpellDialogHost : public ISpellPromptHost {
public:
    int RunSpelling(CCorrectSpellingPrompt& prompt, BOOL bModeless) override;
    int RunSpacing(CCorrectSpacingPrompt& prompt, BOOL bModeless) override;
    int RunPunctuation(CPunctuationPrompt& prompt, BOOL bModeless) override;
    int RunLexicons(CLexiconEditor& editor) override;
    int RunOptions(CSpellOptionsForm& form) override;
};

// Installs one process-wide CSpellDialogHost (programs call it at start-up).
void AfxInstallSpellDialogs();
