#pragma once
// A file dialog that opens in the details view of its file list.
#include "afxwin.h"

class CDetailsFileDialog : public CFileDialog
{
    DECLARE_DYNAMIC(CDetailsFileDialog)
public:
    // List-view commands of the older dialog's shell view.
    enum LISTVIEWCMD {
        ODM_VIEW_ICONS = 0x7029,
        ODM_VIEW_LIST = 0x702B,
        ODM_VIEW_DETAIL = 0x702C,
        ODM_VIEW_THUMBS = 0x702D,
        ODM_VIEW_TILES = 0x702E
    };
    // View modes of the newer dialog's folder view.
    enum { FVM_ICON = 1, FVM_SMALLICON = 2, FVM_LIST = 3, FVM_DETAILS = 4 };

    CDetailsFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt = nullptr, LPCTSTR lpszFileName = nullptr,
                       DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCTSTR lpszFilter = nullptr,
                       CWnd* pParentWnd = nullptr);
    ~CDetailsFileDialog() override;

    UINT_PTR GetTimerID() const { return m_nTimerID; }

protected:
    BOOL OnInitDialog() override;
    void OnTimer(UINT_PTR nIDEvent) override;
    // The file list of the running dialog in the given view mode; 0 while it is not there yet.
    virtual int NewSetListView(UINT nViewMode);
    virtual int OldSetListView(LISTVIEWCMD cmd);

    UINT_PTR m_nTimerID = 0;

    DECLARE_MESSAGE_MAP()
};
