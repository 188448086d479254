#pragma once
// Merge Dictionary: the Duplicate Action dialog and the command that appends another
// dictionary's entries to the open one.
#include "afxwin.h"

class CGlossaristView;

class CDuplicateActionDlg : public CDialog {
public:
    explicit CDuplicateActionDlg(CWnd* pParent = nullptr);

    // The duplicate action of the chosen button (dupAsk ... dupDeleteOld); any other choice
    // keeps the current entry.
    int GetAction() const;

    int m_bTransferCount = 0;
    int m_nDuplicateChoice = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

void GlossaristMergeDictionary(CGlossaristView& view);
