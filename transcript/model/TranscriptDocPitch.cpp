// Character pitch: characters per inch and per line, and the fixed advance of the fonts that
// paragraph styles use.
#include "model/TranscriptDoc.h"

#include <cmath>
#include <climits>

namespace {

// Hundredths of an inch of the line between the margins of the first page's style.
int LineHundredths(CTranscriptDoc& doc)
{
    int w = doc.GetPageWidth();
    if (doc.GetNumPageProps() > 0 && doc.GetNumPages() > 0)
    {
        const CTessPageProp p = doc.GetPageProp(0);
        w -= p.GetPageLeftMargin() + p.GetPageRightMargin();
    }
    return MulDiv(w, 10, 144);
}

}  // namespace

void CTranscriptDoc::SetUseCharPerLine(int b)
{
    m_bUseCharPerLine = b;
    if (b)
        m_bUseCharPerInch = 1;
}

void CTranscriptDoc::SetDefaultCPI(double dCPI, int bUpdateCPL)
{
    // The advance 1440 / cpi must be a length: zero, negative and absurd values keep the pitch.
    if (!std::isfinite(dCPI) || dCPI <= 0 || 1440.0 / dCPI > INT_MAX)
        return;
    const long nSpacing = static_cast<long>(1440.0 / dCPI);
    for (int i = 0; i < GetNumParaProps(); ++i)
    {
        CTessFont copy = m_Fonts[m_ParaProps[i].GetFontID()];
        copy.SetSpacing(nSpacing);
        m_ParaProps[i].SetFontID(AddFont(copy));
    }
    m_dDefaultCPI = dCPI;
    if (bUpdateCPL)
    {
        const int h = LineHundredths(*this);
        const double cpl = std::trunc(std::fabs(h * 0.01 * dCPI * 10) * 0.1 * 10);
        SetDefaultCPL(static_cast<float>(cpl) / 10.0f, 0);
    }
}

void CTranscriptDoc::SetDefaultCPL(double dCPL, int bUpdateCPI)
{
    if (!std::isfinite(dCPL) || dCPL <= 0)
        return;
    m_dDefaultCPL = dCPL;
    if (bUpdateCPI)
    {
        const int h = LineHundredths(*this);
        if (h > 0)
            SetDefaultCPI(std::fabs(dCPL / (h * 0.01) * 10) * 0.1, 0);
    }
}
