/*
 * Shows two volume levels in a small popup built from the dialog template registered here. Create
 * makes the window and, during that, OnInitDialog attaches the sliders through the data exchange
 * and sets their ranges. SetVolumeValues relies on those attached controls, so it belongs after a
 * successful Create and can then be called again for each new pair of levels.
 */
#include "VolumeDlg.h"
#include <algorithm>

namespace {

const CDialogTemplateRegistration g_volumePopup(IDD_VOLUME_POPUP,
    CDialogTemplate("", 150, 62)
        .Style(DS_SETFONT | WS_POPUP | WS_BORDER)
        .LText("Wrenfield Volume", -1, 6, 5, 100, 10)
        .LText("0", IDC_VOLUME_FIRST_TEXT, 118, 3, 26, 12)
        .Control(AfxControlKind::Trackbar, "", IDC_VOLUME_FIRST_SLIDER, 4, 16, 142, 12, TBS_HORZ | TBS_NOTICKS)
        .LText("System Volume", -1, 6, 34, 100, 10)
        .LText("0", IDC_VOLUME_SECOND_TEXT, 118, 32, 26, 12)
        .Control(AfxControlKind::Trackbar, "", IDC_VOLUME_SECOND_SLIDER, 4, 45, 142, 12, TBS_HORZ | TBS_NOTICKS));

}  // namespace

CVolumeDlg::CVolumeDlg(CWnd* pParent) : CDialog(IDD_VOLUME_POPUP, pParent) {}

BOOL CVolumeDlg::Create(CWnd* pParent) { return CDialog::Create(IDD_VOLUME_POPUP, pParent); }

void CVolumeDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_VOLUME_FIRST_SLIDER, m_sliderFirst);
    DDX_Control(pDX, IDC_VOLUME_SECOND_SLIDER, m_sliderSecond);
}

BOOL CVolumeDlg::OnInitDialog()
{
    // The base call runs DoDataExchange, so the sliders are attached before SetRange uses them.
    CDialog::OnInitDialog();
    // The font is a member because the texts hold only its handle; it has to live as long as they
    // do.
    m_fontNumber.CreateFont(-15, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                            CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "Arial");
    for (int id : {IDC_VOLUME_FIRST_TEXT, IDC_VOLUME_SECOND_TEXT})
        if (CWnd* text = GetDlgItem(id))
            text->SetFont(&m_fontNumber);
    m_sliderFirst.SetRange(0, 100);
    m_sliderSecond.SetRange(0, 100);
    // The popup only shows the levels: it comes up over its owner without taking the keyboard,
    // so the volume keys pressed while it shows still reach the main window.
    CenterWindow(GetParent());
    ShowWindow(SW_SHOWNOACTIVATE);
    // FALSE tells the dialog manager not to set the focus to a control itself.
    return FALSE;
}

void CVolumeDlg::SetVolumeValues(int nFirst, int nSecond)
{
    const struct
    {
        int text;
        // A reference, so that SetPos moves the member control.
        CSliderCtrl& slider;
        int value;
    } rows[] = {{IDC_VOLUME_FIRST_TEXT, m_sliderFirst, nFirst}, {IDC_VOLUME_SECOND_TEXT, m_sliderSecond, nSecond}};
    for (const auto& row : rows) {
        CString number;
        if (row.value < 0)
            number = "-";  // not known (no mixer)
        else
            number.Format("%d", static_cast<int>(static_cast<short>(row.value)));
        SetDlgItemText(row.text, number);
        // A negative value puts the slider at 0: -1 shows "-" with the slider at the left end, 72
        // shows "72" at 72.
        row.slider.SetPos(std::max(0, row.value));
    }
}
