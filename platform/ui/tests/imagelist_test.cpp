// Image lists drawn into a memory context: a strip split into images, the mask colour leaving
// the target as it was, and the whole image without ILD_TRANSPARENT.
#include "afxwin.h"

#include <gtest/gtest.h>

namespace {

// A strip of two 4 x 3 images: the first red with a grey mask column at x = 1, the second blue.
void MakeStrip(CBitmap& strip)
{
    std::vector<DWORD> bits(8 * 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 8; ++x)
            bits[y * 8 + x] = x < 4 ? (x == 1 ? 0xFFC0C0C0u : 0xFFFF0000u) : 0xFF0000FFu;
    strip.CreateBitmap(8, 3, 1, 32, bits.data());
}

TEST(ImageList, MaskedPixelsKeepTheTargetAndTheRestAreDrawn)
{
    CBitmap strip;
    MakeStrip(strip);
    CImageList list;
    EXPECT_EQ(list.Add(&strip, RGB(0xC0, 0xC0, 0xC0)), -1);  // not created yet
    ASSERT_TRUE(list.Create(4, 3, ILC_COLORDDB | ILC_MASK, 0, 0));
    ASSERT_EQ(list.Add(&strip, RGB(0xC0, 0xC0, 0xC0)), 0);
    EXPECT_EQ(list.GetImageCount(), 2);

    CDC screen;
    screen.AfxCreateScratch(1, 1);
    CDC mem;
    ASSERT_TRUE(mem.CreateCompatibleDC(&screen));
    CBitmap target;
    target.CreateCompatibleBitmap(&screen, 20, 10);
    mem.SelectObject(&target);
    const CRect all(0, 0, 20, 10);
    mem.FillSolidRect(&all, RGB(0, 200, 0));

    EXPECT_TRUE(list.Draw(&mem, 0, CPoint(2, 3), ILD_TRANSPARENT));
    EXPECT_EQ(mem.GetPixel(2, 3), RGB(255, 0, 0));
    EXPECT_EQ(mem.GetPixel(3, 4), RGB(0, 200, 0));  // the mask column
    EXPECT_EQ(mem.GetPixel(5, 5), RGB(255, 0, 0));
    EXPECT_EQ(mem.GetPixel(6, 3), RGB(0, 200, 0));  // beside the image
    EXPECT_EQ(mem.GetPixel(2, 6), RGB(0, 200, 0));  // below it

    EXPECT_TRUE(list.Draw(&mem, 0, CPoint(10, 0), ILD_NORMAL));
    EXPECT_EQ(mem.GetPixel(11, 1), RGB(0xC0, 0xC0, 0xC0));
    EXPECT_TRUE(list.Draw(&mem, 1, CPoint(10, 5), ILD_TRANSPARENT));
    EXPECT_EQ(mem.GetPixel(11, 6), RGB(0, 0, 255));

    EXPECT_FALSE(list.Draw(&mem, 2, CPoint(0, 0), ILD_TRANSPARENT));
    EXPECT_FALSE(list.Draw(nullptr, 0, CPoint(0, 0), ILD_TRANSPARENT));
}

TEST(ImageList, ABitmapSmallerThanAnImageAddsNothing)
{
    CBitmap strip;
    MakeStrip(strip);
    CImageList list;
    ASSERT_TRUE(list.Create(10, 3, ILC_COLORDDB | ILC_MASK, 0, 0));
    EXPECT_EQ(list.Add(&strip, RGB(0xC0, 0xC0, 0xC0)), -1);
    EXPECT_EQ(list.GetImageCount(), 0);
    EXPECT_FALSE(list.Create(0, 3, ILC_MASK, 0, 0));
}

}  // namespace
