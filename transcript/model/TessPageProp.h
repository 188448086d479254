// A page style: the printed layout of a transcript page (bands, margins, numbered lines, page
// number, border, time stamps, line spacing). Lengths in twips; the text bottom and the footer
// band are measured up from the bottom edge.
#pragma once

#include "afx.h"
#include "afx/geometry.h"

class IStream;

class CTessPageProp
{
public:
    CTessPageProp();
    CTessPageProp(const CTessPageProp& other) = default;
    CTessPageProp& operator=(const CTessPageProp& other) = default;
    virtual ~CTessPageProp();

    bool operator==(const CTessPageProp& other) const;
    bool operator!=(const CTessPageProp& other) const { return !(*this == other); }

#define TESS_PAGEPROP_INT(Get, Set, member) \
    int Get() const { return member; }      \
    void Set(int n) { member = n; }
#define TESS_PAGEPROP_BYTE(Get, Set, member) \
    BYTE Get() const { return member; }      \
    void Set(BYTE n) { member = n; }
    TESS_PAGEPROP_INT(GetHeaderTop, SetHeaderTop, m_nHeaderTop)
    TESS_PAGEPROP_INT(GetHeaderBottom, SetHeaderBottom, m_nHeaderBottom)
    TESS_PAGEPROP_INT(GetTextTop, SetTextTop, m_nTextTop)
    TESS_PAGEPROP_INT(GetTextBottom, SetTextBottom, m_nTextBottom)
    TESS_PAGEPROP_INT(GetFooterTop, SetFooterTop, m_nFooterTop)
    TESS_PAGEPROP_INT(GetFooterBottom, SetFooterBottom, m_nFooterBottom)
    TESS_PAGEPROP_INT(GetShowFooter, SetShowFooter, m_bShowFooter)
    TESS_PAGEPROP_INT(GetPageGutter, SetPageGutter, m_nPageGutter)
    TESS_PAGEPROP_INT(GetPageLeftMargin, SetPageLeftMargin, m_nPageLeftMargin)
    TESS_PAGEPROP_INT(GetPageRightMargin, SetPageRightMargin, m_nPageRightMargin)
    TESS_PAGEPROP_INT(GetLineNumberPos, SetLineNumberPos, m_nLineNumberPos)
    TESS_PAGEPROP_INT(GetLinesPerPage, SetLinesPerPage, m_nLinesPerPage)
    TESS_PAGEPROP_INT(GetShowLineNumbers, SetShowLineNumbers, m_bShowLineNumbers)
    TESS_PAGEPROP_INT(GetWitnessLines, SetWitnessLines, m_nWitnessLines)
    TESS_PAGEPROP_BYTE(GetLineNumberFontID, SetLineNumberFontID, m_byLineNumberFontID)
    TESS_PAGEPROP_INT(GetShowPageNumbers, SetShowPageNumbers, m_bShowPageNumbers)
    TESS_PAGEPROP_INT(GetPageNumberYPos, SetPageNumberYPos, m_nPageNumberY)
    TESS_PAGEPROP_INT(GetPageNumberXPos, SetPageNumberXPos, m_nPageNumberX)
    TESS_PAGEPROP_INT(GetPageNumberXPosFrom, SetPageNumberXPosFrom, m_nPageNumberXFrom)
    TESS_PAGEPROP_INT(GetNewPageNumber, SetNewPageNumber, m_nNewPageNumber)
    TESS_PAGEPROP_BYTE(GetPageNumberFontID, SetPageNumberFontID, m_byPageNumberFontID)
    TESS_PAGEPROP_INT(GetShowBorder, SetShowBorder, m_bShowBorder)
    TESS_PAGEPROP_INT(GetBorderWidth, SetBorderWidth, m_nBorderWidth)
    TESS_PAGEPROP_INT(GetBorderStyle, SetBorderStyle, m_nBorderStyle)
    TESS_PAGEPROP_INT(GetLineSpacing, SetLineSpacing, m_nLineSpacing)
    TESS_PAGEPROP_INT(GetShowTimeStamp, SetShowTimeStamp, m_bShowTimeStamp)
    TESS_PAGEPROP_INT(GetTimeStampWhere, SetTimeStampWhere, m_nTimeStampWhere)
    TESS_PAGEPROP_INT(GetTimeStampXPos, SetTimeStampXPos, m_nTimeStampX)
    TESS_PAGEPROP_INT(GetTimeStampYPos, SetTimeStampYPos, m_nTimeStampY)
    TESS_PAGEPROP_INT(GetTimeStampFormat, SetTimeStampFormat, m_nTimeStampFormat)
    TESS_PAGEPROP_BYTE(GetTimeStampFontID, SetTimeStampFontID, m_byTimeStampFontID)
    TESS_PAGEPROP_INT(GetTimeStampLines, SetTimeStampLines, m_nTimeStampLines)
    TESS_PAGEPROP_INT(IsHeaderOnLine1, SetHeaderOnLine1, m_bHeaderOnLine1)
    TESS_PAGEPROP_INT(GetTextStartLine, SetTextStartLine, m_nTextStartLine)
    TESS_PAGEPROP_INT(GetSkipLines, SetSkipLines, m_nSkipLines)
#undef TESS_PAGEPROP_INT
#undef TESS_PAGEPROP_BYTE

    COLORREF GetBorderColor() const { return m_crBorder; }
    void SetBorderColor(COLORREF cr) { m_crBorder = cr; }
    CRect GetBorderRect() const { return m_rcBorder; }
    void SetBorderRect(const RECT& rc) { m_rcBorder = rc; }
    CString GetPageNumText() const { return m_strPageNumText; }
    void SetPageNumText(const CString& s) { m_strPageNumText = s; }
    CString GetPageNumPrefix() const { return m_strPageNumPrefix; }
    void SetPageNumPrefix(const CString& s) { m_strPageNumPrefix = s; }
    int IsTextNumber() const { return m_strPageNumText.IsEmpty() ? 0 : 1; }

    int GetHeaderHeight() const { return m_nHeaderBottom - m_nHeaderTop; }
    int GetFooterHeight() const { return m_nFooterTop - m_nFooterBottom; }
    int GetMaxPrintLines() const { return 2 * m_nLinesPerPage; }
    // Every skip-lines-th line shows its number; a skip-lines value below 1 counts as 1.
    int ShouldShowLineNumber(int nLine) const;
    // The height of one half line on a page of the given height; 0 when the text area or the
    // line count leaves no room.
    int GetPrintLineHeight(int nPageHeight) const;

    // Stored records. Loading reads the whole record first and changes nothing when it throws
    // (CArchiveException: short record, a text past the bytes left).
    void Serialize(CArchive& ar, int nVersion);
    void Serialize(IStream* pStream, int nVersion, int bStoring);
    // The skip-lines value alone, 4 bytes.
    void SerializeSkipLines(IStream* pStream, int bStoring);

private:
    void Store(class CTessRecordWriter& wr, bool bArchive) const;
    void Load(class CTessRecordReader& rd, int nVersion, bool bArchive);

    int m_nHeaderTop;
    int m_nHeaderBottom;
    int m_nTextTop;
    int m_nTextBottom;
    int m_nFooterTop;
    int m_nFooterBottom;
    int m_bShowFooter;
    int m_nPageGutter;
    int m_nPageLeftMargin;
    int m_nPageRightMargin;
    int m_nLineNumberPos;
    int m_nLinesPerPage;
    int m_bShowLineNumbers;
    int m_nWitnessLines;
    BYTE m_byLineNumberFontID;
    int m_bShowPageNumbers;
    int m_nPageNumberY;
    int m_nPageNumberX;
    int m_nPageNumberXFrom;
    int m_nNewPageNumber;
    CString m_strPageNumText;
    BYTE m_byPageNumberFontID;
    int m_bShowBorder;
    CRect m_rcBorder;
    int m_nBorderWidth;
    COLORREF m_crBorder;
    int m_nBorderStyle;
    int m_nLineSpacing;
    int m_bShowTimeStamp;
    int m_nTimeStampWhere;
    int m_nTimeStampX;
    int m_nTimeStampY;
    int m_nTimeStampFormat;
    BYTE m_byTimeStampFontID;
    int m_nTimeStampLines;
    int m_bHeaderOnLine1;
    int m_nTextStartLine;
    CString m_strPageNumPrefix;
    int m_nSkipLines;
};

// The hint object of view hint 1033: which page style changed, on which page (-1 every page).
class CHintPageProp : public CObject
{
public:
    CHintPageProp(int nPagePropID, int nPage) : m_nPagePropID(nPagePropID), m_nPage(nPage) {}
    ~CHintPageProp() override;

    int m_nPagePropID;
    int m_nPage;
};
