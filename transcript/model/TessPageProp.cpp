/*
 * Holds the page layout of a transcript, derives line numbering and line height from it, and
 * stores it in two record forms. Store and Load serve both the archive and the stream, which
 * differ in the header band, the order of the time stamp position and some version limits. Load
 * works on a copy, converts old measurements, checks the ranges and assigns the copy last. The
 * line-number interval is not part of either record and travels through SerializeSkipLines.
 */
#include "model/TessPageProp.h"

#include "model/RecordIO.h"

namespace {

// Versions from which the later fields are stored.
constexpr int kVersionShowFooter = 6;     // archive form only
constexpr int kVersionWitnessLines = 46;  // archive form only
// From here on the limits hold for both forms. They rise in the order the fields were appended, so
// an older record is a shorter one of the same layout; 87 alone changes the meaning of fields and
// adds none.
constexpr int kVersionTextStart = 78;
constexpr int kVersionLineSpacing = 86;
constexpr int kVersionBottomMeasured = 87;
constexpr int kVersionTimeStampLines = 89;
constexpr int kVersionPrefix = 122;

// An 11-inch page: older files measured the bottom bands from the top edge of one.
constexpr int kOldPageHeight = 15840;

}  // namespace

// Lengths are in twips, 1440 to the inch. The header and the text top are measured from the top
// edge, the text bottom and both footer values from the bottom edge, so the footer's top (1440) is
// greater than its bottom (720).
CTessPageProp::CTessPageProp()
    : m_nHeaderTop(1440),
      m_nHeaderBottom(2160),
      m_nTextTop(2160),
      m_nTextBottom(1440),
      m_nFooterTop(1440),
      m_nFooterBottom(720),
      m_bShowFooter(1),
      m_nPageGutter(0),
      m_nPageLeftMargin(1440),
      m_nPageRightMargin(1440),
      m_nLineNumberPos(720),
      m_nLinesPerPage(25),
      m_bShowLineNumbers(1),
      m_nWitnessLines(0),
      m_byLineNumberFontID(0),
      m_bShowPageNumbers(1),
      m_nPageNumberY(720),
      m_nPageNumberX(10080),
      m_nPageNumberXFrom(1),
      m_nNewPageNumber(-1),
      m_byPageNumberFontID(0),
      m_bShowBorder(1),
      m_rcBorder(0, 0, 0, 0),
      m_nBorderWidth(14),
      m_crBorder(0),
      m_nBorderStyle(0),
      m_nLineSpacing(72),
      m_bShowTimeStamp(0),
      m_nTimeStampWhere(0),
      m_nTimeStampX(720),
      m_nTimeStampY(720),
      m_nTimeStampFormat(0),
      m_byTimeStampFontID(0),
      m_nTimeStampLines(5),
      m_bHeaderOnLine1(0),
      m_nTextStartLine(1),
      m_nSkipLines(1)
{
}

CTessPageProp::~CTessPageProp() = default;

// Compares field by field, including m_nSkipLines, which the stored record leaves out. A new
// layout field must be added here by hand, or a change to it goes unnoticed.
bool CTessPageProp::operator==(const CTessPageProp& o) const
{
    return m_nHeaderTop == o.m_nHeaderTop && m_nHeaderBottom == o.m_nHeaderBottom && m_nTextTop == o.m_nTextTop &&
           m_nTextBottom == o.m_nTextBottom && m_nFooterTop == o.m_nFooterTop &&
           m_nFooterBottom == o.m_nFooterBottom && m_bShowFooter == o.m_bShowFooter &&
           m_nPageGutter == o.m_nPageGutter && m_nPageLeftMargin == o.m_nPageLeftMargin &&
           m_nPageRightMargin == o.m_nPageRightMargin && m_nLineNumberPos == o.m_nLineNumberPos &&
           m_nLinesPerPage == o.m_nLinesPerPage && m_bShowLineNumbers == o.m_bShowLineNumbers &&
           m_nWitnessLines == o.m_nWitnessLines && m_byLineNumberFontID == o.m_byLineNumberFontID &&
           m_bShowPageNumbers == o.m_bShowPageNumbers && m_nPageNumberY == o.m_nPageNumberY &&
           m_nPageNumberX == o.m_nPageNumberX && m_nPageNumberXFrom == o.m_nPageNumberXFrom &&
           m_nNewPageNumber == o.m_nNewPageNumber && m_strPageNumText == o.m_strPageNumText &&
           m_byPageNumberFontID == o.m_byPageNumberFontID && m_bShowBorder == o.m_bShowBorder &&
           m_rcBorder == o.m_rcBorder && m_nBorderWidth == o.m_nBorderWidth && m_crBorder == o.m_crBorder &&
           m_nBorderStyle == o.m_nBorderStyle && m_nLineSpacing == o.m_nLineSpacing &&
           m_bShowTimeStamp == o.m_bShowTimeStamp && m_nTimeStampWhere == o.m_nTimeStampWhere &&
           m_nTimeStampX == o.m_nTimeStampX && m_nTimeStampY == o.m_nTimeStampY &&
           m_nTimeStampFormat == o.m_nTimeStampFormat && m_byTimeStampFontID == o.m_byTimeStampFontID &&
           m_nTimeStampLines == o.m_nTimeStampLines && m_bHeaderOnLine1 == o.m_bHeaderOnLine1 &&
           m_nTextStartLine == o.m_nTextStartLine && m_strPageNumPrefix == o.m_strPageNumPrefix &&
           m_nSkipLines == o.m_nSkipLines;
}

int CTessPageProp::ShouldShowLineNumber(int nLine) const
{
    const int nSkip = m_nSkipLines < 1 ? 1 : m_nSkipLines;
    return nLine % nSkip == 0 ? m_bShowLineNumbers : 0;
}

// Gives the height of half a double-spaced line, or 0 when the margins leave no room or the line
// counts no steps. With the defaults on a 15840-twip page: 15840 - 2160 - 1440 = 12240 twips of
// text, 2 * (25 + 1) - 3 = 49 steps, 12240 / 49 = 249.
int CTessPageProp::GetPrintLineHeight(int nPageHeight) const
{
    // Wider arithmetic keeps sums of extreme margins and line counts from overflowing.
    const long long text = static_cast<long long>(nPageHeight) - m_nTextTop - m_nTextBottom;
    const long long halfLines = 2LL * (static_cast<long long>(m_nLinesPerPage) + m_nTextStartLine) - 3;
    if (text <= 0 || halfLines <= 0)
        return 0;
    return static_cast<int>(text / halfLines);
}

// ---------------------------------------------------------------------------
// Stored records

void CTessPageProp::Store(CTessRecordWriter& wr, bool bArchive) const
{
    // The order of these calls is the file format, and Load must read in the same order. The
    // current layout is written in full, so a new field belongs at the end, with its own version
    // limit in Load.
    wr.WriteInt32(m_nPageGutter);
    wr.WriteInt32(m_nPageLeftMargin);
    wr.WriteInt32(m_nPageRightMargin);
    if (!bArchive)
    {
        // The archive form has no header band; loading from one leaves the object's header values
        // as they are.
        wr.WriteInt32(m_nHeaderTop);
        wr.WriteInt32(m_nHeaderBottom);
    }
    wr.WriteInt32(m_nTextTop);
    wr.WriteInt32(m_nTextBottom);
    wr.WriteInt32(m_nFooterTop);
    wr.WriteInt32(m_nFooterBottom);
    wr.WriteInt32(m_nLineNumberPos);
    wr.WriteInt32(m_nLinesPerPage);
    wr.WriteInt32(m_bShowLineNumbers);
    wr.WriteByte(m_byLineNumberFontID);
    wr.WriteInt32(m_bShowPageNumbers);
    wr.WriteInt32(m_nPageNumberY);
    wr.WriteInt32(m_nPageNumberX);
    wr.WriteInt32(m_nPageNumberXFrom);
    wr.WriteInt32(m_nNewPageNumber);
    wr.WriteByte(m_byPageNumberFontID);
    wr.WriteInt32(m_bShowBorder);
    wr.WriteInt32(m_nBorderWidth);
    wr.WriteInt32(m_rcBorder.left);
    wr.WriteInt32(m_rcBorder.top);
    wr.WriteInt32(m_rcBorder.right);
    wr.WriteInt32(m_rcBorder.bottom);
    wr.WriteInt32(m_nBorderStyle);
    wr.WriteUInt32(m_crBorder);
    wr.WriteInt32(m_bShowTimeStamp);
    wr.WriteInt32(m_nTimeStampWhere);
    if (bArchive)
    {
        // The two forms hold the time stamp position in opposite order, X first in the archive and
        // Y first in the stream. Load has the same branch, and both must change together.
        wr.WriteInt32(m_nTimeStampX);
        wr.WriteInt32(m_nTimeStampY);
    }
    else
    {
        wr.WriteInt32(m_nTimeStampY);
        wr.WriteInt32(m_nTimeStampX);
    }
    wr.WriteInt32(m_nTimeStampFormat);
    wr.WriteByte(m_byTimeStampFontID);
    wr.WriteInt32(m_bShowFooter);
    wr.WriteInt32(m_nWitnessLines);
    wr.WriteInt32(m_bHeaderOnLine1);
    wr.WriteInt32(m_nTextStartLine);
    wr.WriteString(m_strPageNumText);
    wr.WriteInt32(m_nLineSpacing);
    wr.WriteInt32(m_nTimeStampLines);
    wr.WriteString(m_strPageNumPrefix);
}

void CTessPageProp::Load(CTessRecordReader& rd, int nVersion, bool bArchive)
{
    // Reading into a copy means that a short or damaged record throws before this object changes.
    // It also supplies the values for fields an older record lacks, such as the text start line
    // before version 78.
    CTessPageProp r(*this);
    r.m_nPageGutter = rd.ReadInt32();
    r.m_nPageLeftMargin = rd.ReadInt32();
    r.m_nPageRightMargin = rd.ReadInt32();
    if (!bArchive)
    {
        r.m_nHeaderTop = rd.ReadInt32();
        r.m_nHeaderBottom = rd.ReadInt32();
    }
    r.m_nTextTop = rd.ReadInt32();
    r.m_nTextBottom = rd.ReadInt32();
    r.m_nFooterTop = rd.ReadInt32();
    r.m_nFooterBottom = rd.ReadInt32();
    r.m_nLineNumberPos = rd.ReadInt32();
    r.m_nLinesPerPage = rd.ReadInt32();
    r.m_bShowLineNumbers = rd.ReadInt32();
    r.m_byLineNumberFontID = rd.ReadByte();
    r.m_bShowPageNumbers = rd.ReadInt32();
    r.m_nPageNumberY = rd.ReadInt32();
    r.m_nPageNumberX = rd.ReadInt32();
    r.m_nPageNumberXFrom = rd.ReadInt32();
    r.m_nNewPageNumber = rd.ReadInt32();
    r.m_byPageNumberFontID = rd.ReadByte();
    r.m_bShowBorder = rd.ReadInt32();
    r.m_nBorderWidth = rd.ReadInt32();
    r.m_rcBorder.left = rd.ReadInt32();
    r.m_rcBorder.top = rd.ReadInt32();
    r.m_rcBorder.right = rd.ReadInt32();
    r.m_rcBorder.bottom = rd.ReadInt32();
    r.m_nBorderStyle = rd.ReadInt32();
    r.m_crBorder = rd.ReadUInt32();
    r.m_bShowTimeStamp = rd.ReadInt32();
    r.m_nTimeStampWhere = rd.ReadInt32();
    if (bArchive)
    {
        // Same order as in Store: X before Y here, Y before X in the stream.
        r.m_nTimeStampX = rd.ReadInt32();
        r.m_nTimeStampY = rd.ReadInt32();
    }
    else
    {
        r.m_nTimeStampY = rd.ReadInt32();
        r.m_nTimeStampX = rd.ReadInt32();
    }
    r.m_nTimeStampFormat = rd.ReadInt32();
    r.m_byTimeStampFontID = rd.ReadByte();
    // Streams hold the footer switch and the witness lines at whatever version; old archives do
    // not and get fixed values, a visible footer and no witness lines, instead of the object's
    // own.
    if (!bArchive || nVersion >= kVersionShowFooter)
        r.m_bShowFooter = rd.ReadInt32();
    else
        r.m_bShowFooter = 1;
    if (!bArchive || nVersion >= kVersionWitnessLines)
        r.m_nWitnessLines = rd.ReadInt32();
    else
        r.m_nWitnessLines = 0;
    // From here on a missing field keeps the value the object had before loading.
    if (nVersion >= kVersionTextStart)
    {
        r.m_bHeaderOnLine1 = rd.ReadInt32();
        r.m_nTextStartLine = rd.ReadInt32();
        r.m_strPageNumText = rd.ReadString();
    }
    if (nVersion >= kVersionLineSpacing)
        r.m_nLineSpacing = rd.ReadInt32();
    if (nVersion >= kVersionTimeStampLines)
        r.m_nTimeStampLines = rd.ReadInt32();
    if (nVersion >= kVersionPrefix)
        r.m_strPageNumPrefix = rd.ReadString();
    // Lengths come from the file: a difference that leaves the int range marks it as damaged.
    auto fromOldTop = [](int stored) {
        // A stored 14400, measured from the top, becomes 15840 - 14400 = 1440 from the bottom. The
        // wider type lets a strongly negative stored value be detected instead of overflowing.
        const long long v = static_cast<long long>(kOldPageHeight) - stored;
        if (v < INT_MIN || v > INT_MAX)
            TessThrowBadRecord();
        return static_cast<int>(v);
    };
    // The conversion comes before the checks below, so they see the values the object will hold.
    if (nVersion < kVersionBottomMeasured)
    {
        r.m_nTextBottom = fromOldTop(r.m_nTextBottom);
        r.m_nFooterTop = fromOldTop(r.m_nFooterTop);
        r.m_nFooterBottom = fromOldTop(r.m_nFooterBottom);
    }
    auto bandFits = [](int a, int b) {
        // Tests whether a band's height, upper value less lower, still fits an int. The footer is
        // passed top first because both its edges are measured from the bottom: 1440 - 720 = 720.
        const long long v = static_cast<long long>(a) - b;
        return v >= INT_MIN && v <= INT_MAX;
    };
    if (!bandFits(r.m_nHeaderBottom, r.m_nHeaderTop) || !bandFits(r.m_nFooterTop, r.m_nFooterBottom))
        TessThrowBadRecord();
    // Every extent and count the layout sums or fills by stays in bounds.
    for (int v : {r.m_nPageGutter, r.m_nPageLeftMargin, r.m_nPageRightMargin, r.m_nHeaderTop, r.m_nHeaderBottom,
                  r.m_nTextTop, r.m_nTextBottom, r.m_nFooterTop, r.m_nFooterBottom, r.m_nLineNumberPos,
                  r.m_nPageNumberY, r.m_nPageNumberX, r.m_nBorderWidth, static_cast<int>(r.m_rcBorder.left),
                  static_cast<int>(r.m_rcBorder.top), static_cast<int>(r.m_rcBorder.right),
                  static_cast<int>(r.m_rcBorder.bottom), r.m_nTimeStampX, r.m_nTimeStampY, r.m_nLineSpacing})
        TessExtent(v);
    // A page needs at least one line, while the start line, witness lines and time stamp lines may
    // be zero or negative; GetPrintLineHeight answers 0 when the sum leaves no steps.
    TessBounded(r.m_nLinesPerPage, 1, kTessMaxPrintLines);
    TessBounded(r.m_nTextStartLine, -kTessMaxPrintLines, kTessMaxPrintLines);
    TessBounded(r.m_nWitnessLines, -kTessMaxPrintLines, kTessMaxPrintLines);
    TessBounded(r.m_nTimeStampLines, -kTessMaxPrintLines, kTessMaxPrintLines);
    *this = r;
}

void CTessPageProp::Serialize(CArchive& ar, int nVersion)
{
    // nVersion matters for loading alone. Storing writes the newest layout, so the version kept
    // with it must be 122 or higher for the last field, the page number prefix, to be read back.
    if (ar.IsStoring())
    {
        CTessArchiveWriter wr(ar);
        Store(wr, true);
        return;
    }
    CTessArchiveReader rd(ar);
    Load(rd, nVersion, true);
}

void CTessPageProp::Serialize(IStream* pStream, int nVersion, int bStoring)
{
    // The false passed here and below selects the stream form, with header band and Y before X;
    // Store and Load must get the same value.
    if (bStoring)
    {
        CTessStreamWriter wr(pStream);
        Store(wr, false);
        return;
    }
    CTessStreamReader rd(pStream);
    Load(rd, nVersion, false);
}

// Moves the line-number interval as a single 32-bit value apart from the page record, so the
// caller must place this call at the same point of the stream when storing and loading.
void CTessPageProp::SerializeSkipLines(IStream* pStream, int bStoring)
{
    if (bStoring)
    {
        CTessStreamWriter wr(pStream);
        wr.WriteInt32(m_nSkipLines);
        return;
    }
    CTessStreamReader rd(pStream);
    // The lower bound of 1 matches ShouldShowLineNumber, which divides by the interval.
    m_nSkipLines = TessBounded(rd.ReadInt32(), 1, kTessMaxPrintLines);
}

CHintPageProp::~CHintPageProp() = default;
