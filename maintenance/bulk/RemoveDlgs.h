#pragma once
// Remove Old and Remove Identical Entries: the date dialog, the removal dialog with its live
// counters, and the two commands.
#include "afxwin.h"
#include "time/Time32.h"
#include "ui/datetime.h"

class CGlossaristDoc;
class CGlossaristView;

// "Remove entries not used since": a date picker; on OK m_date holds the chosen date.
class CGetDateDlg : public CDialog {
public:
    explicit CGetDateDlg(CWnd* pParent = nullptr);
    CTime32 m_date = CTime32(0);

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    CDateTimeCtrl m_picker;
};

class CRemoveEntriesDlg : public CDialog {
public:
    CRemoveEntriesDlg(CGlossaristDoc* pDocument, CWnd* pParent);

    // The three steps of a run; each FALSE when it failed or was stopped.
    BOOL BackupDictionary();
    BOOL CountEntries();
    BOOL RemoveEntries();
    // "Remove Entries": backup once per dialog, count, remove.
    void OnRemoveEntries();
    // Sets the path as Browse does and enables "Remove Entries".
    void SetOtherPath(const CString& strPath);

    CGlossaristDoc* m_pDocument;
    int m_bBusy = 0;
    int m_bStop = 0;
    int m_bBackedUp = 0;
    CString m_strOtherPath;
    CString m_strBackup;
    CString m_strCounting;
    CString m_strProcessing;
    CString m_strRemoved;

protected:
    BOOL OnInitDialog() override;
    void OnCancel() override;
    void OnOK() override {}
    void OnBrowse();
    DECLARE_MESSAGE_MAP()

private:
    void ShowCounter(int nID, CString& strValue, const CString& strText);
    void SetCloseText(UINT nID);
};

void GlossaristRemoveOld(CGlossaristView& view);
void GlossaristRemoveIdentical(CGlossaristView& view);
