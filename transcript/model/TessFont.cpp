/*
 * Keeps one font entry of a transcript, turns it into a GDI font on demand, draws text with it and
 * stores it as a versioned record. Setters of font attributes change the logical font m_lf and
 * raise m_bFontChanged; GetCFont rebuilds m_font when that flag is up, so drawing code has to
 * fetch the font through it. The TextOut methods share DrawText, which may itself change m_lf, for
 * the sub- or superscript size and briefly for strikeout. Loading fills a separate Record in
 * ReadRecord, and Apply then copies it into the entry.
 */
#include "model/TessFont.h"

#include "model/RecordIO.h"

#include <cstring>

namespace {

// Twelve points in twips (12 * 20 = 240). The negative sign makes GDI match the character height
// instead of the cell height, which includes internal leading.
constexpr LONG kDefaultHeight = -240;

// Archive version from which the record holds fields 1-7, and from which it is whole.
constexpr int kVersionEffects = 46;
constexpr int kVersionWhole = 92;
// Stream version from which sub- and superscript are stored.
constexpr int kStreamVersionScripts = 76;

}  // namespace

// Holds a loaded entry until it is known to be good. The members stand in file order and are
// counted from 1: lf is 1, crText 2, nVerticalOffset 7, the two script switches 8 and 9, the
// normal heights 10 and 11. The nFields arguments of ReadRecord and Apply use this count.
// ReadRecord fills the struct by position, so a reordered member needs the same move in its
// initialiser list.
struct CTessFont::Record
{
    LOGFONT lf;
    COLORREF crText;
    COLORREF crBk;
    DWORD dwFlags;
    LONG nSpacing;
    unsigned char byUnderline;
    LONG nVerticalOffset;
    int bSubscript;
    int bSuperscript;
    LONG nSubNormal;
    LONG nSuperNormal;
};

// The plain members have no initialisers of their own, so MakeDefaultFont must set each of them; a
// member added to the class needs a line there too.
CTessFont::CTessFont()
{
    MakeDefaultFont();
}

// The GDI font is not shared: m_font starts empty and m_bFontChanged starts at 1, so the copy
// builds its own font at its first GetCFont.
CTessFont::CTessFont(const CTessFont& other)
    : m_bSubscript(other.m_bSubscript),
      m_bSuperscript(other.m_bSuperscript),
      m_lf(other.m_lf),
      m_nSpacing(other.m_nSpacing),
      m_crText(other.m_crText),
      m_crBk(other.m_crBk),
      m_nVerticalOffset(other.m_nVerticalOffset),
      m_byUnderlineStyle(other.m_byUnderlineStyle),
      m_dwFlags(other.m_dwFlags),
      m_bFontChanged(1),
      m_nSubscriptNormalHeight(other.m_nSubscriptNormalHeight),
      m_nSuperscriptNormalHeight(other.m_nSuperscriptNormalHeight)
{
}

CTessFont& CTessFont::operator=(const CTessFont& other)
{
    if (this == &other)
        return *this;
    m_bSubscript = other.m_bSubscript;
    m_bSuperscript = other.m_bSuperscript;
    m_lf = other.m_lf;
    m_nSpacing = other.m_nSpacing;
    m_crText = other.m_crText;
    m_crBk = other.m_crBk;
    m_nVerticalOffset = other.m_nVerticalOffset;
    m_byUnderlineStyle = other.m_byUnderlineStyle;
    m_dwFlags = other.m_dwFlags;
    // m_font still holds the font made from the former m_lf; the raised flag makes the next
    // GetCFont replace it.
    m_bFontChanged = 1;
    m_nSubscriptNormalHeight = other.m_nSubscriptNormalHeight;
    m_nSuperscriptNormalHeight = other.m_nSuperscriptNormalHeight;
    return *this;
}

CTessFont::~CTessFont() = default;

// The cached GDI font and its changed flag take no part, so an entry equals its copy even when
// just one of them has built its font. The normal heights do count.
bool CTessFont::operator==(const CTessFont& o) const
{
    // Height through pitch and family are the first seven 32-bit words of the record.
    BYTE a[LOGFONT_STORED_SIZE];
    BYTE b[LOGFONT_STORED_SIZE];
    AfxLogFontToBytes(m_lf, a);
    AfxLogFontToBytes(o.m_lf, b);
    // The face name is compared as a string, apart from the 28 bytes before it, so leftovers
    // behind its terminating zero do not make two fonts differ.
    return std::memcmp(a, b, 28) == 0 && std::strncmp(m_lf.lfFaceName, o.m_lf.lfFaceName, LF_FACESIZE) == 0 &&
           m_dwFlags == o.m_dwFlags && m_nSpacing == o.m_nSpacing && m_nVerticalOffset == o.m_nVerticalOffset &&
           m_crText == o.m_crText && m_crBk == o.m_crBk && m_byUnderlineStyle == o.m_byUnderlineStyle &&
           m_bSubscript == o.m_bSubscript && m_bSuperscript == o.m_bSuperscript &&
           m_nSubscriptNormalHeight == o.m_nSubscriptNormalHeight &&
           m_nSuperscriptNormalHeight == o.m_nSuperscriptNormalHeight;
}

void CTessFont::MakeDefaultFont()
{
    // Clearing first gives the fields not named below a defined value: width 0 lets GDI pick the
    // width that suits the height, and character set 0 is ANSI_CHARSET.
    std::memset(&m_lf, 0, sizeof m_lf);
    m_lf.lfHeight = kDefaultHeight;
    m_lf.lfWeight = FW_NORMAL;
    m_lf.lfQuality = PROOF_QUALITY;
    m_lf.lfPitchAndFamily = FF_MODERN | DEFAULT_PITCH;
    AfxSetLogFontFaceName(m_lf, "Courier New");
    m_bSubscript = 0;
    m_bSuperscript = 0;
    m_nSpacing = 160;
    m_crText = RGB(0, 0, 0);
    m_crBk = RGB(255, 255, 255);
    m_dwFlags = 0;
    m_nVerticalOffset = 0;
    m_byUnderlineStyle = UnderlineNone;
    // Both normal heights start equal to lfHeight, because switching an effect off copies one of
    // them back into lfHeight.
    m_nSubscriptNormalHeight = kDefaultHeight;
    m_nSuperscriptNormalHeight = kDefaultHeight;
    m_bFontChanged = 1;
}

// Rebuilding is put off until the font is needed, so a run of setter calls costs one
// CreateFontIndirect. The reference stays the same object, but the GDI font inside it is replaced
// by the first call after a change.
CFont& CTessFont::GetCFont()
{
    if (m_bFontChanged)
    {
        // The old GDI object has to go before the same CFont can take a new one.
        m_font.DeleteObject();
        m_font.CreateFontIndirect(&m_lf);
        m_bFontChanged = 0;
    }
    return m_font;
}

// The caller should select the returned font back before this entry's font is rebuilt, since
// GetCFont deletes the GDI object that would still be selected.
CFont* CTessFont::Select(CDC* pDC, int bColor)
{
    CFont* pOld = pDC->SelectObject(&GetCFont());
    pDC->SetTextColor(bColor ? m_crText : RGB(0, 0, 0));
    // The context keeps no extra inter-character space: characters advance by their widths.
    return pOld;
}

// Sub- and superscript exclude each other. Switching on leaves lfHeight alone, and DrawText
// derives the smaller size at the next drawing; switching off puts the normal height back.
void CTessFont::SetSubscript(int bSubscript)
{
    m_bFontChanged = 1;
    m_bSubscript = bSubscript;
    if (bSubscript)
    {
        // Coming straight from superscript, lfHeight may already be the reduced size, so it is not
        // saved as the normal height.
        if (m_bSuperscript)
            m_bSuperscript = 0;
        else
            m_nSubscriptNormalHeight = m_lf.lfHeight;
    }
    else
        m_lf.lfHeight = m_nSubscriptNormalHeight;
}

// Mirrors SetSubscript with its own saved height; a change to one of the two methods belongs in
// the other as well.
void CTessFont::SetSuperscript(int bSuperscript)
{
    m_bFontChanged = 1;
    m_bSuperscript = bSuperscript;
    if (bSuperscript)
    {
        if (m_bSubscript)
            m_bSubscript = 0;
        else
            m_nSuperscriptNormalHeight = m_lf.lfHeight;
    }
    else
        m_lf.lfHeight = m_nSuperscriptNormalHeight;
}

void CTessFont::GetLogFont(LOGFONT* pLogFont) const
{
    if (pLogFont)
        *pLogFont = m_lf;
}

// Takes over a whole logical font. A null pointer throws here, while GetLogFont ignores one.
// NormalizeHeight also resets both normal heights, so an entry with an effect on gets its reduced
// size derived afresh at the next drawing.
void CTessFont::SetLogFont(const LOGFONT* pLogFont)
{
    if (!pLogFont)
        AfxThrowInvalidArgException();
    m_lf = *pLogFont;
    NormalizeHeight();
    // The underline is drawn by hand: it lives in the underline style, never in the GDI font.
    if (m_lf.lfUnderline)
    {
        // Left set, GDI would draw its own underline in addition to the line DrawText draws.
        m_lf.lfUnderline = 0;
        m_byUnderlineStyle = UnderlineSolid;
    }
    else
        m_byUnderlineStyle = UnderlineNone;
    m_bFontChanged = 1;
}

void CTessFont::SetHeight(long nHeight)
{
    m_lf.lfHeight = static_cast<LONG>(nHeight);
    m_bFontChanged = 1;
    NormalizeHeight();
}

// Rounds the height to whole points (20 twips), halves away from zero, and makes the result the
// normal height of both effects. For example -249 becomes -240, while -250 has a remainder of 10
// and becomes -260. Magnitudes below 10 become 0.
void CTessFont::NormalizeHeight()
{
    // The wider type matters for the lowest LONG, whose negation does not fit a LONG.
    const long long h = m_lf.lfHeight;
    const long long mag = h < 0 ? -h : h;
    long long rounded = mag / 20 * 20 + (mag % 20 >= 10 ? 20 : 0);
    if (rounded > 0x7FFFFFFF)
        rounded -= 20;
    m_lf.lfHeight = static_cast<LONG>(h < 0 ? -rounded : rounded);
    m_nSubscriptNormalHeight = m_lf.lfHeight;
    m_nSuperscriptNormalHeight = m_lf.lfHeight;
}

void CTessFont::SetWeight(long nWeight)
{
    m_lf.lfWeight = static_cast<LONG>(nWeight);
    m_bFontChanged = 1;
}

void CTessFont::SetItalic(BYTE byItalic)
{
    m_lf.lfItalic = byItalic;
    m_bFontChanged = 1;
}

void CTessFont::SetStrikeOut(BYTE byStrikeOut)
{
    m_lf.lfStrikeOut = byStrikeOut;
    m_bFontChanged = 1;
}

CString CTessFont::GetFaceName() const
{
    return AfxLogFontFaceName(m_lf);
}

void CTessFont::SetFaceName(const CString& strFace)
{
    // Clearing the whole array and copying at most LF_FACESIZE - 1 bytes keeps a zero at the end
    // of the name; ReadRecord rejects a stored name without one.
    std::memset(m_lf.lfFaceName, 0, LF_FACESIZE);
    std::memcpy(m_lf.lfFaceName, strFace.GetString(), static_cast<size_t>(std::min(strFace.GetLength(), LF_FACESIZE - 1)));
    m_bFontChanged = 1;
}

// The mask 0x87 keeps the pitch bits, and byFamily is added unmasked, so it must carry family bits
// alone. With 0x31 stored, FF_ROMAN (0x10) gives 0x01 | 0x10 = 0x11.
void CTessFont::SetFamily(BYTE byFamily)
{
    m_lf.lfPitchAndFamily = static_cast<BYTE>((m_lf.lfPitchAndFamily & 0x87) | byFamily);
    m_bFontChanged = 1;
}

// Replaces the two pitch bits and keeps the family: 0x30 with FIXED_PITCH (1) becomes 0x31.
void CTessFont::SetPitch(BYTE byPitch)
{
    m_lf.lfPitchAndFamily = static_cast<BYTE>((m_lf.lfPitchAndFamily & 0xFC) | byPitch);
    m_bFontChanged = 1;
}

void CTessFont::SetBkColor(COLORREF cr)
{
    // The background is a matter of the device context, not of the GDI font, so m_bFontChanged is
    // left alone.
    m_crBk = cr;
    m_dwFlags |= FlagOpaque;
}

void CTessFont::SetBkTransparent(int bTransparent)
{
    // m_crBk is kept while transparent, so making the background opaque again brings the former
    // colour back.
    if (bTransparent)
        m_dwFlags &= ~static_cast<DWORD>(FlagOpaque);
    else
        m_dwFlags |= FlagOpaque;
}

// ---------------------------------------------------------------------------
// Drawing

template <class Draw, class Measure>
int CTessFont::DrawText(CDC* pDC, int x, int y, int nCount, int bColor, Draw draw, Measure measure)
{
    // The callers supply the text calls: measure runs once the font is selected, since the extent
    // depends on it, and draw runs after the background is set. The lines follow the text, so they
    // lie on top of an opaque background.
    if (!pDC)
        AfxThrowInvalidArgException();
    // Sub- and superscript: the entry takes the size its own font gives for them (kept until the
    // effect is switched off); a font without outline metrics keeps its height.
    if (m_bSubscript || m_bSuperscript)
    {
        const bool bSub = m_bSubscript != 0;
        // Equal heights mean the reduced size has not been derived yet. With a normal height of
        // -240 and a metric of 160, lfHeight becomes -160; the next drawing sees -160 != -240 and
        // does not shrink it again.
        if (m_lf.lfHeight == (bSub ? m_nSubscriptNormalHeight : m_nSuperscriptNormalHeight))
        {
            OUTLINETEXTMETRIC otm;
            CFont* pPrev = pDC->SelectObject(&GetCFont());
            const UINT nGot = pDC->GetOutlineTextMetrics(sizeof otm, &otm);
            pDC->SelectObject(pPrev);
            if (nGot)
            {
                // Negative again, to request a character height. GetHeight reports this reduced
                // size until the effect is switched off.
                m_lf.lfHeight = -(bSub ? otm.otmptSubscriptSize.y : otm.otmptSuperscriptSize.y);
                m_bFontChanged = 1;
            }
        }
        // With y pointing up, subscript goes 50 twips below the baseline and superscript 75 above.
        // The underline and strikeout positions use the shifted y too.
        y += bSub ? -50 : 75;
    }

    const bool bStrikeOut = m_lf.lfStrikeOut != 0;
    if (bStrikeOut)
    {
        // The flag is taken out of the logical font while the text is drawn, so that GDI adds no
        // strikeout of its own to the line drawn below.
        m_lf.lfStrikeOut = 0;
        m_bFontChanged = 1;
    }

    CFont* pOldFont = pDC->SelectObject(&GetCFont());
    // Background, pen and font are put back before returning, but this text colour stays in the
    // context.
    pDC->SetTextColor(bColor ? m_crText : RGB(0, 0, 0));
    const CSize extent = measure();

    const COLORREF crOldBk = pDC->GetBkColor();
    const int nOldMode = pDC->GetBkMode();
    if (m_dwFlags & FlagOpaque)
    {
        pDC->SetBkMode(OPAQUE);
        pDC->SetBkColor(m_crBk);
    }
    else
        pDC->SetBkMode(TRANSPARENT);
    draw(x, y);
    pDC->SetBkColor(crOldBk);
    pDC->SetBkMode(nOldMode);

    // The lines span the transcript's pitch when there is one: 10 characters at 160 twips give
    // 1600, whatever width the text measured. With a spacing of 0 or less they span the measured
    // width.
    const int nLength = m_nSpacing > 0 ? static_cast<int>(m_nSpacing) * nCount : static_cast<int>(extent.cx);
    const COLORREF crLine = bColor ? m_crText : RGB(0, 0, 0);
    if (m_byUnderlineStyle >= UnderlineSolid && m_byUnderlineStyle <= UnderlineDouble)
    {
        CPen pen(m_byUnderlineStyle == UnderlineDotted ? PS_DOT : PS_SOLID, 6, crLine);
        CPen* pOldPen = pDC->SelectObject(&pen);
        pDC->MoveTo(x, y - 10);
        pDC->LineTo(x + nLength, y - 10);
        if (m_byUnderlineStyle == UnderlineDouble)
        {
            pDC->MoveTo(x, y - 60);
            pDC->LineTo(x + nLength, y - 60);
        }
        // The pen is destroyed at the end of this block, so the context must let go of it first.
        pDC->SelectObject(pOldPen);
    }
    if (bStrikeOut)
    {
        // This restores the attribute and marks the font as changed; the one still selected is not
        // deleted before a later GetCFont, when the old font is back in the context. A struck-out
        // entry therefore rebuilds its font at each drawing.
        m_lf.lfStrikeOut = 1;
        m_bFontChanged = 1;
        const int yLine = y - static_cast<int>(m_lf.lfHeight / 4);
        CPen pen(PS_SOLID, 8, crLine);
        CPen* pOldPen = pDC->SelectObject(&pen);
        pDC->MoveTo(x, yLine);
        pDC->LineTo(x + nLength, yLine);
        pDC->SelectObject(pOldPen);
    }
    // One context here measures and draws, so the previous font always goes back.
    pDC->SelectObject(pOldFont);
    return static_cast<int>(extent.cx);
}

int CTessFont::TextOutA(CDC* pDC, int x, int y, const char* pszText, int nCount, int bColor)
{
    // A null text or a negative count is drawn as zero characters, so DrawText gets no negative
    // count to multiply by the spacing.
    const int n = pszText ? std::max(0, nCount) : 0;
    return DrawText(
        pDC, x, y, n, bColor, [&](int dx, int dy) { pDC->TextOut(dx, dy, pszText ? pszText : "", n); },
        [&] { return pDC->GetTextExtent(pszText ? pszText : "", n); });
}

int CTessFont::TextOutW(CDC* pDC, int x, int y, const WCHAR* pszText, int nCount, int bColor)
{
    const int n = pszText ? std::max(0, nCount) : 0;
    return DrawText(
        pDC, x, y, n, bColor, [&](int dx, int dy) { pDC->TextOutW(dx, dy, pszText, n); },
        [&] { return pDC->GetTextExtentW(pszText, n); });
}

int CTessFont::TextOutA(CDC* pDC, int x, int y, const CString& strText, int bColor)
{
    return TextOutA(pDC, x, y, strText.GetString(), strText.GetLength(), bColor);
}

int CTessFont::TextOutW(CDC* pDC, int x, int y, const std::u16string& strText, int bColor)
{
    return TextOutW(pDC, x, y, strText.c_str(), static_cast<int>(strText.size()), bColor);
}

// ---------------------------------------------------------------------------
// Stored record

void CTessFont::Store(CTessRecordWriter& wr) const
{
    // Writes the full 97-byte record, 60 for the logical font and 37 for the rest, in the order
    // ReadRecord expects. lfHeight goes out as it stands, possibly reduced for an effect, which is
    // why the normal heights are stored beside it.
    BYTE lf[LOGFONT_STORED_SIZE];
    AfxLogFontToBytes(m_lf, lf);
    wr.Write(lf, sizeof lf);
    wr.WriteUInt32(m_crText);
    wr.WriteUInt32(m_crBk);
    wr.WriteUInt32(m_dwFlags);
    wr.WriteInt32(m_nSpacing);
    wr.WriteByte(m_byUnderlineStyle);
    wr.WriteInt32(m_nVerticalOffset);
    wr.WriteInt32(m_bSubscript);
    wr.WriteInt32(m_bSuperscript);
    wr.WriteInt32(m_nSubscriptNormalHeight);
    wr.WriteInt32(m_nSuperscriptNormalHeight);
}

CTessFont::Record CTessFont::ReadRecord(CTessRecordReader& rd, int nFields) const
{
    // Starting from the entry's own values gives the fields an older record lacks something
    // defined; the range check below covers those as well.
    Record r{m_lf,           m_crText,      m_crBk,         m_dwFlags,    m_nSpacing,
             m_byUnderlineStyle, m_nVerticalOffset, m_bSubscript, m_bSuperscript, m_nSubscriptNormalHeight,
             m_nSuperscriptNormalHeight};
    BYTE lf[LOGFONT_STORED_SIZE];
    rd.Read(lf, sizeof lf);
    // A face name must end inside its 32 bytes.
    if (std::memchr(lf + 28, 0, LF_FACESIZE) == nullptr)
        TessThrowBadRecord();
    AfxLogFontFromBytes(lf, sizeof lf, r.lf);
    r.crText = rd.ReadUInt32();
    if (nFields >= 7)
    {
        r.crBk = rd.ReadUInt32();
        r.dwFlags = rd.ReadUInt32();
        r.nSpacing = rd.ReadInt32();
        r.byUnderline = rd.ReadByte();
        r.nVerticalOffset = rd.ReadInt32();
    }
    if (nFields >= 9)
    {
        r.bSubscript = rd.ReadInt32();
        r.bSuperscript = rd.ReadInt32();
    }
    if (nFields >= 11)
    {
        r.nSubNormal = rd.ReadInt32();
        r.nSuperNormal = rd.ReadInt32();
    }
    // Sizes the layout scales and sums stay in bounds.
    for (long v : {static_cast<long>(r.lf.lfHeight), static_cast<long>(r.lf.lfWidth), static_cast<long>(r.nSpacing),
                   static_cast<long>(r.nVerticalOffset), static_cast<long>(r.nSubNormal), static_cast<long>(r.nSuperNormal)})
        if (v < -kTessMaxExtent || v > kTessMaxExtent)
            TessThrowBadRecord();
    return r;
}

// Uses the same limits of 7, 9 and 11 as ReadRecord, so members the record did not hold stay
// untouched. A new stored field needs both methods and Store.
void CTessFont::Apply(const Record& r, int nFields)
{
    m_lf = r.lf;
    m_crText = r.crText;
    if (nFields >= 7)
    {
        m_crBk = r.crBk;
        m_dwFlags = r.dwFlags;
        m_nSpacing = r.nSpacing;
        m_byUnderlineStyle = r.byUnderline;
        m_nVerticalOffset = r.nVerticalOffset;
    }
    if (nFields >= 9)
    {
        m_bSubscript = r.bSubscript;
        m_bSuperscript = r.bSuperscript;
    }
    if (nFields >= 11)
    {
        m_nSubscriptNormalHeight = r.nSubNormal;
        m_nSuperscriptNormalHeight = r.nSuperNormal;
    }
    m_bFontChanged = 1;
}

void CTessFont::Serialize(CArchive& ar, int nVersion)
{
    // Storing ignores nVersion and writes the current layout, so the version kept with the data
    // must be 92 or higher for it to be read back whole.
    if (ar.IsStoring())
    {
        CTessArchiveWriter wr(ar);
        Store(wr);
        return;
    }
    CTessArchiveReader rd(ar);
    if (nVersion < kVersionEffects)
    {
        // The oldest record holds just the logical font and text colour. The rest comes from a
        // default entry, such as spacing 160 and a transparent background. Reading comes before
        // the assignment, so a bad record leaves this entry as it was.
        CTessFont def;
        const Record r = def.ReadRecord(rd, 2);
        *this = def;
        Apply(r, 2);
    }
    else if (nVersion < kVersionWhole)
    {
        const Record r = ReadRecord(rd, 7);
        Apply(r, 7);
        // These records know no sub- or superscript, so the effects are off and the loaded height
        // is the normal one.
        m_bSubscript = 0;
        m_bSuperscript = 0;
        m_nSubscriptNormalHeight = m_lf.lfHeight;
        m_nSuperscriptNormalHeight = m_lf.lfHeight;
    }
    else
        Apply(ReadRecord(rd, 11), 11);
}

void CTessFont::Serialize(IStream* pStream, int nVersion, int bStoring)
{
    if (bStoring)
    {
        CTessStreamWriter wr(pStream);
        Store(wr);
        return;
    }
    // The stream form has its own steps: 7 fields below version 76, 9 from 76 to 91, and 11 from
    // 92 on.
    CTessStreamReader rd(pStream);
    if (nVersion < kStreamVersionScripts)
    {
        Apply(ReadRecord(rd, 7), 7);
        m_bSubscript = 0;
        m_bSuperscript = 0;
    }
    else if (nVersion < kVersionWhole)
        Apply(ReadRecord(rd, 9), 9);
    else
        Apply(ReadRecord(rd, 11), 11);
}
