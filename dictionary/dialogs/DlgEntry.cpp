/*
 * Lets the user pick a command and one of its parameters from two list boxes and leaves their
 * numeric values in m_nCommand and m_nParam. The names, values and descriptions come from the
 * command catalogue of the database. Choosing a command refills the parameter list and the
 * description, and OK turns the selected texts back into numbers. Without a catalogue the lists
 * stay empty and OK yields 0 for both.
 */
#include "dialogs/DlgEntry.h"

#include "CmdDatabase.h"
#include "Commands.h"
#include "WordhoardRes.h"

namespace {

const CDialogTemplateRegistration g_template(
    IDD_DLG_ENTRY, CDialogTemplate("Command Entry", 272, 204)
                       .LText("Command", -1, 7, 7, 125, 8)
                       .ListBox(IDC_DE_COMMANDS, 7, 17, 125, 120, LBS_SORT | LBS_NOTIFY | WS_BORDER | WS_VSCROLL | WS_TABSTOP)
                       .LText("Parameter", -1, 140, 7, 125, 8)
                       .ListBox(IDC_DE_PARAMS, 140, 17, 125, 120, LBS_SORT | LBS_NOTIFY | WS_BORDER | WS_VSCROLL | WS_TABSTOP)
                       .Edit(IDC_DE_DESCRIPTION, 7, 142, 258, 36, ES_MULTILINE | ES_READONLY | WS_VSCROLL | WS_BORDER)
                       .DefPushButton("Insert", IDOK, 161, 183, 50, 14)
                       .PushButton("Cancel", IDCANCEL, 215, 183, 50, 14));

// The first item beginning with the text, ignoring case.
void SelectPrefix(CListBox& list, const CString& text) {
    // An empty text matches the first item, and no match leaves the selection alone. As the lists
    // are sorted, "Go" is found before a longer "Go Left".
    for (int i = 0; i < list.GetCount(); ++i) {
        CString item;
        list.GetText(i, item);
        if (item.Left(text.GetLength()).CompareNoCase(text) == 0) {
            list.SetCurSel(i);
            return;
        }
    }
}

}  // namespace

BEGIN_MESSAGE_MAP(CDlgEntry, CDialog)
    ON_LBN_SELCHANGE(IDC_DE_COMMANDS, &CDlgEntry::OnSelchangeCommandList)
    ON_LBN_SELCHANGE(IDC_DE_PARAMS, &CDlgEntry::OnSelchangeParamList)
END_MESSAGE_MAP()

CDlgEntry::CDlgEntry(CCmdDatabase* pDatabase, CWnd* pParent)
    : CDialog(IDD_DLG_ENTRY, pParent), m_pCommands(pDatabase ? pDatabase->GetCommands() : nullptr),
      m_pDatabase(pDatabase) {}

void CDlgEntry::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_DE_COMMANDS, m_lbCommands);
    DDX_Control(pDX, IDC_DE_PARAMS, m_lbParams);
    DDX_Text(pDX, IDC_DE_DESCRIPTION, m_strDescription);
}

BOOL CDlgEntry::OnInitDialog() {
    CDialog::OnInitDialog();
    if (!m_pCommands) return TRUE;
    m_lbCommands.ResetContent();
    CString name;
    for (int ok = m_pCommands->GetFirstCommandString(name); ok; ok = m_pCommands->GetNextCommandString(name))
        m_lbCommands.AddString(name);
    // The values set before DoModal pick the first selection. SetCurSel sends no LBN_SELCHANGE, so
    // the handler is called by hand. It fills the parameter list and selects its first item, so
    // the wanted parameter can only be selected after it.
    SelectPrefix(m_lbCommands, m_pCommands->GetCommandString(m_nCommand, 0));
    OnSelchangeCommandList();
    SelectPrefix(m_lbParams, m_pCommands->GetParam1String(m_nCommand, m_nParam, 0));
    return TRUE;
}

void CDlgEntry::OnSelchangeCommandList() {
    if (!m_pCommands) return;
    const int sel = m_lbCommands.GetCurSel();
    // With no selection m_nCommand keeps its value, and the parameters and description shown are
    // those of that command.
    if (sel >= 0) {
        CString name;
        m_lbCommands.GetText(sel, name);
        m_nCommand = static_cast<int>(m_pCommands->GetCommandValue(name));
    }
    m_lbParams.ResetContent();
    CString param;
    // The first call starts the walk through the parameters and tells whether there are any; a
    // command without them gets an empty, disabled list.
    if (m_pCommands->GetFirstParam1String(m_nCommand, param)) {
        m_lbParams.EnableWindow(TRUE);
        do {
            m_lbParams.AddString(param);
        } while (m_pCommands->GetNextParam1String(param));
        m_lbParams.SetCurSel(0);
    } else {
        m_lbParams.EnableWindow(FALSE);
    }
    m_strDescription = m_pCommands->GetDescriptionString(m_nCommand);
    UpdateData(FALSE);
}

void CDlgEntry::OnOK() {
    // Both results are cleared first, so a missing selection cannot return the preset command, and
    // a command without a parameter returns 0 for it.
    m_nCommand = 0;
    m_nParam = 0;
    const int sel = m_lbCommands.GetSafeHwnd() ? m_lbCommands.GetCurSel() : -1;
    if (sel >= 0 && m_pCommands) {
        CString name;
        m_lbCommands.GetText(sel, name);
        // Values are looked up by text, because a position in a sorted list says nothing about the
        // number. The parameter is looked up under the command just found, so the command comes
        // first.
        m_nCommand = static_cast<int>(m_pCommands->GetCommandValue(name));
        const int psel = m_lbParams.GetCurSel();
        if (psel >= 0) {
            CString param;
            m_lbParams.GetText(psel, param);
            m_nParam = static_cast<int>(m_pCommands->GetParam1Value(m_nCommand, param));
        }
    }
    CDialog::OnOK();
}
