/*
 * Lets the user choose which dictionary entries to print: all, by number, or by criteria. The
 * template is registered under the dialog's ID, which the constructor passes to CDialog.
 * ControlsOfMode says which controls belong to a mode, and ShowMode enables those and disables the
 * other mode's, both at opening and on each radio click. DoDataExchange carries values between
 * controls and members, while OnOK checks the typed ranges before letting the base class store
 * them and close.
 */
#include "print/EntrySelectionDialog.h"

#include <cctype>

namespace {

// The three radio buttons form one group: WS_GROUP on the first opens it and WS_GROUP on the
// ranges edit ends it. DDX_Radio counts positions within that group, so reordering the buttons
// changes the meaning of m_nPrintMode.
CDialogTemplate EntrySelectionTemplate() {
    CDialogTemplate t("Select Entries to Print", 262, 204);
    t.RadioButton("Print all entries", IDC_PRINT_ALL, 10, 8, 120, 10, WS_GROUP | WS_TABSTOP)
        .RadioButton("Print by entry numbers", IDC_PRINT_BY_NUMBERS, 10, 24, 96, 10)
        .RadioButton("Print only entries that meet the following criteria", IDC_PRINT_BY_CRITERIA, 10, 62, 200, 10)
        .Edit(IDC_PRINT_RANGES, 110, 22, 142, 13, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_GROUP)
        .LText("Enter entry numbers and/or entry number ranges seperated by commas. For example, 1,3,5-12 ", -1, 22,
               39, 230, 18)
        .GroupBox("Selection Criteria", -1, 10, 76, 242, 100)
        .LText("Entries starting at", -1, 18, 92, 70, 8)
        .Edit(IDC_PRINT_FROM, 92, 90, 152, 13, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP)
        .LText("Entries ending at", -1, 18, 108, 70, 8)
        .Edit(IDC_PRINT_TO, 92, 106, 152, 13, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP)
        .LText("Entries containing", -1, 18, 124, 70, 8)
        .Edit(IDC_PRINT_CONTAINING, 92, 122, 152, 13, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP)
        .CheckBox("Con&flicts", IDC_PRINT_CONFLICTS, 18, 142, 74, 10, BS_AUTOCHECKBOX | WS_TABSTOP)
        .CheckBox("&Prefix", IDC_PRINT_PREFIX, 96, 142, 74, 10, BS_AUTOCHECKBOX | WS_TABSTOP)
        .CheckBox("S&uffix", IDC_PRINT_SUFFIX, 174, 142, 74, 10, BS_AUTOCHECKBOX | WS_TABSTOP)
        .CheckBox("&Capitalize Next", IDC_PRINT_CAPITALIZE, 18, 154, 74, 10, BS_AUTOCHECKBOX | WS_TABSTOP)
        .CheckBox("Attach &Letters", IDC_PRINT_ATTACH_LETTERS, 96, 154, 74, 10, BS_AUTOCHECKBOX | WS_TABSTOP)
        .CheckBox("Attach &Numbers", IDC_PRINT_ATTACH_NUMBERS, 174, 154, 74, 10, BS_AUTOCHECKBOX | WS_TABSTOP)
        .CheckBox("Dou&ble Last", IDC_PRINT_DOUBLE_LAST, 18, 166, 74, 10, BS_AUTOCHECKBOX | WS_TABSTOP)
        .CheckBox("&OR Ending", IDC_PRINT_OR_ENDING, 96, 166, 74, 10, BS_AUTOCHECKBOX | WS_TABSTOP)
        .CheckBox("Proper Na&me", IDC_PRINT_PROPER_NAME, 174, 166, 74, 10, BS_AUTOCHECKBOX | WS_TABSTOP)
        .DefPushButton("O&K", IDOK, 148, 184, 50, 14, WS_GROUP | WS_TABSTOP)
        .PushButton("Cancel", IDCANCEL, 202, 184, 50, 14, WS_TABSTOP);
    return t;
}
// Built during static initialization, so the template is registered before main runs.
const CDialogTemplateRegistration g_template(IDD_ENTRY_SELECTION, EntrySelectionTemplate());

}  // namespace

BEGIN_MESSAGE_MAP(CEntrySelectionDialog, CDialog)
    ON_BN_CLICKED(IDC_PRINT_ALL, &CEntrySelectionDialog::OnModeClicked)
    ON_BN_CLICKED(IDC_PRINT_BY_NUMBERS, &CEntrySelectionDialog::OnModeClicked)
    ON_BN_CLICKED(IDC_PRINT_BY_CRITERIA, &CEntrySelectionDialog::OnModeClicked)
END_MESSAGE_MAP()

CEntrySelectionDialog::CEntrySelectionDialog(CWnd* pParent) : CDialog(IDD_ENTRY_SELECTION, pParent) {}

// Looks at characters only: the first and last must be digits, and those between may be digits,
// commas or hyphens. "1,3,5-12" passes; "5-" fails on its last character and "1, 3" on its blank.
// Empty text is refused first, because the end checks index the string.
BOOL CEntrySelectionDialog::CheckRanges(const CString& strRanges) {
    const int n = strRanges.GetLength();
    if (n == 0) return FALSE;
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (!digit(strRanges[0]) || !digit(strRanges[n - 1])) return FALSE;
    // Both ends are already known to be digits, so one- and two-character texts such as "7" or
    // "12" skip the loop.
    for (int i = 1; i < n - 1; ++i) {
        const char c = strRanges[i];
        if (!digit(c) && c != ',' && c != '-') return FALSE;
    }
    return TRUE;
}

// The lists are function statics, so the returned reference stays valid after the call. modeAll
// falls to the default and gets the empty list. A new criteria control must be added here too, or
// it will not follow the mode.
const std::vector<int>& CEntrySelectionDialog::ControlsOfMode(int nMode) {
    static const std::vector<int> none;
    static const std::vector<int> numbers{IDC_PRINT_RANGES};
    static const std::vector<int> criteria{IDC_PRINT_FROM,       IDC_PRINT_TO,           IDC_PRINT_CONTAINING,
                                           IDC_PRINT_CONFLICTS,  IDC_PRINT_PREFIX,       IDC_PRINT_SUFFIX,
                                           IDC_PRINT_CAPITALIZE, IDC_PRINT_ATTACH_LETTERS, IDC_PRINT_ATTACH_NUMBERS,
                                           IDC_PRINT_DOUBLE_LAST, IDC_PRINT_OR_ENDING,   IDC_PRINT_PROPER_NAME};
    switch (nMode) {
        case modeNumbers: return numbers;
        case modeCriteria: return criteria;
        default: return none;
    }
}

void CEntrySelectionDialog::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    // Stores the zero-based position of the checked button, so the mode constants have to match
    // the order of the buttons in the template.
    DDX_Radio(pDX, IDC_PRINT_ALL, m_nPrintMode);
    DDX_Text(pDX, IDC_PRINT_RANGES, m_strPrintRanges);
    DDX_Text(pDX, IDC_PRINT_FROM, m_strPrintFrom);
    DDX_Text(pDX, IDC_PRINT_TO, m_strPrintTo);
    DDX_Text(pDX, IDC_PRINT_CONTAINING, m_strPrintContaining);
    DDX_Check(pDX, IDC_PRINT_CONFLICTS, m_bPrintConflicts);
    DDX_Check(pDX, IDC_PRINT_PREFIX, m_bPrintPrefix);
    DDX_Check(pDX, IDC_PRINT_SUFFIX, m_bPrintSuffix);
    DDX_Check(pDX, IDC_PRINT_CAPITALIZE, m_bPrintCapitalize);
    DDX_Check(pDX, IDC_PRINT_ATTACH_LETTERS, m_bPrintAttachLetters);
    DDX_Check(pDX, IDC_PRINT_ATTACH_NUMBERS, m_bPrintAttachNumbers);
    DDX_Check(pDX, IDC_PRINT_DOUBLE_LAST, m_bPrintDoubleLast);
    DDX_Check(pDX, IDC_PRINT_OR_ENDING, m_bPrintOrEnding);
    DDX_Check(pDX, IDC_PRINT_PROPER_NAME, m_bPrintProperName);
}

BOOL CEntrySelectionDialog::OnInitDialog() {
    // The base class call fills the controls from the members, so the radio button shown agrees
    // with the mode passed to ShowMode.
    CDialog::OnInitDialog();
    ShowMode(m_nPrintMode);
    return TRUE;
}

void CEntrySelectionDialog::ShowMode(int nMode) {
    // modeAll is left out because it owns no controls; passing it matches neither mode and so
    // disables both sets. With modeNumbers the ranges edit is enabled and the twelve criteria
    // controls are disabled.
    for (int mode : {modeNumbers, modeCriteria})
        for (int id : ControlsOfMode(mode))
            if (CWnd* w = GetDlgItem(id)) w->EnableWindow(mode == nMode);
}

// Asks the buttons rather than m_nPrintMode, which keeps its old value until the data exchange on
// OK.
void CEntrySelectionDialog::OnModeClicked() {
    int mode = modeAll;
    if (IsDlgButtonChecked(IDC_PRINT_BY_NUMBERS))
        mode = modeNumbers;
    else if (IsDlgButtonChecked(IDC_PRINT_BY_CRITERIA))
        mode = modeCriteria;
    ShowMode(mode);
}

void CEntrySelectionDialog::OnOK() {
    // Reads the edit control directly, since the members are not updated until the base class
    // OnOK. Ranges are checked only in their own mode, so text left in the disabled edit can't
    // block the other two. On a bad range the early return keeps the dialog open with the focus in
    // that edit.
    if (IsDlgButtonChecked(IDC_PRINT_BY_NUMBERS)) {
        CString ranges;
        GetDlgItemText(IDC_PRINT_RANGES, ranges);
        if (!CheckRanges(ranges)) {
            AfxMessageBox("You need to enter a valid entry number or range of entry numbers.");
            if (CWnd* edit = GetDlgItem(IDC_PRINT_RANGES)) GotoDlgCtrl(edit);
            return;
        }
    }
    CDialog::OnOK();
}
