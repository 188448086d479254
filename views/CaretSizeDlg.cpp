/*
 * Lets the user pick a caret width on a six-position trackbar. OnInitDialog turns m_nWidth into a
 * position and OnOK turns the position back into m_nWidth, so Cancel leaves the width as it was.
 */
#include "CaretSizeDlg.h"

namespace {
const CDialogTemplate& CaretSizeTemplate()
{
    static const CDialogTemplate t = CDialogTemplate("Caret Size", 186, 78)
                                         .GroupBox("Caret Size", -1, 7, 7, 172, 42)
                                         .LText("Thin", -1, 14, 24, 20, 8)
                                         .Control(AfxControlKind::Trackbar, "", IDC_TESS_CARET_SLIDER, 36, 20,
                                                  112, 18, WS_TABSTOP | TBS_AUTOTICKS)
                                         .LText("Thick", -1, 152, 24, 22, 8)
                                         .DefPushButton("OK", IDOK, 42, 56, 50, 14)
                                         .PushButton("Cancel", IDCANCEL, 98, 56, 50, 14);
    return t;
}
const CDialogTemplateRegistration kRegistration(IDD_TESS_CARET_SIZE, CaretSizeTemplate());
}  // namespace

CCaretSizeDlg::CCaretSizeDlg(int nWidth, CWnd* pParent) : CDialog(IDD_TESS_CARET_SIZE, pParent), m_nWidth(nWidth) {}

void CCaretSizeDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_TESS_CARET_SLIDER, m_slider);
}

BOOL CCaretSizeDlg::OnInitDialog()
{
    // The base call runs DoDataExchange, which binds m_slider; the slider calls below depend on
    // it.
    CDialog::OnInitDialog();
    m_slider.SetRange(0, 5, TRUE);
    // Integer division drops the remainder: a width of 45 gives position 1, which OnOK stores as
    // 39.
    m_slider.SetPos((m_nWidth - 29) / 10);
    return TRUE;
}

void CCaretSizeDlg::OnOK()
{
    m_nWidth = m_slider.GetPos() * 10 + 29;
    CDialog::OnOK();
}
