/*
 * Builds the dialogs of the Go to, Search and Replace commands from templates made in code, and
 * moves their values between controls and members. Static registrations tie each template to the
 * dialog id that the matching class passes to its base constructor. When a dialog opens, the base
 * OnInitDialog runs DoDataExchange, which attaches the controls; only then can fonts and keyboard
 * layouts be set. OK runs the exchange again, and the view reads the members after DoModal. The
 * English dialogs share a base class with a context menu and special character entry, and the flag
 * dialogs share one table that links members, boxes and flag bits.
 */
#include "SearchDialogs.h"

#include "ConfirmReplaceDlg.h"
#include "settings/TessalyData.h"
#include "ui/occ.h"
#include "widgets/SpecialChars.h"

#include <algorithm>

namespace {

// For fields that take a whole outline, up to 21 strokes.
const AFX_CONTROL_PROPERTIES kOutline{{"MaxStrokes", "21"}, {"BorderStyle", "3"}};
// For fields of which the commands read only stroke 0, so a second stroke cannot be entered.
const AFX_CONTROL_PROPERTIES kOneStroke{{"MaxStrokes", "1"}, {"BorderStyle", "3"}};

// The Up/Down group at (x, y).
void Direction(CDialogTemplate& t, int x, int y) {
    // WS_GROUP stands on Up alone, which makes the two buttons one group: DDX_Radio then gives 0
    // for Up and 1 for Down. The control a template adds next must carry WS_GROUP itself to close
    // the group.
    t.GroupBox("Direction", -1, x, y, 80, 26)
        .RadioButton("&Up", IDC_SEARCH_UP, x + 6, y + 11, 32, 10, WS_GROUP | WS_TABSTOP)
        .RadioButton("&Down", IDC_SEARCH_DOWN, x + 40, y + 11, 36, 10);
}

// The eight flag boxes of a group at (x, y), first id for Prefix, in the order of the boxes'
// ids: Prefix, Suffix, Capitalize Next, Attach Letters, Attach Numbers, Double Last, Or Ending,
// Proper Name.
void FlagBoxes(CDialogTemplate& t, LPCTSTR caption, int firstId, int x, int y) {
    // The position in this array is the offset from firstId, so the order must agree with the ids
    // and with kMemberBox below.
    const char* const captions[] = {"&Prefix",        "S&uffix",     "&Capitalize Next", "Attach &Letters",
                                    "Attach &Numbers", "Dou&ble Last", "&Or Ending",       "Proper Na&me"};
    t.GroupBox(caption, -1, x, y, 150, 70);
    // The boxes fill two columns row by row: i = 5, Double Last, lands at x + 77, y + 38. The
    // eight ids from firstId on must be consecutive.
    for (int i = 0; i < 8; ++i)
        t.CheckBox(captions[i], firstId + i, x + 7 + (i % 2) * 70, y + 12 + (i / 2) * 13, 68, 10, WS_TABSTOP);
}

// The order in which controls are added is the tab order, so the edit, as the first tab stop, gets
// the focus when the dialog opens.
CDialogTemplate GotoEnglishTemplate() {
    CDialogTemplate t("Go to English", 240, 58);
    t.LText("English starting with", -1, 7, 7, 120, 8)
        .Edit(IDC_GOTO_ENGLISH_TEXT, 7, 18, 170, 14, WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP)
        .DefPushButton("OK", IDOK, 183, 7, 50, 14, WS_GROUP)
        .PushButton("Cancel", IDCANCEL, 183, 24, 50, 14);
    return t;
}

// The steno field is an OLE control created from CChordpad's class id; CStenoDlg attaches its
// member to it by the control id.
CDialogTemplate GotoStenoTemplate() {
    CDialogTemplate t("Go to Steno", 240, 64);
    t.LText("Steno starting with", -1, 7, 7, 120, 8)
        .OleControl(CChordpad::kClassID, IDC_GOTO_STENO_TEXT, 7, 18, 170, 28, WS_TABSTOP, kOutline)
        .DefPushButton("OK", IDOK, 183, 7, 50, 14, WS_GROUP)
        .PushButton("Cancel", IDCANCEL, 183, 24, 50, 14);
    return t;
}

CDialogTemplate SearchEnglishTemplate() {
    CDialogTemplate t("Search for English", 250, 84);
    // The label has to come directly before the edit, because a static text's mnemonic moves the
    // focus to the next control in order.
    t.LText("&English", -1, 7, 7, 60, 8)
        .Edit(IDC_SEARCH_ENGLISH_TEXT, 7, 18, 180, 14, WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP);
    Direction(t, 7, 38);
    // WS_GROUP on this box ends the radio group that the Direction call has opened.
    t.CheckBox("&Case sensitive", IDC_SEARCH_CASE, 95, 41, 90, 10, WS_GROUP | WS_TABSTOP)
        .CheckBox("&Whole words only", IDC_SEARCH_WHOLE_WORDS, 95, 54, 90, 10, WS_TABSTOP)
        .DefPushButton("OK", IDOK, 193, 7, 50, 14, WS_GROUP)
        .PushButton("Cancel", IDCANCEL, 193, 24, 50, 14);
    return t;
}

// Serves both the outline search and the partial search, which differ only in how the view uses
// the result.
CDialogTemplate SearchStenoTemplate() {
    CDialogTemplate t("Search for Steno", 240, 84);
    t.LText("Steno", -1, 7, 7, 60, 8)
        .OleControl(CChordpad::kClassID, IDC_SEARCH_STENO_TEXT, 7, 18, 170, 28, WS_TABSTOP, kOutline);
    Direction(t, 7, 52);
    t.DefPushButton("OK", IDOK, 183, 7, 50, 14, WS_GROUP).PushButton("Cancel", IDCANCEL, 183, 24, 50, 14);
    return t;
}

// The With field has the same id as the outline field of the plain steno search. They never meet,
// since each belongs to its own dialog.
CDialogTemplate SearchStenoAdvTemplate() {
    CDialogTemplate t("Search for Steno", 240, 106);
    t.LText("Strokes With", -1, 7, 7, 80, 8)
        .OleControl(CChordpad::kClassID, IDC_SEARCH_STENO_TEXT, 7, 18, 170, 18, WS_TABSTOP, kOneStroke)
        .LText("Strokes Without", -1, 7, 41, 80, 8)
        .OleControl(CChordpad::kClassID, IDC_SEARCH_STENO_WITHOUT, 7, 52, 170, 18, WS_TABSTOP, kOneStroke);
    Direction(t, 7, 75);
    t.DefPushButton("OK", IDOK, 183, 7, 50, 14, WS_GROUP).PushButton("Cancel", IDCANCEL, 183, 24, 50, 14);
    return t;
}

// Uses the same box ids as the Add group of the English replace dialog, so one mapping from box to
// flag serves both.
CDialogTemplate SearchFlagsTemplate() {
    CDialogTemplate t("Search for Flags", 220, 112);
    FlagBoxes(t, "Flags", IDC_FLAG_PREFIX, 7, 7);
    Direction(t, 7, 80);
    t.DefPushButton("OK", IDOK, 163, 7, 50, 14, WS_GROUP).PushButton("Cancel", IDCANCEL, 163, 24, 50, 14);
    return t;
}

CDialogTemplate ReplaceEnglishTemplate() {
    CDialogTemplate t("Search and replace English", 320, 166);
    t.LText("&English to search for", -1, 7, 7, 120, 8)
        .Edit(IDC_REPLACE_SEARCH_TEXT, 7, 18, 250, 14, WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP)
        .LText("&Replacement text", -1, 7, 37, 120, 8)
        .Edit(IDC_REPLACE_WITH_TEXT, 7, 48, 250, 14, WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP);
    FlagBoxes(t, "&Add Flags", IDC_FLAG_PREFIX, 7, 68);
    // The second group needs its own id range, as both are in one dialog. Each group is 150 wide,
    // so starting at 163 leaves a gap of 6 after the first.
    FlagBoxes(t, "&Remove Flags", IDC_REMOVE_FLAG_PREFIX, 163, 68);
    t.CheckBox("Case &sensitive", IDC_SEARCH_CASE, 7, 145, 80, 10, WS_TABSTOP)
        .CheckBox("&Whole words only", IDC_SEARCH_WHOLE_WORDS, 90, 145, 85, 10, WS_TABSTOP)
        .CheckBox("Con&firm Replacements", IDC_REPLACE_CONFIRM, 178, 145, 100, 10, WS_TABSTOP)
        .DefPushButton("OK", IDOK, 263, 7, 50, 14, WS_GROUP)
        .PushButton("Cancel", IDCANCEL, 263, 24, 50, 14);
    return t;
}

CDialogTemplate ReplaceStenoTemplate() {
    CDialogTemplate t("Replace Steno", 240, 100);
    t.LText("&Search for", -1, 7, 7, 80, 8)
        .OleControl(CChordpad::kClassID, IDC_REPLACE_STENO_SEARCH, 7, 18, 170, 24, WS_TABSTOP, kOutline)
        .LText("&Replace with", -1, 7, 46, 80, 8)
        .OleControl(CChordpad::kClassID, IDC_REPLACE_STENO_WITH, 7, 57, 170, 24, WS_TABSTOP, kOutline)
        .CheckBox("&Confirm", IDC_REPLACE_CONFIRM, 7, 85, 60, 10, WS_TABSTOP)
        .DefPushButton("OK", IDOK, 183, 7, 50, 14, WS_GROUP)
        .PushButton("Cancel", IDCANCEL, 183, 24, 50, 14);
    return t;
}

// The upper pair chooses which strokes match; the lower pair names the keys to add to a matching
// stroke and the keys to take from it.
CDialogTemplate ReplacePartialTemplate() {
    CDialogTemplate t("Replace Partial Steno", 300, 132);
    t.GroupBox("&Search for", -1, 7, 7, 230, 50)
        .LText("Strokes With", -1, 14, 19, 70, 8)
        .OleControl(CChordpad::kClassID, IDC_PARTIAL_STROKES_WITH, 90, 17, 140, 16, WS_TABSTOP, kOneStroke)
        .LText("Strokes Without", -1, 14, 38, 70, 8)
        .OleControl(CChordpad::kClassID, IDC_PARTIAL_STROKES_WITHOUT, 90, 36, 140, 16, WS_TABSTOP, kOneStroke)
        .GroupBox("&Replace with", -1, 7, 61, 230, 50)
        .LText("Stroke With", -1, 14, 73, 70, 8)
        .OleControl(CChordpad::kClassID, IDC_PARTIAL_STROKE_WITH, 90, 71, 140, 16, WS_TABSTOP, kOneStroke)
        .LText("Stroke Without", -1, 14, 92, 70, 8)
        .OleControl(CChordpad::kClassID, IDC_PARTIAL_STROKE_WITHOUT, 90, 90, 140, 16, WS_TABSTOP, kOneStroke)
        .CheckBox("&Confirm", IDC_REPLACE_CONFIRM, 7, 116, 50, 10, WS_TABSTOP)
        .CheckBox("&Multiple-Stroke Entries Only", IDC_PARTIAL_MULTIPLE_ONLY, 65, 116, 130, 10, WS_TABSTOP)
        .DefPushButton("OK", IDOK, 243, 7, 50, 14, WS_GROUP)
        .PushButton("Cancel", IDCANCEL, 243, 24, 50, 14);
    return t;
}

// These objects are built during static initialization, which within one file follows the order of
// definition. kOutline and kOneStroke, used by the templates, must therefore stay above them.
const CDialogTemplateRegistration g_gotoEnglish(IDD_GOTO_ENGLISH, GotoEnglishTemplate());
const CDialogTemplateRegistration g_gotoSteno(IDD_GOTO_STENO, GotoStenoTemplate());
const CDialogTemplateRegistration g_searchEnglish(IDD_SEARCH_ENGLISH, SearchEnglishTemplate());
const CDialogTemplateRegistration g_searchSteno(IDD_SEARCH_STENO, SearchStenoTemplate());
const CDialogTemplateRegistration g_searchStenoAdv(IDD_SEARCH_STENO_ADV, SearchStenoAdvTemplate());
const CDialogTemplateRegistration g_searchFlags(IDD_SEARCH_FLAGS, SearchFlagsTemplate());
const CDialogTemplateRegistration g_replaceEnglish(IDD_REPLACE_ENGLISH, ReplaceEnglishTemplate());
const CDialogTemplateRegistration g_replaceSteno(IDD_REPLACE_STENO, ReplaceStenoTemplate());
const CDialogTemplateRegistration g_replacePartial(IDD_REPLACE_PARTIAL_STENO, ReplacePartialTemplate());

// Reads the layout setting once and passes it to every pad that has a window. Call it after the
// base OnInitDialog: before that the pads are not attached and would be skipped silently.
void SetLayout(std::initializer_list<CChordpad*> pads) {
    CTessalyData settings;
    const short layout = static_cast<short>(settings.GetStenoKeyboardLayout());
    for (CChordpad* pad : pads)
        if (pad->GetSafeHwnd()) pad->SetStenoKeyboardLayout(layout);
}

// The flag boxes in the order of the members (attach letters, attach numbers, capitalize next,
// double last, or ending, prefix, proper name, suffix), as offsets from the Prefix box.
constexpr int kMemberBox[8] = {3, 4, 2, 5, 6, 0, 7, 1};

// Takes a member index from 0 to 7, not a box offset: 5 leads to offset 0, the Prefix box, and 0
// to offset 3, Attach Letters. The Remove boxes use it too, so a flag has the same bit in both
// groups.
WORD BitOfMember(int i) { return CConfirmReplaceDlg::FlagOfBox(IDC_FLAG_PREFIX + kMemberBox[i]); }

}  // namespace

// Inserts as in overtype mode. With "abcd" and "X", a selection from 1 to 3 gives "aXd", a caret
// at 1 gives "aXcd" and a caret at 4 gives "abcdX". Positions outside the text are pulled into it,
// and an end before the start becomes the start.
CString GlossaristInsertOverCaret(const CString& strText, int nStart, int nEnd, const CString& strInsert) {
    const int len = strText.GetLength();
    nStart = std::clamp(nStart, 0, len);
    nEnd = std::clamp(nEnd, nStart, len);
    // A bare caret swallows the character after it; at the end of the text there is none, so the
    // insertion is appended.
    if (nEnd == nStart && nStart < len) nEnd = nStart + 1;
    return strText.Left(nStart) + strInsert + strText.Mid(nEnd);
}

// ---- English fields ------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CEnglishFieldDlg, CDialog)
    ON_COMMAND(ID_ENGLISH_SPECIAL_CHAR, &CEnglishFieldDlg::OnSpecialChar)
    ON_COMMAND(ID_ENGLISH_CUT, &CEnglishFieldDlg::OnEditCut)
    ON_COMMAND(ID_ENGLISH_COPY, &CEnglishFieldDlg::OnEditCopy)
    ON_COMMAND(ID_ENGLISH_PASTE, &CEnglishFieldDlg::OnEditPaste)
    ON_COMMAND(ID_ENGLISH_SELECT_ALL, &CEnglishFieldDlg::OnEditSelectAll)
END_MESSAGE_MAP()

CEnglishFieldDlg::CEnglishFieldDlg(UINT nIDTemplate, CWnd* pParent) : CDialog(nIDTemplate, pParent) {}

// Call after the base OnInitDialog, when the edits have windows. The pointers are only borrowed
// and must live as long as the dialog, since the message handling below goes through them.
void CEnglishFieldDlg::SetUpFields(std::vector<CEdit*> fields) {
    m_fields = std::move(fields);
    // The font is created once and kept in a member because SetFont does not copy it: it must
    // outlive the edits that use it. The negative height asks for a character height of 15 units.
    if (!m_font.IsCreated()) m_font.CreateFont(-15, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    for (CEdit* edit : m_fields)
        if (edit->GetSafeHwnd()) edit->SetFont(&m_font);
}

// Finds the field an edit command applies to. With a single field the focus does not matter; with
// several it must be on one of them, otherwise the result is null and the command does nothing.
CEdit* CEnglishFieldDlg::TargetField() {
    if (m_fields.size() == 1) return m_fields.front()->GetSafeHwnd() ? m_fields.front() : nullptr;
    CWnd* focus = CWnd::GetFocus();
    for (CEdit* edit : m_fields)
        if (focus && edit->GetSafeHwnd() && focus->GetSafeHwnd() == edit->GetSafeHwnd()) return edit;
    return nullptr;
}

// Sees messages before the focused control does, and returning TRUE keeps them from it. That is
// how the right click and Ctrl+S are taken over.
BOOL CEnglishFieldDlg::PreTranslateMessage(MSG* pMsg) {
    CEdit* onField = nullptr;
    for (CEdit* edit : m_fields)
        if (edit->GetSafeHwnd() && pMsg->hwnd == edit->GetSafeHwnd()) onField = edit;
    if (pMsg->message == WM_RBUTTONDOWN && onField) {
        // With two fields TargetField goes by the focus, so the clicked field must have it before
        // a menu command arrives.
        GotoDlgCtrl(onField);
        CMenu menu;
        menu.CreatePopupMenu();
        menu.AppendMenu(MF_STRING, ID_ENGLISH_SPECIAL_CHAR, "&Insert Special Character");
        menu.AppendMenu(MF_SEPARATOR);
        menu.AppendMenu(MF_STRING, ID_ENGLISH_CUT, "C&ut");
        menu.AppendMenu(MF_STRING, ID_ENGLISH_COPY, "&Copy");
        menu.AppendMenu(MF_STRING, ID_ENGLISH_PASTE, "&Paste");
        menu.AppendMenu(MF_SEPARATOR);
        menu.AppendMenu(MF_STRING, ID_ENGLISH_SELECT_ALL, "Select &All");
        CRect rc;
        onField->GetWindowRect(&rc);
        // The menu needs screen coordinates, so the click's position is added to the field's
        // corner. The casts to short keep negative coordinates negative. With the dialog as owner,
        // the choice comes back as a command through the message map.
        menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, rc.left + static_cast<short>(LOWORD(pMsg->lParam)),
                            rc.top + static_cast<short>(HIWORD(pMsg->lParam)), this);
        return TRUE;
    }
    // 'S' is the virtual key code, so Shift makes no difference; GetKeyState is negative while
    // Ctrl is held down.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == 'S' && GetKeyState(VK_CONTROL) < 0) {
        CWnd* target = CWnd::FromHandle(pMsg->hwnd);
        // Restricts the shortcut to windows of this dialog. It also works from a button, and is
        // used up even if TargetField then finds no field.
        if (target && target->GetTopLevelParent() == this) {
            OnSpecialChar();
            return TRUE;
        }
    }
    return CDialog::PreTranslateMessage(pMsg);
}

void CEnglishFieldDlg::OnSpecialChar() {
    CEdit* edit = TargetField();
    if (edit == nullptr) return;
    int start = 0, end = 0;
    // The selection is read before the character chooser opens, so the insertion goes where the
    // caret was when the command began.
    edit->GetSel(start, end);
    const CString chosen = CKRSpecialChars::GetSpecialChar();
    // An empty choice leaves text and selection untouched.
    if (chosen.IsEmpty()) return;
    CString text;
    edit->GetWindowText(text);
    edit->SetWindowText(GlossaristInsertOverCaret(text, start, end, chosen));
    GotoDlgCtrl(edit);
    // Has to follow GotoDlgCtrl, which selects an edit's whole text. The caret ends up one place
    // past the old start, just behind a single inserted character.
    edit->SetSel(start + 1, start + 1);
}

// Like the three commands after it, goes through TargetField, so it also works in a single-field
// dialog while a button has the focus.
void CEnglishFieldDlg::OnEditCut() {
    if (CEdit* edit = TargetField()) edit->Cut();
}

void CEnglishFieldDlg::OnEditCopy() {
    if (CEdit* edit = TargetField()) edit->Copy();
}

void CEnglishFieldDlg::OnEditPaste() {
    if (CEdit* edit = TargetField()) edit->Paste();
}

void CEnglishFieldDlg::OnEditSelectAll() {
    // For an edit control the range 0 to -1 means the whole text.
    if (CEdit* edit = TargetField()) edit->SetSel(0, -1);
}

// ---- Go to English, Go to Steno --------------------------------------------------------------------

CEnglishDlg::CEnglishDlg(CWnd* pParent) : CEnglishFieldDlg(IDD_GOTO_ENGLISH, pParent) {}

// The base call attaches m_edit through DoDataExchange; SetUpFields before it would find no window
// and set no font.
BOOL CEnglishDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetUpFields({&m_edit});
    return TRUE;
}

void CEnglishDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_GOTO_ENGLISH_TEXT, m_edit);
    DDX_Text(pDX, IDC_GOTO_ENGLISH_TEXT, m_strText);
    // Must directly follow the exchange of the same field, because a failed check returns the
    // focus to the field exchanged last. 127 characters pass; 128 keep the dialog open.
    DDV_MaxChars(pDX, m_strText, 127);
}

CStenoDlg::CStenoDlg(CWnd* pParent) : CDialog(IDD_GOTO_STENO, pParent) {}

BOOL CStenoDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // The pad gets its window in the base call above, so the layout can only be set now.
    SetLayout({&m_ctlSteno});
    return TRUE;
}

void CStenoDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_GOTO_STENO_TEXT, m_ctlSteno);
    // The 2 is the dispatch id of the control property that is exchanged as text.
    DDX_OCText(pDX, IDC_GOTO_STENO_TEXT, 2, m_strSteno);
}

// ---- the search dialogs ----------------------------------------------------------------------------

CSearchEnglishDlg::CSearchEnglishDlg(CWnd* pParent) : CEnglishFieldDlg(IDD_SEARCH_ENGLISH, pParent) {}

BOOL CSearchEnglishDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetUpFields({&m_edit});
    return TRUE;
}

void CSearchEnglishDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SEARCH_ENGLISH_TEXT, m_edit);
    DDX_Text(pDX, IDC_SEARCH_ENGLISH_TEXT, m_strEnglish);
    DDX_Check(pDX, IDC_SEARCH_CASE, m_bCase);
    // Takes the id of the group's first button and exchanges the index of the chosen one. With no
    // button chosen it is -1, which the view would treat as Down.
    DDX_Radio(pDX, IDC_SEARCH_UP, m_nDirection);
    DDX_Check(pDX, IDC_SEARCH_WHOLE_WORDS, m_bWholeWords);
}

CSearchStenoDlg::CSearchStenoDlg(CWnd* pParent) : CDialog(IDD_SEARCH_STENO, pParent) {}

BOOL CSearchStenoDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetLayout({&m_ctlSteno});
    return TRUE;
}

// The outline leaves the dialog as text; the view parses it into strokes by its own layout after
// DoModal.
void CSearchStenoDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SEARCH_STENO_TEXT, m_ctlSteno);
    DDX_Radio(pDX, IDC_SEARCH_UP, m_nDirection);
    DDX_OCText(pDX, IDC_SEARCH_STENO_TEXT, 2, m_strSteno);
}

CSearchStenoAdvDlg::CSearchStenoAdvDlg(CWnd* pParent) : CDialog(IDD_SEARCH_STENO_ADV, pParent) {}

BOOL CSearchStenoAdvDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // Both one-stroke pads need the layout, or they could read the same keys differently.
    SetLayout({&m_ctlWith, &m_ctlWithout});
    return TRUE;
}

void CSearchStenoAdvDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SEARCH_STENO_TEXT, m_ctlWith);
    DDX_Control(pDX, IDC_SEARCH_STENO_WITHOUT, m_ctlWithout);
    DDX_Radio(pDX, IDC_SEARCH_UP, m_nDirection);
    DDX_OCText(pDX, IDC_SEARCH_STENO_TEXT, 2, m_strWith);
    DDX_OCText(pDX, IDC_SEARCH_STENO_WITHOUT, 2, m_strWithout);
}

CSearchFlagsDlg::CSearchFlagsDlg(CWnd* pParent) : CDialog(IDD_SEARCH_FLAGS, pParent) {}

// With neither pads nor English fields there is nothing to set up on opening, so the exchange
// alone fills the boxes from the members SetFlags has prepared.
void CSearchFlagsDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_FLAG_ATTACH_LETTERS, m_bAttachLetters);
    DDX_Check(pDX, IDC_FLAG_ATTACH_NUMBERS, m_bAttachNumbers);
    DDX_Check(pDX, IDC_FLAG_CAPNEXT, m_bCapNext);
    DDX_Check(pDX, IDC_FLAG_DOUBLE_LAST, m_bDoubleLast);
    DDX_Check(pDX, IDC_FLAG_OR_ENDING, m_bOrEnding);
    DDX_Check(pDX, IDC_FLAG_PREFIX, m_bPrefix);
    DDX_Check(pDX, IDC_FLAG_PROPER_NAME, m_bProperName);
    DDX_Check(pDX, IDC_FLAG_SUFFIX, m_bSuffix);
    DDX_Radio(pDX, IDC_SEARCH_UP, m_nDirection);
}

// The array must keep the order of kMemberBox, since the index alone links a member to its bit.
// With only m_bPrefix and m_bSuffix set, i = 5 and 7 contribute the bits of boxes 0 and 1.
WORD CSearchFlagsDlg::GetFlags() const {
    const int* boxes[8] = {&m_bAttachLetters, &m_bAttachNumbers, &m_bCapNext,     &m_bDoubleLast,
                           &m_bOrEnding,      &m_bPrefix,        &m_bProperName, &m_bSuffix};
    WORD flags = 0;
    for (int i = 0; i < 8; ++i)
        if (*boxes[i]) flags = static_cast<WORD>(flags | BitOfMember(i));
    return flags;
}

// The reverse of GetFlags, with the same order of members; call it before DoModal. Bits that have
// no box are dropped here, so the view has to keep them itself.
void CSearchFlagsDlg::SetFlags(WORD wFlags) {
    int* boxes[8] = {&m_bAttachLetters, &m_bAttachNumbers, &m_bCapNext,     &m_bDoubleLast,
                     &m_bOrEnding,      &m_bPrefix,        &m_bProperName, &m_bSuffix};
    for (int i = 0; i < 8; ++i) *boxes[i] = (wFlags & BitOfMember(i)) ? 1 : 0;
}

// ---- the replace dialogs ---------------------------------------------------------------------------

CReplaceEnglishDlg::CReplaceEnglishDlg(CWnd* pParent) : CEnglishFieldDlg(IDD_REPLACE_ENGLISH, pParent) {}

BOOL CReplaceEnglishDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // With two fields registered, the edit commands depend on which one has the focus.
    SetUpFields({&m_editSearch, &m_editReplace});
    return TRUE;
}

void CReplaceEnglishDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_REPLACE_WITH_TEXT, m_editReplace);
    DDX_Control(pDX, IDC_REPLACE_SEARCH_TEXT, m_editSearch);
    DDX_Text(pDX, IDC_REPLACE_SEARCH_TEXT, m_strSearch);
    DDX_Text(pDX, IDC_REPLACE_WITH_TEXT, m_strReplace);
    DDX_Check(pDX, IDC_SEARCH_CASE, m_bCase);
    DDX_Check(pDX, IDC_SEARCH_WHOLE_WORDS, m_bWholeWords);
    DDX_Check(pDX, IDC_REPLACE_CONFIRM, m_bConfirm);
    // Index i means the same flag in both arrays: i = 0 is Attach Letters, at offset 3 in each id
    // range.
    for (int i = 0; i < 8; ++i) {
        DDX_Check(pDX, IDC_FLAG_PREFIX + kMemberBox[i], m_bAdd[i]);
        DDX_Check(pDX, IDC_REMOVE_FLAG_PREFIX + kMemberBox[i], m_bRemove[i]);
    }
    // The masks are formed only on the way out of the controls. They are cleared first so that a
    // repeated exchange keeps no bit of a box since unchecked. One flag may end up in both masks.
    if (pDX->m_bSaveAndValidate) {
        m_wAddMask = 0;
        m_wRemoveMask = 0;
        for (int i = 0; i < 8; ++i) {
            if (m_bAdd[i]) m_wAddMask = static_cast<WORD>(m_wAddMask | BitOfMember(i));
            if (m_bRemove[i]) m_wRemoveMask = static_cast<WORD>(m_wRemoveMask | BitOfMember(i));
        }
    }
}

CReplaceStenoDlg::CReplaceStenoDlg(CWnd* pParent) : CDialog(IDD_REPLACE_STENO, pParent) {}

BOOL CReplaceStenoDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetLayout({&m_ctlSearch, &m_ctlReplace});
    return TRUE;
}

// An empty replacement is not refused here; both outlines are handed on as typed.
void CReplaceStenoDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_REPLACE_STENO_SEARCH, m_ctlSearch);
    DDX_Control(pDX, IDC_REPLACE_STENO_WITH, m_ctlReplace);
    DDX_OCText(pDX, IDC_REPLACE_STENO_SEARCH, 2, m_strSearch);
    DDX_OCText(pDX, IDC_REPLACE_STENO_WITH, 2, m_strReplace);
    DDX_Check(pDX, IDC_REPLACE_CONFIRM, m_bConfirm);
}

CKRReplacePartialSteno::CKRReplacePartialSteno(CWnd* pParent) : CDialog(IDD_REPLACE_PARTIAL_STENO, pParent) {}

// All four pads are attached by the base call and then share one layout.
BOOL CKRReplacePartialSteno::OnInitDialog() {
    CDialog::OnInitDialog();
    SetLayout({&m_ctlStrokesWith, &m_ctlStrokesWithout, &m_ctlStrokeWith, &m_ctlStrokeWithout});
    return TRUE;
}

// The ids differ by one letter: the STROKES pair is the search condition, the STROKE pair the
// change. The view computes the new keys as old, plus With, minus Without, so a key named in both
// is removed: 0x5 with 0x2 added and 0x4 taken away becomes 0x3.
void CKRReplacePartialSteno::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PARTIAL_STROKES_WITH, m_ctlStrokesWith);
    DDX_Control(pDX, IDC_PARTIAL_STROKES_WITHOUT, m_ctlStrokesWithout);
    DDX_Control(pDX, IDC_PARTIAL_STROKE_WITH, m_ctlStrokeWith);
    DDX_Control(pDX, IDC_PARTIAL_STROKE_WITHOUT, m_ctlStrokeWithout);
    DDX_Check(pDX, IDC_REPLACE_CONFIRM, m_bConfirm);
    DDX_OCText(pDX, IDC_PARTIAL_STROKE_WITHOUT, 2, m_strStrokeWithout);
    DDX_OCText(pDX, IDC_PARTIAL_STROKE_WITH, 2, m_strStrokeWith);
    DDX_OCText(pDX, IDC_PARTIAL_STROKES_WITHOUT, 2, m_strStrokesWithout);
    DDX_OCText(pDX, IDC_PARTIAL_STROKES_WITH, 2, m_strStrokesWith);
    DDX_Check(pDX, IDC_PARTIAL_MULTIPLE_ONLY, m_bMultipleOnly);
}
