// The undo stack, and the two halves of text undo: saving a range as lines and putting it back.
#include "model/TranscriptDoc.h"

#include <algorithm>

void CTranscriptDoc::PushUndo(CUndoNode& node)
{
    while (m_UndoStack.GetSize() >= MaxUndo)
        m_UndoStack.RemoveAt(0);
    m_UndoStack.Add(node);
}

int CTranscriptDoc::PopUndo(CUndoNode& node)
{
    if (m_UndoStack.IsEmpty())
        return 0;
    const int nLast = static_cast<int>(m_UndoStack.GetSize()) - 1;
    node = m_UndoStack[nLast];
    m_UndoStack.RemoveAt(nLast);
    return 1;
}

void CTranscriptDoc::ClearUndo()
{
    m_UndoStack.RemoveAll();
}

int CTranscriptDoc::IsUndoAvailable()
{
    return m_UndoStack.IsEmpty() ? 0 : 1;
}

int CTranscriptDoc::IsUndoPosValid(CDocPosition& pos)
{
    if (pos.Page() < 0 || pos.Page() >= GetNumPages())
        return 0;
    const CTessPage& page = m_Pages[pos.Page()];
    if (pos.Line() < 0 || pos.Line() >= page.GetNumLines())
        return 0;
    return pos.Col() >= 0 && pos.Col() <= page.GetLine(pos.Line()).GetTextLength() ? 1 : 0;
}

void CTranscriptDoc::GetUndoText(CDocPosition from, CDocPosition to, CTessStringGroup& text)
{
    CheckedLinePage(from);
    CheckedLinePage(to);
    // An empty range saves nothing: a saved empty line would split a line when put back.
    if (!(from < to))
        return;
    int n = GetNumLines(from, to);
    if (to.Col() == 0)
    {
        --n;
        MovePosUpLines(to, 1);
        to.Col() = GetLineTextLength(to);
    }
    if (n < 1)
        return;
    const int nBase = text.GetNumLines();
    // What a deletion of the range removes from a line: the characters before nCol with the
    // commands between them. The commands in front of the character at nCol, and those in
    // front of the line's first character (past the range's first line), stay in the text,
    // so they are not saved either and a restore does not double them.
    const auto lastPart = [](const CTessString& line, int nCol, int nFrom) {
        CTessString part;
        if (nCol > 0)
        {
            part = line.Left(nCol - 1);
            part.Append(line[nCol - 1]);
        }
        part.DeleteCharsFromBeg(std::clamp(nFrom, 0, part.GetTextLength()));
        part.SetParaPropID(line.GetParaPropID());
        part.SetParagraph(line.IsParagraph(), line.GetParaPropID());
        part.SetNumbered(line.IsNumberedParagraph());
        return part;
    };
    if (n == 1)
    {
        text.InsertLine(nBase, lastPart(GetLine(to), to.Col(), from.Col()));
        return;
    }
    CTessString first;
    first = GetLine(from);
    first.DeleteCharsFromBeg(std::clamp(from.Col(), 0, first.GetTextLength()));
    text.InsertLine(nBase, first);
    CDocPosition walk = from;
    for (int i = 1; i < n - 1; ++i)
    {
        MovePosDownLines(walk, 1);
        CTessString middle;
        middle = GetLine(walk);
        middle.DeleteCharsFromBeg(0);
        text.InsertLine(nBase + i, middle);
    }
    text.InsertLine(nBase + n - 1, lastPart(GetLine(to), to.Col(), 0));
}

void CTranscriptDoc::InsertUndoText(CDocPosition& pos, CTessStringGroup& text)
{
    const int nLines = text.GetNumLines();
    if (nLines == 0)
        return;
    CheckedLinePage(pos);
    const CTessString& first = text.GetLine(0);
    if (pos.Col() > 0)
    {
        CTessString& line = GetLine(pos);
        if (pos.Col() > line.GetTextLength())
            AfxThrowInvalidArgException();
        CTessString rest = line.Right(line.GetTextLength() - pos.Col());
        rest.SetParagraphWord(line.GetParagraphWord());
        line.TruncateAt(pos.Col());
        line.Append(first);
        SetParagraphStyle(pos, first.GetParaPropID(), true);
        ++pos.Line();
        pos.Col() = 0;
        m_Pages[pos.Page()].InsertLine(pos.Line(), rest);
    }
    else
    {
        m_Pages[pos.Page()].InsertLine(pos.Line(), first);
        ++pos.Line();
    }
    for (int i = 1; i < nLines; ++i)
    {
        m_Pages[pos.Page()].InsertLine(pos.Line(), text.GetLine(i));
        ++pos.Line();
    }
    pos.Col() = 0;
    // The text that follows: a paragraph of its own after a break, else the text's paragraph.
    // A deletion leaves the lines it emptied in place, so the text that follows can stand
    // after empty lines; those continue the paragraph as well.
    const CTessString& last = text.GetLine(nLines - 1);
    const bool bBreak = last.GetLastChar().GetChar() == '<';
    CDocPosition follow = pos;
    for (;;)
    {
        if (!bBreak)
            LineSetParagraph(follow, 0, LineGetParaPropID(follow));
        if (GetLineTextLength(follow) > 0)
            break;
        CDocPosition next = follow;
        if (MovePosDownLines(next, 1) != 1)
            break;
        follow = next;
    }
    if (bBreak)
        LineSetParagraph(follow, 1, LineGetParaPropID(follow));
    else
        SetParagraphStyle(follow, last.GetParaPropID(), true);
}
