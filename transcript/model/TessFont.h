// One entry of a transcript's font table: a logical font in twips plus the transcript's own
// effects (pitch, colours, sub- and superscript, underline styles), drawn by hand.
#pragma once

#include "afx.h"
#include "ui/dc.h"

#include <string>

class IStream;

class CTessFont
{
public:
    enum { UnderlineNone = 0, UnderlineSolid = 1, UnderlineDotted = 2, UnderlineDouble = 3 };
    // Bytes of the stored record in its current form, and at the two older versions.
    static constexpr int RecordSize = 97;
    static constexpr int RecordSizeV46 = 81;
    static constexpr int RecordSizeV0 = 64;

    CTessFont();
    CTessFont(const CTessFont& other);
    CTessFont& operator=(const CTessFont& other);
    virtual ~CTessFont();

    bool operator==(const CTessFont& other) const;
    bool operator!=(const CTessFont& other) const { return !(*this == other); }

    void MakeDefaultFont();

    // The GDI font, rebuilt first when an attribute changed.
    CFont& GetCFont();
    // Selects the font; text colour = the font's (bColor) or black. Answers the previous font.
    CFont* Select(CDC* pDC, int bColor);

    int IsSubscript() const { return m_bSubscript; }
    void SetSubscript(int bSubscript);
    int IsSuperscript() const { return m_bSuperscript; }
    void SetSuperscript(int bSuperscript);

    void GetLogFont(LOGFONT* pLogFont) const;
    void SetLogFont(const LOGFONT* pLogFont);
    long GetHeight() const { return m_lf.lfHeight; }
    void SetHeight(long nHeight);
    long GetWeight() const { return m_lf.lfWeight; }
    void SetWeight(long nWeight);
    BYTE GetItalic() const { return m_lf.lfItalic; }
    void SetItalic(BYTE byItalic);
    BYTE GetStrikeOut() const { return m_lf.lfStrikeOut; }
    void SetStrikeOut(BYTE byStrikeOut);
    CString GetFaceName() const;
    void SetFaceName(const CString& strFace);
    BYTE GetFamily() const { return static_cast<BYTE>(m_lf.lfPitchAndFamily & 0x78); }
    void SetFamily(BYTE byFamily);
    BYTE GetPitch() const { return static_cast<BYTE>(m_lf.lfPitchAndFamily & 0x03); }
    void SetPitch(BYTE byPitch);

    long GetSpacing() const { return m_nSpacing; }
    void SetSpacing(long nSpacing) { m_nSpacing = static_cast<LONG>(nSpacing); }
    COLORREF GetTextColor() const { return m_crText; }
    void SetTextColor(COLORREF cr) { m_crText = cr; }
    COLORREF GetBkColor() const { return m_crBk; }
    // Stores the colour and makes the background opaque.
    void SetBkColor(COLORREF cr);
    void SetBkTransparent(int bTransparent);
    int IsBkTransparent() const { return (m_dwFlags & FlagOpaque) ? 0 : 1; }
    long GetVerticalOffset() const { return m_nVerticalOffset; }
    void SetVerticalOffset(long nOffset) { m_nVerticalOffset = static_cast<LONG>(nOffset); }
    unsigned char GetUnderlineStyle() const { return m_byUnderlineStyle; }
    void SetUnderlineStyle(unsigned char byStyle) { m_byUnderlineStyle = byStyle; }
    DWORD GetFlags() const { return m_dwFlags; }
    int IsFontChanged() const { return m_bFontChanged; }

    // Draw the text at (x, y) (y upward; the reference point is the baseline the effects are
    // placed from) and answer its measured width.
    int TextOutA(CDC* pDC, int x, int y, const char* pszText, int nCount, int bColor);
    int TextOutW(CDC* pDC, int x, int y, const WCHAR* pszText, int nCount, int bColor);
    int TextOutA(CDC* pDC, int x, int y, const CString& strText, int bColor);
    int TextOutW(CDC* pDC, int x, int y, const std::u16string& strText, int bColor);

    // The stored record (97 bytes now; 64 below version 46, 81 below 92 in the archive form).
    // Loading reads the whole record first and changes nothing when it throws
    // (CArchiveException: short record, or a face name without its terminating zero).
    void Serialize(CArchive& ar, int nVersion);
    void Serialize(IStream* pStream, int nVersion, int bStoring);

protected:
    void NormalizeHeight();

private:
    enum : DWORD { FlagOpaque = 0x1 };
    struct Record;
    void Store(class CTessRecordWriter& wr) const;
    // Reads the fields up to nFields (1-11) into a copy of this entry.
    Record ReadRecord(class CTessRecordReader& rd, int nFields) const;
    void Apply(const Record& r, int nFields);
    template <class Draw, class Measure>
    int DrawText(CDC* pDC, int x, int y, int nCount, int bColor, Draw draw, Measure measure);

    int m_bSubscript;
    int m_bSuperscript;
    LOGFONT m_lf;
    LONG m_nSpacing;
    COLORREF m_crText;
    COLORREF m_crBk;
    LONG m_nVerticalOffset;
    unsigned char m_byUnderlineStyle;
    DWORD m_dwFlags;
    CFont m_font;
    int m_bFontChanged;
    LONG m_nSubscriptNormalHeight;
    LONG m_nSuperscriptNormalHeight;
};
