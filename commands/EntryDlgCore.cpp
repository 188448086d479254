/*
 * Turns a command row into list selections and back. Preset or the defaults give the row, Init
 * builds the lists and selects from it, the Choose and Click methods follow the user, and Accept
 * turns the selections into the codes that AddTo and WriteTo store. Accept must therefore run
 * before either of those two.
 */
#include "EntryDlgCore.h"

#include "CmdRecordset.h"
#include "Commands.h"
#include "SortedList.h"

using cmdvault::FindPrefix;
using cmdvault::InsertSorted;

CEntryDlgCore::CEntryDlgCore(CCommands* pCommands) : m_pCommands(pCommands) {}

void CEntryDlgCore::Init() {
    m_commands.clear();
    CString name;
    for (int more = m_pCommands->GetFirstCommandString(name); more; more = m_pCommands->GetNextCommandString(name))
        InsertSorted(m_commands, name);
    m_nCommandSel = FindPrefix(m_commands, m_pCommands->GetCommandString(static_cast<int>(m_nCommand), 0));
    const long nParam1 = m_nParam1;
    ChooseCommand(m_nCommandSel);
    // Sorting puts a shorter name before its extensions, so the prefix search finds the exact
    // name: for command 18, parameter 1005 finds "Last Word" at 0 and 1006 finds "Last Word Only"
    // at 1. It must run after ChooseCommand, which selects entry 0.
    if (m_bFunctionEnabled)
        m_nFunctionSel =
            FindPrefix(m_functions, m_pCommands->GetParam1String(static_cast<int>(m_nCommand), static_cast<int>(nParam1), 0));
    m_bSingleStroke = m_bSingleStrokeChoice = (m_nParam2 & 1) ? TRUE : FALSE;
}

void CEntryDlgCore::FillFunctions() {
    m_functions.clear();
    m_nFunctionSel = -1;
    CString name;
    for (int more = m_pCommands->GetFirstParam1String(static_cast<int>(m_nCommand), name); more;
         more = m_pCommands->GetNextParam1String(name))
        InsertSorted(m_functions, name);
    m_bFunctionEnabled = !m_functions.empty();
    if (m_bFunctionEnabled) m_nFunctionSel = 0;
}

// An index outside the list means no selection and command -1. The command code must be set before
// FillFunctions, which lists the parameters of m_nCommand.
void CEntryDlgCore::ChooseCommand(int nIndex) {
    m_nCommandSel = nIndex >= 0 && nIndex < static_cast<int>(m_commands.size()) ? nIndex : -1;
    m_nCommand = m_nCommandSel >= 0 ? m_pCommands->GetCommandValue(m_commands[static_cast<std::size_t>(m_nCommandSel)]) : -1;
    FillFunctions();
    // These two commands force the flag, but m_bSingleStrokeChoice keeps the user's setting: an
    // unchecked box shows checked and disabled here, and is unchecked again when another command
    // is chosen.
    if (m_nCommand == CMD_COMMAND_MODE_TOGGLE || m_nCommand == CMD_COMMAND_MODE_STICK) {
        m_bSingleStroke = TRUE;
        m_bSingleStrokeEnabled = FALSE;
    } else {
        m_bSingleStrokeEnabled = TRUE;
        m_bSingleStroke = m_bSingleStrokeChoice;
    }
    m_strDescription = m_pCommands->GetDescriptionString(static_cast<int>(m_nCommand));
}

void CEntryDlgCore::ClickSingleStroke(BOOL bChecked) {
    if (!m_bSingleStrokeEnabled) return;
    m_bSingleStroke = m_bSingleStrokeChoice = bChecked ? TRUE : FALSE;
}

void CEntryDlgCore::Accept() {
    m_nCommand = 0;
    m_nParam1 = 0;
    if (m_nCommandSel >= 0) {
        m_nCommand = m_pCommands->GetCommandValue(m_commands[static_cast<std::size_t>(m_nCommandSel)]);
        if (m_bFunctionEnabled && m_nFunctionSel >= 0)
            m_nParam1 = m_pCommands->GetParam1Value(static_cast<int>(m_nCommand),
                                                    m_functions[static_cast<std::size_t>(m_nFunctionSel)]);
    }
    m_nParam2 = m_bSingleStroke ? 1 : 0;
}

void CEntryDlgCore::Preset(CCmdRecordset& rs, short nLayout) {
    m_strSteno = m_strPresetSteno = rs.GetSteno().GetStrDisplay(nLayout);
    m_nCommand = rs.GetCommand();
    m_nParam1 = rs.GetParam1();
    m_nParam2 = rs.GetParam2();
    m_bookmark = rs.GetBookmark();
}

int CEntryDlgCore::AddTo(CCmdRecordset& rs, short nLayout) const {
    CSteno outline;
    outline.SetString(m_strSteno, nLayout);
    return rs.AddEntry(outline, m_nCommand, m_nParam1, m_nParam2, 0, CMD_DUP_ASK);
}

int CEntryDlgCore::WriteTo(CCmdRecordset& rs, short nLayout) const {
    // Goes back to the row seen by Preset, in case the recordset has moved since.
    rs.SetBookmark(m_bookmark);
    // Edit opens the copy buffer that the setters fill; nothing is stored until Update.
    rs.Edit();
    if (m_strSteno != m_strPresetSteno) {
        CSteno outline;
        outline.SetString(m_strSteno, nLayout);
        rs.SetSteno(outline);
    }
    rs.SetCommand(m_nCommand);
    rs.SetParam1(m_nParam1);
    rs.SetParam2(m_nParam2);
    rs.SetParam3(0);
    rs.Update();
    return 1;
}
