/*
 * Edits one page style's page-number settings through a dialog built from an in-code template.
 * OnInitDialog copies the style into members, turning twips into hundredths of an inch, and the
 * data exchange moves those members to and from the controls. A timer keeps reading the controls
 * back and redraws the schematic page from them, so the preview shows unsaved values. OnOK checks
 * the number field and writes the members back to the style, while the font button writes to the
 * style directly, so Cancel does not undo a font change.
 */
#include "index/PageNumDlg.h"

#include "model/TranscriptDoc.h"
#include "styledlg/ParaPropDlg.h"

#include <climits>
#include <cstdlib>

const char* const kTessNonNumericPageNumberText =
    "You have specified a non numeric page number.  \n\nIf this was your intention you will need to check the "
    "Allow Non Numeric checkbox.  \n\nIf this was not your intention then you should check what you have entered "
    "as a page number.";

namespace {

constexpr UINT_PTR kPreviewTimer = 1;

// Control order matters here. WS_GROUP starts each radio group, and the one on the number edit
// ends the Gutter/Left pair. The spin button must directly follow that edit, because UDS_AUTOBUDDY
// attaches it to the control just before it.
const CDialogTemplate& PageNumTemplate()
{
    static const CDialogTemplate t =
        CDialogTemplate("Page Numbers", 318, 200)
            .CheckBox("Show &Page Numbers", IDC_PN_SHOW, 7, 7, 100, 10, WS_TABSTOP)
            .LText("&Distance from top", -1, 7, 26, 70, 8)
            .OleControl(CRulerbox::kClassID, IDC_PN_YPOS, 80, 23, 60, 14)
            .GroupBox("Distance From", -1, 7, 44, 140, 50)
            .RadioButton("&Gutter", IDC_PN_FROM_GUTTER, 14, 57, 50, 10, WS_GROUP | WS_TABSTOP)
            .RadioButton("Page L&eft", IDC_PN_FROM_LEFT, 14, 73, 50, 10)
            .OleControl(CRulerbox::kClassID, IDC_PN_XPOS, 80, 63, 60, 14)
            .LText("Change Page Number", -1, 7, 102, 80, 8)
            .Edit(IDC_PN_NUMBER, 90, 100, 46, 13, ES_AUTOHSCROLL | WS_TABSTOP | WS_GROUP)
            .Control(AfxControlKind::SpinButton, "Spin1", IDC_PN_SPIN, 136, 100, 11, 13,
                     UDS_ALIGNRIGHT | UDS_ARROWKEYS | UDS_AUTOBUDDY)
            .LText("", IDC_PN_PREVIEW, 156, 7, 155, 105)
            .CheckBox("Allow Non Numeric", IDC_PN_ALLOW_NON_NUMERIC, 7, 117, 80, 10, WS_TABSTOP)
            .LText("Page Number P&refix", -1, 7, 134, 80, 8)
            .Edit(IDC_PN_PREFIX, 90, 132, 57, 13, ES_AUTOHSCROLL | WS_TABSTOP)
            .PushButton("F&ont", IDC_PN_FONT, 90, 150, 57, 14)
            .GroupBox("&Apply To", IDC_PN_APPLY_GROUP, 156, 118, 155, 52)
            .RadioButton("&This Page", IDC_PN_THIS_PAGE, 163, 130, 70, 10, WS_GROUP | WS_TABSTOP)
            .RadioButton("&Here to end", IDC_PN_HERE_TO_END, 163, 143, 70, 10)
            .RadioButton("&Whole Transcript", IDC_PN_WHOLE, 163, 156, 80, 10)
            .DefPushButton("OK", IDOK, 203, 179, 50, 14)
            .PushButton("Cancel", IDCANCEL, 261, 179, 50, 14);
    return t;
}

const CDialogTemplateRegistration kPageNumRegistration(IDD_TESS_PAGE_NUMBERS, PageNumTemplate());

void DDX_Hundredths(CDataExchange* pDX, CRulerbox& box, short& value)
{
    if (pDX->m_bSaveAndValidate)
        value = box.GetInches();
    else
        box.SetInches(value);
}

// An inch is 1440 twips or 100 hundredths, so 720 twips give 50. The result is held to the short
// range (about 327 inches), since a plain cast would wrap a huge distance to a wrong sign.
short ToHundredths(int nTwips)
{
    const int h = TessTwipsToHundredths(nTwips);
    return static_cast<short>(h < SHRT_MIN ? SHRT_MIN : h > SHRT_MAX ? SHRT_MAX : h);
}

}  // namespace

BEGIN_MESSAGE_MAP(CKRPageNumDlg, CDialog)
    ON_BN_CLICKED(IDC_PN_FONT, &CKRPageNumDlg::OnBtnPageNumberFont)
    ON_WM_TIMER()
END_MESSAGE_MAP()

CKRPageNumDlg::CKRPageNumDlg(CTessPageProp* pPageProp, CTranscriptDoc* pDoc, CWnd* pParent)
    : CDialog(IDD_TESS_PAGE_NUMBERS, pParent), m_pPageProp(pPageProp), m_pDoc(pDoc)
{
}

CKRPageNumDlg::~CKRPageNumDlg() = default;

// Signs, spaces and decimal points fail too: "12" gives 1, while "-5" and "12a" give 0. An empty
// text skips the loop and gives 1, which OnOK relies on to accept a cleared field.
int CKRPageNumDlg::IsNumericText(const CString& strText)
{
    for (int i = 0; i < strText.GetLength(); ++i)
        if (strText[i] < '0' || strText[i] > '9')
            return 0;
    return 1;
}

void CKRPageNumDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    // The controls are attached first because DDX_Hundredths calls the ruler boxes directly and
    // needs their windows.
    DDX_Control(pDX, IDC_PN_APPLY_GROUP, m_grpApplyTo);
    DDX_Control(pDX, IDC_PN_THIS_PAGE, m_rbThisPage);
    DDX_Control(pDX, IDC_PN_HERE_TO_END, m_rbHereToEnd);
    DDX_Control(pDX, IDC_PN_WHOLE, m_rbWholeTranscript);
    DDX_Control(pDX, IDC_PN_NUMBER, m_edtPageNumber);
    DDX_Control(pDX, IDC_PN_SPIN, m_spin);
    DDX_Control(pDX, IDC_PN_YPOS, m_rbYPos);
    DDX_Control(pDX, IDC_PN_XPOS, m_rbXPos);
    DDX_Check(pDX, IDC_PN_SHOW, m_bShowPageNumbers);
    DDX_Hundredths(pDX, m_rbYPos, m_nYPos);
    DDX_Hundredths(pDX, m_rbXPos, m_nXPos);
    // The value is the button's place in its group: 0 for Gutter, 1 for Page Left.
    DDX_Radio(pDX, IDC_PN_FROM_GUTTER, m_nXPosFrom);
    DDX_Radio(pDX, IDC_PN_THIS_PAGE, m_nApplyTo);
    DDX_Text(pDX, IDC_PN_NUMBER, m_strPageNumber);
    DDX_Text(pDX, IDC_PN_PREFIX, m_strPrefix);
    DDX_Check(pDX, IDC_PN_ALLOW_NON_NUMERIC, m_bAllowNonNumeric);
}

BOOL CKRPageNumDlg::OnInitDialog()
{
    const CTessPageProp& p = *m_pPageProp;
    m_bShowPageNumbers = p.GetShowPageNumbers() ? 1 : 0;
    m_nYPos = ToHundredths(p.GetPageNumberYPos());
    m_nXPos = ToHundredths(p.GetPageNumberXPos());
    // Any stored value other than 1 becomes 0, so one of the two buttons is always selected.
    m_nXPosFrom = p.GetPageNumberXPosFrom() == 1 ? 1 : 0;
    m_strPrefix = p.GetPageNumPrefix();
    // A stored text wins over a stored number, as it does when the index page is printed. A
    // negative number means none is set, and the field stays empty.
    if (!p.GetPageNumText().IsEmpty())
        m_strPageNumber = p.GetPageNumText();
    else if (p.GetNewPageNumber() >= 0)
    {
        m_strPageNumber.Format("%d", p.GetNewPageNumber());
        m_bSpecifyPageNum = 1;
    }
    else
        m_strPageNumber.Empty();
    // The base call sends the members to the controls, so they must be filled before it; the
    // windows used below exist only after it.
    CDialog::OnInitDialog();
    m_spin.SetRange32(1, 10000);
    if (m_bHideApplyTo)
    {
        m_grpApplyTo.ShowWindow(SW_HIDE);
        m_rbThisPage.ShowWindow(SW_HIDE);
        m_rbHereToEnd.ShowWindow(SW_HIDE);
        m_rbWholeTranscript.ShowWindow(SW_HIDE);
    }
    m_wndPreview.CreateInPlaceOf(IDC_PN_PREVIEW, this);
    m_wndPreview.m_bShowPageNumber = 1;
    m_wndPreview.m_bShowBorder = 1;
    if (m_pDoc)
    {
        m_wndPreview.m_fPaperWidth = m_pDoc->GetPageWidth() / 1440.0f;
        m_wndPreview.m_fPaperHeight = m_pDoc->GetPageHeight() / 1440.0f;
    }
    UpdateSchematicPageData();
    m_wndPreview.Init();
    m_wndPreview.Refresh();
    m_wndPreview.Invalidate(TRUE);
    m_nTimer = SetTimer(kPreviewTimer, 500, nullptr);
    m_edtPageNumber.SetFocus();
    m_edtPageNumber.SetSel(0, -1);
    // FALSE keeps the focus just set on the number field.
    return FALSE;
}

void CKRPageNumDlg::UpdateSchematicPageData()
{
    UpdateData(TRUE);
    const CTessPageProp& p = *m_pPageProp;
    const CRect border = p.GetBorderRect();
    // Without a document the preview keeps its own paper size.
    const float pageW = m_pDoc ? m_pDoc->GetPageWidth() / 1440.0f : m_wndPreview.m_fPaperWidth;
    const float pageH = m_pDoc ? m_pDoc->GetPageHeight() / 1440.0f : m_wndPreview.m_fPaperHeight;
    m_wndPreview.m_fBorderLeft = border.left / 1440.0f;
    m_wndPreview.m_fBorderTop = border.top / 1440.0f;
    // Right and bottom borders are stored as insets from the paper's edge: on 8.5 inch paper an
    // inset of 1440 twips puts the right line at 7.5.
    m_wndPreview.m_fBorderRight = pageW - border.right / 1440.0f;
    m_wndPreview.m_fBorderBottom = pageH - border.bottom / 1440.0f;
    m_wndPreview.m_nBorderStyle = p.GetBorderStyle();
    m_wndPreview.m_crBorder = p.GetBorderColor();
    // The gutter shifts the previewed number only when its distance is measured from the gutter.
    m_wndPreview.m_fGutter = m_nXPosFrom == 0 ? p.GetPageGutter() / 1440.0f : 0.0f;
    m_wndPreview.m_nGutterType = 0;
    m_wndPreview.m_bShowPageNumber = m_bShowPageNumbers;
    m_wndPreview.m_nPageNumberXFrom = m_nXPosFrom;
    m_wndPreview.m_fPageNumberX = m_nXPos / 100.0f;
    m_wndPreview.m_fPageNumberY = m_nYPos / 100.0f;
}

void CKRPageNumDlg::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent == kPreviewTimer)
    {
        UpdateSchematicPageData();
        m_wndPreview.Refresh();
        m_wndPreview.Invalidate(TRUE);
    }
    CDialog::OnTimer(nIDEvent);
}

void CKRPageNumDlg::OnDestroy()
{
    if (m_nTimer)
        KillTimer(m_nTimer);
    m_nTimer = 0;
    CDialog::OnDestroy();
}

void CKRPageNumDlg::OnBtnPageNumberFont()
{
    if (!m_pDoc)
        return;
    const BYTE byFont = m_pDoc->GetNewFont(m_pPageProp->GetPageNumberFontID(), this, "Page Number Font");
    // 255 leaves the style's current font as it was.
    if (byFont != 255)
        m_pPageProp->SetPageNumberFontID(byFont);
}

void CKRPageNumDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    CTessPageProp& p = *m_pPageProp;
    p.SetShowPageNumbers(m_bShowPageNumbers);
    p.SetPageNumberYPos(TessHundredthsToTwips(m_nYPos));
    p.SetPageNumberXPos(TessHundredthsToTwips(m_nXPos));
    p.SetPageNumberXPosFrom(m_nXPosFrom);
    p.SetPageNumPrefix(m_strPrefix);
    // Each branch that saves clears the other's value, so the style never holds both a text and a
    // number from here.
    if (IsNumericPageNumber())
    {
        // Digits only; a number past the int range counts as the largest.
        const long long v = std::strtoll(m_strPageNumber.IsEmpty() ? "0" : m_strPageNumber.GetString(), nullptr, 10);
        const int n = v > INT_MAX ? INT_MAX : static_cast<int>(v);
        // Zero, which an empty field also yields, is stored as -1, meaning no new number; "7" is
        // stored as 7.
        p.SetNewPageNumber(n == 0 ? -1 : n);
        p.SetPageNumText("");
    }
    else if (!m_bAllowNonNumeric)
    {
        AfxMessageBox(kTessNonNumericPageNumberText, MB_ICONINFORMATION);
        return;
    }
    else
    {
        p.SetPageNumText(m_strPageNumber);
        p.SetNewPageNumber(-1);
    }
    // The fields were already read above, so the dialog is closed directly.
    EndDialog(IDOK);
}
