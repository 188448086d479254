// Line primitives: line-level access to the text through a position.
#include "model/TranscriptDoc.h"

// Gives the rest of the document access to single lines through a position, in two groups. The
// strict methods reach the line through CheckedPage and CheckedLinePage, which throw on a page or
// line out of range; the tolerant ones further down test the position first and answer with an
// empty or neutral value. Columns are not checked here but handed on to the line or page. Many
// methods take the position by value, so the caller's copy moves only where a reference is taken
// and written.
CTessPage& CTranscriptDoc::CheckedPage(int nPage)
{
    if (nPage < 0 || nPage >= GetNumPages())
        AfxThrowInvalidArgException();
    return m_Pages[nPage];
}

CTessPage& CTranscriptDoc::CheckedLinePage(const CDocPosition& pos)
{
    // The page has to be checked first, as the line count is read from it.
    CTessPage& page = CheckedPage(pos.Page());
    if (pos.Line() < 0 || pos.Line() >= page.GetNumLines())
        AfxThrowInvalidArgException();
    return page;
}

int CTranscriptDoc::LineExists(CDocPosition& pos)
{
    // The order of the tests matters: the page is indexed only once it is known to exist.
    return PageExists(pos) && pos.Line() >= 0 && pos.Line() < m_Pages[pos.Page()].GetNumLines() ? 1 : 0;
}

CTessString& CTranscriptDoc::GetLine(CDocPosition& pos)
{
    return CheckedLinePage(pos).GetLine(pos.Line());
}

CTessString& CTranscriptDoc::GetLine(const CDocPosition& pos)
{
    // This overload accepts temporaries and const positions, yet still returns a line that can be
    // changed.
    return CheckedLinePage(pos).GetLine(pos.Line());
}

CTessString CTranscriptDoc::CopyLine(CDocPosition pos)
{
    // The cast selects the const overload; the return by value gives the caller a line of its own.
    return GetLine(static_cast<const CDocPosition&>(pos));
}

CTessChar CTranscriptDoc::GetTessChar(const CDocPosition& pos)
{
    return GetLine(pos)[pos.Col()];
}

void CTranscriptDoc::SetTessChar(CDocPosition& pos, CTessChar ch)
{
    CheckedLinePage(pos).SetTessChar(pos.Line(), pos.Col(), ch);
}

CTessChar CTranscriptDoc::GetLineLastChar(CDocPosition& pos)
{
    return GetLine(pos).GetLastChar();
}

int CTranscriptDoc::GetLineShortenBegLength(CDocPosition& pos)
{
    return CheckedLinePage(pos).GetShortenBegLength(pos.Line());
}

int CTranscriptDoc::LineGetLength(CDocPosition pos)
{
    return GetLine(pos).GetLength();
}

int CTranscriptDoc::LineIsEmpty(CDocPosition pos)
{
    return GetLine(pos).GetLength() == 0 ? 1 : 0;
}

int CTranscriptDoc::LineIsWhitespace(CDocPosition pos)
{
    return GetLine(pos).IsWhitespace();
}

int CTranscriptDoc::LineAPtoCP(CDocPosition pos, int nIndex)
{
    // Turns an index such as a command search returns into the column where it stands; the link
    // searches use this to set pos.Col().
    return GetLine(pos).APtoCP(nIndex);
}

int CTranscriptDoc::LineCPtoAP(CDocPosition pos, int nCol)
{
    return GetLine(pos).CPtoAP(nCol);
}

CTessString CTranscriptDoc::LineLeft(CDocPosition pos, int nCount)
{
    return GetLine(pos).Left(nCount);
}

void CTranscriptDoc::LineAppendString(CDocPosition& pos, CTessString& line)
{
    GetLine(pos).Append(line);
}

void CTranscriptDoc::LineInsertString(CDocPosition& pos, CTessString line)
{
    GetLine(pos).Insert(pos.Col(), line);
}

void CTranscriptDoc::LineSetParagraph(CDocPosition pos, int bParagraph, short nStyleID)
{
    GetLine(pos).SetParagraph(bParagraph, nStyleID);
}

void CTranscriptDoc::LineDeleteCharsFromBeg(CDocPosition pos, int nCount)
{
    GetLine(pos).DeleteCharsFromBeg(nCount);
}

void CTranscriptDoc::LineDeleteCharsFromEnd(CDocPosition pos, int nCount)
{
    GetLine(pos).DeleteCharsFromEnd(nCount);
}

CTessString CTranscriptDoc::LineShortenBeg(CDocPosition& pos)
{
    return CheckedLinePage(pos).ShortenBeg(pos.Line());
}

CTessString CTranscriptDoc::LineShortenEnd(CDocPosition& pos)
{
    return CheckedLinePage(pos).ShortenEnd(pos.Line());
}

void CTranscriptDoc::LineShortenEnd(CDocPosition& pos, CTessString& out)
{
    CheckedLinePage(pos).ShortenEnd(pos.Line(), out);
}

int CTranscriptDoc::LineFindChar(CDocPosition pos, int nCol, char c, int bMatchCase, int bForward)
{
    return GetLine(pos).FindChar(nCol, c, bMatchCase, bForward);
}

void CTranscriptDoc::LineAppendCommand(CDocPosition pos, char cLetter, long nParam)
{
    GetLine(pos).AppendCommand(cLetter, nParam);
}

void CTranscriptDoc::LineInsertCommand(CDocPosition pos, char cLetter, long nParam)
{
    // Inserts at the column of pos, whereas LineAppendCommand ignores the column.
    GetLine(pos).InsertCommand(pos.Col(), cLetter, nParam);
}

void CTranscriptDoc::LineInsertStenoLink(CDocPosition pos, int nFirst, int nCount)
{
    GetLine(pos).InsertStenoLink(pos.Col(), nFirst, nCount);
}

int CTranscriptDoc::LineFindNextCommand(CDocPosition pos, char cLetter, int nCol)
{
    // Starts from a column but returns an index. LineGetNextCommandID starts from an index
    // instead, so it can step through several commands that share one column.
    return GetLine(pos).FindNextCommand(cLetter, nCol);
}

int CTranscriptDoc::LineGetNextCommandID(CDocPosition pos, char cLetter, int nIndex)
{
    return GetLine(pos).GetNextCommandID(cLetter, nIndex);
}

CTessChar CTranscriptDoc::LineGetAtCommand(CDocPosition pos, int nIndex)
{
    return GetLine(pos).GetAtCommand(nIndex);
}

long CTranscriptDoc::LineGetCommandParam(CDocPosition pos, int nIndex)
{
    // The index must come from a search on this same line; a column will not do, because commands
    // take up indexes too.
    return GetLine(pos).GetCommandParam(nIndex);
}

void CTranscriptDoc::LineSetCommandParam(CDocPosition pos, int nIndex, int nValue)
{
    GetLine(pos).SetCommandParam(nIndex, nValue);
}

void CTranscriptDoc::LineDeleteCommand(CDocPosition pos, int nIndex)
{
    // Indexes found earlier behind this one can no longer be relied on. Deleting from the end of
    // the line backwards avoids the problem.
    GetLine(pos).DeleteCommand(nIndex);
}

void CTranscriptDoc::LineGetStenoLink(CDocPosition pos, int nIndex, int& nFirst, int& nCount)
{
    GetLine(pos).GetStenoLink(nIndex, nFirst, nCount);
}

void CTranscriptDoc::LineGetTranSourceLink(CDocPosition pos, int nIndex, int& nStroke, int& nHigh)
{
    // The two values are the pair that the link searches read as first record and count.
    GetLine(pos).GetTranSourceLink(nIndex, nStroke, nHigh);
}

void CTranscriptDoc::LineSetStenoLink(CDocPosition pos, int nIndex, int nFirst, int nCount)
{
    GetLine(pos).SetStenoLink(nIndex, nFirst, nCount);
}

void CTranscriptDoc::TraceLine(CDocPosition pos)
{
    GetLine(pos).TraceLine();
}

void CTranscriptDoc::TraceLineSize(CDocPosition pos)
{
    GetLine(pos).TraceLineSize();
}

// --- Tolerant primitives -----------------------------------------------------------------------

int CTranscriptDoc::GetLineTextLength(CDocPosition& pos)
{
    // A missing line counts as length 0, so callers can use this without testing the position.
    return LineExists(pos) ? m_Pages[pos.Page()].GetTextLength(pos.Line()) : 0;
}

int CTranscriptDoc::LineGetTextLength(CDocPosition pos)
{
    return GetLineTextLength(pos);
}

CString CTranscriptDoc::LineGetText(CDocPosition pos)
{
    if (!IsPosValid(pos))
        return CString();
    return GetLine(pos).ToCString();
}

void CTranscriptDoc::LineResetIterator(CDocPosition& pos)
{
    // The iterator lives in the line itself, so two walks over the same line at once would disturb
    // each other.
    if (IsPosValid(pos))
        GetLine(pos).ResetIterator();
}

CTessChar CTranscriptDoc::LineGetFirstChar(CDocPosition& pos)
{
    if (!IsPosValid(pos))
        return CTessChar();
    return GetLine(pos).GetFirstChar();
}

int CTranscriptDoc::LineGetNextChar(CDocPosition& pos, CTessChar& out, int& nCmdIndex, int bStopAtCommands)
{
    if (!IsPosValid(pos))
    {
        // Clears out so that the caller does not take the previous character for a new one.
        out = CTessChar();
        return 0;
    }
    CTessString& line = GetLine(pos);
    const int nResult = line.GetNextCharOrCommand(out, nCmdIndex, bStopAtCommands);
    // Only a character moves the column. After a command pos stays put, and the command is
    // reported through out and nCmdIndex.
    if (!out.IsCommand())
        pos.Col() = line.GetIteratorCol();
    return nResult;
}

int CTranscriptDoc::LineGetNextCharRedactionChange(CDocPosition& pos, int& nParam)
{
    return LineExists(pos) ? GetLine(pos).GetNextCharRedactionChange(nParam) : 0;
}

int CTranscriptDoc::LineGetNextCharTranSource(CDocPosition& pos)
{
    return LineExists(pos) ? GetLine(pos).GetNextCharTranSource() : 0;
}

int CTranscriptDoc::LineGetNextCharTranSourceLinkStroke(CDocPosition& pos)
{
    // Answers -1 for a missing line, where the two methods above answer 0.
    return LineExists(pos) ? GetLine(pos).GetNextCharTranSourceLinkStroke() : -1;
}

int CTranscriptDoc::GetLineHeight(CDocPosition& pos)
{
    const CTessParaProp style = GetLineParaProp(pos);
    const CTessPageProp page = GetPageProp(pos.Page());
    // The paragraph's spacing multiplies the page's line height: spacing 2 on a height of 240
    // gives 480.
    return style.GetSpacing() * page.GetPrintLineHeight(GetPrintPageHeight());
}
