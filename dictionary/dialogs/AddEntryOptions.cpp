/*
 * Passes the Add Entry settings through a modal dialog and takes them back only when it ends with
 * OK. The switches and numbers are copied by value into the dialog's fields and out again, while
 * the translation history is handed over as a pointer to the string array. The dialog copies that
 * array into a list box, lets the user add and delete lines there, and rewrites the array on OK.
 * Until then nothing the user does reaches the caller's data, so Cancel needs no undo.
 */
#include "dialogs/AddEntryOptions.h"

#include "WordhoardRes.h"
#include "settings/TessalyData.h"

const char* const CAddEntryAutoComplete::kHistorySection = "Add Entry History";

namespace {

// Built during static initialisation, so the template exists before a dialog with this id is
// created. The list box has no LBS_SORT and the combo no CBS_SORT: the history keeps its own order
// and a combo position equals the number of its action.
const CDialogTemplateRegistration g_template(
    IDD_ADD_ENTRY_OPTIONS,
    CDialogTemplate("Add Entry Options", 451, 242)
        .Font("MS Shell Dlg", 8)
        .GroupBox("Auto Complete", -1, 7, 7, 250, 228)
        .CheckBox("Load and save history", IDC_AO_LOAD_HISTORY, 14, 22, 150, 10)
        .CheckBox("&Enable auto complete", IDC_AO_AUTO_COMPLETE, 14, 35, 150, 10)
        .LText("Auto complete text afer typing", IDC_AO_AFTER_LABEL, 14, 51, 110, 8)
        .Edit(IDC_AO_NUM_CHARS, 126, 48, 24, 14, ES_NUMBER)
        .LText("characters", IDC_AO_CHARS_LABEL, 154, 51, 50, 8)
        .Edit(IDC_AO_NEW_ITEM, 14, 68, 170, 14, ES_AUTOHSCROLL)
        .PushButton("&Add", IDC_AO_ADD, 190, 68, 60, 14)
        .PushButton("&Delete", IDC_AO_DELETE, 190, 86, 60, 14)
        .ListBox(IDC_AO_LIST, 14, 86, 170, 142, WS_BORDER | WS_VSCROLL | LBS_NOTIFY | WS_TABSTOP)
        .LText("Shadow/Drop behavior for duplicate entries", -1, 265, 10, 179, 8)
        .ComboBox(IDC_AO_SHADOW_DUP, 265, 21, 179, 80, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP)
        .CheckBox("Spell check before adding an entry", IDC_AO_SPELL_CHECK, 265, 48, 179, 10)
        .CheckBox("Add entries to history dictionary", IDC_AO_HISTORY, 265, 62, 179, 10)
        .CheckBox("Start with transcript text", IDC_AO_STARTING_TEXT, 265, 76, 179, 10)
        .DefPushButton("OK", IDOK, 340, 221, 50, 14)
        .PushButton("Cancel", IDCANCEL, 394, 221, 50, 14));

}  // namespace

// ---- CAddEntryAutoComplete ----

CAddEntryAutoComplete::CAddEntryAutoComplete() = default;
CAddEntryAutoComplete::~CAddEntryAutoComplete() = default;

// Static, so the path can be had without a settings object; the dictionary folder is asked for on
// each call.
CString CAddEntryAutoComplete::HistoryFile() { return CTessalyData().GetDictionaryDir() + "\\History.ini"; }

// m_nShowStartingText only goes in, since it decides what the dialog shows and is not a choice
// made there. The history needs no copying back, because the dialog's OnOK writes straight into
// m_arrItems.
int CAddEntryAutoComplete::DoModalDialog(int bHideAutoComplete) {
    CAddEntryOptionsDlg dlg(&m_arrItems, bHideAutoComplete, nullptr);
    dlg.m_bHistory = m_nHistory;
    dlg.m_bSpellCheck = m_nSpellcheck;
    dlg.m_bStartingText = m_nStartingText;
    dlg.m_nShadowDropDup = m_nShadowDropDup;
    dlg.m_bShowStartingText = m_nShowStartingText;
    dlg.m_bLoadHistory = m_nLoadHistory;
    dlg.m_bAutoComplete = m_nEnabled;
    dlg.m_nNumChars = m_nNumChars;
    const int result = static_cast<int>(dlg.DoModal());
    if (result == IDOK) {
        m_nHistory = dlg.m_bHistory;
        m_nSpellcheck = dlg.m_bSpellCheck;
        m_nStartingText = dlg.m_bStartingText;
        m_nShadowDropDup = dlg.m_nShadowDropDup;
        m_nLoadHistory = dlg.m_bLoadHistory;
        m_nEnabled = dlg.m_bAutoComplete;
        m_nNumChars = dlg.m_nNumChars;
    }
    return result;
}

// ---- CAddEntryOptionsDlg ----

BEGIN_MESSAGE_MAP(CAddEntryOptionsDlg, CDialog)
    ON_BN_CLICKED(IDC_AO_ADD, &CAddEntryOptionsDlg::OnAddItem)
    ON_BN_CLICKED(IDC_AO_DELETE, &CAddEntryOptionsDlg::OnDeleteItem)
END_MESSAGE_MAP()

CAddEntryOptionsDlg::CAddEntryOptionsDlg(CStringArray* pHistory, int bHideAutoComplete, CWnd* pParent)
    : CDialog(IDD_ADD_ENTRY_OPTIONS, pParent), m_bHideAutoComplete(bHideAutoComplete), m_pHistory(pHistory) {}

// Each range check stands directly after the exchange of its own value, because a failed check
// returns the focus to the control exchanged last. The combo range 0 to 3 matches the four
// actions, so on saving an empty selection (-1) is refused too.
void CAddEntryOptionsDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_AO_STARTING_TEXT, m_bStartingText);
    DDX_Check(pDX, IDC_AO_SPELL_CHECK, m_bSpellCheck);
    DDX_Check(pDX, IDC_AO_HISTORY, m_bHistory);
    DDX_CBIndex(pDX, IDC_AO_SHADOW_DUP, m_nShadowDropDup);
    DDV_MinMaxInt(pDX, m_nShadowDropDup, 0, 3);
    DDX_Control(pDX, IDC_AO_LIST, m_lbHistory);
    DDX_Control(pDX, IDC_AO_NUM_CHARS, m_editNumChars);
    DDX_Check(pDX, IDC_AO_AUTO_COMPLETE, m_bAutoComplete);
    DDX_Check(pDX, IDC_AO_LOAD_HISTORY, m_bLoadHistory);
    DDX_Text(pDX, IDC_AO_NUM_CHARS, m_nNumChars);
    DDV_MinMaxInt(pDX, m_nNumChars, 0, 10);
    DDX_Control(pDX, IDC_AO_NEW_ITEM, m_editNewItem);
    DDX_Text(pDX, IDC_AO_NEW_ITEM, m_strNewItem);
    DDX_Control(pDX, IDC_AO_AUTO_COMPLETE, m_btnAutoComplete);
    DDX_Control(pDX, IDC_AO_AFTER_LABEL, m_lblAfter);
    DDX_Control(pDX, IDC_AO_CHARS_LABEL, m_lblChars);
    DDX_Control(pDX, IDC_AO_STARTING_TEXT, m_btnStartingText);
    DDX_Control(pDX, IDC_AO_SHADOW_DUP, m_cbShadowDropDup);
}

BOOL CAddEntryOptionsDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // "Start with transcript text" shows only when the caller asks for it.
    if (CWnd* box = GetDlgItem(IDC_AO_STARTING_TEXT)) box->ShowWindow(m_bShowStartingText ? SW_SHOW : SW_HIDE);
    // The font is a member because the controls only borrow its handle; it has to live as long as
    // they do.
    m_font.CreateFont(-15, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                      DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, "Arial");
    // The exchange in the base OnInitDialog has normally attached the combo already, and attaching
    // it a second time would assert.
    if (!m_cbShadowDropDup.GetSafeHwnd()) m_cbShadowDropDup.SubclassDlgItem(IDC_AO_SHADOW_DUP, this);
    m_cbShadowDropDup.SetFont(&m_font);
    const char* actions[] = {"Prompt for action", "Replace old definition", "Keep old definition", "Create conflict"};
    // Strings are appended in the order of the action numbers, as DDX_CBIndex stores the position
    // and not the item data. "Keep old definition" lands at position 2, which is the default of
    // m_nShadowDropDup.
    for (int i = 0; i < 4; ++i)
        m_cbShadowDropDup.SetItemData(m_cbShadowDropDup.AddString(actions[i]), static_cast<DWORD_PTR>(i));
    // The base call ran its exchange while the combo was still empty, so its selection could not
    // be set then. This second exchange selects the action now that the strings exist.
    UpdateData(FALSE);
    m_lbHistory.SetFont(&m_font);
    m_editNumChars.SetFont(&m_font);
    m_editNewItem.SetFont(&m_font);
    // A null history pointer is allowed and leaves the list empty; OnOK then skips the writing
    // back as well.
    if (m_pHistory)
        for (INT_PTR i = 0; i < m_pHistory->GetSize(); ++i) m_lbHistory.AddString(m_pHistory->GetAt(i));
    // Only the auto-complete switch and its character count are hidden; the history list stays
    // usable. Hidden controls still take part in the exchange and its range checks.
    if (m_bHideAutoComplete) {
        m_btnAutoComplete.ShowWindow(SW_HIDE);
        m_lblAfter.ShowWindow(SW_HIDE);
        m_lblChars.ShowWindow(SW_HIDE);
        m_editNumChars.ShowWindow(SW_HIDE);
    }
    return TRUE;
}

// The exchange checks the whole dialog, so a character count outside 0 to 10 also stops an
// addition.
void CAddEntryOptionsDlg::OnAddItem() {
    if (!UpdateData(TRUE)) return;
    if (m_strNewItem.IsEmpty()) return;
    // New lines go to the top, so the latest comes first in the saved history.
    m_lbHistory.InsertString(0, m_strNewItem);
    // Clearing the member and exchanging back empties the edit box. The other fields were read
    // just above, so they get their own values again.
    m_strNewItem.Empty();
    UpdateData(FALSE);
    m_editNewItem.SetFocus();
}

void CAddEntryOptionsDlg::OnDeleteItem() {
    const int sel = m_lbHistory.GetCurSel();
    if (sel < 0) return;
    m_lbHistory.DeleteString(static_cast<UINT>(sel));
    // The line after the deleted one has moved up into its place and is selected, so Delete can be
    // pressed repeatedly. Deleting index 2 of 5 leaves 4 lines and selects index 2; deleting index
    // 4 leaves no selection.
    if (sel < m_lbHistory.GetCount()) m_lbHistory.SetCurSel(sel);
}

void CAddEntryOptionsDlg::OnOK() {
    // The fields are checked first, so a refused OK (and a Cancel after it) leaves the history
    // list as it was.
    if (!UpdateData(TRUE)) return;
    // The array is rebuilt from the top of the list box downwards, leaving out empty lines.
    if (m_pHistory) {
        m_pHistory->RemoveAll();
        for (int i = 0; i < m_lbHistory.GetCount(); ++i) {
            CString line;
            m_lbHistory.GetText(i, line);
            if (!line.IsEmpty()) m_pHistory->Add(line);
        }
    }
    // Ends the dialog directly, since the base OnOK would run the exchange a second time.
    EndDialog(IDOK);
}
