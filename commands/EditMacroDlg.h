#pragma once
// "Realtime Macros": the macros of the command file with the commands of the selected one;
// deleting macros and, in run mode, choosing a macro to run and the delay between its commands.
#include "afxwin.h"

#include <vector>

class CCmdDatabase;
class CCommands;

constexpr int IDC_MACRO_DELAY = 10502;
constexpr int IDC_MACRO_DELAY_SPIN = 10503;
constexpr int IDC_MACRO_RUN = 10504;
constexpr int IDC_MACRO_DELETE = 10505;
constexpr int IDC_MACRO_LIST = 10506;
constexpr int IDC_MACRO_COMMANDS = 10507;
constexpr int IDC_MACRO_DELAY_LABEL = 10508;

constexpr UINT kMaxMacroDelay = 1000;

// What the dialog does, without its window: the two lists and their selection.
class CEditMacroDlgCore {
public:
    CEditMacroDlgCore(CCmdDatabase* pDatabase, CCommands* pCommands);

    // Fills the macro list (sorted as the list box sorts: without case) and selects the first.
    void FillMacroList();
    // Shows the commands of the selected macro: one line per 16-byte record of its stream,
    // "<command> <parameter>"; a stream that cannot be opened shows none.
    void ShowCommands();
    // Deletes the selected macro (no question), then fills the list again.
    void DeleteMacro();
    void Select(const CString& strMacroName);

    const std::vector<CString>& Macros() const { return m_macros; }
    const std::vector<CString>& Commands() const { return m_commands; }
    CString Selected() const { return m_nSelected >= 0 ? m_macros[static_cast<std::size_t>(m_nSelected)] : CString(); }

private:
    CCmdDatabase* m_pDatabase;
    CCommands* m_pCommands;
    std::vector<CString> m_macros;
    std::vector<CString> m_commands;
    int m_nSelected = -1;
};

class CEditMacroDlg : public CDialog {
public:
    CEditMacroDlg(CCmdDatabase* pDatabase, int bRunMode, CWnd* pParent = nullptr);

    CListBox m_lstMacros;
    CListBox m_lstCommands;
    CString m_strMacroName;
    int m_bRunMacro = 0;
    int m_bRunMode;
    CCmdDatabase* m_pDatabase;
    CCommands* m_pCommands;
    UINT m_nDelay = 0;
    CSpinButtonCtrl m_spinDelay;
    CButton m_btnRun;
    CEdit m_editDelay;
    CStatic m_stcDelay;

    const CEditMacroDlgCore& Core() const { return m_core; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnDeleteMacro();
    void OnSelChangeMacros();
    void OnCloseAndRun();

    DECLARE_MESSAGE_MAP()

private:
    // Puts the core's lists and selection into the list boxes.
    void ShowCore();
    CEditMacroDlgCore m_core;
};
