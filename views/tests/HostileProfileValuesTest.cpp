// Settings far outside what the dialogs write (a hand-edited or damaged profile): the reduced
// cells, the watermark and the line measure stay inside the sheet and the int range.
#include "TranscriptView.h"
#include "print/Watermark.h"

#include "ViewFixture.h"
#include "afx/profile.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// Points the profile at names of the tests' own before anything is written, and removes the values
// again at the end, so extreme settings do not reach the tests that follow.
struct ProfileScope
{
    ProfileScope()
    {
        AfxGetAppProfile()->SetAppName("Pageloom Tests");
        AfxGetAppProfile()->SetRegistryKey("Veltrane");
    }
    ~ProfileScope()
    {
        CAppProfile* p = AfxGetAppProfile();
        // A null value deletes the entry, so later readers get their defaults and not an empty
        // string.
        for (const char* key : {"Reduced Left Margin", "Reduced Right Margin", "Reduced Top Margin",
                                "Reduced Bottom Margin", "Reduced Gutter"})
            p->WriteProfileString("Tessaly", key, nullptr);
        for (const char* key : {"Size", "Shade", "Orientation"})
            p->WriteProfileString("User Watermark", key, nullptr);
    }
};

// Letter paper in twips: 8.5 x 1440 = 12240 by 11 x 1440 = 15840. In MM_TWIPS y grows upwards, so
// positions down the sheet are negative.
class CPrinterDC : public CRecordingDC
{
public:
    CPrinterDC() : CRecordingDC(1440, CSize(12240, 15840))
    {
        SetPrinting(TRUE);
        SetMapMode(MM_TWIPS);
    }
};

}  // namespace

TEST(HostileProfileValues, ExtremeMarginsGiveCellsInsideTheSheet)
{
    ProfileScope scope;
    CViewDoc doc;
    SetViewPages(doc, {{"line"}});
    CTestView view(&doc);
    view.m_nPrintKind = 1;
    CPrinterDC dc;
    // Adding just two margins of 2000000000 gives 4000000000, past INT_MAX, so sums of raw values
    // would wrap.
    for (const int v : {INT_MAX, INT_MIN, -1, 2000000000})
    {
        SCOPED_TRACE(v);
        for (const char* key : {"Reduced Left Margin", "Reduced Right Margin", "Reduced Top Margin",
                                "Reduced Bottom Margin", "Reduced Gutter"})
            AfxGetAppProfile()->WriteProfileInt("Tessaly", key, v);
        for (int cell = 1; cell <= 4; ++cell)
        {
            CRect rect;
            CSize size;
            int l = 0, r = 0;
            view.GetReducedPageDimensions(&dc, cell, 1, rect, size, l, r);
            // Never turned inside out, never outside the printable area.
            EXPECT_LE(rect.left, rect.right) << cell;
            // Top is the larger value here, as y falls from 0 to -15840 down the sheet.
            EXPECT_GE(rect.top, rect.bottom) << cell;
            EXPECT_GE(rect.left, 0);
            EXPECT_LE(rect.right, 12240);
            EXPECT_LE(rect.top, 0);
            EXPECT_GE(rect.bottom, -15840);
        }
    }
}

TEST(HostileProfileValues, WatermarkSettingsOutsideTheListsFallBackToTheDefaults)
{
    ProfileScope scope;
    // Written before the view is built, since its members are checked straight after construction.
    for (const char* key : {"Size", "Shade", "Orientation"})
        AfxGetAppProfile()->WriteProfileInt("User Watermark", key, INT_MAX);
    CViewDoc doc;
    CTestView view(&doc);
    EXPECT_EQ(view.m_nWatermarkSize, 2);
    EXPECT_EQ(view.m_nWatermarkShade, 2);
    EXPECT_EQ(view.m_nWatermarkOrientation, 3);
    // The font computation itself holds for any size and width.
    for (const int size : {INT_MAX, INT_MIN, -1, 4})
        for (const int width : {INT_MAX, INT_MIN, 11520})
        {
            const LOGFONT lf = TessWatermarkLogFont(size, 3, width);
            EXPECT_GE(lf.lfHeight, 0);
            // Divides before multiplying, because INT_MAX * 5 would itself overflow; the bound
            // comes to 536870915.
            EXPECT_LE(lf.lfHeight, INT_MAX / 20 * 5 + 5);
        }
}

TEST(HostileProfileValues, LineMeasureAtAnExtremeZoomStaysInTheIntRange)
{
    CViewDoc doc;
    doc.m_bUseCharPerInch = 0;
    SetViewPages(doc, {{"a>b>c>d" + std::string(200, 'x')}});
    CTestView view(&doc);
    CViewDC dc(view);
    for (const int zoom : {INT_MAX, 100000000, -100000000})
    {
        view.m_nZoom = zoom;
        const int x = view.GetScaledExtentLength(&dc, CDocPosition(0, 0, 0), -1, 0);
        // A negative zoom only has to return; the sign of its result is not checked.
        if (zoom > 0) {
            EXPECT_GT(x, 0) << zoom;  // saturated, not wrapped round to a negative width
        }
    }
    doc.m_bUseCharPerInch = 1;
    // The same measure again with the characters-per-inch setting on, which must also stay
    // positive.
    view.m_nZoom = INT_MAX;
    EXPECT_GT(view.GetScaledExtentLength(&dc, CDocPosition(0, 0, 0), -1, 0), 0);
}
