/*
 * Decides what the spelling dialogs do, without drawing anything. A host calls BeginRun, then
 * OnInitDialog, then feeds in events; each handler updates the stored control state, and a
 * deciding one calls End, which sets the end code and clears the running flag. Handlers that would
 * end a run check that flag, so late events cannot change a finished result. Prompts load their
 * window position from the application profile at the start and write it back on moves or at the
 * end. The lexicon editor and options form have no running flag: the editor changes the engine's
 * lexicons at once, and the form takes its values on OK.
 */
#include "spell/SpellPrompts.h"

#include "spell/SpellChecker.h"
#include "spell/SpellEngine.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr const char* kTessalySection = "Tessaly";
constexpr const char* kPunctuationSection = "PunctuationDlg";

// Stands in when no window layer is installed, so callers get an answer instead of waiting for a
// user.
class CHeadlessPromptHost : public ISpellPromptHost {
public:
    int RunSpelling(CCorrectSpellingPrompt& p, BOOL bModeless) override { return Quit(p, bModeless); }
    int RunSpacing(CCorrectSpacingPrompt& p, BOOL bModeless) override { return Quit(p, bModeless); }
    int RunPunctuation(CPunctuationPrompt& p, BOOL bModeless) override { return Quit(p, bModeless); }
    int RunLexicons(CLexiconEditor&) override { return IDCANCEL; }
    int RunOptions(CSpellOptionsForm&) override { return IDCANCEL; }

private:
    // A template because OnInitDialog and OnCancel are not virtual in the shared base class.
    template <class T>
    static int Quit(T& p, BOOL bModeless) {
        // Must come first: OnCancel ignores a prompt that is not running, and the end code would
        // then not come from this run.
        p.BeginRun(bModeless);
        // With an all-zero geometry no saved position passes the screen check, but the punctuation
        // prompt still loads the saved values, so its OnCancel writes the same numbers back.
        p.OnInitDialog(CPromptGeometry{});
        p.OnCancel();
        return p.GetEndCode();
    }
};

CHeadlessPromptHost g_headlessHost;
ISpellPromptHost* g_pHost = nullptr;

}  // namespace

// Never null, so callers can run a prompt without checking for a host.
ISpellPromptHost* AfxGetSpellPromptHost() { return g_pHost ? g_pHost : &g_headlessHost; }
void AfxSetSpellPromptHost(ISpellPromptHost* pHost) { g_pHost = pHost; }

// ---- shared ---------------------------------------------------------------------------------------

void CSpellPromptBase::LoadPosition(LPCTSTR lpszSection, LPCTSTR lpszX, LPCTSTR lpszY, const CPromptGeometry& g) {
    CAppProfile* profile = AfxGetAppProfile();
    // The default of -1 marks a missing value; the cast turns the profile's unsigned result back
    // into that negative number.
    int x = static_cast<int>(profile->GetProfileInt(lpszSection, lpszX, -1));
    int y = static_cast<int>(profile->GetProfileInt(lpszSection, lpszY, -1));
    // The sum is made in 64 bits so that a huge saved value cannot overflow. With a width of 300
    // on a screen of 1024, x = 700 passes (1000) but x = 724 does not, since the right edge must
    // stay below 1024.
    m_bMoveOnShow = x >= 0 && y >= 0 && static_cast<long long>(x) + g.nWidth < g.nScreenWidth &&
                    static_cast<long long>(y) + g.nHeight < g.nScreenHeight;
    m_nStartX = x;
    m_nStartY = y;
}

// ---- Correct Spelling ------------------------------------------------------------------------------

void CCorrectSpellingPrompt::SetSuggestions(const CString* pSuggestions, int nCount) {
    m_pSuggestions = pSuggestions;
    m_nSuggestions = pSuggestions ? std::max(nCount, 0) : 0;
}

void CCorrectSpellingPrompt::OnInitDialog(const CPromptGeometry& geometry) {
    m_listItems.clear();
    for (int i = 0; i < m_nSuggestions; ++i) {
        CString item;
        // Only the first nine items have a number, matching the nine number buttons. Later ones
        // keep the leading tab so that the words line up: the third item is "3", tab, word, and
        // the tenth is tab, word.
        if (i < 9) item.Format("%d\t%s", i + 1, m_pSuggestions[i].GetString());
        else item.Format("\t%s", m_pSuggestions[i].GetString());
        m_listItems.push_back(item);
    }
    // The first suggestion is preselected, so pressing Enter straight away replaces the word with
    // it. Without suggestions the replacement edit starts empty.
    m_nListSel = m_listItems.empty() ? -1 : 0;
    if (m_nListSel == 0) {
        m_strSelected = m_listItems[0];
        SetReplacementEdit(m_pSuggestions[0]);
    }
    LoadPosition(kTessalySection, "Suggestion X", "Suggestion Y", geometry);
    // Cleared last: OnMoved ignores moves until now, so placing the window cannot overwrite the
    // saved position before it is read.
    m_bInitializing = 0;
}

// Goes through OnReplacementEdited so that text set by the program has the same effect on the
// default button as text typed by the user.
void CCorrectSpellingPrompt::SetReplacementEdit(const CString& text) {
    CEditState edit;
    edit.SetText(text);
    OnReplacementEdited(edit);
}

void CCorrectSpellingPrompt::OnReplacementEdited(const CEditState& edit) {
    m_editReplacement = edit;
    m_bReplaceIsDefault = 1;  // Replace becomes the default button, Skip a plain one
}

void CCorrectSpellingPrompt::OnSuggestionSelected(int nIndex) {
    // An index outside the list, such as -1 for no selection, also clears the replacement text, so
    // a previously chosen word does not linger there.
    if (nIndex < 0 || nIndex >= m_nSuggestions) {
        m_nListSel = -1;
        m_strSelected.Empty();
        SetReplacementEdit("");
        return;
    }
    m_nListSel = nIndex;
    m_strSelected = m_listItems[nIndex];
    SetReplacementEdit(m_pSuggestions[nIndex]);
}

// Selects and replaces in one step: 3 picks index 2, copies that suggestion into the replacement
// edit and then presses Replace. The order matters, because Replace takes whatever the edit holds.
void CCorrectSpellingPrompt::OnNumberButton(int n) {
    if (n < 1 || n > 9 || n > m_nSuggestions) return;  // no suggestion of that number
    OnSuggestionSelected(n - 1);
    OnButton(ctlReplace);
}

// Lexicon changes are barred until SetNoLexiconChanges(FALSE) is called, so Add and Ignore start
// out disabled. Remember needs SetAllowRemember in the same way.
BOOL CCorrectSpellingPrompt::IsEnabled(Control control) const {
    switch (control) {
    case ctlAdd:
    case ctlIgnore:
        return !m_bNoLexiconChanges;
    case ctlRemember:
        return m_bAllowRemember != 0;
    default:
        return TRUE;
    }
}

// Lexicons and Remember leave the prompt running; the other controls end it, through Choose or
// OnCancel.
void CCorrectSpellingPrompt::OnButton(Control control) {
    if (!IsEnabled(control) || !m_bRunning) return;
    switch (control) {
    case ctlReplace: Choose(actionReplace); break;
    case ctlIgnore: Choose(actionIgnore); break;
    case ctlAdd:
        if (!m_bNoLexiconChanges) Choose(actionAdd);
        break;
    case ctlSkip: Choose(actionSkip); break;
    case ctlReplaceAll: Choose(actionReplaceAll); break;
    case ctlLexicons:
        // Uses this prompt's window as the parent of the lexicon editor. Without a checker the
        // click has no effect.
        if (m_pChecker) m_pChecker->EditLexicons(m_pWnd);
        break;
    case ctlRemember:
        m_bRememberPosition = m_bRememberPosition ? 0 : 1;
        break;
    case ctlQuit: OnCancel(); break;
    }
}

void CCorrectSpellingPrompt::Choose(int nAction) {
    m_nAction = nAction;
    // Tells OnOK that a button has already picked the action; otherwise it would replace that
    // choice with the default button's action.
    m_bEnterDecides = 0;
    OnOK();
}

void CCorrectSpellingPrompt::OnEnter() {
    if (m_bRunning) OnOK();
}

void CCorrectSpellingPrompt::OnOK() {
    if (m_bEnterDecides) m_nAction = m_bReplaceIsDefault ? actionReplace : actionSkip;
    // Captured for every action, Skip and Ignore included, so GetReplacement alone does not mean
    // that a replacement was asked for.
    m_strReplacement = m_editReplacement.text;
    End(kEndChoice);
}

void CCorrectSpellingPrompt::OnCancel() {
    // Leaves the action as it was, and that starts as actionReplace. Callers must therefore test
    // the end code for kEndQuit before they look at GetAction.
    if (m_bRunning) End(kEndQuit);
}

BOOL CCorrectSpellingPrompt::OnReplacementKey(UINT nKey, BOOL bCtrl) {
    CEditState& e = m_editReplacement;
    const int len = e.text.GetLength();
    // The selection may run backwards or reach past the text, so both ends are ordered and
    // clamped. A selection from 5 to 2 in a four-letter word becomes 2 to 4.
    const int start = std::clamp(std::min(e.nSelStart, e.nSelEnd), 0, len);
    const int end = std::clamp(std::max(e.nSelStart, e.nSelEnd), 0, len);
    if (nKey == VK_BACK && !bCtrl && start != end) {
        CEditState next;
        next.SetText(e.text.Left(len - 1));
        OnReplacementEdited(next);
        return TRUE;
    }
    if (bCtrl && (nKey == 'S' || nKey == 's')) {
        CString ch = m_pickSpecialChar ? m_pickSpecialChar() : CString();
        // A cancelled pick, or no picker at all, changes nothing, yet the key still counts as
        // handled and is not passed on to the edit.
        if (ch.IsEmpty()) return TRUE;
        CEditState next;
        if (start != end) {
            next.text = e.text.Left(start) + ch + e.text.Mid(end);
        } else {
            next.text = e.text.Left(start) + ch + e.text.Mid(start + 1);
        }
        next.nSelStart = next.nSelEnd = start + 1;
        OnReplacementEdited(next);
        return TRUE;
    }
    return FALSE;
}

BOOL CCorrectSpellingPrompt::OnMnemonic(char ch) {
    if (!m_bRunning) return FALSE;
    if (ch >= '1' && ch <= '9') {
        // A digit without a suggestion is reported as unhandled: with three suggestions, '3' is
        // taken and '4' is not.
        if (ch - '0' > m_nSuggestions) return FALSE;
        OnNumberButton(ch - '0');
        return TRUE;
    }
    Control control;
    switch (AfxAsciiLower(ch)) {
    case 's': control = ctlSkip; break;
    case 'r': control = ctlReplace; break;
    case 'p': control = ctlRemember; break;  // "Remember &Position"
    case 'i': control = ctlIgnore; break;
    case 'a': control = ctlAdd; break;
    case 'l': control = ctlLexicons; break;
    case 'q': control = ctlQuit; break;
    default: return FALSE;
    }
    // Checked here as well as in OnButton, because the caller must learn that a disabled control
    // did not take the key.
    if (!IsEnabled(control)) return FALSE;
    OnButton(control);
    return TRUE;
}

void CCorrectSpellingPrompt::OnMoved(int x, int y) {
    if (m_bInitializing) return;
    CAppProfile* profile = AfxGetAppProfile();
    profile->WriteProfileInt(kTessalySection, "Suggestion X", x);
    profile->WriteProfileInt(kTessalySection, "Suggestion Y", y);
}

// ---- Correct Spacing -------------------------------------------------------------------------------

void CCorrectSpacingPrompt::OnInitDialog(const CPromptGeometry& geometry) {
    // Spaces become '#' so that they can be seen and counted: "a  b" shows as "a##b".
    m_strOldEdit = ToDisplay(m_strOld);
    m_editNew.SetText(ToDisplay(m_strNew));
    LoadPosition(kTessalySection, "Spacing X", "Spacing Y", geometry);
    m_bInitializing = 0;
}

void CCorrectSpacingPrompt::OnNewSpacingUpdated(const CEditState& edit) {
    if (m_bInUpdate) return;
    m_bInUpdate = 1;
    m_editNew.text = ToDisplay(edit.text);
    // The selection can be copied as it is, because swapping a space for '#' keeps the text's
    // length and every offset in it.
    m_editNew.nSelStart = edit.nSelStart;
    m_editNew.nSelEnd = edit.nSelEnd;
    m_bInUpdate = 0;
}

BOOL CCorrectSpacingPrompt::OnNewSpacingKey(UINT nKey, BOOL bCtrl) {
    CEditState& e = m_editNew;
    if (nKey != VK_BACK || bCtrl || e.nSelStart == e.nSelEnd) return FALSE;
    CEditState next;
    next.SetText(e.text.Left(e.text.GetLength() - 1));
    OnNewSpacingUpdated(next);
    return TRUE;
}

// The one ending that turns '#' back into spaces, including any the user typed. After Skip or
// Quit, GetNewSpacing still holds the displayed form.
void CCorrectSpacingPrompt::OnReplace() {
    if (!m_bRunning) return;
    m_strOld = FromDisplay(m_strOldEdit);
    m_strNew = FromDisplay(m_editNew.text);
    End(kEndReplace);
}

void CCorrectSpacingPrompt::OnSkip() {
    if (!m_bRunning) return;
    m_strNew = m_editNew.text;  // in display form
    End(kEndSkip);
}

void CCorrectSpacingPrompt::OnCancel() {
    if (!m_bRunning) return;
    m_strNew = m_editNew.text;
    End(kEndQuit);
}

BOOL CCorrectSpacingPrompt::OnMnemonic(char ch) {
    if (!m_bRunning) return FALSE;
    switch (AfxAsciiLower(ch)) {
    case 's': OnSkip(); return TRUE;
    case 'r': OnReplace(); return TRUE;
    case 'q': OnCancel(); return TRUE;
    default: return FALSE;
    }
}

void CCorrectSpacingPrompt::OnMoved(int x, int y) {
    if (m_bInitializing) return;
    CAppProfile* profile = AfxGetAppProfile();
    profile->WriteProfileInt(kTessalySection, "Spacing X", x);
    profile->WriteProfileInt(kTessalySection, "Spacing Y", y);
}

// ---- Insert Punctuation ----------------------------------------------------------------------------

CString CPunctuationPrompt::MarkText(Mark mark) {
    switch (mark) {
    case markPeriod: return ".";
    case markQuestion: return "?";
    case markDash: return "^-- ";
    case markColon: return ":";
    case markExclamation: return "!";
    }
    return "";
}

void CPunctuationPrompt::OnInitDialog(const CPromptGeometry& geometry) {
    // The edit works on a copy, so the text given to SetText survives a Skip or Quit; OnDefault
    // copies the edit back and OnMark puts a mark in its place.
    m_strEdit = m_strText;
    LoadPosition(kPunctuationSection, "Left", "Top", geometry);
    // Until a window reports where it is, the saved place is kept.
    m_nLeft = m_nStartX;
    m_nTop = m_nStartY;
}

// The shared way out for all endings. Unlike the other two prompts, this one saves its position
// once here instead of on each move. The running check keeps a second call from saving again or
// changing the end code.
void CPunctuationPrompt::Finish(int nCode) {
    if (!m_bRunning) return;
    CAppProfile* profile = AfxGetAppProfile();
    profile->WriteProfileInt(kPunctuationSection, "Left", m_nLeft);
    profile->WriteProfileInt(kPunctuationSection, "Top", m_nTop);
    End(nCode);
}

void CPunctuationPrompt::OnMark(Mark mark) {
    if (!m_bRunning) return;
    m_strText = MarkText(mark);
    Finish(kEndChosen);
}

// Works on key codes without the Shift state, so '1' and '!' both give the exclamation mark, and
// ';' and ':' both give the colon.
void CPunctuationPrompt::OnKeyUp(UINT nKey) {
    switch (nKey) {
    case '1': OnMark(markExclamation); break;
    case VK_OEM_1: OnMark(markColon); break;
    case VK_OEM_MINUS: OnMark(markDash); break;
    case VK_OEM_PERIOD: OnMark(markPeriod); break;
    case VK_OEM_2: OnMark(markQuestion); break;
    default: break;
    }
}

void CPunctuationPrompt::OnDefault() {
    if (!m_bRunning) return;
    m_strText = m_strEdit;
    Finish(kEndChosen);
}

void CPunctuationPrompt::OnSkip() { Finish(kEndSkip); }
void CPunctuationPrompt::OnCancel() { Finish(kEndQuit); }

BOOL CPunctuationPrompt::OnMnemonic(char ch) {
    if (!m_bRunning) return FALSE;
    switch (AfxAsciiLower(ch)) {
    case 's': OnSkip(); return TRUE;
    case 'd': OnDefault(); return TRUE;
    case 'q': OnCancel(); return TRUE;
    default: return FALSE;
    }
}

// ---- Lexicons ---------------------------------------------------------------------------------------

const char* const CLexiconEditor::kActionNames[6] = {
    "Auto change using corrected case",         "Auto change using original case",
    "Conditionally change using corrected case", "Conditionally change using original case",
    "Ignore",                                   "Exclude"};
// Runs parallel to kActionNames: one index selects both the shown name and the letter given to the
// engine. Case matters, as 'a' is index 0 and 'A' index 1, so both arrays must be reordered
// together.
const char CLexiconEditor::kActionLetters[6] = {'a', 'A', 'c', 'C', 'i', 'e'};

// Copies the ids and names, so the caller's arrays need not outlive the call, but each must hold
// kLexicons entries.
CLexiconEditor::CLexiconEditor(short nSessionId, const short lexIds[kLexicons], const CString names[kLexicons], CWnd* pParent)
    : m_nSessionId(nSessionId), m_pParent(pParent) {
    for (int i = 0; i < kLexicons; ++i) {
        m_lexIds[i] = lexIds[i];
        m_names[i] = names[i];
    }
}

int CLexiconEditor::ActionIndexOf(int nAction) {
    for (int i = 0; i < 6; ++i)
        if (kActionLetters[i] == nAction) return i;
    return 0;  // any other action shows as the first
}

short CLexiconEditor::CurrentLexicon() const {
    // With no valid selection this gives -1 instead of reading outside the array.
    return m_nLexSel >= 0 && m_nLexSel < kLexicons ? m_lexIds[m_nLexSel] : -1;
}

void CLexiconEditor::OnInitDialog() {
    m_lexiconList.assign(m_names, m_names + kLexicons);
    OnLexiconSelected(0);
}

void CLexiconEditor::OnLexiconSelected(int nIndex) {
    m_nLexSel = nIndex >= 0 && nIndex < kLexicons ? nIndex : -1;
    Fill();
}

// Reloads the word list from the engine and resets the selection and fields that belonged to the
// previous lexicon.
void CLexiconEditor::Fill() {
    CWaitCursor wait;
    m_words.clear();
    m_nWordSel = -1;
    m_strWordText.Empty();
    short lex = CurrentLexicon();
    SSCE_S32 size = 0;
    if (SSCE_GetLexInfo(m_nSessionId, lex, &size, nullptr, nullptr) >= 0 && size > 0) {
        std::vector<char> buf(static_cast<std::size_t>(size) + 1, '\0');
        SSCE_S32 got = SSCE_GetLex(m_nSessionId, lex, buf.data(), size);
        // An error code below zero becomes 0, so the loop does not run and the lexicon shows as
        // empty.
        got = std::clamp<SSCE_S32>(got, 0, size);
        // Entries are separated by zero bytes, and a tab ends the word within an entry. For "teh",
        // tab, "the" and a zero byte, n is 7, "teh" is inserted and the next entry starts 8 bytes
        // on.
        for (SSCE_S32 at = 0; at < got;) {
            const char* entry = buf.data() + at;
            SSCE_S32 n = 0;
            while (at + n < got && entry[n] != '\0') ++n;
            CString text(entry, n);
            int tab = text.Find('\t');
            InsertWord(tab >= 0 ? text.Left(tab) : text);
            at += n + 1;
        }
    }
    if (m_words.empty()) {
        m_strCorrectSpelling.Empty();
        m_nAction = 0;
        m_bAddEnabled = m_bApplyEnabled = m_bDeleteEnabled = FALSE;
        return;
    }
    // Selecting the first word also looks it up, which fills the spelling and action and sets the
    // buttons.
    OnWordSelected(0);
}

int CLexiconEditor::InsertWord(const CString& word) {
    // Finds the place after words that are equal when case is ignored, so the list stays sorted
    // and variants such as "Polish" and "polish" both remain. The returned index is valid until
    // the next insertion or removal.
    auto it = std::upper_bound(m_words.begin(), m_words.end(), word,
                               [](const CString& a, const CString& b) { return a.CompareNoCase(b) < 0; });
    return static_cast<int>(m_words.insert(it, word) - m_words.begin());
}

void CLexiconEditor::OnWordSelected(int nIndex) {
    if (nIndex < 0 || nIndex >= static_cast<int>(m_words.size())) return;
    m_nWordSel = nIndex;
    m_strWordText = m_words[nIndex];
    LookUp(m_strWordText);
}

// Typing selects a listed word only when it matches exactly, case included. The lookup runs either
// way, since the engine decides which buttons apply.
void CLexiconEditor::OnWordEdited(const CString& text) {
    m_strWordText = text;
    m_nWordSel = -1;
    for (std::size_t i = 0; i < m_words.size(); ++i)
        if (m_words[i] == text) m_nWordSel = static_cast<int>(i);
    LookUp(text);
}

// Sets the buttons so that Add and the Apply/Delete pair are never enabled together. It also
// overwrites the correct spelling, so a spelling entered by the user has to be set after the word,
// not before.
void CLexiconEditor::LookUp(const CString& word) {
    char other[64] = {};
    SSCE_S16 action = SSCE_FindLexWord(m_nSessionId, CurrentLexicon(), word, other, sizeof other);
    if (action <= 0) {
        m_strCorrectSpelling.Empty();
        // An unknown word can be added unless it is empty. The action index is left alone, so the
        // last choice carries over to the new entry.
        m_bAddEnabled = !m_strWordText.IsEmpty();
        m_bApplyEnabled = m_bDeleteEnabled = FALSE;
        return;
    }
    m_strCorrectSpelling = other;
    m_nAction = ActionIndexOf(action);
    m_bAddEnabled = FALSE;
    m_bApplyEnabled = m_bDeleteEnabled = TRUE;
}

void CLexiconEditor::OnAdd() {
    if (!m_bAddEnabled) return;
    int index = m_nAction >= 0 && m_nAction < 6 ? m_nAction : 0;
    if (SSCE_AddToLex(m_nSessionId, CurrentLexicon(), m_strWordText, kActionLetters[index], m_strCorrectSpelling) < 0)
        return;
    m_nWordSel = InsertWord(m_strWordText);
    // Reads the new entry back from the engine, which turns Add off and Apply and Delete on.
    LookUp(m_strWordText);
}

// Changes an entry by deleting it and adding it again with the new action and spelling. The old
// form is read first, because after the deletion the engine could no longer supply it for
// restoring.
void CLexiconEditor::OnApply() {
    if (!m_bApplyEnabled) return;
    const short lex = CurrentLexicon();
    char oldOther[SSCE_MAX_WORD_LEN + 1] = {};
    SSCE_S16 oldAction = SSCE_FindLexWord(m_nSessionId, lex, m_strWordText, oldOther, sizeof oldOther);
    if (SSCE_DelFromLex(m_nSessionId, lex, m_strWordText) < 0) return;
    int index = m_nAction >= 0 && m_nAction < 6 ? m_nAction : 0;
    if (SSCE_AddToLex(m_nSessionId, lex, m_strWordText, kActionLetters[index], m_strCorrectSpelling) < 0) {
        // The new form was refused: the entry stays as it was.
        if (oldAction > 0) SSCE_AddToLex(m_nSessionId, lex, m_strWordText, oldAction, oldOther);
        AfxMessageBox("The entry could not be changed.", MB_ICONEXCLAMATION);
    }
    // Runs after success and failure alike, so the fields show what the lexicon now holds.
    LookUp(m_strWordText);
}

void CLexiconEditor::OnDelete() {
    if (!m_bDeleteEnabled) return;
    if (SSCE_DelFromLex(m_nSessionId, CurrentLexicon(), m_strWordText) < 0) return;
    // The selection can be -1 here, so the list is touched only for a valid index.
    if (m_nWordSel >= 0 && m_nWordSel < static_cast<int>(m_words.size()))
        m_words.erase(m_words.begin() + m_nWordSel);
    m_nWordSel = -1;
    // The word stays in the edit and is now unknown, which enables Add and lets the user put it
    // back.
    LookUp(m_strWordText);
}

// ---- Spell Checker Options ------------------------------------------------------------------------

void CSpellOptionsForm::OnInitDialog() {
    m_nSliderMin = 0;
    m_nSliderMax = 100;
    m_nSliderPos = std::clamp(m_nMinSuggestDepth, 0, 100);
}

BOOL CSpellOptionsForm::OnOK(int nSliderPos, const CString& strPage) {
    CString page = strPage;
    page.Trim();
    char* end = nullptr;
    long value = page.IsEmpty() ? 0 : std::strtol(page, &end, 10);
    // The whole trimmed text must be a number: " 7 " passes, while "7a" and "3.5" stop at a
    // leftover character and are refused.
    if (page.IsEmpty() || !end || *end != '\0') {
        AfxMessageBox("Please enter an integer.", MB_ICONEXCLAMATION);
        return FALSE;
    }
    // Also catches numbers too long for a long, because strtol then returns the largest or
    // smallest value.
    if (value < 1 || value > 100) {
        AfxMessageBox("Please enter an integer between 1 and 100.", MB_ICONEXCLAMATION);
        return FALSE;
    }
    // Fields are written only after both checks have passed, so a refused OK leaves the form
    // unchanged.
    m_nSliderPos = std::clamp(nSliderPos, m_nSliderMin, m_nSliderMax);
    m_nMinSuggestDepth = m_nSliderPos;
    m_nStartingPage = static_cast<int>(value);
    return TRUE;
}
