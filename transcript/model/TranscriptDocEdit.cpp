// Text editing: inserting and deleting characters, lines and pages, paragraphs.
#include "model/DocScopes.h"

// --- Characters and lines ------------------------------------------------------------------------

void CTranscriptDoc::InsertChar(CDocPosition& pos, CTessChar ch)
{
    CheckedLinePage(pos).InsertChar(pos.Line(), pos.Col(), ch);
}

void CTranscriptDoc::InsertLine(CDocPosition& pos, CTessString& line)
{
    // Before the position's line, or after the page's last line.
    CTessPage& page = CheckedPage(pos.Page());
    if (pos.Line() < 0 || pos.Line() > page.GetNumLines())
        AfxThrowInvalidArgException();
    page.InsertLine(pos.Line(), line);
}

void CTranscriptDoc::InsertBlankLine(CDocPosition pos)
{
    CTessPage& page = CheckedPage(pos.Page());
    if (pos.Line() < 0 || pos.Line() > page.GetNumLines())
        AfxThrowInvalidArgException();
    short nStyle = 2;
    if (!IsPosFirstLine(pos))
    {
        CDocPosition prev = pos;
        if (MovePosUpLines(prev, 1) == 1)
            nStyle = GetLineParaPropID(prev);
    }
    m_Pages[pos.Page()].InsertBlankLine(pos.Line(), nStyle);
}

void CTranscriptDoc::DeleteLine(CDocPosition& pos)
{
    CheckedLinePage(pos).DeleteLine(pos.Line());
}

int CTranscriptDoc::DeleteLines(CDocPosition from, CDocPosition to)
{
    int nDeleted = 0;
    while (from.LineCmp(to) < 0)
    {
        DeleteLine(to);
        ++nDeleted;
        if (MovePosUpLines(to, 1) != 1)
            break;
    }
    return nDeleted;
}

void CTranscriptDoc::JoinToPreviousLine(int nPage, int nLine)
{
    CDocPosition pos(nPage, nLine, 0);
    CheckedLinePage(pos);
    CDocPosition prev = pos;
    if (IsPosFirstLine(pos) || MovePosUpLines(prev, 1) != 1)
        return;
    prev.Col() = GetLineTextLength(prev);
    LineInsertString(prev, GetLine(pos));
    DeleteLine(pos);
}

void CTranscriptDoc::InsertPlainText(CDocPosition& pos, const char* pszText, unsigned char byFontID)
{
    CTessString line(pszText, byFontID);
    const int nLength = line.GetTextLength();
    LineInsertString(pos, line);
    MovePosDownChars(pos, nLength, 1);
}

// --- Pages -----------------------------------------------------------------------------------------

void CTranscriptDoc::InsertBlankPage(int nPage)
{
    if (nPage < 0 || nPage > GetNumPages())
        AfxThrowInvalidArgException();
    int nStyle = 0;
    if (nPage > 0)
    {
        nStyle = m_Pages[nPage - 1].GetPagePropID();
        CTessPageProp prop = GetPageProp(nPage - 1);
        if (prop.GetNewPageNumber() != -1)
        {
            // A style that restarts the numbering would give the new page the same number.
            prop.SetNewPageNumber(-1);
            prop.SetPageNumText("");
            nStyle = AddPageProp(prop);
        }
    }
    CTessPage page;
    page.SetPagePropID(nStyle);
    m_Pages.InsertAt(nPage, page);
}

void CTranscriptDoc::DeletePage(int nPage)
{
    CheckedPage(nPage);
    m_Pages.RemoveAt(nPage);
}

int CTranscriptDoc::DeletePages(CDocPosition from, CDocPosition to)
{
    int nDeleted = 0;
    while (from.Page() < to.Page())
    {
        DeletePage(to.Page());
        ++nDeleted;
        if (MovePosUpPages(to, 1) != 1)
            break;
    }
    return nDeleted;
}

void CTranscriptDoc::PromoteLine(int nPage)
{
    if (nPage == 0)
        return;
    CheckedLinePage(CDocPosition(nPage, 0, 0));
    CTessPage& prev = CheckedPage(nPage - 1);
    const int nAt = prev.GetNumLines();
    prev.InsertZeroLine(nAt);
    prev.GetLine(nAt).TransferFrom(m_Pages[nPage].GetLine(0));
    m_Pages[nPage].DeleteLine(0);
}

void CTranscriptDoc::DemoteLine(int nPage)
{
    const int nLast = CheckedPage(nPage).GetNumLines() - 1;
    CheckedLinePage(CDocPosition(nPage, nLast, 0));
    if (nPage == GetNumPages() - 1 || m_Pages[nPage + 1].IsPageBreak())
        InsertBlankPage(nPage + 1);
    CTessPage& next = m_Pages[nPage + 1];
    next.InsertZeroLine(0);
    next.GetLine(0).TransferFrom(m_Pages[nPage].GetLine(nLast));
    m_Pages[nPage].DeleteLine(nLast);
}

// --- Paragraphs ------------------------------------------------------------------------------------

void CTranscriptDoc::CreateParagraph(CDocPosition pos, const CTessChar* pBreakChar)
{
    CheckedLinePage(pos);
    CTessChar breakChar;
    if (pBreakChar)
        breakChar = *pBreakChar;
    else
    {
        BYTE byFont;
        CDocPosition prev = pos;
        if (MovePosUpChars(prev, 1, 1) == 1)
            byFont = GetTessChar(prev).GetFontID();
        else if (IsEmpty() && GetNumParaProps() > 2)
            byFont = m_ParaProps[2].GetFontID();
        else
            byFont = GetTessChar(pos).GetFontID();
        breakChar = CTessChar('<', byFont, 0);
    }
    InsertChar(pos, breakChar);
    m_Pages[pos.Page()].CreateParagraph(pos.Line(), pos.Col() + 1);
}

void CTranscriptDoc::JoinLineToPrevParagraph(CDocPosition pos)
{
    CDocLockScope lock(*this);
    CheckedLinePage(pos);
    CDocPosition prev = pos;
    if (IsPosFirstLine(pos) || MovePosUpLines(prev, 1) != 1)
        return;
    const short nStyle = GetLineParaPropID(prev);
    if (GetLineLastChar(prev).GetChar() == '<')
    {
        CDocPosition breakPos = prev;
        breakPos.Col() = GetLineTextLength(prev) - 1;
        DeleteChars(breakPos, 1, 1);
    }
    while (LineIsEmpty(prev) && !IsParagraph(prev))
        if (MovePosUpLines(prev, 1) != 1)
            break;
    if (IsParagraph(prev) && LineIsEmpty(prev))
        return;
    LineSetParagraph(pos, 0, 0);
    // The joined lines now belong to the paragraph above; the style covers the whole paragraph,
    // and every character keeps its own font. Lines without a style of the table keep theirs,
    // so a deletion never stops half done.
    const short nCurrent = LineGetParaPropID(pos);
    if (nStyle >= 0 && nStyle < GetNumParaProps() && nCurrent >= 0 && nCurrent < GetNumParaProps())
        SetParagraphStyle(pos, nStyle, false);
}

// --- Template text ---------------------------------------------------------------------------------

int CTranscriptDoc::InsertText(CDocPosition& pos, CString strText, unsigned char byFontID, int nEdited)
{
    BYTE byFont = byFontID == NoFont ? GetTessChar(pos).GetFontID() : byFontID;
    const unsigned char byEdited = static_cast<unsigned char>(nEdited & 0xFF);
    CTessString pending;
    int nParagraphs = 0;
    bool bBold = false;
    long nWeight = 0;

    const auto flush = [&]() {
        if (pending.GetTextLength() == 0)
            return;
        const int n = pending.GetTextLength();
        LineInsertString(pos, pending);
        MovePosDownChars(pos, n, 1);
        pending.Empty();
    };
    const auto newParagraph = [&]() {
        flush();
        CreateParagraph(pos, nullptr);
        MovePosDownChars(pos, 1, 1);
        ++nParagraphs;
    };
    // Starts a paragraph of style nStyle and puts the style-change text of nTextStyle in it.
    const auto styledParagraph = [&](short nStyle, short nTextStyle) {
        const CTessParaProp textStyle = GetParaProp(nTextStyle);
        GetParaProp(nStyle);
        newParagraph();
        SetParagraphStyle(pos, nStyle, true);
        nParagraphs += InsertText(pos, textStyle.GetStyleChangeText(0), textStyle.GetFontID(), 0);
    };

    const int nLength = strText.GetLength();
    for (int i = 0; i < nLength; ++i)
    {
        const char c = strText[i];
        if (c == '<')
        {
            newParagraph();
            continue;
        }
        if (c == '{' && i + 2 < nLength && strText[i + 2] == '}')
        {
            const char letter = strText[i + 1];
            bool bTaken = true;
            switch (letter)
            {
            case 'A':
                styledParagraph(0, 0);
                break;
            case 'C':
                styledParagraph(1, 1);
                break;
            case 'Q':
                styledParagraph(3, 3);
                break;
            case 'P':
                styledParagraph(LineGetParaPropID(pos), 2);
                break;
            case 'B':
            {
                CTessFont copy = GetFont(byFont);
                if (!bBold)
                {
                    nWeight = copy.GetWeight();
                    copy.SetWeight(700);
                }
                else
                    copy.SetWeight(nWeight);
                bBold = !bBold;
                // A full table keeps the font the text had rather than one that does not exist.
                const BYTE byNew = AddFont(copy);
                if (byNew != NoFont)
                    byFont = byNew;
                break;
            }
            default:
                bTaken = false;
                break;
            }
            if (bTaken)
            {
                i += 2;
                continue;
            }
        }
        pending.Append(CTessChar(c, byFont, byEdited));
    }
    flush();
    return nParagraphs;
}

// --- Deleting --------------------------------------------------------------------------------------

int CTranscriptDoc::DeleteChars(CDocPosition from, CDocPosition to, int bTouch)
{
    return DeleteChars(from, GetNumChars(from, to), bTouch);
}

namespace
{

// The slot index where the commands in front of the character at the column begin: just after
// the character before it (0 at column 0).
int RunStart(const CTessString& line, int nCol)
{
    return nCol <= 0 ? 0 : line.CPtoAP(nCol - 1) + 1;
}

} // namespace

void CTranscriptDoc::CollectRedactionsBetween(const CDocPosition& first, int nFirstSlot, const CDocPosition& last,
                                              std::vector<long>& out)
{
    // From slot nFirstSlot of first's line up to the character at last (its commands included).
    CDocPosition walk = first;
    int nFrom = nFirstSlot;
    for (;;)
    {
        const CTessString& line = GetLine(walk);
        const bool bLast = walk.LineCmp(last) >= 0;
        const int nTo = bLast ? (last.Col() < line.GetTextLength() ? line.CPtoAP(last.Col()) : line.GetLength())
                              : line.GetLength();
        line.CollectCommandParams('N', nFrom, nTo, out);
        if (bLast)
            break;
        CDocPosition next = walk;
        if (MovePosDownLines(next, 1) != 1 || next.LineCmp(walk) <= 0)
            break;
        walk = next;
        nFrom = 0;
    }
}

int CTranscriptDoc::DeleteChars(CDocPosition pos, int nCount, int bTouch)
{
    CheckedLinePage(pos);
    // An empty range deletes nothing (the line-level count 0 would mean "to the end of the line").
    if (nCount <= 0)
        return 0;
    // The end of the range, past the last column when the count runs beyond the document (so
    // the commands behind the last character lie inside it, as the deletion removes them).
    CDocPosition end = pos;
    MovePosDownChars(end, nCount, 0);
    ++m_nDeleteDepth;
    struct DepthScope
    {
        int& n;
        ~DepthScope() { --n; }
    } depth{m_nDeleteDepth};
    const bool bOuter = m_nDeleteDepth == 1;

    if (bTouch)
    {
        // The character the deletion leaves in place gets a fresh time.
        CDocPosition touched = end;
        CTessChar ch = GetTessChar(touched);
        if (ch.IsEOL())
        {
            touched = pos;
            if (MovePosUpChars(touched, 1, 1) == 1)
                ch = GetTessChar(touched);
        }
        if (!ch.IsEOL() && !ch.IsCommand())
        {
            ch.UpdateTime();
            SetTessChar(touched, ch);
        }
    }

    RepairCagesBeforeDelete(pos, end);

    // Redaction: a character is redacted when the nearest "N" in front of it opens a range and
    // the nearest after it closes one. Only the characters just before and just after the
    // deletion can change, and only through the first and the last "N" between them; those two
    // are put back at the deletion point when the deletion took them.
    const int nBoundary = GetLine(pos).CPtoAP(pos.Col());
    const int nRunStart = RunStart(GetLine(pos), pos.Col());
    std::vector<long> before;
    CollectRedactionsBetween(pos, nRunStart, end, before);

    int nRemaining = nCount;
    int nJoins = 0;
    int nCol = pos.Col();
    CDocPosition at = pos;
    for (;;)
    {
        nRemaining -= GetLine(at).DeleteChars(nCol, nRemaining);
        const CDocPosition edited = at;
        if (MovePosDownLines(at, 1) != 1 || at.LineCmp(edited) <= 0)
            break;
        at.Col() = 0;
        if (IsParagraph(at) && GetLine(edited).GetLastChar().GetChar() != '<')
        {
            if (at.Line() == 0 && IsPageBreak(at.Page()))
                SetPageBreak(at.Page(), 0);
            JoinLineToPrevParagraph(at);
            ++nJoins;
        }
        if (nRemaining <= 0)
            break;
        nCol = 0;
    }
    if (!before.empty())
        RepairRedactionAfterDelete(pos, nRunStart, nBoundary, before);
    ReindexCageLines(pos, end);
    if (bOuter)
        CaptureUndoAfterDelete(pos, nCount);
    return nJoins;
}

void CTranscriptDoc::RepairRedactionAfterDelete(const CDocPosition& pos, int nRunStart, int nBoundary,
                                                const std::vector<long>& before)
{
    // The first character after the deletion, now.
    CDocPosition next = pos;
    for (;;)
    {
        if (next.Col() < GetLineTextLength(next))
            break;
        CDocPosition down = next;
        if (MovePosDownLines(down, 1) != 1 || down.LineCmp(next) <= 0)
            break;
        next = down;
        next.Col() = 0;
    }
    const bool bCharAfter = next.Col() < GetLineTextLength(next);
    std::vector<long> after;
    CollectRedactionsBetween(pos, nRunStart, next, after);
    const long nFirst = before.front(), nLast = before.back();

    bool bFirst = after.empty() || after.front() != nFirst;
    bool bLast = after.empty() ? nFirst != nLast || !bFirst : after.back() != nLast;
    if (after.empty())
    {
        // Nothing left between the two: when the nearest commands outside give both sides the
        // state they had (a whole range deleted, or an end and the next start), none is needed.
        const long p = NearestRedactionParam(pos, true), q = NearestRedactionParam(next, false);
        const bool bBefore = p == 1 && nFirst == 0, bAfter = nLast == 1 && q == 0, bNone = p == 1 && q == 0;
        if (bBefore == bNone && bAfter == bNone)
            return;
        bFirst = true;
        bLast = nFirst != nLast;
    }
    // The last one first: its place is behind every command in front of the next character, so
    // an insertion at the deletion point on the same line does not move it.
    if (bLast)
    {
        CTessString& line = GetLine(next);
        const int nAt = bCharAfter ? line.CPtoAP(next.Col()) : line.GetLength();
        line.InsertCommandAt(nAt, 'N', nLast);
    }
    if (bFirst)
        GetLine(pos).InsertCommandAt(nBoundary, 'N', nFirst);
}
