/*
 * Gives the control a property page built from a dialog template and a caption string; its data
 * exchange moves no values and only runs the closing step.
 */
#include "rulerbox/RulerboxPropPage.h"
#include "rulerbox/Resource.h"
#include "rulerbox/RulerboxApp.h"

IMPLEMENT_DYNAMIC(CRulerboxPropPage, COlePropertyPage)
IMPLEMENT_OLECREATE_EX(CRulerboxPropPage, "Rulerbox.RulerboxPropPage.1", 0x2CF8309E, 0xE15D, 0x11D2, 0xBB, 0x56, 0, 0,
                       0, 0, 0, 0)

CRulerboxPropPage::CRulerboxPropPage()
    : COlePropertyPage(Rulerbox::GetApp(), IDD_PROPPAGE_RULERBOX, IDS_RULERBOX_PPG_CAPTION)
{
}

void CRulerboxPropPage::DoDataExchange(CDataExchange* pDX)
{
    DDP_PostProcessing(pDX);
}
