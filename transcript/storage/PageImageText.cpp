// Page-image text: a transcript's lines, header lines and footer lines as fixed-width columns of
// characters, the time stamps and page range of the page-image formats, and the small writers of
// a row, a page number, a header group, the footer and a page end.
//
// Characters of a line: '<' (new line) writes nothing, '>' is a tab, '^' a hard space; a column
// width is the twips one character cell takes in the line's font.
#include "model/TranscriptDoc.h"

#include "ui/fontmetrics.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace
{

constexpr char kNewLine = '<';
constexpr char kTab = '>';
constexpr char kHardSpace = '^';
constexpr int kCentred = 1;
constexpr int kRight = 2;

// Widths below one twip (a font without any measurable width) count as one.
int SafeWidth(int nWidth)
{
    // The result is used as a divisor by the column calculations below, so the floor of one also
    // rules out a division by zero.
    return nWidth < 1 ? 1 : nWidth;
}

// Half the int range leaves room for a caller to add two clamped values without overflow.
int ClampInt(long long v)
{
    return static_cast<int>(std::clamp<long long>(v, INT_MIN / 2, INT_MAX / 2));
}

// Rounds towards the higher column: 720 / 144 gives 5, while 721 / 144 gives 6.
int CeilDiv(long long a, int b)
{
    return ClampInt(static_cast<long long>(std::ceil(static_cast<double>(a) / b)));
}

// The column of the first tab stop after column c (stops in twips, cells of nWidth twips).
int NextTabColumn(const CTessParaProp& style, long long c, int nWidth)
{
    // Rounding up keeps text from starting before its stop: with cells of 144 twips, a stop at 700
    // lands on column 5, because column 4 begins at 576.
    return CeilDiv(style.GetNextTab(ClampInt(c * nWidth)), nWidth);
}

// A zero or negative count appends nothing, so callers can pass a plain difference of columns
// without checking it first.
void AppendSpaces(CString& str, long long n)
{
    if (n > 0)
        str += CString(' ', static_cast<int>(std::min<long long>(n, INT_MAX / 2)));
}

struct TimeStampFormat
{
    const char* pszFormat;
    // With bSuffix set, one letter (a or p) follows the formatted time, and nWidth includes it:
    // "%I:%M:%S" makes eight characters, so the width is 9.
    bool bSuffix;
    int nWidth;
};

// The format number is the index into this table, so reordering entries changes what a given
// number means. The widths also appear in kStampWidths, which FindTextColumn tries when an image
// is read back; a new width needs an entry there too.
const TimeStampFormat kTimeStampFormats[] = {
    {"%I:%M:%S", true, 9}, {"%I:%M", true, 6}, {"%H:%M:%S", false, 8},
    {"%H:%M", false, 5},   {"%I:%M:%S", false, 8}, {"%I:%M", false, 5},
};

const TimeStampFormat* FindTimeStampFormat(int nFormat)
{
    if (nFormat < 0 || nFormat >= static_cast<int>(std::size(kTimeStampFormats)))
        return nullptr;
    return &kTimeStampFormats[nFormat];
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Small writers

void CTranscriptDoc::ArchiveAsciiLine(CArchive& ar, CString strText)
{
    // Adds no row end of its own; callers put "\r\n" in the text where a row is to end.
    ar.WriteString(strText.GetString());
}

// The first "\r\n" ends the page's last row. Without the own-line option the form feed then
// becomes the first character of the next page's first row; with it, the form feed stands alone
// and the page begins on the row after. PageFrame::Accept reads both shapes.
void CTranscriptDoc::ArchiveAsciiEndOfPage(CArchive& ar)
{
    if (m_bFormFeedAtEndOfPage)
        ArchiveAsciiLine(ar, m_bFormFeedOnOwnLine ? "\r\n\f\r\n" : "\r\n\f");
    else
        ArchiveAsciiLine(ar, "\r\n");
}

CString CTranscriptDoc::GetAsciiPageNumber(int nPage)
{
    // The written page number and the page-range test both come through here, so they agree on the
    // number of a page.
    return m_pAsciiPageWalk ? GetPrintPageNumber(nPage, *m_pAsciiPageWalk) : GetPrintPageNumber(nPage);
}

void CTranscriptDoc::ArchiveAsciiPageNumber(CArchive& ar, int nPage)
{
    CheckedPage(nPage);
    const CTessPageProp prop = GetPageProp(nPage);
    if (prop.GetShowPageNumbers())
    {
        // The position is turned into whole cells, rounded down and capped at 70: at 144 twips per
        // cell, 7200 gives 50 spaces and 14400 gives 70 instead of 100.
        const int n = prop.GetPageNumberXPos() / GetAsciiColumnWidth(nullptr, prop.GetPageNumberFontID());
        CString strRow;
        AppendSpaces(strRow, std::min(n, 70));
        strRow += GetAsciiPageNumber(nPage);
        // The second row end makes a blank row. On reading, PageFrame::Accept takes a first row
        // that begins with a space and ends in a digit as the page number and drops the row after
        // it, so the two rows belong together.
        strRow += "\r\n\r\n";
        ArchiveAsciiLine(ar, strRow);
    }
    else if (m_bAsciiPageNumbers)
        ArchiveAsciiLine(ar, "\r\n\r\n");
}

void CTranscriptDoc::ArchiveAsciiHeader(CArchive& ar, int nPage, int nIndent)
{
    CheckedPage(nPage);
    CDocPosition pos(nPage, 0, 0);
    // The header is looked up at the end of the page, which is also where ReadHeadersFooters
    // places its header commands.
    MovePosEndOfPage(pos);
    const int nID = GetHeaderID(pos);
    if (nID < 0 || GetPageProp(nPage).IsHeaderOnLine1())
        return;
    CTessStringGroup header = GetHeader(nID);
    if (header.GetNumLines() == 0)
        return;
    CString strOut;
    for (int i = 0; i < header.GetNumLines(); ++i)
        strOut += GetTessStringTextSpaced(header.GetLine(i), pos, 9, nIndent) + "\r\n";
    // One blank row separates the header group from the text.
    strOut += "\r\n";
    ArchiveAsciiLine(ar, strOut);
}

void CTranscriptDoc::ArchiveAsciiFooter(CArchive& ar, int nPage, int nIndent)
{
    CheckedPage(nPage);
    if (!GetPageProp(nPage).GetShowFooter())
        return;
    CDocPosition pos(nPage, 0, 0);
    // The position serves only to find the page's margin width for the spacing of the footer
    // lines.
    MovePosEndOfPage(pos);
    CString strOut;
    for (int i = 0; i < m_Footer.GetNumLines(); ++i)
    {
        // Row ends go between the lines and not after the last one; ArchiveAsciiEndOfPage begins
        // with the row end that closes it.
        if (i > 0)
            strOut += "\r\n";
        strOut += GetTessStringTextSpaced(m_Footer.GetLine(i), pos, 9, nIndent);
    }
    ArchiveAsciiLine(ar, strOut);
}

// ---------------------------------------------------------------------------------------------
// Measurement, time stamps, page range

int CTranscriptDoc::GetAsciiColumnWidth(CDC* pDC, BYTE byFontID)
{
    // The id indexes m_Fonts directly below, so an unknown font has to throw here.
    if (byFontID >= GetNumFonts())
        AfxThrowInvalidArgException();
    CTessFont& font = m_Fonts[byFontID];
    // A font with a spacing of its own uses that as its cell width and is not measured.
    if (font.GetSpacing() > 0)
        return SafeWidth(static_cast<int>(font.GetSpacing()));
    LOGFONT lf;
    font.GetLogFont(&lf);
    // The caller's device context comes first, then the document's m_pAsciiDC; a temporary one is
    // created when neither is set.
    if (pDC == nullptr)
        pDC = m_pAsciiDC;
    if (pDC != nullptr)
        return SafeWidth(AfxGetAveCharWidth(pDC, lf));
    CFontMetricsDC dc;
    return SafeWidth(AfxGetAveCharWidth(dc.Get(), lf));
}

int CTranscriptDoc::GetAsciiTimeStampWidth(int nFormat)
{
    const TimeStampFormat* f = FindTimeStampFormat(nFormat);
    return f ? f->nWidth : 0;
}

BOOL CTranscriptDoc::GetAsciiTimeStamp(CDocPosition pos, int nFormat, CString& strStamp)
{
    // Emptied first, so that a FALSE return leaves no earlier stamp in the caller's string.
    strStamp.Empty();
    const TimeStampFormat* f = FindTimeStampFormat(nFormat);
    // The line's own first link, one standing before its first character included; else the
    // next link after the line.
    int nFirst = -1;
    int nCount = 0;
    const CTessString& line = GetLine(static_cast<const CDocPosition&>(pos));
    const int nIndex = line.FindNextCommand('S', -1);
    if (nIndex >= 0)
        line.GetStenoLink(nIndex, nFirst, nCount);
    else
        FindStenoLinkInfo(pos, 1, nFirst, nCount);
    // nFirst is still -1 when no link was found, and a link may name a stroke beyond the recorded
    // ones; either way the line has no stamp.
    if (f == nullptr || nFirst < 0 || nFirst >= GetNumStrokes())
        return FALSE;
    const CTime32 time = GetPrintStrokeTime(nFirst);
    strStamp = time.Format(f->pszFormat);
    // With format 0, a stroke at 14:05:09 becomes "02:05:09p" and one just after midnight starts
    // with "12" and ends in "a".
    if (f->bSuffix)
        strStamp += time.GetHour() >= 12 ? "p" : "a";
    strStamp.MakeLower();
    return TRUE;
}

int CTranscriptDoc::IsInAsciiPageRange(int nPage)
{
    if (!m_bAsciiPageRange)
        return 1;
    // The test uses the printed page number, not the page index. A number that does not start with
    // digits counts as 0. Both ends of a range are included, and an empty range list with the
    // option on selects no page.
    const int nNumber = std::atoi(GetAsciiPageNumber(nPage).GetString());
    for (int i = 0; i < m_PageRanges.GetSize(); ++i)
        if (m_PageRanges[i].nFirstPage <= nNumber && nNumber <= m_PageRanges[i].nLastPage)
            return 1;
    return 0;
}

// GetLineTextSpaced reads this table for positions at column 0 instead of asking IsPosRedacted. It
// is a snapshot, so it has to be rebuilt after lines or redaction commands change. With redaction
// off it stays empty and the reader falls back to IsPosRedacted.
void CTranscriptDoc::BuildAsciiRedactionTable()
{
    m_AsciiLineRedacted.clear();
    if (!m_bRedaction)
        return;
    // Every "N" command in reading order, and for each line how many of them stand at or before
    // its column 0 (the commands ahead of its first character included). A line start lies in a
    // redaction when the last of those opens one and the next command closes it.
    std::vector<long> params;
    std::vector<std::vector<size_t>> before(GetNumPages());
    for (int p = 0; p < GetNumPages(); ++p)
    {
        const int nLines = m_Pages[p].GetNumLines();
        before[p].resize(nLines);
        for (int l = 0; l < nLines; ++l)
        {
            CTessString line = m_Pages[p].GetLine(l);
            line.ResetIterator();
            bool bLeading = true;
            // The starting value for a line without leading commands: everything counted on
            // earlier lines.
            before[p][l] = params.size();
            CTessChar ch;
            int nCmd = -1;
            while (true)
            {
                const int bCommand = line.GetNextCharOrCommand(ch, nCmd, 1);
                // A zero result with a command in ch marks the end of the line; a zero result
                // otherwise is an ordinary character.
                if (!bCommand && ch.IsCommand())
                    break;
                if (!bCommand)
                {
                    bLeading = false;
                    continue;
                }
                // For a command, the font id field holds the command's letter.
                if (ch.GetFontID() != 'N')
                    continue;
                params.push_back(line.GetCommandParam(nCmd));
                // Only commands ahead of the first character move the line's count; later ones go
                // into params and affect the lines that follow.
                if (bLeading)
                    before[p][l] = params.size();
            }
        }
    }
    m_AsciiLineRedacted.resize(before.size());
    for (size_t p = 0; p < before.size(); ++p)
    {
        m_AsciiLineRedacted[p].resize(before[p].size());
        for (size_t l = 0; l < before[p].size(); ++l)
        {
            const size_t n = before[p][l];
            // With params 1, 0, 1, 0, a line with count 1 is redacted (1 then 0) and one with
            // count 2 is not. A count of 0 or an opening with no later command gives 0, and so
            // does an opening followed by another opening.
            m_AsciiLineRedacted[p][l] = n > 0 && n < params.size() && params[n - 1] == 1 && params[n] == 0 ? 1 : 0;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Conversions

char CTranscriptDoc::ConvertSuperscriptToAscii(CTessChar ch, int bConvert)
{
    const char c = ch.GetChar();
    // The font id is checked before it indexes m_Fonts; a character with an unknown font is
    // returned unchanged.
    if (!bConvert || ch.GetFontID() >= GetNumFonts() || !m_Fonts[ch.GetFontID()].IsSuperscript())
        return c;
    // The Windows Latin code page has superscript forms at these codes for 1, 2 and 3; other
    // characters keep their plain form.
    switch (c)
    {
    case '1':
        return static_cast<char>(0xB9);
    case '2':
        return static_cast<char>(0xB2);
    case '3':
        return static_cast<char>(0xB3);
    default:
        return c;
    }
}

int CTranscriptDoc::CountAsciiChars(CDocPosition pos, int nColWidth)
{
    const int W = SafeWidth(nColWidth);
    CTessString line = CopyLine(pos);
    const CTessParaProp style = GetParaProp(line.GetParaPropID());
    long long c = 0;
    int nCol = 0;
    for (CTessChar ch = line.GetFirstChar(); ch.GetChar() != 0 && nCol < pos.Col(); ch = line.GetNextChar(), ++nCol)
    {
        // Without character conversion a tab is written as one '>' and so counts as one column.
        if (ch.GetChar() == kTab && m_bAsciiCharConversion)
            c = NextTabColumn(style, c, W);
        else
            ++c;
    }
    return ClampInt(c);
}

int CTranscriptDoc::GetBirdCageAsciiText(CDocPosition pos, int nWidth, int nColWidth, int& nPercent, int& nColumn,
                                          CString& strText)
{
    CDocPosition at = pos;
    MovePosBegOfLine(at);
    CDocPosition start, end;
    int nID = GetBracketsRegion(at, start, end);
    // A region that opens partway through the line does not cover its beginning, so the end of the
    // line is tried as well.
    if (nID < 0)
    {
        MovePosEndOfLine(at);
        nID = GetBracketsRegion(at, start, end);
    }
    if (nID >= 0)
    {
        int nWidest = 0;
        CDocPosition line(start.Page(), start.Line(), 0);
        while (true)
        {
            // The columns before the line's last character that is not blank.
            CDocPosition last = line;
            MovePosEndOfLine(last);
            MovePosPrevWhileWhitespace(last, 1);
            nWidest = std::max(nWidest, CountAsciiChars(last, nColWidth));
            if (line.Page() > end.Page() || (line.Page() == end.Page() && line.Line() >= end.Line()))
                break;
            // Stops when there is no further line to move to, so the loop ends even if the
            // region's end is not reached.
            if (MovePosDownLines(line, 1) != 1)
                break;
            line.Col() = 0;
        }
        // One column for the whole region, five past its widest line, so that the pieces on
        // successive lines stand under each other: a widest line of 32 puts them at column 37.
        nColumn = 5 + nWidest;
    }
    return GetBirdCageLineText(pos, nWidth, 1, nPercent, strText);
}

namespace {

// An invalid argument that says which one.
class CMissingStyleException : public CInvalidArgException {
public:
    explicit CMissingStyleException(const CString& text) { m_strMessage = text; }
};

}  // namespace

// Stops at the first line whose style id is out of range. The message says that no file was
// written, so this has to run before any output.
void CTranscriptDoc::CheckLineStylesForExport()
{
    for (int p = 0; p < GetNumPages(); ++p)
        for (int l = 0; l < GetPageNumLines(p); ++l)
        {
            const short id = GetLine(CDocPosition(p, l, 0)).GetParaPropID();
            if (id >= 0 && id < GetNumParaProps())
                continue;
            CString text;
            text.Format("Page %d, line %d names paragraph style %d, which this transcript does not have "
                        "(it has %d), so the file was not written.",
                        p + 1, l + 1, static_cast<int>(id), GetNumParaProps());
            throw CMissingStyleException(text);
        }
}

CString CTranscriptDoc::GetLineTextSpaced(CDC* pDC, CDocPosition pos, int bRedact, int bSuperscripts)
{
    const CTessParaProp style = GetParaProp(CopyLine(pos).GetParaPropID());
    return GetLineTextSpaced(pos, GetAsciiColumnWidth(pDC, style.GetFontID()), bRedact, bSuperscripts);
}

CString CTranscriptDoc::GetLineTextSpaced(CDocPosition pos, int nColWidth, int bRedact, int bSuperscripts)
{
    const int W = SafeWidth(nColWidth);
    CTessString line = CopyLine(pos);
    const CTessParaProp style = GetParaProp(line.GetParaPropID());
    const int L = line.GetTextLength();
    const int nMargin = GetPageMarginWidth(pos);
    const int U = nMargin / W;
    const int V = nMargin / 160;
    int nPercent = 0;
    int nCageColumn = 0;
    CString strCage;
    // Called before the indent is worked out, because centring beside a cage needs nPercent.
    const int nCage = GetBirdCageAsciiText(pos, V, W, nPercent, nCageColumn, strCage);

    const bool bCentred = style.GetJustify() == kCentred;
    // A negative first-line indent hangs: with a left margin of 720, an indent of -720 and cells
    // of 144, the paragraph's first line starts at column 5 and its other lines at column 10. With
    // +720 it is the reverse.
    const int F = style.GetFirstLineIndent();
    const int nLeft = style.GetLeftMargin();
    int I = 0;
    if (bCentred)
    {
        // With U 65 and 25 characters the indent is 20. Beside a cage with V 58 and 50 percent,
        // the space is 29 and the indent 2. A line that fills the width or more starts at the left
        // margin.
        if (L < U)
            I = nCage != -1 ? ClampInt((static_cast<long long>(V) * nPercent / 100 - L) / 2) : (U - L) / 2;
        else
            I = CeilDiv(nLeft, W);
        I = std::max(I, 0);
    }
    else if (IsParagraph(pos))
        I = F >= 0 ? CeilDiv(static_cast<long long>(nLeft) + F, W) : CeilDiv(nLeft, W);
    else
        I = F < 0 ? CeilDiv(static_cast<long long>(nLeft) - F, W) : CeilDiv(nLeft, W);

    CString strOut;
    if (IsNumberQuestions() && IsQuestionParagraph(pos))
    {
        strOut.Format("%-4lu", GetQuestionNum(pos));
        // The number takes its four columns out of the indent, so the text keeps its place: with
        // an indent of 10, "12  " is followed by six spaces. A smaller indent is kept whole and
        // the text moves right.
        if (I >= 4)
            I -= 4;
    }
    AppendSpaces(strOut, I);

    long long c = strOut.GetLength();
    int nRedacted = 0;
    if (bRedact)
    {
        // The table describes line starts, so any other column asks the position itself. The
        // bounds checks also cover an empty table.
        const bool bTable = pos.Col() == 0 && pos.Page() < static_cast<int>(m_AsciiLineRedacted.size()) &&
                            pos.Line() < static_cast<int>(m_AsciiLineRedacted[pos.Page()].size());
        nRedacted = bTable ? m_AsciiLineRedacted[pos.Page()][pos.Line()] : IsPosRedacted(pos);
    }
    // The column a pending tab leads to, or 0 for none. Spaces are written when the next character
    // arrives, so tabs at the end of a line leave nothing behind. With stops every 720 twips and
    // cells of 144, two tabs at column 7 lead to 10 and then 15, and the next character is
    // preceded by eight spaces.
    long long G = 0;
    bool bFirst = true;
    for (CTessChar ch = line.GetFirstChar(); ch.GetChar() != 0; ch = line.GetNextChar(), bFirst = false)
    {
        int nParam = 0;
        // The state at column 0 is the position's own; later changes stand before a character.
        if (bRedact && !bFirst && line.GetNextCharRedactionChange(nParam))
            nRedacted = nParam ? 1 : 0;
        const char cChar = ch.GetChar();
        if (cChar == kNewLine)
            continue;
        if (cChar == kTab)
        {
            if (!m_bAsciiCharConversion || bCentred)
            {
                strOut += m_bAsciiCharConversion ? ' ' : kTab;
                ++c;
            }
            else
                G = G > 0 ? NextTabColumn(style, G, W) : NextTabColumn(style, c, W);
            continue;
        }
        if (G > 0 && c < G)
        {
            AppendSpaces(strOut, G - c);
            c = G;
        }
        G = 0;
        // Each hidden character, blanks included, becomes one '#', so the columns after it do not
        // shift.
        if (nRedacted)
            strOut += '#';
        else if (cChar == kHardSpace)
            strOut += ' ';
        else
            strOut += ConvertSuperscriptToAscii(ch, bSuperscripts);
        ++c;
    }

    if (nCage != -1)
    {
        int n = strOut.GetLength();
        // Trailing blanks are cut back to the cage column at most, then the line is padded up to
        // it. Text that reaches past the column is kept whole, and the cage follows it directly.
        while (n > nCageColumn && n > 0 && std::strchr(" <>^", strOut[n - 1]) != nullptr)
            --n;
        strOut = strOut.Left(n);
        AppendSpaces(strOut, nCageColumn - strOut.GetLength());
        strOut += strCage;
    }
    return strOut;
}

CString CTranscriptDoc::GetTessStringTextSpaced(CTessString line, CDocPosition pos, int nPitch, int nIndent)
{
    const int pitch = SafeWidth(nPitch);
    // Twips become hundredths of an inch: 9360 gives 650, which at pitch 9 is 72 columns.
    const int M = MulDiv(GetPageMarginWidth(pos), 10, 144);
    const int L = line.GetTextLength();
    const CTessParaProp style = GetParaProp(line.GetParaPropID());
    const bool bCentred = style.GetJustify() == kCentred;
    // nIndent is the whole indent of a left-aligned line; a centred line adds it to the width,
    // shifting by half, and a right-aligned line ignores it.
    long long I = nIndent;
    if (bCentred)
        I = std::max<long long>(static_cast<long long>(M / pitch) + nIndent - L, 0) / 2;
    else if (style.GetJustify() == kRight)
        I = std::max<long long>(M / pitch - L, 0);

    // Tab stops are in twips, columns in pitch units (hundredths of an inch).
    auto nextTab = [&](long long c) {
        const int x = MulDiv(ClampInt(c * pitch), 144, 10);
        return MulDiv(style.GetNextTab(x), 10, 144) / pitch;
    };
    CString strOut;
    AppendSpaces(strOut, I);
    for (CTessChar ch = line.GetFirstChar(); ch.GetChar() != 0; ch = line.GetNextChar())
    {
        const char cChar = ch.GetChar();
        if (cChar == kNewLine)
            continue;
        if (cChar == kHardSpace || (cChar == kTab && bCentred))
            strOut += ' ';
        else if (cChar == kTab)
        {
            const long long c = strOut.GetLength();
            long long next = nextTab(c);
            // Rounding down can put the stop on the current column. At pitch 9 with stops every
            // 720 twips, column 5 yields 720, which is column 5 again; asking from column 6 yields
            // 1440, column 11.
            if (next <= c)
                next = nextTab(c + 1);
            AppendSpaces(strOut, next - c);
        }
        else
            strOut += cChar;
    }
    CString strResult;
    // Pads short lines to 44 characters; longer ones are not cut.
    strResult.Format("%-44s", strOut.GetString());
    return strResult;
}

CString CTranscriptDoc::GetHeaderTextSpaced(CDC* pDC, CDocPosition pos)
{
    // Style 4 supplies the header's font and layout, so the document needs at least five styles.
    if (GetNumParaProps() <= 4)
        AfxThrowInvalidArgException();
    return GetHeaderTextSpaced(pos, GetAsciiColumnWidth(pDC, m_ParaProps[4].GetFontID()));
}

CString CTranscriptDoc::GetHeaderTextSpaced(CDocPosition pos, int nColWidth)
{
    if (GetNumParaProps() <= 4)
        AfxThrowInvalidArgException();
    const int W = SafeWidth(nColWidth);
    const CTessParaProp style = m_ParaProps[4];
    CheckedPage(pos.Page());
    MovePosEndOfPage(pos);
    const int nID = GetHeaderID(pos);
    // A page without a header gives an empty string, not 44 blanks.
    if (nID < 0)
        return CString();
    CTessStringGroup header = GetHeader(nID);
    if (header.GetNumLines() == 0)
        return CString();
    // Just the first line of the header group is used here, unlike ArchiveAsciiHeader, which
    // writes them all.
    CTessString line = header.GetLine(0);
    const int L = line.GetTextLength();
    const bool bCentred = style.GetJustify() == kCentred;
    // Also the indent of a centred header that is too wide to centre.
    int I = style.GetLeftMargin() / W;
    if (bCentred)
    {
        const int U = GetPageMarginWidth(pos) / W;
        if (L < U)
            I = (U - L) / 2;
    }

    auto nextTab = [&](long long c) { return style.GetNextTab(ClampInt(c * W)) / W; };
    CString strOut;
    AppendSpaces(strOut, I);
    for (CTessChar ch = line.GetFirstChar(); ch.GetChar() != 0; ch = line.GetNextChar())
    {
        const char cChar = ch.GetChar();
        if (cChar == kNewLine)
            continue;
        if (cChar == kTab && !m_bAsciiCharConversion)
            strOut += kTab;
        else if (cChar == kHardSpace || (cChar == kTab && bCentred))
            strOut += ' ';
        else if (cChar == kTab)
        {
            const long long c = strOut.GetLength();
            long long next = nextTab(c);
            if (next <= c)
                next = nextTab(c + 1);
            AppendSpaces(strOut, next - c);
        }
        else
            strOut += cChar;
    }
    CString strResult;
    strResult.Format("%-44s", strOut.GetString());
    return strResult;
}
