/*
 * Shows an outline's old and new definitions side by side and turns the user's answer into an
 * action number. The caller fills the dialog with SetDuplicate before running it, then gives the
 * dialog result and the choice to ActionFor. The exchange moves the texts and the choice, and also
 * decides whether a conflict can be chosen.
 */
#include "dialogs/DuplicateEntryDlg.h"

#include "WordhoardRes.h"
#include "settings/TessalyData.h"

namespace {

const CDialogTemplateRegistration g_template(
    IDD_DUPLICATE_ENTRY,
    CDialogTemplate("Duplicate Entry", 275, 175)
        .Edit(IDC_DUP_STENO, 7, 7, 261, 12, ES_READONLY | ES_AUTOHSCROLL)
        .LText("Is currently defined as", -1, 7, 25, 200, 8)
        .Edit(IDC_DUP_OLD_TEXT, 7, 35, 200, 12, ES_READONLY | ES_AUTOHSCROLL)
        .Edit(IDC_DUP_OLD_FLAGS, 212, 35, 56, 12, ES_READONLY | ES_AUTOHSCROLL)
        .LText("The new definition is", -1, 7, 54, 200, 8)
        .Edit(IDC_DUP_NEW_TEXT, 7, 64, 200, 12, ES_READONLY | ES_AUTOHSCROLL)
        .Edit(IDC_DUP_NEW_FLAGS, 212, 64, 56, 12, ES_READONLY | ES_AUTOHSCROLL)
        .LText("What would you like to do ?", -1, 7, 85, 200, 8)
        .RadioButton("&Replace the old definition", IDC_DUP_REPLACE, 14, 97, 200, 10, WS_GROUP)
        .RadioButton("Keep the &old definition", IDC_DUP_KEEP, 14, 110, 200, 10)
        .RadioButton("&Create Conflict", IDC_DUP_CONFLICT, 14, 123, 200, 10)
        .DefPushButton("O&K", IDOK, 164, 154, 50, 14, WS_GROUP)
        .PushButton("Cancel", IDCANCEL, 218, 154, 50, 14));

}  // namespace

BEGIN_MESSAGE_MAP(CDuplicateEntryDlg, CDialog)
END_MESSAGE_MAP()

CDuplicateEntryDlg::CDuplicateEntryDlg(CWnd* pParent) : CDialog(IDD_DUPLICATE_ENTRY, pParent) {
    // The layout is read here because SetDuplicate needs it to format the outline.
    CTessalyData settings;
    m_nStenoLayout = settings.GetStenoKeyboardLayout();
}

// Only sets members, so it has to run before DoModal, whose first exchange puts them into the
// controls.
void CDuplicateEntryDlg::SetDuplicate(CSteno steno, CString strNewText, CTranFlags newFlags, CString strOldText,
                                      CTranFlags oldFlags, int nChoice) {
    m_strSteno = steno.GetStrDisplay(static_cast<short>(m_nStenoLayout));
    m_strNewText = strNewText;
    m_strOldText = strOldText;
    m_strNewFlags = newFlags.GetStrDisplay();
    m_strOldFlags = oldFlags.GetStrDisplay();
    m_nChoice = nChoice;
}

int CDuplicateEntryDlg::ActionFor(int nDialogResult, int nChoice) {
    if (nDialogResult != IDOK) return 5;
    // Choices and actions are numbered differently: 0, 1 and 2 become 1, 2 and 3. A choice of -1,
    // with no button set, also gives 2.
    return nChoice == 0 ? 1 : nChoice == 2 ? 3 : 2;
}

void CDuplicateEntryDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_DUP_CONFLICT, m_btnConflict);
    DDX_Text(pDX, IDC_DUP_STENO, m_strSteno);
    DDX_Text(pDX, IDC_DUP_OLD_TEXT, m_strOldText);
    DDX_Text(pDX, IDC_DUP_NEW_TEXT, m_strNewText);
    DDX_Text(pDX, IDC_DUP_NEW_FLAGS, m_strNewFlags);
    DDX_Text(pDX, IDC_DUP_OLD_FLAGS, m_strOldFlags);
    // Names only the first button; the group runs to the next WS_GROUP, which is on OK, and
    // m_nChoice is the index within it.
    DDX_Radio(pDX, IDC_DUP_REPLACE, m_nChoice);
    // Stands after the text exchanges so that it compares current texts. "Cat" and "cat" differ,
    // so the button is enabled for them.
    m_btnConflict.EnableWindow(CanCreateConflict());
}
