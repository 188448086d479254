#include "print/Watermark.h"

#include <algorithm>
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
    // Sizes 0 to 4: 5 to 25 percent of the width.
    lf.lfHeight = static_cast<LONG>((std::clamp(nSize, 0, 4) + 1) * (std::max(nWidth, 0) / 20));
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

LONG TessWatermarkFitHeight(int nOrientation, LONG nHeight, CSize sizeText, CSize sizeRoom)
{
    const double tw = std::abs(static_cast<double>(sizeText.cx)), th = std::abs(static_cast<double>(sizeText.cy));
    const double W = 0.9 * std::abs(static_cast<double>(sizeRoom.cx));
    double H = 0.9 * std::abs(static_cast<double>(sizeRoom.cy));
    double bw = tw, bh = th;
    if (nOrientation == 3)
    {
        const double c = std::abs(std::cos(kDiagonal)), s = std::abs(std::sin(kDiagonal));
        bw = tw * c + th * s;
        bh = tw * s + th * c;
    }
    else
        H /= 3;
    double factor = 1;
    if (bw > W && bw > 0)
        factor = std::min(factor, W / bw);
    if (bh > H && bh > 0)
        factor = std::min(factor, H / bh);
    if (factor >= 1 || nHeight <= 1)
        return nHeight;
    return std::max<LONG>(1, static_cast<LONG>(std::floor(static_cast<double>(nHeight) * factor)));
}

LOGFONT TessWatermarkFittedFont(CDC* pDC, const CString& strText, LOGFONT lf, int nOrientation, CSize sizeRoom)
{
    for (int i = 0; i < 3 && !strText.IsEmpty(); ++i)
    {
        CFont probe;
        if (!probe.CreateFontIndirect(&lf))
            break;
        CFont* pOld = pDC->SelectObject(&probe);
        const CSize text = pDC->GetTextExtent(strText);
        pDC->SelectObject(pOld);
        const LONG nFit = TessWatermarkFitHeight(nOrientation, lf.lfHeight, text, sizeRoom);
        if (nFit >= lf.lfHeight)
            break;
        lf.lfHeight = nFit;
    }
    return lf;
}

CRect TessWatermarkRect(int nOrientation, const CRect& rectSheet, CSize sizeText)
{
    const int L = rectSheet.left, T = rectSheet.top, R = rectSheet.right, B = rectSheet.bottom;
    const int tw = sizeText.cx, th = sizeText.cy;
    CRect rect;
    if (nOrientation == 3)
    {
        // y grows upwards: the text starts at the top of its first character cell, half the
        // text back along the slope and half its height back across it from the centre. The
        // text is drawn from the rectangle's upper edge (top + th), as in the other orientations.
        const double c = std::cos(kDiagonal), s = std::sin(kDiagonal);
        const double x0 = (R + L) / 2 - (tw * 0.5) * c - (th * 0.5) * s;
        const double y0 = (T + B) / 2 - (tw * 0.5) * s + (th * 0.5) * c;
        rect.left = static_cast<int>(x0);
        rect.top = static_cast<int>(y0 - th);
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
