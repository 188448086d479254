// Text search: finding texts, characters of a set, earlier paragraphs of a style and the
// search-and-replace delimiter commands.
#include "model/TranscriptDoc.h"

#include <cctype>

namespace {

// Searches the document line by line, forward or backward, and reports hits as positions.
// FindTextA looks for the first character of the text in a line and lets IsSameText check the
// rest, while FindOneOf, FindPrevParaStyle and FindPrevSearchReplaceDelimiter step through lines
// on their own. Failure is reported differently by each: a column of -1, a page of -1, a return of
// 0, or a return of -1 with the position at the document's start.
char Upper(char c)
{
    // The cast matters because toupper is undefined for negative values, which a signed char above
    // 127 would give.
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

// A space of the search text also stands for '>' and the hard space in the document.
bool SameChar(char want, char have, int bMatchCase)
{
    if (want == ' ' && (have == ' ' || have == '>' || have == '^'))
        return true;
    return bMatchCase ? want == have : Upper(want) == Upper(have);
}

}  // namespace

int CTranscriptDoc::IsSameText(CDocPosition pos, CString strText, int bMatchCase, int bWholeWord)
{
    // A whole-word match needs a character other than a word character before it; column 0 counts
    // as the start of a word.
    if (bWholeWord && pos.Col() > 0)
    {
        const CDocPosition before(pos.Page(), pos.Line(), pos.Col() - 1);
        if (GetTessChar(before).IsWordChar())
            return 0;
    }
    int nLastMove = 1;
    for (int i = 0; i < strText.GetLength(); ++i)
    {
        if (!SameChar(strText[i], GetTessChar(pos).GetChar(), bMatchCase))
            return 0;
        // The result of the last step is kept because it tells, after the loop, whether pos really
        // stands on a following character.
        nLastMove = MovePosDownChars(pos, 1, 1);
    }
    if (!bWholeWord || strText.IsEmpty())
        return 1;
    // The end of the document counts as the end of a word.
    return nLastMove != 1 || !GetTessChar(pos).IsWordChar() ? 1 : 0;
}

CDocPosition CTranscriptDoc::FindTextA(CDocPosition start, CString strText, int bMatchCase, int bWholeWord,
                                       int bForward)
{
    CDocPosition result(start);
    if (strText.IsEmpty())
    {
        // Column -1 marks a failed search here; the page and line are left where the search
        // stopped.
        result.Col() = -1;
        return result;
    }
    const bool forward = bForward == 1;
    for (;;)
    {
        const int d = LineFindChar(result, result.Col(), strText[0], bMatchCase, forward ? 1 : 0);
        if (d < 0)
        {
            if (forward)
            {
                if (MovePosDownLines(result, 1) != 1)
                {
                    result.Col() = -1;
                    return result;
                }
                result.Col() = 0;
            }
            else
            {
                if (MovePosUpLines(result, 1) != 1)
                {
                    result.Col() = -1;
                    return result;
                }
                // The search looks before this column, so the line's last character is left out.
                result.Col() = GetLineTextLength(result) - 1;
            }
            continue;
        }
        result.Col() = d;
        if (!IsPosValid(result))
            return result;
        if (IsSameText(result, strText, bMatchCase, bWholeWord))
            return result;
        // A forward search has to step past the failed candidate or it would find the same
        // character again; a backward search already looks before it.
        if (forward && MovePosDownChars(result, 1, 1) != 1)
        {
            result.Col() = -1;
            return result;
        }
    }
}

CDocPosition CTranscriptDoc::FindOneOf(CDocPosition start, CString strSet, int bForward)
{
    if (strSet.IsEmpty())
        return start;
    CDocPosition pos(start);
    // Not found is a page of -1 here, with the line and column of the start kept.
    const CDocPosition notFound(-1, start.Line(), start.Col());
    if (bForward)
    {
        int col = start.Col();
        for (;;)
        {
            const int k = GetLine(static_cast<const CDocPosition&>(pos)).FindOneOf(col, strSet);
            if (k >= 0)
            {
                pos.Col() = k;
                return pos;
            }
            // The next line, across pages; none left means not found.
            if (pos.Line() + 1 < GetPageNumLines(pos.Page()))
                ++pos.Line();
            else
            {
                // Pages without lines are passed over, since they have no line to read.
                int page = pos.Page() + 1;
                while (page < GetNumPages() && GetPageNumLines(page) == 0)
                    ++page;
                if (page >= GetNumPages())
                    return notFound;
                pos.Page() = page;
                pos.Line() = 0;
            }
            col = 0;
        }
    }
    bool bStartLine = true;
    for (;;)
    {
        const CString text = GetLine(static_cast<const CDocPosition&>(pos)).ToCString();
        int found = -1;
        bool bFirst = true;
        // The scan runs left to right and keeps the last hit that qualifies. On the start line a
        // hit must lie before the start column, except that the line's first hit may lie on it.
        // For "a,b,c" and a set of ",", starting at column 3 gives 1, and starting at 1 also gives
        // 1.
        for (int k = 0; k < text.GetLength(); ++k)
        {
            if (strSet.Find(text[k]) < 0)
                continue;
            if (!bStartLine || k < start.Col() || (bFirst && k == start.Col()))
                found = k;
            bFirst = false;
        }
        if (found >= 0)
        {
            pos.Col() = found;
            return pos;
        }
        bStartLine = false;
        if (pos.Line() > 0)
            --pos.Line();
        else
        {
            int page = pos.Page() - 1;
            while (page >= 0 && GetPageNumLines(page) == 0)
                --page;
            if (page < 0)
                return notFound;
            pos.Page() = page;
            pos.Line() = GetPageNumLines(page) - 1;
        }
        pos.Col() = 0;
    }
}

int CTranscriptDoc::FindPrevParaStyle(CDocPosition& pos, short nStyleID)
{
    // Unless IsPosLastChar holds, the paragraph at pos is left out by moving above it first. pos
    // is the caller's own, so it has moved even when 0 is returned.
    if (!IsPosLastChar(pos))
    {
        MovePosBegOfParagraph(pos);
        if (MovePosUpLines(pos, 1) != 1)
            return 0;
    }
    for (;;)
    {
        MovePosBegOfParagraph(pos);
        if (LineGetParaPropID(pos) == nStyleID)
            return 1;
        if (MovePosUpLines(pos, 1) != 1)
            return 0;
    }
}

int CTranscriptDoc::FindPrevSearchReplaceDelimiter(CDocPosition& pos)
{
    CDocPosition at(pos);
    int index = GetLine(static_cast<const CDocPosition&>(at)).FindPrevCommand('D', at.Col());
    while (index < 0)
    {
        if (at.Line() > 0)
            --at.Line();
        else
        {
            int page = at.Page() - 1;
            while (page >= 0 && GetPageNumLines(page) == 0)
                --page;
            if (page < 0)
            {
                pos = CDocPosition(0, 0, 0);
                return -1;
            }
            at.Page() = page;
            at.Line() = GetPageNumLines(page) - 1;
        }
        index = GetLine(static_cast<const CDocPosition&>(at)).FindPrevCommand('D', -1);
    }
    pos = at;
    // The return value is the command's index in the line, while pos gets the column that
    // LineAPtoCP makes of it; the two can differ.
    pos.Col() = LineAPtoCP(at, index);
    return index;
}
