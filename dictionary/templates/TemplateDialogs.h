#pragma once
// Dialogs of the template dictionary: a text with translation flags, and the four lists of
// personnel templates.
#include "afxwin.h"
#include "chordpad/Chordpad.h"

// One template: an outline (in the steno outline control) and its description.
class CKRAddTemplateDlg : public CDialog {
public:
    CKRAddTemplateDlg(CString strTitle, CString strDescription, CWnd* pParent = nullptr);

    CString m_strDescription;
    CChordpad m_ctlSteno;
    CString m_strSteno;  // the outline's display text, put into the control and read back on OK
    CString m_strTitle;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

    DECLARE_MESSAGE_MAP()
};

class CKRInputBoxDlg : public CDialog {
public:
    explicit CKRInputBoxDlg(CWnd* pParent = nullptr);

    CString m_strTitle;  // the window text
    CString m_strText;
    CString m_strPrompt;
    int m_bAttachLetters = 0;
    int m_bAttachNumbers = 0;
    int m_bCapNext = 0;
    int m_bDoubleLast = 0;
    int m_bOrEnding = 0;
    int m_bPrefix = 0;
    int m_bSuffix = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

    DECLARE_MESSAGE_MAP()
};

// Plaintiff and defendant attorneys and witnesses, each list with Add, Edit and Remove Last
// buttons; the dialog keeps no behaviour of its own for them.
class CKRPersonnelTemplateDlg : public CDialog {
public:
    explicit CKRPersonnelTemplateDlg(CWnd* pParent = nullptr);

    CListBox m_lbPlaintiffAttorneys;
    CListBox m_lbDefendantAttorneys;
    CListBox m_lbPlaintiffWitnesses;
    CListBox m_lbDefendantWitnesses;
    CButton m_btnPlaintiffAttorneyAdd;
    CButton m_btnPlaintiffAttorneyEdit;
    CButton m_btnPlaintiffAttorneyRemove;
    CButton m_btnDefendantAttorneyAdd;
    CButton m_btnDefendantAttorneyEdit;
    CButton m_btnDefendantAttorneyRemove;
    CButton m_btnPlaintiffWitnessAdd;
    CButton m_btnPlaintiffWitnessEdit;
    CButton m_btnPlaintiffWitnessRemove;
    CButton m_btnDefendantWitnessAdd;
    CButton m_btnDefendantWitnessEdit;
    CButton m_btnDefendantWitnessRemove;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnListButton() {}

    DECLARE_MESSAGE_MAP()
};
