/*
 * Shows the spell checker's prompts, lexicon editor and options as dialogs whose decisions are
 * made elsewhere, in a prompt, editor or form object that each dialog holds by reference. A
 * handler passes what the controls contain to that object, calls the matching method, and then
 * shows the object's new state or closes the window if the prompt has ended. Writing to a control
 * can raise the same notifications as typing, so m_bSyncing marks the dialog's own writes and the
 * change handlers return early while it is set. Layouts are registered during static
 * initialization, before a dialog asks for one by its id. The host at the end runs a prompt either
 * modally or in a message loop of its own, and in both cases takes the result from the prompt, not
 * from the window.
 */
#include "spell/SpellDialogs.h"

#include "widgets/SpecialChars.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QSlider>
#include <QWidget>

#include <functional>

namespace {

// Read-only fields still scroll sideways, so a text longer than the box can be read in full.
constexpr DWORD kReadOnly = ES_READONLY | ES_AUTOHSCROLL;

// Dialog layouts (dialog units), controls in tab order.
const CDialogTemplateRegistration g_spelling(IDD_CORRECT_SPELLING, [] {
    CDialogTemplate t("Correct Spelling", 260, 170);
    t.LText("Current Spelling", -1, 7, 7, 100, 8).Edit(IDC_SPELL_WORD, 7, 17, 170, 14, kReadOnly);
    t.LText("Sugges&tions", -1, 7, 36, 100, 8).ListBox(IDC_SPELL_SUGGESTIONS, 7, 46, 170, 70, LBS_NOTIFY | LBS_USETABSTOPS | WS_VSCROLL);
    t.LText("R&eplacement Spelling", -1, 7, 120, 100, 8).Edit(IDC_SPELL_REPLACEMENT, 7, 130, 170, 14, ES_AUTOHSCROLL);
    // Nine tiny buttons carry the digits as mnemonics: n = 3 gives the text "&3" and the id
    // IDC_SPELL_NUMBER1 + 2. The ids must stay consecutive, because the command range in the
    // message map and OnNumber both calculate with them.
    for (int n = 1; n <= 9; ++n) {
        CString text;
        text.Format("&%d", n);
        t.PushButton(text, IDC_SPELL_NUMBER1 + n - 1, 0, 0, 1, 1);
    }
    t.PushButton("&Skip", IDC_SPELL_SKIP, 190, 7, 62, 14).DefPushButton("&Replace", IDC_SPELL_REPLACE, 190, 25, 62, 14);
    t.PushButton("Re&place All", IDC_SPELL_REPLACE_ALL, 190, 43, 62, 14).PushButton("&Ignore", IDC_SPELL_IGNORE, 190, 61, 62, 14);
    t.PushButton("&Add", IDC_SPELL_ADD, 190, 79, 62, 14).PushButton("&Lexicons", IDC_SPELL_LEXICONS, 190, 97, 62, 14);
    // Quit has the id IDCANCEL, so the button and the Escape key both arrive in OnCancel.
    t.CheckBox("Remember &Position", IDC_SPELL_REMEMBER, 7, 152, 120, 10).PushButton("&Quit", IDCANCEL, 190, 149, 62, 14);
    return t;
}());

const CDialogTemplateRegistration g_spacing(IDD_CORRECT_SPACING, [] {
    CDialogTemplate t("Correct Spacing", 200, 80);
    t.LText("Old Spacing", -1, 7, 7, 60, 8).Edit(IDC_SPACING_OLD, 70, 5, 120, 14, kReadOnly);
    t.LText("&New Spacing", -1, 7, 27, 60, 8).Edit(IDC_SPACING_NEW, 70, 25, 120, 14, ES_AUTOHSCROLL);
    // Skip is the default button here, which agrees with OnOK: pressing Enter leaves the spacing
    // as it was.
    t.DefPushButton("&Skip", IDC_SPACING_SKIP, 7, 55, 55, 14).PushButton("&Replace", IDC_SPACING_REPLACE, 72, 55, 55, 14);
    t.PushButton("&Quit", IDCANCEL, 137, 55, 55, 14);
    return t;
}());

const CDialogTemplateRegistration g_punctuation(IDD_PUNCTUATION, [] {
    CDialogTemplate t("Insert Punctuation", 200, 60);
    t.DefPushButton("&Skip", IDC_PUNC_SKIP, 7, 7, 45, 14).Edit(IDC_PUNC_TEXT, 60, 7, 80, 14, ES_AUTOHSCROLL);
    t.PushButton("&Default", IDC_PUNC_DEFAULT, 148, 7, 45, 14);
    t.PushButton(".", IDC_PUNC_PERIOD, 7, 30, 25, 14).PushButton("?", IDC_PUNC_QUESTION, 37, 30, 25, 14);
    t.PushButton("--", IDC_PUNC_DASH, 67, 30, 25, 14).PushButton(":", IDC_PUNC_COLON, 97, 30, 25, 14);
    t.PushButton("!", IDC_PUNC_EXCLAMATION, 127, 30, 25, 14).PushButton("&Quit", IDCANCEL, 158, 30, 35, 14);
    return t;
}());

const CDialogTemplateRegistration g_lexicons(IDD_LEXICONS, [] {
    CDialogTemplate t("Lexicons", 280, 150);
    t.LText("&Lexicons", -1, 7, 7, 80, 8).ListBox(IDC_LEX_LIST, 7, 17, 80, 120, LBS_NOTIFY | WS_VSCROLL);
    // The combo box sorts its entries, while Show and OnWordChange exchange plain indexes with the
    // editor. The editor therefore has to keep its words in the same order as the control.
    t.LText("&Words", -1, 95, 7, 100, 8).ComboBox(IDC_LEX_WORDS, 95, 17, 110, 90, CBS_SIMPLE | CBS_SORT | CBS_AUTOHSCROLL | WS_VSCROLL);
    t.LText("A&ction", -1, 95, 110, 100, 8).ComboBox(IDC_LEX_ACTION, 95, 120, 178, 80, CBS_DROPDOWNLIST);
    t.LText("Correct &Spelling", -1, 212, 7, 60, 8).Edit(IDC_LEX_CORRECT, 212, 17, 61, 14, ES_AUTOHSCROLL);
    t.PushButton("&Add", IDC_LEX_ADD, 212, 40, 61, 14).PushButton("A&pply", IDC_LEX_APPLY, 212, 58, 61, 14);
    t.PushButton("&Delete", IDC_LEX_DELETE, 212, 76, 61, 14).PushButton("Close", IDCANCEL, 212, 94, 61, 14);
    return t;
}());

// The position in this table is also the check box's offset from IDC_OPT_FIRST and the index given
// to CSpellCheckOptions::Switch. Moving, adding or removing a text means changing Switch and the
// loops over 14 in the same way.
const char* const kOptionTexts[14] = {
    "Ignore &capitalized words", "Ignore &all-caps words", "Ignore words with &numbers", "Ignore words with mi&xed case",
    "Report &doubled words", "Cas&e sensitive", "&Phonetic suggestions", "&Typographical Suggestions",
    "Suggest Sp&lit words", "A&uto correct", "Report &spacing errors", "Report double {&Q}, {A} or {C}",
    "Report missing punctuation starting on page", "Confirmation message on completion"};

const CDialogTemplateRegistration g_options(IDD_SPELL_OPTIONS, [] {
    CDialogTemplate t("Spell Checker Options", 240, 210);
    // Rows are 11 units apart. Row 12, the missing punctuation option, lands at 7 + 12 * 11 = 139,
    // the same height as the page number field below; a change in the order or the spacing has to
    // move that field too.
    for (int i = 0; i < 14; ++i) t.CheckBox(kOptionTexts[i], IDC_OPT_FIRST + i, 7, 7 + i * 11, 180, 10);
    t.Edit(IDC_OPT_PAGE, 190, 139, 25, 12, ES_NUMBER);
    // The group box has only its labels here. The slider between them is not part of the template;
    // OnInitDialog creates it.
    t.GroupBox("Su&ggestion Search Depth", -1, 7, 165, 226, 24);
    t.LText("Fastest", -1, 12, 176, 30, 8).LText("Slowest", -1, 200, 176, 30, 8);
    t.DefPushButton("O&K", IDOK, 120, 192, 50, 14).PushButton("Cancel", IDCANCEL, 180, 192, 50, 14);
    return t;
}());

// Adapts a function to a Qt event filter. When the function returns true the event stops here and
// the widget never sees it; false lets it go on as usual.
class CSpellKeyFilter : public QObject {
public:
    explicit CSpellKeyFilter(std::function<bool(QObject*, QEvent*)> f) : m_f(std::move(f)) {}
    bool eventFilter(QObject* o, QEvent* e) override { return m_f(o, e) || QObject::eventFilter(o, e); }

private:
    std::function<bool(QObject*, QEvent*)> m_f;
};

// Covers the root and all its descendants that exist at the time of the call; a widget created
// later is not watched. Because Qt offers an unaccepted key to the parent widget next, one key
// press can reach the filter more than once with different target objects.
void InstallFilter(QWidget* root, QObject* filter) {
    if (!root) return;
    root->installEventFilter(filter);
    for (QWidget* w : root->findChildren<QWidget*>()) w->installEventFilter(filter);
}

// Hands over sizes only, of the window and of the whole virtual screen, so the window must already
// have its final size when this is called.
CPromptGeometry GeometryOf(CWnd* pWnd) {
    CRect rc;
    pWnd->GetWindowRect(&rc);
    const CRect screen = AfxGetVirtualScreenRect();
    return CPromptGeometry{rc.Width(), rc.Height(), screen.Width(), screen.Height()};
}

// Without a stored start position the window stays where it is. The flags make the zero size and
// the null window order count for nothing, so this is purely a move.
void PlaceAt(CWnd* pWnd, const CSpellPromptBase& prompt) {
    int x = 0, y = 0;
    if (prompt.GetStartPosition(x, y)) pWnd->SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

// If the control is missing or is not an edit field, the result is a default CEditState, not an
// error.
CEditState EditStateOf(CWnd* pEdit) {
    CEditState s;
    if (auto* e = dynamic_cast<CEdit*>(pEdit)) {
        e->GetWindowText(s.text);
        e->GetSel(s.nSelStart, s.nSelEnd);
    }
    return s;
}

// The text is written only when it differs, which spares a needless change notification. The
// selection is set last because replacing the text would move the caret.
void ShowEditState(CWnd* pEdit, const CEditState& s) {
    auto* e = dynamic_cast<CEdit*>(pEdit);
    if (!e) return;
    CString now;
    e->GetWindowText(now);
    if (now != s.text) e->SetWindowText(s.text);
    e->SetSel(s.nSelStart, s.nSelEnd);
}

QWidget* WidgetOf(CWnd* pWnd) { return pWnd ? pWnd->GetWidget() : nullptr; }

void Enable(CWnd* dlg, int id, BOOL bEnable) {
    if (CWnd* p = dlg->GetDlgItem(id)) p->EnableWindow(bEnable);
}

// Ends a prompt's window: a modal one with its end code, a modeless one by hiding it (the host
// destroys it once its wait is over).
void EndPromptWindow(CDialog* dlg, const CSpellPromptBase& prompt) {
    // Handlers call this after each action without checking what the action did; as long as the
    // prompt is running, nothing happens and the window stays open.
    if (prompt.IsRunning()) return;
    if (dlg->IsModal()) dlg->EndDialog(prompt.GetEndCode());
    else dlg->ShowWindow(SW_HIDE);
}

}  // namespace

// ---- Correct Spelling ------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CCorrectSpellingDlg, CDialog)
    ON_LBN_SELCHANGE(IDC_SPELL_SUGGESTIONS, &CCorrectSpellingDlg::OnSelChange)
    ON_EN_CHANGE(IDC_SPELL_REPLACEMENT, &CCorrectSpellingDlg::OnReplacementChange)
    ON_BN_CLICKED(IDC_SPELL_SKIP, &CCorrectSpellingDlg::OnSkip)
    ON_BN_CLICKED(IDC_SPELL_REPLACE, &CCorrectSpellingDlg::OnReplace)
    ON_BN_CLICKED(IDC_SPELL_REPLACE_ALL, &CCorrectSpellingDlg::OnReplaceAll)
    ON_BN_CLICKED(IDC_SPELL_IGNORE, &CCorrectSpellingDlg::OnIgnore)
    ON_BN_CLICKED(IDC_SPELL_ADD, &CCorrectSpellingDlg::OnAdd)
    ON_BN_CLICKED(IDC_SPELL_LEXICONS, &CCorrectSpellingDlg::OnLexicons)
    ON_BN_CLICKED(IDC_SPELL_REMEMBER, &CCorrectSpellingDlg::OnRemember)
    ON_COMMAND_RANGE(IDC_SPELL_NUMBER1, IDC_SPELL_NUMBER1 + 8, &CCorrectSpellingDlg::OnNumber)
END_MESSAGE_MAP()

CCorrectSpellingDlg::CCorrectSpellingDlg(CCorrectSpellingPrompt& prompt, CWnd* pParent)
    : CDialog(IDD_CORRECT_SPELLING, pParent), m_prompt(prompt) {}

// The window is destroyed while this object is still whole. Left to the base class, teardown would
// run after m_filter and the other members are gone, although events raised by it may still need
// them.
CCorrectSpellingDlg::~CCorrectSpellingDlg() {
    if (m_widget) DestroyWindow();
}

// Order matters: the prompt gets its window and character picker before its own OnInitDialog, the
// controls are filled from the prompt only after that, and the event filter goes in last so that
// filling the controls cannot trigger it.
BOOL CCorrectSpellingDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_prompt.SetWindow(this);
    m_prompt.SetSpecialCharPicker([] { return CKRSpecialChars::GetSpecialChar(); });
    m_prompt.OnInitDialog(GeometryOf(this));
    m_bSyncing = TRUE;
    QFont listFont(CCorrectSpellingPrompt::kListFontFace);
    listFont.setPixelSize(CCorrectSpellingPrompt::kListFontHeight);
    listFont.setWeight(QFont::Bold);
    for (int id : {IDC_SPELL_SUGGESTIONS, IDC_SPELL_REPLACEMENT, IDC_SPELL_WORD})
        if (QWidget* w = WidgetOf(GetDlgItem(id))) w->setFont(listFont);
    if (auto* list = dynamic_cast<CListBox*>(GetDlgItem(IDC_SPELL_SUGGESTIONS))) {
        list->SetTabStops(CCorrectSpellingPrompt::kListTabStop);
        for (const CString& item : m_prompt.GetListItems()) list->AddString(item);
        list->SetCurSel(m_prompt.GetListSelection());
    }
    SetDlgItemText(IDC_SPELL_WORD, m_prompt.GetWordEdit());
    // The digit buttons are hidden as soon as the dialog is set up. Alt with a digit is answered
    // by HandleKey instead, which leads to the same prompt call as OnNumber.
    for (int n = 0; n < 9; ++n)
        if (CWnd* b = GetDlgItem(IDC_SPELL_NUMBER1 + n)) b->ShowWindow(SW_HIDE);
    Enable(this, IDC_SPELL_ADD, m_prompt.IsEnabled(CCorrectSpellingPrompt::ctlAdd));
    Enable(this, IDC_SPELL_IGNORE, m_prompt.IsEnabled(CCorrectSpellingPrompt::ctlIgnore));
    Enable(this, IDC_SPELL_REMEMBER, m_prompt.IsEnabled(CCorrectSpellingPrompt::ctlRemember));
    ShowReplacement();
    m_bSyncing = FALSE;
    // Can only come after the prompt's OnInitDialog, which received the window and screen sizes.
    PlaceAt(this, m_prompt);

    // The focus event is passed on after use, since the list still has to take the focus itself.
    // Key presses are swallowed only when HandleKey reports that it dealt with them.
    m_filter = std::make_unique<CSpellKeyFilter>([this](QObject* o, QEvent* e) {
        if (e->type() == QEvent::FocusIn && o == WidgetOf(GetDlgItem(IDC_SPELL_SUGGESTIONS))) {
            OnSelChange();  // the list's focus, like its selection, fills the replacement
            return false;
        }
        if (e->type() != QEvent::KeyPress) return false;
        auto* k = static_cast<QKeyEvent*>(e);
        return HandleKey(o, k->key(), static_cast<int>(k->modifiers())) != FALSE;
    });
    InstallFilter(GetWidget(), m_filter.get());
    return TRUE;
}

// Alt with 1 to 9 works wherever the focus is; the Qt key codes of the digits are consecutive, so
// Key_7 - Key_0 gives 7. Other keys matter only in the replacement field. FALSE leaves the key to
// the edit control, and the text it then changes comes back through OnReplacementChange.
BOOL CCorrectSpellingDlg::HandleKey(QObject* target, int key, int modifiers) {
    if ((modifiers & Qt::AltModifier) && key >= Qt::Key_1 && key <= Qt::Key_9) {
        m_prompt.OnNumberButton(key - Qt::Key_0);
        FinishIfEnded();
        return TRUE;
    }
    CWnd* edit = GetDlgItem(IDC_SPELL_REPLACEMENT);
    if (!edit || target != edit->GetWidget()) return FALSE;
    const BOOL ctrl = (modifiers & Qt::ControlModifier) != 0;
    // An S without Ctrl also gets as far as the prompt, which decides from the ctrl flag whether
    // the key is its own. All keys other than Backspace and S go straight to the control.
    UINT vk = key == Qt::Key_Backspace ? VK_BACK : key == Qt::Key_S ? 'S' : 0;
    if (!vk) return FALSE;
    // The prompt edits its own copy of the text, so it needs the current text and caret before it
    // handles the key; otherwise ShowReplacement would put back an older state.
    m_prompt.OnReplacementEdited(EditStateOf(edit));
    if (!m_prompt.OnReplacementKey(vk, ctrl)) return FALSE;
    ShowReplacement();
    return TRUE;
}

// Restores the previous m_bSyncing instead of clearing it, because OnInitDialog calls this in the
// middle of its own guarded section.
void CCorrectSpellingDlg::ShowReplacement() {
    const BOOL was = m_bSyncing;
    m_bSyncing = TRUE;
    ShowEditState(GetDlgItem(IDC_SPELL_REPLACEMENT), m_prompt.GetReplacementEdit());
    SetDefID(m_prompt.IsDefault(CCorrectSpellingPrompt::ctlReplace) ? IDC_SPELL_REPLACE : IDC_SPELL_SKIP);
    m_bSyncing = was;
}

void CCorrectSpellingDlg::OnSelChange() {
    if (m_bSyncing) return;
    auto* list = dynamic_cast<CListBox*>(GetDlgItem(IDC_SPELL_SUGGESTIONS));
    // A list without a selection, or no list at all, is passed on as -1.
    m_prompt.OnSuggestionSelected(list ? list->GetCurSel() : -1);
    ShowReplacement();
}

// The text is read but not written back, so typing does not disturb the caret. Once the user has
// edited the replacement, Enter means Replace.
void CCorrectSpellingDlg::OnReplacementChange() {
    if (m_bSyncing) return;
    m_prompt.OnReplacementEdited(EditStateOf(GetDlgItem(IDC_SPELL_REPLACEMENT)));
    SetDefID(IDC_SPELL_REPLACE);
}

void CCorrectSpellingDlg::OnNumber(UINT nID) {
    // Turns the id back into a number from 1 to 9: IDC_SPELL_NUMBER1 + 4 gives 5.
    m_prompt.OnNumberButton(static_cast<int>(nID - IDC_SPELL_NUMBER1) + 1);
    FinishIfEnded();
}

// The replacement text is handed over before the button, so that the prompt acts on what is on
// screen at that moment. The prompt owns the Remember Position tick, and the check box is set to
// match it after the press.
void CCorrectSpellingDlg::Press(CCorrectSpellingPrompt::Control control) {
    m_prompt.OnReplacementEdited(EditStateOf(GetDlgItem(IDC_SPELL_REPLACEMENT)));
    m_prompt.OnButton(control);
    if (control == CCorrectSpellingPrompt::ctlRemember)
        CheckDlgButton(IDC_SPELL_REMEMBER, m_prompt.IsRememberTicked() ? BST_CHECKED : BST_UNCHECKED);
    FinishIfEnded();
}

// The base class is not called, because it would close the dialog with IDOK and pass the prompt
// by. The prompt decides what Enter means, and the window closes only if that ended it.
void CCorrectSpellingDlg::OnOK() {
    m_prompt.OnReplacementEdited(EditStateOf(GetDlgItem(IDC_SPELL_REPLACEMENT)));
    m_prompt.OnEnter();
    FinishIfEnded();
}

void CCorrectSpellingDlg::OnCancel() {
    m_prompt.OnCancel();
    FinishIfEnded();
}

void CCorrectSpellingDlg::OnMove(int x, int y) { m_prompt.OnMoved(x, y); }
void CCorrectSpellingDlg::FinishIfEnded() { EndPromptWindow(this, m_prompt); }

// ---- Correct Spacing -------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CCorrectSpacingDlg, CDialog)
    ON_EN_CHANGE(IDC_SPACING_NEW, &CCorrectSpacingDlg::OnNewSpacingChange)
    ON_BN_CLICKED(IDC_SPACING_REPLACE, &CCorrectSpacingDlg::OnReplace)
    ON_BN_CLICKED(IDC_SPACING_SKIP, &CCorrectSpacingDlg::OnSkip)
END_MESSAGE_MAP()

CCorrectSpacingDlg::CCorrectSpacingDlg(CCorrectSpacingPrompt& prompt, CWnd* pParent)
    : CDialog(IDD_CORRECT_SPACING, pParent), m_prompt(prompt) {}

CCorrectSpacingDlg::~CCorrectSpacingDlg() {
    if (m_widget) DestroyWindow();
}

BOOL CCorrectSpacingDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_prompt.OnInitDialog(GeometryOf(this));
    m_bSyncing = TRUE;
    SetDlgItemText(IDC_SPACING_OLD, m_prompt.GetOldEdit());
    ShowNew();
    m_bSyncing = FALSE;
    PlaceAt(this, m_prompt);
    m_filter = std::make_unique<CSpellKeyFilter>([this](QObject* o, QEvent* e) {
        if (e->type() != QEvent::KeyPress) return false;
        auto* k = static_cast<QKeyEvent*>(e);
        return HandleKey(o, k->key(), static_cast<int>(k->modifiers())) != FALSE;
    });
    InstallFilter(GetWidget(), m_filter.get());
    return TRUE;
}

// Only Backspace in the new spacing field is of interest. The prompt first takes over the current
// text and caret, then either handles the key, after which its result is shown, or declines it and
// the control deletes in its own way.
BOOL CCorrectSpacingDlg::HandleKey(QObject* target, int key, int modifiers) {
    CWnd* edit = GetDlgItem(IDC_SPACING_NEW);
    if (!edit || target != edit->GetWidget() || key != Qt::Key_Backspace) return FALSE;
    m_bSyncing = TRUE;
    m_prompt.OnNewSpacingUpdated(EditStateOf(edit));
    m_bSyncing = FALSE;
    if (!m_prompt.OnNewSpacingKey(VK_BACK, (modifiers & Qt::ControlModifier) != 0)) return FALSE;
    ShowNew();
    return TRUE;
}

void CCorrectSpacingDlg::ShowNew() {
    const BOOL was = m_bSyncing;
    m_bSyncing = TRUE;
    ShowEditState(GetDlgItem(IDC_SPACING_NEW), m_prompt.GetNewEdit());
    m_bSyncing = was;
}

// Unlike in the spelling dialog, the prompt's version is written back after each change, so the
// field shows the spacing as the prompt holds it. ShowNew sets m_bSyncing, which keeps that write
// from calling this handler again.
void CCorrectSpacingDlg::OnNewSpacingChange() {
    if (m_bSyncing) return;
    m_prompt.OnNewSpacingUpdated(EditStateOf(GetDlgItem(IDC_SPACING_NEW)));
    ShowNew();
}

// Does not read the field: the prompt already has its content, because OnNewSpacingChange passed
// on each edit.
void CCorrectSpacingDlg::OnReplace() {
    m_prompt.OnReplace();
    FinishIfEnded();
}

void CCorrectSpacingDlg::OnSkip() {
    m_prompt.OnSkip();
    FinishIfEnded();
}

void CCorrectSpacingDlg::OnOK() { OnSkip(); }

void CCorrectSpacingDlg::OnCancel() {
    m_prompt.OnCancel();
    FinishIfEnded();
}

void CCorrectSpacingDlg::OnMove(int x, int y) { m_prompt.OnMoved(x, y); }
void CCorrectSpacingDlg::FinishIfEnded() { EndPromptWindow(this, m_prompt); }

// ---- Insert Punctuation ----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CPunctuationDlg, CDialog)
    ON_BN_CLICKED(IDC_PUNC_PERIOD, &CPunctuationDlg::OnPeriod)
    ON_BN_CLICKED(IDC_PUNC_QUESTION, &CPunctuationDlg::OnQuestion)
    ON_BN_CLICKED(IDC_PUNC_DASH, &CPunctuationDlg::OnDash)
    ON_BN_CLICKED(IDC_PUNC_COLON, &CPunctuationDlg::OnColon)
    ON_BN_CLICKED(IDC_PUNC_EXCLAMATION, &CPunctuationDlg::OnExclamation)
    ON_BN_CLICKED(IDC_PUNC_DEFAULT, &CPunctuationDlg::OnDefault)
    ON_BN_CLICKED(IDC_PUNC_SKIP, &CPunctuationDlg::OnSkip)
END_MESSAGE_MAP()

CPunctuationDlg::CPunctuationDlg(CPunctuationPrompt& prompt, CWnd* pParent)
    : CDialog(IDD_PUNCTUATION, pParent), m_prompt(prompt) {}

CPunctuationDlg::~CPunctuationDlg() {
    if (m_widget) DestroyWindow();
}

// Centring comes first and serves as the fallback, since PlaceAt moves the window only if the
// prompt has a start position. The place finally reached is then reported, so the prompt knows it
// even if the user never moves the window.
BOOL CPunctuationDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    CenterWindow();
    m_prompt.OnInitDialog(GeometryOf(this));
    SetDlgItemText(IDC_PUNC_TEXT, m_prompt.GetEditText());
    PlaceAt(this, m_prompt);
    CRect rc;
    GetWindowRect(&rc);
    m_prompt.OnMoved(rc.left, rc.top);
    m_filter = std::make_unique<CSpellKeyFilter>([this](QObject*, QEvent* e) {
        if (e->type() != QEvent::KeyRelease) return false;
        return HandleKeyUp(static_cast<QKeyEvent*>(e)->key()) != FALSE;
    });
    InstallFilter(GetWidget(), m_filter.get());
    return TRUE;
}

// Qt names a key by the character it produces, while the prompt expects one code for each physical
// key, so both characters of a key share a case. Shift with the semicolon key arrives as Key_Colon
// and becomes VK_OEM_1, as does Key_Semicolon. It therefore makes no difference whether Shift is
// let go before or after the key itself.
BOOL CPunctuationDlg::HandleKeyUp(int key) {
    UINT vk = 0;
    switch (key) {
    case Qt::Key_1: case Qt::Key_Exclam: vk = '1'; break;
    case Qt::Key_Semicolon: case Qt::Key_Colon: vk = VK_OEM_1; break;
    case Qt::Key_Minus: case Qt::Key_Underscore: vk = VK_OEM_MINUS; break;
    case Qt::Key_Period: case Qt::Key_Greater: vk = VK_OEM_PERIOD; break;
    case Qt::Key_Slash: case Qt::Key_Question: vk = VK_OEM_2; break;
    default: return FALSE;
    }
    m_prompt.OnKeyUp(vk);
    FinishIfEnded();
    return TRUE;
}

void CPunctuationDlg::Mark(CPunctuationPrompt::Mark mark) {
    m_prompt.OnMark(mark);
    FinishIfEnded();
}

// Default uses the text in the field, which the user may have changed. This dialog has no change
// handler for it, so the text must be fetched before the prompt acts.
void CPunctuationDlg::OnDefault() {
    CString text;
    GetDlgItemText(IDC_PUNC_TEXT, text);
    m_prompt.SetEditText(text);
    m_prompt.OnDefault();
    FinishIfEnded();
}

void CPunctuationDlg::OnSkip() {
    m_prompt.OnSkip();
    FinishIfEnded();
}

void CPunctuationDlg::OnOK() { OnSkip(); }

void CPunctuationDlg::OnCancel() {
    m_prompt.OnCancel();
    FinishIfEnded();
}

void CPunctuationDlg::OnMove(int x, int y) { m_prompt.OnMoved(x, y); }
void CPunctuationDlg::FinishIfEnded() { EndPromptWindow(this, m_prompt); }

// ---- Lexicons --------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CLexiconDlg, CDialog)
    ON_LBN_SELCHANGE(IDC_LEX_LIST, &CLexiconDlg::OnLexiconChange)
    ON_CBN_SELCHANGE(IDC_LEX_WORDS, &CLexiconDlg::OnWordChange)
    ON_CBN_EDITCHANGE(IDC_LEX_WORDS, &CLexiconDlg::OnWordEdit)
    ON_BN_CLICKED(IDC_LEX_ADD, &CLexiconDlg::OnAdd)
    ON_BN_CLICKED(IDC_LEX_APPLY, &CLexiconDlg::OnApply)
    ON_BN_CLICKED(IDC_LEX_DELETE, &CLexiconDlg::OnDelete)
END_MESSAGE_MAP()

CLexiconDlg::CLexiconDlg(CLexiconEditor& editor, CWnd* pParent) : CDialog(IDD_LEXICONS, pParent), m_editor(editor) {}

// Lexicon names and actions are filled in once here; everything that depends on the selection is
// left to Show. The flag is cleared before that call because Show sets and clears it itself.
BOOL CLexiconDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_editor.OnInitDialog();
    m_bSyncing = TRUE;
    if (auto* list = dynamic_cast<CListBox*>(GetDlgItem(IDC_LEX_LIST)))
        for (const CString& name : m_editor.GetLexiconList()) list->AddString(name);
    if (auto* action = dynamic_cast<CComboBox*>(GetDlgItem(IDC_LEX_ACTION)))
        for (const char* name : CLexiconEditor::kActionNames) action->AddString(name);
    m_bSyncing = FALSE;
    Show();
    return TRUE;
}

// Rebuilds the dialog from the editor's state after each action. It ends by clearing m_bSyncing
// outright, so code that calls it from within a guarded section would lose its guard.
void CLexiconDlg::Show() {
    m_bSyncing = TRUE;
    if (auto* list = dynamic_cast<CListBox*>(GetDlgItem(IDC_LEX_LIST))) list->SetCurSel(m_editor.GetLexiconSelection());
    if (auto* words = dynamic_cast<CComboBox*>(GetDlgItem(IDC_LEX_WORDS))) {
        words->ResetContent();
        for (const CString& w : m_editor.GetWords()) words->AddString(w);
        // Selecting an entry also puts that word in the edit part of the combo box. The editor's
        // own text is therefore applied afterwards, and only where it differs, so that a
        // half-typed word survives the rebuilding of the list.
        if (m_editor.GetWordSelection() >= 0) words->SetCurSel(m_editor.GetWordSelection());
        CString text;
        words->GetWindowText(text);
        if (text != m_editor.GetWordText()) words->SetWindowText(m_editor.GetWordText());
    }
    if (auto* action = dynamic_cast<CComboBox*>(GetDlgItem(IDC_LEX_ACTION))) action->SetCurSel(m_editor.GetActionIndex());
    SetDlgItemText(IDC_LEX_CORRECT, m_editor.GetCorrectSpelling());
    Enable(this, IDC_LEX_ADD, m_editor.IsAddEnabled());
    Enable(this, IDC_LEX_APPLY, m_editor.IsApplyEnabled());
    Enable(this, IDC_LEX_DELETE, m_editor.IsDeleteEnabled());
    m_bSyncing = FALSE;
}

// The action and the correct spelling have no change handlers, so the editor learns of them only
// here. Add, Apply and Delete must call this first; Show would otherwise overwrite the user's
// entries with the old values. The word itself is already known through OnWordEdit and
// OnWordChange.
void CLexiconDlg::ReadFields() {
    if (auto* action = dynamic_cast<CComboBox*>(GetDlgItem(IDC_LEX_ACTION))) m_editor.SetActionIndex(action->GetCurSel());
    CString text;
    GetDlgItemText(IDC_LEX_CORRECT, text);
    m_editor.SetCorrectSpelling(text);
}

void CLexiconDlg::OnLexiconChange() {
    if (m_bSyncing) return;
    auto* list = dynamic_cast<CListBox*>(GetDlgItem(IDC_LEX_LIST));
    m_editor.OnLexiconSelected(list ? list->GetCurSel() : -1);
    Show();
}

void CLexiconDlg::OnWordChange() {
    if (m_bSyncing) return;
    auto* words = dynamic_cast<CComboBox*>(GetDlgItem(IDC_LEX_WORDS));
    m_editor.OnWordSelected(words ? words->GetCurSel() : -1);
    Show();
}

// Runs for each edit of the word, so the editor can adjust its selection and buttons while the
// user types.
void CLexiconDlg::OnWordEdit() {
    if (m_bSyncing) return;
    CString text;
    GetDlgItemText(IDC_LEX_WORDS, text);
    m_editor.OnWordEdited(text);
    Show();
}

void CLexiconDlg::OnAdd() {
    ReadFields();
    m_editor.OnAdd();
    Show();
}

void CLexiconDlg::OnApply() {
    ReadFields();
    m_editor.OnApply();
    Show();
}

void CLexiconDlg::OnDelete() {
    ReadFields();
    m_editor.OnDelete();
    Show();
}

// ---- Spell Checker Options ------------------------------------------------------------------------

CSpellCheckOptions::CSpellCheckOptions(CSpellOptionsForm& form, CWnd* pParent)
    : CDialog(IDD_SPELL_OPTIONS, pParent), m_form(form) {}

// Returns a pointer into the form, so one table serves for reading and for writing. The order has
// to match kOptionTexts, and the index is not checked: it must be from 0 to 13.
int* CSpellCheckOptions::Switch(int index) {
    int* const switches[14] = {&m_form.m_bIgnoreCapitalized, &m_form.m_bIgnoreAllCaps, &m_form.m_bIgnoreNumbers,
                               &m_form.m_bIgnoreMixedCase, &m_form.m_bReportDoubled, &m_form.m_bCaseSensitive,
                               &m_form.m_bPhonetic, &m_form.m_bTypographical, &m_form.m_bSplitWords,
                               &m_form.m_bAutoCorrect, &m_form.m_bReportSpacing, &m_form.m_bReportDoubleQorA,
                               &m_form.m_bReportMissingPunc, &m_form.m_bConfirm};
    return switches[index];
}

BOOL CSpellCheckOptions::OnInitDialog() {
    CDialog::OnInitDialog();
    m_form.OnInitDialog();
    for (int i = 0; i < 14; ++i) CheckDlgButton(IDC_OPT_FIRST + i, *Switch(i) ? BST_CHECKED : BST_UNCHECKED);
    SetDlgItemInt(IDC_OPT_PAGE, static_cast<UINT>(m_form.m_nStartingPage));
    // The depth slider between "Fastest" and "Slowest".
    auto* slider = new QSlider(Qt::Horizontal, GetWidget());
    // These are dialog units, converted to pixels by MapDialogRect. The slider fills the gap
    // between "Fastest", which ends at 12 + 30 = 42, and "Slowest", which starts at 200.
    CRect px(45, 174, 195, 186);
    MapDialogRect(&px);
    slider->setGeometry(px.left, px.top, px.Width(), px.Height());
    // OnOK finds the slider by this name. The slider belongs to the dialog's widget, which deletes
    // it along with itself.
    slider->setObjectName("depth");
    // The range must come before the position, because Qt clamps a value to the range in force
    // when it is set.
    slider->setRange(m_form.m_nSliderMin, m_form.m_nSliderMax);
    slider->setValue(m_form.m_nSliderPos);
    slider->show();
    return TRUE;
}

void CSpellCheckOptions::OnOK() {
    auto* slider = GetWidget() ? GetWidget()->findChild<QSlider*>("depth") : nullptr;
    CString page;
    GetDlgItemText(IDC_OPT_PAGE, page);
    // The form checks its own fields, so the ticks have to be stored in it before its OnOK runs.
    // The old values are kept so that a refusal can be undone: the dialog stays open with the
    // user's ticks, the form returns to its earlier switches, and a later Cancel does not leave
    // the refused ones behind.
    const int saved[14] = {*Switch(0), *Switch(1), *Switch(2), *Switch(3), *Switch(4), *Switch(5), *Switch(6),
                           *Switch(7), *Switch(8), *Switch(9), *Switch(10), *Switch(11), *Switch(12), *Switch(13)};
    for (int i = 0; i < 14; ++i) *Switch(i) = IsDlgButtonChecked(IDC_OPT_FIRST + i) == BST_CHECKED ? 1 : 0;
    if (!m_form.OnOK(slider ? slider->value() : m_form.m_nSliderPos, page)) {
        for (int i = 0; i < 14; ++i) *Switch(i) = saved[i];
        if (CWnd* p = GetDlgItem(IDC_OPT_PAGE)) GotoDlgCtrl(p);
        return;
    }
    EndDialog(IDOK);
}

// ---- the host ----------------------------------------------------------------------------------------

namespace {

// Runs one prompt from start to end and returns its end code. The prompt is marked as running
// before the window exists, because handlers and the loop below rely on that state. Whenever the
// window fails or disappears without an answer, the prompt is cancelled, so the caller gets the
// code for Quit.
template <class Dlg, class Prompt>
int RunPrompt(Prompt& prompt, BOOL bModeless) {
    prompt.BeginRun(bModeless);
    Dlg dlg(prompt, nullptr);
    if (!bModeless) {
        // A result of -1 can mean that the window was never created, in which case no handler has
        // ended the prompt. A prompt that did end keeps its answer.
        if (dlg.DoModal() == -1 && prompt.IsRunning()) prompt.OnCancel();
        return prompt.GetEndCode();
    }
    if (!dlg.Create(dlg.GetTemplateID(), nullptr)) {
        prompt.OnCancel();
        return prompt.GetEndCode();
    }
    // The caller waits here, yet other windows stay usable, so other code of the program can run
    // before this returns. Both conditions are tested again after each round of events, since a
    // handler may have ended the prompt or the window may be gone.
    dlg.ShowWindow(SW_SHOW);
    // Let the program go on with its messages while the prompt waits for the user.
    while (prompt.IsRunning() && dlg.GetSafeHwnd()) {
        if (QCoreApplication::closingDown()) {
            prompt.OnCancel();  // the program is quitting: the prompt ends as Quit
            break;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    }
    // Reached with the prompt still running if the window was destroyed from outside.
    if (prompt.IsRunning()) prompt.OnCancel();
    dlg.DestroyWindow();
    return prompt.GetEndCode();
}

}  // namespace

int CSpellDialogHost::RunSpelling(CCorrectSpellingPrompt& prompt, BOOL bModeless) {
    return RunPrompt<CCorrectSpellingDlg>(prompt, bModeless);
}

int CSpellDialogHost::RunSpacing(CCorrectSpacingPrompt& prompt, BOOL bModeless) {
    return RunPrompt<CCorrectSpacingDlg>(prompt, bModeless);
}

int CSpellDialogHost::RunPunctuation(CPunctuationPrompt& prompt, BOOL bModeless) {
    return RunPrompt<CPunctuationDlg>(prompt, bModeless);
}

// Unlike the prompts, the lexicon and options dialogs are always modal and return the dialog's own
// result.
int CSpellDialogHost::RunLexicons(CLexiconEditor& editor) {
    CLexiconDlg dlg(editor, nullptr);
    return static_cast<int>(dlg.DoModal());
}

int CSpellDialogHost::RunOptions(CSpellOptionsForm& form) {
    CSpellCheckOptions dlg(form, nullptr);
    return static_cast<int>(dlg.DoModal());
}

void AfxInstallSpellDialogs() {
    // The host is static because only its address is handed over; it stays valid after this
    // function returns, and a repeated call installs the same object.
    static CSpellDialogHost host;
    AfxSetSpellPromptHost(&host);
}
