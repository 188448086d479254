#pragma once
// The Edit Conflict dialog: the choices of a conflict text in five boxes, built into conflict
// text again on OK.
#include "afxwin.h"
#include "textrules/StringRules.h"

class CEditConflictDlg : public CDialog {
public:
    explicit CEditConflictDlg(CWnd* pParent = nullptr);

    // Choice n is choice n - 1 of the text (a plain text is choice 1 alone).
    void SetConflict(CString strText);
    // The choices closed up: one alone, or "[" first "|" second ... "]"; empty when none.
    CString GetConflict() const;
    // Where the focus starts: 0 for the dialog's default (choice 1 empty, or all five filled),
    // else the number (2-5) of the first empty choice.
    int FocusChoice() const;

    CEdit m_edtChoice5;
    CEdit m_edtChoice3;
    CEdit m_edtChoice2;
    CEdit m_edtChoice1;
    CEdit m_edtChoice4;
    CString m_strChoice1;
    CString m_strChoice2;
    CString m_strChoice3;
    CString m_strChoice4;
    CString m_strChoice5;
    CStringRules m_rules;
    CFont m_font;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

    DECLARE_MESSAGE_MAP()
};
