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
    CBrush brush(m_color == COLORBUTTON_UNSET ? COLORBUTTON_FACE : m_color);
    const CRect rc(lpDrawItemStruct->rcItem);
    pDC->FillRect(&rc, &brush);
    if (lpDrawItemStruct->itemState & ODS_FOCUS) {
        CBrush* old = pDC->SelectObject(&brush);
        pDC->Rectangle(&rc);
        pDC->SelectObject(old);
    }
    ReleaseDC(pDC);
}
