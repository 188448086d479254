/*
 * Splits the work between a holder of the data and a dialog that edits it, joined by
 * DoModalDialog. The holder owns the word array, and the dialog borrows a pointer to it for one
 * modal run.
 */
#pragma once
// Settings and word history of an auto-completing text field, kept in an INI section or in a
// section of the application profile, and their "Auto Complete Options" dialog.
#include "afxwin.h"

constexpr UINT IDD_AUTO_COMPLETE = 922;
constexpr int IDC_AC_LOAD_HISTORY = 9221;
constexpr int IDC_AC_ENABLE = 9222;
constexpr int IDC_AC_AFTER_LABEL = 9223;
constexpr int IDC_AC_NUM_CHARS = 9224;
constexpr int IDC_AC_CHARS_LABEL = 9225;
constexpr int IDC_AC_WORD = 9226;
constexpr int IDC_AC_ADD = 9227;
constexpr int IDC_AC_DELETE = 9228;
constexpr int IDC_AC_LIST = 9229;

// History items written by Save and SaveRegistry.
constexpr int AUTOCOMPLETE_MAX_SAVED = 50;

class CAutoCompleteOptions
{
public:
    CAutoCompleteOptions();
    virtual ~CAutoCompleteOptions();

    // Each load method discards the items held before. Both save methods return 1 after writing
    // and 0 when the place to write to is not known.
    void Read(CString strIniFile, CString strSection);
    int Save();
    void ReadRegistry(CString strSection);
    int SaveRegistry();

    int GetEnabled() const { return m_nEnabled; }
    int GetLoadHistory() const { return m_nLoadHistory; }
    int GetNumChars() const { return m_nNumChars; }
    int GetNumItems() const { return static_cast<int>(m_arrItems.GetSize()); }
    CString GetItem(int nIndex) const;

    void InsertItem(CString strWord);
    void AddItem(CString strWord);
    void AppendItems(CStringArray& arrItems);
    void ClearItems();
    int FindItem(CString strWord) const;

    virtual int DoModalDialog(int bHideSettings);

    void SetEnabled(int n) { m_nEnabled = n; }
    void SetLoadHistory(int n) { m_nLoadHistory = n; }
    void SetNumChars(int n) { m_nNumChars = n; }

protected:
    int m_nLoadHistory;
    int m_nEnabled;
    // The limit of 0 to 10 is applied by the dialog's exchange, not by SetNumChars.
    int m_nNumChars;
    CStringArray m_arrItems;
    // Set by Read only, whereas m_strSection is set by both load methods and used by both save
    // methods.
    CString m_strIniFile;
    CString m_strSection;
};

class CAutoCompleteDlg : public CDialog
{
public:
    CAutoCompleteDlg(CStringArray* pHistory, int bHideSettings, CWnd* pParent = nullptr);
    ~CAutoCompleteDlg() override;

    CListBox m_list;
    // An int rather than a bool, because DDX_Check exchanges an int.
    int m_bEnabled = 0;
    int m_bLoadHistory = 0;
    int m_nNumChars = 4;
    CEdit m_editNumChars;
    CEdit m_editWord;
    CString m_strWord;
    CButton m_btnEnable;
    CStatic m_staticAfter;
    CStatic m_staticChars;
    int m_bHideSettings;
    // Not owned, and must outlive the dialog. With null the list starts empty and OK stores no
    // words.
    CStringArray* m_pHistory;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnAdd();
    void OnDelete();

    CFont m_font;

    DECLARE_MESSAGE_MAP()
};
