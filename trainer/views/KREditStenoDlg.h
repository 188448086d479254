#pragma once
// The Edit Steno dialog: one stroke in the steno outline control; in insert mode (caption
// "Insert Steno") also the choice of inserting before or after the current outline.
#include "afxwin.h"
#include "chordpad/Chordpad.h"

constexpr UINT IDD_EDIT_STENO = 16202;
constexpr UINT IDC_EDIT_STENO_OUTLINE = 61453;
constexpr UINT IDC_INSERT_BEFORE = 1316;
constexpr UINT IDC_INSERT_AFTER = 1317;

class CKREditStenoDlg : public CDialog
{
public:
    explicit CKREditStenoDlg(int bInsertMode, CWnd* pParent = nullptr);

    // In: the stroke shown; out after OK: the text typed (never empty).
    CString m_strSteno;
    // 0 before, 1 after (the radio index).
    int m_nInsertAfter = 0;
    short m_nStenoLayout = 0;

    int IsInsertMode() const { return m_bInsertMode; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;

    int m_bInsertMode;
    CChordpad m_ctlSteno;
};
