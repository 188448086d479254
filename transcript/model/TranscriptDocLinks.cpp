// Steno links in the text: the 'S' command after a translation's text and the 'R' command before
// it, each naming the steno records (first, count) that produced the text.
#include "model/TranscriptDoc.h"

#include <algorithm>

namespace {

// The nearest command of the letter from the position: forward from its column (then whole
// lines down), or backward at or before its column (then whole lines up). nFirstCol is the
// column the search on the position's own line starts from. The position moves to the line of
// the command found; -1 when there is none.
int SearchCommand(CTranscriptDoc& doc, CDocPosition& pos, char cLetter, int bForward, int nFirstCol)
{
    if (!doc.IsInsertPosValid(pos))
        return -1;
    if (bForward == 1)
    {
        int idx = doc.GetLine(static_cast<const CDocPosition&>(pos)).FindNextCommand(cLetter, nFirstCol);
        while (idx < 0)
        {
            if (doc.MovePosDownLines(pos, 1) != 1)
                return -1;
            idx = doc.GetLine(static_cast<const CDocPosition&>(pos)).FindNextCommand(cLetter, -1);
        }
        return idx;
    }
    int idx = doc.GetLine(static_cast<const CDocPosition&>(pos)).FindPrevCommand(cLetter, nFirstCol);
    while (idx < 0)
    {
        if (doc.MovePosUpLines(pos, 1) != 1)
            return -1;
        idx = doc.GetLine(static_cast<const CDocPosition&>(pos)).FindPrevCommand(cLetter, -1);
    }
    return idx;
}

void ReadLink(CTranscriptDoc& doc, const CDocPosition& pos, char cLetter, int idx, int& nFirst, int& nCount)
{
    const CTessString& line = doc.GetLine(pos);
    if (cLetter == 'S')
        line.GetStenoLink(idx, nFirst, nCount);
    else
        line.GetTranSourceLink(idx, nFirst, nCount);
}

}  // namespace

int CTranscriptDoc::FindStenoLinkInfo(CDocPosition pos, int bForward, int& nFirst, int& nCount)
{
    return FindStenoLinkInfoEx(pos, bForward, nFirst, nCount);
}

int CTranscriptDoc::FindStenoLinkInfoEx(CDocPosition& pos, int bForward, int& nFirst, int& nCount)
{
    nFirst = -1;
    CDocPosition at = pos;
    const int idx = SearchCommand(*this, at, 'S', bForward, pos.Col());
    if (idx < 0)
        return -1;
    ReadLink(*this, at, 'S', idx, nFirst, nCount);
    pos = at;
    pos.Col() = GetLine(static_cast<const CDocPosition&>(pos)).APtoCP(idx);
    return idx;
}

int CTranscriptDoc::FindTranSourceLinkInfoEx(CDocPosition& pos, int bForward, int& nFirst, int& nCount)
{
    nFirst = -1;
    CDocPosition at = pos;
    const int idx = SearchCommand(*this, at, 'R', bForward, pos.Col());
    if (idx < 0)
        return -1;
    ReadLink(*this, at, 'R', idx, nFirst, nCount);
    pos = at;
    pos.Col() = GetLine(static_cast<const CDocPosition&>(pos)).APtoCP(idx);
    return idx;
}

namespace {

int FindLinkPos(CTranscriptDoc& doc, CDocPosition& pos, char cLetter, int bForward)
{
    CDocPosition at = pos;
    const int idx = SearchCommand(doc, at, cLetter, bForward, pos.Col());
    if (idx < 0)
    {
        if (bForward == 1)
            doc.MovePosEndOfDoc(pos);
        else
            doc.MovePosBegOfDoc(pos);
        return -1;
    }
    pos = at;
    pos.Col() = doc.GetLine(static_cast<const CDocPosition&>(pos)).APtoCP(idx);
    return idx;
}

}  // namespace

int CTranscriptDoc::FindStenoLinkPos(CDocPosition& pos, int bForward)
{
    return FindLinkPos(*this, pos, 'S', bForward);
}

int CTranscriptDoc::FindTranSourceLinkPos(CDocPosition& pos, int bForward)
{
    return FindLinkPos(*this, pos, 'R', bForward);
}

int CTranscriptDoc::FindStenoLinkTimestamp(CDocPosition& pos, int bForward, CTime32& time, int& nSameCount)
{
    CDocPosition at = pos;
    const int idx = SearchCommand(*this, at, 'S', bForward, pos.Col() < 1 ? -1 : pos.Col());
    if (idx < 0)
        return -1;
    int first = -1, count = 0;
    ReadLink(*this, at, 'S', idx, first, count);
    if (first < 0 || first >= GetNumStrokes())
        return -1;
    time = m_StenoInfo[first].GetStrokeTimeStamp();
    pos = at;
    pos.Col() = GetLine(static_cast<const CDocPosition&>(pos)).APtoCP(idx);
    for (int i = 1; i <= first; ++i)
    {
        if (m_StenoInfo[first - i].GetStrokeTimeStamp() != time)
            break;
        nSameCount = i;
    }
    return idx;
}

namespace {

// The page from which the fine pass of a stroke-to-text lookup starts, or -1 when the text has
// no steno link at all.
int CoarsePage(CTranscriptDoc& doc, int nStroke)
{
    const int pages = doc.GetNumPages();
    int tested = -1;
    for (int page = 0; page < pages; ++page)
    {
        int first = -1, count = 0;
        if (doc.FindStenoLinkInfo(CDocPosition(page, 0, 0), 1, first, count) < 0)
            return tested < 0 ? -1 : std::max(tested, 0);
        tested = page;
        if (first + count - 1 >= nStroke)
            return std::max(page - 1, 0);
    }
    // No next page: the fine pass starts at the last page tested.
    return std::max(tested, 0);
}

}  // namespace

CDocPosition CTranscriptDoc::FindStenoLink(int nStroke)
{
    const int start = CoarsePage(*this, nStroke);
    if (start < 0)
        return CDocPosition(0, 0, -1);
    for (int page = start; page < GetNumPages(); ++page)
        for (int line = 0; line < m_Pages[page].GetNumLines(); ++line)
        {
            const CTessString& text = m_Pages[page].GetLine(line);
            for (int idx = text.GetNextCommandID('S', -1); idx >= 0; idx = text.GetNextCommandID('S', idx))
            {
                int first = -1, count = 0;
                text.GetStenoLink(idx, first, count);
                if (nStroke < first + count)
                {
                    CDocPosition pos(page, line, text.APtoCP(idx));
                    MovePosUpChars(pos, 1, 1);
                    return pos;
                }
            }
        }
    return CDocPosition(0, 0, -1);
}

CDocPosition CTranscriptDoc::FindStenoLinkExactMatch(int nStroke)
{
    const int start = CoarsePage(*this, nStroke);
    if (start < 0)
        return CDocPosition(0, 0, -1);
    for (int page = start; page < GetNumPages(); ++page)
        for (int line = 0; line < m_Pages[page].GetNumLines(); ++line)
        {
            const CTessString& text = m_Pages[page].GetLine(line);
            for (int idx = text.GetNextCommandID('S', -1); idx >= 0; idx = text.GetNextCommandID('S', idx))
            {
                int first = -1, count = 0;
                text.GetStenoLink(idx, first, count);
                if (nStroke < first)
                    return CDocPosition(page, line, -1);
                if (nStroke == first)
                {
                    CDocPosition pos(page, line, text.APtoCP(idx));
                    MovePosUpChars(pos, 1, 1);
                    return pos;
                }
            }
        }
    return CDocPosition(0, 0, -1);
}

void CTranscriptDoc::SetStenoLink(CDocPosition pos, int nFirst, int nLast)
{
    CDocPosition at = pos;
    const int idx = FindStenoLinkPos(at, 1);
    if (idx >= 0)
        GetLine(static_cast<const CDocPosition&>(at)).SetStenoLink(idx, nFirst, nLast - nFirst + 1);
}

void CTranscriptDoc::SetTranSourceLink(CDocPosition pos, int nFirst, int nCount, int nSlot)
{
    CDocPosition at = pos;
    if (nSlot < 0)
        nSlot = FindTranSourceLinkPos(at, 0);
    // The command is rewritten on the line where it was found.
    if (nSlot >= 0)
        GetLine(static_cast<const CDocPosition&>(at)).SetTranSourceLink(nSlot, nFirst, nCount);
}

int CTranscriptDoc::GetNumStrokes(CDocPosition from, CDocPosition to)
{
    int firstFrom = -1, firstTo = -1, count = 0;
    if (FindStenoLinkInfo(to, 1, firstTo, count) < 0 || FindStenoLinkInfo(from, 1, firstFrom, count) < 0)
        return GetNumStrokes();
    return firstTo - firstFrom;
}

int CTranscriptDoc::FindPrevTranslation(CDocPosition& start, CDocPosition& pos, int nSlot)
{
    const int idx = FindPrevCommandById(pos, 'S', nSlot);
    if (idx < 0)
        return 0;
    int first = -1, count = 0;
    LineGetStenoLink(pos, idx, first, count);

    // Its source link stands before it; an 'R' that shares its column but follows it in the line
    // opens the next translation.
    start = pos;
    const int src = FindPrevCommandById(start, 'R', idx);
    int srcFirst = -1, srcCount = 0;
    if (src >= 0)
        ReadLink(*this, start, 'R', src, srcFirst, srcCount);
    if (src < 0 || srcFirst != first)
    {
        // No source link of its own: the translation begins after the one before it.
        start = pos;
        if (FindPrevCommandById(start, 'S', idx) < 0)
            return 0;
    }
    if (start.Col() >= GetLineTextLength(start))
    {
        CDocPosition next = start;
        if (MovePosDownLines(next, 1) == 1)
        {
            start = next;
            start.Col() = 0;
        }
    }
    return 1;
}
