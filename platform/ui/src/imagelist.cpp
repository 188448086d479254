/*
 * Holds equal-sized images cut from wider bitmaps and draws one at a time. Create sets the cell
 * size and flags and must come before Add, which slices a bitmap into entries. Each entry keeps a
 * full copy and, under ILC_MASK, also a picture and mask pair made from the key colour. Draw
 * combines that pair for transparent drawing and otherwise copies the full image.
 */
#include "ui/imagelist.h"

IMPLEMENT_DYNAMIC(CImageList, CObject)

namespace {

std::unique_ptr<CBitmap> BitmapOf(const QImage& image)
{
    // In this format a row is exactly four bytes per pixel with no padding, the layout
    // CreateBitmap reads at 32 bits.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    auto bitmap = std::make_unique<CBitmap>();
    bitmap->CreateBitmap(rgb.width(), rgb.height(), 1, 32, rgb.constBits());
    return bitmap;
}

}  // namespace

CImageList::CImageList() = default;
CImageList::~CImageList() = default;

// The last two arguments are ignored. A second call drops the images held; a bad size leaves the
// list untouched.
BOOL CImageList::Create(int cx, int cy, UINT nFlags, int, int)
{
    if (cx <= 0 || cy <= 0)
        return FALSE;
    m_images.clear();
    m_size = CSize(cx, cy);
    m_nFlags = nFlags;
    m_bCreated = TRUE;
    return TRUE;
}

BOOL CImageList::DeleteImageList()
{
    const BOOL had = m_bCreated;
    m_images.clear();
    m_bCreated = FALSE;
    return had;
}

int CImageList::Add(CBitmap* pbmImage, COLORREF crMask)
{
    if (!m_bCreated || pbmImage == nullptr || pbmImage->GetImage().isNull())
        return -1;
    const QImage source = pbmImage->GetImage().convertToFormat(QImage::Format_RGB32);
    if (source.height() < m_size.cy || source.width() < m_size.cx)
        return -1;
    // COLORREF keeps red in its low byte and QRgb keeps blue there, so the key is repacked before
    // comparing.
    const QRgb key = qRgb(GetRValue(crMask), GetGValue(crMask), GetBValue(crMask));
    const bool masked = (m_nFlags & ILC_MASK) != 0;
    const int first = GetImageCount();
    // Only whole cells are taken: a 50 pixel wide source with 16 pixel cells gives images at 0, 16
    // and 32, and the last two columns are dropped.
    for (int left = 0; left + m_size.cx <= source.width(); left += m_size.cx) {
        Entry e;
        QImage image = source.copy(left, 0, m_size.cx, m_size.cy);
        // Taken before the loop below blackens the key pixels in image.
        e.full = BitmapOf(image);
        if (masked) {
            QImage mask(m_size.cx, m_size.cy, QImage::Format_RGB32);
            for (int y = 0; y < m_size.cy; ++y) {
                auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
                auto* bits = reinterpret_cast<QRgb*>(mask.scanLine(y));
                for (int x = 0; x < m_size.cx; ++x) {
                    const bool clear = (row[x] & 0xFFFFFFu) == (key & 0xFFFFFFu);
                    bits[x] = clear ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
                    if (clear)
                        row[x] = qRgb(0, 0, 0);
                }
            }
            e.image = BitmapOf(image);
            e.mask = BitmapOf(mask);
        }
        m_images.push_back(std::move(e));
    }
    return GetImageCount() > first ? first : -1;
}

BOOL CImageList::Draw(CDC* pDC, int nImage, POINT pt, UINT nStyle)
{
    if (pDC == nullptr || nImage < 0 || nImage >= GetImageCount())
        return FALSE;
    Entry& e = m_images[static_cast<size_t>(nImage)];
    CDC mem;
    mem.CreateCompatibleDC(pDC);
    BOOL ok = TRUE;
    if ((nStyle & ILD_TRANSPARENT) && e.mask) {
        // The target keeps its pixels under the mask's white and turns black under its black;
        // the image, black where masked, then fills those.
        CBitmap* old = mem.SelectObject(e.mask.get());
        // A target pixel 0x336699 stays as it is under white and becomes 0 under black, ready for
        // the OR that follows.
        ok = pDC->BitBlt(pt.x, pt.y, m_size.cx, m_size.cy, &mem, 0, 0, SRCAND);
        mem.SelectObject(e.image.get());
        ok = pDC->BitBlt(pt.x, pt.y, m_size.cx, m_size.cy, &mem, 0, 0, SRCPAINT) && ok;
        // Puts the old bitmap back before mem is destroyed, so the entry's bitmap is not left
        // selected in it.
        mem.SelectObject(old);
    } else {
        CBitmap* old = mem.SelectObject(e.full.get());
        ok = pDC->BitBlt(pt.x, pt.y, m_size.cx, m_size.cy, &mem, 0, 0, SRCCOPY);
        mem.SelectObject(old);
    }
    return ok;
}
