/*
 * Lists the macros of a command file, shows the commands of the selected one, deletes macros and
 * hands a chosen macro and delay back to the caller. The core holds both lists and the selection;
 * the handlers pass it the selected name, let it rebuild its lists and copy them back with
 * ShowCore. Selection travels by name, not by index, so the list box may order its entries itself.
 * The two DoEditMacroDlg functions check for an open command file before they show the dialog.
 */
#include "EditMacroDlg.h"

#include "CmdDatabase.h"
#include "Commands.h"
#include "SortedList.h"

namespace {

// UDS_AUTOBUDDY ties the spin button to the control just before it in the template, so the delay
// edit must stay directly ahead of it.
const CDialogTemplateRegistration g_template(
    IDD_EDIT_MACRO, CDialogTemplate("Realtime Macros", 320, 184)
                        .LText("Macros", -1, 7, 7, 120, 8)
                        .ListBox(IDC_MACRO_LIST, 7, 17, 120, 122, LBS_SORT | LBS_NOTIFY | WS_VSCROLL | WS_BORDER)
                        .PushButton("&Delete Macro", IDC_MACRO_DELETE, 7, 143, 64, 14)
                        .LText("Commands", -1, 135, 7, 178, 8)
                        .ListBox(IDC_MACRO_COMMANDS, 135, 17, 178, 140, LBS_NOTIFY | WS_VSCROLL | WS_BORDER)
                        .PushButton("Close and Run Macro", IDC_MACRO_RUN, 7, 163, 90, 14)
                        .LText("Command Delay (milliseconds)", IDC_MACRO_DELAY_LABEL, 101, 166, 124, 8)
                        .Edit(IDC_MACRO_DELAY, 226, 163, 30, 14, ES_NUMBER | WS_BORDER)
                        .Control(AfxControlKind::SpinButton, "", IDC_MACRO_DELAY_SPIN, 256, 163, 10, 14,
                                 UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ARROWKEYS)
                        .DefPushButton("&Close", IDOK, 270, 163, 43, 14));

}  // namespace

// ---- CEditMacroDlgCore ----

CEditMacroDlgCore::CEditMacroDlgCore(CCmdDatabase* pDatabase, CCommands* pCommands)
    : m_pDatabase(pDatabase), m_pCommands(pCommands) {}

// Resets the selection before the null check, so without a catalogue the list is empty and nothing
// is selected. ShowCommands relies on this: a selected macro implies that m_pCommands is set.
void CEditMacroDlgCore::FillMacroList() {
    m_macros.clear();
    m_nSelected = -1;
    if (!m_pCommands) return;
    CString name;
    for (int more = m_pCommands->GetFirstParam1String(CMD_RUN_MACRO, name); more;
         more = m_pCommands->GetNextParam1String(name))
        cmdvault::InsertSorted(m_macros, name);
    if (!m_macros.empty()) m_nSelected = 0;
}

// Compares names with case; a name that is not in the list leaves the selection at -1.
void CEditMacroDlgCore::Select(const CString& strMacroName) {
    m_nSelected = -1;
    for (std::size_t i = 0; i < m_macros.size(); ++i)
        if (m_macros[i] == strMacroName) {
            m_nSelected = static_cast<int>(i);
            break;
        }
}

void CEditMacroDlgCore::ShowCommands() {
    m_commands.clear();  // also when no macro is left to show
    if (m_nSelected < 0) return;
    IStream* pStream = nullptr;
    if (FAILED(m_pDatabase->OpenMacroStream(Selected(), pStream))) return;
    MacroCommandRecord record{};
    // Each full record gives one line, so a stream of 32 bytes gives two; the first read that
    // fails ends the list.
    while (AfxStreamReadExact(pStream, &record, sizeof record)) {
        CString line = m_pCommands->GetCommandString(record.nCommand, 0);
        line += " ";
        line += m_pCommands->GetParam1String(record.nCommand, record.nParam1, 0);
        m_commands.push_back(line);
    }
    m_pDatabase->CloseMacroStream(pStream);
}

void CEditMacroDlgCore::DeleteMacro() {
    if (m_nSelected < 0) return;
    m_pDatabase->DeleteMacro(Selected());
    // Reads the names again and selects the first: with Alpha, Mike and Zulu, deleting Mike leaves
    // Alpha selected. ShowCommands must follow, or the lines of the old macro would stay.
    FillMacroList();
    ShowCommands();
}

// ---- CEditMacroDlg ----

BEGIN_MESSAGE_MAP(CEditMacroDlg, CDialog)
    ON_BN_CLICKED(IDC_MACRO_DELETE, &CEditMacroDlg::OnDeleteMacro)
    ON_LBN_SELCHANGE(IDC_MACRO_LIST, &CEditMacroDlg::OnSelChangeMacros)
    ON_BN_CLICKED(IDC_MACRO_RUN, &CEditMacroDlg::OnCloseAndRun)
END_MESSAGE_MAP()

CEditMacroDlg::CEditMacroDlg(CCmdDatabase* pDatabase, int bRunMode, CWnd* pParent)
    : CDialog(IDD_EDIT_MACRO, pParent),
      m_bRunMode(bRunMode),
      m_pDatabase(pDatabase),
      m_pCommands(pDatabase ? pDatabase->GetCommands() : nullptr),
      m_core(pDatabase, m_pCommands) {}

void CEditMacroDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_MACRO_LIST, m_lstMacros);
    DDX_Control(pDX, IDC_MACRO_COMMANDS, m_lstCommands);
    DDX_Control(pDX, IDC_MACRO_DELAY_SPIN, m_spinDelay);
    DDX_Control(pDX, IDC_MACRO_RUN, m_btnRun);
    DDX_Control(pDX, IDC_MACRO_DELAY, m_editDelay);
    DDX_Control(pDX, IDC_MACRO_DELAY_LABEL, m_stcDelay);
    // Read ahead of the delay, because a delay that fails its check ends the exchange at once; the
    // handlers still get the selected name.
    DDX_LBString(pDX, IDC_MACRO_LIST, m_strMacroName);
    DDX_Text(pDX, IDC_MACRO_DELAY, m_nDelay);
    // Must directly follow the DDX_Text of the same field, so that a failure puts the focus back
    // on the delay edit.
    DDV_MinMaxUInt(pDX, m_nDelay, 0, kMaxMacroDelay);
}

BOOL CEditMacroDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_spinDelay.SetRange32(0, static_cast<int>(kMaxMacroDelay));
    m_core.FillMacroList();
    m_core.ShowCommands();
    ShowCore();
    if (!m_bRunMode) {
        for (CWnd* pWnd : {static_cast<CWnd*>(&m_btnRun), static_cast<CWnd*>(&m_stcDelay),
                           static_cast<CWnd*>(&m_editDelay), static_cast<CWnd*>(&m_spinDelay)})
            pWnd->ShowWindow(SW_HIDE);
    }
    return TRUE;
}

// Finds the selection by text because the sorted list box sets its own indexes. The delay edit is
// not written, so a number being typed stays.
void CEditMacroDlg::ShowCore() {
    m_lstMacros.ResetContent();
    for (const CString& name : m_core.Macros()) m_lstMacros.AddString(name);
    const CString selected = m_core.Selected();
    m_lstMacros.SetCurSel(selected.IsEmpty() ? -1 : m_lstMacros.FindStringExact(-1, selected));
    m_strMacroName = selected;
    m_lstCommands.ResetContent();
    for (const CString& line : m_core.Commands()) m_lstCommands.AddString(line);
}

void CEditMacroDlg::OnSelChangeMacros() {
    UpdateData(TRUE);
    m_core.Select(m_strMacroName);
    m_core.ShowCommands();
    ShowCore();
}

void CEditMacroDlg::OnDeleteMacro() {
    UpdateData(TRUE);
    m_core.Select(m_strMacroName);
    m_core.DeleteMacro();
    ShowCore();
}

void CEditMacroDlg::OnCloseAndRun() {
    // A delay outside 0 to 1000 keeps the dialog open with the framework's message.
    if (!UpdateData(TRUE)) return;
    // Tells this ending from the Close button, which also returns IDOK.
    m_bRunMacro = 1;
    EndDialog(IDOK);
}

// ---- CCmdDatabase: the macro dialog ----

namespace {

BOOL MacroFileReady(CCmdDatabase& db) {
    if (db.IsOpen() && db.GetCommands()) return TRUE;
    AfxMessageBox("There is no current command file.\nPlease select a command file in properties.", MB_OK | MB_ICONERROR);
    return FALSE;
}

}  // namespace

// Returns the number of the macro to run, or -1 when no file is open, the dialog is cancelled or
// it is only closed. Close still keeps the delay: entering with 200, typing 350 and pressing Close
// sets nDelay to 350 and returns -1.
int CCmdDatabase::DoEditMacroDlg(unsigned& nDelay) {
    CEditMacroDlg dlg(this, 1, nullptr);
    if (!MacroFileReady(*this)) return -1;
    dlg.m_nDelay = nDelay;
    if (dlg.DoModal() != IDOK) return -1;
    nDelay = dlg.m_nDelay;
    return dlg.m_bRunMacro ? m_pCmdCatalog->GetMacroNumber(dlg.m_strMacroName) : -1;
}

void CCmdDatabase::DoEditMacroDlg() {
    CEditMacroDlg dlg(this, 0, nullptr);
    if (!MacroFileReady(*this)) return;
    dlg.DoModal();
}
