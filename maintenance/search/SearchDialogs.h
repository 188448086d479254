#pragma once
// The dialogs of the Search menu: Go to English and Go to Steno, the five search dialogs and the
// three replace dialogs. The English text fields share one base that gives them the bold font,
// the edit popup menu and Insert Special Character.
#include "afxwin.h"
#include "chordpad/Chordpad.h"

#include <vector>

// Templates.
constexpr UINT IDD_GOTO_ENGLISH = 205;
constexpr UINT IDD_GOTO_STENO = 207;
constexpr UINT IDD_REPLACE_PARTIAL_STENO = 208;
constexpr UINT IDD_SEARCH_ENGLISH = 211;
constexpr UINT IDD_SEARCH_STENO = 212;
constexpr UINT IDD_REPLACE_ENGLISH = 213;
constexpr UINT IDD_REPLACE_STENO = 214;
constexpr UINT IDD_SEARCH_STENO_ADV = 223;
constexpr UINT IDD_SEARCH_FLAGS = 232;
// The edit popup menu of the English fields and its commands.
constexpr UINT IDR_ENGLISH_EDIT_POPUP = 216;
constexpr UINT ID_ENGLISH_SPECIAL_CHAR = 32777;
constexpr UINT ID_ENGLISH_CUT = 32779;
constexpr UINT ID_ENGLISH_COPY = 32778;
constexpr UINT ID_ENGLISH_PASTE = 32775;
constexpr UINT ID_ENGLISH_SELECT_ALL = 32782;
// Controls.
constexpr int IDC_GOTO_ENGLISH_TEXT = 1036;
constexpr int IDC_GOTO_STENO_TEXT = 1053;
constexpr int IDC_SEARCH_ENGLISH_TEXT = 1035;
constexpr int IDC_SEARCH_UP = 1067;
constexpr int IDC_SEARCH_DOWN = 1006;
constexpr int IDC_SEARCH_CASE = 1066;
constexpr int IDC_SEARCH_WHOLE_WORDS = 1068;
constexpr int IDC_SEARCH_STENO_TEXT = 1070;
constexpr int IDC_SEARCH_STENO_WITHOUT = 1071;
constexpr int IDC_REPLACE_SEARCH_TEXT = 1035;
constexpr int IDC_REPLACE_WITH_TEXT = 1071;
constexpr int IDC_REPLACE_CONFIRM = 1072;
constexpr int IDC_REPLACE_STENO_SEARCH = 1075;
constexpr int IDC_REPLACE_STENO_WITH = 1073;
constexpr int IDC_PARTIAL_STROKES_WITH = 1080;
constexpr int IDC_PARTIAL_STROKE_WITH = 1081;
constexpr int IDC_PARTIAL_STROKES_WITHOUT = 1082;
constexpr int IDC_PARTIAL_STROKE_WITHOUT = 1083;
constexpr int IDC_PARTIAL_MULTIPLE_ONLY = 1073;
// Flag boxes: 1083 ... 1090 (as in the Replace Entry dialog); the remove boxes of Replace
// English 1091 ... 1098.
constexpr int IDC_REMOVE_FLAG_PREFIX = 1091;
constexpr int IDC_REMOVE_FLAG_SUFFIX = 1092;
constexpr int IDC_REMOVE_FLAG_CAPNEXT = 1093;
constexpr int IDC_REMOVE_FLAG_ATTACH_LETTERS = 1094;
constexpr int IDC_REMOVE_FLAG_ATTACH_NUMBERS = 1095;
constexpr int IDC_REMOVE_FLAG_DOUBLE_LAST = 1096;
constexpr int IDC_REMOVE_FLAG_OR_ENDING = 1097;
constexpr int IDC_REMOVE_FLAG_PROPER_NAME = 1098;

// The text after Insert Special Character: the selection [nStart, nEnd) replaced by strInsert,
// or with no selection the character at nStart (nothing at the end of the text).
CString GlossaristInsertOverCaret(const CString& strText, int nStart, int nEnd, const CString& strInsert);

// A dialog with English text fields (bold Arial): a right press on one opens the edit popup
// menu, Ctrl+S inserts a special character, and the popup's commands act on the field with the
// focus (on the only field, when there is one).
class CEnglishFieldDlg : public CDialog {
public:
    CEnglishFieldDlg(UINT nIDTemplate, CWnd* pParent);

    BOOL PreTranslateMessage(MSG* pMsg) override;
    void OnSpecialChar();
    void OnEditCut();
    void OnEditCopy();
    void OnEditPaste();
    void OnEditSelectAll();

protected:
    // Makes the font and sets it on the fields; call from OnInitDialog after the base.
    void SetUpFields(std::vector<CEdit*> fields);
    // The field the commands act on; nullptr when none.
    CEdit* TargetField();

    CFont m_font;
    std::vector<CEdit*> m_fields;

    DECLARE_MESSAGE_MAP()
};

class CEnglishDlg : public CEnglishFieldDlg {
public:
    explicit CEnglishDlg(CWnd* pParent = nullptr);
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

    CString m_strText;

private:
    CEdit m_edit;
};

class CStenoDlg : public CDialog {
public:
    explicit CStenoDlg(CWnd* pParent = nullptr);
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

    CString m_strSteno;

private:
    CChordpad m_ctlSteno;
};

class CSearchEnglishDlg : public CEnglishFieldDlg {
public:
    explicit CSearchEnglishDlg(CWnd* pParent = nullptr);
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

    CString m_strEnglish;
    int m_bCase = 0;
    int m_nDirection = -1;  // 0 Up, 1 Down
    int m_bWholeWords = 0;

private:
    CEdit m_edit;
};

class CSearchStenoDlg : public CDialog {
public:
    explicit CSearchStenoDlg(CWnd* pParent = nullptr);
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

    int m_nDirection = -1;
    CString m_strSteno;

private:
    CChordpad m_ctlSteno;
};

class CSearchStenoAdvDlg : public CDialog {
public:
    explicit CSearchStenoAdvDlg(CWnd* pParent = nullptr);
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

    int m_nDirection = -1;
    CString m_strWith;
    CString m_strWithout;

private:
    CChordpad m_ctlWith;
    CChordpad m_ctlWithout;
};

class CSearchFlagsDlg : public CDialog {
public:
    explicit CSearchFlagsDlg(CWnd* pParent = nullptr);
    void DoDataExchange(CDataExchange* pDX) override;

    // The eight boxes as a flag word (bits 8 to 15), and back.
    WORD GetFlags() const;
    void SetFlags(WORD wFlags);

    int m_bAttachLetters = 0;
    int m_bAttachNumbers = 0;
    int m_bCapNext = 0;
    int m_bDoubleLast = 0;
    int m_bOrEnding = 0;
    int m_bPrefix = 0;
    int m_bProperName = 0;
    int m_bSuffix = 0;
    int m_nDirection = -1;
};

class CReplaceEnglishDlg : public CEnglishFieldDlg {
public:
    explicit CReplaceEnglishDlg(CWnd* pParent = nullptr);
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

    // The new flag word of an entry: (old AND NOT remove) OR add.
    WORD ApplyFlags(WORD wOld) const { return static_cast<WORD>((wOld & ~m_wRemoveMask) | m_wAddMask); }

    CString m_strSearch;
    CString m_strReplace;
    int m_bCase = 0;
    int m_bWholeWords = 0;
    int m_bConfirm = 0;
    // attach letters, attach numbers, capitalize next, double last, or ending, prefix, proper
    // name, suffix
    int m_bAdd[8] = {};
    int m_bRemove[8] = {};
    WORD m_wAddMask = 0;
    WORD m_wRemoveMask = 0;

private:
    CEdit m_editReplace;
    CEdit m_editSearch;
};

class CReplaceStenoDlg : public CDialog {
public:
    explicit CReplaceStenoDlg(CWnd* pParent = nullptr);
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

    CString m_strSearch;
    CString m_strReplace;
    int m_bConfirm = 0;

private:
    CChordpad m_ctlSearch;
    CChordpad m_ctlReplace;
};

class CKRReplacePartialSteno : public CDialog {
public:
    explicit CKRReplacePartialSteno(CWnd* pParent = nullptr);
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

    int m_bConfirm = 0;
    CString m_strStrokeWithout;
    CString m_strStrokeWith;
    CString m_strStrokesWithout;
    CString m_strStrokesWith;
    int m_bMultipleOnly = 0;

private:
    CChordpad m_ctlStrokesWith;
    CChordpad m_ctlStrokesWithout;
    CChordpad m_ctlStrokeWith;
    CChordpad m_ctlStrokeWithout;
};
