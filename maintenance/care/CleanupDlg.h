#pragma once
// "Automated Cleanup": rewrites the English text and flags of every entry of the open dictionary
// by the cleanup rules switched on, after a ".old" copy of the file, optionally confirming each
// change; the run can be stopped between entries.
#include "afxwin.h"
#include "care/CleanupRules.h"

class CGlossaristDoc;
class CDictRecord;

constexpr UINT IDD_CLEANUP = 245;
constexpr int IDC_CLEANUP_RULES = 1250;
constexpr int IDC_CLEANUP_DESCRIPTION = 1251;
constexpr int IDC_CLEANUP_BACKUP = 1252;
constexpr int IDC_CLEANUP_COUNT = 1253;
constexpr int IDC_CLEANUP_PROCESS = 1254;
constexpr int IDC_CLEANUP_CHANGED = 1255;
constexpr int IDC_CLEANUP_START = 1256;

class CCleanupDlg : public CDialog {
public:
    CCleanupDlg(CGlossaristDoc* pDoc, short nStenoLayout, CWnd* pParent = nullptr);

    // The list's items: "Confirm Replacements", then the rules in their order.
    static constexpr int kItemCount = kCleanupRuleCount + 1;
    static const char* ItemText(int nItem);
    static const char* ItemDescription(int nItem);

    // Runs the cleanup as "Start Cleanup" does.
    void Run();
    // Processes one entry of the recordset; false when the user cancelled the run.
    bool ProcessEntry(bool& changed);

    short m_nStenoLayout;
    int m_bBackedUp = 0;
    CGlossaristDoc* m_pDoc;
    CString m_strBackup, m_strCount, m_strProcess, m_strChanged;
    int m_bStop = 0;
    int m_bBusy = 0;
    CString m_strDescription;
    CDictRecord* m_pWalk = nullptr;

protected:
    BOOL OnInitDialog() override;
    void OnCancel() override;
    // Return while a run goes on does nothing (its Start button is off then).
    void OnOK() override;
    void OnRuleSelected();
    void OnStart();
    void ShowCounters();
    bool Backup();
    void LetMessagesRun();

    CCheckListBox m_list;
    CButton m_btnClose;
    CButton m_btnStart;
    CFont m_boldFont;

    DECLARE_MESSAGE_MAP()
};
