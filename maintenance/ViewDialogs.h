#pragma once
// The list view's own dialogs: Steno Keyboard Layout, Keyboard Accelerators and Start Proofread
// Mode.
#include "afxwin.h"

class CLayoutDlg : public CDialog {
public:
    explicit CLayoutDlg(CWnd* pParent = nullptr);
    void DoDataExchange(CDataExchange* pDX) override;

    int m_nLayout = 0;  // 0 Standard, 1 Grand-Jean, 2 German

private:
    CComboBox m_list;
};

class CKeyHelpDlg : public CDialog {
public:
    explicit CKeyHelpDlg(CWnd* pParent = nullptr);
};

class CProofreadDlg : public CDialog {
public:
    explicit CProofreadDlg(CWnd* pParent = nullptr);
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

    int m_nDuration = 1000;  // milliseconds, 100 to 10000
    int m_nStart = 1;        // 0 start at the top, 1 start where you are now

private:
    CFont m_font;
};
