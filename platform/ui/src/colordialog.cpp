/*
 * Hands the colour choice to the UI service: DoModal starts from m_cc.rgbResult and overwrites it
 * only on OK, so Cancel keeps the earlier colour.
 */
#include "ui/colordialog.h"

#include "afx/ui_service.h"

IMPLEMENT_DYNAMIC(CColorDialog, CDialog)

CColorDialog::CColorDialog(COLORREF clrInit, DWORD dwFlags, CWnd*) : CDialog()
{
    m_cc.rgbResult = clrInit;
    m_cc.Flags = dwFlags | CC_RGBINIT;
}

INT_PTR CColorDialog::DoModal()
{
    COLORREF color = m_cc.rgbResult;
    if (!AfxGetUI()->ColorDialog(color))
        return IDCANCEL;
    m_cc.rgbResult = color;
    return IDOK;
}
