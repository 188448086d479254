/*
 * Emulates a GDI device context on top of QPainter. The drawing methods take logical coordinates,
 * map them to device pixels with the origins and extents in m_state, record a CDrawOp, and paint
 * only if there is a painter, after ApplyState has copied m_state to it. The painter is handed in,
 * or opened on a selected bitmap, a scratch image or an attached device; EndPainter deletes it
 * only if the context owns it. Selected fonts, pens and brushes are held by pointer, so they must
 * outlive their selection.
 */
#include "ui/dc.h"
#include "printdevice.h"
#include "ui/text.h"

#include <QFontMetrics>
#include <QRawFont>
#include <QPaintDevice>
#include <QPainter>

#include <cmath>
#include <cstring>
#include <utility>

namespace {

// Computes a * b / c in 64 bits, rounded to nearest with halves away from zero. The sign is taken
// off first so that negative coordinates round like positive ones: 7 * 1 / 2 gives 4 and -7 * 1 /
// 2 gives -4. A zero divisor gives 0.
int MulDivRound(long long a, long long b, long long c)
{
    if (c == 0)
        return 0;
    long long n = a * b;
    const bool neg = (n < 0) != (c < 0);
    n = n < 0 ? -n : n;
    const long long d = c < 0 ? -c : c;
    const long long q = (n + d / 2) / d;
    return static_cast<int>(neg ? -q : q);
}

QColor QtColor(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

COLORREF FromQtColor(QRgb c)
{
    return RGB(static_cast<BYTE>(qRed(c)), static_cast<BYTE>(qGreen(c)), static_cast<BYTE>(qBlue(c)));
}

// Default font of a fresh context: 13 device pixels of the default family.
LOGFONT DefaultDeviceFont()
{
    LOGFONT lf{};
    lf.lfHeight = -13;
    lf.lfWeight = FW_NORMAL;
    return lf;
}

// Maps the raster operations that combine source and destination bits to Qt's modes; SRCCOPY and
// codes not listed here replace the destination.
QPainter::CompositionMode ModeOf(DWORD rop)
{
    switch (rop) {
    case SRCAND: return QPainter::RasterOp_SourceAndDestination;
    case SRCPAINT: return QPainter::RasterOp_SourceOrDestination;
    case SRCINVERT: return QPainter::RasterOp_SourceXorDestination;
    default: return QPainter::CompositionMode_Source;
    }
}

}  // namespace

IMPLEMENT_DYNAMIC(CGdiObject, CObject)
IMPLEMENT_DYNAMIC(CPen, CGdiObject)
IMPLEMENT_DYNAMIC(CBrush, CGdiObject)
IMPLEMENT_DYNAMIC(CFont, CGdiObject)
IMPLEMENT_DYNAMIC(CBitmap, CGdiObject)
IMPLEMENT_DYNAMIC(CDC, CObject)

BOOL CGdiObject::DeleteObject()
{
    // Returns whether there was an object to delete, so a second call gives FALSE. Only the flag
    // changes here; a context that still points to the object keeps its pointer.
    const BOOL was = m_bCreated;
    m_bCreated = FALSE;
    return was;
}

BOOL CPen::CreatePen(int nPenStyle, int nWidth, COLORREF crColor)
{
    m_nStyle = nPenStyle;
    // Width 0 is kept as it is; ApplyState widens it to one device pixel when the pen is used.
    m_nWidth = std::max(0, nWidth);
    m_color = crColor;
    m_bCreated = TRUE;
    return TRUE;
}

BOOL CBrush::CreateSolidBrush(COLORREF crColor)
{
    m_style = BS_SOLID;
    m_color = crColor;
    m_bCreated = TRUE;
    return TRUE;
}

BOOL CBrush::CreateHatchBrush(int nIndex, COLORREF crColor)
{
    m_style = BS_HATCHED;
    m_hatch = nIndex;
    m_color = crColor;
    m_bCreated = TRUE;
    return TRUE;
}

BOOL CBrush::CreatePatternBrush(CBitmap* pBitmap)
{
    // The pattern is taken over as a QImage value, so the brush goes on working after the bitmap
    // is deleted or drawn on.
    if (pBitmap == nullptr || pBitmap->GetImage().isNull())
        return FALSE;
    m_style = BS_PATTERN;
    m_pattern = pBitmap->GetImage();
    m_bCreated = TRUE;
    return TRUE;
}

BOOL CBrush::CreateStockObject(int nIndex)
{
    switch (nIndex) {
    case WHITE_BRUSH: return CreateSolidBrush(RGB(255, 255, 255));
    case LTGRAY_BRUSH: return CreateSolidBrush(RGB(192, 192, 192));
    case GRAY_BRUSH: return CreateSolidBrush(RGB(128, 128, 128));
    case DKGRAY_BRUSH: return CreateSolidBrush(RGB(64, 64, 64));
    case BLACK_BRUSH: return CreateSolidBrush(RGB(0, 0, 0));
    case NULL_BRUSH:
        m_style = BS_NULL;
        m_bCreated = TRUE;
        return TRUE;
    default: return FALSE;
    }
}

BOOL CFont::CreateFontIndirect(const LOGFONT* lpLogFont)
{
    if (lpLogFont == nullptr)
        return FALSE;
    m_lf = *lpLogFont;
    m_bCreated = TRUE;
    return TRUE;
}

BOOL CFont::CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight, BYTE bItalic,
                       BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet, BYTE nOutPrecision, BYTE nClipPrecision,
                       BYTE nQuality, BYTE nPitchAndFamily, LPCTSTR lpszFacename)
{
    // Packs the arguments into a LOGFONT. Nothing is looked up here: the Qt font is made only when
    // a context measures or draws with it.
    LOGFONT lf{};
    lf.lfHeight = nHeight;
    lf.lfWidth = nWidth;
    lf.lfEscapement = nEscapement;
    lf.lfOrientation = nOrientation;
    lf.lfWeight = nWeight;
    lf.lfItalic = bItalic;
    lf.lfUnderline = bUnderline;
    lf.lfStrikeOut = cStrikeOut;
    lf.lfCharSet = nCharSet;
    lf.lfOutPrecision = nOutPrecision;
    lf.lfClipPrecision = nClipPrecision;
    lf.lfQuality = nQuality;
    lf.lfPitchAndFamily = nPitchAndFamily;
    AfxSetLogFontFaceName(lf, lpszFacename);
    return CreateFontIndirect(&lf);
}

BOOL CFont::CreatePointFont(int nPointSize, LPCTSTR lpszFaceName, CDC* pDC)
{
    LOGFONT lf{};
    lf.lfCharSet = DEFAULT_CHARSET;
    // For the moment lfHeight carries tenths of a point, not a height; CreatePointFontIndirect
    // expects that and converts it.
    lf.lfHeight = nPointSize;
    lf.lfWeight = FW_NORMAL;
    AfxSetLogFontFaceName(lf, lpszFaceName);
    return CreatePointFontIndirect(&lf, pDC);
}

BOOL CFont::CreatePointFontIndirect(const LOGFONT* lpLogFont, CDC* pDC)
{
    if (lpLogFont == nullptr)
        return FALSE;
    LOGFONT lf = *lpLogFont;
    // lfHeight holds tenths of a point: to device pixels, then to the context's logical units.
    const int dpi = pDC ? pDC->GetDeviceCaps(LOGPIXELSY) : 96;
    // A point is 1/72 inch and the size is in tenths, hence 720: 120 (12 points) at 96 dpi gives
    // 120 * 96 / 720 = 16 pixels.
    POINT pt{0, MulDivRound(lf.lfHeight, dpi, 720)};
    POINT origin{0, 0};
    if (pDC) {
        // DPtoLP also applies the origins, which must not affect a height. Converting the zero
        // point as well and subtracting it leaves the pure scale.
        pDC->DPtoLP(&pt);
        pDC->DPtoLP(&origin);
    }
    // The absolute value is for mapping modes whose y axis points up. The negative sign asks for a
    // character height rather than a cell height, as LOGFONT defines it.
    lf.lfHeight = -std::abs(pt.y - origin.y);
    return CreateFontIndirect(&lf);
}

BOOL CFont::CreateStockObject(int nIndex)
{
    // Stock fonts start from the default 13-pixel font; an index without a case of its own gets
    // just that, so this call does not fail on an unknown index.
    LOGFONT lf = DefaultDeviceFont();
    switch (nIndex) {
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
    case SYSTEM_FIXED_FONT:
        lf.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
        AfxSetLogFontFaceName(lf, "Monospace");
        break;
    case SYSTEM_FONT:
        lf.lfWeight = FW_BOLD;
        break;
    default:
        break;
    }
    return CreateFontIndirect(&lf);
}

int CFont::GetLogFont(LOGFONT* pLogFont) const
{
    if (pLogFont == nullptr || !m_bCreated)
        return 0;
    *pLogFont = m_lf;
    return static_cast<int>(sizeof(LOGFONT));
}

BOOL CBitmap::CreateCompatibleBitmap(CDC*, int nWidth, int nHeight)
{
    // Sizes below 1 become 1, because a QImage without pixels is null and no painter could be
    // opened on it. The source context is not looked at: the format is 32-bit RGB whatever the
    // device.
    m_image = QImage(std::max(1, nWidth), std::max(1, nHeight), QImage::Format_RGB32);
    m_image.fill(Qt::black);
    m_bCreated = TRUE;
    return TRUE;
}

BOOL CBitmap::CreateBitmap(int nWidth, int nHeight, UINT, UINT nBitcount, const void* lpBits)
{
    // Starts from a black 32-bit image of the asked size, which is also the result when lpBits is
    // null.
    CreateCompatibleBitmap(nullptr, nWidth, nHeight);
    if (lpBits != nullptr && nBitcount == 1) {
        // Monochrome rows padded to 16 bits; a set bit is white.
        const auto* p = static_cast<const BYTE*>(lpBits);
        // Bytes in one source row: 17 pixels need two 16-bit words, ((17 + 15) / 16) * 2 = 4
        // bytes.
        const int stride = ((nWidth + 15) / 16) * 2;
        for (int y = 0; y < nHeight; ++y)
            for (int x = 0; x < nWidth; ++x) {
                // The leftmost pixel is the highest bit of its byte: x = 10 is in byte 1, shifted
                // right by 7 - 2 = 5.
                const bool on = (p[y * stride + x / 8] >> (7 - x % 8)) & 1;
                m_image.setPixel(x, y, on ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
            }
    } else if (lpBits != nullptr && nBitcount == 32) {
        // One copy covers all rows because Format_RGB32 takes 4 bytes a pixel and so has no
        // padding between rows. lpBits must hold nWidth * nHeight * 4 bytes.
        std::memcpy(m_image.bits(), lpBits, static_cast<size_t>(nWidth) * nHeight * 4);
    }
    return TRUE;
}

int CBitmap::GetBitmap(BITMAP* p)
{
    if (p == nullptr || m_image.isNull())
        return 0;
    p->bmType = 0;
    p->bmWidth = m_image.width();
    p->bmHeight = m_image.height();
    p->bmWidthBytes = static_cast<LONG>(m_image.bytesPerLine());
    p->bmPlanes = 1;
    p->bmBitsPixel = 32;
    // The caller gets a pointer into the image's own memory, not a copy. It is valid only while
    // this bitmap keeps that image, so not after DeleteObject or another create call.
    p->bmBits = m_image.bits();
    return static_cast<int>(sizeof(BITMAP));
}

CBitmap::~CBitmap()
{
    // A context may still have a painter open on this image. It has to end before the image is
    // destroyed, since a QPainter must not outlive its device.
    if (m_pSelectedInto)
        m_pSelectedInto->AfxReleaseBitmap(this);
}

BOOL CBitmap::DeleteObject()
{
    // Released before the image is dropped, for the same reason as in the destructor. The context
    // then falls back to its default bitmap.
    if (m_pSelectedInto)
        m_pSelectedInto->AfxReleaseBitmap(this);
    m_image = QImage();
    return CGdiObject::DeleteObject();
}

// ---- CDC ------------------------------------------------------------------------------------

CDC::CDC() = default;

CDC::CDC(QPainter* pPainter) : m_pPainter(pPainter)
{
    // The painter stays the caller's; only its resolution is read, for the mapping modes and
    // GetDeviceCaps.
    if (pPainter && pPainter->device()) {
        m_nResX = pPainter->device()->logicalDpiX();
        m_nResY = pPainter->device()->logicalDpiY();
    }
}

CDC::~CDC()
{
    // The page's painter is not this context's to delete. Clearing the pointer first makes
    // EndPainter leave it alone, and clearing pPageDC keeps the printer from pointing to a dead
    // context.
    if (m_printer && m_printer->pPageDC == this) {
        m_printer->pPageDC = nullptr;
        m_pPainter = nullptr;
    }
    EndPainter();
    // The bitmap may live longer than the context, so its back pointer is cleared. This also
    // matters for m_defaultBitmap, which is destroyed after this body and would otherwise call
    // back into the context.
    if (m_pBitmap)
        m_pBitmap->m_pSelectedInto = nullptr;
}

void CDC::AfxReleaseBitmap(CBitmap* pBitmap)
{
    // Called by a bitmap that is about to lose its image. The painter ends first, then both
    // pointers are cleared, and the 1x1 default bitmap takes over so that the context can still be
    // drawn on. When the default bitmap itself is going, nothing is selected in its place.
    if (m_pBitmap != pBitmap)
        return;
    EndPainter();
    pBitmap->m_pSelectedInto = nullptr;
    m_pBitmap = nullptr;
    if (m_defaultBitmap && m_defaultBitmap.get() != pBitmap)
        SelectObject(m_defaultBitmap.get());
}

void CDC::EndPainter()
{
    // Ends and deletes the painter if it was made here, and merely forgets one that was handed in.
    // Afterwards the context has no painter, so it records and measures but does not paint.
    if (m_bOwnsPainter && m_pPainter) {
        m_pPainter->end();
        delete m_pPainter;
    }
    m_pPainter = nullptr;
    m_bOwnsPainter = FALSE;
}

BOOL CDC::CreateCompatibleDC(CDC* pDC)
{
    EndPainter();
    // This flag lets SelectObject accept bitmaps, so it has to be set before the default bitmap is
    // selected below.
    m_bMemory = TRUE;
    if (pDC) {
        // Takes over the resolution of the source context, so that fonts and metric mapping modes
        // come out the same size in an off-screen buffer. The resolution must be known before
        // SelectObject, which writes it into the bitmap.
        m_nResX = pDC->GetDeviceCaps(LOGPIXELSX);
        m_nResY = pDC->GetDeviceCaps(LOGPIXELSY);
    }
    m_defaultBitmap = std::make_unique<CBitmap>();
    m_defaultBitmap->CreateCompatibleBitmap(this, 1, 1);
    SelectObject(m_defaultBitmap.get());
    return TRUE;
}

BOOL CDC::AttachImage(QImage* pImage)
{
    if (pImage == nullptr || pImage->isNull())
        return FALSE;
    return AttachDevice(pImage);
}

BOOL CDC::AttachDevice(QPaintDevice* pDevice)
{
    EndPainter();
    if (pDevice == nullptr)
        return FALSE;
    // The context owns this painter, but not the device, which must stay alive until EndPainter.
    // The call returns FALSE if Qt could not start painting on the device; a null device also
    // fails, but only after the former painter has ended.
    m_pPainter = new QPainter(pDevice);
    m_bOwnsPainter = TRUE;
    m_nResX = pDevice->logicalDpiX();
    m_nResY = pDevice->logicalDpiY();
    return m_pPainter->isActive();
}

BOOL CDC::AfxCreateScratch(int nWidth, int nHeight)
{
    // Gives the context a white image of its own to draw on, for when there is no window painter.
    // StretchBlt and GetPixel can read it back.
    m_scratch = std::make_unique<QImage>(std::max(1, nWidth), std::max(1, nHeight), QImage::Format_RGB32);
    m_scratch->fill(Qt::white);
    return AttachImage(m_scratch.get());
}

BOOL CDC::DeleteDC()
{
    if (m_printer && m_printer->pPageDC == this) {
        m_printer->pPageDC = nullptr;
        m_pPainter = nullptr;
    }
    m_printer.reset();
    m_hAttached = nullptr;
    m_rectMargins = CRect();
    // Ends painting before the bitmaps and the scratch image below are freed, since the painter
    // may be open on one of them.
    EndPainter();
    if (m_pBitmap)
        m_pBitmap->m_pSelectedInto = nullptr;
    m_pBitmap = nullptr;
    m_defaultBitmap.reset();
    m_scratch.reset();
    return TRUE;
}

int CDC::SetMapMode(int nMapMode)
{
    // Returns the former mode; a mode out of range changes nothing. Entering MM_ISOTROPIC or
    // MM_ANISOTROPIC, even when it is already set, puts both extents back to 1, so SetWindowExt
    // and SetViewportExt have to come after this call.
    const int old = m_state.mapMode;
    if (nMapMode >= MM_TEXT && nMapMode <= MM_ANISOTROPIC) {
        m_state.mapMode = nMapMode;
        if (nMapMode == MM_ISOTROPIC || nMapMode == MM_ANISOTROPIC) {
            // Start from the current scale, as the system does.
            m_state.windowExt = CSize(1, 1);
            m_state.viewportExt = CSize(1, 1);
        }
    }
    return old;
}

CPoint CDC::SetWindowOrg(int x, int y)
{
    const CPoint old = m_state.windowOrg;
    m_state.windowOrg = CPoint(x, y);
    return old;
}

CPoint CDC::SetViewportOrg(int x, int y)
{
    const CPoint old = m_state.viewportOrg;
    m_state.viewportOrg = CPoint(x, y);
    return old;
}

CPoint CDC::OffsetWindowOrg(int dx, int dy)
{
    const CPoint old = m_state.windowOrg;
    m_state.windowOrg.Offset(dx, dy);
    return old;
}

CPoint CDC::OffsetViewportOrg(int dx, int dy)
{
    const CPoint old = m_state.viewportOrg;
    m_state.viewportOrg.Offset(dx, dy);
    return old;
}

CSize CDC::SetWindowExt(int cx, int cy)
{
    const CSize old = GetWindowExt();
    // The other modes have fixed extents, so there the call has no effect. Zero is refused because
    // the extents serve as divisors. For MM_ISOTROPIC, set the window extent before the viewport
    // extent: the equal scale is worked out only in SetViewportExt.
    if ((m_state.mapMode == MM_ISOTROPIC || m_state.mapMode == MM_ANISOTROPIC) && cx != 0 && cy != 0)
        m_state.windowExt = CSize(cx, cy);
    return old;
}

CSize CDC::SetViewportExt(int cx, int cy)
{
    const CSize old = GetViewportExt();
    if ((m_state.mapMode == MM_ISOTROPIC || m_state.mapMode == MM_ANISOTROPIC) && cx != 0 && cy != 0) {
        m_state.viewportExt = CSize(cx, cy);
        if (m_state.mapMode == MM_ISOTROPIC) {
            // Same scale on both axes: shrink the larger one.
            const double sx = std::abs(double(cx) / m_state.windowExt.cx);
            // With a window of 100 x 100 and a viewport of 200 x 50 the scales are 2 and 0.5, so
            // the viewport's cx shrinks to 0.5 * 100 = 50.
            const double sy = std::abs(double(cy) / m_state.windowExt.cy);
            if (sx > sy)
                m_state.viewportExt.cx = static_cast<LONG>(std::lround(sy * m_state.windowExt.cx)) * (cx < 0 ? -1 : 1);
            else if (sy > sx)
                m_state.viewportExt.cy = static_cast<LONG>(std::lround(sx * m_state.windowExt.cy)) * (cy < 0 ? -1 : 1);
        }
    }
    return old;
}

CSize CDC::GetWindowExt() const
{
    // For the metric, English and twip modes this is the number of logical units in an inch, and
    // GetViewportExt gives the pixels in an inch; the quotient of the two is the scale.
    switch (m_state.mapMode) {
    case MM_LOMETRIC: return CSize(254, 254);
    case MM_HIMETRIC: return CSize(2540, 2540);
    case MM_LOENGLISH: return CSize(100, 100);
    case MM_HIENGLISH: return CSize(1000, 1000);
    case MM_TWIPS: return CSize(1440, 1440);
    case MM_ISOTROPIC:
    case MM_ANISOTROPIC: return m_state.windowExt;
    default: return CSize(1, 1);
    }
}

CSize CDC::GetViewportExt() const
{
    switch (m_state.mapMode) {
    case MM_LOMETRIC:
    case MM_HIMETRIC:
    case MM_LOENGLISH:
    case MM_HIENGLISH:
    // The negative height makes y grow upwards in these modes. Sizes therefore go through the
    // absolute values in ScaleY and UnscaleY, and rectangles have to be normalised after mapping.
    case MM_TWIPS: return CSize(DeviceResolutionX(), -DeviceResolutionY());
    case MM_ISOTROPIC:
    case MM_ANISOTROPIC: return m_state.viewportExt;
    default: return CSize(1, 1);
    }
}

void CDC::LPtoDP(LPPOINT p, int n) const
{
    // Maps from the window to the viewport: subtract the window origin, scale, add the viewport
    // origin. In MM_LOENGLISH at 96 dpi with zero origins, (50, -100) becomes (50 * 96 / 100, -100
    // * -96 / 100) = (48, 96).
    const CSize we = GetWindowExt(), ve = GetViewportExt();
    for (int i = 0; i < n; ++i) {
        p[i].x = MulDivRound(p[i].x - m_state.windowOrg.x, ve.cx, we.cx) + m_state.viewportOrg.x;
        p[i].y = MulDivRound(p[i].y - m_state.windowOrg.y, ve.cy, we.cy) + m_state.viewportOrg.y;
    }
}

void CDC::DPtoLP(LPPOINT p, int n) const
{
    // The inverse of LPtoDP, with both origins and extents swapped. Both directions round, so a
    // point that goes there and back can differ from the original when a logical unit is smaller
    // than a pixel.
    const CSize we = GetWindowExt(), ve = GetViewportExt();
    for (int i = 0; i < n; ++i) {
        p[i].x = MulDivRound(p[i].x - m_state.viewportOrg.x, we.cx, ve.cx) + m_state.windowOrg.x;
        p[i].y = MulDivRound(p[i].y - m_state.viewportOrg.y, we.cy, ve.cy) + m_state.windowOrg.y;
    }
}

void CDC::LPtoDP(LPRECT r) const
{
    // Relies on RECT being laid out as two POINTs, left/top and right/bottom. With a flipped axis
    // the result can have top below bottom; DeviceRect puts that right.
    LPtoDP(reinterpret_cast<LPPOINT>(r), 2);
}

void CDC::DPtoLP(LPRECT r) const
{
    DPtoLP(reinterpret_cast<LPPOINT>(r), 2);
}

void CDC::LPtoDP(LPSIZE s) const
{
    // A size is a distance: the origins do not count and a flipped axis does not change its sign.
    s->cx = ScaleX(s->cx);
    s->cy = ScaleY(s->cy);
}

void CDC::DPtoLP(LPSIZE s) const
{
    s->cx = UnscaleX(s->cx);
    s->cy = UnscaleY(s->cy);
}

int CDC::ScaleX(int v) const
{
    // ScaleX and ScaleY turn logical lengths into pixels, UnscaleX and UnscaleY turn pixels into
    // logical lengths. Fonts, pen widths and text sizes go through them rather than through
    // LPtoDP.
    const CSize we = GetWindowExt(), ve = GetViewportExt();
    return MulDivRound(v, std::abs(ve.cx), std::abs(we.cx));
}

int CDC::ScaleY(int v) const
{
    const CSize we = GetWindowExt(), ve = GetViewportExt();
    return MulDivRound(v, std::abs(ve.cy), std::abs(we.cy));
}

int CDC::UnscaleX(int v) const
{
    const CSize we = GetWindowExt(), ve = GetViewportExt();
    return MulDivRound(v, std::abs(we.cx), std::abs(ve.cx));
}

int CDC::UnscaleY(int v) const
{
    const CSize we = GetWindowExt(), ve = GetViewportExt();
    return MulDivRound(v, std::abs(we.cy), std::abs(ve.cy));
}

CRect CDC::DeviceRect(int x1, int y1, int x2, int y2) const
{
    // Normalising after the mapping gives the callers left <= right and top <= bottom, whatever
    // the direction of the axes or the order of the corners.
    CRect r(x1, y1, x2, y2);
    LPtoDP(&r);
    r.NormalizeRect();
    return r;
}

int CDC::DeviceResolutionX() const
{
    return m_nResX;
}

int CDC::DeviceResolutionY() const
{
    return m_nResY;
}

CSize CDC::DeviceSize() const
{
    // A printer's printable area comes first, then the painter's device, then the size given to
    // CreateIC for a context without either.
    if (m_printer)
        return CSize(m_printer->rectPrintable.Width(), m_printer->rectPrintable.Height());
    if (m_pPainter && m_pPainter->device())
        return CSize(m_pPainter->device()->width(), m_pPainter->device()->height());
    return m_sizeInfo;
}

BOOL CDC::CreateIC(int nDpiX, int nDpiY, CSize sizeDevice)
{
    if (nDpiX <= 0 || nDpiY <= 0)
        return FALSE;
    // Sets up a context that only measures: it has no painter, and the caller supplies resolution
    // and size. The margins are cleared here, so they have to be set after this call.
    EndPainter();
    m_nResX = nDpiX;
    m_nResY = nDpiY;
    m_sizeInfo = sizeDevice;
    m_rectMargins = CRect();
    m_bPrinting = TRUE;
    return TRUE;
}

int CDC::GetDeviceCaps(int nIndex) const
{
    if (m_printer)
        return AfxPrinterDeviceCaps(*m_printer, nIndex);
    const CSize size = DeviceSize();
    // A measuring context of a printer leaves out the paper's unprintable edges.
    const CSize printable(size.cx - m_rectMargins.left - m_rectMargins.right,
                          size.cy - m_rectMargins.top - m_rectMargins.bottom);
    switch (nIndex) {
    case TECHNOLOGY: return m_bPrinting ? DT_RASPRINTER : DT_RASDISPLAY;
    case LOGPIXELSX: return DeviceResolutionX();
    case LOGPIXELSY: return DeviceResolutionY();
    case HORZRES: return printable.cx;
    case PHYSICALWIDTH: return size.cx;
    case VERTRES: return printable.cy;
    case PHYSICALHEIGHT: return size.cy;
    // Pixels to millimetres, with 25.4 written as 254 / 10 to stay in integers: 960 pixels at 96
    // dpi give 960 * 254 / 960 = 254 mm.
    case HORZSIZE: return MulDivRound(printable.cx, 254, 10LL * DeviceResolutionX());
    case VERTSIZE: return MulDivRound(printable.cy, 254, 10LL * DeviceResolutionY());
    case PHYSICALOFFSETX: return m_rectMargins.left;
    case PHYSICALOFFSETY: return m_rectMargins.top;
    case BITSPIXEL: return 32;
    case PLANES: return 1;
    default: return 0;
    }
}

CFont* CDC::SelectObject(CFont* pFont)
{
    // Keeps the pointer only, so the font must outlive its selection. nullptr is allowed and
    // brings back the default font; it is also what a first selection returns if no font was set
    // before, so the usual select-and-restore pattern works.
    CFont* old = m_state.font;
    m_state.font = pFont;
    return old;
}

CPen* CDC::SelectObject(CPen* pPen)
{
    CPen* old = m_state.pen;
    m_state.pen = pPen;
    return old;
}

CBrush* CDC::SelectObject(CBrush* pBrush)
{
    CBrush* old = m_state.brush;
    m_state.brush = pBrush;
    return old;
}

CBitmap* CDC::SelectObject(CBitmap* pBitmap)
{
    // Only a memory context takes a bitmap, and a bitmap can be in one context at a time, because
    // a painter stays open on its image while it is selected. The selection is not part of
    // m_state, so RestoreDC does not bring an earlier bitmap back.
    if (!m_bMemory || pBitmap == nullptr)
        return nullptr;
    if (pBitmap->m_pSelectedInto && pBitmap->m_pSelectedInto != this)
        return nullptr;  // selected into another context
    CBitmap* old = m_pBitmap;
    EndPainter();
    // The old bitmap's back pointer is cleared before the new one's is set. When the same bitmap
    // is selected again, the other order would leave it marked as free.
    if (old)
        old->m_pSelectedInto = nullptr;
    pBitmap->m_pSelectedInto = this;
    if (pBitmap->GetImage().isNull())
        pBitmap->CreateCompatibleBitmap(this, 1, 1);
    m_pBitmap = pBitmap;
    // Gives the image the context's resolution in dots per metre, so Qt reports the same dpi for
    // it: 96 dpi becomes 96 * 10000 / 254 = 3780 after rounding. Done before the painter is opened
    // on the image.
    pBitmap->GetImage().setDotsPerMeterX(MulDivRound(m_nResX, 10000, 254));
    pBitmap->GetImage().setDotsPerMeterY(MulDivRound(m_nResY, 10000, 254));
    m_pPainter = new QPainter(&pBitmap->GetImage());
    m_bOwnsPainter = TRUE;
    return old;
}

CGdiObject* CDC::SelectStockObject(int nIndex)
{
    // The stock objects are made on the first call and shared by the contexts from then on, so
    // they can stay selected for as long as the program runs. Brushes and fonts are stored at
    // their own stock index; pens are offset by WHITE_PEN.
    static CBrush brushes[6];
    static CPen pens[3];
    static CFont fonts[18];
    static bool made = false;
    if (!made) {
        for (int i = 0; i < 6; ++i)
            brushes[i].CreateStockObject(i);
        pens[0].CreatePen(PS_SOLID, 0, RGB(255, 255, 255));
        pens[1].CreatePen(PS_SOLID, 0, RGB(0, 0, 0));
        pens[2].CreatePen(PS_NULL, 0, RGB(0, 0, 0));
        for (int i = 10; i < 18; ++i)
            fonts[i].CreateStockObject(i);
        made = true;
    }
    if (nIndex >= WHITE_BRUSH && nIndex <= NULL_BRUSH)
        return SelectObject(&brushes[nIndex]);
    if (nIndex >= WHITE_PEN && nIndex <= NULL_PEN)
        return SelectObject(&pens[nIndex - WHITE_PEN]);
    if (nIndex >= OEM_FIXED_FONT && nIndex <= DEFAULT_GUI_FONT)
        return SelectObject(&fonts[nIndex]);
    // nullptr here means an unknown index, but a valid index can return nullptr too, when nothing
    // was selected before.
    return nullptr;
}

COLORREF CDC::SetTextColor(COLORREF c)
{
    return std::exchange(m_state.textColor, c);
}

COLORREF CDC::SetBkColor(COLORREF c)
{
    return std::exchange(m_state.bkColor, c);
}

int CDC::SetBkMode(int nBkMode)
{
    return std::exchange(m_state.bkMode, nBkMode);
}

UINT CDC::SetTextAlign(UINT nFlags)
{
    return std::exchange(m_state.textAlign, nFlags);
}

int CDC::SaveDC()
{
    // Saves a copy of the whole drawing state, selected object pointers included, and returns its
    // level counted from 1, which RestoreDC accepts.
    m_saved.push_back(m_state);
    return static_cast<int>(m_saved.size());
}

BOOL CDC::RestoreDC(int nSavedDC)
{
    const int n = static_cast<int>(m_saved.size());
    // A positive number is a level from SaveDC, a negative one counts back from the latest. With
    // three states saved, -1 gives index 2, and 1 gives index 0.
    const int index = nSavedDC < 0 ? n + nSavedDC : nSavedDC - 1;
    if (index < 0 || index >= n)
        return FALSE;
    m_state = m_saved[static_cast<size_t>(index)];
    // Drops the restored state and those saved after it, so a level can be restored once only.
    m_saved.resize(static_cast<size_t>(index));
    return TRUE;
}

int CDC::IntersectClipRect(int x1, int y1, int x2, int y2)
{
    // The clip is kept in device pixels, so a later change of mapping mode or origin does not move
    // it. Each call can only make it smaller; SelectClipRgn(nullptr) or RestoreDC widens it again.
    const CRect r = DeviceRect(x1, y1, x2, y2);
    if (m_state.clip) {
        CRect both;
        both.IntersectRect(&*m_state.clip, &r);
        m_state.clip = both;
    } else {
        m_state.clip = r;
    }
    return m_state.clip->IsRectEmpty() ? 1 /* NULLREGION */ : 2 /* SIMPLEREGION */;
}

int CDC::SelectClipRgn(std::nullptr_t)
{
    m_state.clip.reset();
    return 2;
}

LOGFONT CDC::DeviceLogFont() const
{
    // Without a usable font the default is returned unscaled, since its 13 is already in device
    // pixels.
    if (m_state.font == nullptr || !m_state.font->IsCreated())
        return DefaultDeviceFont();
    LOGFONT lf = m_state.font->GetLogFontRef();
    const int h = ScaleY(std::abs(lf.lfHeight));
    // The sign survives the scaling because it carries meaning in a LOGFONT: negative for
    // character height, positive for cell height.
    lf.lfHeight = lf.lfHeight < 0 ? -h : h;
    lf.lfWidth = ScaleX(std::abs(lf.lfWidth));
    return lf;
}

// The last font a context used, with the values it was made from. It holds one font only, so
// drawing that alternates between two fonts rebuilds it at every change.
struct CDCFontCache
{
    LOGFONT lf{};
    const QPaintDevice* device = nullptr;
    int dpiX = 0, dpiY = 0;
    bool valid = false;
    QFont font;
    std::optional<QFontMetrics> fm;
    std::optional<CDC::FontMetrics> metrics;
};

const CDCFontCache& CDC::DeviceFontCache() const
{
    // Finds the Qt font and its metrics for the current state. The key is made afresh on each
    // call, so changes of font, mapping mode or device are noticed without anyone having to
    // invalidate the cache.
    const LOGFONT lf = DeviceLogFont();
    const QPaintDevice* device = m_pPainter ? m_pPainter->device() : nullptr;
    const int dpiX = device ? device->logicalDpiX() : 0;
    const int dpiY = device ? device->logicalDpiY() : 0;
    if (!m_pFontCache)
        m_pFontCache = std::make_shared<CDCFontCache>();
    CDCFontCache& c = *m_pFontCache;
    // The dpi is compared as well as the device, because the same device can change its
    // resolution. memcmp looks at the whole LOGFONT, unused bytes after the face name included; a
    // difference there costs a rebuild but never gives a wrong font.
    if (!c.valid || c.device != device || c.dpiX != dpiX || c.dpiY != dpiY ||
        std::memcmp(&c.lf, &lf, sizeof(LOGFONT)) != 0) {
        c.lf = lf;
        c.device = device;
        c.dpiX = dpiX;
        c.dpiY = dpiY;
        // Whole-pixel advances, as the device contexts the drawing code was written for have:
        // columns of fixed-pitch text stay on their cells.
        c.font = AfxQFontFromLogFont(lf);
        c.font.setHintingPreference(QFont::PreferFullHinting);
        // Metrics made for the device use its resolution; without a painter Qt's default ones have
        // to do.
        c.fm.emplace(device ? QFontMetrics(c.font, device) : QFontMetrics(c.font));
        // DeviceMetrics fills these in on demand; the old ones belong to the former font and must
        // not survive the change.
        c.metrics.reset();
        c.valid = true;
    }
    return c;
}

QFont CDC::DeviceQFont() const
{
    return DeviceFontCache().font;
}

CDC::FontMetrics CDC::DeviceMetrics() const
{
    const CDCFontCache& c = DeviceFontCache();
    if (!c.metrics) {
        const QFontMetrics& fm = *c.fm;
        FontMetrics m;
        m.ascent = fm.ascent();
        m.descent = fm.descent();
        // The pixel size is the em height; Qt returns -1 for a font set in points, and then the
        // full height is used, which makes the internal leading 0. An em of 13 in a height of 16
        // gives a leading of 3.
        const int em = c.font.pixelSize() > 0 ? c.font.pixelSize() : fm.height();
        m.internalLeading = std::max(0, fm.height() - em);
        m.externalLeading = std::max(0, fm.leading());
        m.aveWidth = fm.averageCharWidth();
        m.maxWidth = fm.maxWidth();
        // Written through the member because c is a const reference; both name the same object, so
        // the return below sees the new values.
        m_pFontCache->metrics = m;
    }
    return *c.metrics;
}

int CDC::DeviceTextWidth(const CString& str) const
{
    return DeviceFontCache().fm->horizontalAdvance(ToQt(str));
}

int CDC::DeviceTextWidthQ(const QString& str) const
{
    return DeviceFontCache().fm->horizontalAdvance(str);
}

bool CDC::DeviceScriptMetrics(ScriptMetrics& out) const
{
    // The sizes come from the font's "OS/2" table, in font units.
    const QFont font = DeviceQFont();
    const QRawFont raw = QRawFont::fromFont(font);
    if (!raw.isValid())
        return false;
    const QByteArray os2 = raw.fontTable("OS/2");
    // The last field read starts at offset 24 and is 2 bytes long, so 26 bytes are enough.
    // unitsPerEm is a divisor below.
    if (os2.size() < 26 || raw.unitsPerEm() <= 0)
        return false;
    // Table values are big-endian and signed. The cast to 16 bits restores the sign: the bytes FF
    // 9C give -100.
    const auto field = [&](int offset) {
        const auto* p = reinterpret_cast<const unsigned char*>(os2.constData()) + offset;
        return static_cast<int>(static_cast<int16_t>((p[0] << 8) | p[1]));
    };
    const int em = font.pixelSize() > 0 ? font.pixelSize() : static_cast<int>(std::lround(raw.pixelSize()));
    // Device pixels per font unit: with an em of 16 pixels and 2048 units, a value of 1331 becomes
    // 1331 / 128, rounded to 10.
    const double k = static_cast<double>(em) / raw.unitsPerEm();
    const auto scale = [&](int v) { return static_cast<int>(std::lround(v * k)); };
    out.em = em;
    out.subSize = CSize(scale(field(10)), scale(field(12)));
    out.subOffset = CSize(scale(field(14)), scale(field(16)));
    out.superSize = CSize(scale(field(18)), scale(field(20)));
    out.superOffset = CSize(scale(field(22)), scale(field(24)));
    return true;
}

UINT CDC::GetOutlineTextMetrics(UINT cbData, LPOUTLINETEXTMETRIC lpotm) const
{
    ScriptMetrics sm;
    // Returns 0 when the font gives no script sizes, for example a bitmap font without the table.
    // A null buffer asks for the size needed; a buffer that is too small is left untouched.
    if (!DeviceScriptMetrics(sm))
        return 0;
    if (lpotm == nullptr)
        return sizeof(OUTLINETEXTMETRIC);
    if (cbData < sizeof(OUTLINETEXTMETRIC))
        return 0;
    // Members not set below stay 0, so callers can rely only on those filled in here.
    std::memset(lpotm, 0, sizeof *lpotm);
    lpotm->otmSize = sizeof(OUTLINETEXTMETRIC);
    GetTextMetrics(&lpotm->otmTextMetrics);
    lpotm->otmEMSquare = static_cast<UINT>(std::max(1, UnscaleY(sm.em)));
    const auto logical = [&](CSize s) { return POINT{UnscaleX(s.cx), UnscaleY(s.cy)}; };
    lpotm->otmptSubscriptSize = logical(sm.subSize);
    lpotm->otmptSubscriptOffset = logical(sm.subOffset);
    lpotm->otmptSuperscriptSize = logical(sm.superSize);
    lpotm->otmptSuperscriptOffset = logical(sm.superOffset);
    return sizeof(OUTLINETEXTMETRIC);
}

CDrawOp CDC::NewOp(CDrawOp::Kind kind) const
{
    CDrawOp op;
    op.kind = kind;
    // Takes a snapshot of the attributes that apply now, so later changes to the context or its
    // objects do not alter a recorded operation. The fallbacks for pen and brush are the ones
    // ApplyState paints with: solid black and solid white.
    const LOGFONT lf = DeviceLogFont();
    op.fontFace = AfxLogFontFaceName(lf);
    op.fontDeviceHeight = std::abs(lf.lfHeight);
    op.fontWeight = lf.lfWeight;
    op.textAlign = m_state.textAlign;
    op.textColor = m_state.textColor;
    op.bkColor = m_state.bkColor;
    op.bkMode = m_state.bkMode;
    op.penColor = m_state.pen ? m_state.pen->m_color : RGB(0, 0, 0);
    op.penStyle = m_state.pen ? m_state.pen->m_nStyle : PS_SOLID;
    op.brushColor = m_state.brush ? m_state.brush->m_color : RGB(255, 255, 255);
    op.brushStyle = m_state.brush ? m_state.brush->m_style : BS_SOLID;
    return op;
}

void CDC::ApplyState()
{
    // Copies m_state to the painter. The drawing methods call it right before they paint, so
    // whatever an earlier call left on the painter (composition mode, clip, pen) is overwritten,
    // and setters such as SetTextColor need to touch m_state only.
    if (!m_pPainter)
        return;
    QPainter& p = *m_pPainter;
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (m_state.clip)
        p.setClipRect(QRect(m_state.clip->left, m_state.clip->top, m_state.clip->Width(), m_state.clip->Height()));
    else
        p.setClipping(false);
    const CPen* pen = m_state.pen;
    if (pen && pen->m_nStyle == PS_NULL) {
        p.setPen(Qt::NoPen);
    } else {
        QPen qp(QtColor(pen ? pen->m_color : RGB(0, 0, 0)));
        // A pen is at least one pixel wide, also when its width is 0 or scales down to 0.
        qp.setWidth(std::max(1, ScaleX(pen ? pen->m_nWidth : 0)));
        qp.setCapStyle(Qt::SquareCap);
        qp.setJoinStyle(Qt::MiterJoin);
        switch (pen ? pen->m_nStyle : PS_SOLID) {
        case PS_DASH: qp.setStyle(Qt::DashLine); break;
        case PS_DOT: qp.setStyle(Qt::DotLine); break;
        case PS_DASHDOT: qp.setStyle(Qt::DashDotLine); break;
        case PS_DASHDOTDOT: qp.setStyle(Qt::DashDotDotLine); break;
        default: qp.setStyle(Qt::SolidLine); break;
        }
        p.setPen(qp);
    }
    const CBrush* brush = m_state.brush;
    if (brush == nullptr) {
        p.setBrush(QBrush(Qt::white));
    } else {
        switch (brush->m_style) {
        case BS_NULL: p.setBrush(Qt::NoBrush); break;
        case BS_HATCHED: {
            static const Qt::BrushStyle styles[] = {Qt::HorPattern, Qt::VerPattern, Qt::FDiagPattern,
                                                    Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
            // The array follows the order of the hatch indices from HS_HORIZONTAL to HS_DIAGCROSS;
            // an index outside 0 to 5 is clamped to the nearest one.
            p.setBrush(QBrush(QtColor(brush->m_color), styles[std::clamp(brush->m_hatch, 0, 5)]));
            break;
        }
        case BS_PATTERN: p.setBrush(QBrush(brush->m_pattern)); break;
        default: p.setBrush(QBrush(QtColor(brush->m_color))); break;
        }
    }
    p.setFont(DeviceQFont());
}

BOOL CDC::TextOut(int x, int y, const CString& str)
{
    return ExtTextOut(x, y, 0, nullptr, str, nullptr);
}

BOOL CDC::TextOut(int x, int y, LPCTSTR lpszString, int nCount)
{
    return TextOut(x, y, CString(lpszString, nCount));
}

BOOL CDC::ExtTextOut(int x, int y, UINT nOptions, LPCRECT lpRect, const CString& str, LPINT lpDxWidths)
{
    // Finds the width in device pixels before DrawTextRun, which needs it for alignment. With
    // lpDxWidths each advance is scaled and rounded by itself and the rounded values are summed,
    // so the width matches the drawn cells exactly. The array must hold one entry for each
    // character that str.GetLength() counts.
    int width = 0;
    std::vector<int> advances;
    if (lpDxWidths) {
        for (int i = 0; i < str.GetLength(); ++i) {
            advances.push_back(ScaleX(lpDxWidths[i]));
            width += advances.back();
        }
    } else {
        width = DeviceTextWidth(str);
    }
    return DrawTextRun(x, y, nOptions, lpRect, str, ToQt(str), width, advances);
}

BOOL CDC::TextOutW(int x, int y, const WCHAR* lpszString, int nCount)
{
    // A null string or a count of 0 or less becomes an empty text. The QString is what gets
    // measured and drawn; its conversion by FromQt is only for the recorded operation.
    const QString text = lpszString && nCount > 0 ? QString::fromUtf16(lpszString, nCount) : QString();
    return DrawTextRun(x, y, 0, nullptr, FromQt(text), text, DeviceTextWidthQ(text), {});
}

CSize CDC::GetTextExtentW(const WCHAR* lpszString, int nCount) const
{
    const QString text = lpszString && nCount > 0 ? QString::fromUtf16(lpszString, nCount) : QString();
    const FontMetrics m = DeviceMetrics();
    return CSize(UnscaleX(DeviceTextWidthQ(text)), UnscaleY(m.ascent + m.descent));
}

BOOL CDC::DrawTextRun(int x, int y, UINT nOptions, LPCRECT lpRect, const CString& str, const QString& text, int width,
                      const std::vector<int>& advances)
{
    const bool updateCP = (m_state.textAlign & TA_UPDATECP) != 0;
    // With TA_UPDATECP the x and y arguments are ignored and the text starts at the current
    // position.
    CPoint ref = updateCP ? m_state.currentPos : CPoint(x, y);
    const CPoint logicalRef = ref;
    LPtoDP(&ref);
    const FontMetrics m = DeviceMetrics();
    const UINT align = m_state.textAlign;
    int left = ref.x;
    // The bits of TA_CENTER include that of TA_RIGHT, so the full mask is tested first; otherwise
    // centred text would be taken for right-aligned. TA_BASELINE and TA_BOTTOM below are related
    // in the same way.
    if ((align & TA_CENTER) == TA_CENTER)
        left = ref.x - width / 2;
    else if (align & TA_RIGHT)
        left = ref.x - width;
    // By default the reference point is the top of the text, while Qt draws from the baseline,
    // hence the ascent.
    int baseline = ref.y + m.ascent;
    if ((align & TA_BASELINE) == TA_BASELINE)
        baseline = ref.y;
    else if (align & TA_BOTTOM)
        baseline = ref.y - m.descent;

    CDrawOp op = NewOp(CDrawOp::Text);
    op.text = str;
    op.logical = CRect(logicalRef.x, logicalRef.y, logicalRef.x, logicalRef.y);
    op.devicePoint = ref;
    op.device = CRect(left, baseline - m.ascent, left + width, baseline + m.descent);
    Record(op);

    // Done before the painter test, so a context that only records moves its position too.
    if (updateCP) {
        // The current position moves on by the text's width, in the direction of the text.
        const int dx = UnscaleX(width);
        m_state.currentPos.x += (align & TA_RIGHT) && (align & TA_CENTER) != TA_CENTER ? -dx : dx;
    }
    if (!m_pPainter)
        return TRUE;
    // From here on only painting. The clip of ETO_CLIPPED is set outside the save and restore
    // pair, so it stays on the painter until the next ApplyState sets the clip anew.
    ApplyState();
    QPainter& p = *m_pPainter;
    if (lpRect && (nOptions & (ETO_OPAQUE | ETO_CLIPPED))) {
        CRect r(*lpRect);
        LPtoDP(&r);
        r.NormalizeRect();
        const QRect qr(r.left, r.top, r.Width(), r.Height());
        if (nOptions & ETO_OPAQUE)
            p.fillRect(qr, QtColor(m_state.bkColor));
        if (nOptions & ETO_CLIPPED)
            p.setClipRect(qr, m_state.clip ? Qt::IntersectClip : Qt::ReplaceClip);
    }
    const LOGFONT lf = DeviceLogFont();
    p.save();
    if (lf.lfEscapement != 0) {
        p.translate(ref.x, ref.y);
        // lfEscapement is in tenths of a degree counterclockwise, while QPainter turns clockwise:
        // 900 becomes rotate(-90). The two translations make the reference point the centre of
        // rotation, and the background filled next turns with the text.
        p.rotate(-lf.lfEscapement / 10.0);
        p.translate(-ref.x, -ref.y);
    }
    if (m_state.bkMode == OPAQUE)
        p.fillRect(QRect(op.device.left, op.device.top, op.device.Width(), op.device.Height()), QtColor(m_state.bkColor));
    // Text takes the text colour, not the selected pen; restore() below brings the pen back.
    p.setPen(QtColor(m_state.textColor));
    if (advances.empty()) {
        p.drawText(QPoint(left, baseline), text);
    } else {
        int cx = left;
        for (int i = 0; i < text.size() && i < static_cast<int>(advances.size()); ++i) {
            p.drawText(QPoint(cx, baseline), QString(text[i]));
            cx += advances[static_cast<size_t>(i)];
        }
    }
    p.restore();
    return TRUE;
}

CSize CDC::GetTextExtent(const CString& str) const
{
    // The height is that of a line in this font, ascent plus descent, and does not depend on the
    // string; line breaks are not interpreted.
    const FontMetrics m = DeviceMetrics();
    return CSize(UnscaleX(DeviceTextWidth(str)), UnscaleY(m.ascent + m.descent));
}

CSize CDC::GetTextExtent(LPCTSTR lpszString, int nCount) const
{
    return GetTextExtent(CString(lpszString, nCount));
}

BOOL CDC::GetTextMetrics(LPTEXTMETRIC tm) const
{
    if (tm == nullptr)
        return FALSE;
    const FontMetrics m = DeviceMetrics();
    const LOGFONT lf = DeviceLogFont();
    std::memset(tm, 0, sizeof *tm);
    tm->tmAscent = UnscaleY(m.ascent);
    tm->tmDescent = UnscaleY(m.descent);
    tm->tmHeight = UnscaleY(m.ascent + m.descent);
    tm->tmInternalLeading = UnscaleY(m.internalLeading);
    tm->tmExternalLeading = UnscaleY(m.externalLeading);
    tm->tmAveCharWidth = UnscaleX(m.aveWidth);
    tm->tmMaxCharWidth = UnscaleX(m.maxWidth);
    // Weight 0 means "don't care" in a LOGFONT, so it is reported as the normal weight.
    tm->tmWeight = lf.lfWeight == 0 ? FW_NORMAL : lf.lfWeight;
    tm->tmDigitizedAspectX = DeviceResolutionX();
    tm->tmDigitizedAspectY = DeviceResolutionY();
    tm->tmFirstChar = 0x20;
    tm->tmLastChar = static_cast<char>(0xFF);
    tm->tmDefaultChar = '?';
    tm->tmBreakChar = ' ';
    tm->tmItalic = lf.lfItalic;
    tm->tmUnderlined = lf.lfUnderline;
    tm->tmStruckOut = lf.lfStrikeOut;
    // The low bit set means a variable-pitch font; 4 marks an outline font.
    tm->tmPitchAndFamily = static_cast<BYTE>(((lf.lfPitchAndFamily & 3) == FIXED_PITCH ? 0 : 1) | 4 |
                                             (lf.lfPitchAndFamily & 0xF0));
    tm->tmCharSet = lf.lfCharSet;
    return TRUE;
}

BOOL CDC::GetCharWidth(UINT nFirstChar, UINT nLastChar, LPINT lpBuffer) const
{
    // Both ends of the range count, so the buffer needs nLastChar - nFirstChar + 1 entries. The
    // limit of 255 keeps every code within one char.
    if (lpBuffer == nullptr || nLastChar < nFirstChar || nLastChar > 255)
        return FALSE;
    for (UINT c = nFirstChar; c <= nLastChar; ++c) {
        const char ch = static_cast<char>(c);
        lpBuffer[c - nFirstChar] = UnscaleX(DeviceTextWidth(CString(&ch, 1)));
    }
    return TRUE;
}

namespace {
// "&&" stands for "&"; a single "&" marks the next character and is not shown.
CString StripPrefix(const CString& s)
{
    // "Save && E&xit" becomes "Save & Exit"; a lone "&" at the end of the string disappears.
    CString out;
    for (int i = 0; i < s.GetLength(); ++i) {
        if (s[i] == '&') {
            if (i + 1 < s.GetLength() && s[i + 1] == '&')
                out += '&', ++i;
            continue;
        }
        out += s[i];
    }
    return out;
}
}  // namespace

int CDC::DrawText(const CString& strIn, LPRECT lpRect, UINT nFormat)
{
    if (lpRect == nullptr)
        return 0;
    // Lays the text out in device pixels, since fitting and alignment depend on real glyph widths,
    // and converts each line's position back to logical units for ExtTextOut. The steps are: strip
    // prefixes, split into lines, then either report the size (DT_CALCRECT) or draw line by line.
    const CString str = (nFormat & DT_NOPREFIX) ? strIn : StripPrefix(strIn);
    CRect dev(*lpRect);
    LPtoDP(&dev);
    dev.NormalizeRect();
    const FontMetrics m = DeviceMetrics();
    const int lineH = m.ascent + m.descent;

    // Break into lines.
    std::vector<CString> lines;
    if (nFormat & DT_SINGLELINE) {
        CString one = str;
        one.Remove('\r');
        one.Replace('\n', ' ');
        lines.push_back(one);
    } else {
        CString rest = str;
        rest.Remove('\r');
        int start = 0;
        while (true) {
            const int nl = rest.Find('\n', start);
            CString para = nl < 0 ? rest.Mid(start) : rest.Mid(start, nl - start);
            if (nFormat & DT_WORDBREAK) {
                CString line;
                int i = 0;
                while (i < para.GetLength()) {
                    int j = i;
                    // A word takes its trailing spaces with it, so spacing inside a line survives.
                    while (j < para.GetLength() && para[j] != ' ')
                        ++j;
                    while (j < para.GetLength() && para[j] == ' ')
                        ++j;
                    const CString word = para.Mid(i, j - i);
                    CString tryLine = line + word;
                    CString trimmed = tryLine;
                    trimmed.TrimRight();
                    // The fit is tested without trailing spaces. With 6-pixel characters and a
                    // width of 50, "one two" (42) fits and "one two three" (78) does not, so
                    // "three" starts a new line. The test for an empty line keeps a word wider
                    // than the rectangle on a line of its own rather than putting an empty line
                    // before it.
                    if (!line.IsEmpty() && DeviceTextWidth(trimmed) > dev.Width()) {
                        line.TrimRight();
                        lines.push_back(line);
                        line = word;
                    } else {
                        line = tryLine;
                    }
                    i = j;
                }
                line.TrimRight();
                // Also runs for an empty paragraph, so blank lines count towards the height.
                lines.push_back(line);
            } else {
                lines.push_back(para);
            }
            if (nl < 0)
                break;
            start = nl + 1;
        }
    }
    int maxW = 0;
    for (const CString& l : lines)
        maxW = std::max(maxW, DeviceTextWidth(l));
    const int totalH = lineH * static_cast<int>(lines.size());
    // Nothing is drawn in this case. With DT_WORDBREAK the reported width does not exceed the
    // given one, even if a single long word does.
    if (nFormat & DT_CALCRECT) {
        CRect out(dev.left, dev.top, dev.left + ((nFormat & DT_WORDBREAK) ? std::min(maxW, dev.Width()) : maxW),
                  dev.top + totalH);
        // Back to logical units, keeping the original corner.
        const int wl = UnscaleX(out.Width());
        const int hl = UnscaleY(out.Height());
        const CSize ve = GetViewportExt(), we = GetWindowExt();
        // When the extents differ in sign y grows upwards, so the bottom has to be a smaller
        // number than the top.
        const bool yUp = (ve.cy < 0) != (we.cy < 0);
        lpRect->right = lpRect->left + wl;
        lpRect->bottom = yUp ? lpRect->top - hl : lpRect->top + hl;
        return hl;
    }
    int top = dev.top;
    // Vertical alignment applies to single-line text only; otherwise the lines start at the top.
    if (nFormat & DT_SINGLELINE) {
        if (nFormat & DT_VCENTER)
            top = dev.top + (dev.Height() - lineH) / 2;
        else if (nFormat & DT_BOTTOM)
            top = dev.bottom - lineH;
    }
    const State saved = m_state;
    for (size_t i = 0; i < lines.size(); ++i) {
        CString text = lines[i];
        int w = DeviceTextWidth(text);
        if ((nFormat & DT_END_ELLIPSIS) && w > dev.Width()) {
            // Cuts characters off the end until the rest fits together with the dots. In a very
            // narrow rectangle only the dots remain, even if they are too wide. The width is then
            // measured again for the alignment below.
            while (!text.IsEmpty() && DeviceTextWidth(text + "...") > dev.Width())
                text = text.Left(text.GetLength() - 1);
            text += "...";
            w = DeviceTextWidth(text);
        }
        int left = dev.left;
        if (nFormat & DT_CENTER)
            left = dev.left + (dev.Width() - w) / 2;
        else if (nFormat & DT_RIGHT)
            left = dev.right - w;
        // Each line starts from the caller's state, so the changes made for the previous line do
        // not add up.
        m_state = saved;
        CPoint lp(left, top + lineH * static_cast<int>(i));
        DPtoLP(&lp);
        // The position was worked out for the top left corner, so the caller's alignment must not
        // shift it again; this also turns TA_UPDATECP off, which would ignore the position.
        m_state.textAlign = TA_LEFT | TA_TOP;
        if (!(nFormat & DT_NOCLIP)) {
            m_state.clip = saved.clip;
            // Clips to the rectangle within any clip already set. Both are in device units, so
            // they can be intersected directly.
            if (m_state.clip) {
                CRect both;
                both.IntersectRect(&*m_state.clip, &dev);
                m_state.clip = both;
            } else {
                m_state.clip = dev;
            }
        }
        ExtTextOut(lp.x, lp.y, 0, nullptr, text, nullptr);
    }
    m_state = saved;
    return UnscaleY(totalH);
}

int CDC::DrawText(LPCTSTR lpszString, int nCount, LPRECT lpRect, UINT nFormat)
{
    // A negative count means that the string ends at its terminating zero.
    return DrawText(nCount < 0 ? CString(lpszString) : CString(lpszString, nCount), lpRect, nFormat);
}

CPoint CDC::MoveTo(int x, int y)
{
    const CPoint old = m_state.currentPos;
    m_state.currentPos = CPoint(x, y);
    return old;
}

BOOL CDC::LineTo(int x, int y)
{
    CPoint a = m_state.currentPos, b(x, y);
    CDrawOp op = NewOp(CDrawOp::Line);
    op.logical = CRect(a.x, a.y, b.x, b.y);
    LPtoDP(&a);
    LPtoDP(&b);
    op.device = CRect(a.x, a.y, b.x, b.y);
    op.devicePoint = b;
    Record(op);
    // The current position moves even without a painter, so a chain of LineTo calls is recorded
    // correctly. It is kept in logical units and mapped again by the next call.
    m_state.currentPos = CPoint(x, y);
    if (m_pPainter) {
        ApplyState();
        m_pPainter->drawLine(a.x, a.y, b.x, b.y);
    }
    return TRUE;
}

BOOL CDC::Rectangle(int x1, int y1, int x2, int y2)
{
    const CRect r = DeviceRect(x1, y1, x2, y2);
    CDrawOp op = NewOp(CDrawOp::Rectangle);
    op.logical = CRect(x1, y1, x2, y2);
    op.device = r;
    Record(op);
    if (m_pPainter && r.Width() > 0 && r.Height() > 0) {
        ApplyState();
        // GDI leaves out the right and bottom edge, while drawRect with a one-pixel pen covers one
        // pixel more than its width. For 0 to 10 the width passed is 9, which paints pixels 0 to
        // 9.
        m_pPainter->drawRect(QRect(r.left, r.top, r.Width() - 1, r.Height() - 1));
    }
    return TRUE;
}

BOOL CDC::Ellipse(int x1, int y1, int x2, int y2)
{
    const CRect r = DeviceRect(x1, y1, x2, y2);
    CDrawOp op = NewOp(CDrawOp::Ellipse);
    op.logical = CRect(x1, y1, x2, y2);
    op.device = r;
    Record(op);
    if (m_pPainter) {
        ApplyState();
        m_pPainter->drawEllipse(QRect(r.left, r.top, r.Width() - 1, r.Height() - 1));
    }
    return TRUE;
}

BOOL CDC::Polygon(const POINT* lpPoints, int nCount) { return DrawPoints(lpPoints, nCount, true); }

BOOL CDC::Polyline(const POINT* lpPoints, int nCount) { return DrawPoints(lpPoints, nCount, false); }

BOOL CDC::DrawPoints(const POINT* lpPoints, int nCount, bool bClosed)
{
    // Needs two points at least. The points go into the operation in device units; its logical and
    // device rectangles are not set for this kind.
    if (lpPoints == nullptr || nCount < 2)
        return FALSE;
    CDrawOp op = NewOp(bClosed ? CDrawOp::Polygon : CDrawOp::Polyline);
    QPolygon poly;
    for (int i = 0; i < nCount; ++i) {
        CPoint p = lpPoints[i];
        LPtoDP(&p);
        op.points.push_back(p);
        poly << QPoint(p.x, p.y);
    }
    Record(op);
    if (m_pPainter) {
        ApplyState();
        if (bClosed)
            m_pPainter->drawPolygon(poly);
        else
            m_pPainter->drawPolyline(poly);
    }
    return TRUE;
}

void CDC::FillRect(LPCRECT lpRect, CBrush* pBrush)
{
    if (lpRect == nullptr || pBrush == nullptr)
        return;
    const CRect r = DeviceRect(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom);
    CDrawOp op = NewOp(CDrawOp::Fill);
    op.logical = CRect(*lpRect);
    op.device = r;
    op.brushColor = pBrush->m_color;
    op.brushStyle = pBrush->m_style;
    Record(op);
    if (m_pPainter && pBrush->m_style != BS_NULL) {
        CBrush* old = m_state.brush;
        // Puts the brush into the state just long enough for ApplyState to translate it to Qt, so
        // the caller's selected brush is back before anything is painted. A null-style brush is
        // recorded but paints nothing.
        m_state.brush = pBrush;
        ApplyState();
        m_state.brush = old;
        m_pPainter->fillRect(QRect(r.left, r.top, r.Width(), r.Height()), m_pPainter->brush());
    }
}

void CDC::FillSolidRect(LPCRECT lpRect, COLORREF clr)
{
    CBrush brush(clr);
    FillRect(lpRect, &brush);
    // The background colour stays changed after the call, as with MFC. A caller that needs the old
    // one has to save it, as DrawEdge does.
    m_state.bkColor = clr;
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF clr)
{
    const CRect r(x, y, x + cx, y + cy);
    FillSolidRect(&r, clr);
}

void CDC::FrameRect(LPCRECT lpRect, CBrush* pBrush)
{
    if (lpRect == nullptr || pBrush == nullptr)
        return;
    const CRect r = DeviceRect(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom);
    CDrawOp op = NewOp(CDrawOp::Frame);
    op.logical = CRect(*lpRect);
    op.device = r;
    op.brushColor = pBrush->m_color;
    Record(op);
    if (m_pPainter && r.Width() > 0 && r.Height() > 0) {
        ApplyState();
        const QColor c = QtColor(pBrush->m_color);
        QPainter& p = *m_pPainter;
        // The frame is one device pixel thick whatever the mapping mode, and lies inside the
        // rectangle. The brush's colour is used, not its pattern.
        p.fillRect(QRect(r.left, r.top, r.Width(), 1), c);
        p.fillRect(QRect(r.left, r.bottom - 1, r.Width(), 1), c);
        p.fillRect(QRect(r.left, r.top, 1, r.Height()), c);
        p.fillRect(QRect(r.right - 1, r.top, 1, r.Height()), c);
    }
}

void CDC::Draw3dRect(LPCRECT lpRect, COLORREF clrTopLeft, COLORREF clrBottomRight)
{
    if (lpRect == nullptr)
        return;
    const CRect r(*lpRect);
    // The top and left lines stop one unit short, so the top right and bottom left corners go to
    // the second colour. For a 10 x 10 rectangle at 0 the top line covers x 0 to 8, and the right
    // line takes x = 9.
    FillSolidRect(r.left, r.top, r.Width() - 1, 1, clrTopLeft);
    FillSolidRect(r.left, r.top, 1, r.Height() - 1, clrTopLeft);
    FillSolidRect(r.right - 1, r.top, 1, r.Height(), clrBottomRight);
    FillSolidRect(r.left, r.bottom - 1, r.Width(), 1, clrBottomRight);
}

BOOL CDC::DrawEdge(LPRECT lpRect, UINT nEdge, UINT nFlags)
{
    if (lpRect == nullptr)
        return FALSE;
    // FillSolidRect overwrites the background colour with each line, so the caller's is kept here
    // and put back at the end.
    const COLORREF bk = m_state.bkColor;
    CRect r(*lpRect);
    // One line on each chosen side: top and left in one colour, bottom and right in the other.
    auto line = [&](COLORREF topLeft, COLORREF bottomRight) {
        if (r.Width() <= 0 || r.Height() <= 0)
            return;
        if (nFlags & BF_TOP)
            FillSolidRect(r.left, r.top, r.Width(), 1, topLeft);
        if (nFlags & BF_LEFT)
            FillSolidRect(r.left, r.top, 1, r.Height(), topLeft);
        if (nFlags & BF_BOTTOM)
            FillSolidRect(r.left, r.bottom - 1, r.Width(), 1, bottomRight);
        if (nFlags & BF_RIGHT)
            FillSolidRect(r.right - 1, r.top, 1, r.Height(), bottomRight);
        // Shrinks r by the sides just drawn, so the next call draws the inner ring. This is why
        // the outer edge has to come before the inner one below. If no outer edge was asked for,
        // the inner one lies on the rectangle's border.
        r.DeflateRect((nFlags & BF_LEFT) ? 1 : 0, (nFlags & BF_TOP) ? 1 : 0, (nFlags & BF_RIGHT) ? 1 : 0,
                      (nFlags & BF_BOTTOM) ? 1 : 0);
    };
    const COLORREF face = GetSysColor(COLOR_3DFACE);
    const COLORREF light = GetSysColor(COLOR_3DLIGHT), hilight = GetSysColor(COLOR_3DHILIGHT);
    const COLORREF shadow = GetSysColor(COLOR_3DSHADOW), dark = GetSysColor(COLOR_3DDKSHADOW);
    if (nFlags & BF_MONO) {
        if (nEdge & (BDR_RAISEDOUTER | BDR_SUNKENOUTER))
            line(GetSysColor(COLOR_WINDOWFRAME), GetSysColor(COLOR_WINDOWFRAME));
        if (nEdge & (BDR_RAISEDINNER | BDR_SUNKENINNER))
            line(GetSysColor(COLOR_WINDOW), GetSysColor(COLOR_WINDOW));
    } else if (nFlags & BF_FLAT) {
        if (nEdge & (BDR_RAISEDOUTER | BDR_SUNKENOUTER))
            line(shadow, shadow);
        if (nEdge & (BDR_RAISEDINNER | BDR_SUNKENINNER))
            line(face, face);
    } else {
        if (nEdge & BDR_RAISEDOUTER)
            line(light, dark);
        else if (nEdge & BDR_SUNKENOUTER)
            line(shadow, hilight);
        if (nEdge & BDR_RAISEDINNER)
            line(hilight, shadow);
        else if (nEdge & BDR_SUNKENINNER)
            line(dark, light);
    }
    // By now r is what the rings have left over; the same rectangle goes back to the caller with
    // BF_ADJUST.
    if ((nFlags & BF_MIDDLE) && r.Width() > 0 && r.Height() > 0)
        FillSolidRect(&r, face);
    m_state.bkColor = bk;
    if (nFlags & BF_ADJUST)
        *lpRect = r;
    return TRUE;
}

void CDC::DrawFocusRect(LPCRECT lpRect)
{
    if (lpRect == nullptr)
        return;
    const CRect r = DeviceRect(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom);
    CDrawOp op = NewOp(CDrawOp::Frame);
    op.logical = CRect(*lpRect);
    op.device = r;
    Record(op);
    if (m_pPainter && r.Width() > 0 && r.Height() > 0) {
        // ApplyState sets the clip and the mode; its pen and brush are then replaced, as the focus
        // rectangle does not depend on the selected objects.
        ApplyState();
        QPen pen(Qt::black);
        pen.setStyle(Qt::DotLine);
        m_pPainter->setPen(pen);
        m_pPainter->setBrush(Qt::NoBrush);
        m_pPainter->drawRect(QRect(r.left, r.top, r.Width() - 1, r.Height() - 1));
    }
}

void CDC::InvertRect(LPCRECT lpRect)
{
    if (lpRect == nullptr)
        return;
    const CRect r = DeviceRect(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom);
    CDrawOp op = NewOp(CDrawOp::Fill);
    op.logical = CRect(*lpRect);
    op.device = r;
    Record(op);
    if (m_pPainter && r.Width() > 0 && r.Height() > 0) {
        ApplyState();
        // This mode ignores the source colour, so the black passed below has no effect. Inverting
        // the same rectangle twice brings the old pixels back.
        m_pPainter->setCompositionMode(QPainter::RasterOp_NotDestination);
        m_pPainter->fillRect(QRect(r.left, r.top, r.Width(), r.Height()), Qt::black);
        m_pPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
}

BOOL CDC::PatBlt(int x, int y, int nWidth, int nHeight, DWORD dwRop)
{
    const CRect r = DeviceRect(x, y, x + nWidth, y + nHeight);
    CDrawOp op = NewOp(CDrawOp::Fill);
    op.logical = CRect(x, y, x + nWidth, y + nHeight);
    op.device = r;
    Record(op);
    if (!m_pPainter)
        return TRUE;
    // Also translates the selected brush, which the default case fills with. The composition mode
    // changed by DSTINVERT is not undone here; the next ApplyState resets it.
    ApplyState();
    const QRect qr(r.left, r.top, r.Width(), r.Height());
    switch (dwRop) {
    case BLACKNESS: m_pPainter->fillRect(qr, Qt::black); break;
    case WHITENESS: m_pPainter->fillRect(qr, Qt::white); break;
    case DSTINVERT:
        m_pPainter->setCompositionMode(QPainter::RasterOp_NotDestination);
        m_pPainter->fillRect(qr, Qt::black);
        break;
    default: m_pPainter->fillRect(qr, m_pPainter->brush()); break;
    }
    return TRUE;
}

BOOL CDC::BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, DWORD dwRop)
{
    if (pSrcDC == nullptr)
        return PatBlt(x, y, nWidth, nHeight, dwRop);
    // Source and destination have the same logical size, but each context maps it by itself, so
    // the copy is still stretched if their scales differ.
    return StretchBlt(x, y, nWidth, nHeight, pSrcDC, xSrc, ySrc, nWidth, nHeight, dwRop);
}

BOOL CDC::StretchBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, int nSrcWidth,
                     int nSrcHeight, DWORD dwRop)
{
    if (pSrcDC == nullptr)
        return FALSE;
    const CRect dst = DeviceRect(x, y, x + nWidth, y + nHeight);
    // The source rectangle goes through the source context's own mapping.
    const CRect src = pSrcDC->DeviceRect(xSrc, ySrc, xSrc + nSrcWidth, ySrc + nSrcHeight);
    CDrawOp op = NewOp(CDrawOp::Blt);
    op.logical = CRect(x, y, x + nWidth, y + nHeight);
    op.device = dst;
    Record(op);
    const QImage* image = nullptr;
    // Pixels can be read only from a context with a selected bitmap or a scratch image. A context
    // on any other device gives FALSE, although the operation has been recorded by then.
    if (pSrcDC->m_pBitmap)
        image = &pSrcDC->m_pBitmap->GetImage();
    else if (pSrcDC->m_scratch)
        image = pSrcDC->m_scratch.get();
    if (!m_pPainter || image == nullptr)
        return image != nullptr;
    ApplyState();
    m_pPainter->setCompositionMode(ModeOf(dwRop));
    m_pPainter->drawImage(QRect(dst.left, dst.top, dst.Width(), dst.Height()), *image,
                          QRect(src.left, src.top, src.Width(), src.Height()));
    return TRUE;
}

COLORREF CDC::SetPixel(int x, int y, COLORREF crColor)
{
    CPoint p(x, y);
    LPtoDP(&p);
    CDrawOp op = NewOp(CDrawOp::Pixel);
    op.logical = CRect(x, y, x, y);
    // One device pixel, however large a logical unit is.
    op.device = CRect(p.x, p.y, p.x + 1, p.y + 1);
    op.penColor = crColor;
    Record(op);
    if (m_pPainter) {
        ApplyState();
        m_pPainter->fillRect(QRect(p.x, p.y, 1, 1), QtColor(crColor));
    }
    return crColor;
}

COLORREF CDC::GetPixel(int x, int y) const
{
    CPoint p(x, y);
    LPtoDP(&p);
    // Reads from the same images as StretchBlt. Other contexts, and points outside the image, give
    // the invalid colour; the clip is not considered.
    const QImage* image = m_pBitmap ? &m_pBitmap->GetImage() : m_scratch.get();
    if (image == nullptr || !image->valid(p.x, p.y))
        return 0xFFFFFFFF;  // CLR_INVALID
    return FromQtColor(image->pixel(p.x, p.y));
}

// ---- paint, client and recording contexts ---------------------------------------------------

CPaintDC::CPaintDC(CWnd* pWnd) : CDC(pWnd ? pWnd->GetPaintPainter() : nullptr), m_pWnd(pWnd)
{
    if (pWnd)
        pWnd->GetClientRect(&m_rcPaint);
    // The window has a painter to hand out only at certain times. Without one the context draws on
    // a scratch image of the client area's size, so that drawing code still runs and can measure
    // text.
    if (m_pPainter == nullptr)
        AfxCreateScratch(std::max(1, m_rcPaint.Width()), std::max(1, m_rcPaint.Height()));
}

CPaintDC::~CPaintDC() = default;

CClientDC::CClientDC(CWnd* pWnd) : CDC(pWnd ? pWnd->GetPaintPainter() : nullptr)
{
    if (m_pPainter == nullptr) {
        CRect rc;
        if (pWnd)
            pWnd->GetClientRect(&rc);
        AfxCreateScratch(std::max(1, rc.Width()), std::max(1, rc.Height()));
    }
}

CRecordingDC::CRecordingDC(int nDpi, CSize sizeDevice) : m_nDpi(nDpi), m_size(sizeDevice)
{
    // There is no device to ask, so the given resolution goes into the members that the mapping
    // modes use. Without a painter the drawing methods stop after recording.
    m_nResX = nDpi;
    m_nResY = nDpi;
}

std::vector<CDrawOp> CRecordingDC::TextOps() const
{
    std::vector<CDrawOp> out;
    for (const CDrawOp& op : m_ops)
        if (op.kind == CDrawOp::Text)
            out.push_back(op);
    return out;
}

CDC::FontMetrics CRecordingDC::DeviceMetrics() const
{
    // Works the metrics out from the font height alone, so the results do not depend on the fonts
    // installed. Height 13 gives an ascent of (52 + 2) / 5 = 10, a descent of 3 and a width of 7
    // for every character.
    const LOGFONT lf = DeviceLogFont();
    const int h = std::max(1, static_cast<int>(std::abs(lf.lfHeight)));
    FontMetrics m;
    m.ascent = (h * 4 + 2) / 5;
    m.descent = h - m.ascent;
    m.aveWidth = lf.lfWidth > 0 ? lf.lfWidth : std::max(1, (h + 1) / 2);
    m.maxWidth = m.aveWidth;
    return m;
}

int CRecordingDC::DeviceTextWidth(const CString& str) const
{
    // Huge fonts saturate rather than wrap round.
    return static_cast<int>(std::min<long long>(static_cast<long long>(DeviceMetrics().aveWidth) * str.GetLength(), INT_MAX));
}

int CRecordingDC::DeviceTextWidthQ(const QString& str) const
{
    return static_cast<int>(std::min<long long>(static_cast<long long>(DeviceMetrics().aveWidth) * str.size(), INT_MAX));
}

bool CRecordingDC::DeviceScriptMetrics(ScriptMetrics& out) const
{
    const LOGFONT lf = DeviceLogFont();
    const int em = std::max(1, static_cast<int>(std::abs(lf.lfHeight)));
    // Script sizes follow from the em by fixed proportions in integers. An em of 13 gives a size
    // of 9, a subscript offset of 16 / 7 = 2 and a superscript offset of 14 / 3 = 4.
    const int size = (em * 7 + 5) / 10;
    out.em = em;
    out.subSize = CSize(size, size);
    out.subOffset = CSize(0, (em + 3) / 7);
    out.superSize = CSize(size, size);
    out.superOffset = CSize(0, (em + 1) / 3);
    return true;
}
