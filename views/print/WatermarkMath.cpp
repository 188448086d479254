#include "print/Watermark.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {
// 308 degrees with pi taken as 3.14, as the diagonal has always been placed.
constexpr double kDiagonal = 308 * 3.14 / 180;
constexpr BYTE kOutStrokePrecis = 3;
constexpr BYTE kClipStrokePrecis = 2;
}  // namespace

COLORREF TessWatermarkGrey(int nShade)
{
    const int g = ((nShade + 2) * 32) & 0xFF;
    return RGB(g, g, g);
}

LOGFONT TessWatermarkLogFont(int nSize, int nOrientation, int nWidth)
{
    LOGFONT lf;
    std::memset(&lf, 0, sizeof lf);
    lf.lfHeight = (nSize + 1) * (nWidth / 20);
    lf.lfWidth = 0;
    lf.lfEscapement = lf.lfOrientation = nOrientation == 3 ? 3080 : 0;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = ANSI_CHARSET;
    lf.lfOutPrecision = kOutStrokePrecis;
    lf.lfClipPrecision = kClipStrokePrecis;
    lf.lfQuality = PROOF_QUALITY;
    lf.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    AfxSetLogFontFaceName(lf, "Arial");
    return lf;
}

CRect TessWatermarkRect(int nOrientation, const CRect& rectSheet, CSize sizeText)
{
    const int L = rectSheet.left, T = rectSheet.top, R = rectSheet.right, B = rectSheet.bottom;
    const int tw = sizeText.cx, th = sizeText.cy;
    CRect rect;
    if (nOrientation == 3)
    {
        rect.left = static_cast<int>((R + L) / 2 - (tw * 0.5) * std::cos(kDiagonal) - (th * 0.5) * std::sin(kDiagonal));
        rect.top = static_cast<int>((T + B) / 2 + (tw * 0.5) * std::sin(kDiagonal) - (th * 0.5) * std::cos(kDiagonal));
    }
    else
    {
        const int c = std::abs(B - T);
        rect.left = L + (R - L - tw) / 2;
        rect.top = T + (nOrientation + 1) * (c / -3) + c / 6 - th / 2;
    }
    rect.right = rect.left + tw;
    rect.bottom = rect.top + th;
    return rect;
}
