#pragma once
// The "Translation" window (dialog 851) of the Mira USB source: shown while the writer has no
// realtime file yet, asking the user to write a stroke. Modeless; its worker shows and hides it
// only by posting WM_CYBRAUSB_SHOW to its handle, so the window is touched on its own thread.
#include "afxwin.h"

constexpr UINT IDD_CYBRA_USB_FIRST_STROKE = 851;
// wParam: SW_SHOW or SW_HIDE.
constexpr UINT WM_CYBRAUSB_SHOW = WM_USER + 152;

class CCybraUsbDlg : public CDialog {
public:
    explicit CCybraUsbDlg(CWnd* pParent = nullptr);

protected:
    LRESULT OnShowRequest(WPARAM wParam, LPARAM);
    DECLARE_MESSAGE_MAP()
};
