// "Page Numbers": the page-number settings of one page style (shown or not, where, the font,
// the prefix, a new number or a text that restarts the numbering), with a schematic page that
// follows the fields. The style given is changed: the fields on OK, the font at once.
#pragma once

#include "afxwin.h"
#include "model/TessPageProp.h"
#include "print/SchematicPagePreviewWnd.h"
#include "rulerbox/Rulerbox.h"
#include "ui/controls.h"
#include "ui/dialog.h"

class CTranscriptDoc;

constexpr UINT IDD_TESS_PAGE_NUMBERS = 986;
constexpr int IDC_PN_SHOW = 13716;
constexpr int IDC_PN_YPOS = 13717;
constexpr int IDC_PN_FROM_GUTTER = 13718;
constexpr int IDC_PN_FROM_LEFT = 13719;
constexpr int IDC_PN_XPOS = 13720;
constexpr int IDC_PN_FONT = 13721;
constexpr int IDC_PN_NUMBER = 13722;
constexpr int IDC_PN_PREFIX = 13753;
constexpr int IDC_PN_APPLY_GROUP = 13761;
constexpr int IDC_PN_SPIN = 13768;
constexpr int IDC_PN_THIS_PAGE = 13773;
constexpr int IDC_PN_HERE_TO_END = 13777;
constexpr int IDC_PN_WHOLE = 13778;
constexpr int IDC_PN_PREVIEW = 13781;
constexpr int IDC_PN_ALLOW_NON_NUMERIC = 13794;

// The message shown on OK for a page number that is not a number.
extern const char* const kTessNonNumericPageNumberText;

class CKRPageNumDlg : public CDialog
{
public:
    CKRPageNumDlg(CTessPageProp* pPageProp, CTranscriptDoc* pDoc, CWnd* pParent = nullptr);
    ~CKRPageNumDlg() override;

    CSchematicPagePreviewWnd m_wndPreview;
    CButton m_grpApplyTo;
    CButton m_rbThisPage;
    CButton m_rbHereToEnd;
    CButton m_rbWholeTranscript;
    CEdit m_edtPageNumber;
    int m_bShowPageNumbers = 0;
    short m_nYPos = 0;
    short m_nXPos = 0;
    int m_nXPosFrom = 0;
    int m_nApplyTo = 1;
    int m_bSpecifyPageNum = 1;
    CString m_strPageNumber;
    CString m_strPrefix;
    CSpinButtonCtrl m_spin;
    int m_bHideApplyTo = 0;
    CTessPageProp* m_pPageProp;
    CTranscriptDoc* m_pDoc;
    int m_bAllowNonNumeric = 0;
    UINT_PTR m_nTimer = 0;

    void OnBtnPageNumberFont();
    void OnTimer(UINT_PTR nIDEvent) override;
    void OnDestroy() override;
    // The whole text is digits (an empty text counts as numeric).
    static int IsNumericText(const CString& strText);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    int IsNumericPageNumber() const { return IsNumericText(m_strPageNumber); }
    void UpdateSchematicPageData();
    DECLARE_MESSAGE_MAP()

private:
    CRulerbox m_rbYPos, m_rbXPos;
};
