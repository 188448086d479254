#pragma once
// The Add Entry dialog with its shadow/drop strokes in the separate "Shadows/Drops" dialog; it
// refuses shadows for stroke positions the outline does not have.
#include "dialogs/AddEntryDlg.h"

class CAddEntryTestDlg : public CAddEntryDlg {
    DECLARE_DYNAMIC(CAddEntryTestDlg)
public:
    CAddEntryTestDlg(bool bAdd, CWnd* pParent, CDictRecord* pDict, CAddEntryAutoComplete* pOptions = nullptr,
                     CDictRecord* pHistory = nullptr);

    void OnBnClickedShadows();
    // Shadows at positions from the outline's length up to the fifth are refused.
    int IsValidMisstrokes() override;

    DECLARE_MESSAGE_MAP()
};
