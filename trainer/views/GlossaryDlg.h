#pragma once
// "Corvana Glossary": the course's theory dictionary as a list of English texts with a search box
// that follows the typing a second after the last key, and the selected entry's outline and
// instructor comment. A modeless dialog the frame keeps until it closes.
#include "afxwin.h"

constexpr UINT IDD_GLOSSARY = 348;
constexpr int IDC_GLOSSARY_LIST = 1950;
constexpr int IDC_GLOSSARY_SEARCH = 1385;
constexpr int IDC_GLOSSARY_DETAILS = 1951;
constexpr UINT GLOSSARY_TIMER_SEARCH = 119;

class CGlossaryDlg : public CDialogEx
{
public:
    explicit CGlossaryDlg(CWnd* pParent = nullptr);

    BOOL Create(CWnd* pParent);

    // "THE Corvana.dct" in the lessons folder.
    static CString GetGlossaryPath();
    // Splits the comment group "{J" ... "}" (or to the end without "}") off an English text;
    // both parts trimmed.
    static void SplitComment(const CString& strText, CString& strEnglish, CString& strComment);

    // Selects the first row beginning with the search text (ignoring case) with the row before
    // it on top, and shows its details; a text that begins no row changes nothing.
    void SelectFirstMatch();
    void ShowDetails(int nRow);
    // Shows the dialog with the whole search text selected and the focus in the search box.
    void Show();

    CString m_strSearch;
    CString m_strDetails;
    CStringArray m_arrDetails;
    CString m_strEmptyReason;  // why the list is empty, when it is

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void OnTimer(UINT_PTR nIDEvent) override;
    void OnDestroy() override;
    void OnCancel() override;
    void OnOK() override {}

    void OnSearchChange();
    void OnListSelChange();
    void LoadGlossary();
    void MoveSelection(UINT nKey);
    int RowsPerPage() const;

    CListBox m_list;
    CFont m_font;

    DECLARE_MESSAGE_MAP()
};
