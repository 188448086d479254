#pragma once
// The small modeless window that long walks over a dictionary show: the operation and the
// number of entries handled, refreshed only every so many entries so the walk stays fast.
#include "afxwin.h"

class CStatusDlg : public CDialog {
public:
    CStatusDlg(int nRefreshInterval, CWnd* pParent);

    // Makes the modeless window (the caller then sets the text and shows it).
    BOOL Create(CWnd* pParent);
    using CDialog::Create;
    // Shown from the next refresh on.
    void SetOperationText(const CString& strText) { m_strOperationText = strText; }
    // Adds n to the count; once the count has grown by the refresh interval since the last
    // refresh, and a tenth of a second has passed since it (the first refresh comes at once),
    // the window shows count and text. So it is drawn at most ten times a second.
    void Step(int n);

    // Lets events through during the walk: all of them while the window is shown and modal to
    // the program (so only its own controls take input), none of the user's input otherwise.
    void LetEventsThrough();

    int GetCount() const { return m_nCount; }
    int GetShownCount() const { return m_nShownCount; }

    int m_nCount = 0;
    int m_nShownCount = 0;
    int m_nRefreshInterval;
    CString m_strOperationText;
    long long m_nShownAtMs = -1;  // steady-clock time of the last refresh
    int m_nNextCheck = 0;         // the count at which the clock is asked again

protected:
    BOOL OnInitDialog() override;
    // The window lives as long as its walk: Return does nothing, and without a Cancel of its
    // own neither does Escape nor the close box (a window hidden here would leave the walk
    // running with nothing shown).
    void OnOK() override {}
    void OnCancel() override {}
};
