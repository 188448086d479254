#pragma once
// "Writer File List" (dialog 866): the files of a writer's memory, one line each (name, date,
// time, size); the user picks the ones to download.
#include "afxwin.h"

constexpr UINT IDD_WRITER_FILE_LIST = 866;
constexpr int IDC_WRITER_FILE_LIST = 12501;

class CFileListDlg : public CDialog {
public:
    static constexpr int kMaxChosen = 100;

    explicit CFileListDlg(CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;

    CStringArray m_Lines;
    CListBox m_List;
    // The chosen lines' indexes, in list order.
    int m_Chosen[kMaxChosen] = {};
    int m_nChosen = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};
