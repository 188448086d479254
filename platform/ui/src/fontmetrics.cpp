/*
 * Supplies the device context that fonts are measured with, through a replaceable process-wide
 * source, and measures a font's average character width on a given context. CFontMetricsDC borrows
 * a context from the current source when it is built and hands it back when it is destroyed, so
 * installing another source affects only guards built later. A null source means the screen source
 * again, which keeps the pointer from ever being null.
 */
#include "ui/fontmetrics.h"

#include "ui/frame.h"
#include "ui/wnd.h"

#include <QGuiApplication>
#include <QScreen>

#include <atomic>

namespace
{

// The main window's context; a measuring context of the screen when there is no main window.
class CScreenFontMetricsSource : public IFontMetricsSource
{
public:
    CDC* AcquireDC() override
    {
        if (CWnd* pMain = AfxGetMainWnd())
            if (CDC* pDC = pMain->GetDC())
                return pDC;
        int dpi = 96;
        CSize size(1920, 1080);
        if (QScreen* screen = QGuiApplication::primaryScreen())
        {
            // Rounded to the nearest whole number and kept at 1 or more: 95.6 becomes 96.
            dpi = std::max(1, static_cast<int>(screen->logicalDotsPerInch() + 0.5));
            size = CSize(screen->size().width(), screen->size().height());
        }
        auto* pDC = new CDC;
        pDC->CreateIC(dpi, dpi, size);
        return pDC;
    }
    void ReleaseDC(CDC* pDC) override
    {
        if (CWnd* pMain = AfxGetMainWnd())
            pMain->ReleaseDC(pDC);
        else
            delete pDC;
    }
};

CScreenFontMetricsSource g_screenSource;
std::atomic<IFontMetricsSource*> g_pSource{&g_screenSource};

}  // namespace

IFontMetricsSource* AfxGetFontMetricsSource()
{
    return g_pSource.load();
}

void AfxSetFontMetricsSource(IFontMetricsSource* pSource)
{
    g_pSource.store(pSource ? pSource : &g_screenSource);
}

// The guard keeps the source it borrowed from, so a source installed meanwhile does not get a
// foreign context back. m_pDC is made from m_pSource, so the class has to declare m_pSource first.
CFontMetricsDC::CFontMetricsDC() : m_pSource(AfxGetFontMetricsSource()), m_pDC(m_pSource->AcquireDC()) {}

CFontMetricsDC::~CFontMetricsDC()
{
    m_pSource->ReleaseDC(m_pDC);
}

int AfxGetAveCharWidth(CDC* pDC, const LOGFONT& lf)
{
    if (pDC == nullptr)
        return 0;
    CFont font;
    if (!font.CreateFontIndirect(&lf))
        return 0;
    CFont* pOld = pDC->SelectObject(&font);
    TEXTMETRIC tm{};
    const BOOL bOk = pDC->GetTextMetrics(&tm);
    // The old font goes back before the local font is destroyed at the end of the scope.
    pDC->SelectObject(pOld);
    return bOk ? static_cast<int>(tm.tmAveCharWidth) : 0;
}

CDC* CFixedFontMetricsSource::AcquireDC()
{
    ++m_nAcquired;
    return &m_dc;
}

void CFixedFontMetricsSource::ReleaseDC(CDC*)
{
    ++m_nReleased;
}
