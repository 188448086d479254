#include "ui/syscolors.h"
#include "ui/dc.h"

#include <QApplication>
#include <QPalette>

namespace {
COLORREF FromQt(const QColor& c)
{
    return RGB(static_cast<BYTE>(c.red()), static_cast<BYTE>(c.green()), static_cast<BYTE>(c.blue()));
}
}  // namespace

COLORREF GetSysColor(int nIndex)
{
    const QPalette pal = QApplication::palette();
    switch (nIndex) {
    case COLOR_WINDOW: return FromQt(pal.color(QPalette::Active, QPalette::Base));
    case COLOR_WINDOWTEXT: return FromQt(pal.color(QPalette::Active, QPalette::Text));
    case COLOR_HIGHLIGHT: return FromQt(pal.color(QPalette::Active, QPalette::Highlight));
    case COLOR_HIGHLIGHTTEXT: return FromQt(pal.color(QPalette::Active, QPalette::HighlightedText));
    case COLOR_BTNFACE: return FromQt(pal.color(QPalette::Active, QPalette::Button));
    case COLOR_BTNSHADOW: return FromQt(pal.color(QPalette::Active, QPalette::Dark));
    case COLOR_GRAYTEXT: return FromQt(pal.color(QPalette::Disabled, QPalette::Text));
    case COLOR_BTNTEXT: return FromQt(pal.color(QPalette::Active, QPalette::ButtonText));
    case COLOR_BTNHIGHLIGHT: return FromQt(pal.color(QPalette::Active, QPalette::Light));
    case COLOR_3DDKSHADOW: return FromQt(pal.color(QPalette::Active, QPalette::Shadow));
    case COLOR_3DLIGHT: return FromQt(pal.color(QPalette::Active, QPalette::Midlight));
    default: return RGB(0, 0, 0);
    }
}

BOOL AfxDrawEdge(CDC* pDC, RECT* lpRect, UINT nEdge, UINT nFlags)
{
    if (pDC == nullptr || lpRect == nullptr)
        return FALSE;
    CRect rc(*lpRect);
    // One line of the outer pair, then one of the inner pair, each with its top-left and
    // bottom-right colours.
    auto line = [&](COLORREF topLeft, COLORREF bottomRight) {
        // The outer line may have used up the rectangle: a 2 by 2 one is down to 0 by 0 after all
        // four sides, and the inner line is skipped.
        if (rc.Width() <= 0 || rc.Height() <= 0)
            return;
        if (nFlags & BF_TOP)
            pDC->FillSolidRect(rc.left, rc.top, rc.Width(), 1, topLeft);
        if (nFlags & BF_LEFT)
            pDC->FillSolidRect(rc.left, rc.top, 1, rc.Height(), topLeft);
        // Bottom and right are painted after top and left, so they own the top-right and
        // bottom-left corner pixels. The far edges are exclusive, hence the - 1.
        if (nFlags & BF_BOTTOM)
            pDC->FillSolidRect(rc.left, rc.bottom - 1, rc.Width(), 1, bottomRight);
        if (nFlags & BF_RIGHT)
            pDC->FillSolidRect(rc.right - 1, rc.top, 1, rc.Height(), bottomRight);
        rc.DeflateRect((nFlags & BF_LEFT) ? 1 : 0, (nFlags & BF_TOP) ? 1 : 0, (nFlags & BF_RIGHT) ? 1 : 0,
                       (nFlags & BF_BOTTOM) ? 1 : 0);
    };
    // FillSolidRect changes the DC's background colour, so it is put back at the end.
    const COLORREF bkSaved = pDC->GetBkColor();
    if (nEdge & BDR_RAISEDOUTER)
        line(GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_3DDKSHADOW));
    else if (nEdge & BDR_SUNKENOUTER)
        line(GetSysColor(COLOR_3DSHADOW), GetSysColor(COLOR_3DHILIGHT));
    if (nEdge & BDR_RAISEDINNER)
        line(GetSysColor(COLOR_3DHILIGHT), GetSysColor(COLOR_3DSHADOW));
    else if (nEdge & BDR_SUNKENINNER)
        line(GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_3DLIGHT));
    pDC->SetBkColor(bkSaved);
    // With all four sides and both lines, a rectangle of (0, 0, 10, 10) comes back as (2, 2, 8,
    // 8), the space left inside.
    if (nFlags & BF_ADJUST)
        *lpRect = rc;
    return TRUE;
}
