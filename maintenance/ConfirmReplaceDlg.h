#pragma once
// "Replace Entry": the confirmation of one changed entry, with its new text and flags open to
// the user's changes (Yes writes, No skips, Cancel ends the run).
#include "afxwin.h"

constexpr UINT IDD_CONFIRM_REPLACE = 240;
constexpr int IDC_CONFIRM_CURRENT = 1191;
constexpr int IDC_CONFIRM_NEW = 1192;
constexpr int IDC_CONFIRM_START_FOCUS = 1204;
constexpr int IDC_FLAG_PREFIX = 1083;
constexpr int IDC_FLAG_SUFFIX = 1084;
constexpr int IDC_FLAG_CAPNEXT = 1085;
constexpr int IDC_FLAG_ATTACH_LETTERS = 1086;
constexpr int IDC_FLAG_ATTACH_NUMBERS = 1087;
constexpr int IDC_FLAG_DOUBLE_LAST = 1088;
constexpr int IDC_FLAG_OR_ENDING = 1089;
constexpr int IDC_FLAG_PROPER_NAME = 1090;

class CConfirmReplaceDlg : public CDialog {
public:
    explicit CConfirmReplaceDlg(CWnd* pParent = nullptr);

    // The flag-word bit of each flag box (1083 ... 1090).
    static unsigned short FlagOfBox(int nID);

    int m_nResult = IDCANCEL;
    CString m_strSteno;
    CString m_strOldEnglish;
    CString m_strNewEnglish;
    unsigned short m_nOldFlags = 0;
    unsigned short m_nNewFlags = 0;
    CString m_strCurrent;
    int m_bStartFocus = 0;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void OnCancel() override;
    void OnYes();
    void OnNo();

    CEdit m_editNew;

    DECLARE_MESSAGE_MAP()
};
