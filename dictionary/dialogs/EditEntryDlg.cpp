/*
 * Loads one dictionary record into a dialog and, on OK, writes it back to the same record, adding
 * entries for misstroke outlines on the way. The constructor fills the member strings and flags
 * from the record, and UpdateData carries them to the controls and back. Editing commands
 * therefore pull the text, change m_strTranslation, push it and then set the caret.
 * PreTranslateMessage sees keys before the controls do and hands them to HandleKey, or counts
 * Shift taps for the timer. OnButtonOK runs exchange, spelling, misstroke list and rewrite in that
 * order, and a refusal in one of them leaves the dialog open.
 */
#include "dialogs/EditEntryDlg.h"

#include "WordhoardRes.h"
#include "database/DictRecord.h"
#include "dialogs/EditConflictDlg.h"
#include "dialogs/EntriesList.h"
#include "dialogs/EntryText.h"
#include "dialogs/Misstrokes.h"
#include "dialogs/QuickEntryList.h"
#include "settings/TessalyData.h"
#include "spell/SpellChecker.h"
#include "ui/frame.h"
#include "widgets/SpecialChars.h"

namespace {

// Box n + 1 has the ID at index n. DoDataExchange pairs this array by index with its arrays of
// controls and texts, so the three must keep the same order.
constexpr int kMisstrokeIds[5] = {IDC_AE_SHADOW1, IDC_AE_SHADOW2, IDC_AE_SHADOW3, IDC_AE_SHADOW4, IDC_AE_SHADOW5};

// Ties a check box to its bit in the record's flag word and to the dialog member that holds its
// state. The constructor, DoDataExchange and OnButtonOK all loop over this table, so a flag added
// here is loaded, exchanged and saved without further code; only its check box must also be placed
// in EditEntryTemplate.
struct FlagDef {
    int id;
    unsigned short bit;
    int CEditEntryDlg::*member;
};
const FlagDef kFlags[] = {
    {IDC_AE_PREFIX, CTranFlags::flagPrefix, &CEditEntryDlg::m_bPrefix},
    {IDC_AE_SUFFIX, CTranFlags::flagSuffix, &CEditEntryDlg::m_bSuffix},
    {IDC_AE_CAP_NEXT, CTranFlags::flagCapitalizeNext, &CEditEntryDlg::m_bCapNext},
    {IDC_AE_ATTACH_LETTERS, CTranFlags::flagAttachLetters, &CEditEntryDlg::m_bAttachLetters},
    {IDC_AE_ATTACH_NUMBERS, CTranFlags::flagAttachNumbers, &CEditEntryDlg::m_bAttachNumbers},
    {IDC_AE_DOUBLE_LAST, CTranFlags::flagDoubleLast, &CEditEntryDlg::m_bDoubleLast},
    {IDC_AE_OR_ENDING, CTranFlags::flagOrEnding, &CEditEntryDlg::m_bOrEnding},
    {IDC_AE_PROPER_NAME, CTranFlags::flagProperName, &CEditEntryDlg::m_bProperName},
};

// Builds the dialog's layout in code, in dialog units. The order of the calls matters: it is the
// tab order, and a label's mnemonic moves the focus to the next tab stop after it, so each label
// has to stay directly before its control.
CDialogTemplate EditEntryTemplate() {
    CDialogTemplate t("Edit Entry", 380, 159);
    t.LText("English Tr&anslation", -1, 7, 7, 150, 8);
    t.Edit(IDC_EE_TRANSLATION, 7, 17, 280, 16, WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP);
    t.LText("S&teno", -1, 7, 38, 100, 8);
    t.OleControl(CChordpad::kClassID, IDC_AE_STENO, 7, 48, 200, 28, WS_TABSTOP,
                 {{"MaxStrokes", "21"}, {"BorderStyle", "3"}});
    t.LText("Misstrokes", -1, 7, 81, 100, 8);
    const char* labels[] = {"&1", "&2", "&3", "&4", "&5"};
    // The boxes are 40 wide at a pitch of 44, so they start at x = 7, 51, 95, 139 and 183 with a
    // gap of 4 between them.
    for (int n = 0; n < 5; ++n) {
        t.LText(labels[n], -1, 7 + n * 44, 92, 12, 8);
        t.OleControl(CChordpad::kClassID, kMisstrokeIds[n], 7 + n * 44, 101, 40, 22, WS_TABSTOP,
                     {{"MaxStrokes", "21"}, {"BorderStyle", "3"}});
    }
    t.PushButton("Edit List", IDC_AE_FORMATTING, 293, 17, 80, 14);
    t.PushButton("Spelling [F9]", IDC_AE_SPELLING, 293, 34, 80, 14);
    t.PushButton("&Edit Conflict", IDC_AE_EDIT_CONFLICT, 293, 51, 80, 14);
    t.LText("Last Used", -1, 215, 70, 70, 8);
    t.Edit(IDC_EE_LAST_USED, 215, 80, 72, 12, ES_READONLY | WS_BORDER);
    t.GroupBox("Flags", -1, 226, 96, 147, 56);
    const struct {
        const char* text;
        int id;
    } flags[] = {{"&Prefix", IDC_AE_PREFIX},         {"S&uffix", IDC_AE_SUFFIX},
                 {"&Capitalize Next", IDC_AE_CAP_NEXT}, {"Attach &Letters", IDC_AE_ATTACH_LETTERS},
                 {"Attach &Numbers", IDC_AE_ATTACH_NUMBERS}, {"Dou&ble Last", IDC_AE_DOUBLE_LAST},
                 {"&OR Ending", IDC_AE_OR_ENDING},     {"Proper Na&me", IDC_AE_PROPER_NAME}};
    // Fills two columns of four, top to bottom. Index 5, "Dou&ble Last", gives 5 / 4 = 1 and 5 % 4
    // = 1, so it stands at x = 302, y = 117.
    for (int i = 0; i < 8; ++i) t.CheckBox(flags[i].text, flags[i].id, 231 + (i / 4) * 71, 106 + (i % 4) * 11, 70, 10);
    t.CheckBox("Spell chec&k on OK", IDC_EE_SPELL_ON_OK, 7, 130, 100, 10);
    t.DefPushButton("OK", IDOK, 116, 138, 50, 14);
    t.PushButton("Cancel", IDCANCEL, 171, 138, 50, 14);  // left of the Flags group
    return t;
}
// Registers the template during static initialization under the ID that the constructor passes to
// CDialog.
const CDialogTemplateRegistration g_template(IDD_EDIT_ENTRY, EditEntryTemplate());

// Cuts the folder off a path for the window title, accepting both kinds of slash. For
// "C:\dict\main.mdb" the last slash is at 7 and Mid(8) gives "main.mdb". With no slash both
// searches return -1 and the path comes back whole, so an empty path stays empty.
CString FileNamePart(const CString& path) {
    const int slash = std::max(path.ReverseFind('\\'), path.ReverseFind('/'));
    return slash < 0 ? path : path.Mid(slash + 1);
}

}  // namespace

BEGIN_MESSAGE_MAP(CEditEntryDlg, CDialog)
    ON_BN_CLICKED(IDOK, &CEditEntryDlg::OnButtonOK)
    ON_EN_SETFOCUS(IDC_EE_TRANSLATION, &CEditEntryDlg::OnSetfocusEditTranslation)
    ON_BN_CLICKED(IDC_AE_EDIT_CONFLICT, &CEditEntryDlg::OnBtnEditconflict)
    ON_COMMAND(ID_ENTRY_SPECIAL_CHAR, &CEditEntryDlg::OnSpecialChar)
    ON_COMMAND(ID_ENTRY_COPY, &CEditEntryDlg::OnEditCopy)
    ON_COMMAND(ID_ENTRY_CUT, &CEditEntryDlg::OnEditCut)
    ON_COMMAND(ID_ENTRY_PASTE, &CEditEntryDlg::OnEditPaste)
    ON_BN_CLICKED(IDC_AE_SPELLING, &CEditEntryDlg::OnButtonSpellCheck)
    ON_BN_CLICKED(IDC_AE_FORMATTING, &CEditEntryDlg::OnButtonEditList)
    ON_WM_TIMER()
END_MESSAGE_MAP()

CEditEntryDlg::CEditEntryDlg(CWnd* pParent, CDictRecord* pDict) : CDialog(IDD_EDIT_ENTRY, pParent), m_pDict(pDict) {
    {
        // The inner scope closes the settings object before the dictionary is read. The layout has
        // to be known first, because the outline is turned into display text with it below.
        CTessalyData settings(KEY_READ | KEY_WRITE);
        m_nStenoLayout = settings.GetStenoKeyboardLayout();
    }
    if (!m_pDict) return;
    // The bookmark marks the record being edited, so that OnButtonOK can return to it after adding
    // other entries through the same m_pDict.
    m_varBookmark = m_pDict->GetBookmark();
    // The original outline is kept as a CSteno beside its display text, so that OK can tell
    // whether the outline was changed at all.
    m_OldSteno = m_pDict->GetSteno();
    m_strSteno = m_OldSteno.GetStrDisplay(m_nStenoLayout);
    m_strTranslation = m_pDict->GetEnglish();
    const unsigned short flags = m_pDict->GetFlags().GetUShort();
    // Any non-zero result becomes 1, the checked state that DDX_Check works with.
    for (const FlagDef& f : kFlags) this->*f.member = (flags & f.bit) ? 1 : 0;
    m_strLastUsed = m_pDict->GetDate().Format("%x");
}

CEditEntryDlg::~CEditEntryDlg() = default;

// The base call comes before any work on the controls, because its data exchange is what attaches
// the control members to their windows. The layout and stroke limit can only be set after that.
BOOL CEditEntryDlg::OnInitDialog() {
    const CString path = m_pDict && m_pDict->m_pDatabase ? m_pDict->m_pDatabase->GetName() : CString();
    CDialog::OnInitDialog();
    CChordpad* misstrokes[] = {&m_ctlMisstroke1, &m_ctlMisstroke2, &m_ctlMisstroke3, &m_ctlMisstroke4,
                               &m_ctlMisstroke5};
    m_ctlSteno.SetStenoKeyboardLayout(m_nStenoLayout);
    for (CChordpad* c : misstrokes) c->SetStenoKeyboardLayout(m_nStenoLayout);
    SetWindowText("Edit Entry   [ " + FileNamePart(path) + " ]");
    m_font.CreateFont(-15, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    m_editTranslation.SetFont(&m_font);
    // The template creates these boxes with a limit of 21 strokes; here it drops to one, since
    // DoDataExchange reads each box as a single CStroke.
    for (CChordpad* c : misstrokes) c->SetMaxStrokes(1);
    m_bSpellCheckOnOK = CTessalyData(KEY_READ | KEY_WRITE).GetSpellCheckDictEntry();
    // A second exchange is needed: the one in the base call ran before m_bSpellCheckOnOK was read
    // and before the chordpads had their layout.
    UpdateData(FALSE);
    return TRUE;
}

// Runs in both directions. When saving, it also turns the five misstroke texts into m_Misstrokes,
// so that member is only as fresh as the last UpdateData(TRUE).
void CEditEntryDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_AE_FORMATTING, m_btnList);
    DDX_Control(pDX, IDC_EE_TRANSLATION, m_editTranslation);
    DDX_Text(pDX, IDC_EE_TRANSLATION, m_strTranslation);
    // Has to follow the DDX_Text of the same control, because a failed check puts the focus back
    // on the control exchanged last. With more than 255 characters UpdateData(TRUE) returns FALSE,
    // and OnButtonOK stops there.
    DDV_MaxChars(pDX, m_strTranslation, 255);
    for (const FlagDef& f : kFlags) DDX_Check(pDX, f.id, this->*f.member);
    DDX_Text(pDX, IDC_EE_LAST_USED, m_strLastUsed);
    DDX_OCText(pDX, IDC_AE_STENO, 2, m_strSteno);
    CChordpad* controls[] = {&m_ctlMisstroke1, &m_ctlMisstroke2, &m_ctlMisstroke3, &m_ctlMisstroke4,
                             &m_ctlMisstroke5};
    CString* texts[] = {&m_strMisstroke1, &m_strMisstroke2, &m_strMisstroke3, &m_strMisstroke4, &m_strMisstroke5};
    for (int n = 0; n < 5; ++n) {
        DDX_Control(pDX, kMisstrokeIds[n], *controls[n]);
        DDX_OCText(pDX, kMisstrokeIds[n], 2, *texts[n]);
    }
    DDX_Check(pDX, IDC_EE_SPELL_ON_OK, m_bSpellCheckOnOK);
    DDX_Control(pDX, IDC_AE_STENO, m_ctlSteno);
    if (pDX->m_bSaveAndValidate) {
        m_Misstrokes.Empty();
        // An empty box still appends an empty stroke, so a stroke's position matches its box. With
        // only boxes 1 and 3 filled, the strokes at 0 and 2 hold keys and those at 1, 3 and 4 are
        // empty.
        for (CString* t : texts) {
            CStroke stroke;
            if (!t->IsEmpty()) stroke.SetString(*t, m_nStenoLayout);
            m_Misstrokes.Append(stroke);
        }
    }
}

// Feeds each generated outline to the list that OnButtonOK has put in m_pEntriesList; with no list
// set it does nothing. The list is not on screen yet: Add only collects the lines, and the list
// box is filled from them when the dialog opens.
void CEditEntryDlg::AddMisstrokeEntry(CSteno steno, CSteno misstrokes) {
    if (!m_pEntriesList) return;
    CKREntriesList* list = m_pEntriesList;
    wordhoard::GenerateMisstrokes(steno, misstrokes, m_nStenoLayout, FALSE,
                                  [list](const CString& line) { list->Add(line); });
}

void CEditEntryDlg::OnButtonOK() {
    // One time is taken up front and used for the misstroke entries and the rewritten entry alike,
    // however long the user spends in the dialogs between.
    const CTime32 now = CTime32::GetTickCount();
    if (!UpdateData(TRUE)) return;
    // The check comes before any write because it may replace m_strTranslation, and both the
    // misstroke entries and the rewrite below use that text.
    if (m_bSpellCheckOnOK && !SpellCheck()) return;
    CSteno steno;
    steno.SetString(m_strSteno, m_nStenoLayout);
    unsigned short bits = 0;
    for (const FlagDef& f : kFlags)
        if (this->*f.member) bits |= f.bit;
    const CTranFlags flags(bits);
    BOOL anyMisstroke = FALSE;
    // m_Misstrokes has strokes even when all boxes are blank, so its stroke count says nothing;
    // each stroke has to be looked at.
    for (int i = 0; i < m_Misstrokes.GetStrokeCount(); ++i)
        if (!m_Misstrokes[i].IsEmpty()) anyMisstroke = TRUE;
    if (anyMisstroke) {
        // The keys are counted before anything is generated, so that too large a request is turned
        // down with a message rather than worked through.
        const int keys = wordhoard::CountShadowKeys(steno, m_Misstrokes, FALSE);
        if (keys > wordhoard::kMaxShadowKeys) {
            AfxMessageBox(wordhoard::TooManyShadowKeysMessage(keys), MB_OK);
            return;
        }
        CKREntriesList list(this);
        // The pointer refers to a local object. It is set just for the generation and the modal
        // run and cleared before the results are used, so it does not outlive the list.
        m_pEntriesList = &list;
        {
            // The inner scope ends the wait cursor before the list opens for the user.
            CWaitCursor wait;
            AddMisstrokeEntry(steno, m_Misstrokes);
        }
        const INT_PTR result = list.DoModal();
        m_pEntriesList = nullptr;
        // Cancelling the list returns to this dialog with nothing written, since the first
        // database call comes after this line.
        if (result != IDOK) return;
        CStringArray lines;
        list.GetEntries(lines);
        for (int i = 0; i < lines.GetSize(); ++i) {
            CSteno variant;
            // The list hands back display text, which has to be parsed with the same layout it was
            // generated in.
            variant.SetString(lines[i], m_nStenoLayout);
            m_pDict->AddEntry(variant, m_strTranslation, flags, now, dupKeep, 0, now);
        }
    }
    // The rewrite: a database error (the new outline held by another entry, 3022, or any
    // other) cancels the pending update and is reported; the dialog stays open.
    CWaitCursor wait;
    try {
        // The AddEntry calls above use the same record object, so the edited record is made
        // current again before Edit. The count is read from it here and written back below, so the
        // rewrite keeps it.
        m_pDict->SetBookmark(m_varBookmark);
        const int count = m_pDict->GetTranCount();
        m_pDict->Edit();
        try {
            // The outline is set only when it differs from the one loaded, so a change of
            // translation or flags alone leaves that field untouched.
            if (steno != m_OldSteno) m_pDict->SetSteno(steno);
            m_pDict->SetEnglish(m_strTranslation);
            m_pDict->SetFlags(flags);
            m_pDict->SetDate(now);
            m_pDict->SetTranCount(count);
            m_pDict->Update();
        } catch (...) {
            // The pending edit is cancelled for every kind of exception and then rethrown; the
            // outer handler reports the database ones.
            m_pDict->CancelUpdate();
            throw;
        }
    } catch (const CDaoException& e) {
        CString text;
        if (e.GetErrorCode() == 3022)
            text = "The entry was not changed: the outline " + steno.GetStrDisplay(m_nStenoLayout) +
                   " is already defined in this dictionary.";
        else
            text = "The entry was not changed: " + e.GetErrorMessage();
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    EndDialog(IDOK);
}

// Selects the whole text whenever the box gets the focus. HandleKey relies on this: several of its
// keys act on the whole translation while a selection exists and fall through to normal typing
// otherwise.
void CEditEntryDlg::OnSetfocusEditTranslation() {
    if (m_editTranslation.GetSafeHwnd()) m_editTranslation.SetSel(0, -1);
}

// Returns 1 when the caller may go on and 0 when the user has to return to the text. Text with '{'
// or '~' is passed without a check.
int CEditEntryDlg::SpellCheck() {
    if (m_strTranslation.Find('{') >= 0 || m_strTranslation.Find('~') >= 0) return 1;
    CString word = m_strTranslation;
    // The checker is given blanks in place of '^', on a copy, so the translation itself keeps its
    // carets unless a replacement is chosen.
    word.Replace('^', ' ');
    CSpellChecker checker;
    CString replacement;
    const int result = checker.CheckWord(word, replacement);
    // A clear bit 0 ends the check with success; the message appears only if the checker's confirm
    // setting asks for it.
    if (!(result & 1)) {
        if (checker.GetConfirm()) AfxMessageBox("Spellcheck is complete!", MB_OK);
        return 1;
    }
    switch (checker.ShowSuggestionDlg(word, replacement)) {
    case 0:
        m_strTranslation = replacement;
        UpdateData(FALSE);
        return 1;
    case 1: checker.Ignore(word); return 1;
    case 2: checker.Add(word); return 1;
    default: GotoDlgCtrl(&m_editTranslation); return 0;
    }
}

void CEditEntryDlg::OnButtonSpellCheck() {
    UpdateData(TRUE);
    SpellCheck();
}

// Puts the marker at the selection, pushes the text and sets the caret that InsertAtSelection
// returned. With bFlags the flags follow from where the marker ended up: at the start it sets
// Suffix, at the end Prefix and Capitalize Next. If the marker is the whole text, both tests hold
// and all three are set. Flags are only switched on here, never off.
void CEditEntryDlg::InsertMarker(const char* pszMarker, BOOL bFlags) {
    UpdateData(TRUE);
    int start = 0, end = 0;
    m_editTranslation.GetSel(start, end);
    const CString marker(pszMarker);
    const int caret = wordhoard::InsertAtSelection(m_strTranslation, start, end, marker);
    if (bFlags) {
        if (m_strTranslation.Left(marker.GetLength()) == marker) m_bSuffix = 1;
        if (m_strTranslation.Right(marker.GetLength()) == marker) m_bPrefix = 1, m_bCapNext = 1;
    }
    // This marker puts the whole translation in capitals, not just the inserted part.
    if (marker == "{P BY}") m_strTranslation.MakeUpper();
    UpdateData(FALSE);
    m_editTranslation.SetSel(caret, caret);
}

// The selection is set again after the exchange, because putting new text into an edit control
// drops the old selection.
void CEditEntryDlg::Wrap(const char* pszMarker) {
    UpdateData(TRUE);
    int start = 0, end = 0;
    m_editTranslation.GetSel(start, end);
    wordhoard::WrapSelection(m_strTranslation, start, end, pszMarker);
    UpdateData(FALSE);
    m_editTranslation.SetSel(start, end);
}

// Sets its two flags without looking at the text, unlike InsertMarker, and leaves everything
// selected.
void CEditEntryDlg::MakeColloquy() {
    UpdateData(TRUE);
    wordhoard::MakeColloquyText(m_strTranslation);
    m_bCapNext = 1;
    m_bSuffix = 1;
    UpdateData(FALSE);
    m_editTranslation.SetSel(0, -1);
}

// Carries out the command chosen in the quick entry list; a code it doesn't know is ignored.
void CEditEntryDlg::RunQuickEntry(int nCode) {
    switch (nCode) {
    case qeColloquy: MakeColloquy(); break;
    case qeAnswer: InsertAnswer(); break;
    case qeQuestion: InsertQuestion(); break;
    case qeBy: InsertBy(); break;
    case qeParen: InsertParen(); break;
    case qeBold: MakeBold(); break;
    case qeItalic: MakeItalic(); break;
    case qeUnderline: MakeUnderline(); break;
    case qeSubscript: MakeSubscript(); break;
    case qeSuperscript: MakeSuperscript(); break;
    case qeSpecialChar: OnSpecialChar(); break;
    case qeBookmark: InsertBookmark(); break;
    default: break;
    }
}

void CEditEntryDlg::OnButtonEditList() {
    CKRQuickEntryList list(this);
    if (list.DoModal() == IDOK) RunQuickEntry(list.m_nQuickEntry);
}

void CEditEntryDlg::OnSpecialChar() {
    // The selection is read before GetSpecialChar, since a return of the focus to the box runs
    // OnSetfocusEditTranslation, which selects everything.
    int start = 0, end = 0;
    m_editTranslation.GetSel(start, end);
    const CString chosen = CKRSpecialChars::GetSpecialChar();
    UpdateData(TRUE);
    if (chosen.IsEmpty()) return;
    // The text is read again after the choice, so the earlier positions are held within its
    // present length.
    start = std::min(start, m_strTranslation.GetLength());
    end = std::min(end, m_strTranslation.GetLength());
    // A selection is replaced; without one the character at the caret is overwritten, and at the
    // end of the text the new one is simply added. With "cafe" and the caret at 3, the 'e' gives
    // way and the caret ends at 4.
    if (end > start)
        m_strTranslation.Delete(start, end - start);
    else if (start < m_strTranslation.GetLength())
        m_strTranslation.Delete(start, 1);
    m_strTranslation.Insert(start, chosen);
    UpdateData(FALSE);
    m_editTranslation.SetSel(start + 1, start + 1);
}

void CEditEntryDlg::OnBtnEditconflict() {
    UpdateData(TRUE);
    CEditConflictDlg dlg(nullptr);
    dlg.SetConflict(m_strTranslation);
    if (dlg.DoModal() == IDOK) {
        m_strTranslation = dlg.GetConflict();
        UpdateData(FALSE);
    }
    // The focus is moved first because gaining it selects the whole text; the caret is put at the
    // end afterwards, or that selection would undo it.
    GotoDlgCtrl(&m_editTranslation);
    const int len = m_strTranslation.GetLength();
    m_editTranslation.SetSel(len, len);
}

// The common frame of the three case commands: pull the text, apply the change, push it and
// restore the selection. The change receives the positions by value, so the old selection fits as
// long as the text keeps its length.
template <class F>
void CEditEntryDlg::Recase(F change) {
    UpdateData(TRUE);
    int start = 0, end = 0;
    m_editTranslation.GetSel(start, end);
    change(start, end);
    UpdateData(FALSE);
    m_editTranslation.SetSel(start, end);
}

void CEditEntryDlg::CapFirstLetter() {
    Recase([this](int s, int e) { wordhoard::EditCapFirstLetter(m_strTranslation, s, e); });
}

void CEditEntryDlg::CapFirstLetters() {
    Recase([this](int, int) { wordhoard::EditCapFirstLetters(m_strTranslation); });
}

void CEditEntryDlg::CapAllLetters() {
    Recase([this](int, int) { wordhoard::EditCapAllLetters(m_strTranslation); });
}

// Ends a running count of Shift taps without re-casing. -1 in m_nShiftTimer means that no count is
// running.
void CEditEntryDlg::StopShiftTimer() {
    if (m_nShiftTimer >= 0) KillTimer(static_cast<UINT_PTR>(m_nShiftTimer));
    m_nShiftTimer = -1;
    m_nShiftTaps = 0;
}

// Fires once per count, 500 ms after the first Shift press, and picks the command by the number of
// releases. Down at 0, up at 100, down at 200 and up at 300 counts 2 and capitalizes first
// letters. No release, or more than three, does nothing.
void CEditEntryDlg::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent != kShiftTimerId) {
        CDialog::OnTimer(nIDEvent);
        return;
    }
    // Timer and count are cleared before the command runs, so the next Shift press starts afresh.
    KillTimer(kShiftTimerId);
    m_nShiftTimer = -1;
    const int taps = m_nShiftTaps;
    m_nShiftTaps = 0;
    if (taps == 1) CapFirstLetter();
    else if (taps == 2) CapFirstLetters();
    else if (taps == 3) CapAllLetters();
}

// Changes only the first lowercase vowel, and only in m_strTranslation: the caller must have
// pulled the text before and push it afterwards. Text without such a vowel is left alone.
void CEditEntryDlg::ReplaceVowel(char c) {
    for (int i = 0; i < m_strTranslation.GetLength(); ++i) {
        const char v = m_strTranslation[i];
        if (v == 'a' || v == 'e' || v == 'i' || v == 'o' || v == 'u') {
            m_strTranslation.SetAt(i, c);
            return;
        }
    }
}

// Returns TRUE when the key is used up, and the control then never sees it. It is reached for keys
// going to any control of the dialog, and it pulls the text first, so the branches below work on
// the current m_strTranslation.
BOOL CEditEntryDlg::HandleKey(UINT vk, BOOL shift, BOOL ctrl) {
    int start = 0, end = 0;
    m_editTranslation.GetSel(start, end);
    const BOOL selection = start != end;
    UpdateData(TRUE);
    auto caretToEnd = [this] {
        UpdateData(FALSE);
        const int len = m_strTranslation.GetLength();
        m_editTranslation.SetSel(len, len);
    };
    switch (vk) {
    case VK_RETURN:
        if (shift) {
            if (!selection) return FALSE;
            m_editTranslation.SetSel(0, 0);
            return TRUE;
        }
        // Enter confirms only when nothing is selected. With a selection it just moves the caret
        // to the end, so after the box gains the focus with text in it a second Enter is needed to
        // confirm; Shift+Enter moves the caret to the start.
        if (!selection) {
            OnButtonOK();
            return TRUE;
        }
        m_editTranslation.SetSel(m_strTranslation.GetLength(), m_strTranslation.GetLength());
        return TRUE;
    case VK_BACK:
        // With a selection, Backspace takes off the last character instead of deleting the
        // selected text.
        if (GetFocus() == &m_editTranslation && selection) {
            if (!m_strTranslation.IsEmpty()) m_strTranslation.Delete(m_strTranslation.GetLength() - 1);
            caretToEnd();
            return TRUE;
        }
        return FALSE;
    case VK_SPACE:
        if (shift) {
            m_strTranslation = wordhoard::ReplaceBlanks(m_strTranslation, "");
            caretToEnd();
            return TRUE;
        }
        // The blank is added at the end, where the control itself would have replaced the
        // selection with it.
        if (selection) {
            m_strTranslation += " ";
            caretToEnd();
            return TRUE;
        }
        return FALSE;
    case '6':
        // Tested before Ctrl, so Shift with a selection wins when both are held. Without a
        // selection Shift+6 goes on to the control and types its character.
        if (shift && selection) {
            m_strTranslation = wordhoard::ReplaceBlanks(m_strTranslation, "^");
            caretToEnd();
            return TRUE;
        }
        if (ctrl) {
            CapFirstLetter();
            return TRUE;
        }
        return FALSE;
    case wordhoard::kVkMinus:
        if (selection) {
            m_strTranslation = wordhoard::ReplaceBlanks(m_strTranslation, "-");
            caretToEnd();
            return TRUE;
        }
        return FALSE;
    case VK_F5: OnButtonEditList(); return TRUE;
    case VK_F6: CapFirstLetter(); return TRUE;
    case VK_F7: CapFirstLetters(); return TRUE;
    case VK_F8: CapAllLetters(); return TRUE;
    case VK_F9:
        UpdateData(TRUE);
        SpellCheck();
        return TRUE;
    default: break;
    }
    // Ctrl with 5, 7, 8 and 9 repeats F5, F7, F8 and F9; Ctrl+6 was dealt with above. Other Ctrl
    // keys are offered to the marker table.
    if (!ctrl) return FALSE;
    switch (vk) {
    case '5': OnButtonEditList(); return TRUE;
    case '7': CapFirstLetters(); return TRUE;
    case '8': CapAllLetters(); return TRUE;
    case '9':
        UpdateData(TRUE);
        SpellCheck();
        return TRUE;
    default: return wordhoard::RunMarkerKey(*this, vk);
    }
}

BOOL CEditEntryDlg::PreTranslateMessage(MSG* pMsg) {
    // Keys and clicks of a dialog opened above this one are not this dialog's.
    CWnd* target = CWnd::FromHandle(pMsg->hwnd);
    if (target == nullptr || target->GetTopLevelParent() != this) return CDialog::PreTranslateMessage(pMsg);
    if (pMsg->message == WM_RBUTTONDOWN && m_editTranslation.GetSafeHwnd() &&
        pMsg->hwnd == m_editTranslation.GetSafeHwnd()) {
        CMenu menu;
        menu.CreatePopupMenu();
        menu.AppendMenu(MF_STRING, ID_ENTRY_SPECIAL_CHAR, "&Insert Special Character");
        menu.AppendMenu(MF_SEPARATOR);
        menu.AppendMenu(MF_STRING, ID_ENTRY_CUT, "C&ut");
        menu.AppendMenu(MF_STRING, ID_ENTRY_COPY, "&Copy");
        menu.AppendMenu(MF_STRING, ID_ENTRY_PASTE, "&Paste");
        menu.AppendMenu(MF_SEPARATOR);
        menu.AppendMenu(MF_STRING, ID_ENTRY_SELECT_ALL, "Select &All");
        CRect rc;
        m_editTranslation.GetWindowRect(&rc);
        // The click is in client coordinates and the menu wants screen ones, so the window's
        // corner is added. The casts keep the sign of the 16-bit halves.
        menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, rc.left + static_cast<short>(LOWORD(pMsg->lParam)),
                            rc.top + static_cast<short>(HIWORD(pMsg->lParam)), this);
        return TRUE;
    }
    const UINT vk = static_cast<UINT>(pMsg->wParam);
    // A tap is counted on release, and only while the timer runs.
    if (pMsg->message == WM_KEYUP && vk == VK_SHIFT) {
        if (m_nShiftTimer >= 0) ++m_nShiftTaps;
    } else if (pMsg->message == WM_KEYDOWN && vk == VK_SHIFT) {
        // Holding Shift repeats WM_KEYDOWN, and so does a second tap; neither may restart the
        // timer or clear the count.
        if (m_nShiftTimer < 0) {
            SetTimer(kShiftTimerId, kShiftTimerMs);
            m_nShiftTimer = static_cast<int>(kShiftTimerId);
            m_nShiftTaps = 0;
        }
    } else if (pMsg->message == WM_KEYDOWN) {
        // Another key means Shift was used for typing, so the count is dropped before the key is
        // handled. Otherwise a typed capital would also re-case the text.
        StopShiftTimer();
        if (HandleKey(vk, GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_CONTROL) < 0)) return TRUE;
    }
    return CDialog::PreTranslateMessage(pMsg);
}
