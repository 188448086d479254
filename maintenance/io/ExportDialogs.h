#pragma once
// The dialogs of the dictionary exports: the ASCII export's save dialog with its "Include
// Translation Count" box, and the order of the clipboard export.
#include "afxwin.h"

class CAsciiExportDlg : public CFileDialog {
public:
    CAsciiExportDlg(BOOL bOpenFileDialog, LPCTSTR lpszDefExt, LPCTSTR lpszFileName, DWORD dwFlags,
                    LPCTSTR lpszFilter, CWnd* pParentWnd);
    BOOL OnInitDialog() override;
    void OnDestroy() override;

    int m_bTranCount = 0;
};

class CClipboardExportDlg : public CDialog {
public:
    explicit CClipboardExportDlg(CWnd* pParent = nullptr);
    void DoDataExchange(CDataExchange* pDX) override;

    int m_nOrder = 0;  // 0 steno first, 1 English first
};
