// The user watermark: a line of grey text behind every printed sheet, at the top, middle or
// bottom third or diagonally across it; its settings and the settings dialog.
#include "TranscriptView.h"
#include "print/Watermark.h"

#include "afx/profile.h"

#include <cmath>

namespace {
constexpr const char* kWatermarkSection = "User Watermark";
}  // namespace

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

void CTranscriptView::PrintUserWatermark(CDC* pDC, CDC* pAttribDC)
{
    CFont font;
    if (!CreateUserWatermarkFont(pDC, font))
        return;
    CFont* pOldFont = pDC->SelectObject(&font);
    CRect rect = GetUserWatermarkRect(pDC, pAttribDC);
    const COLORREF crOld = pDC->SetTextColor(TessWatermarkGrey(m_nWatermarkShade));
    pDC->DrawText(m_strWatermarkText, &rect, DT_SINGLELINE | DT_NOCLIP);
    pDC->SetTextColor(crOld);
    pDC->SelectObject(pOldFont);
    font.DeleteObject();
}

int CTranscriptView::CreateUserWatermarkFont(CDC* pDC, CFont& font)
{
    CSize size(pDC->GetDeviceCaps(HORZRES), 0);
    pDC->DPtoLP(&size);
    LOGFONT lf = TessWatermarkLogFont(m_nWatermarkSize, m_nWatermarkOrientation, std::abs(size.cx));
    return font.CreateFontIndirect(&lf);
}

CRect CTranscriptView::GetUserWatermarkRect(CDC* pDC, CDC* pAttribDC)
{
    CSize area(pAttribDC->GetDeviceCaps(HORZRES), pAttribDC->GetDeviceCaps(VERTRES));
    pAttribDC->DPtoLP(&area);
    const CSize text = pDC->GetTextExtent(m_strWatermarkText);
    const int W = std::abs(area.cx);
    const int H = std::abs(area.cy);
    return TessWatermarkRect(m_nWatermarkOrientation, CRect(0, 0, W, -H), text);
}
