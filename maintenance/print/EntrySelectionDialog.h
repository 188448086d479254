#pragma once
// Print Options ("Select Entries to Print"): all entries, entries by typed numbers and ranges,
// or entries that meet criteria on the translation and the flags.
#include "afxwin.h"

constexpr UINT IDD_ENTRY_SELECTION = 217;
constexpr int IDC_PRINT_ALL = 1084;
constexpr int IDC_PRINT_BY_NUMBERS = 1184;
constexpr int IDC_PRINT_BY_CRITERIA = 1006;
constexpr int IDC_PRINT_RANGES = 1185;
constexpr int IDC_PRINT_FROM = 1035;
constexpr int IDC_PRINT_TO = 1036;
constexpr int IDC_PRINT_CONTAINING = 1037;
constexpr int IDC_PRINT_CONFLICTS = 1086;
constexpr int IDC_PRINT_PREFIX = 1008;
constexpr int IDC_PRINT_SUFFIX = 1009;
constexpr int IDC_PRINT_CAPITALIZE = 1010;
constexpr int IDC_PRINT_ATTACH_LETTERS = 1043;
constexpr int IDC_PRINT_ATTACH_NUMBERS = 1044;
constexpr int IDC_PRINT_DOUBLE_LAST = 1001;
constexpr int IDC_PRINT_OR_ENDING = 1004;
constexpr int IDC_PRINT_PROPER_NAME = 1048;

class CEntrySelectionDialog : public CDialog {
public:
    enum { modeAll = 0, modeNumbers = 1, modeCriteria = 2 };

    explicit CEntrySelectionDialog(CWnd* pParent = nullptr);

    // Entry numbers and ranges as typed: not empty, figures first and last, and only figures,
    // "," and "-" between them.
    static BOOL CheckRanges(const CString& strRanges);
    // The controls a mode enables (the others of the dialog's modes are disabled).
    static const std::vector<int>& ControlsOfMode(int nMode);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;

    int m_nPrintMode = modeAll;
    CString m_strPrintRanges;
    CString m_strPrintFrom;
    CString m_strPrintTo;
    CString m_strPrintContaining;
    int m_bPrintConflicts = 0;
    int m_bPrintPrefix = 0;
    int m_bPrintSuffix = 0;
    int m_bPrintCapitalize = 0;
    int m_bPrintAttachLetters = 0;
    int m_bPrintAttachNumbers = 0;
    int m_bPrintDoubleLast = 0;
    int m_bPrintOrEnding = 0;
    int m_bPrintProperName = 0;

protected:
    void OnModeClicked();
    void ShowMode(int nMode);
    DECLARE_MESSAGE_MAP()
};
