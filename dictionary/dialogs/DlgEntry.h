#pragma once
// "Command Entry" of the dictionary dialogs: one writer command of the catalogue and its
// parameter, for insertion into a translation.
#include "afxwin.h"

class CCmdDatabase;
class CCommands;

class CDlgEntry : public CDialog {
public:
    CDlgEntry(CCmdDatabase* pDatabase, CWnd* pParent = nullptr);

    int m_nParam = 0;
    int m_nCommand = 18;
    CString m_strDescription;
    CListBox m_lbCommands;
    CListBox m_lbParams;
    CCommands* m_pCommands;
    CCmdDatabase* m_pDatabase;

    void OnSelchangeCommandList();
    void OnSelchangeParamList() {}
    void OnOK() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

    DECLARE_MESSAGE_MAP()
};
