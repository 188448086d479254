#pragma once
// Adding, modifying and deleting entries of the list view: the dictionary library's Add Entry
// dialog with the history dictionary "_history.dct", and deletes that first copy every entry
// into "_deleted.dct".
#include "afxwin.h"

class CDictionary;
class CDictRecord;

constexpr UINT IDD_DEL_CONFIRM = 243;
constexpr int IDC_DEL_CONFIRM_ICON = 1217;
constexpr int IDC_DEL_CONFIRM_TEXT = 1218;
constexpr int IDC_DEL_CONFIRM_DONT_SHOW = 1214;

constexpr UINT IDS_DELETE_MARKED_ERROR = 137;
constexpr UINT IDS_DELETE_NO_BACKUP = 139;
constexpr UINT IDS_DELETE_MARKED_READ_ERROR = 140;
constexpr UINT IDS_DELETE_SELECTED_CAPTION = 141;
constexpr UINT IDS_DELETE_SELECTED_TEXT = 142;
constexpr UINT IDS_DELETE_MARKED_CAPTION = 143;
constexpr UINT IDS_DELETE_MARKED_TEXT = 144;
constexpr UINT IDS_DELETE_SELECTED_ERROR = 145;

// "Delete Selected Entry" (kind 0) or "Delete All Marked Entries" (kind 1): Yes or No, and a box
// that switches the question off.
class CDelConfirmDlg : public CDialog {
public:
    explicit CDelConfirmDlg(int nKind, CWnd* pParent = nullptr);
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnYes();
    void OnNo();

    int m_nKind;
    int m_bDontShowAgain = 0;

protected:
    DECLARE_MESSAGE_MAP()
};

// The deleted-entries dictionary of the dictionary folder, opened (made when there is none) in
// db; its table recordset, or nullptr when it cannot be opened or made.
CDictRecord* GlossaristOpenDeletedDictionary(CDictionary& db);
// Copies the current entry of rs into the deleted-entries recordset, dated now (an earlier copy
// of its outline is replaced); FALSE when the copy was not kept.
BOOL GlossaristBackUpEntry(CDictRecord& backup, CDictRecord& rs);
