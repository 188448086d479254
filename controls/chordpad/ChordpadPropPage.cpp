/*
 * Exchanges the page's two fields with the control's properties by name, both ways through
 * DoDataExchange.
 */
#include "chordpad/ChordpadPropPage.h"
#include "chordpad/ChordpadApp.h"
#include "chordpad/Resource.h"

IMPLEMENT_DYNAMIC(CChordpadPropPage, COlePropertyPage)
IMPLEMENT_OLECREATE_EX(CChordpadPropPage, "Chordpad.ChordpadPropPage.1", 0x1E6DC144, 0x416D, 0x11D0, 0xA7, 0x86, 0, 0,
                       0, 0, 0, 0)

CChordpadPropPage::CChordpadPropPage()
    : COlePropertyPage(Chordpad::GetApp(), IDD_PROPPAGE_CHORDPAD, IDS_CHORDPAD_PPG_CAPTION)
{
}

void CChordpadPropPage::DoDataExchange(CDataExchange* pDX)
{
    // Each DDP call precedes the DDX call for its field; DDP_PostProcessing comes last because it
    // carries out the deferred property writes.
    DDP_Radio(pDX, IDC_BUMP, m_nBorderStyle, "BorderStyle");
    DDX_Radio(pDX, IDC_BUMP, m_nBorderStyle);
    DDP_Text(pDX, IDC_MAXSTROKES, m_nMaxStrokes, "MaxStrokes");
    DDX_Text(pDX, IDC_MAXSTROKES, m_nMaxStrokes);
    DDV_MinMaxInt(pDX, m_nMaxStrokes, 1, 99);
    DDP_PostProcessing(pDX);
}
