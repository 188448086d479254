// Print metrics.
#include "model/TranscriptDoc.h"

#include "ui/printer.h"

#include <algorithm>
#include <climits>

// Works out the measurements of a printed page: usable width, indents, right cut-off, line counts,
// page numbers and question numbers. Widths and indents come from the properties of the page or
// line at a position on each call. The page height is kept in a member instead and read again from
// the printer after SetPrintPageHeightChanged raises its flag. Printed page numbers depend on the
// pages before them, so a CPrintPageWalk carries the running number from one call to the next.
int CTranscriptDoc::GetPrintPageHeight()
{
    // The flag is cleared after a successful read, so a printer that cannot be read leaves the
    // stored height in use and the next call tries again.
    if (m_bPrintPageHeightChanged)
    {
        AFX_PRINTER_DEFAULTS printer;
        if (AfxGetPrinterDeviceDefaults(printer))
        {
            // Legal paper is 14 inches long, which makes 20160 a height at 1440 units to the inch;
            // other paper sizes get 15840, or 11 inches.
            m_nPageHeight = printer.nPaperSize == DMPAPER_LEGAL ? 20160 : 15840;
            m_bPrintPageHeightChanged = 0;
        }
    }
    return m_nPageHeight;
}

int CTranscriptDoc::SetPrintPageHeightChanged()
{
    m_bPrintPageHeightChanged = 1;
    return GetPrintPageHeight();
}

int CTranscriptDoc::GetHeaderHeight(CDocPosition& pos)
{
    return GetPageProp(pos.Page()).GetHeaderHeight();
}

int CTranscriptDoc::GetFooterHeight(CDocPosition& pos)
{
    return GetPageProp(pos.Page()).GetFooterHeight();
}

int CTranscriptDoc::GetPageMarginWidth(CDocPosition pos)
{
    const CTessPageProp page = GetPageProp(pos.Page());
    // Widening the first operand makes the whole subtraction 64-bit, so large margins cannot
    // overflow before the clamp.
    const long long nWidth = static_cast<long long>(m_nPageWidth) - page.GetPageGutter() - page.GetPageRightMargin() -
                             page.GetPageLeftMargin();
    return static_cast<int>(std::clamp<long long>(nWidth, INT_MIN, INT_MAX));
}

int CTranscriptDoc::GetHeaderLength(CDocPosition& pos)
{
    return GetPageMarginWidth(pos);
}

int CTranscriptDoc::GetFooterLength(CDocPosition& pos)
{
    return GetPageMarginWidth(pos);
}

int CTranscriptDoc::GetPrintPageLeftMargin(CDocPosition pos)
{
    return GetPageProp(pos.Page()).GetPageLeftMargin();
}

void CTranscriptDoc::GetPrintExtentInfo(CDocPosition& pos, int& nLineLeft, int& nPageLeft, CTessParaProp& style)
{
    nPageLeft = GetPageProp(pos.Page()).GetPageLeftMargin();
    nLineLeft = nPageLeft + style.GetLeftMargin();
    if (style.GetJustify() != CTessParaProp::JustifyCenter)
    {
        // A first-line indent on the first line, a hanging indent on the others.
        const int nIndent = style.GetFirstLineIndent();
        // With a left edge of 2160, an indent of 360 puts the first line at 2520 and the others at
        // 2160; an indent of -360 swaps the two.
        if (IsParagraph(pos))
        {
            if (nIndent >= 0)
                nLineLeft += nIndent;
        }
        else if (nIndent < 0)
            nLineLeft -= nIndent;
    }
}

int CTranscriptDoc::GetPrintLineIndent(CDocPosition pos)
{
    CTessParaProp style = GetLineParaProp(pos);
    int nLineLeft = 0;
    int nPageLeft = 0;
    GetPrintExtentInfo(pos, nLineLeft, nPageLeft, style);
    return nLineLeft;
}

int CTranscriptDoc::GetPrintLineCutOff(CDocPosition pos)
{
    const CTessPageProp page = GetPageProp(pos.Page());
    const CTessParaProp style = GetLineParaProp(pos);
    const int nRight = m_nPageWidth - style.GetRightMargin() - page.GetPageGutter() - page.GetPageRightMargin();

    CDocPosition s, e;
    CDocPosition at = pos;
    // Both ends of the line are tried, so a bracket region that covers just its end is found too.
    MovePosBegOfLine(at);
    int nID = GetBracketsRegion(at, s, e);
    if (nID < 0)
    {
        MovePosEndOfLine(at);
        nID = GetBracketsRegion(at, s, e);
    }
    // Without a region the line keeps at least 2880 units of room, however wide the right margin
    // is.
    if (nID < 0)
        return std::max(nRight, style.GetLeftMargin() + page.GetPageLeftMargin() + 2880);
    int nLayoutCount = 0;
    CString strText;
    if (!GetBirdCage(nID, nLayoutCount, strText))
        return nRight;
    // nLayoutCount acts as a percentage of the width between the margins: 75 with a width of 9360
    // moves the edge left by 2340, and 100 leaves it alone.
    return nRight + static_cast<int>((100 - nLayoutCount) / -100.0 * GetPageMarginWidth(pos));
}

int CTranscriptDoc::GetLineSpacing(CDocPosition& pos)
{
    return GetLineParaProp(pos).GetSpacing();
}

int CTranscriptDoc::GetNumPrintLines(int nPage)
{
    const CTessPage& page = CheckedPage(nPage);
    int nLines = 0;
    for (int l = 0; l < page.GetNumLines(); ++l)
    {
        const short nStyle = page.GetLine(l).GetParaPropID();
        if (nStyle < 0 || nStyle >= GetNumParaProps())
            AfxThrowInvalidArgException();
        // A text line takes up as many print lines as its spacing, so spacings of 1, 2 and 2 add
        // up to 5.
        nLines += m_ParaProps[nStyle].GetSpacing();
    }
    return nLines;
}

int CTranscriptDoc::GetPrintLineNumber(CDocPosition pos)
{
    const CTessPage& page = CheckedPage(pos.Page());
    const int nEnd = std::min(pos.Line(), page.GetNumLines());
    int nLines = 0;
    for (int l = 0; l < nEnd; ++l)
    {
        const short nStyle = page.GetLine(l).GetParaPropID();
        if (nStyle < 0 || nStyle >= GetNumParaProps())
            AfxThrowInvalidArgException();
        nLines += m_ParaProps[nStyle].GetSpacing();
    }
    return nLines;
}

CString CTranscriptDoc::GetPrintPageNumber(int nPage)
{
    CPrintPageWalk walk;
    return GetPrintPageNumber(nPage, walk);
}

CString CTranscriptDoc::GetPrintPageNumber(int nPage, CPrintPageWalk& walk)
{
    CString strNumber;
    if (nPage >= GetNumPages() || nPage < 0)
    {
        strNumber.Format("%d", nPage + 1);
        return strNumber;
    }
    CTessPageProp prop = GetPageProp(nPage);
    if (prop.IsTextNumber())
        return prop.GetPageNumPrefix() + prop.GetPageNumText();
    // The walk runs forward alone, so an earlier page starts it over; asking for the same page
    // again reuses the stored number.
    if (walk.nPage > nPage)
        walk = CPrintPageWalk();
    for (int p = walk.nPage + 1; p <= nPage; ++p)
    {
        const int nID = m_Pages[p].GetPagePropID();
        if (p == 0 || nID != walk.nPrevID)
            walk.prop = GetPageProp(p);
        walk.nPrevID = nID;
        walk.nPage = p;
        // A page numbered by text does not advance the running number.
        if (walk.prop.IsTextNumber())
            continue;
        walk.nNumber = walk.prop.GetNewPageNumber() >= 0 ? walk.prop.GetNewPageNumber() : walk.nNumber + 1;
    }
    strNumber.Format("%s%d", static_cast<const char*>(prop.GetPageNumPrefix()), walk.nNumber);
    return strNumber;
}

CString CTranscriptDoc::GetFormattedPrintPageNumber(int nPage, int nWidth)
{
    CString strNumber = GetPrintPageNumber(nPage);
    if (strNumber.GetLength() < nWidth)
        strNumber = CString(' ', nWidth - strNumber.GetLength()) + strNumber;
    return strNumber;
}

int CTranscriptDoc::GetMaxCharsForPrintPageNumbers()
{
    int nMax = 3;
    // Sharing the walk makes this one pass over the pages instead of a fresh count for each.
    CPrintPageWalk walk;
    for (int p = 0; p < GetNumPages(); ++p)
        nMax = std::max(nMax, GetPrintPageNumber(p, walk).GetLength());
    return nMax;
}

int CTranscriptDoc::GetPageFromPrintPage(CString strText)
{
    CPrintPageWalk walk;
    for (int p = 0; p < GetNumPages(); ++p)
        if (GetPrintPageNumber(p, walk) == strText)
            return p;
    return -1;
}

int CTranscriptDoc::IsQuestionParagraph(CDocPosition pos)
{
    if (!LineExists(pos) || !IsParagraph(pos))
        return 0;
    if (IsNumberedParagraph(pos))
        return 1;
    if (LineGetParaPropID(pos) != 3 || GetNumParaProps() <= 3)
        return 0;
    const CString strChange = m_ParaProps[3].GetStyleChangeText(0);
    return GetLine(pos).ToCString().Left(strChange.GetLength()) == strChange ? 1 : 0;
}

unsigned long CTranscriptDoc::GetQuestionNum(CDocPosition pos)
{
    // Question paragraphs on the first GetDocLine(pos) lines are added to the starting number: a
    // start of 1 and two such paragraphs give 3.
    unsigned long nNumber = m_dwStartingQuestionNum;
    int nBefore = GetDocLine(pos);
    for (int p = 0; p < GetNumPages() && nBefore > 0; ++p)
        for (int l = 0; l < m_Pages[p].GetNumLines() && nBefore > 0; ++l, --nBefore)
            if (IsQuestionParagraph(CDocPosition(p, l, 0)))
                ++nNumber;
    return nNumber;
}
