// The user watermark: a line of grey text behind every printed sheet, at the top, middle or
// bottom third or diagonally across it; its settings and the settings dialog.
#include "TranscriptView.h"
#include "print/Watermark.h"

#include "afx/profile.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr const char* kWatermarkSection = "User Watermark";
}  // namespace

// The numbers are stored as the list positions chosen in the settings dialog, so the order of its
// lists is part of the stored format.
void CTranscriptView::SaveUserWatermarkSettings()
{
    CAppProfile* pProfile = AfxGetAppProfile();
    pProfile->WriteProfileInt(kWatermarkSection, "Print User Watermark", m_bPrintWatermark);
    pProfile->WriteProfileString(kWatermarkSection, "Text", m_strWatermarkText);
    pProfile->WriteProfileInt(kWatermarkSection, "Size", m_nWatermarkSize);
    pProfile->WriteProfileInt(kWatermarkSection, "Shade", m_nWatermarkShade);
    pProfile->WriteProfileInt(kWatermarkSection, "Orientation", m_nWatermarkOrientation);
}

void CTranscriptView::PrintWatermark(CDC* pDC, CDC* pAttribDC)
{
    if (GetDocument() && m_bPrintWatermark && !m_strWatermarkText.IsEmpty())
        PrintUserWatermark(pDC, pAttribDC);
}

// The font has to be selected before GetUserWatermarkRect, which measures the text in whatever
// font pDC holds. The old font goes back before DeleteObject, because GDI does not delete a font
// that is still selected into a device context.
void CTranscriptView::PrintUserWatermark(CDC* pDC, CDC* pAttribDC)
{
    CFont font;
    if (!CreateUserWatermarkFont(pDC, font))
        return;
    CFont* pOldFont = pDC->SelectObject(&font);
    CRect rect = GetUserWatermarkRect(pDC, pAttribDC);
    const COLORREF crOld = pDC->SetTextColor(TessWatermarkGrey(m_nWatermarkShade));
    // The rectangle has the size of the unturned text, so diagonal text runs outside it and would
    // be cut off without DT_NOCLIP.
    pDC->DrawText(m_strWatermarkText, &rect, DT_SINGLELINE | DT_NOCLIP);
    pDC->SetTextColor(crOld);
    pDC->SelectObject(pOldFont);
    font.DeleteObject();
}

namespace {
// The part of the printable area centred on the paper (logical units, y upwards, from the
// printable area's corner): the whole area when its margins are even.
CRect WatermarkSheet(CDC* pDC)
{
    CSize area(pDC->GetDeviceCaps(HORZRES), pDC->GetDeviceCaps(VERTRES));
    CSize paper(pDC->GetDeviceCaps(PHYSICALWIDTH), pDC->GetDeviceCaps(PHYSICALHEIGHT));
    CSize offset(pDC->GetDeviceCaps(PHYSICALOFFSETX), pDC->GetDeviceCaps(PHYSICALOFFSETY));
    pDC->DPtoLP(&area);
    pDC->DPtoLP(&paper);
    pDC->DPtoLP(&offset);
    const int W = std::abs(area.cx), H = std::abs(area.cy);
    const auto centre = [](int nPaper, int nOffset, int nArea) {
        return nPaper > 0 ? std::clamp(std::abs(nPaper) / 2 - std::abs(nOffset), 0, nArea) : nArea / 2;
    };
    // With a printable width of 4800, paper of 5100 and an offset of 100, cx is 2550 - 100 = 2450
    // and hw is min(2450, 2350) = 2350, so the sheet runs from 100 to 4800. A device that reports
    // no paper size gets the middle of its printable area.
    const int cx = centre(paper.cx, offset.cx, W), cy = centre(paper.cy, offset.cy, H);
    const int hw = std::min(cx, W - cx), hh = std::min(cy, H - cy);
    if (2 * hw == W && 2 * hh == H)
        return CRect(0, 0, W, -H);
    return CRect(cx - hw, -(cy - hh), cx + hw, -(cy + hh));
}
}  // namespace

int CTranscriptView::CreateUserWatermarkFont(CDC* pDC, CFont& font)
{
    CSize size(pDC->GetDeviceCaps(HORZRES), 0);
    pDC->DPtoLP(&size);
    LOGFONT lf = TessWatermarkLogFont(m_nWatermarkSize, m_nWatermarkOrientation, std::abs(size.cx));
    const CRect sheet = WatermarkSheet(pDC);
    // The sheet's height is negative here, as its bottom is -H; the fitting works with absolute
    // values.
    lf = TessWatermarkFittedFont(pDC, m_strWatermarkText, lf, m_nWatermarkOrientation,
                                 CSize(sheet.Width(), sheet.Height()));
    return font.CreateFontIndirect(&lf);
}

CRect CTranscriptView::GetUserWatermarkRect(CDC* pDC, CDC* pAttribDC)
{
    // Needs the watermark font already selected into pDC.
    const CSize text = pDC->GetTextExtent(m_strWatermarkText);
    return TessWatermarkRect(m_nWatermarkOrientation, WatermarkSheet(pAttribDC), text);
}
