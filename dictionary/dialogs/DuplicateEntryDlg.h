#pragma once
// The Duplicate Entry dialog: an outline being added already has an entry; the user replaces
// the old definition, keeps it, or merges both into conflict text.
#include "afxwin.h"
#include "steno/Steno.h"
#include "tran/TranFlags.h"

class CDuplicateEntryDlg : public CDialog {
public:
    explicit CDuplicateEntryDlg(CWnd* pParent = nullptr);

    void SetDuplicate(CSteno steno, CString strNewText, CTranFlags newFlags, CString strOldText, CTranFlags oldFlags,
                      int nChoice);
    int GetChoice() const { return m_nChoice; }

    // "&Create Conflict" is offered only when the texts differ (with case).
    BOOL CanCreateConflict() const { return m_strOldText != m_strNewText; }
    // The duplicate action of a dialog result and choice: OK with Replace 1, with Create
    // Conflict 3, with anything else 2 (keep); any other end 5 (cancel).
    static int ActionFor(int nDialogResult, int nChoice);

    int m_nStenoLayout = 0;
    CString m_strSteno;
    CString m_strOldText;
    CString m_strNewText;
    int m_nChoice = -1;  // 0 replace, 1 keep, 2 create conflict
    CButton m_btnConflict;
    CString m_strNewFlags;
    CString m_strOldFlags;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

    DECLARE_MESSAGE_MAP()
};
