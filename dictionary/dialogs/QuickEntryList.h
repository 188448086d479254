#pragma once
// "Quick Entry List": a chooser of formatting operations for an entry's translation; it only
// reports the code of the item picked.
#include "afxwin.h"

class CKRQuickEntry {
public:
    CKRQuickEntry() = default;
    CKRQuickEntry(short nCode, CString strText) : m_nCode(nCode), m_strText(strText) {}
    virtual ~CKRQuickEntry() = default;
    short m_nCode = 0;
    CString m_strText;
};

// The item codes.
enum : int {
    qeColloquy = 0,
    qeAnswer = 1,
    qeQuestion = 2,
    qeBy = 3,
    qeParen = 4,
    qeBold = 5,
    qeItalic = 6,
    qeUnderline = 7,
    qeSubscript = 8,
    qeSuperscript = 9,
    qeSpecialChar = 10,
    qeBookmark = 11,
};

class CKRQuickEntryList : public CDialog {
public:
    explicit CKRQuickEntryList(CWnd* pParent = nullptr);
    ~CKRQuickEntryList() override = default;

    int m_nQuickEntry = -1;

    // The code of the item a letter key picks, -1 for other keys.
    static int CodeOfKey(UINT nVirtKey);
    // Picks an item as its button does: stores the code and ends with OK.
    void Pick(int nCode);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnInitDialog() override;

    void OnColloquy() { Pick(qeColloquy); }
    void OnAnswer() { Pick(qeAnswer); }
    void OnQuestion() { Pick(qeQuestion); }
    void OnBy() { Pick(qeBy); }
    void OnParen() { Pick(qeParen); }
    void OnBold() { Pick(qeBold); }
    void OnItalic() { Pick(qeItalic); }
    void OnUnderline() { Pick(qeUnderline); }
    void OnSubscript() { Pick(qeSubscript); }
    void OnSuperscript() { Pick(qeSuperscript); }
    void OnSpecialChar() { Pick(qeSpecialChar); }
    void OnBookmark() { Pick(qeBookmark); }

    DECLARE_MESSAGE_MAP()
};
