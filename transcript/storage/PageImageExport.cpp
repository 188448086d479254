// The page-image writers: the plain page image, the special page image (every row in the same
// fixed columns) and the page image with headers and footers, and the atomic file write the
// interchange exports go through.
//
// Rows of a page are counted in half-rows h from 1; the printed row number is h / 2 + 1, so a
// single-spaced line takes one half-row and a double-spaced line two. Odd half-rows carry the
// numbers.
#include "model/TranscriptDoc.h"
#include "model/DocScopes.h"

#include "ui/fontmetrics.h"

#include <algorithm>

namespace
{

// Turns the document's pages into rows of text in an archive, in three layouts. The Archive
// functions pick a reader or a writer by the direction of the archive, and SaveInterchangeFile
// runs such a function with a storing archive over an atomic file. WritePageImage builds its rows
// itself; the other two writers share WriteFixedColumnPage and add what stands above and below it.
// In both row loops h counts the half-rows put out and k the document lines, and k moves on only
// when a row has taken the text of its line.
constexpr int kDoubleSpaced = 2;

// Makes a document's page-image device the given one for the length of an export.
class CAsciiDeviceScope
{
public:
    // m_pPrev takes the old device before the body overwrites the slot. The slot is held by
    // reference, so the document must outlive the scope.
    CAsciiDeviceScope(CDC*& rSlot, CDC* pDC) : m_rSlot(rSlot), m_pPrev(rSlot) { m_rSlot = pDC; }
    ~CAsciiDeviceScope() { m_rSlot = m_pPrev; }
    CAsciiDeviceScope(const CAsciiDeviceScope&) = delete;
    CAsciiDeviceScope& operator=(const CAsciiDeviceScope&) = delete;

private:
    CDC*& m_rSlot;
    CDC* m_pPrev;
};

// Keeps the line-start redaction table of a document for the length of an export.
class CRedactionTableScope
{
public:
    explicit CRedactionTableScope(std::vector<std::vector<BYTE>>& rTable) : m_rTable(rTable) {}
    // Empties the table on every way out, exceptions included, so line-start states of one export
    // are not left for the next. The scope does not fill the table; the writers do that after
    // creating it.
    ~CRedactionTableScope() { m_rTable.clear(); }
    CRedactionTableScope(const CRedactionTableScope&) = delete;
    CRedactionTableScope& operator=(const CRedactionTableScope&) = delete;

private:
    std::vector<std::vector<BYTE>>& m_rTable;
};

// Pads on the right with spaces up to nWidth. A longer text is not cut, so it pushes the columns
// after it to the right.
CString Padded(const CString& str, int nWidth)
{
    CString out = str;
    if (out.GetLength() < nWidth)
        out += CString(' ', nWidth - out.GetLength());
    return out;
}

// A count below zero gives an empty string; callers pass "target column minus row length", which
// is negative once the row has passed the target.
CString Spaces(int n)
{
    return CString(' ', std::max(n, 0));
}

// A time-stamp interval below 1 stamps every row.
bool OnInterval(const CTessPageProp& prop, int R)
{
    // With an interval of 5 the rows 5, 10 and 15 match. The lower bound of 1 also keeps the
    // remainder from dividing by zero.
    const int nInterval = std::max(prop.GetTimeStampLines(), 1);
    return R % nInterval == 0;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The format functions of the document's file dispatch; reading is in PageImageImport.cpp.

void CTranscriptDoc::ArchivePageImage(CArchive& ar)
{
    if (ar.IsLoading())
    {
        ReadPageImage(ar);
        return;
    }
    WritePageImage(ar);
}

void CTranscriptDoc::ArchivePageImageSpecial(CArchive& ar)
{
    if (ar.IsLoading())
    {
        ReadPageImageSpecial(ar);
        return;
    }
    WritePageImageSpecial(ar);
}

void CTranscriptDoc::ArchiveHeadersFooters(CArchive& ar)
{
    if (ar.IsLoading())
    {
        ReadHeadersFooters(ar);
        return;
    }
    WriteHeadersFooters(ar);
}

// Writes through pfnArchive and commits only when everything has succeeded. A failed open is
// thrown as a file exception, and an error while writing reaches the caller after the file was
// aborted.
void CTranscriptDoc::SaveInterchangeFile(LPCTSTR lpszPath, void (CTranscriptDoc::*pfnArchive)(CArchive&))
{
    CAtomicFile file;
    CFileException error;
    if (!file.Open(lpszPath, CFile::modeCreate | CFile::modeWrite, &error))
        AfxThrowFileException(error.m_cause, error.m_lOsError, lpszPath);
    // bNoFlushOnDelete keeps the destructor from writing out buffered bytes, so the explicit Close
    // is what puts the last of up to 4096 bytes into the file.
    CArchive ar(&file, CArchive::store | CArchive::bNoFlushOnDelete, 4096);
    try
    {
        (this->*pfnArchive)(ar);
        // Close stands inside the try because its flush can fail too; it must come before Commit,
        // or the end of the text would still be in the buffer.
        ar.Close();
    }
    catch (...)
    {
        // The archive is dropped before the file, as it still points to it, and the exception then
        // goes on unchanged.
        ar.Abort();
        file.Abort();
        throw;
    }
    file.Commit();
}

// ---------------------------------------------------------------------------------------------
// Plain page image

void CTranscriptDoc::WritePageImage(CArchive& ar)
{
    CCallStackScope trace(*this, "CTranscriptDoc::ArchivePageImage");
    CheckLineStylesForExport();
    CAsciiPageWalkScope numbers(*this);
    CFontMetricsDC dc;
    // Must be declared after dc: locals are destroyed in reverse order, so the document gets its
    // former device back before the one lent here goes away.
    CAsciiDeviceScope device(m_pAsciiDC, dc.Get());
    CRedactionTableScope redaction(m_AsciiLineRedacted);
    if (m_bLineTextFlag1)
        BuildAsciiRedactionTable();

    // Stamp columns before and after the line numbers are as wide as the widest format that
    // any page puts there, so every page of the file keeps the same columns.
    int WL = 0;
    int WM = 0;
    bool bAnyLineNumbers = false;
    const int nFirstIndent = GetNumPages() > 0 && GetPageNumLines(0) > 0 ? GetPrintLineIndent(CDocPosition(0, 0, 0)) : 0;
    // Runs over all pages, also those outside the export range, so the column widths do not depend
    // on which pages are chosen. Whether a stamp stands between number and text is judged here by
    // the indent of the first line of the first page.
    for (int p = 0; p < GetNumPages(); ++p)
    {
        const CTessPageProp prop = GetPageProp(p);
        if (prop.GetShowTimeStamp())
        {
            const int w = GetAsciiTimeStampWidth(prop.GetTimeStampFormat());
            const int x = prop.GetTimeStampXPos();
            if (x < prop.GetLineNumberPos())
                WL = std::max(WL, w);
            else if (x > prop.GetLineNumberPos() && x < nFirstIndent)
                WM = std::max(WM, w);
        }
        if (prop.GetShowLineNumbers())
            bAnyLineNumbers = true;
    }
    // Two digits plus the padding: with a padding of 3, number 7 becomes " 7" and three spaces,
    // five characters in all.
    const int nNumberWidth = m_nPageImageLeftPadding + 2;

    for (int p = 0; p < GetNumPages(); ++p)
    {
        if (!IsInAsciiPageRange(p))
            continue;
        const CTessPageProp prop = GetPageProp(p);
        const int nFormat = prop.GetTimeStampFormat();
        const int w = GetAsciiTimeStampWidth(nFormat);
        const bool bShowStamp = prop.GetShowTimeStamp() != 0;
        const int nTextStart = prop.GetTextStartLine();
        const int nLinesPerPage = prop.GetLinesPerPage();
        const int nLines = GetPageNumLines(p);
        int h = 1;
        int k = 0;
        bool bStarted = false;

        // The page number goes above the text here or below it near the end of the loop, according
        // to its vertical position; a position inside the text area meets neither test.
        if (prop.GetPageNumberYPos() < prop.GetTextTop())
            ArchiveAsciiPageNumber(ar, p);

        // Each pass writes one row. Until the text start line is reached, k stays on the first
        // line, so that line's spacing also sets how the rows above the text advance; h grows on
        // every pass, so the start line is reached in the end.
        while (k < nLines)
        {
            const int R = h / 2 + 1;
            CDocPosition pos(p, k, 0);
            CTessString line = CopyLine(pos);
            const bool bBlank = line.IsWhitespace() != 0;
            bool bWanted = false;
            if (bShowStamp)
            {
                // Modes 0 and 1 leave out blank lines, while 2 and 3 stamp them as well. In mode
                // 2, k == 0 also holds for the rows above the text, so the test of R is what holds
                // the stamp back until the first line itself is due.
                switch (prop.GetTimeStampWhere())
                {
                case 0:
                    bWanted = R >= nTextStart && !bBlank;
                    break;
                case 1:
                    bWanted = IsParagraph(pos) && R >= nTextStart && !bBlank;
                    break;
                case 2:
                    bWanted = k == 0 && R >= nTextStart;
                    break;
                case 3:
                    bWanted = (h % 2) == 1 && OnInterval(prop, R) && R >= nTextStart;
                    break;
                default:
                    break;
                }
            }
            const int x = prop.GetTimeStampXPos();
            // Stamp place: 0 is left of the line number, 1 between number and text, 2 after the
            // text. A stamp at exactly the line number position counts as 2.
            int m = 2;
            if (x < prop.GetLineNumberPos())
                m = 0;
            else if (x > prop.GetLineNumberPos() && x < GetPrintLineIndent(pos))
                m = 1;
            CString strStamp;
            // The stamp is looked up only where one is wanted. When the lookup fails, the stamp
            // column is filled with spaces and the text keeps its place.
            const bool bStroke = bWanted && GetAsciiTimeStamp(pos, nFormat, strStamp);

            CString strRow;
            if (WL > 0)
                strRow += Padded(m == 0 && bStroke ? strStamp : CString(), WL) + "  ";
            if (bAnyLineNumbers)
            {
                CString strNumber;
                if ((h % 2) == 1 && prop.ShouldShowLineNumber(R))
                    strNumber.Format("%2d", R);
                strRow += Padded(strNumber, nNumberWidth);
            }
            if (WM > 0)
                strRow += Padded(m == 1 && bStroke ? strStamp : CString(), WM) + "  ";
            // A header on row 1 takes the place of the text there, even if the text start line is
            // 1: k does not move, and the first line follows on a later row.
            if (R == 1 && prop.IsHeaderOnLine1())
                strRow += GetHeaderTextSpaced(dc.Get(), pos);
            else if (R >= nTextStart)
                bStarted = true;
            if (bStarted)
            {
                strRow += GetLineTextSpaced(dc.Get(), pos, m_bLineTextFlag1, m_bLineTextFlag2);
                ++k;
            }
            if (m == 2 && bWanted)
            {
                const BYTE byFont = GetParaProp(line.GetParaPropID()).GetFontID();
                // The stamp position divided by the column width of the line's font is the target
                // column. Position 9600 with a width of 160 gives column 60; a row of 45
                // characters then gets 15 spaces, and one of 62 gets none, so the stamp follows
                // the text directly.
                const int n = x / GetAsciiColumnWidth(dc.Get(), byFont) - strRow.GetLength();
                strRow += Spaces(n);
                strRow += bStroke ? strStamp : Spaces(w);
            }
            strRow += "\r\n";
            if (m_bCapsPageImage)
                strRow.MakeUpper();
            ArchiveAsciiLine(ar, strRow);
            ++h;

            // A double-spaced line uses up its second half-row here; any other spacing counts as
            // one. Begun at h = 1, it is followed by an empty row for h = 2. Begun at h = 2, its
            // second half-row is h = 3, which is odd, so the number 2 is written on a row of its
            // own.
            if (GetParaProp(line.GetParaPropID()).GetSpacing() == kDoubleSpaced)
            {
                if ((h % 2) == 1 && prop.ShouldShowLineNumber(h / 2 + 1))
                {
                    // Past the last numbered row nothing is written, though h still advances: with
                    // 25 lines per page, h = 51 gives 25 < 25, which is false, so no number 26
                    // appears.
                    if (h / 2 < nLinesPerPage)
                    {
                        CString strNumber;
                        const bool bLeftStamps = bShowStamp && x < prop.GetLineNumberPos();
                        strNumber.Format("%s%2d\r\n", bLeftStamps ? Spaces(w + 2).GetString() : "", h / 2 + 1);
                        ArchiveAsciiLine(ar, strNumber);
                    }
                }
                else
                    ArchiveAsciiLine(ar, "\r\n");
                ++h;
            }
        }

        bool bFilled = false;
        // Fills a short page with numbered and empty rows. With 25 lines per page the last one is
        // h = 49, which carries number 25, since h = 50 already fails the test.
        while (h / 2 < nLinesPerPage)
        {
            if ((h % 2) == 1 && prop.ShouldShowLineNumber(h / 2 + 1))
            {
                CString strNumber;
                strNumber.Format("%s%2d\r\n", WL > 0 ? Spaces(WL + 2).GetString() : "", h / 2 + 1);
                ArchiveAsciiLine(ar, strNumber);
            }
            else
                ArchiveAsciiLine(ar, "\r\n");
            bFilled = true;
            ++h;
        }
        // Row 25 at h = 49 ends the filling, so one empty row closes the page. A page filled by
        // double-spaced lines has that row already, from the second half of its last line.
        if (bFilled)
            ArchiveAsciiLine(ar, "\r\n");

        if (prop.GetPageNumberYPos() > GetPageHeight() - prop.GetTextBottom())
            ArchiveAsciiPageNumber(ar, p);
        ArchiveAsciiEndOfPage(ar);
    }
}

// ---------------------------------------------------------------------------------------------
// Special page image and page image with headers and footers

void CTranscriptDoc::WriteFixedColumnPage(CArchive& ar, int nPage, CDC* pDC, bool bHeadersFooters, bool bStampRight)
{
    const CTessPageProp prop = GetPageProp(nPage);
    const int nFormat = prop.GetTimeStampFormat();
    const int w = GetAsciiTimeStampWidth(nFormat);
    const bool bShowStamp = prop.GetShowTimeStamp() != 0;
    const int nLinesPerPage = prop.GetLinesPerPage();
    const int nLines = GetPageNumLines(nPage);
    const CString strBlankStamp = Spaces(w);
    int h = 1;
    int k = 0;
    bool bStarted = false;

    while (k < nLines)
    {
        const int R = h / 2 + 1;
        const CDocPosition pos(nPage, k, 0);
        CTessString line = CopyLine(pos);
        const bool bOdd = (h % 2) == 1;
        const int nWhere = prop.GetTimeStampWhere();
        // Only the modes 0 and 3 give stamps in these layouts, and only on lines that are not
        // blank.
        const bool bWanted = bShowStamp && !line.IsWhitespace() &&
                             (nWhere == 0 || (nWhere == 3 && OnInterval(prop, R) && bOdd));

        CString strStamp;
        const bool bStroke = bWanted && GetAsciiTimeStamp(pos, nFormat, strStamp);
        // The left stamp field is kept as spaces when there is no stamp or when stamps go to the
        // right, so the text column does not move.
        CString strRow = (bWanted && !bStampRight && bStroke ? Padded(strStamp, w) : strBlankStamp) + "  ";
        if (bOdd)
        {
            CString strNumber = "    ";
            if (prop.ShouldShowLineNumber(R))
                strNumber.Format("%2d  ", R);
            strRow += strNumber;
            if (!bHeadersFooters)
            {
                if (R == 1 && prop.IsHeaderOnLine1())
                    strRow += GetHeaderTextSpaced(pDC, pos);
                else if (R >= prop.GetTextStartLine())
                    bStarted = true;
            }
            else if (R >= prop.GetTextStartLine())
                bStarted = true;
            else if (prop.IsHeaderOnLine1())
                strRow += GetHeaderTextSpaced(pos, 160);
        }
        else
            strRow += "    ";
        if (bStarted)
        {
            strRow += GetLineTextSpaced(pDC, pos, m_bLineTextFlag1, m_bLineTextFlag2);
            ++k;
        }
        if (bHeadersFooters && bStampRight && bWanted && bStroke)
        {
            const BYTE byFont = GetParaProp(line.GetParaPropID()).GetFontID();
            // The target column is counted as in the plain page image, plus 10 columns. At
            // position 8000 with a width of 160 it is 50 + 10 = 60.
            const int n = prop.GetTimeStampXPos() / GetAsciiColumnWidth(pDC, byFont) + 10 - strRow.GetLength();
            strRow += Spaces(n);
            strRow += strStamp;
        }
        strRow += "\r\n";
        ArchiveAsciiLine(ar, strRow);
        ++h;

        if (GetParaProp(line.GetParaPropID()).GetSpacing() == kDoubleSpaced)
        {
            if ((h % 2) == 1 && prop.ShouldShowLineNumber(h / 2 + 1))
            {
                if (h / 2 < nLinesPerPage)
                {
                    CString strNumber;
                    // The blank stamp field and two spaces bring the lone number under the numbers
                    // of the text rows.
                    strNumber.Format("%s  %2d\r\n", strBlankStamp.GetString(), h / 2 + 1);
                    ArchiveAsciiLine(ar, strNumber);
                }
            }
            else
                ArchiveAsciiLine(ar, "\r\n");
            ++h;
        }
    }

    while (h / 2 < nLinesPerPage)
    {
        if ((h % 2) == 1 && prop.ShouldShowLineNumber(h / 2 + 1))
        {
            CString strNumber;
            strNumber.Format("%s  %2d\r\n", strBlankStamp.GetString(), h / 2 + 1);
            ArchiveAsciiLine(ar, strNumber);
        }
        else
            ArchiveAsciiLine(ar, "\r\n");
        ++h;
    }
}

void CTranscriptDoc::WritePageImageSpecial(CArchive& ar)
{
    CCallStackScope trace(*this, "CTranscriptDoc::ArchivePageImageSpecial");
    CheckLineStylesForExport();
    CAsciiPageWalkScope numbers(*this);
    CFontMetricsDC dc;
    CAsciiDeviceScope device(m_pAsciiDC, dc.Get());
    CRedactionTableScope redaction(m_AsciiLineRedacted);
    if (m_bLineTextFlag1)
        BuildAsciiRedactionTable();

    // The number is indented by its position in columns of its own font, at most 70, and is
    // followed by an empty row.
    auto pageNumberRow = [&](int nPage, const CTessPageProp& prop) {
        const int n = prop.GetPageNumberXPos() / GetAsciiColumnWidth(dc.Get(), prop.GetPageNumberFontID());
        CString strRow = Spaces(std::min(n, 70)) + GetAsciiPageNumber(nPage) + "\r\n\r\n";
        if (m_bCapsPageImage)
            strRow.MakeUpper();
        ArchiveAsciiLine(ar, strRow);
    };
    for (int p = 0; p < GetNumPages(); ++p)
    {
        if (!IsInAsciiPageRange(p))
            continue;
        const CTessPageProp prop = GetPageProp(p);
        // Two empty rows stand in for the number row and the empty row below it, so a page without
        // page numbers starts its text at the same height as one with the number on top.
        if (!prop.GetShowPageNumbers())
            ArchiveAsciiLine(ar, "\r\n\r\n");
        else if (prop.GetPageNumberYPos() < prop.GetTextTop())
            pageNumberRow(p, prop);
        WriteFixedColumnPage(ar, p, dc.Get(), false, false);
        if (prop.GetShowPageNumbers() && prop.GetPageNumberYPos() > GetPageHeight() - prop.GetTextBottom())
            pageNumberRow(p, prop);
        ArchiveAsciiEndOfPage(ar);
    }
}

void CTranscriptDoc::WriteHeadersFooters(CArchive& ar)
{
    CCallStackScope trace(*this, "CTranscriptDoc::ArchiveHeadersFooters");
    CAsciiPageWalkScope numbers(*this);
    CFontMetricsDC dc;
    CAsciiDeviceScope device(m_pAsciiDC, dc.Get());
    CRedactionTableScope redaction(m_AsciiLineRedacted);
    if (m_bLineTextFlag1)
        BuildAsciiRedactionTable();

    // The number goes before the header (0), between header and text (1), between text and footer
    // (2) or after the footer (3); another value writes no number. With the header at the bottom
    // it takes the place of the footer, which is then not written.
    const int nPlacement = m_nHFExportSwitch1;
    const bool bHeaderAtBottom = m_nHFExportSwitch3 != 0;
    for (int p = 0; p < GetNumPages(); ++p)
    {
        if (!IsInAsciiPageRange(p))
            continue;
        const CTessPageProp prop = GetPageProp(p);
        // The stamp width, two spaces and the four characters of the number field: the column
        // where WriteFixedColumnPage begins the text. A width of 11 gives 17.
        const int nIndent = GetAsciiTimeStampWidth(prop.GetTimeStampFormat()) + 6;
        // Decided once for the page from the indent of its first line. The line count is tested
        // first because an empty page has no line to ask for an indent.
        const bool bStampRight =
            GetPageNumLines(p) > 0 && prop.GetTimeStampXPos() > GetPrintLineIndent(CDocPosition(p, 0, 0));

        if (nPlacement == 0)
            ArchiveAsciiPageNumber(ar, p);
        if (!bHeaderAtBottom)
            ArchiveAsciiHeader(ar, p, nIndent);
        if (nPlacement == 1)
            ArchiveAsciiPageNumber(ar, p);

        WriteFixedColumnPage(ar, p, dc.Get(), true, bStampRight);

        if (nPlacement == 2)
            ArchiveAsciiPageNumber(ar, p);
        if (bHeaderAtBottom)
            ArchiveAsciiHeader(ar, p, nIndent);
        else
            ArchiveAsciiFooter(ar, p, nIndent);
        if (nPlacement == 3)
        {
            // The footer's last row has no line end of its own: end it, so the number stands
            // below the footer rather than at the end of its row.
            if (!bHeaderAtBottom && prop.GetShowFooter() && m_Footer.GetNumLines() > 0)
                ArchiveAsciiLine(ar, "\r\n");
            ArchiveAsciiPageNumber(ar, p);
        }
        ArchiveAsciiEndOfPage(ar);
    }
}
