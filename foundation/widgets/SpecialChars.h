#pragma once
// The "Insert Special Character" picker: one character of the upper half of the code page.
#include "afxwin.h"

constexpr UINT IDD_SPECIAL_CHARS = 920;
constexpr int IDC_SPECIAL_CHARS_LIST = 9201;

class CKRSpecialCharsDlg : public CDialog
{
public:
    explicit CKRSpecialCharsDlg(CWnd* pParent = nullptr);
    ~CKRSpecialCharsDlg() override;

    CString m_strChar;
    CListBox m_list;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

    CFont m_font;

    DECLARE_MESSAGE_MAP()
};

class CKRSpecialChars
{
public:
    virtual ~CKRSpecialChars();
    // The chosen character as a one-character text; empty when the user cancels.
    static CString GetSpecialChar();
};
