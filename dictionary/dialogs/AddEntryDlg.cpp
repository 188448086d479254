/*
 * Builds and runs the dialog that adds or edits a dictionary entry, in a full layout and a more
 * compact twin layout. Handlers pull the window into members with UpdateData(TRUE), change the
 * members, and push them back with UpdateData(FALSE). m_Steno holds the base outline, while
 * m_ShownSteno is what the outline control displays and may carry a tag for a moment. OK and Add &
 * Clear commit the outline, then AddEntries writes shadow variants, the main entry, the history
 * copy and the ticked ending tags. Options come from the caller or are owned by the dialog, and
 * the window position survives between runs.
 */
#include "dialogs/AddEntryDlg.h"

#include "WordhoardRes.h"
#include "database/DictRecord.h"
#include "dialogs/EntriesList.h"
#include "dialogs/EntryText.h"
#include "dialogs/Misstrokes.h"
#include "settings/TessalyData.h"
#include "afx/profile.h"
#include "ui/placement.h"

#include <QApplication>
#include <QWidget>

namespace {

// Upper length in characters that DoDataExchange checks for the translation and the five
// single-letter tag texts.
constexpr int kTranslationLimit = 255;

// Ties a tag's check box to its edit box and to the suffix that AddSuffix appends for it. Rows are
// found by tag number, so kTags, TagCheck and TagText must keep one common order: index 5 is GS in
// all three, with the suffix "ings".
struct TagDef {
    int check;
    int edit;
    const char* suffix;
};
// In the order of CAddEntryDlg::ETag.
constexpr TagDef kTags[] = {
    {IDC_AE_CHECK_G, IDC_AE_EDIT_G, "ing"},   {IDC_AE_CHECK_S, IDC_AE_EDIT_S, "s"},
    {IDC_AE_CHECK_Z, IDC_AE_EDIT_Z, "s"},     {IDC_AE_CHECK_D, IDC_AE_EDIT_D, "ed"},
    {IDC_AE_CHECK_R, IDC_AE_EDIT_R, "er"},    {IDC_AE_CHECK_GS, IDC_AE_EDIT_GS, "ings"},
    {IDC_AE_CHECK_RS, IDC_AE_EDIT_RS, "ers"}, {IDC_AE_CHECK_GZ, IDC_AE_EDIT_GZ, "ings"},
    {IDC_AE_CHECK_RZ, IDC_AE_EDIT_RZ, "ers"},
};

// Ties a flag's check box to its bit in m_Flags and to the int member that DDX_Check exchanges.
// The pointer to member lets one loop serve the whole set of flags.
struct FlagDef {
    int id;
    unsigned short bit;
    int CAddEntryDlg::*member;
};
// The constructor, UpdateData, DoDataExchange and ClearForNextEntry loop over this table. A new
// flag needs a row here and a check box in AddCommonControls.
const FlagDef kFlags[] = {
    {IDC_AE_PREFIX, CTranFlags::flagPrefix, &CAddEntryDlg::m_bPrefix},
    {IDC_AE_SUFFIX, CTranFlags::flagSuffix, &CAddEntryDlg::m_bSuffix},
    {IDC_AE_CAP_NEXT, CTranFlags::flagCapitalizeNext, &CAddEntryDlg::m_bCapNext},
    {IDC_AE_ATTACH_LETTERS, CTranFlags::flagAttachLetters, &CAddEntryDlg::m_bAttachLetters},
    {IDC_AE_ATTACH_NUMBERS, CTranFlags::flagAttachNumbers, &CAddEntryDlg::m_bAttachNumbers},
    {IDC_AE_DOUBLE_LAST, CTranFlags::flagDoubleLast, &CAddEntryDlg::m_bDoubleLast},
    {IDC_AE_OR_ENDING, CTranFlags::flagOrEnding, &CAddEntryDlg::m_bOrEnding},
    {IDC_AE_PROPER_NAME, CTranFlags::flagProperName, &CAddEntryDlg::m_bProperName},
};

// The parts shared by the two Add Entry layouts.
void AddCommonControls(CDialogTemplate& t, bool bTwin) {
    t.LText("English Tr&anslation", -1, 7, 7, 150, 8);
    // The height of 100 includes the opened drop-down list, not just the edit line.
    t.ComboBox(IDC_AE_TRANSLATION, 7, 17, 300, 100, CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP);
    t.LText("S&teno", -1, 7, 37, 100, 8);
    t.OleControl(CChordpad::kClassID, IDC_AE_STENO, 7, 47, 250, 30, WS_TABSTOP,
                 {{"MaxStrokes", "21"}, {"BorderStyle", "3"}});
    // The twin layout has a single button in place of the eight shadow pads. Code that touches
    // m_ctlShadow1 to m_ctlShadow8 therefore tests m_bTwin first.
    if (bTwin) {
        t.PushButton("Shadows/Drops", IDC_AE_SHADOWS, 262, 47, 62, 14);
    } else {
        t.LText("Shadows/Drops", -1, 7, 86, 100, 8);
        const char* labels[] = {"&1", "&2", "&3", "&4", "&5", "&6", "&7", "&8"};
        // A pitch of 51 with pads 48 wide leaves a gap of 3. The eighth pad starts at 7 + 7 * 51 =
        // 364 and ends at 412, inside the dialog width of 420.
        for (int n = 0; n < 8; ++n) {
            t.LText(labels[n], -1, 7 + n * 51, 98, 12, 8);
            t.OleControl(CChordpad::kClassID, wordhoard::kShadowControlIds[n], 7 + n * 51, 108, 48, 24, WS_TABSTOP,
                         {{"MaxStrokes", "1"}, {"BorderStyle", "3"}});
        }
    }
    const int bx = 318, bw = bTwin ? 62 : 95;
    if (bTwin) {
        // One row of six buttons under the translation.
        const struct {
            const char* text;
            int id;
        } row[] = {{"&Formatting", IDC_AE_FORMATTING}, {"&Edit Conflict", IDC_AE_EDIT_CONFLICT},
                   {"Commands [F4]", IDC_AE_COMMANDS},  {"Spelling [F9]", IDC_AE_SPELLING},
                   {"Options", IDC_AE_OPTIONS},         {"Speakers [F2]", IDC_AE_SPEAKERS}};
        // The sixth button starts at 7 + 5 * 66 = 337 and ends at 399. It is the Speakers button,
        // created disabled here and hidden by OnInitDialog.
        for (int i = 0; i < 6; ++i)
            t.PushButton(row[i].text, row[i].id, 7 + i * 66, 84, 62, 14, i == 5 ? WS_DISABLED : 0);
    } else {
        t.PushButton("&Formatting", IDC_AE_FORMATTING, bx, 7, bw, 14);
        t.PushButton("&Edit Conflict", IDC_AE_EDIT_CONFLICT, bx, 24, bw, 14);
        t.PushButton("Commands [F4]", IDC_AE_COMMANDS, bx, 41, bw, 14);
        t.PushButton("Spelling [F9][Alt+&K]", IDC_AE_SPELLING, bx, 58, bw, 14);
        t.PushButton("Options", IDC_AE_OPTIONS, bx, 75, bw, 14);
        t.PushButton("Speakers [F2]", IDC_AE_SPEAKERS, 262, 47, 50, 14);
        // Exists in the full layout alone, which is why m_lblSpelling is exchanged only when
        // m_bTwin is off. OnInitDialog hides and colours it.
        t.Control(AfxControlKind::Static, "SPELLING OK", IDC_AE_SPELLING_OK, bx, 92, bw, 9, SS_CENTER);
    }
    t.PushButton("", IDC_AE_DICTS, 262, 64, 20, 14);
    const int gy = 137;
    t.GroupBox("Flags", -1, 7, gy, 130, 111);
    const struct {
        const char* text;
        int id;
    } flags[] = {{"&Prefix", IDC_AE_PREFIX},
                 {"S&uffix", IDC_AE_SUFFIX},
                 {"&Capitalize Next", IDC_AE_CAP_NEXT},
                 {"Attach &Letters", IDC_AE_ATTACH_LETTERS},
                 {"Attach &Numbers", IDC_AE_ATTACH_NUMBERS},
                 {"Dou&ble Last", IDC_AE_DOUBLE_LAST},
                 {"&OR Ending", IDC_AE_OR_ENDING},
                 {"Proper Na&me", IDC_AE_PROPER_NAME}};
    // The last box starts at 137 + 13 + 84 = 234 and ends at 244, just above the group's lower
    // edge at 248.
    for (int i = 0; i < 8; ++i) t.CheckBox(flags[i].text, flags[i].id, 14, gy + 13 + 12 * i, 115, 10);
    t.GroupBox("Ending Tags", IDC_AE_TAGS_GROUP, 143, gy, 188, 111);
    // Screen position is given by column and row, so the boxes can be arranged freely without
    // disturbing the tag order that indexes kTags.
    const struct {
        const char* text;
        int tag;
        int col;
        int row;
    } tags[] = {{"&g", CAddEntryDlg::tagG, 0, 0},      {"&s", CAddEntryDlg::tagS, 0, 1},
                {"&z", CAddEntryDlg::tagZ, 0, 2},      {"&d", CAddEntryDlg::tagD, 0, 3},
                {"&r", CAddEntryDlg::tagR, 0, 4},      {"gs (&x)", CAddEntryDlg::tagGS, 1, 0},
                {"rs (&y)", CAddEntryDlg::tagRS, 1, 1}, {"gz", CAddEntryDlg::tagGZ, 1, 2},
                {"rz", CAddEntryDlg::tagRZ, 1, 3}};
    for (const auto& tg : tags) {
        // The fifth row starts at 137 + 12 + 76 = 225 and its edit box ends at 239, inside the
        // group that ends at 248. In the right column the edit box runs from 238 + 34 + 2 = 274 to
        // 327, short of the group's edge at 331.
        const int x = tg.col == 0 ? 149 : 238, y = gy + 12 + 19 * tg.row;
        const int cw = tg.col == 0 ? 26 : 34;
        // 14 units: a bordered line of the boxes' bold font.
        t.CheckBox(tg.text, kTags[tg.tag].check, x, y + 2, cw, 10);
        // Created disabled. OnCheckTag enables the box when its tag is ticked and
        // ClearForNextEntry disables it again.
        t.Edit(kTags[tg.tag].edit, x + cw + 2, y, tg.col == 0 ? 55 : 53, 14, ES_AUTOHSCROLL | WS_BORDER | WS_DISABLED);
    }
    t.GroupBox("Global", IDC_AE_GLOBAL_GROUP, 337, gy, 76, 52);
    // WS_GROUP here and on the Add button marks the limits of the radio group. DDX_Radio starts at
    // this button and numbers the group, so m_nScope is 0 for this occurrence, 1 for here to end
    // and 2 for the whole transcript. Inserting another radio button shifts those numbers.
    t.RadioButton("Th&is occurrence", IDC_AE_SCOPE_THIS, 341, gy + 11, 70, 10, WS_GROUP);
    t.RadioButton("&Here to end", IDC_AE_SCOPE_HERE, 341, gy + 24, 70, 10);
    t.RadioButton("&Whole transcript", IDC_AE_SCOPE_WHOLE, 341, gy + 37, 70, 10);
    t.DefPushButton("Add", IDOK, 340, 196, 73, 14, WS_GROUP);
    t.PushButton("Add && Clear", IDC_AE_ADD_CLEAR, 340, 213, 73, 14);
    t.PushButton("Cancel", IDCANCEL, 340, 230, 73, 14);
}

// Both layouts share one size and one set of common control IDs, so the same dialog class can run
// either of them.
CDialogTemplate AddEntryTemplate(bool bTwin) {
    CDialogTemplate t("Add Entry", 420, 255);
    AddCommonControls(t, bTwin);
    return t;
}

// Registered during static initialisation, before a dialog can ask for its template by ID.
// IDD_ADD_ENTRY goes with m_bTwin off and IDD_ADD_ENTRY_TEST is built with the twin layout.
const CDialogTemplateRegistration g_addEntry(IDD_ADD_ENTRY, AddEntryTemplate(false));
const CDialogTemplateRegistration g_addEntryTest(IDD_ADD_ENTRY_TEST, AddEntryTemplate(true));

// Takes the later of the two separator positions, so mixed paths work: "C:\books/main" has
// separators at 2 and 8 and gives "main". ReverseFind returns -1 when nothing is found, and with
// neither separator the whole path comes back.
CString FileNamePart(const CString& path) {
    const int slash = std::max(path.ReverseFind('\\'), path.ReverseFind('/'));
    return slash < 0 ? path : path.Mid(slash + 1);
}

// Raising changes the stacking order and activating moves the keyboard focus, so both calls are
// needed. A handle that leads to no window or no widget is ignored.
void BringToForeground(HWND hWnd) {
    if (CWnd* wnd = CWnd::FromHandle(hWnd))
        if (QWidget* w = wnd->GetWidget()) {
            w->raise();
            w->activateWindow();
        }
}

}  // namespace

// The tags have separate click and focus entries because these handlers take no argument that
// names the tag. Loss of focus shares one handler, since putting the base outline back does not
// depend on the tag. Double Last leads to OnUpdateEditTranslation because the proposed tag texts
// are built with that flag.
BEGIN_MESSAGE_MAP(CAddEntryDlg, CDialog)
    ON_BN_CLICKED(IDC_AE_OPTIONS, &CAddEntryDlg::OnBnClickedOptions)
    ON_BN_CLICKED(IDC_AE_CHECK_G, &CAddEntryDlg::OnCheckTagG)
    ON_BN_CLICKED(IDC_AE_CHECK_D, &CAddEntryDlg::OnCheckTagD)
    ON_BN_CLICKED(IDC_AE_CHECK_R, &CAddEntryDlg::OnCheckTagR)
    ON_BN_CLICKED(IDC_AE_CHECK_S, &CAddEntryDlg::OnCheckTagS)
    ON_BN_CLICKED(IDC_AE_CHECK_Z, &CAddEntryDlg::OnCheckTagZ)
    ON_BN_CLICKED(IDC_AE_CHECK_RS, &CAddEntryDlg::OnCheckTagRS)
    ON_BN_CLICKED(IDC_AE_CHECK_GS, &CAddEntryDlg::OnCheckTagGS)
    ON_BN_CLICKED(IDC_AE_CHECK_RZ, &CAddEntryDlg::OnCheckTagRZ)
    ON_BN_CLICKED(IDC_AE_CHECK_GZ, &CAddEntryDlg::OnCheckTagGZ)
    ON_BN_CLICKED(IDC_AE_DOUBLE_LAST, &CAddEntryDlg::OnUpdateEditTranslation)
    ON_BN_CLICKED(IDC_AE_OR_ENDING, &CAddEntryDlg::OnFlagOrEnding)
    ON_EN_SETFOCUS(IDC_AE_EDIT_D, &CAddEntryDlg::OnSetfocusEditTagD)
    ON_EN_SETFOCUS(IDC_AE_EDIT_G, &CAddEntryDlg::OnSetfocusEditTagG)
    ON_EN_SETFOCUS(IDC_AE_EDIT_R, &CAddEntryDlg::OnSetfocusEditTagR)
    ON_EN_SETFOCUS(IDC_AE_EDIT_S, &CAddEntryDlg::OnSetfocusEditTagS)
    ON_EN_SETFOCUS(IDC_AE_EDIT_Z, &CAddEntryDlg::OnSetfocusEditTagZ)
    ON_EN_SETFOCUS(IDC_AE_EDIT_GS, &CAddEntryDlg::OnSetFocusEditTagGS)
    ON_EN_SETFOCUS(IDC_AE_EDIT_RS, &CAddEntryDlg::OnSetFocusEditTagRS)
    ON_EN_SETFOCUS(IDC_AE_EDIT_GZ, &CAddEntryDlg::OnSetFocusEditTagGZ)
    ON_EN_SETFOCUS(IDC_AE_EDIT_RZ, &CAddEntryDlg::OnSetFocusEditTagRZ)
    ON_EN_KILLFOCUS(IDC_AE_EDIT_D, &CAddEntryDlg::OnKillfocusEditTagAll)
    ON_EN_KILLFOCUS(IDC_AE_EDIT_G, &CAddEntryDlg::OnKillfocusEditTagAll)
    ON_EN_KILLFOCUS(IDC_AE_EDIT_R, &CAddEntryDlg::OnKillfocusEditTagAll)
    ON_EN_KILLFOCUS(IDC_AE_EDIT_S, &CAddEntryDlg::OnKillfocusEditTagAll)
    ON_EN_KILLFOCUS(IDC_AE_EDIT_Z, &CAddEntryDlg::OnKillfocusEditTagAll)
    ON_EN_KILLFOCUS(IDC_AE_EDIT_GS, &CAddEntryDlg::OnKillfocusEditTagAll)
    ON_EN_KILLFOCUS(IDC_AE_EDIT_RS, &CAddEntryDlg::OnKillfocusEditTagAll)
    ON_EN_KILLFOCUS(IDC_AE_EDIT_GZ, &CAddEntryDlg::OnKillfocusEditTagAll)
    ON_EN_KILLFOCUS(IDC_AE_EDIT_RZ, &CAddEntryDlg::OnKillfocusEditTagAll)
    ON_BN_CLICKED(IDC_AE_EDIT_CONFLICT, &CAddEntryDlg::OnBtnEditconflict)
    ON_BN_CLICKED(IDC_AE_FORMATTING, &CAddEntryDlg::OnButtonEditList)
    ON_BN_CLICKED(IDC_AE_COMMANDS, &CAddEntryDlg::OnButtonQEntry)
    ON_BN_CLICKED(IDC_AE_SPELLING, &CAddEntryDlg::OnButtonSpellCheck)
    ON_BN_CLICKED(IDC_AE_DICTS, &CAddEntryDlg::OnButtonDicts)
    ON_BN_CLICKED(IDC_AE_SPEAKERS, &CAddEntryDlg::OnButtonSpeakers)
    ON_CBN_EDITCHANGE(IDC_AE_TRANSLATION, &CAddEntryDlg::OnEditChangeTran)
    ON_BN_CLICKED(IDC_AE_ADD_CLEAR, &CAddEntryDlg::OnBtnAddAndClear)
    ON_COMMAND(ID_ENTRY_SPECIAL_CHAR, &CAddEntryDlg::OnSpecialChar)
    ON_COMMAND(ID_ENTRY_COPY, &CAddEntryDlg::OnEditCopy)
    ON_COMMAND(ID_ENTRY_CUT, &CAddEntryDlg::OnEditCut)
    ON_COMMAND(ID_ENTRY_PASTE, &CAddEntryDlg::OnEditPaste)
    ON_COMMAND(ID_ENTRY_SELECT_ALL, &CAddEntryDlg::OnEditSelectAll)
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CAddEntryDlg, CDialog)
    ON_EVENT(CAddEntryDlg, IDC_AE_STENO, 1, &CAddEntryDlg::OnKillFocusChordpadCtrl, VTS_NONE)
END_EVENTSINK_MAP()

CAddEntryDlg::CAddEntryDlg(bool bAdd, CWnd* pParent, CDictRecord* pDict, CAddEntryAutoComplete* pOptions,
                           CDictRecord* pHistory)
    : CAddEntryDlg(IDD_ADD_ENTRY, false, bAdd, pParent, pDict, pOptions, pHistory) {}

// nIDTemplate and bTwin must describe the same layout, because bTwin decides which controls
// DoDataExchange looks for. A null pOptions makes the dialog create its own options object and
// remember that it must delete it.
CAddEntryDlg::CAddEntryDlg(UINT nIDTemplate, bool bTwin, bool bAdd, CWnd* pParent, CDictRecord* pDict,
                           CAddEntryAutoComplete* pOptions, CDictRecord* pHistory)
    : CDialog(nIDTemplate, pParent), m_bAdd(bAdd), m_pDict(pDict), m_pHistory(pHistory), m_bTwin(bTwin) {
    if (pOptions) {
        m_pOptions = pOptions;
    } else {
        m_pOptions = new CAddEntryAutoComplete;
        m_bOwnOptions = 1;
    }
    {
        // The layout has to be known before SetSteno below, which formats the outline text with
        // it.
        CTessalyData settings(KEY_READ | KEY_WRITE);
        m_nStenoLayout = settings.GetStenoKeyboardLayout();
    }
    // Editing starts from the dictionary's current record. The bookmark is kept so that AddEntries
    // can return to this record before it calls EditEntry, wherever the dictionary stands by then.
    // The flags go into the int members, reach the check boxes through DDX_Check, and enter
    // m_Flags at the first saving UpdateData.
    if (!m_bAdd && m_pDict) {
        m_varBookmark = m_pDict->GetBookmark();
        SetSteno(m_pDict->GetSteno());
        m_strTranslation = m_pDict->GetEnglish();
        const CTranFlags flags = m_pDict->GetFlags();
        for (const FlagDef& f : kFlags) this->*f.member = (flags.GetUShort() & f.bit) ? 1 : 0;
    }
}

// Options passed in by the caller stay the caller's; only an object created by the constructor is
// deleted.
CAddEntryDlg::~CAddEntryDlg() {
    if (m_bOwnOptions) delete m_pOptions;
}

// Sets the base outline, the shown outline and the display text together so that they start out
// equal. The preset mark makes OnInitDialog put the focus on the translation, as the outline is
// already filled in.
void CAddEntryDlg::SetSteno(CSteno steno) {
    m_Steno = steno;
    m_ShownSteno = steno;
    m_strSteno = steno.GetStrDisplay(m_nStenoLayout);
    m_bStenoPreset = 1;
}

// Returns a reference, so callers can both read and set the state. The index is not checked and
// must lie from 0 to tagCount - 1, in the order of kTags.
int& CAddEntryDlg::TagCheck(int nTag) {
    int* checks[] = {&m_bTagG, &m_bTagS, &m_bTagZ, &m_bTagD, &m_bTagR, &m_bTagGS, &m_bTagRS, &m_bTagGZ, &m_bTagRZ};
    return *checks[nTag];
}

// Same order and same index rule as TagCheck.
CString& CAddEntryDlg::TagText(int nTag) {
    CString* texts[] = {&m_strTagG,  &m_strTagS,  &m_strTagZ,  &m_strTagD, &m_strTagR,
                        &m_strTagGS, &m_strTagRS, &m_strTagGZ, &m_strTagRZ};
    return *texts[nTag];
}

// Works on its own copy, so the base outline passed in stays untagged. GS and RS take their second
// tag from the translation: when EndsForZ holds, GS sets G and Z, the same keys as GZ, otherwise G
// and S. GZ and RZ set Z whatever the translation is. An unknown tag number returns the outline
// unchanged.
CSteno CAddEntryDlg::TaggedOutline(CSteno steno, int nTag, const CString& strTranslation) {
    const BOOL z = wordhoard::EndsForZ(strTranslation);
    switch (nTag) {
    case tagG: steno.SetTagG(1); break;
    case tagS: steno.SetTagS(1); break;
    case tagZ: steno.SetTagZ(1); break;
    case tagD: steno.SetTagD(1); break;
    case tagR: steno.SetTagR(1); break;
    case tagGS: steno.SetTagG(1), z ? steno.SetTagZ(1) : steno.SetTagS(1); break;
    case tagRS: steno.SetTagR(1), z ? steno.SetTagZ(1) : steno.SetTagS(1); break;
    case tagGZ: steno.SetTagG(1), steno.SetTagZ(1); break;
    case tagRZ: steno.SetTagR(1), steno.SetTagZ(1); break;
    default: break;
    }
    return steno;
}

// The base class call comes first because it creates the attachments the later lines rely on.
// After that the controls are prepared, settings and history are read, and one UpdateData(FALSE)
// fills the window.
BOOL CAddEntryDlg::OnInitDialog() {
    const CString path = m_pDict && m_pDict->m_pDatabase ? m_pDict->m_pDatabase->GetName() : CString();
    CDialog::OnInitDialog();
    CChordpad* shadows[] = {&m_ctlShadow1, &m_ctlShadow2, &m_ctlShadow3, &m_ctlShadow4,
                            &m_ctlShadow5, &m_ctlShadow6, &m_ctlShadow7, &m_ctlShadow8};
    if (!m_bAdd) {
        SetDlgItemText(IDOK, "OK");
        if (CWnd* clear = GetDlgItem(IDC_AE_ADD_CLEAR)) clear->ShowWindow(SW_HIDE);
    }
    // Outline text is formatted and parsed with m_nStenoLayout, so the pads have to work in the
    // same layout.
    m_ctlSteno.SetStenoKeyboardLayout(m_nStenoLayout);
    if (!m_bTwin)
        for (CChordpad* c : shadows) c->SetStenoKeyboardLayout(m_nStenoLayout);
    // The title also says Edit when an adding dialog works on a record set in edit mode, whereas
    // the OK caption depends on m_bAdd alone. Without a dictionary the brackets stay empty.
    const bool edit = !m_bAdd || (m_pDict && m_pDict->m_bEditMode);
    SetWindowText(CString(edit ? "Edit Entry   [ " : "Add Entry   [ ") + FileNamePart(path) + " ]");
    // Remembered before this dialog is brought forward, so that OnDestroy can give the foreground
    // back to that window.
    if (QWidget* active = QApplication::activeWindow())
        if (CWnd* prev = CWnd::FromWidget(active)) m_hPrevForeground = prev->GetSafeHwnd();
    BringToForeground(GetSafeHwnd());
    // A negative height asks for character height rather than cell height. The font is a member
    // because the controls go on using it after this method returns.
    m_font.CreateFont(-15, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    m_cbTranslation.SetFont(&m_font);
    for (const TagDef& t : kTags)
        if (CWnd* box = GetDlgItem(t.edit)) box->SetFont(&m_font);
    const int scopes[] = {IDC_AE_SCOPE_THIS, IDC_AE_SCOPE_HERE, IDC_AE_SCOPE_WHOLE};
    // A negative m_nScope means that no scope choice is offered. The radio buttons are then
    // disabled as well as hidden, which also keeps their keyboard shortcuts from selecting them.
    if (m_nScope >= 0) {
        if (CWnd* group = GetDlgItem(IDC_AE_GLOBAL_GROUP)) group->ShowWindow(SW_SHOW);
        for (int id : scopes)
            if (CWnd* radio = GetDlgItem(id)) radio->ShowWindow(SW_SHOW);
    } else {
        if (CWnd* group = GetDlgItem(IDC_AE_GLOBAL_GROUP)) group->ShowWindow(SW_HIDE);
        for (int id : scopes)
            if (CWnd* radio = GetDlgItem(id)) radio->EnableWindow(FALSE), radio->ShowWindow(SW_HIDE);
    }
    for (int id : {IDC_AE_DICTS, IDC_AE_SPEAKERS})
        if (CWnd* hidden = GetDlgItem(id)) hidden->ShowWindow(SW_HIDE);
    if (!m_bTwin) {
        for (CChordpad* c : shadows) c->SetMaxStrokes(1);
        if (CWnd* label = GetDlgItem(IDC_AE_SPELLING_OK)) {
            label->ShowWindow(SW_HIDE);
            // Black on green.
            if (QWidget* w = label->GetWidget()) {
                // A label normally leaves its background unpainted, so without this the green
                // Window colour would not show.
                w->setAutoFillBackground(true);
                QPalette pal = w->palette();
                pal.setColor(QPalette::Window, QColor(0, 255, 0));
                pal.setColor(QPalette::WindowText, QColor(0, 0, 0));
                w->setPalette(pal);
            }
        }
    }
    {
        CTessalyData settings(KEY_READ | KEY_WRITE);
        m_bSpellCheck = settings.GetSpellCheckDictEntry();
        m_bAddToHistory = settings.GetHistoryDictEntry();
        m_nShadowDupAction = settings.GetShadowDupDictEntry();
        m_bStartingText = settings.GetStartingTextDictEntry();
    }
    ReadHistory();
    // The opening translation comes back when "Start with transcript text" is switched on.
    if (m_strStartingText.IsEmpty()) m_strStartingText = m_strTranslation;
    // Must come after the text is copied to m_strStartingText, since OnBnClickedOptions later
    // takes it from there.
    if (!m_bStartingText) m_strTranslation.Empty();
    m_nSelStart = 0;
    // Measured after the possible emptying. "house" gives a selection from 0 to 5, an emptied
    // field one from 0 to 0.
    m_nSelEnd = m_strTranslation.GetLength();
    m_cbTranslation.EnableF6CapFirstLetter(1);
    m_cbTranslation.EnableF7CapFirstLetters(1);
    m_cbTranslation.EnableF8CapAllLetters(1);
    m_cbTranslation.EnableCtrl6CapFirstLetter(1);
    m_cbTranslation.EnableCtrl7CapFirstLetters(1);
    m_cbTranslation.EnableCtrl8CapAllLetters(1);
    m_cbTranslation.EnableShiftCap(1);
    m_cbTranslation.EnableCtrlShiftCap(1);
    UpdateData(FALSE);
    RestorePos();
    if (m_bStenoPreset) {
        // A preset outline: the user goes on with the translation.
        GotoDlgCtrl(&m_cbTranslation);
        SetTranSel(m_nSelStart, m_nSelEnd);
        // FALSE tells the framework that the focus has been set by hand. TRUE would let it move
        // the focus to the first control in the tab order.
        return FALSE;
    }
    return TRUE;
}

// Wraps the base exchange so that m_Flags and m_ShownSteno move along with the plain members.
// Saving reads the check boxes into m_Flags and parses the outline text; loading does the reverse.
// m_Steno is left alone on purpose, because the control may be showing a tagged outline. Without a
// window nothing is exchanged and FALSE is returned.
int CAddEntryDlg::UpdateData(BOOL bSave) {
    if (!GetSafeHwnd()) return FALSE;
    if (bSave) {
        // Starts from the current value so that bits without a check box survive. With Prefix
        // ticked and Suffix cleared, the prefix bit is set, the suffix bit is removed, and bits
        // outside kFlags stay as they were.
        unsigned short bits = m_Flags.GetUShort();
        for (const FlagDef& f : kFlags) {
            if (IsDlgButtonChecked(f.id))
                bits |= f.bit;
            else
                bits &= static_cast<unsigned short>(~f.bit);
        }
        m_Flags = bits;
        const BOOL ok = CDialog::UpdateData(TRUE);
        // Parsed after the exchange, because m_strSteno receives the control's text there.
        m_ShownSteno.SetString(m_strSteno, m_nStenoLayout);
        return ok;
    }
    // DDX_Check in the exchange below writes the int members into these same boxes afterwards.
    // Code that changes flags before loading must therefore keep m_Flags and the members in step,
    // or the members win.
    for (const FlagDef& f : kFlags) CheckDlgButton(f.id, (m_Flags.GetUShort() & f.bit) ? BST_CHECKED : BST_UNCHECKED);
    m_strSteno = m_ShownSteno.GetStrDisplay(m_nStenoLayout);
    return CDialog::UpdateData(FALSE);
}

// Runs in both directions, and pDX->m_bSaveAndValidate tells which. The controls that exist only
// in the full layout are skipped for the twin.
void CAddEntryDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_AE_TRANSLATION, m_cbTranslation);
    DDX_Control(pDX, IDC_AE_STENO, m_ctlSteno);
    if (!m_bTwin) {
        CChordpad* shadows[] = {&m_ctlShadow1, &m_ctlShadow2, &m_ctlShadow3, &m_ctlShadow4,
                                &m_ctlShadow5, &m_ctlShadow6, &m_ctlShadow7, &m_ctlShadow8};
        for (int n = 0; n < 8; ++n) DDX_Control(pDX, wordhoard::kShadowControlIds[n], *shadows[n]);
    }
    DDX_Check(pDX, IDC_AE_CHECK_G, m_bTagG);
    DDX_Text(pDX, IDC_AE_EDIT_G, m_strTagG);
    // A failed check returns the user to the control exchanged last, so a length check must
    // directly follow the DDX_Text of its own field.
    DDV_MaxChars(pDX, m_strTagG, kTranslationLimit);
    DDX_Check(pDX, IDC_AE_CHECK_S, m_bTagS);
    DDX_Text(pDX, IDC_AE_EDIT_S, m_strTagS);
    DDV_MaxChars(pDX, m_strTagS, kTranslationLimit);
    DDX_Text(pDX, IDC_AE_EDIT_D, m_strTagD);
    DDV_MaxChars(pDX, m_strTagD, kTranslationLimit);
    DDX_Check(pDX, IDC_AE_CHECK_D, m_bTagD);
    DDX_Check(pDX, IDC_AE_CHECK_Z, m_bTagZ);
    DDX_Text(pDX, IDC_AE_EDIT_Z, m_strTagZ);
    DDV_MaxChars(pDX, m_strTagZ, kTranslationLimit);
    DDX_Check(pDX, IDC_AE_CHECK_R, m_bTagR);
    DDX_Text(pDX, IDC_AE_EDIT_R, m_strTagR);
    DDV_MaxChars(pDX, m_strTagR, kTranslationLimit);
    // Exchanges the outline as text through property 2 of the control, as the shadow pads do
    // further down.
    DDX_OCText(pDX, IDC_AE_STENO, 2, m_strSteno);
    // When loading, a negative scope is left out so that no radio button is touched. When saving,
    // the group is read regardless and gives -1 if no button is checked.
    if (m_nScope >= 0 || pDX->m_bSaveAndValidate) DDX_Radio(pDX, IDC_AE_SCOPE_THIS, m_nScope);
    DDX_Text(pDX, IDC_AE_TRANSLATION, m_strTranslation);
    DDV_MaxChars(pDX, m_strTranslation, kTranslationLimit);
    for (const FlagDef& f : kFlags) DDX_Check(pDX, f.id, this->*f.member);
    DDX_Check(pDX, IDC_AE_CHECK_RS, m_bTagRS);
    DDX_Check(pDX, IDC_AE_CHECK_RZ, m_bTagRZ);
    DDX_Text(pDX, IDC_AE_EDIT_GS, m_strTagGS);
    DDX_Text(pDX, IDC_AE_EDIT_RS, m_strTagRS);
    DDX_Text(pDX, IDC_AE_EDIT_GZ, m_strTagGZ);
    DDX_Text(pDX, IDC_AE_EDIT_RZ, m_strTagRZ);
    DDX_Check(pDX, IDC_AE_CHECK_GS, m_bTagGS);
    DDX_Check(pDX, IDC_AE_CHECK_GZ, m_bTagGZ);
    if (!m_bTwin) {
        CString* texts[] = {&m_strShadow1, &m_strShadow2, &m_strShadow3, &m_strShadow4,
                            &m_strShadow5, &m_strShadow6, &m_strShadow7, &m_strShadow8};
        for (int n = 0; n < 8; ++n) DDX_OCText(pDX, wordhoard::kShadowControlIds[n], 2, *texts[n]);
        DDX_Control(pDX, IDC_AE_SPELLING_OK, m_lblSpelling);
        // In the full layout every save refreshes m_Shadows from the pads. The twin has no pads
        // here, so OnOK and OnBtnAddAndClear call RebuildShadows themselves.
        if (pDX->m_bSaveAndValidate) RebuildShadows();
    }
}

// Joins the eight texts into one outline. AddEntries walks its strokes and treats the non-empty
// ones as shadows to expand.
void CAddEntryDlg::RebuildShadows() {
    CString* texts[] = {&m_strShadow1, &m_strShadow2, &m_strShadow3, &m_strShadow4,
                        &m_strShadow5, &m_strShadow6, &m_strShadow7, &m_strShadow8};
    m_Shadows = wordhoard::ShadowsFromTexts(texts, m_nStenoLayout);
}

// The point at which a typed outline becomes the base outline. Until it runs, edits exist only in
// the control or in m_ShownSteno, and tags would still be put on the old m_Steno.
void CAddEntryDlg::OnKillFocusChordpadCtrl() {
    if (!GetSafeHwnd()) return;
    UpdateData(TRUE);
    m_Steno = m_ShownSteno;
}

CString CAddEntryDlg::GetPlainTranslation() const { return wordhoard::PlainTranslation(m_strTranslation); }

// The save comes first so that the box state and the translation are current. Ticking proposes a
// text made from the translation and the tag's suffix, such as "ing" for G; clearing the box
// empties the text and disables the edit box.
void CAddEntryDlg::OnCheckTag(int nTag) {
    UpdateData(TRUE);
    const BOOL checked = TagCheck(nTag) != 0;
    CWnd* box = GetDlgItem(kTags[nTag].edit);
    // Has to happen before GotoDlgCtrl below, as a disabled box cannot take the focus.
    if (box) box->EnableWindow(checked);
    if (checked) {
        const CString word = m_bTwin ? m_strTranslation : GetPlainTranslation();
        TagText(nTag) = m_rules.AddSuffix(m_Flags, word, CTranFlags(), kTags[nTag].suffix);
    } else {
        TagText(nTag).Empty();
    }
    UpdateData(FALSE);
    if (checked && box) {
        GotoDlgCtrl(box);
        // Selects the whole proposal so that typing replaces it.
        static_cast<CEdit*>(box)->SetSel(0, -1);
    }
}

// Proposes the texts of the ticked tags again from the current translation and flags. Text typed
// by hand into those boxes is replaced; unticked tags keep what they have.
void CAddEntryDlg::OnUpdateEditTranslation() {
    UpdateData(TRUE);
    const int order[] = {tagS, tagD, tagG, tagZ, tagR, tagGS, tagRS, tagGZ, tagRZ};
    for (int tag : order)
        if (TagCheck(tag)) TagText(tag) = m_rules.AddSuffix(m_Flags, m_strTranslation, CTranFlags(), kTags[tag].suffix);
    UpdateData(FALSE);
}

// Switching the flag on also ticks the R tag. Switching it off leaves the R box as it is, but
// OnCheckTagR still runs so the R text follows the flag.
void CAddEntryDlg::OnFlagOrEnding() {
    UpdateData(TRUE);
    if (m_Flags.GetUShort() & CTranFlags::flagOrEnding) {
        m_bTagR = 1;
        if (m_bTagRS) {
            // Turns the last e of the RS text into o: "acters" has it at index 3 and becomes
            // "actors". A capital E is looked for only when there is no small one, so "ACTERS"
            // becomes "ACTORS".
            int at = m_strTagRS.ReverseFind('e');
            if (at >= 0)
                m_strTagRS.SetAt(at, 'o');
            else if ((at = m_strTagRS.ReverseFind('E')) >= 0)
                m_strTagRS.SetAt(at, 'O');
        }
    }
    // The ticked R box must reach the window before OnCheckTagR, because a saving UpdateData reads
    // the boxes back over the members.
    UpdateData(FALSE);
    OnCheckTagR();
}

// While a tag box has the focus, the outline control previews the outline that tag will be stored
// under. The tag goes on m_Steno, not on the outline shown, so moving from one tag box to the next
// does not pile up tags.
void CAddEntryDlg::OnSetFocusTag(int nTag) {
    if (!GetSafeHwnd()) return;
    UpdateData(TRUE);
    m_ShownSteno = TaggedOutline(m_Steno, nTag, m_strTranslation);
    UpdateData(FALSE);
}

// Ends the preview by showing the base outline again. The window test covers focus changes that
// arrive while the dialog is being torn down.
void CAddEntryDlg::OnKillfocusEditTagAll() {
    if (!GetSafeHwnd()) return;
    m_ShownSteno = m_Steno;
    UpdateData(FALSE);
}

int CAddEntryDlg::IsValidMisstrokes() { return 1; }

void CAddEntryDlg::OnOK() {
    // Read before the focus moves. Only if the outline control, or a child of it, had the focus is
    // its content taken as the new base outline; after a tag box, it could be a tagged preview
    // instead.
    const BOOL outlineHadFocus = GetFocus() == &m_ctlSteno || (GetFocus() && GetFocus()->GetParent() == &m_ctlSteno);
    // Pressing Enter triggers the default button without moving the focus. Moving it here lets the
    // field being edited run its loss-of-focus handler before the values are read.
    if (CWnd* button = GetDlgItem(IDOK)) button->SetFocus();
    if (outlineHadFocus) OnKillFocusChordpadCtrl();
    UpdateData(TRUE);
    // Saving does not rebuild the shadows in the twin layout, so it is done here before AddEntries
    // uses them.
    if (m_bTwin) RebuildShadows();
    if (m_strTranslation.IsEmpty() &&
        AfxMessageBox("The translation field is blank\nAccept entry anyway?", MB_OKCANCEL) != IDOK)
        return;
    if (!m_Steno.GetStrDisplay(m_nStenoLayout).IsEmpty() && IsValidMisstrokes()) {
        // A result of 0 means the entry was refused or cancelled, and the dialog stays open with
        // its fields intact.
        if (AddEntries()) EndDialog(IDOK);
        return;
    }
    if (m_Steno.GetStrDisplay(m_nStenoLayout).IsEmpty()) {
        AfxMessageBox("The steno field is blank", MB_OK);
        GotoDlgCtrl(&m_ctlSteno);
    } else {
        AfxMessageBox("The misstroke entries are invalid", MB_OK);
        if (!m_bTwin) GotoDlgCtrl(&m_ctlShadow1);
    }
}

// Follows the same commit steps as OnOK, but leaves the dialog open and clears it for another
// entry. If the user declines a blank translation, the outline is blank, or AddEntries returns 0,
// nothing is cleared.
void CAddEntryDlg::OnBtnAddAndClear() {
    const BOOL outlineHadFocus = GetFocus() == &m_ctlSteno || (GetFocus() && GetFocus()->GetParent() == &m_ctlSteno);
    if (CWnd* button = GetDlgItem(IDC_AE_ADD_CLEAR)) button->SetFocus();
    if (outlineHadFocus) OnKillFocusChordpadCtrl();
    UpdateData(TRUE);
    if (m_bTwin) RebuildShadows();
    if (m_strTranslation.IsEmpty()) {
        const char* text = m_pDict && m_pDict->m_bEditMode ? "The translation field is blank\nEdit entry anyway?"
                                                           : "The translation field is blank\nAdd entry anyway?";
        if (AfxMessageBox(text, MB_OKCANCEL) != IDOK) return;
    }
    if (m_Steno.GetStrDisplay(m_nStenoLayout).IsEmpty()) {
        AfxMessageBox("The steno field is blank", MB_OK);
        GotoDlgCtrl(&m_ctlSteno);
        return;
    }
    if (!AddEntries()) return;
    ClearForNextEntry();
}

// Resets the members first and then loads them into the window in one go. Anything left in a
// member would come back on screen with that UpdateData(FALSE).
void CAddEntryDlg::ClearForNextEntry() {
    // The int members and m_Flags further down both have to be cleared, as UpdateData writes the
    // check boxes from both.
    for (const FlagDef& f : kFlags) this->*f.member = 0;
    m_bStenoPreset = 0;
    for (int tag = 0; tag < tagCount; ++tag) {
        TagCheck(tag) = 0;
        TagText(tag).Empty();
        if (CWnd* box = GetDlgItem(kTags[tag].edit)) box->EnableWindow(FALSE);
    }
    if (!m_bTwin) {
        CChordpad* shadows[] = {&m_ctlShadow1, &m_ctlShadow2, &m_ctlShadow3, &m_ctlShadow4,
                                &m_ctlShadow5, &m_ctlShadow6, &m_ctlShadow7, &m_ctlShadow8};
        // Clearing the pads is not enough: the m_strShadow texts are emptied below as well, since
        // loading writes them back into the pads.
        for (CChordpad* c : shadows) c->SetSteno("");
    }
    m_ctlSteno.SetSteno("");
    m_ShownSteno.Empty();
    m_Shadows.Empty();
    m_Steno.Empty();
    CString* texts[] = {&m_strShadow1, &m_strShadow2, &m_strShadow3, &m_strShadow4,
                        &m_strShadow5, &m_strShadow6, &m_strShadow7, &m_strShadow8};
    for (CString* t : texts) t->Empty();
    m_strSteno.Empty();
    m_strTranslation.Empty();
    m_Flags = 0;
    UpdateData(FALSE);
    m_ctlSteno.SetEditSide(1);
    GotoDlgCtrl(&m_cbTranslation);
}

// Replace runs again until no space is left before the mark. Two spaces need two passes: "word
// {J" becomes "word {J" and then "word{J". The loop ends because each pass shortens the text.
void CAddEntryDlg::RemoveWhitespaceBeforeJotterComment() {
    while (m_strTranslation.Find(" {J") >= 0) m_strTranslation.Replace(" {J", "{J");
}

// Hands the generated variants line by line to the list that AddEntries has open. Without such a
// list it does nothing.
void CAddEntryDlg::AddMisstrokeEntry(CSteno steno, CSteno shadows) {
    if (!m_pEntriesList) return;
    CKREntriesList* list = m_pEntriesList;
    wordhoard::GenerateMisstrokes(steno, shadows, m_nStenoLayout, !m_bTwin,
                                  [list](const CString& line) { list->Add(line); });
}

// Returns 1 once the main entry has been stored and 0 if the spelling check, the shadow limit, the
// variant list or the dictionary stops it. The callers close or clear the dialog only on 1.
int CAddEntryDlg::AddEntries() {
    if (m_bSpellCheck && !SpellCheck()) return 0;
    if (!m_bTwin) RemoveWhitespaceBeforeJotterComment();
    // One time value for everything written by this call, so the main entry, its variants and its
    // tagged forms carry the same stamp.
    const CTime32 now = CTime32::GetTickCount();
    BOOL anyShadow = FALSE;
    for (int i = 0; i < m_Shadows.GetStrokeCount(); ++i)
        if (!m_Shadows[i].IsEmpty()) anyShadow = TRUE;
    if (anyShadow) {
        // Checked before generating, because the number of variants grows with the number of
        // shadow keys.
        const int keys = wordhoard::CountShadowKeys(m_Steno, m_Shadows, !m_bTwin);
        if (keys > wordhoard::kMaxShadowKeys) {
            AfxMessageBox(wordhoard::TooManyShadowKeysMessage(keys), MB_OK);
            return 0;
        }
        CKREntriesList list(this);
        // Points to a local object, so it must be reset to null before the list goes out of scope.
        // The inner block ends the wait cursor before the list is shown.
        m_pEntriesList = &list;
        {
            CWaitCursor wait;
            AddMisstrokeEntry(m_Steno, m_Shadows);
        }
        const INT_PTR result = list.DoModal();
        m_pEntriesList = nullptr;
        // Cancelling the list leaves before anything has been written to the dictionary.
        if (result != IDOK) return 0;
        CStringArray lines;
        list.GetEntries(lines);
        for (int i = 0; i < lines.GetSize(); ++i) {
            CSteno variant;
            // The lines are parsed with the same layout that GenerateMisstrokes was given.
            variant.SetString(lines[i], m_nStenoLayout);
            // Variants use the duplicate action chosen in the options, while the main entry below
            // asks.
            m_pDict->AddEntry(variant, m_strTranslation, m_Flags, now, m_nShadowDupAction, 0, now);
        }
    }
    CWaitCursor wait;
    int result = 0;
    if (m_bAdd) {
        result = m_pDict->AddEntry(m_Steno, m_strTranslation, m_Flags, now, dupAsk, 0, now);
    } else {
        // Returns to the record remembered by the constructor, so that EditEntry changes that one.
        m_pDict->SetBookmark(m_varBookmark);
        result = m_pDict->EditEntry(m_Steno, m_strTranslation, m_Flags, now, dupAsk);
    }
    // Without a stored main entry, neither the history copy nor the tagged forms are written.
    if (!result) return 0;
    if (m_bAddToHistory && m_pHistory)
        m_pHistory->AddEntry(m_Steno, m_strTranslation, m_Flags, now, dupReplace, 0, now);
    // Tagged texts were already built with m_Flags by AddSuffix, so Double Last is taken off them.
    // With Prefix, Double Last and OR Ending set, flags keeps Prefix and OR Ending, and noOr keeps
    // just Prefix. S uses flags only if the tagged outline has GetLastT, Z only if it has GetTagD;
    // the other tags use noOr.
    unsigned short flags = m_Flags.GetUShort() & static_cast<unsigned short>(~CTranFlags::flagDoubleLast);
    const unsigned short noOr = flags & static_cast<unsigned short>(~CTranFlags::flagOrEnding);
    if (m_bTagS) {
        const CSteno tagged = TaggedOutline(m_Steno, tagS, m_strTranslation);
        m_pDict->AddEntry(tagged, m_strTagS, tagged.GetLastT() ? flags : noOr, now, dupAsk, 0, now);
    }
    if (m_bTagZ) {
        const CSteno tagged = TaggedOutline(m_Steno, tagZ, m_strTranslation);
        m_pDict->AddEntry(tagged, m_strTagZ, tagged.GetTagD() ? flags : noOr, now, dupAsk, 0, now);
    }
    for (int tag : {tagG, tagD, tagR, tagGS, tagRS, tagGZ, tagRZ})
        if (TagCheck(tag))
            m_pDict->AddEntry(TaggedOutline(m_Steno, tag, m_strTranslation), TagText(tag), noOr, now, dupAsk, 0, now);
    if (m_pOptions && m_pOptions->GetLoadHistory()) {
        m_pOptions->InsertItem(m_strTranslation);
        SaveHistory();
    }
    return 1;
}

// Copies the current settings into the options object, shows it, and on OK takes the answers back
// and stores them. On cancel the dialog's own settings stay as they were.
void CAddEntryDlg::OnBnClickedOptions() {
    if (!m_pOptions) return;
    m_pOptions->SetHistory(m_bAddToHistory);
    m_pOptions->SetSpellcheck(m_bSpellCheck);
    m_pOptions->SetStartingText(m_bStartingText);
    m_pOptions->SetShadowDropDup(m_nShadowDupAction);
    m_pOptions->SetShowStartingText(m_bShowStartingText);
    if (m_pOptions->DoModalDialog(0) != IDOK) return;
    // Saving must come before ReadHistory, which reads the file again when the dialog owns the
    // options and would otherwise bring back the old values.
    SaveHistory();
    ReadHistory();
    UpdateData(TRUE);
    // Compares the old setting with the new one, so it has to stand above the assignments below.
    // Just the change from off to on puts the opening translation back, replacing what was typed.
    if (!m_bStartingText && m_pOptions->GetStartingText()) {
        m_strTranslation = m_strStartingText;
        UpdateData(FALSE);
        GotoDlgCtrl(&m_cbTranslation);
    }
    m_bAddToHistory = m_pOptions->GetHistory();
    m_bSpellCheck = m_pOptions->GetSpellcheck();
    m_bStartingText = m_pOptions->GetStartingText();
    m_nShadowDupAction = m_pOptions->GetShadowDropDup();
    CTessalyData settings(KEY_READ | KEY_WRITE);
    settings.SetHistoryDictEntry(m_bAddToHistory);
    settings.SetSpellCheckDictEntry(m_bSpellCheck);
    settings.SetStartingTextDictEntry(m_bStartingText);
    settings.SetShadowDupDictEntry(m_nShadowDupAction);
}

void CAddEntryDlg::SaveHistory() {
    if (m_pOptions) m_pOptions->Save();
}

// Options supplied by the caller are used as they are; owned ones are read from the file first.
// The drop-down is refilled only if history loading is on and the combo box has a window.
void CAddEntryDlg::ReadHistory() {
    if (!m_pOptions) return;
    if (m_bOwnOptions) m_pOptions->Read(CAddEntryAutoComplete::HistoryFile(), CAddEntryAutoComplete::kHistorySection);
    if (!m_pOptions->GetLoadHistory()) return;
    if (!m_cbTranslation.GetSafeHwnd()) return;
    CString text;
    // The typed text is kept aside while the list is rebuilt and is put back at the end.
    m_cbTranslation.GetWindowText(text);
    // Deletes from the end so that the remaining indexes stay valid.
    for (int i = m_cbTranslation.GetCount() - 1; i >= 0; --i) m_cbTranslation.DeleteString(static_cast<UINT>(i));
    for (int i = 0; i < m_pOptions->GetNumItems(); ++i) m_cbTranslation.AddString(m_pOptions->GetItem(i));
    m_cbTranslation.SetWindowText(text);
}

// Replaces the first vowel and keeps its case: "run" with 'a' becomes "ran", and "It" becomes
// "At". The letter y does not count, and a text without a vowel stays unchanged. Just the member
// changes, so the window shows it after the next UpdateData(FALSE).
void CAddEntryDlg::ReplaceVowel(char c) {
    for (int i = 0; i < m_strTranslation.GetLength(); ++i) {
        const char v = m_strTranslation[i];
        const char lower = (v >= 'A' && v <= 'Z') ? static_cast<char>(v + 32) : v;
        if (lower == 'a' || lower == 'e' || lower == 'i' || lower == 'o' || lower == 'u') {
            const char upperC = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
            m_strTranslation.SetAt(i, (v >= 'A' && v <= 'Z') ? upperC : c);
            return;
        }
    }
}

// The twin restores the corner itself and keeps its current size. With left 100, top 50 and a
// window of 400 by 300, the rectangle tested is 100, 50, 500, 350. The default of -1 stands for no
// saved position, and then the window stays where it is. Both layouts share the keys that SavePos
// writes.
void CAddEntryDlg::RestorePos() {
    if (m_bTwin) {
        CAppProfile* profile = AfxGetAppProfile();
        const int left = static_cast<int>(profile->GetProfileInt("AddEntryDlg", "Left", -1));
        const int top = static_cast<int>(profile->GetProfileInt("AddEntryDlg", "Top", -1));
        CRect rc;
        GetWindowRect(&rc);
        const CRect moved(left, top, left + rc.Width(), top + rc.Height());
        if (left >= 0 && top >= 0 && AfxFitsVirtualScreen(moved)) MoveWindow(left, top, rc.Width(), rc.Height(), TRUE);
        return;
    }
    AfxRestoreWindowPosition(this, "AddEntryDlg", "Left", "Top");
}

void CAddEntryDlg::SavePos() { AfxSaveWindowPosition(this, "AddEntryDlg", "Left", "Top"); }

// The position is saved first, while the window still has one. The earlier foreground window is
// brought back last, after this dialog's own teardown.
void CAddEntryDlg::OnDestroy() {
    SavePos();
    CDialog::OnDestroy();
    if (m_hPrevForeground) BringToForeground(m_hPrevForeground);
}

void CAddEntryDlg::OnPaint() { CDialog::OnPaint(); }
