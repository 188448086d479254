#pragma once
// Image lists: images of one size, each with an optional mask made from one colour, drawn
// transparently through a device context.
#include "ui/dc.h"

#include <memory>
#include <vector>

constexpr UINT ILC_MASK = 0x0001;
constexpr UINT ILC_COLOR = 0x0000;
constexpr UINT ILC_COLORDDB = 0x00FE;
constexpr UINT ILC_COLOR24 = 0x0018;
constexpr UINT ILC_COLOR32 = 0x0020;

constexpr UINT ILD_NORMAL = 0x0000;
constexpr UINT ILD_TRANSPARENT = 0x0001;

class CImageList : public CObject
{
    DECLARE_DYNAMIC(CImageList)
public:
    CImageList();
    ~CImageList() override;
    CImageList(const CImageList&) = delete;
    CImageList& operator=(const CImageList&) = delete;

    // An empty list of cx x cy images; ILC_MASK gives each image a mask.
    BOOL Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow);
    BOOL DeleteImageList();
    BOOL IsCreated() const { return m_bCreated; }
    // Splits the bitmap into images of the list's width, left to right; with a mask, pixels of
    // crMask become transparent. The index of the first image added, -1 on failure.
    int Add(CBitmap* pbmImage, COLORREF crMask);
    int GetImageCount() const { return static_cast<int>(m_images.size()); }
    CSize GetImageSize() const { return m_size; }
    // ILD_TRANSPARENT leaves the masked pixels of the target as they are; ILD_NORMAL draws
    // the whole image.
    BOOL Draw(CDC* pDC, int nImage, POINT pt, UINT nStyle);

private:
    struct Entry
    {
        std::unique_ptr<CBitmap> image;  // masked pixels black when there is a mask
        std::unique_ptr<CBitmap> full;   // the image as added
        std::unique_ptr<CBitmap> mask;   // white where transparent, black elsewhere
    };
    BOOL m_bCreated = FALSE;
    UINT m_nFlags = 0;
    CSize m_size;
    std::vector<Entry> m_images;
};
