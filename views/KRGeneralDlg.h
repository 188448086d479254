// "General": one line of text under a prompt, with keys that reshape the whole entry
// (capitalisation, hard spaces, hyphens, removing spaces) and a spelling check. The initial
// text arrives selected; while the whole entry is selected some keys act on all of it.
#pragma once

#include "afxwin.h"
#include "ui/controls.h"
#include "ui/dialog.h"

constexpr UINT IDD_TESS_GENERAL = 989;
constexpr int IDC_TESS_GENERAL_PROMPT = 13762;
constexpr int IDC_TESS_GENERAL_EDIT = 13724;

class CKRGeneralDlg : public CDialog
{
public:
    explicit CKRGeneralDlg(CWnd* pParent = nullptr);

    CEdit m_edit;
    CString m_strText;
    CString m_strPrompt;
    CString m_strTitle;  // the template's caption stays when empty
    CFont m_font;

    // The first-letter rule of F7 on a text: first character and each word's first character
    // raised (or lowered, when the text starts with anything but a lower-case letter); short
    // joining words followed by a space stay as they are; the last word always changes.
    static CString CapitaliseFirstLetters(const CString& text);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    void CapCurrentLetter();
    void CapFirstLetters();
    void CapWholeEntry();
    int SpellCheck();

private:
    // Writes m_strText into the edit box and puts the caret at its end.
    void RefillCaretToEnd();
};
