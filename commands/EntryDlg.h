#pragma once
// "Command Entry": one row of the "Commands" table, its stroke typed in the steno outline
// control, over the behaviour class CEntryDlgCore.
#include "EntryDlgCore.h"
#include "afxwin.h"
#include "chordpad/Chordpad.h"

class CCmdDatabase;
class CCommands;

class CEntryDlg : public CDialog {
public:
    explicit CEntryDlg(CCmdDatabase* pDatabase, CWnd* pParent = nullptr);

    long m_nParam2 = 0;
    long m_nParam1 = 0;
    long m_nCommand = 18;
    CString m_strSteno;
    CButton m_btnSingleStroke;
    int m_bSingleStroke = 0;
    CChordpad m_ctlSteno;
    int m_bSingleStrokeChoice = 0;
    CListBox m_lstFunction;
    CListBox m_lstCommand;
    CCommands* m_pCommands;
    CCmdDatabase* m_pDatabase;
    CString m_strDescription;

    CEntryDlgCore& Core() { return m_core; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnSelChangeCommand();
    void OnSingleStroke();

    DECLARE_MESSAGE_MAP()

private:
    // Puts the core's lists, selections, check box and description into the controls.
    void ShowCore();
    CEntryDlgCore m_core;
};
