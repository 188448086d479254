// The paragraph style dialogs: one style ("Format Paragraph") and the style picker ("Select
// Paragraph Style"). Both write into the document as they apply a change.
#pragma once

#include "afxwin.h"
#include "model/TessParaProp.h"
#include "rulerbox/Rulerbox.h"
#include "ui/controls.h"
#include "ui/dialog.h"

class CTranscriptDoc;

constexpr UINT IDD_TESS_PARA_PROP = 981;
constexpr UINT IDD_TESS_PICK_PARA_PROP = 982;

constexpr int IDC_PP_LEFT_MARGIN = 13700;
constexpr int IDC_PP_RIGHT_MARGIN = 13701;
constexpr int IDC_PP_INDENT = 13702;
constexpr int IDC_PP_SINGLE = 13703;
constexpr int IDC_PP_DOUBLE = 13704;
constexpr int IDC_PP_STYLE_LIST = 13705;
constexpr int IDC_PP_ADD_STYLE = 13706;
constexpr int IDC_PP_EDIT_STYLE = 13707;
constexpr int IDC_PP_NAME = 13708;
constexpr int IDC_PP_TAB_LIST = 13709;
constexpr int IDC_PP_ADD_TAB = 13710;
constexpr int IDC_PP_DELETE_TAB = 13711;
constexpr int IDC_PP_TAB_POS = 13712;
constexpr int IDC_PP_CENTER = 13715;
constexpr int IDC_PP_FONT = 13723;
constexpr int IDC_PP_DELETE_STYLE = 13726;
constexpr int IDC_PP_STYLE_CHANGE = 13733;
constexpr int IDC_PP_CONTINUATION = 13734;
constexpr int IDC_PP_DEFAULT_PUNCT = 13735;
constexpr int IDC_PP_HANGING = 13736;
constexpr int IDC_PP_DEFAULT = 13752;
constexpr int IDC_PP_BOLD = 13785;

// Measurements: hundredths of an inch on screen, twips in the record, each way one
// multiply-then-divide rounded to the nearest.
int TessHundredthsToTwips(int nHundredths);
int TessTwipsToHundredths(int nTwips);
// A tab stop as listed ("%2d.%02d\"" of inches and hundredths) and back to hundredths.
CString TessTabText(int nTwips);
int TessParseTabText(const CString& strText);
// The styles every transcript has; only other styles may be deleted.
bool TessIsBuiltInStyleName(const CString& strName);
// A measurement field in hundredths of an inch.
void DDX_TessInches(CDataExchange* pDX, CRulerbox& box, int& value);
// The {B} toggle of the style-change text: markers on both sides when there are none, else all
// of them removed.
CString TessToggleBold(CString text);
// Removes a style from an (empty) document; a first line in that style falls back to style 2.
void TessDeleteParaProp(CTranscriptDoc* pDoc, short nID);

class CParaPropDlg : public CDialog
{
public:
    CParaPropDlg(CTessParaProp& prop, CTranscriptDoc* pDoc, CWnd* pParent = nullptr);

    void SetEditName(int bEditName) { m_bEditName = bEditName; }
    void UpdateTabList();

    CButton m_btnDefault;
    CListBox m_lstTabs;
    CEdit m_edtName;
    CString m_strName;
    int m_bCenter;
    int m_nIndent;
    int m_nLeftMargin;
    int m_nRightMargin;
    int m_nTabPos;
    CString m_strStyleChangeText;
    CString m_strContinuationText;
    CString m_strDefaultPunctText;
    int m_bHangingIndent;
    int m_nSpacing;
    BYTE m_nFontID;
    int m_bEditName;
    CTessParaProp* m_pParaProp;
    CTranscriptDoc* m_pDoc;

    void OnBnClickedButtonBold();
    void OnBtnAddTab();
    void OnBtnDeleteTab();
    void OnBtnFont();
    void OnButtonDefault();
    void OnOk();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override { OnOk(); }
    DECLARE_MESSAGE_MAP()

private:
    void DefaultAll();
    CRulerbox m_rbLeft, m_rbRight, m_rbIndent, m_rbTabPos;
};

class CPickParaPropDlg : public CDialog
{
public:
    CPickParaPropDlg(CTranscriptDoc* pDoc, CWnd* pParent = nullptr, int bEditMode = 0);

    void SetParaPropNum(int n) { m_nParaPropNum = n; }
    void UpdateStyleList();
    int GetMajorChange() const { return m_bMajorChange; }

    CButton m_btnOK;
    CButton m_btnCancel;
    CButton m_btnAdd;
    CButton m_btnEdit;
    CButton m_btnDelete;
    CListBox m_lstStyles;
    CString m_strStyle;
    int m_nParaPropNum;
    int m_bEditMode;
    CTranscriptDoc* m_pDoc;
    int m_bMajorChange;

    void OnBtnAddParaprop();
    void OnBtnEditParaprop();
    void OnBtnDeleteParaprop();
    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    DECLARE_MESSAGE_MAP()
};
