// "Format Paragraph" with every style of the document beside the fields: pick a style in the
// list, edit it, apply; new and delete buttons; "Defa&ult" copies from the "Default" style, or
// from the "Default" style to every other one.
#pragma once

#include "ParaPropDlg.h"

constexpr UINT IDD_TESS_MULTI_PARA_PROP = 992;
// String resources of the dialog (module "Pageloom").
constexpr UINT IDS_TESS_STYLE_NAME_EXISTS = 992;
constexpr UINT IDS_TESS_DEFAULT_ALL_QUESTION = 994;

constexpr int IDC_PP_MULTI_TAB_POS = 13707;
constexpr int IDC_PP_APPLY = 13786;

// View hint: the multi-style dialog stored a changed style.
constexpr LPARAM TESS_HINT_PARA_PROP_CHANGED = 1031;

class CMultiParaPropDlg : public CDialog
{
    DECLARE_DYNAMIC(CMultiParaPropDlg)
public:
    CMultiParaPropDlg(CTranscriptDoc* pDoc, short nStyle, CWnd* pParent = nullptr);

    CTranscriptDoc* m_pDoc;
    short m_nCurStyle;
    CListBox m_lstStyles;
    CString m_strStyle;
    CButton m_btnDeleteStyle;
    int m_nIndent;
    int m_bHangingIndent;
    int m_nLeftMargin;
    int m_nRightMargin;
    CString m_strName;
    CEdit m_edtName;
    int m_nSpacing;
    int m_bCenter;
    BYTE m_nFontID;
    CString m_strStyleChangeText;
    CString m_strContinuationText;
    CString m_strDefaultPunctText;
    CListBox m_lstTabs;
    int m_nTabPos;
    int m_bChanged;

    void OnBnClickedBtnAddParaProp();
    void OnLbnSelChangeListParaProps();
    void OnBnClickedBtnFont();
    void OnBnClickedButtonDefault();
    void OnBnClickedBtnAddTab();
    void OnBnClickedBtnDeleteTab();
    void OnBnClickedDeleteParaProp();
    void OnBnClickedButtonBold();
    void OnBnClickedButtonApply();
    void OnOK() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    DECLARE_MESSAGE_MAP()

    void UpdateStyleList();
    void UpdateParaPropControls(short nStyle, int bFromDefault);
    // Saves the fields into the style; bAll: the "Defa&ult All" rules. 0 when the name is refused.
    int SaveParaProp(short nStyle, int bAll);
    int SaveParaPropName(CTessParaProp& prop, short nStyle, int bAll);
    void SaveParaPropLeftMargin(CTessParaProp& prop, int bAll);
    void SaveParaPropRightMargin(CTessParaProp& prop, int bAll);
    void SaveParaPropIndent(CTessParaProp& prop, int bAll);
    void SaveParaPropSpacing(CTessParaProp& prop, int bAll);
    void SaveParaPropCenter(CTessParaProp& prop, int bAll);
    void SaveParaPropFont(CTessParaProp& prop, short nStyle);
    void SaveParaPropStyleChangeText(CTessParaProp& prop, int bAll);
    void SaveParaPropContinuationText(CTessParaProp& prop, int bAll);
    void SaveParaPropDefaultPunctText(CTessParaProp& prop, int bAll);
    void SaveParaPropTabs(CTessParaProp& prop, int bAll);

private:
    CString PageloomString(UINT nID) const;
    CRulerbox m_rbLeft, m_rbRight, m_rbIndent, m_rbTabPos;
};
