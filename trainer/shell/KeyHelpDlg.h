#pragma once
// The trainer's keyboard help: the keys of the main window and what each does.
#include "afxwin.h"

struct WrenfieldKey
{
    const char* key;
    const char* does;
};

// The listed keys, in the order shown.
const WrenfieldKey* WrenfieldKeys(int& nCount);

class CWrenfieldKeyHelpDlg : public CDialog
{
public:
    explicit CWrenfieldKeyHelpDlg(CWnd* pParent = nullptr);
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    CListCtrl m_list;
};
