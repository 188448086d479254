// Position tests, counts, document line numbers and position moves.
#include "model/TranscriptDoc.h"

#include <cstdlib>

// --- Tests -----------------------------------------------------------------------------------

int CTranscriptDoc::PageExists(CDocPosition& pos)
{
    return GetNumPages() > 0 && pos.Page() >= 0 && pos.Page() < GetNumPages() ? 1 : 0;
}

int CTranscriptDoc::PosExists(CDocPosition& pos)
{
    // Col must stand on an existing character; IsPosValid and IsInsertPosValid are looser about
    // the end of a line.
    if (!LineExists(pos))
        return 0;
    const int len = GetLineTextLength(pos);
    return len > 0 && pos.Col() >= 0 && pos.Col() < len ? 1 : 0;
}

int CTranscriptDoc::IsPosValid(CDocPosition& pos)
{
    if (!LineExists(pos) || pos.Col() < 0)
        return 0;
    const int len = GetLineTextLength(pos);
    if (pos.Col() < len)
        return 1;
    // Just after the document's last character.
    return pos.Col() == len && IsPosLastLine(pos) && LineGetLength(pos) > 0 ? 1 : 0;
}

int CTranscriptDoc::IsInsertPosValid(CDocPosition& pos)
{
    // Text can go in after the last character too, so Col may equal the text length on every line,
    // not just on the last as in IsPosValid.
    return LineExists(pos) && pos.Col() >= 0 && pos.Col() <= GetLineTextLength(pos) ? 1 : 0;
}

int CTranscriptDoc::IsPosFirstChar(CDocPosition& pos)
{
    return pos.Page() == 0 && pos.Line() == 0 && pos.Col() == 0 ? 1 : 0;
}

int CTranscriptDoc::IsPosFirstLine(CDocPosition& pos)
{
    return pos.Page() == 0 && pos.Line() == 0 ? 1 : 0;
}

int CTranscriptDoc::IsPosLastLine(CDocPosition& pos)
{
    const int last = GetNumPages() - 1;
    // If the last page has no lines, Line is compared with -1, so no position with a line of zero
    // or more passes.
    return last >= 0 && pos.Page() == last && pos.Line() == GetPageNumLines(last) - 1 ? 1 : 0;
}

int CTranscriptDoc::IsPosLastChar(CDocPosition& pos)
{
    return IsPosLastLine(pos) && pos.Col() == GetLineTextLength(pos) ? 1 : 0;
}

int CTranscriptDoc::IsParagraph(CDocPosition& pos)
{
    // The first line counts as a paragraph start whatever its page says, even with no pages, which
    // gives the upward searches a place to stop.
    if (IsPosFirstLine(pos))
        return 1;
    if (!PageExists(pos))
        return 0;
    return m_Pages[pos.Page()].IsParagraph(pos.Line());
}

int CTranscriptDoc::IsPageBreak(int nPage)
{
    return CheckedPage(nPage).IsPageBreak();
}

int CTranscriptDoc::IsTextEmpty()
{
    // A single line holding just a new-line character counts as empty, because MovePosEndOfDoc
    // puts its end at column 0.
    CDocPosition beg, end;
    MovePosBegOfDoc(beg);
    MovePosEndOfDoc(end);
    return beg == end ? 1 : 0;
}

int CTranscriptDoc::IsEmpty()
{
    return IsTextEmpty() && m_StenoInfo.IsEmpty() ? 1 : 0;
}

bool CTranscriptDoc::IsAnyText()
{
    return !CheckedLinePage(CDocPosition(0, 0, 0)).GetLine(0)[0].IsEOL();
}

// --- Counts and numbering --------------------------------------------------------------------

int CTranscriptDoc::GetPageNumLines(int nPage)
{
    return nPage >= 0 && nPage < GetNumPages() ? m_Pages[nPage].GetNumLines() : 0;
}

int CTranscriptDoc::GetNumChars(CDocPosition from, CDocPosition to)
{
    int n = 0;
    while (from < to)
    {
        // Counted before the step, so the document's last character is included although the move
        // that leaves it reports a stop.
        ++n;
        const CDocPosition before = from;
        if (MovePosDownChars(from, 1, 1) != 1 || !(before < from))
            break;
    }
    return n;
}

int CTranscriptDoc::GetNumLines(CDocPosition a, CDocPosition b)
{
    // Both ends count and their order does not matter: two positions on the same line give 1.
    if (a.LineCmp(b) <= 0)
        return GetDocLine(b) - GetDocLine(a) + 1;
    return GetDocLine(a) - GetDocLine(b) + 1;
}

int CTranscriptDoc::GetNumPages(CDocPosition a, CDocPosition b)
{
    if (a.LineCmp(b) <= 0)
        return b.Page() - a.Page() + 1;
    return a.Page() - b.Page() + 1;
}

int CTranscriptDoc::GetDocLine(CDocPosition pos)
{
    int n = 0;
    for (int i = 0; i < pos.Page(); ++i)
        n += GetPageNumLines(i);
    return n + pos.Line();
}

int CTranscriptDoc::GetDocLineNumber(CDocPosition pos)
{
    int n = 0;
    for (int i = 0; i < pos.Page(); ++i)
        n += CheckedPage(i).GetNumLines();
    return n + pos.Line();
}

int CTranscriptDoc::GetDocTotalLines()
{
    int n = 0;
    for (int i = 0; i < GetNumPages(); ++i)
        n += m_Pages[i].GetNumLines();
    return n;
}

void CTranscriptDoc::SetPosToDocLine(CDocPosition& pos, int nLine)
{
    int r = std::abs(nLine);
    const int nPages = GetNumPages();
    if (nPages == 0 || r <= GetPageNumLines(0) - 1)
    {
        pos.Page() = 0;
        pos.Line() = nPages == 0 ? 0 : r;
        return;
    }
    for (int i = 0; i < nPages; ++i)
    {
        // r was at least the line count now subtracted, so it stays zero or more; a page without
        // lines therefore fails the test below and is passed over.
        r -= GetPageNumLines(i);
        if (i == nPages - 1)
        {
            pos.Page() = i;
            pos.Line() = std::max(0, GetPageNumLines(i) - 1);
            return;
        }
        if (r <= GetPageNumLines(i + 1) - 1)
        {
            pos.Page() = i + 1;
            pos.Line() = r;
            return;
        }
    }
}

// from is included and to is not, but the first character is taken before to is compared, so a
// valid from gives at least one character.
CString CTranscriptDoc::GetText(CDocPosition from, CDocPosition to)
{
    CString s;
    if (!IsPosValid(from))
        return s;
    for (;;)
    {
        s += GetTessChar(from).GetChar();
        if (MovePosDownChars(from, 1, 1) != 1 || !IsPosValid(from) || !(from < to))
            break;
    }
    return s;
}

// Searches backward and leaves pos on the word's first character and end just after its last. In
// "the cat " from column 7, end becomes 7 and pos 4. When no word is found the result is 0 and end
// is unchanged.
int CTranscriptDoc::GetPrevWordPos(CDocPosition& pos, CDocPosition& end)
{
    int bFound = 0;
    for (;;)
    {
        const CTessChar c = GetTessChar(pos);
        if (!c.IsWordDelimeter() && !c.IsEOL())
        {
            if (!bFound)
            {
                end = pos;
                // The result is not tested: on the document's last character the move reports a
                // stop yet still puts end just after it.
                MovePosDownChars(end, 1, 1);
            }
            bFound = 1;
        }
        else if (c.IsWordDelimeter() && bFound)
        {
            MovePosDownChars(pos, 1, 1);
            break;
        }
        if (MovePosUpChars(pos, 1, 1) != 1)
            break;
    }
    return bFound;
}

// --- Line, page and document ends ------------------------------------------------------------

void CTranscriptDoc::MovePosBegOfDoc(CDocPosition& pos)
{
    pos = CDocPosition(0, 0, 0);
}

void CTranscriptDoc::MovePosBegOfPage(CDocPosition& pos)
{
    pos.Line() = 0;
    pos.Col() = 0;
}

void CTranscriptDoc::MovePosBegOfLine(CDocPosition& pos)
{
    pos.Col() = 0;
}

// The length includes the new-line character and the end is on it, not after it: "abcd" plus
// new-line ends at column 4. A last line without one ends just after its last character.
void CTranscriptDoc::MovePosEndOfLine(CDocPosition& pos)
{
    const int len = GetLineTextLength(pos);
    pos.Col() = len;
    if (len <= 0)
        return;
    if (IsPosLastLine(pos))
    {
        if (GetLineLastChar(pos).IsNewLine())
            pos.Col() = len - 1;
    }
    else
        pos.Col() = len - 1;
}

void CTranscriptDoc::MovePosEndOfPage(CDocPosition& pos)
{
    const int nLines = GetPageNumLines(pos.Page());
    pos.Line() = nLines > 0 ? nLines - 1 : 0;
    const int len = GetLineTextLength(pos);
    pos.Col() = len > 0 ? len - 1 : 0;
}

void CTranscriptDoc::MovePosEndOfDoc(CDocPosition& pos)
{
    if (GetNumPages() == 0)
        return;
    pos.Page() = GetNumPages() - 1;
    const int nLines = GetPageNumLines(pos.Page());
    if (nLines == 0)
        return;
    pos.Line() = nLines - 1;
    MovePosEndOfLine(pos);
}

void CTranscriptDoc::MovePosBegOfParagraph(CDocPosition& pos)
{
    while (!IsParagraph(pos))
        if (MovePosUpLines(pos, 1) != 1)
            break;
    pos.Col() = 0;
}

// Goes down to the next paragraph's start and one line back up. In the last paragraph the down
// move fails and leaves pos on the last line, where it belongs.
void CTranscriptDoc::MovePosEndOfParagraph(CDocPosition& pos)
{
    for (;;)
    {
        if (MovePosDownLines(pos, 1) != 1)
            break;
        if (IsParagraph(pos))
        {
            MovePosUpLines(pos, 1);
            break;
        }
    }
    MovePosEndOfLine(pos);
}

// --- Character, line and page moves ----------------------------------------------------------

int CTranscriptDoc::MovePosDownChars(CDocPosition& pos, int nCount, int bToLineEnd)
{
    // t is the target column counted from the start of the current line; each line passed takes
    // its length off. From column 1 of a 3-character line, 3 forward gives t = 4, then column 1 of
    // the next line.
    int t = pos.Col() + nCount;
    while (t >= GetLineTextLength(pos))
    {
        if (IsPosLastLine(pos))
            break;
        // Only a move onto a later line counts: past the last line that has any (pages without
        // lines after it), the position stays at the end of its line.
        CDocPosition next = pos;
        if (MovePosDownLines(next, 1) != 1 || next.LineCmp(pos) <= 0)
            break;
        t -= GetLineTextLength(pos);
        pos = next;
    }
    pos.Col() = t;
    if (t < 0)
    {
        nCount += t;
        pos.Col() = 0;
    }
    // With t above 0 the result falls below nCount, which callers take as a stop; reaching column
    // 0 of an empty last line still counts as a full move. Without bToLineEnd the column stays at
    // t, which can lie beyond the text.
    if (pos.Col() >= GetLineTextLength(pos))
    {
        if (bToLineEnd)
            MovePosEndOfLine(pos);
        return nCount - t;
    }
    return nCount;
}

// Each line climbed adds its length to t: from column 1, 3 back with a 5-character line above
// gives -2, then column 3. On the first line the shortfall comes off the result: column 2, 5 back,
// returns 2.
int CTranscriptDoc::MovePosUpChars(CDocPosition& pos, int nCount, int bToLineEnd)
{
    int t = pos.Col() - nCount;
    while (t < 0)
    {
        if (IsPosFirstLine(pos))
            break;
        MovePosUpLines(pos, 1);
        t += GetLineTextLength(pos);
    }
    pos.Col() = t;
    if (t < 0)
    {
        nCount += t;
        pos.Col() = 0;
    }
    if (pos.Col() >= GetLineTextLength(pos) && bToLineEnd)
        MovePosEndOfLine(pos);
    return nCount;
}

int CTranscriptDoc::MovePosDownLines(CDocPosition& pos, int nCount)
{
    int nResult = nCount;
    // On a page without lines the position stands before its (missing) first line: the next
    // line is the first line of the next page that has lines.
    if (pos.Page() >= 0 && pos.Page() < GetNumPages() && GetPageNumLines(pos.Page()) == 0 && pos.Line() == 0)
        pos.Line() = -1;
    pos.Line() += nCount;
    const int last = GetNumPages() - 1;
    while (pos.Line() >= GetPageNumLines(pos.Page()))
    {
        pos.Line() -= GetPageNumLines(pos.Page());
        ++pos.Page();
        if (pos.Page() > last)
        {
            nResult = nCount - pos.Line() - 1;
            // The last line of the last page that has lines.
            pos.Page() = std::max(0, last);
            while (pos.Page() > 0 && GetPageNumLines(pos.Page()) == 0)
                --pos.Page();
            pos.Line() = std::max(0, GetPageNumLines(pos.Page()) - 1);
            break;
        }
    }
    if (pos.Col() > 0 && pos.Col() >= GetLineTextLength(pos))
        MovePosEndOfLine(pos);
    return nResult;
}

int CTranscriptDoc::MovePosUpLines(CDocPosition& pos, int nCount)
{
    int nResult = nCount;
    pos.Line() -= nCount;
    while (pos.Line() < 0)
    {
        --pos.Page();
        if (pos.Page() < 0)
        {
            nResult = nCount + pos.Line();
            pos.Page() = 0;
            pos.Line() = 0;
            break;
        }
        pos.Line() += GetPageNumLines(pos.Page());
    }
    if (pos.Col() >= GetLineTextLength(pos))
        MovePosEndOfLine(pos);
    return nResult;
}

namespace {

// Keeps the line and column inside the page a page move arrived at.
void LimitAfterPageMove(CTranscriptDoc& doc, CDocPosition& pos)
{
    // A page without lines gives -1 here, which max turns into 0. The line is settled before the
    // column, whose limit depends on it.
    pos.Line() = std::max(0, std::min(pos.Line(), doc.GetPageNumLines(pos.Page()) - 1));
    if (pos.Col() >= doc.GetLineTextLength(pos))
        doc.MovePosEndOfLine(pos);
}

}  // namespace

int CTranscriptDoc::MovePosDownPages(CDocPosition& pos, int nCount)
{
    const int start = pos.Page();
    const int last = GetNumPages() - 1;
    int nResult = nCount;
    pos.Page() += nCount;
    if (pos.Page() > last)
    {
        pos.Page() = last;
        // From page 3 of 5 pages (0 to 4), 4 down stops on page 4 and returns 1.
        nResult = last - start;
    }
    LimitAfterPageMove(*this, pos);
    return nResult;
}

int CTranscriptDoc::MovePosUpPages(CDocPosition& pos, int nCount)
{
    const int start = pos.Page();
    int nResult = nCount;
    pos.Page() -= nCount;
    if (pos.Page() < 0)
    {
        pos.Page() = 0;
        nResult = start;
    }
    LimitAfterPageMove(*this, pos);
    return nResult;
}

void CTranscriptDoc::MovePosClosestValid(CDocPosition& pos)
{
    if (GetNumPages() == 0)
    {
        pos = CDocPosition(0, 0, 0);
        return;
    }
    bool bWentDown = false;
    // A negative line means the end of the page before: page 3, line -1 goes to the last line of
    // page 2.
    if (pos.Line() < 0)
    {
        --pos.Page();
        bWentDown = true;
    }
    if (pos.Page() < 0)
    {
        pos = CDocPosition(0, 0, 0);
        return;
    }
    if (pos.Page() > GetNumPages() - 1)
    {
        pos.Page() = GetNumPages() - 1;
        bWentDown = true;
    }
    if (bWentDown)
    {
        // Pages without lines are passed over toward the start of the document.
        while (GetPageNumLines(pos.Page()) == 0)
        {
            if (pos.Page() == 0)
            {
                pos = CDocPosition(0, 0, 0);
                return;
            }
            --pos.Page();
        }
        pos.Line() = GetPageNumLines(pos.Page()) - 1;
        MovePosEndOfLine(pos);
        return;
    }
    if (pos.Line() >= GetPageNumLines(pos.Page()))
    {
        pos.Line() = std::max(0, GetPageNumLines(pos.Page()) - 1);
        MovePosEndOfLine(pos);
        return;
    }
    if (pos.Col() < 0)
        pos.Col() = 0;
    else if (pos.Col() >= GetLineTextLength(pos))
        MovePosEndOfLine(pos);
}

// --- Word moves ------------------------------------------------------------------------------

void CTranscriptDoc::MovePosBegOfWord(CDocPosition& pos)
{
    while (!GetTessChar(pos).IsWordChar())
        if (MovePosUpChars(pos, 1, 1) != 1)
            return;
    // At the document start this returns with pos already on the word's first character; otherwise
    // the loop ends one before it and the last move corrects that.
    while (GetTessChar(pos).IsWordChar())
        if (MovePosUpChars(pos, 1, 1) != 1)
            return;
    MovePosDownChars(pos, 1, 1);
}

// Ends one past the word's last character. If the word ends the document, the failed move has
// already placed pos there.
void CTranscriptDoc::MovePosEndOfWord(CDocPosition& pos)
{
    while (!GetTessChar(pos).IsWordChar())
        if (MovePosDownChars(pos, 1, 1) != 1)
            return;
    while (GetTessChar(pos).IsWordChar())
        if (MovePosDownChars(pos, 1, 1) != 1)
            return;
}

void CTranscriptDoc::MovePosEndOfWordOrConflict(CDocPosition& pos)
{
    while (!GetTessChar(pos).IsWordChar())
        if (MovePosDownChars(pos, 1, 1) != 1)
            return;
    // Once inside the word, conflict characters count as part of it, so the end can lie further on
    // than MovePosEndOfWord gives.
    while (GetTessChar(pos).IsWordOrConflictChar())
        if (MovePosDownChars(pos, 1, 1) != 1)
            return;
}

void CTranscriptDoc::MovePosNextWord(CDocPosition& pos)
{
    for (;;)
    {
        // Tested before it is left, so the loop stops one past the first delimiter; the second
        // loop skips the rest. In "to  be" from column 0, pos goes to 3 and then 4.
        const bool bDelimiter = GetTessChar(pos).IsWordDelimeter() != 0;
        if (MovePosDownChars(pos, 1, 1) != 1)
            return;
        if (bDelimiter)
            break;
    }
    while (GetTessChar(pos).IsWordDelimeter())
        if (MovePosDownChars(pos, 1, 1) != 1)
            return;
}

int CTranscriptDoc::MovePosNextIfSpace(CDocPosition& pos)
{
    // The neighbour is tested on a copy, so pos is unchanged when the result is 0.
    CDocPosition p(pos);
    if (MovePosDownChars(p, 1, 1) == 1 && (GetTessChar(p).GetChar() == ' ' || GetTessChar(p).IsHardSpace()))
    {
        pos = p;
        return 1;
    }
    return 0;
}

int CTranscriptDoc::MovePosPrevIfSpace(CDocPosition& pos)
{
    CDocPosition p(pos);
    if (MovePosUpChars(p, 1, 1) == 1 && (GetTessChar(p).GetChar() == ' ' || GetTessChar(p).IsHardSpace()))
    {
        pos = p;
        return 1;
    }
    return 0;
}

int CTranscriptDoc::MovePosNextIfWhitespace(CDocPosition& pos)
{
    CDocPosition p(pos);
    if (MovePosDownChars(p, 1, 1) == 1 && GetTessChar(p).IsWhitespace())
    {
        pos = p;
        return 1;
    }
    return 0;
}

int CTranscriptDoc::MovePosPrevIfWhitespace(CDocPosition& pos)
{
    CDocPosition p(pos);
    if (MovePosUpChars(p, 1, 1) == 1 && GetTessChar(p).IsWhitespace())
    {
        pos = p;
        return 1;
    }
    return 0;
}

int CTranscriptDoc::MovePosNextWhileWhitespace(CDocPosition& pos)
{
    // From a line end, pos first goes to column 0 of the next line; this jump is not part of the
    // returned count.
    if (GetTessChar(pos).IsEOL() && MovePosDownLines(pos, 1) == 1)
        pos.Col() = 0;
    int n = 0;
    while (GetTessChar(pos).IsWhitespace())
    {
        if (MovePosDownChars(pos, 1, 1) != 1)
            break;
        ++n;
    }
    return n;
}

int CTranscriptDoc::MovePosPrevWhileWhitespace(CDocPosition& pos, int bStayOnLine)
{
    int n = 0;
    while (GetTessChar(pos).IsWhitespace())
    {
        // Stops at column 0 even if the character there is whitespace; without this the walk would
        // go on into the line above.
        if (bStayOnLine && pos.Col() == 0)
            break;
        if (MovePosUpChars(pos, 1, 1) != 1)
            break;
        ++n;
    }
    return n;
}
