/*
 * Builds the layouts of three dialogs in code, registers each under its resource ID during static
 * initialisation, and implements the dialog classes that ask for those IDs. Plain values travel
 * between controls and members in DoDataExchange, which CDialog runs once from OnInitDialog to
 * fill the controls and again from OnOK to read them back. The outline of the template dialog goes
 * outside that path: OnInitDialog puts it into the control and OnOK fetches it. Callers set the
 * public members before DoModal and read them after it returns IDOK.
 */
#include "templates/TemplateDialogs.h"

#include "WordhoardRes.h"
#include "settings/TessalyData.h"

namespace {

// The ID must be the one the constructor passes to CDialog, and the control IDs the ones
// DoDataExchange binds. Positions and sizes are in dialog units: the buttons end at 173 + 50 =
// 223, which leaves a margin of 7 in the width of 230.
const CDialogTemplateRegistration g_addTemplate(
    IDD_ADD_TEMPLATE, CDialogTemplate("Add Template", 230, 92)
                          .LText("Steno", -1, 7, 7, 60, 8)
                          .OleControl(CChordpad::kClassID, IDC_TEMPLATE_STENO, 7, 17, 160, 40, WS_TABSTOP,
                                      {{"MaxStrokes", "21"}, {"BorderStyle", "3"}})
                          .LText("Description", -1, 7, 62, 60, 8)
                          .Edit(IDC_TEMPLATE_DESCRIPTION, 7, 72, 160, 12, ES_AUTOHSCROLL)
                          .DefPushButton("OK", IDOK, 173, 7, 50, 14)
                          .PushButton("Cancel", IDCANCEL, 173, 24, 50, 14));

// The prompt has an ID of its own, unlike the fixed labels with -1, because DoDataExchange writes
// its text. The check boxes stand in columns at 14 and 110 with rows 12 apart; a fifth row would
// start at 104 and run past the group box, which ends at 44 + 62 = 106.
const CDialogTemplateRegistration g_inputBox(
    IDD_INPUT_BOX, CDialogTemplate("Input Box", 270, 113)
                       .LText("", IDC_INPUT_PROMPT, 7, 7, 200, 16)
                       .Edit(IDC_INPUT_TEXT, 7, 26, 200, 12, ES_AUTOHSCROLL)
                       .GroupBox("Flags", -1, 7, 44, 200, 62)
                       .CheckBox("&Prefix", IDC_INPUT_PREFIX, 14, 56, 90, 10)
                       .CheckBox("S&uffix", IDC_INPUT_SUFFIX, 14, 68, 90, 10)
                       .CheckBox("&Capitalize Next", IDC_INPUT_CAP_NEXT, 14, 80, 90, 10)
                       .CheckBox("&OR Ending", IDC_INPUT_OR_ENDING, 14, 92, 90, 10)
                       .CheckBox("Attach &Letters", IDC_INPUT_ATTACH_LETTERS, 110, 56, 90, 10)
                       .CheckBox("Attach &Numbers", IDC_INPUT_ATTACH_NUMBERS, 110, 68, 90, 10)
                       .CheckBox("Dou&ble Last", IDC_INPUT_DOUBLE_LAST, 110, 80, 90, 10)
                       .DefPushButton("OK", IDOK, 214, 7, 50, 14)
                       .PushButton("Cancel", IDCANCEL, 214, 24, 50, 14));

// One list with its three buttons below it.
CDialogTemplate& PersonnelList(CDialogTemplate& t, const char* title, int list, int add, int edit, int remove, int x,
                               int y) {
    // The buttons and gaps fill the width of the list exactly: 40 + 4 + 40 + 4 + 72 = 160. The
    // list ends at y + 74 and the buttons at y + 91, so a caller placing another block below must
    // start beyond that.
    return t.LText(title, -1, x, y, 160, 8)
        .ListBox(list, x, y + 10, 160, 64, LBS_NOTIFY | WS_VSCROLL)
        .PushButton("&Add", add, x, y + 77, 40, 14)
        .PushButton("&Edit", edit, x + 44, y + 77, 40, 14)
        .PushButton("&Remove Last", remove, x + 88, y + 77, 72, 14);
}

// Four blocks in a two by two grid. The right column starts at 7 + 160 + 12 = 179 and ends at 339,
// a margin of 7 in 346. The upper blocks end at 7 + 91 = 98, before the lower ones at 104; those
// end at 195, above OK and Cancel at 201.
CDialogTemplate PersonnelTemplate() {
    CDialogTemplate t("Personnel Templates", 346, 222);
    // The returned reference can be ignored, since the controls are added to t itself.
    PersonnelList(t, "Plaintiff Attorneys", IDC_PLAINTIFF_ATTORNEYS, IDC_PLAINTIFF_ATTORNEY_ADD,
                  IDC_PLAINTIFF_ATTORNEY_EDIT, IDC_PLAINTIFF_ATTORNEY_REMOVE, 7, 7);
    PersonnelList(t, "Defendant Attorneys", IDC_DEFENDANT_ATTORNEYS, IDC_DEFENDANT_ATTORNEY_ADD,
                  IDC_DEFENDANT_ATTORNEY_EDIT, IDC_DEFENDANT_ATTORNEY_REMOVE, 179, 7);
    PersonnelList(t, "Plaintiff Witnesses", IDC_PLAINTIFF_WITNESSES, IDC_PLAINTIFF_WITNESS_ADD,
                  IDC_PLAINTIFF_WITNESS_EDIT, IDC_PLAINTIFF_WITNESS_REMOVE, 7, 104);
    PersonnelList(t, "Defendant Witnesses", IDC_DEFENDANT_WITNESSES, IDC_DEFENDANT_WITNESS_ADD,
                  IDC_DEFENDANT_WITNESS_EDIT, IDC_DEFENDANT_WITNESS_REMOVE, 179, 104);
    return t.DefPushButton("OK", IDOK, 235, 201, 50, 14).PushButton("Cancel", IDCANCEL, 289, 201, 50, 14);
}

const CDialogTemplateRegistration g_personnel(IDD_PERSONNEL_TEMPLATES, PersonnelTemplate());

}  // namespace

// No entries are needed for OK and Cancel: CDialog's own map handles both and calls the virtual
// OnOK, which is overridden below.
BEGIN_MESSAGE_MAP(CKRAddTemplateDlg, CDialog)
END_MESSAGE_MAP()

CKRAddTemplateDlg::CKRAddTemplateDlg(CString strTitle, CString strDescription, CWnd* pParent)
    : CDialog(IDD_ADD_TEMPLATE, pParent), m_strDescription(strDescription), m_strTitle(strTitle) {}

void CKRAddTemplateDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    // Attaches the member to the control's window on the first exchange; until then m_ctlSteno has
    // no window to work on.
    DDX_Control(pDX, IDC_TEMPLATE_STENO, m_ctlSteno);
    DDX_Text(pDX, IDC_TEMPLATE_DESCRIPTION, m_strDescription);
}

// The base call comes first because its exchange attaches m_ctlSteno, which the lines after it
// use. The caption given by the caller replaces the one in the template, even when it is empty.
BOOL CKRAddTemplateDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetWindowText(m_strTitle);
    CTessalyData settings;
    m_ctlSteno.SetStenoKeyboardLayout(settings.GetStenoKeyboardLayout());
    m_ctlSteno.SetSteno(m_strSteno);
    // TRUE lets Windows give the focus to the first control with a tab stop.
    return TRUE;
}

// The outline is fetched before the base call, which reads the description and ends the dialog.
// Cancel does not come through here, so m_strSteno then keeps the caller's value.
void CKRAddTemplateDlg::OnOK() {
    m_strSteno = m_ctlSteno.GetSteno();
    CDialog::OnOK();
}

BEGIN_MESSAGE_MAP(CKRInputBoxDlg, CDialog)
END_MESSAGE_MAP()

CKRInputBoxDlg::CKRInputBoxDlg(CWnd* pParent) : CDialog(IDD_INPUT_BOX, pParent) {}

void CKRInputBoxDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    // The prompt is a static text, so the exchange on OK merely reads back what was put there.
    DDX_Text(pDX, IDC_INPUT_PROMPT, m_strPrompt);
    DDX_Text(pDX, IDC_INPUT_TEXT, m_strText);
    // Each flag is an int holding a button state, 0 for clear and 1 for checked. The boxes are
    // independent; no combination is refused here.
    DDX_Check(pDX, IDC_INPUT_ATTACH_LETTERS, m_bAttachLetters);
    DDX_Check(pDX, IDC_INPUT_ATTACH_NUMBERS, m_bAttachNumbers);
    DDX_Check(pDX, IDC_INPUT_CAP_NEXT, m_bCapNext);
    DDX_Check(pDX, IDC_INPUT_DOUBLE_LAST, m_bDoubleLast);
    DDX_Check(pDX, IDC_INPUT_OR_ENDING, m_bOrEnding);
    DDX_Check(pDX, IDC_INPUT_PREFIX, m_bPrefix);
    DDX_Check(pDX, IDC_INPUT_SUFFIX, m_bSuffix);
}

BOOL CKRInputBoxDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // Runs after the base call, when the window already has the template's caption, and replaces
    // it with m_strTitle.
    SetWindowText(m_strTitle);
    return TRUE;
}

// ON_BN_CLICKED passes no button ID, so the shared handler cannot tell from its arguments which of
// the buttons was pressed. A button that needs an action of its own needs its own handler here.
BEGIN_MESSAGE_MAP(CKRPersonnelTemplateDlg, CDialog)
    ON_BN_CLICKED(IDC_PLAINTIFF_ATTORNEY_ADD, &CKRPersonnelTemplateDlg::OnListButton)
    ON_BN_CLICKED(IDC_PLAINTIFF_ATTORNEY_EDIT, &CKRPersonnelTemplateDlg::OnListButton)
    ON_BN_CLICKED(IDC_PLAINTIFF_ATTORNEY_REMOVE, &CKRPersonnelTemplateDlg::OnListButton)
    ON_BN_CLICKED(IDC_DEFENDANT_ATTORNEY_ADD, &CKRPersonnelTemplateDlg::OnListButton)
    ON_BN_CLICKED(IDC_DEFENDANT_ATTORNEY_EDIT, &CKRPersonnelTemplateDlg::OnListButton)
    ON_BN_CLICKED(IDC_DEFENDANT_ATTORNEY_REMOVE, &CKRPersonnelTemplateDlg::OnListButton)
    ON_BN_CLICKED(IDC_PLAINTIFF_WITNESS_ADD, &CKRPersonnelTemplateDlg::OnListButton)
    ON_BN_CLICKED(IDC_PLAINTIFF_WITNESS_EDIT, &CKRPersonnelTemplateDlg::OnListButton)
    ON_BN_CLICKED(IDC_PLAINTIFF_WITNESS_REMOVE, &CKRPersonnelTemplateDlg::OnListButton)
    ON_BN_CLICKED(IDC_DEFENDANT_WITNESS_ADD, &CKRPersonnelTemplateDlg::OnListButton)
    ON_BN_CLICKED(IDC_DEFENDANT_WITNESS_EDIT, &CKRPersonnelTemplateDlg::OnListButton)
    ON_BN_CLICKED(IDC_DEFENDANT_WITNESS_REMOVE, &CKRPersonnelTemplateDlg::OnListButton)
END_MESSAGE_MAP()

CKRPersonnelTemplateDlg::CKRPersonnelTemplateDlg(CWnd* pParent) : CDialog(IDD_PERSONNEL_TEMPLATES, pParent) {}

// Only attaches members to windows and moves no values, so OK brings no list contents back. The
// list boxes live as long as the dialog's window; their strings must be read before it is
// destroyed.
void CKRPersonnelTemplateDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PLAINTIFF_ATTORNEYS, m_lbPlaintiffAttorneys);
    DDX_Control(pDX, IDC_DEFENDANT_ATTORNEYS, m_lbDefendantAttorneys);
    DDX_Control(pDX, IDC_PLAINTIFF_WITNESSES, m_lbPlaintiffWitnesses);
    DDX_Control(pDX, IDC_DEFENDANT_WITNESSES, m_lbDefendantWitnesses);
    DDX_Control(pDX, IDC_PLAINTIFF_ATTORNEY_ADD, m_btnPlaintiffAttorneyAdd);
    DDX_Control(pDX, IDC_PLAINTIFF_ATTORNEY_EDIT, m_btnPlaintiffAttorneyEdit);
    DDX_Control(pDX, IDC_PLAINTIFF_ATTORNEY_REMOVE, m_btnPlaintiffAttorneyRemove);
    DDX_Control(pDX, IDC_DEFENDANT_ATTORNEY_ADD, m_btnDefendantAttorneyAdd);
    DDX_Control(pDX, IDC_DEFENDANT_ATTORNEY_EDIT, m_btnDefendantAttorneyEdit);
    DDX_Control(pDX, IDC_DEFENDANT_ATTORNEY_REMOVE, m_btnDefendantAttorneyRemove);
    DDX_Control(pDX, IDC_PLAINTIFF_WITNESS_ADD, m_btnPlaintiffWitnessAdd);
    DDX_Control(pDX, IDC_PLAINTIFF_WITNESS_EDIT, m_btnPlaintiffWitnessEdit);
    DDX_Control(pDX, IDC_PLAINTIFF_WITNESS_REMOVE, m_btnPlaintiffWitnessRemove);
    DDX_Control(pDX, IDC_DEFENDANT_WITNESS_ADD, m_btnDefendantWitnessAdd);
    DDX_Control(pDX, IDC_DEFENDANT_WITNESS_EDIT, m_btnDefendantWitnessEdit);
    DDX_Control(pDX, IDC_DEFENDANT_WITNESS_REMOVE, m_btnDefendantWitnessRemove);
}
