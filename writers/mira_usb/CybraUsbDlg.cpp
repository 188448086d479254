/*
 * Puts up a small notice window that other threads control by message: a posted WM_CYBRAUSB_SHOW
 * ends up in OnShowRequest, on the thread that owns the window.
 */
#include "mira_usb/CybraUsbDlg.h"

namespace {

const CDialogTemplateRegistration g_firstStrokeDlg(
    IDD_CYBRA_USB_FIRST_STROKE,
    CDialogTemplate("Translation", 200, 66)
        .LText("You must enter at least one stroke before translation with this writer can start.", -1, 7, 7, 186, 18)
        .LText("Entering a stroke will automatically close this dialog.", -1, 7, 28, 186, 10)
        .DefPushButton("OK", IDOK, 75, 45, 50, 14));

}  // namespace

BEGIN_MESSAGE_MAP(CCybraUsbDlg, CDialog)
    ON_MESSAGE(WM_CYBRAUSB_SHOW, &CCybraUsbDlg::OnShowRequest)
END_MESSAGE_MAP()

CCybraUsbDlg::CCybraUsbDlg(CWnd* pParent) : CDialog(IDD_CYBRA_USB_FIRST_STROKE, pParent)
{
}

LRESULT CCybraUsbDlg::OnShowRequest(WPARAM wParam, LPARAM)
{
    // A wParam other than SW_SHOW hides the window, so 0 or a stray value cannot bring it up.
    ShowWindow(wParam == SW_SHOW ? SW_SHOW : SW_HIDE);
    return 0;
}
