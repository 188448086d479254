/*
 * Checks average character widths measured through a device context taken from a replaceable font
 * metrics source. The first test installs a fixed source, which gives exact widths and counts
 * acquired and released contexts. The second measures real fonts through the source already in
 * place, so its widths are checked by range and proportion.
 */
#include "afxwin.h"
#include "ui/fontmetrics.h"

#include <gtest/gtest.h>

namespace
{

LOGFONT Font(LONG height, LONG width, LPCTSTR face)
{
    LOGFONT lf{};
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfWeight = FW_NORMAL;
    lf.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
    AfxSetLogFontFaceName(lf, face);
    return lf;
}

}  // namespace

TEST(FontMetrics, FixedSourceMeasuresHalfTheEmAndCountsDevices)
{
    CFixedFontMetricsSource fixed;
    {
        // Declared before the DC, so destroyed after it: the DC goes back while the fixed source
        // is still installed.
        CFontMetricsSourceScope scope(&fixed);
        CFontMetricsDC dc;
        ASSERT_NE(dc.Get(), nullptr);
        const struct
        {
            LONG height, width;
            int ave;
        } cases[] = {
            {-240, 0, 120},  // a twelve-point font in twips
            {-200, 0, 100},
            {240, 0, 120},   // cell height
            {-240, 144, 144},  // the font's own width
        };
        for (const auto& c : cases)
            EXPECT_EQ(AfxGetAveCharWidth(dc.Get(), Font(c.height, c.width, "Courier New")), c.ave) << c.height;
        // The font is selected for the measurement only.
        EXPECT_EQ(dc.Get()->GetCurrentFont(), nullptr);
        EXPECT_EQ(fixed.m_nAcquired, 1);
        EXPECT_EQ(fixed.m_nReleased, 0);
    }
    EXPECT_EQ(fixed.m_nReleased, 1);
    EXPECT_NE(AfxGetFontMetricsSource(), &fixed);
}

TEST(FontMetrics, ScreenSourceMeasuresRealFonts)
{
    CFontMetricsDC dc;
    ASSERT_NE(dc.Get(), nullptr);
    const int small = AfxGetAveCharWidth(dc.Get(), Font(-240, 0, "Courier New"));
    const int large = AfxGetAveCharWidth(dc.Get(), Font(-480, 0, "Courier New"));
    EXPECT_GT(small, 60);
    EXPECT_LT(small, 240);
    // Twice the height gives twice the width, within 4 units for rounding.
    EXPECT_NEAR(large, 2 * small, 4);
    EXPECT_EQ(AfxGetAveCharWidth(nullptr, Font(-240, 0, "Courier New")), 0);
}
