#pragma once
// The Add Entry dialog's settings: the four registry switches and the translation history with
// its auto-complete settings ("History.ini"), and the "Add Entry Options" dialog over both.
#include "afxwin.h"
#include "widgets/AutoCompleteOptions.h"

class CAddEntryAutoComplete : public CAutoCompleteOptions {
public:
    CAddEntryAutoComplete();
    ~CAddEntryAutoComplete() override;

    int GetHistory() const { return m_nHistory; }
    void SetHistory(int n) { m_nHistory = n; }
    int GetSpellcheck() const { return m_nSpellcheck; }
    void SetSpellcheck(int n) { m_nSpellcheck = n; }
    int GetStartingText() const { return m_nStartingText; }
    void SetStartingText(int n) { m_nStartingText = n; }
    int GetShadowDropDup() const { return m_nShadowDropDup; }
    void SetShadowDropDup(int n) { m_nShadowDropDup = n; }
    int GetShowStartingText() const { return m_nShowStartingText; }
    void SetShowStartingText(int n) { m_nShowStartingText = n; }

    // Runs "Add Entry Options" on this object's history; 1 (OK) copies the choices back.
    int DoModalDialog(int bHideAutoComplete) override;

    // The history file: the dictionary folder's "History.ini", section "Add Entry History".
    static CString HistoryFile();
    static const char* const kHistorySection;

    int m_nHistory = 1;
    int m_nSpellcheck = 0;
    int m_nStartingText = 1;
    int m_nShadowDropDup = 2;
    int m_nShowStartingText = 0;
};

class CAddEntryOptionsDlg : public CDialog {
public:
    CAddEntryOptionsDlg(CStringArray* pHistory, int bHideAutoComplete, CWnd* pParent = nullptr);

    int m_bStartingText = 1;
    int m_bSpellCheck = 0;
    int m_bHistory = 1;
    int m_nShadowDropDup = 2;
    int m_bShowStartingText = 0;
    CListBox m_lbHistory;
    CEdit m_editNumChars;
    int m_bAutoComplete = 0;
    int m_bLoadHistory = 0;
    int m_nNumChars = 4;
    CEdit m_editNewItem;
    CString m_strNewItem;
    CButton m_btnAutoComplete;
    CStatic m_lblAfter;
    CStatic m_lblChars;
    int m_bHideAutoComplete;
    CStringArray* m_pHistory;
    CFont m_font;
    CButton m_btnStartingText;
    CComboBox m_cbShadowDropDup;

    void OnAddItem();
    void OnDeleteItem();
    void OnOK() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

    DECLARE_MESSAGE_MAP()
};
