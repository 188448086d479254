#pragma once
// Device contexts over QPainter with the mapping modes (MM_TWIPS and the other fixed modes have
// y growing upward), fonts from LOGFONT, pens, brushes, memory bitmaps, text extents and
// metrics; and a recording device context with fixed font metrics for tests.
#include "afx.h"
#include "afx/geometry.h"
#include "ui/font.h"
#include "ui/syscolor.h"
#include "ui/wnd.h"

#include <QFont>
#include <QImage>

#include <memory>
#include <optional>
#include <vector>

class QPainter;
class QPaintDevice;
struct AFX_PRINTER_DEVICE;
struct DOCINFO;


using LPSIZE = SIZE*;

// Mapping modes.
constexpr int MM_TEXT = 1;
constexpr int MM_LOMETRIC = 2;
constexpr int MM_HIMETRIC = 3;
constexpr int MM_LOENGLISH = 4;
constexpr int MM_HIENGLISH = 5;
constexpr int MM_TWIPS = 6;
constexpr int MM_ISOTROPIC = 7;
constexpr int MM_ANISOTROPIC = 8;

// Text alignment.
constexpr UINT TA_NOUPDATECP = 0;
constexpr UINT TA_UPDATECP = 1;
constexpr UINT TA_LEFT = 0;
constexpr UINT TA_RIGHT = 2;
constexpr UINT TA_CENTER = 6;
constexpr UINT TA_TOP = 0;
constexpr UINT TA_BOTTOM = 8;
constexpr UINT TA_BASELINE = 24;

// Background modes.
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

// ExtTextOut options.
constexpr UINT ETO_OPAQUE = 0x0002;
constexpr UINT ETO_CLIPPED = 0x0004;

// DrawText formats.
constexpr UINT DT_TOP = 0x0000;
constexpr UINT DT_LEFT = 0x0000;
constexpr UINT DT_CENTER = 0x0001;
constexpr UINT DT_RIGHT = 0x0002;
constexpr UINT DT_VCENTER = 0x0004;
constexpr UINT DT_BOTTOM = 0x0008;
constexpr UINT DT_WORDBREAK = 0x0010;
constexpr UINT DT_SINGLELINE = 0x0020;
constexpr UINT DT_EXPANDTABS = 0x0040;
constexpr UINT DT_NOCLIP = 0x0100;
constexpr UINT DT_CALCRECT = 0x0400;
constexpr UINT DT_NOPREFIX = 0x0800;
constexpr UINT DT_END_ELLIPSIS = 0x8000;

// DrawEdge kinds and sides.
constexpr UINT BDR_RAISEDOUTER = 0x0001;
constexpr UINT BDR_SUNKENOUTER = 0x0002;
constexpr UINT BDR_RAISEDINNER = 0x0004;
constexpr UINT BDR_SUNKENINNER = 0x0008;
constexpr UINT EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER;
constexpr UINT EDGE_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER;
constexpr UINT EDGE_ETCHED = BDR_SUNKENOUTER | BDR_RAISEDINNER;
constexpr UINT EDGE_BUMP = BDR_RAISEDOUTER | BDR_SUNKENINNER;
constexpr UINT BF_LEFT = 0x0001;
constexpr UINT BF_TOP = 0x0002;
constexpr UINT BF_RIGHT = 0x0004;
constexpr UINT BF_BOTTOM = 0x0008;
constexpr UINT BF_TOPLEFT = BF_TOP | BF_LEFT;
constexpr UINT BF_BOTTOMRIGHT = BF_BOTTOM | BF_RIGHT;
constexpr UINT BF_RECT = BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM;
constexpr UINT BF_MIDDLE = 0x0800;
constexpr UINT BF_SOFT = 0x1000;
constexpr UINT BF_ADJUST = 0x2000;
constexpr UINT BF_FLAT = 0x4000;
constexpr UINT BF_MONO = 0x8000;

// Pens and brushes.
constexpr int PS_SOLID = 0;
constexpr int PS_DASH = 1;
constexpr int PS_DOT = 2;
constexpr int PS_DASHDOT = 3;
constexpr int PS_DASHDOTDOT = 4;
constexpr int PS_NULL = 5;
constexpr int PS_INSIDEFRAME = 6;
constexpr UINT BS_SOLID = 0;
constexpr UINT BS_NULL = 1;
constexpr UINT BS_HOLLOW = BS_NULL;
constexpr UINT BS_HATCHED = 2;
constexpr UINT BS_PATTERN = 3;
constexpr int HS_HORIZONTAL = 0;
constexpr int HS_VERTICAL = 1;
constexpr int HS_FDIAGONAL = 2;
constexpr int HS_BDIAGONAL = 3;
constexpr int HS_CROSS = 4;
constexpr int HS_DIAGCROSS = 5;

// Stock objects.
constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int DKGRAY_BRUSH = 3;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int HOLLOW_BRUSH = NULL_BRUSH;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;
constexpr int OEM_FIXED_FONT = 10;
constexpr int ANSI_FIXED_FONT = 11;
constexpr int ANSI_VAR_FONT = 12;
constexpr int SYSTEM_FONT = 13;
constexpr int DEVICE_DEFAULT_FONT = 14;
constexpr int SYSTEM_FIXED_FONT = 16;
constexpr int DEFAULT_GUI_FONT = 17;

// Raster operations.
constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr DWORD SRCPAINT = 0x00EE0086;
constexpr DWORD SRCAND = 0x008800C6;
constexpr DWORD SRCINVERT = 0x00660046;
constexpr DWORD PATCOPY = 0x00F00021;
constexpr DWORD DSTINVERT = 0x00550009;
constexpr DWORD BLACKNESS = 0x00000042;
constexpr DWORD WHITENESS = 0x00FF0062;

// Device capabilities.
constexpr int TECHNOLOGY = 2;
constexpr int HORZSIZE = 4;
constexpr int VERTSIZE = 6;
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;
constexpr int PLANES = 14;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;
constexpr int PHYSICALWIDTH = 110;
constexpr int PHYSICALHEIGHT = 111;
constexpr int PHYSICALOFFSETX = 112;
constexpr int PHYSICALOFFSETY = 113;
constexpr int DT_RASDISPLAY = 1;
constexpr int DT_RASPRINTER = 2;
constexpr int SP_ERROR = -1;

struct TEXTMETRIC
{
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    char tmFirstChar;
    char tmLastChar;
    char tmDefaultChar;
    char tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
};
using LPTEXTMETRIC = TEXTMETRIC*;

// The outline-font part of the metrics (logical units): the sizes and offsets the font itself
// gives for sub- and superscript text.
struct OUTLINETEXTMETRIC
{
    UINT otmSize;
    TEXTMETRIC otmTextMetrics;
    UINT otmEMSquare;
    POINT otmptSubscriptSize;
    POINT otmptSubscriptOffset;
    POINT otmptSuperscriptSize;
    POINT otmptSuperscriptOffset;
};
using LPOUTLINETEXTMETRIC = OUTLINETEXTMETRIC*;

class CGdiObject : public CObject
{
    DECLARE_DYNAMIC(CGdiObject)
public:
    BOOL IsCreated() const { return m_bCreated; }
    virtual BOOL DeleteObject();

protected:
    BOOL m_bCreated = FALSE;
};

class CPen : public CGdiObject
{
    DECLARE_DYNAMIC(CPen)
public:
    CPen() = default;
    CPen(int nPenStyle, int nWidth, COLORREF crColor) { CreatePen(nPenStyle, nWidth, crColor); }
    BOOL CreatePen(int nPenStyle, int nWidth, COLORREF crColor);
    int m_nStyle = PS_SOLID;
    int m_nWidth = 0;
    COLORREF m_color = RGB(0, 0, 0);
};

class CBitmap;

class CBrush : public CGdiObject
{
    DECLARE_DYNAMIC(CBrush)
public:
    CBrush() = default;
    explicit CBrush(COLORREF crColor) { CreateSolidBrush(crColor); }
    CBrush(int nIndex, COLORREF crColor) { CreateHatchBrush(nIndex, crColor); }
    BOOL CreateSolidBrush(COLORREF crColor);
    BOOL CreateHatchBrush(int nIndex, COLORREF crColor);
    BOOL CreatePatternBrush(CBitmap* pBitmap);
    BOOL CreateStockObject(int nIndex);
    UINT m_style = BS_SOLID;
    COLORREF m_color = RGB(255, 255, 255);
    int m_hatch = 0;
    QImage m_pattern;
};

class CFont : public CGdiObject
{
    DECLARE_DYNAMIC(CFont)
public:
    CFont() = default;
    BOOL CreateFontIndirect(const LOGFONT* lpLogFont);
    BOOL CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight, BYTE bItalic,
                    BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet, BYTE nOutPrecision, BYTE nClipPrecision,
                    BYTE nQuality, BYTE nPitchAndFamily, LPCTSTR lpszFacename);
    // Tenths of a point; the height is converted to the logical units of pDC (screen pixels without).
    BOOL CreatePointFont(int nPointSize, LPCTSTR lpszFaceName, CDC* pDC = nullptr);
    BOOL CreatePointFontIndirect(const LOGFONT* lpLogFont, CDC* pDC = nullptr);
    BOOL CreateStockObject(int nIndex);
    int GetLogFont(LOGFONT* pLogFont) const;
    const LOGFONT& GetLogFontRef() const { return m_lf; }
    // The font at screen pixels (height taken as device pixels).
    QFont GetQFont() const { return AfxQFontFromLogFont(m_lf); }

private:
    LOGFONT m_lf{};
};

struct BITMAP
{
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;
};

class CBitmap : public CGdiObject
{
    DECLARE_DYNAMIC(CBitmap)
public:
    CBitmap() = default;
    ~CBitmap() override;
    CBitmap(const CBitmap&) = delete;
    CBitmap& operator=(const CBitmap&) = delete;
    BOOL CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight);
    BOOL CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitcount, const void* lpBits);
    int GetBitmap(BITMAP* pBitMap);
    CSize GetBitmapDimension() const { return CSize(m_image.width(), m_image.height()); }
    BOOL DeleteObject() override;
    QImage& GetImage() { return m_image; }
    const QImage& GetImage() const { return m_image; }

    // The memory context it is selected into (set by the context).
    CDC* m_pSelectedInto = nullptr;

private:
    QImage m_image;
};

// One drawing call as a recording device context keeps it: logical and device places.
struct CDrawOp
{
    enum Kind { Text, Line, Rectangle, Fill, Ellipse, Polygon, Polyline, Blt, Pixel, Frame };
    Kind kind;
    CRect logical;            // logical rectangle or, for text, the reference point in left/top
    CRect device;             // device rectangle (text: the cell it covers)
    CPoint devicePoint;       // text: the device reference point; lines: the end point
    CString text;
    CString fontFace;
    int fontDeviceHeight = 0; // device em height
    LONG fontWeight = 0;
    UINT textAlign = 0;
    COLORREF textColor = 0;
    COLORREF bkColor = 0;
    int bkMode = OPAQUE;
    COLORREF penColor = 0;
    int penStyle = PS_SOLID;
    COLORREF brushColor = 0;
    UINT brushStyle = BS_SOLID;
    std::vector<CPoint> points; // device points of polygons and polylines
};

class CDC : public CObject
{
    DECLARE_DYNAMIC(CDC)
public:
    CDC();
    // Draws with a painter owned by someone else (a paint in progress).
    explicit CDC(QPainter* pPainter);
    ~CDC() override;
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    HDC GetSafeHdc() const { return reinterpret_cast<HDC>(const_cast<CDC*>(this)); }
    static CDC* FromHandle(HDC hDC) { return reinterpret_cast<CDC*>(hDC); }

    // A memory context: draws into the bitmap selected into it.
    BOOL CreateCompatibleDC(CDC* pDC);
    // Draws into an image owned by the caller (kept alive while this context lives).
    BOOL AttachImage(QImage* pImage);
    // Draws on any Qt paint device (a printer, an image); the painter is owned here.
    BOOL AttachDevice(QPaintDevice* pDevice);
    // A context on a private image (drawing is kept there, nowhere else).
    BOOL AfxCreateScratch(int nWidth, int nHeight);
    // A measuring context (no drawing surface) of a device with this resolution and size.
    BOOL CreateIC(int nDpiX, int nDpiY, CSize sizeDevice);
    BOOL DeleteDC();

    // Printing, on a context of a printer (AfxCreatePrinterHDC, ui/print.h) or on a context
    // attached to one's handle. A job's pages go to the printer, or into a PDF file when the
    // job or the printer names one; the file replaces its target only when the job ends well.
    // StartDoc answers the job number (> 0) or -1; the others > 0 or -1 (SP_ERROR).
    int StartDoc(const DOCINFO* lpDocInfo);
    int StartDoc(LPCTSTR lpszDocName);
    int StartPage();
    int EndPage();
    int EndDoc();
    int AbortDoc();
    // Draws on the device of the printer context hDC (its settings and job are shared).
    BOOL Attach(HDC hDC);
    HDC Detach();
    BOOL AfxIsPrinterDC() const { return m_printer != nullptr; }
    AFX_PRINTER_DEVICE* AfxGetPrinterDevice() const { return m_printer.get(); }
    // The unprintable edges of a measuring context of a printer, device pixels.
    void AfxSetPrinterMargins(const CRect& rectMargins) { m_rectMargins = rectMargins; }

    virtual BOOL IsPrinting() const { return m_bPrinting; }
    void SetPrinting(BOOL b) { m_bPrinting = b; }
    QPainter* GetPainter() const { return m_pPainter; }
    // A bitmap selected here is going away: stop drawing into it.
    void AfxReleaseBitmap(CBitmap* pBitmap);

    // Mapping.
    int SetMapMode(int nMapMode);
    int GetMapMode() const { return m_state.mapMode; }
    CPoint SetWindowOrg(int x, int y);
    CPoint SetWindowOrg(POINT p) { return SetWindowOrg(p.x, p.y); }
    CPoint GetWindowOrg() const { return m_state.windowOrg; }
    CPoint SetViewportOrg(int x, int y);
    CPoint SetViewportOrg(POINT p) { return SetViewportOrg(p.x, p.y); }
    CPoint GetViewportOrg() const { return m_state.viewportOrg; }
    CPoint OffsetWindowOrg(int dx, int dy);
    CPoint OffsetViewportOrg(int dx, int dy);
    CSize SetWindowExt(int cx, int cy);
    CSize SetViewportExt(int cx, int cy);
    CSize GetWindowExt() const;
    CSize GetViewportExt() const;
    void LPtoDP(LPPOINT lpPoints, int nCount = 1) const;
    void LPtoDP(LPRECT lpRect) const;
    void LPtoDP(LPSIZE lpSize) const;
    void DPtoLP(LPPOINT lpPoints, int nCount = 1) const;
    void DPtoLP(LPRECT lpRect) const;
    void DPtoLP(LPSIZE lpSize) const;
    virtual int GetDeviceCaps(int nIndex) const;

    // Objects and state.
    CFont* SelectObject(CFont* pFont);
    CPen* SelectObject(CPen* pPen);
    CBrush* SelectObject(CBrush* pBrush);
    CBitmap* SelectObject(CBitmap* pBitmap);
    CGdiObject* SelectStockObject(int nIndex);
    CFont* GetCurrentFont() const { return m_state.font; }
    CPen* GetCurrentPen() const { return m_state.pen; }
    CBrush* GetCurrentBrush() const { return m_state.brush; }
    CBitmap* GetCurrentBitmap() const { return m_pBitmap; }
    COLORREF SetTextColor(COLORREF crColor);
    COLORREF GetTextColor() const { return m_state.textColor; }
    COLORREF SetBkColor(COLORREF crColor);
    COLORREF GetBkColor() const { return m_state.bkColor; }
    int SetBkMode(int nBkMode);
    int GetBkMode() const { return m_state.bkMode; }
    UINT SetTextAlign(UINT nFlags);
    UINT GetTextAlign() const { return m_state.textAlign; }
    int SaveDC();
    BOOL RestoreDC(int nSavedDC);
    int IntersectClipRect(int x1, int y1, int x2, int y2);
    int IntersectClipRect(LPCRECT lpRect) { return IntersectClipRect(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom); }
    int SelectClipRgn(std::nullptr_t);
    CPoint GetCurrentPosition() const { return m_state.currentPos; }

    // Text (logical units).
    BOOL TextOut(int x, int y, const CString& str);
    BOOL TextOut(int x, int y, LPCTSTR lpszString, int nCount);
    BOOL ExtTextOut(int x, int y, UINT nOptions, LPCRECT lpRect, const CString& str, LPINT lpDxWidths = nullptr);
    int DrawText(const CString& str, LPRECT lpRect, UINT nFormat);
    int DrawText(LPCTSTR lpszString, int nCount, LPRECT lpRect, UINT nFormat);
    CSize GetTextExtent(const CString& str) const;
    CSize GetTextExtent(LPCTSTR lpszString, int nCount) const;
    CSize GetOutputTextExtent(const CString& str) const { return GetTextExtent(str); }
    BOOL GetTextMetrics(LPTEXTMETRIC lpMetrics) const;
    BOOL GetOutputTextMetrics(LPTEXTMETRIC lpMetrics) const { return GetTextMetrics(lpMetrics); }
    BOOL GetCharWidth(UINT nFirstChar, UINT nLastChar, LPINT lpBuffer) const;
    // 0 when the selected font is no outline font (no sub- and superscript sizes of its own);
    // else the size of the record, filled when lpotm is given and cbData holds it.
    UINT GetOutlineTextMetrics(UINT cbData, LPOUTLINETEXTMETRIC lpotm) const;
    // UTF-16 text.
    BOOL TextOutW(int x, int y, const WCHAR* lpszString, int nCount);
    CSize GetTextExtentW(const WCHAR* lpszString, int nCount) const;

    // Lines and shapes (logical units).
    CPoint MoveTo(int x, int y);
    CPoint MoveTo(POINT p) { return MoveTo(p.x, p.y); }
    BOOL LineTo(int x, int y);
    BOOL LineTo(POINT p) { return LineTo(p.x, p.y); }
    BOOL Rectangle(int x1, int y1, int x2, int y2);
    BOOL Rectangle(LPCRECT lpRect) { return Rectangle(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom); }
    BOOL Ellipse(int x1, int y1, int x2, int y2);
    BOOL Ellipse(LPCRECT lpRect) { return Ellipse(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom); }
    BOOL Polygon(const POINT* lpPoints, int nCount);
    BOOL Polyline(const POINT* lpPoints, int nCount);
    void FillRect(LPCRECT lpRect, CBrush* pBrush);
    void FillSolidRect(LPCRECT lpRect, COLORREF clr);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF clr);
    void FrameRect(LPCRECT lpRect, CBrush* pBrush);
    void Draw3dRect(LPCRECT lpRect, COLORREF clrTopLeft, COLORREF clrBottomRight);
    // A 3-D edge in the system's 3-D colours: two lines of one logical unit (outer, inner) on
    // the sides of nFlags; BF_MIDDLE fills the inside with the face colour, BF_ADJUST shrinks
    // the rectangle by the edge. The background colour stays as it was.
    BOOL DrawEdge(LPRECT lpRect, UINT nEdge, UINT nFlags);
    void DrawFocusRect(LPCRECT lpRect);
    // Inverts every pixel of the rectangle (twice restores it).
    void InvertRect(LPCRECT lpRect);
    BOOL PatBlt(int x, int y, int nWidth, int nHeight, DWORD dwRop);
    BOOL BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, DWORD dwRop);
    BOOL StretchBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, int nSrcWidth,
                    int nSrcHeight, DWORD dwRop);
    COLORREF SetPixel(int x, int y, COLORREF crColor);
    COLORREF GetPixel(int x, int y) const;

protected:
    // Draws one run of text (str is the form kept in the recording; width and advances in
    // device pixels, advances empty for the font's own).
    BOOL DrawTextRun(int x, int y, UINT nOptions, LPCRECT lpRect, const CString& str, const QString& text, int width,
                     const std::vector<int>& advances);
    // Polygon (closed) or polyline through the points.
    BOOL DrawPoints(const POINT* lpPoints, int nCount, bool bClosed);
    // Device-level measuring of the selected font (device pixels). The recording context
    // answers with fixed metrics.
    struct FontMetrics {
        int ascent = 0, descent = 0, internalLeading = 0, externalLeading = 0, aveWidth = 0, maxWidth = 0;
    };
    virtual FontMetrics DeviceMetrics() const;
    virtual int DeviceTextWidth(const CString& str) const;
    virtual int DeviceTextWidthQ(const QString& str) const;
    // Sub- and superscript sizes and offsets of the selected font, device pixels.
    struct ScriptMetrics {
        int em = 0;
        CSize subSize, subOffset, superSize, superOffset;
    };
    virtual bool DeviceScriptMetrics(ScriptMetrics& out) const;
    virtual int DeviceResolutionX() const;
    virtual int DeviceResolutionY() const;
    virtual CSize DeviceSize() const;
    // Every drawing call passes here before it is painted.
    virtual void Record(const CDrawOp&) {}

    // The selected font as a LOGFONT whose height is in device pixels.
    LOGFONT DeviceLogFont() const;
    QFont DeviceQFont() const;
    // The Qt font and metrics of the selected font on the painter's device, made again only
    // when the font or the device changes (text is measured a character at a time).
    const struct CDCFontCache& DeviceFontCache() const;
    int ScaleX(int v) const;  // logical length -> device, along x
    int ScaleY(int v) const;
    int UnscaleX(int v) const; // device length -> logical
    int UnscaleY(int v) const;
    CRect DeviceRect(int x1, int y1, int x2, int y2) const;  // normalised
    CDrawOp NewOp(CDrawOp::Kind kind) const;
    void ApplyState();
    void EndPainter();

    struct State {
        int mapMode = MM_TEXT;
        CPoint windowOrg, viewportOrg;
        CSize windowExt{1, 1}, viewportExt{1, 1};
        CFont* font = nullptr;
        CPen* pen = nullptr;
        CBrush* brush = nullptr;
        COLORREF textColor = RGB(0, 0, 0);
        COLORREF bkColor = RGB(255, 255, 255);
        int bkMode = OPAQUE;
        UINT textAlign = TA_LEFT | TA_TOP;
        CPoint currentPos;
        std::optional<CRect> clip;  // device
    };
    State m_state;
    std::vector<State> m_saved;
    QPainter* m_pPainter = nullptr;
    mutable std::shared_ptr<struct CDCFontCache> m_pFontCache;
    friend struct CDCFontCache;
    BOOL m_bOwnsPainter = FALSE;
    BOOL m_bMemory = FALSE;
    BOOL m_bPrinting = FALSE;
    CBitmap* m_pBitmap = nullptr;
    std::unique_ptr<CBitmap> m_defaultBitmap;
    std::unique_ptr<QImage> m_scratch;
    int m_nResX = 96;
    int m_nResY = 96;
    CSize m_sizeInfo;  // the device size of a measuring context (the whole paper of a printer)
    CRect m_rectMargins;
    std::shared_ptr<AFX_PRINTER_DEVICE> m_printer;
    HDC m_hAttached = nullptr;
};

// The paint in progress of a window (valid inside OnPaint).
class CPaintDC : public CDC
{
public:
    explicit CPaintDC(CWnd* pWnd);
    ~CPaintDC() override;
    CRect m_rcPaint;  // PAINTSTRUCT's rectangle: the whole client area

private:
    CWnd* m_pWnd;
};

// A window's context outside a paint (see CWnd::GetDC).
class CClientDC : public CDC
{
public:
    explicit CClientDC(CWnd* pWnd);
};

// Records every drawing call instead of painting; fonts measure with fixed metrics: ascent
// 4/5 of the device em height, descent the rest, every character half the em height wide (or
// the font's own width when it has one); sub- and superscript 7/10 of the em.
class CRecordingDC : public CDC
{
public:
    explicit CRecordingDC(int nDpi = 96, CSize sizeDevice = CSize(816, 1056));
    std::vector<CDrawOp> m_ops;
    void Clear() { m_ops.clear(); }
    std::vector<CDrawOp> TextOps() const;

protected:
    FontMetrics DeviceMetrics() const override;
    int DeviceTextWidth(const CString& str) const override;
    int DeviceTextWidthQ(const QString& str) const override;
    // Sub- and superscript 7/10 of the em, offset 1/7 (sub) and 1/3 (super) of the em.
    bool DeviceScriptMetrics(ScriptMetrics& out) const override;
    int DeviceResolutionX() const override { return m_nDpi; }
    int DeviceResolutionY() const override { return m_nDpi; }
    CSize DeviceSize() const override { return m_size; }
    void Record(const CDrawOp& op) override { m_ops.push_back(op); }

private:
    int m_nDpi;
    CSize m_size;
};
