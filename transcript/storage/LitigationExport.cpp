// The Amicus (".amc", ".amz") and Summation (".sum") layouts: page-header rows with the printed
// page number, a fixed number field and the fixed-width text of every line.
#include "model/TranscriptDoc.h"

namespace
{
// Text columns of both layouts are 160 twips wide (nine points: one character of a 12-pitch font).
constexpr int kColumnWidth = 160;

// The page label right-aligned in five characters, padded with zeros ("%05s" with a formatter
// that pads strings with zeros); a longer label stands as it is.
CString PageHeader(const CString& strLabel)
{
    CString row;
    if (strLabel.GetLength() < 5)
        row = CString('0', 5 - strLabel.GetLength());
    return row + strLabel;
}
}  // namespace

void CTranscriptDoc::ArchiveAmicus(CArchive& ar, int bZX, int bNoQuestion)
{
    if (ar.IsLoading())
    {
        ReadAmicus(ar);
        return;
    }
    CheckLineStylesForExport();
    const bool bStamps = bNoQuestion || AfxMessageBox("Do you want time stamps?", MB_YESNO) == IDYES;
    CAsciiPageWalkScope numbers(*this);
    for (int p = 0; p < GetNumPages(); ++p)
    {
        if (!IsInAsciiPageRange(p))
            continue;
        CString row = PageHeader(GetAsciiPageNumber(p));
        if (bStamps)
        {
            // The first steno link of the page (searched on the page only: a page of text
            // without strokes does not search the rest of the day); a page without one, or
            // whose link names no stroke of the record, has the placeholder.
            CString strTime = "00:00:00PM";
            int nFirst = -1;
            int nCount = 0;
            for (int l = 0; l < GetPageNumLines(p) && nFirst < 0; ++l)
            {
                const CTessString& line = m_Pages[p].GetLine(l);
                const int idx = line.FindNextCommand('S', l == 0 ? 0 : -1);
                if (idx >= 0)
                    line.GetStenoLink(idx, nFirst, nCount);
            }
            if (nFirst >= 0 && nFirst < GetNumStrokes())
            {
                strTime = GetStroke(nFirst).GetTimeStamp().Format("%I:%M:%S%p");
                strTime.MakeLower();
                if (!strTime.IsEmpty() && strTime[0] == '0')
                    strTime.SetAt(0, ' ');
            }
            row += " {" + strTime + "}";
        }
        ArchiveAsciiLine(ar, row + "\r\n");

        int s = 0;
        const int nLines = GetPageNumLines(p);
        for (int k = 0; k < nLines; ++k)
        {
            CDocPosition pos(p, k, 0);
            const int nSpacing = GetLineParaProp(pos).GetSpacing();
            const bool bBetween = s % 2 != 0;
            CString field;
            if (bBetween && bZX)
                field = "     ";
            else
                field.Format(" %02d  ", s / 2 + 1);
            s += nSpacing;
            ArchiveAsciiLine(ar, field + GetLineTextSpaced(pos, kColumnWidth, m_bLineTextFlag1, m_bLineTextFlag2) + "\r\n");
            if (bBetween && nSpacing == 2 && k != nLines - 1)
            {
                CString number;
                number.Format(" %02d \r\n", s / 2 + 1);
                ArchiveAsciiLine(ar, number);
            }
        }
    }
}

void CTranscriptDoc::ArchiveSummation(CArchive& ar)
{
    if (ar.IsLoading())
    {
        ReadSummation(ar);
        return;
    }
    CheckLineStylesForExport();
    CAsciiPageWalkScope numbers(*this);
    for (int p = 0; p < GetNumPages(); ++p)
    {
        if (!IsInAsciiPageRange(p))
            continue;
        const CTessPageProp prop = GetPageProp(p);
        ArchiveAsciiLine(ar, PageHeader(GetAsciiPageNumber(p)) + "\r\n");
        if (prop.IsHeaderOnLine1())
            ArchiveAsciiLine(ar, "01    " + GetHeaderTextSpaced(CDocPosition(p, 0, 0), kColumnWidth) + "\r\n");
        int s = 0;
        for (int k = 0; k < GetPageNumLines(p); ++k)
        {
            CDocPosition pos(p, k, 0);
            const bool bNumbered = s % 2 == 0 && prop.GetShowLineNumbers();
            CString field = "      ";
            if (bNumbered)
                field.Format("%02d    ", s / 2 + prop.GetTextStartLine());
            s += GetLineParaProp(pos).GetSpacing();

            CDocPosition start, end;
            CDocPosition lineEnd = pos;
            MovePosEndOfLine(lineEnd);
            const bool bCage = GetBracketsRegion(pos, start, end) >= 0 || GetBracketsRegion(lineEnd, start, end) >= 0;
            if (!bCage && !bNumbered && GetLineTextLength(pos) < 2)
                continue;
            ArchiveAsciiLine(ar, field + GetLineTextSpaced(pos, kColumnWidth, m_bLineTextFlag1, m_bLineTextFlag2) + "\r\n");
        }
    }
}
