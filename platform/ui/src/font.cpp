#include "ui/font.h"
#include "ui/text.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QScreen>

#include <cmath>
#include <cstring>

namespace {

// Writes the low byte first whatever the host's byte order. Going through DWORD keeps the shifts
// well defined for negative values: -13 is stored as F3 FF FF FF.
void PutLong(BYTE* p, LONG v)
{
    const DWORD u = static_cast<DWORD>(v);
    p[0] = static_cast<BYTE>(u);
    p[1] = static_cast<BYTE>(u >> 8);
    p[2] = static_cast<BYTE>(u >> 16);
    p[3] = static_cast<BYTE>(u >> 24);
}

// Each byte is widened to DWORD before shifting, so a high top byte cannot run into the sign bit
// of an int.
LONG GetLong(const BYTE* p)
{
    return static_cast<LONG>(static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) |
                             (static_cast<DWORD>(p[2]) << 16) | (static_cast<DWORD>(p[3]) << 24));
}

constexpr int kDefaultPixelHeight = 13;

// Faces of the templates and stored fonts, and the installed face that stands in for each.
struct FaceTwin {
    const char* face;
    const char* installed;
};
const FaceTwin kFaceTwins[] = {
    {"MS Sans Serif", "Liberation Sans"},
    {"Microsoft Sans Serif", "Liberation Sans"},
    {"MS Shell Dlg", "Liberation Sans"},
    {"MS Shell Dlg 2", "Liberation Sans"},
    {"Arial", "Liberation Sans"},
    {"Helvetica", "Liberation Sans"},
    {"Tahoma", "Liberation Sans"},
    {"Arial Narrow", "Liberation Sans Narrow"},
    {"Times New Roman", "Liberation Serif"},
    {"Times", "Liberation Serif"},
    {"MS Serif", "Liberation Serif"},
    {"Courier New", "Liberation Mono"},
    {"Courier", "Liberation Mono"},
    {"Verdana", "DejaVu Sans"},
    {"Segoe UI", "DejaVu Sans"},
    {"System", "DejaVu Sans"},
    {"Lucida Console", "DejaVu Sans Mono"},
    {"Consolas", "DejaVu Sans Mono"},
    {"Fixedsys", "DejaVu Sans Mono"},
    {"Terminal", "DejaVu Sans Mono"},
};

}  // namespace

CString AfxInstalledFontFace(const CString& strFace)
{
    for (const FaceTwin& twin : kFaceTwins)
        if (strFace.CompareNoCase(twin.face) == 0)
            return twin.installed;
    return strFace;
}

namespace {
// The face itself first (so the font keeps its name), then the installed face that stands in.
void SetFace(QFont& font, const CString& strFace)
{
    const CString installed = AfxInstalledFontFace(strFace);
    if (installed == strFace)
        font.setFamily(ToQt(strFace));
    else
        font.setFamilies({ToQt(strFace), ToQt(installed)});
}
}  // namespace

// Adding 36, half of 72, rounds to the nearest pixel: 8 points at 96 per inch give (768 + 36) / 72
// = 11. Point sizes below 1 count as 1.
QFont AfxDialogQFont(const CString& strFace, int nPointSize)
{
    QFont font;
    SetFace(font, strFace);
    int dpi = 96;
    // Without an application object or a screen there is no resolution to ask for, so 96 stays.
    if (QGuiApplication::instance() != nullptr)
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            dpi = std::max(1, static_cast<int>(std::lround(screen->logicalDotsPerInchY())));
    // The character height of nPointSize points, rounded as the system rounds it.
    const int px = (std::max(1, nPointSize) * dpi + 36) / 72;
    font.setPixelSize(std::max(1, px));
    return font;
}

// The horizontal unit is the mean advance of the 52 letters, and adding 26 rounds it: a width of
// 340 gives 366 / 52 = 7. Neither unit can be zero.
CSize AfxDialogBaseUnits(const QFont& font)
{
    const QFontMetrics fm(font);
    const int width = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return CSize(std::max(1, (width + 26) / 52), std::max(1, fm.height()));
}

// Five 4-byte numbers fill offsets 0 to 19, eight single bytes 20 to 27, and the face starts at
// 28. AfxLogFontFromBytes reads the same offsets, so change both together. The array bound is not
// enforced by the language: the caller must supply the full size.
void AfxLogFontToBytes(const LOGFONT& lf, BYTE out[LOGFONT_STORED_SIZE])
{
    PutLong(out + 0, lf.lfHeight);
    PutLong(out + 4, lf.lfWidth);
    PutLong(out + 8, lf.lfEscapement);
    PutLong(out + 12, lf.lfOrientation);
    PutLong(out + 16, lf.lfWeight);
    out[20] = lf.lfItalic;
    out[21] = lf.lfUnderline;
    out[22] = lf.lfStrikeOut;
    out[23] = lf.lfCharSet;
    out[24] = lf.lfOutPrecision;
    out[25] = lf.lfClipPrecision;
    out[26] = lf.lfQuality;
    out[27] = lf.lfPitchAndFamily;
    std::memcpy(out + 28, lf.lfFaceName, LF_FACESIZE);
}

BOOL AfxLogFontFromBytes(const BYTE* pData, UINT nSize, LOGFONT& lf)
{
    if (pData == nullptr || nSize != LOGFONT_STORED_SIZE)
        return FALSE;
    // Decoded into a local first; a rejected input leaves lf untouched.
    LOGFONT r;
    r.lfHeight = GetLong(pData + 0);
    r.lfWidth = GetLong(pData + 4);
    r.lfEscapement = GetLong(pData + 8);
    r.lfOrientation = GetLong(pData + 12);
    r.lfWeight = GetLong(pData + 16);
    r.lfItalic = pData[20];
    r.lfUnderline = pData[21];
    r.lfStrikeOut = pData[22];
    r.lfCharSet = pData[23];
    r.lfOutPrecision = pData[24];
    r.lfClipPrecision = pData[25];
    r.lfQuality = pData[26];
    r.lfPitchAndFamily = pData[27];
    // The face is copied as raw bytes and may lack a terminator, which is why it should be read
    // through AfxLogFontFaceName.
    std::memcpy(r.lfFaceName, pData + 28, LF_FACESIZE);
    lf = r;
    return TRUE;
}

CString AfxLogFontFaceName(const LOGFONT& lf)
{
    // The search stops at the field's end, so a name that fills the field without a null is taken
    // whole.
    const void* nul = std::memchr(lf.lfFaceName, 0, LF_FACESIZE);
    const int n = nul ? static_cast<int>(static_cast<const char*>(nul) - lf.lfFaceName) : LF_FACESIZE;
    return CString(lf.lfFaceName, n);
}

void AfxSetLogFontFaceName(LOGFONT& lf, LPCTSTR lpszFace)
{
    // Clearing the field first removes the old name and guarantees a final null, since at most
    // LF_FACESIZE - 1 characters are copied. A null face leaves the name empty.
    std::memset(lf.lfFaceName, 0, LF_FACESIZE);
    if (lpszFace != nullptr)
        std::strncpy(lf.lfFaceName, lpszFace, LF_FACESIZE - 1);
}

QFont AfxQFontFromLogFont(const LOGFONT& lf)
{
    QFont font;
    const CString face = AfxLogFontFaceName(lf);
    if (!face.IsEmpty())
        SetFace(font, face);
    // The high four bits hold the family and the low two the pitch, hence the separate masks.
    switch (lf.lfPitchAndFamily & 0xF0) {
    case FF_ROMAN: font.setStyleHint(QFont::Serif); break;
    case FF_SWISS: font.setStyleHint(QFont::SansSerif); break;
    case FF_MODERN: font.setStyleHint(QFont::Monospace); break;
    case FF_SCRIPT: font.setStyleHint(QFont::Cursive); break;
    case FF_DECORATIVE: font.setStyleHint(QFont::Decorative); break;
    default: break;
    }
    if ((lf.lfPitchAndFamily & 0x03) == FIXED_PITCH)
        font.setFixedPitch(true);
    // FW_DONTCARE becomes normal weight; other values are clamped to the 1 to 1000 range Qt
    // accepts.
    LONG weight = lf.lfWeight == FW_DONTCARE ? FW_NORMAL : lf.lfWeight;
    weight = std::max<LONG>(1, std::min<LONG>(1000, weight));
    font.setWeight(static_cast<QFont::Weight>(weight));
    font.setItalic(lf.lfItalic != 0);
    font.setUnderline(lf.lfUnderline != 0);
    font.setStrikeOut(lf.lfStrikeOut != 0);

    // The sign selects the meaning: negative is a character height (-13 gives 13 pixels), positive
    // a cell height, and zero the default. Face and weight are set earlier because the cell branch
    // measures the font.
    if (lf.lfHeight < 0) {
        font.setPixelSize(static_cast<int>(std::min<LONG>(-static_cast<long long>(lf.lfHeight), 100000)));
    } else if (lf.lfHeight > 0) {
        // Cell height: shrink the character height until ascent plus descent fits.
        const int cell = static_cast<int>(std::min<LONG>(lf.lfHeight, 100000));
        font.setPixelSize(cell);
        const qreal h = QFontMetricsF(font).height();
        if (h > cell) {
            // One proportional step rather than a search: for a cell of 20 that measures 23, 400 /
            // 23 rounds to 17 pixels.
            const int em = std::max(1, static_cast<int>(std::lround(cell * cell / h)));
            font.setPixelSize(em);
        }
    } else {
        font.setPixelSize(kDefaultPixelHeight);
    }
    if (lf.lfWidth > 0) {
        // Average width asked for: stretch relative to the font's own average width.
        const qreal avg = QFontMetricsF(font).averageCharWidth();
        if (avg > 0) {
            // Stretch is a percentage, so width 6 against an average of 7.5 gives 80. It must
            // follow the sizing above, because the average depends on the pixel size.
            const int stretch = static_cast<int>(std::lround(100.0 * lf.lfWidth / avg));
            font.setStretch(std::max(1, std::min(4000, stretch)));
        }
    }
    return font;
}

LOGFONT AfxLogFontFromQFont(const QFont& font, int nDpi)
{
    LOGFONT lf;
    std::memset(&lf, 0, sizeof lf);
    // Qt reports -1 here when the font was sized in points; only then does nDpi matter. Ten points
    // at 96 give 13, stored as -13.
    int px = font.pixelSize();
    if (px <= 0)
        px = static_cast<int>(std::lround(font.pointSizeF() * nDpi / 72.0));
    lf.lfHeight = -px;
    lf.lfWeight = font.weight();
    lf.lfItalic = font.italic() ? 1 : 0;
    lf.lfUnderline = font.underline() ? 1 : 0;
    lf.lfStrikeOut = font.strikeOut() ? 1 : 0;
    lf.lfCharSet = ANSI_CHARSET;
    lf.lfPitchAndFamily = font.fixedPitch() ? FIXED_PITCH : DEFAULT_PITCH;
    AfxSetLogFontFaceName(lf, FromQt(font.family()));
    return lf;
}
