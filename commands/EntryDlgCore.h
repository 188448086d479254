#pragma once
// What "Command Entry" does without its window: one row of the "Commands" table as a stroke,
// a command, its parameter ("Function") and the single-stroke flag, with both lists sorted as
// the list boxes sort them.
#include "afxdao.h"

#include <vector>

class CCommands;
class CCmdRecordset;

constexpr int IDC_ENTRY_STENO = 10501;
constexpr int IDC_ENTRY_COMMAND = 10502;
constexpr int IDC_ENTRY_FUNCTION = 10503;
constexpr int IDC_ENTRY_SINGLE_STROKE = 10504;
constexpr int IDC_ENTRY_DESCRIPTION = 10509;

class CEntryDlgCore {
public:
    explicit CEntryDlgCore(CCommands* pCommands);

    // The row shown: a new one by default (no stroke, "Cap First Letter", parameter 0, flags 0).
    long m_nParam2 = 0;
    long m_nParam1 = 0;
    long m_nCommand = 18;
    CString m_strSteno;

    // Fills both lists and selects the row's command and parameter.
    void Init();
    // The user chose a command (an index of Commands()).
    void ChooseCommand(int nIndex);
    // The user chose a parameter (an index of Functions()).
    void ChooseFunction(int nIndex) { m_nFunctionSel = nIndex; }
    // The user clicked the single-stroke check box.
    void ClickSingleStroke(BOOL bChecked);
    // OK: the command, parameter and flags of the selections.
    void Accept();

    const std::vector<CString>& Commands() const { return m_commands; }
    const std::vector<CString>& Functions() const { return m_functions; }
    int CommandSel() const { return m_nCommandSel; }
    int FunctionSel() const { return m_nFunctionSel; }
    BOOL FunctionEnabled() const { return m_bFunctionEnabled; }
    BOOL SingleStroke() const { return m_bSingleStroke; }
    BOOL SingleStrokeEnabled() const { return m_bSingleStrokeEnabled; }
    CString Description() const { return m_strDescription; }

    // The row of the recordset as the dialog starts with it: its outline's display text in the
    // layout, "Command", "Param1", "Param2".
    void Preset(CCmdRecordset& rs, short nLayout);
    // After OK: adds the row (duplicates handled by asking); the recordset's result.
    int AddTo(CCmdRecordset& rs, short nLayout) const;
    // After OK: rewrites the recordset's current row (the one it stood on when preset); the
    // outline only when its text changed. Database errors go to the caller.
    int WriteTo(CCmdRecordset& rs, short nLayout) const;

private:
    void FillFunctions();

    CCommands* m_pCommands;
    std::vector<CString> m_commands;
    std::vector<CString> m_functions;
    int m_nCommandSel = -1;
    int m_nFunctionSel = -1;
    BOOL m_bFunctionEnabled = FALSE;
    BOOL m_bSingleStroke = FALSE;
    BOOL m_bSingleStrokeChoice = FALSE;
    BOOL m_bSingleStrokeEnabled = TRUE;
    CString m_strDescription;
    CString m_strPresetSteno;
    COleVariant m_bookmark;
};
