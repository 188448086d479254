/*
 * Lets the user edit the watermark settings and see them at once on a small schematic page. The
 * view copies its settings into the dialog's members, and the first data exchange moves them into
 * controls whose lists have just been filled. After that, each change of the text or a list reads
 * the controls back and hands the values to the preview. The view takes the values back and stores
 * them in the profile when the dialog ends with OK.
 */
#include "print/WatermarkDlg.h"

#include "TranscriptView.h"

namespace {
// The position in each of these arrays is the value of the setting, so reordering entries would
// change the meaning of stored settings. In kOrientations, index 3 must stay the diagonal, which
// the watermark arithmetic tests for.
const char* const kSizes[] = {"Very Small", " Small", " Medium", " Large", " Very Large"};
const char* const kShades[] = {"Very Dark", " Dark", " Medium", " Light", " Very Light"};
const char* const kOrientations[] = {"Top", " Middle", " Bottom", " Diagonal"};

const CDialogTemplate& WatermarkTemplate()
{
    constexpr DWORD kList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
    // Built on the first call, which the registration below makes during static initialisation.
    static const CDialogTemplate t = CDialogTemplate("Watermark Settings", 300, 150)
                                         .CheckBox("Print Watermark", IDC_TESS_WM_PRINT, 10, 8, 120, 12, WS_TABSTOP)
                                         .LText("Watermark Text", -1, 10, 26, 120, 8)
                                         .Edit(IDC_TESS_WM_TEXT, 10, 36, 150, 14, ES_AUTOHSCROLL | WS_TABSTOP)
                                         .LText("Size", -1, 10, 56, 60, 8)
                                         .ComboBox(IDC_TESS_WM_SIZE, 10, 66, 72, 80, kList)
                                         .LText("Shade", -1, 88, 56, 60, 8)
                                         .ComboBox(IDC_TESS_WM_SHADE, 88, 66, 72, 80, kList)
                                         .LText("Orientation", -1, 10, 88, 72, 8)
                                         .ComboBox(IDC_TESS_WM_ORIENTATION, 10, 98, 72, 80, kList)
                                         .LText("", IDC_TESS_WM_PREVIEW, 172, 8, 118, 134)
                                         .DefPushButton("OK", IDOK, 42, 128, 50, 14, WS_TABSTOP)
                                         .PushButton("Cancel", IDCANCEL, 100, 128, 50, 14, WS_TABSTOP);
    return t;
}
const CDialogTemplateRegistration kRegistration(IDD_TESS_WATERMARK, WatermarkTemplate());
}  // namespace

// The print check box has no entry, since the preview shows the watermark whether it is ticked or
// not.
BEGIN_MESSAGE_MAP(CWatermarkDlg, CDialog)
    ON_CBN_SELCHANGE(IDC_TESS_WM_SIZE, &CWatermarkDlg::OnChangeSettings)
    ON_CBN_SELCHANGE(IDC_TESS_WM_ORIENTATION, &CWatermarkDlg::OnChangeSettings)
    ON_CBN_SELCHANGE(IDC_TESS_WM_SHADE, &CWatermarkDlg::OnChangeSettings)
    ON_EN_CHANGE(IDC_TESS_WM_TEXT, &CWatermarkDlg::OnChangeSettings)
END_MESSAGE_MAP()

CWatermarkDlg::CWatermarkDlg(CWnd* pParent) : CDialog(IDD_TESS_WATERMARK, pParent) {}

void CWatermarkDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_TESS_WM_TEXT, m_edtText);
    DDX_Control(pDX, IDC_TESS_WM_SIZE, m_cbSize);
    DDX_Control(pDX, IDC_TESS_WM_ORIENTATION, m_cbOrientation);
    DDX_Control(pDX, IDC_TESS_WM_SHADE, m_cbShade);
    DDX_Check(pDX, IDC_TESS_WM_PRINT, m_bPrintWatermark);
    DDX_Text(pDX, IDC_TESS_WM_TEXT, m_strText);
    DDX_CBIndex(pDX, IDC_TESS_WM_SIZE, m_nSize);
    DDX_CBIndex(pDX, IDC_TESS_WM_SHADE, m_nShade);
    DDX_CBIndex(pDX, IDC_TESS_WM_ORIENTATION, m_nOrientation);
}

// The lists are reached through GetDlgItem because the combo box members are not attached until
// the base call runs DoDataExchange.
BOOL CWatermarkDlg::OnInitDialog()
{
    // The lists are filled before the first exchange so that it can select the indexes.
    for (const char* s : kSizes)
        static_cast<CComboBox*>(GetDlgItem(IDC_TESS_WM_SIZE))->AddString(s);
    for (const char* s : kShades)
        static_cast<CComboBox*>(GetDlgItem(IDC_TESS_WM_SHADE))->AddString(s);
    for (const char* s : kOrientations)
        static_cast<CComboBox*>(GetDlgItem(IDC_TESS_WM_ORIENTATION))->AddString(s);
    CDialog::OnInitDialog();
    // The negative height asks for a character height of 15 rather than a cell height. The font is
    // a member because the controls go on using it after this method returns.
    m_font.CreateFont(-15, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    for (CWnd* pWnd : {static_cast<CWnd*>(&m_edtText), static_cast<CWnd*>(&m_cbSize),
                       static_cast<CWnd*>(&m_cbOrientation), static_cast<CWnd*>(&m_cbShade)})
        pWnd->SetFont(&m_font, TRUE);
    m_wndPreview.CreateInPlaceOf(IDC_TESS_WM_PREVIEW, this);
    m_wndPreview.Init();
    // Set once the controls are filled and the preview window exists, as UpdatePreview needs both.
    m_bInitDone = true;
    UpdatePreview();
    return TRUE;
}

void CWatermarkDlg::OnChangeSettings()
{
    if (m_bInitDone)
        UpdatePreview();
}

void CWatermarkDlg::UpdatePreview()
{
    UpdateData(TRUE);
    // The page shows the watermark even while printing it is switched off.
    m_wndPreview.m_bShowWatermark = 1;
    m_wndPreview.m_strWatermark = m_strText;
    m_wndPreview.m_nWatermarkOrientation = m_nOrientation;
    m_wndPreview.m_nWatermarkSize = m_nSize;
    m_wndPreview.m_nWatermarkShade = m_nShade;
    m_wndPreview.Refresh();
    m_wndPreview.Invalidate(TRUE);
}

// ---------------------------------------------------------------------------

void CTranscriptView::OnFileWatermark()
{
    // The dialog works on copies, so Cancel leaves the view's settings as they were. On OK, the
    // base class handler runs a last exchange, which also picks up a check box ticked after the
    // last preview update.
    CWatermarkDlg dlg;
    dlg.m_bPrintWatermark = m_bPrintWatermark;
    dlg.m_strText = m_strWatermarkText;
    dlg.m_nSize = m_nWatermarkSize;
    dlg.m_nShade = m_nWatermarkShade;
    dlg.m_nOrientation = m_nWatermarkOrientation;
    if (dlg.DoModal() != IDOK)
        return;
    m_bPrintWatermark = dlg.m_bPrintWatermark;
    m_strWatermarkText = dlg.m_strText;
    m_nWatermarkSize = dlg.m_nSize;
    m_nWatermarkShade = dlg.m_nShade;
    m_nWatermarkOrientation = dlg.m_nOrientation;
    SaveUserWatermarkSettings();
}
