#pragma once
// Font measurement for conversions of styled text into fixed-width columns: the device such a
// conversion measures fonts on for the whole of its run, and the average character width of a
// logical font on a device. The device comes from a replaceable source: the main window's screen
// context, or one a test installs (CFixedFontMetricsSource measures with fixed metrics).
#include "ui/dc.h"

class IFontMetricsSource
{
public:
    virtual ~IFontMetricsSource() = default;
    // A context to measure on, handed back to ReleaseDC when the conversion ends; never null.
    virtual CDC* AcquireDC() = 0;
    virtual void ReleaseDC(CDC* pDC) = 0;
};

// The installed source (the screen unless replaced); the caller keeps ownership.
IFontMetricsSource* AfxGetFontMetricsSource();
// nullptr puts the screen source back.
void AfxSetFontMetricsSource(IFontMetricsSource* pSource);

class CFontMetricsSourceScope
{
public:
    explicit CFontMetricsSourceScope(IFontMetricsSource* pSource) : m_prev(AfxGetFontMetricsSource())
    {
        AfxSetFontMetricsSource(pSource);
    }
    ~CFontMetricsSourceScope() { AfxSetFontMetricsSource(m_prev); }
    CFontMetricsSourceScope(const CFontMetricsSourceScope&) = delete;
    CFontMetricsSourceScope& operator=(const CFontMetricsSourceScope&) = delete;

private:
    IFontMetricsSource* m_prev;
};

// Holds a device of the installed source from construction to destruction.
class CFontMetricsDC
{
public:
    CFontMetricsDC();
    ~CFontMetricsDC();
    CFontMetricsDC(const CFontMetricsDC&) = delete;
    CFontMetricsDC& operator=(const CFontMetricsDC&) = delete;
    CDC* Get() const { return m_pDC; }

private:
    IFontMetricsSource* m_pSource;
    CDC* m_pDC;
};

// The average character width (tmAveCharWidth) that pDC reports for a font created from lf as
// it stands, its height taken in the context's logical units; the font is selected for the
// measurement only. 0 when it cannot be measured.
int AfxGetAveCharWidth(CDC* pDC, const LOGFONT& lf);

// Fixed metrics: one recording context of 96 dots per inch in MM_TEXT, on which every character
// is half the font's em height wide (or the font's own width when it has one). Counts the
// devices handed out and handed back.
class CFixedFontMetricsSource : public IFontMetricsSource
{
public:
    CDC* AcquireDC() override;
    void ReleaseDC(CDC* pDC) override;
    int m_nAcquired = 0;
    int m_nReleased = 0;

private:
    CRecordingDC m_dc;
};
