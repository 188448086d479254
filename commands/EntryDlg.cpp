/*
 * Moves one command row between a modal dialog and a recordset. OnInitDialog copies the row's
 * fields into the core and Init builds the lists; a command choice goes to the core and ShowCore
 * displays the result. OnOK sends the last selections through Accept and copies the row back.
 * AddEntry and EditEntry run the dialog and, on IDOK only, let the core write the row.
 */
#include "EntryDlg.h"

#include "CmdDatabase.h"
#include "CmdRecordset.h"
#include "Commands.h"
#include "settings/TessalyData.h"

namespace {

// The core and both LBS_SORT list boxes exchange plain indexes, so their sort order must match
// that of InsertSorted.
const CDialogTemplateRegistration g_template(
    IDD_CMD_ENTRY, CDialogTemplate("Command Entry", 332, 206)
                       .LText("&Steno", -1, 7, 7, 150, 8)
                       .OleControl(CChordpad::kClassID, IDC_ENTRY_STENO, 7, 17, 150, 16, WS_TABSTOP,
                                   {{"MaxStrokes", "21"}, {"BorderStyle", "3"}})
                       .CheckBox("S&ingle Stroke", IDC_ENTRY_SINGLE_STROKE, 165, 20, 90, 10)
                       .LText("&Command", -1, 7, 40, 135, 8)
                       .ListBox(IDC_ENTRY_COMMAND, 7, 50, 135, 110, LBS_SORT | LBS_NOTIFY | WS_VSCROLL | WS_BORDER)
                       .LText("&Function", -1, 148, 40, 120, 8)
                       .ListBox(IDC_ENTRY_FUNCTION, 148, 50, 120, 110,
                                LBS_SORT | LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_DISABLED)
                       .Edit(IDC_ENTRY_DESCRIPTION, 7, 164, 261, 35, ES_MULTILINE | ES_READONLY | WS_VSCROLL | WS_BORDER)
                       .DefPushButton("O&K", IDOK, 275, 7, 50, 14)
                       .PushButton("Cancel", IDCANCEL, 275, 24, 50, 14));

}  // namespace

BEGIN_MESSAGE_MAP(CEntryDlg, CDialog)
    ON_LBN_SELCHANGE(IDC_ENTRY_COMMAND, &CEntryDlg::OnSelChangeCommand)
    ON_BN_CLICKED(IDC_ENTRY_SINGLE_STROKE, &CEntryDlg::OnSingleStroke)
END_MESSAGE_MAP()

CEntryDlg::CEntryDlg(CCmdDatabase* pDatabase, CWnd* pParent)
    : CDialog(IDD_CMD_ENTRY, pParent),
      m_pCommands(pDatabase ? pDatabase->GetCommands() : nullptr),
      m_pDatabase(pDatabase),
      m_core(m_pCommands) {}

void CEntryDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_ENTRY_STENO, m_ctlSteno);
    DDX_Control(pDX, IDC_ENTRY_SINGLE_STROKE, m_btnSingleStroke);
    DDX_Control(pDX, IDC_ENTRY_FUNCTION, m_lstFunction);
    DDX_Control(pDX, IDC_ENTRY_COMMAND, m_lstCommand);
    DDX_OCText(pDX, IDC_ENTRY_STENO, 2, m_strSteno);
    DDX_Check(pDX, IDC_ENTRY_SINGLE_STROKE, m_bSingleStroke);
    DDX_Text(pDX, IDC_ENTRY_DESCRIPTION, m_strDescription);
}

BOOL CEntryDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    CTessalyData data;
    m_ctlSteno.SetStenoKeyboardLayout(data.GetStenoKeyboardLayout());
    // Init selects from these fields, so they must be set first; for a new row they are the
    // defaults, command 18 with parameter 0.
    m_core.m_nCommand = m_nCommand;
    m_core.m_nParam1 = m_nParam1;
    m_core.m_nParam2 = m_nParam2;
    m_core.m_strSteno = m_strSteno;
    m_core.Init();
    m_bSingleStrokeChoice = m_core.SingleStroke();
    ShowCore();
    return TRUE;
}

void CEntryDlg::ShowCore() {
    m_lstCommand.ResetContent();
    for (const CString& name : m_core.Commands()) m_lstCommand.AddString(name);
    m_lstCommand.SetCurSel(m_core.CommandSel());
    m_lstFunction.ResetContent();
    for (const CString& name : m_core.Functions()) m_lstFunction.AddString(name);
    m_lstFunction.SetCurSel(m_core.FunctionSel());
    m_lstFunction.EnableWindow(m_core.FunctionEnabled());
    m_btnSingleStroke.EnableWindow(m_core.SingleStrokeEnabled());
    m_bSingleStroke = m_core.SingleStroke();
    m_strDescription = m_core.Description();
    // Writes the stroke text back too, so a handler of user input must call UpdateData(TRUE)
    // before ShowCore, or what was typed is lost.
    UpdateData(FALSE);
}

void CEntryDlg::OnSelChangeCommand() {
    UpdateData(TRUE);
    m_core.ChooseCommand(m_lstCommand.GetCurSel());
    ShowCore();
}

// Needs no ShowCore: the box already shows the new state and no other control depends on it.
void CEntryDlg::OnSingleStroke() {
    UpdateData(TRUE);
    m_core.ClickSingleStroke(m_bSingleStroke);
    m_bSingleStrokeChoice = m_bSingleStroke;
}

void CEntryDlg::OnOK() {
    if (!UpdateData(TRUE)) return;
    m_core.m_strSteno = m_strSteno;
    // The function list has no selection handler, so its index is fetched here, before Accept
    // turns it into a parameter value; the core already has the command index.
    m_core.ChooseFunction(m_lstFunction.GetCurSel());
    m_core.Accept();
    m_nCommand = m_core.m_nCommand;
    m_nParam1 = m_core.m_nParam1;
    m_nParam2 = m_core.m_nParam2;
    EndDialog(IDOK);
}

// ---- CCmdDatabase: the command entry dialog ----

int CCmdDatabase::AddEntry(CCmdRecordset* pRecordset) {
    // Returns 0 without a catalogue or recordset and on Cancel, otherwise the recordset's own
    // result.
    if (!m_pCmdCatalog || !pRecordset) return 0;
    CEntryDlg dlg(this);
    if (dlg.DoModal() != IDOK) return 0;
    return dlg.Core().AddTo(*pRecordset, static_cast<short>(m_nStenoLayout));
}

int CCmdDatabase::EditEntry(CCmdRecordset* pRecordset) {
    if (!m_pCmdCatalog || !pRecordset) return 0;
    CEntryDlg dlg(this);
    CEntryDlgCore& core = dlg.Core();
    core.Preset(*pRecordset, static_cast<short>(m_nStenoLayout));
    // The preset values go through the dialog's fields because OnInitDialog copies those over the
    // core's; without this step the defaults would replace the row being edited.
    dlg.m_strSteno = core.m_strSteno;
    dlg.m_nCommand = core.m_nCommand;
    dlg.m_nParam1 = core.m_nParam1;
    dlg.m_nParam2 = core.m_nParam2;
    if (dlg.DoModal() != IDOK) return 0;
    return core.WriteTo(*pRecordset, static_cast<short>(m_nStenoLayout));
}
