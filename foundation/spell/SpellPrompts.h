#pragma once
// Behaviour of the spelling, spacing and punctuation prompts, the lexicon editor and the
// options dialog. Each class holds the dialog's fields and the state of its controls and reacts
// to clicks, keys and edits; a window layer (or a test) shows the state and feeds the events.
#include "afx.h"
#include "afx/profile.h"
#include "ui/frame.h"  // virtual-key codes

#include <functional>
#include <vector>

class CSpellChecker;

// Dialog resources.
constexpr UINT IDD_LEXICONS = 916;
constexpr UINT IDD_SPELL_OPTIONS = 917;
constexpr UINT IDD_CORRECT_SPELLING = 918;
constexpr UINT IDD_CORRECT_SPACING = 919;
constexpr UINT IDD_PUNCTUATION = 924;

// Key codes of the punctuation keys.
constexpr UINT VK_OEM_1 = 0xBA;       // ; :
constexpr UINT VK_OEM_MINUS = 0xBD;   // - _
constexpr UINT VK_OEM_PERIOD = 0xBE;  // . >
constexpr UINT VK_OEM_2 = 0xBF;       // / ?

// Where a window layer shows a prompt: its size and the size of the virtual screen.
struct CPromptGeometry {
    int nWidth = 0;
    int nHeight = 0;
    int nScreenWidth = 0;
    int nScreenHeight = 0;
};

// An edit control: its text and selection (start == end is the caret).
struct CEditState {
    CString text;
    int nSelStart = 0;
    int nSelEnd = 0;
    void SetText(const CString& s) { text = s; nSelStart = nSelEnd = s.GetLength(); }
};

// What the three prompts share: running flag, end code, modeless flag and parent.
class CSpellPromptBase {
public:
    explicit CSpellPromptBase(CWnd* pParent, int nEndCode) : m_nEndCode(nEndCode), m_pParent(pParent) {}
    virtual ~CSpellPromptBase() = default;
    CSpellPromptBase(const CSpellPromptBase&) = delete;
    CSpellPromptBase& operator=(const CSpellPromptBase&) = delete;

    BOOL IsRunning() const { return m_bRunning; }
    BOOL IsModeless() const { return m_bModeless; }
    int GetEndCode() const { return m_nEndCode; }
    CWnd* GetParent() const { return m_pParent; }
    // Set by the window layer when a run starts.
    void BeginRun(BOOL bModeless) { m_bModeless = bModeless; m_bRunning = TRUE; }
    // The saved position, when it should be used: both values 0 or more and the prompt wholly
    // inside the virtual screen.
    BOOL GetStartPosition(int& x, int& y) const {
        x = m_nStartX;
        y = m_nStartY;
        return m_bMoveOnShow;
    }

protected:
    void End(int nCode) { m_nEndCode = nCode; m_bRunning = FALSE; }
    void LoadPosition(LPCTSTR lpszSection, LPCTSTR lpszX, LPCTSTR lpszY, const CPromptGeometry& g);

    int m_bRunning = 0;
    int m_nEndCode;
    int m_bModeless = 0;
    CWnd* m_pParent;
    BOOL m_bMoveOnShow = FALSE;
    int m_nStartX = -1;
    int m_nStartY = -1;
};

// "Correct Spelling".
class CCorrectSpellingPrompt : public CSpellPromptBase {
public:
    enum Action { actionReplace = 0, actionIgnore = 1, actionAdd = 2, actionSkip = 3, actionReplaceAll = 4 };
    enum Control { ctlSkip, ctlReplace, ctlReplaceAll, ctlIgnore, ctlAdd, ctlLexicons, ctlRemember, ctlQuit };
    static constexpr int kEndChoice = 1;
    static constexpr int kEndQuit = 2;
    static constexpr const char* kListFontFace = "Arial";
    static constexpr int kListFontHeight = 15;
    static constexpr int kListFontWeight = 700;
    static constexpr int kListTabStop = 15;  // dialog units

    explicit CCorrectSpellingPrompt(CWnd* pParent = nullptr) : CSpellPromptBase(pParent, kEndQuit) {}

    // Inputs, given before the run.
    void SetSuggestions(const CString* pSuggestions, int nCount);
    void SetWord(const CString& strWord) { m_strCurrentWord = strWord; }
    void SetNoLexiconChanges(BOOL b) { m_bNoLexiconChanges = b; }
    void SetAllowRemember(BOOL b) { m_bAllowRemember = b; }
    void SetChecker(CSpellChecker* p) { m_pChecker = p; }
    // Chooses a character for Ctrl+S in the replacement edit ("" when cancelled).
    void SetSpecialCharPicker(std::function<CString()> pick) { m_pickSpecialChar = std::move(pick); }
    // The window that stands for this prompt (parent of the lexicon editor); null headless.
    void SetWindow(CWnd* pWnd) { m_pWnd = pWnd; }

    void OnInitDialog(const CPromptGeometry& geometry);
    void OnSuggestionSelected(int nIndex);  // list selection change or focus
    void OnNumberButton(int n);             // the hidden "&1" to "&9"
    void OnButton(Control control);         // a click (ignored while the control is disabled)
    void OnEnter();                         // OK by the Enter key
    void OnCancel();                        // Quit, Escape, the close box
    void OnReplacementEdited(const CEditState& edit);
    // A key in the replacement edit; TRUE when the prompt handled it (not passed on).
    BOOL OnReplacementKey(UINT nKey, BOOL bCtrl);
    // A mnemonic (Alt+letter or the letter): TRUE when it reached an enabled control.
    BOOL OnMnemonic(char ch);
    void OnMoved(int x, int y);

    // Controls.
    const std::vector<CString>& GetListItems() const { return m_listItems; }
    int GetListSelection() const { return m_nListSel; }
    const CEditState& GetReplacementEdit() const { return m_editReplacement; }
    const CString& GetWordEdit() const { return m_strCurrentWord; }
    BOOL IsEnabled(Control control) const;
    BOOL IsDefault(Control control) const { return control == (m_bReplaceIsDefault ? ctlReplace : ctlSkip); }
    BOOL IsRememberTicked() const { return m_bRememberPosition; }

    // Results.
    int GetAction() const { return m_nAction; }
    const CString& GetReplacement() const { return m_strReplacement; }
    BOOL GetRememberPosition() const { return m_bRememberPosition; }

private:
    void Choose(int nAction);
    void OnOK();
    void SetReplacementEdit(const CString& text);

    int m_bAllowRemember = 0;
    int m_bInitializing = 1;
    int m_bRememberPosition = 0;
    int m_nSuggestions = 0;
    const CString* m_pSuggestions = nullptr;
    int m_nAction = actionReplace;
    int m_bNoLexiconChanges = 1;
    CSpellChecker* m_pChecker = nullptr;
    CString m_strReplacement;
    CString m_strSelected;
    CString m_strCurrentWord;
    int m_bEnterDecides = 1;

    std::vector<CString> m_listItems;
    int m_nListSel = -1;
    CEditState m_editReplacement;
    int m_bReplaceIsDefault = 1;
    std::function<CString()> m_pickSpecialChar;
    CWnd* m_pWnd = nullptr;
};

// "Correct Spacing".
class CCorrectSpacingPrompt : public CSpellPromptBase {
public:
    static constexpr int kEndReplace = 6;
    static constexpr int kEndSkip = 7;
    static constexpr int kEndQuit = 2;

    explicit CCorrectSpacingPrompt(CWnd* pParent = nullptr) : CSpellPromptBase(pParent, kEndQuit) {}

    void SetTexts(const CString& strOld, const CString& strNew) { m_strOld = strOld; m_strNew = strNew; }
    void OnInitDialog(const CPromptGeometry& geometry);
    // The new-spacing edit changed: spaces are shown as "#", the selection stays.
    void OnNewSpacingUpdated(const CEditState& edit);
    BOOL OnNewSpacingKey(UINT nKey, BOOL bCtrl);
    void OnReplace();
    void OnSkip();
    void OnCancel();
    void OnEnter() { OnSkip(); }  // Skip is the default button
    BOOL OnMnemonic(char ch);
    void OnMoved(int x, int y);

    const CString& GetOldEdit() const { return m_strOldEdit; }
    const CEditState& GetNewEdit() const { return m_editNew; }
    const CString& GetOldSpacing() const { return m_strOld; }
    const CString& GetNewSpacing() const { return m_strNew; }

    static CString ToDisplay(CString s) { s.Replace(' ', '#'); return s; }
    static CString FromDisplay(CString s) { s.Replace('#', ' '); return s; }

private:
    int m_bInitializing = 1;
    CString m_strOld;
    CString m_strNew;
    CString m_strOldEdit;
    CEditState m_editNew;
    int m_bInUpdate = 0;
};

// "Insert Punctuation".
class CPunctuationPrompt : public CSpellPromptBase {
public:
    static constexpr int kEndChosen = 6;
    static constexpr int kEndSkip = 7;
    static constexpr int kEndQuit = 2;
    enum Mark { markPeriod, markQuestion, markDash, markColon, markExclamation };

    explicit CPunctuationPrompt(CWnd* pParent = nullptr) : CSpellPromptBase(pParent, kEndSkip) {}

    void SetText(const CString& strText) { m_strText = strText; }
    void OnInitDialog(const CPromptGeometry& geometry);
    void OnMark(Mark mark);
    void OnKeyUp(UINT nKey);
    void OnDefault();
    void OnSkip();
    void OnCancel();
    void OnEnter() { OnSkip(); }  // Skip is the default button
    BOOL OnMnemonic(char ch);
    // The window's normal placement moved (saved when the prompt ends).
    void OnMoved(int x, int y) { m_nLeft = x; m_nTop = y; }
    void SetEditText(const CString& s) { m_strEdit = s; }

    const CString& GetEditText() const { return m_strEdit; }
    const CString& GetText() const { return m_strText; }
    static CString MarkText(Mark mark);

private:
    void Finish(int nCode);

    CString m_strText;
    CString m_strEdit;
    int m_nLeft = -1;
    int m_nTop = -1;
};

// "Lexicons": the words of six lexicons of an engine session.
class CLexiconEditor {
public:
    static constexpr int kLexicons = 6;
    static const char* const kActionNames[6];
    static const char kActionLetters[6];

    CLexiconEditor(short nSessionId, const short lexIds[kLexicons], const CString names[kLexicons], CWnd* pParent = nullptr);

    void OnInitDialog();
    void OnLexiconSelected(int nIndex);
    void OnWordSelected(int nIndex);
    void OnWordEdited(const CString& text);
    void OnAdd();
    void OnApply();
    void OnDelete();

    // Controls.
    const std::vector<CString>& GetLexiconList() const { return m_lexiconList; }
    int GetLexiconSelection() const { return m_nLexSel; }
    const std::vector<CString>& GetWords() const { return m_words; }
    int GetWordSelection() const { return m_nWordSel; }
    const CString& GetWordText() const { return m_strWordText; }
    const CString& GetCorrectSpelling() const { return m_strCorrectSpelling; }
    void SetCorrectSpelling(const CString& s) { m_strCorrectSpelling = s; }
    int GetActionIndex() const { return m_nAction; }
    void SetActionIndex(int n) { m_nAction = n; }
    BOOL IsAddEnabled() const { return m_bAddEnabled; }
    BOOL IsApplyEnabled() const { return m_bApplyEnabled; }
    BOOL IsDeleteEnabled() const { return m_bDeleteEnabled; }

    static int ActionIndexOf(int nAction);

private:
    void Fill();
    void LookUp(const CString& word);
    short CurrentLexicon() const;
    int InsertWord(const CString& word);

    short m_nSessionId;
    short m_lexIds[kLexicons];
    CString m_names[kLexicons];
    CWnd* m_pParent;
    std::vector<CString> m_lexiconList;
    int m_nLexSel = -1;
    std::vector<CString> m_words;  // sorted without case, as the combo box sorts
    int m_nWordSel = -1;
    CString m_strWordText;
    CString m_strCorrectSpelling;
    int m_nAction = -1;
    BOOL m_bAddEnabled = FALSE;
    BOOL m_bApplyEnabled = FALSE;
    BOOL m_bDeleteEnabled = FALSE;
};

// "Spell Checker Options".
class CSpellOptionsForm {
public:
    explicit CSpellOptionsForm(CWnd* pParent = nullptr) : m_pParent(pParent) {}

    void OnInitDialog();
    // OK: FALSE (with the range message) when the page text is no whole number from 1 to 100.
    BOOL OnOK(int nSliderPos, const CString& strPage);

    int m_nMinSuggestDepth = 0;
    int m_nSliderMin = 0;
    int m_nSliderMax = 0;
    int m_nSliderPos = 0;
    int m_bAutoCorrect = 0;
    int m_bCaseSensitive = 0;
    int m_bIgnoreAllCaps = 0;
    int m_bIgnoreNumbers = 0;
    int m_bPhonetic = 0;
    int m_bReportDoubled = 0;
    int m_bSplitWords = 0;
    int m_bTypographical = 0;
    int m_bIgnoreCapitalized = 0;
    int m_bIgnoreMixedCase = 0;
    int m_bReportDoubleQorA = 0;
    int m_bReportSpacing = 0;
    int m_bReportMissingPunc = 1;
    int m_nStartingPage = 3;
    int m_bConfirm = 0;

private:
    CWnd* m_pParent;
};

// Runs the prompts: the window layer installs one that shows them; without one every prompt
// answers as if quit at once and the two dialogs as if cancelled.
class ISpellPromptHost {
public:
    virtual ~ISpellPromptHost() = default;
    // Each runs the prompt until it ends (BeginRun, events, End) and answers its end code.
    virtual int RunSpelling(CCorrectSpellingPrompt& prompt, BOOL bModeless) = 0;
    virtual int RunSpacing(CCorrectSpacingPrompt& prompt, BOOL bModeless) = 0;
    virtual int RunPunctuation(CPunctuationPrompt& prompt, BOOL bModeless) = 0;
    // IDOK or IDCANCEL.
    virtual int RunLexicons(CLexiconEditor& editor) = 0;
    virtual int RunOptions(CSpellOptionsForm& form) = 0;
};

ISpellPromptHost* AfxGetSpellPromptHost();
// The caller keeps ownership; null puts back the headless host.
void AfxSetSpellPromptHost(ISpellPromptHost* pHost);
