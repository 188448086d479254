/*
 * Paints the whole button face from m_color, or a raised blank face while that still holds the
 * unset value.
 */
#include "widgets/ColorButton.h"

BEGIN_MESSAGE_MAP(CColorButton, CButton)
END_MESSAGE_MAP()

CColorButton::CColorButton() : m_color(COLORBUTTON_UNSET) {}

CColorButton::~CColorButton() = default;

void CColorButton::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    if (lpDrawItemStruct == nullptr)
        return;
    CDC* pDC = GetDC();
    if (pDC == nullptr)
        return;
    CRect rc(lpDrawItemStruct->rcItem);
    if (m_color == COLORBUTTON_UNSET) {
        // No colour yet: a blank raised button.
        pDC->DrawEdge(&rc, EDGE_RAISED, BF_RECT | BF_MIDDLE);
        ReleaseDC(pDC);
        return;
    }
    CBrush brush(m_color);
    pDC->FillRect(&rc, &brush);
    if (lpDrawItemStruct->itemState & ODS_FOCUS) {
        CBrush* old = pDC->SelectObject(&brush);
        pDC->Rectangle(&rc);
        // The old brush goes back before the local one is destroyed, since a GDI object must not
        // be deleted while selected.
        pDC->SelectObject(old);
    }
    ReleaseDC(pDC);
}
