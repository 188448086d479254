// The undo stack, and the two halves of text undo: saving a range as lines and putting it back.
#include "model/TranscriptDoc.h"

#include "model/UndoImage.h"

#include <algorithm>
#include <functional>
#include <string>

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

namespace
{

// The line after (page, line), across pages; false at the end of the document.
bool NextLine(CTranscriptDoc& doc, int& nPage, int& nLine)
{
    int p = nPage, l = nLine + 1;
    while (p < doc.GetNumPages() && l >= doc.GetPageNumLines(p))
    {
        ++p;
        l = 0;
    }
    if (p >= doc.GetNumPages())
        return false;
    nPage = p;
    nLine = l;
    return true;
}

bool PrevLine(CTranscriptDoc& doc, int& nPage, int& nLine)
{
    int p = nPage, l = nLine - 1;
    while (l < 0)
    {
        if (--p < 0)
            return false;
        l = doc.GetPageNumLines(p) - 1;
    }
    nPage = p;
    nLine = l;
    return true;
}

void HashMix(std::size_t& h, std::size_t v)
{
    h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
}

std::size_t HashLine(const CTessString& line)
{
    std::size_t h = std::hash<std::string>()(std::string(line.ToCString().GetString()));
    HashMix(h, static_cast<std::size_t>(line.GetLength()));
    HashMix(h, line.GetParagraphWord());
    return h;
}

std::size_t HashGroup(const CTessStringGroup& group)
{
    std::size_t h = static_cast<std::size_t>(group.GetNumLines());
    for (int i = 0; i < group.GetNumLines(); ++i)
        HashMix(h, HashLine(group.GetLine(i)));
    return h;
}

} // namespace

void CTranscriptDoc::GetUndoText(CDocPosition from, CDocPosition to, CTessStringGroup& text)
{
    CheckedLinePage(from);
    CheckedLinePage(to);
    // An empty range saves nothing: a saved empty line would split a line when put back.
    if (!(from < to))
        return;
    const CDocPosition rangeEnd = to;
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
        text.InsertLine(nBase, lastPart(GetLine(to), to.Col(), from.Col()));
    else
    {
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
    // A group that holds more than this range cannot go back in one piece.
    if (nBase > 0)
        text.SetUndoImage(nullptr);
    else
        text.SetUndoImage(MakeUndoImage(from, to, rangeEnd, text));
}

std::shared_ptr<const CUndoImage> CTranscriptDoc::MakeUndoImage(const CDocPosition& from, const CDocPosition& last,
                                                                 const CDocPosition& rangeEnd,
                                                                 const CTessStringGroup& text)
{
    auto image = std::make_shared<CUndoImage>();
    image->from = from;
    image->nPages = GetNumPages();
    image->nGroup = HashGroup(text);
    image->cages.assign(m_BirdCages.begin(), m_BirdCages.end());
    image->bracketStart = m_BracketRegionStart;
    image->bracketEnd = m_BracketRegionEnd;
    const auto before = [](int p1, int l1, int p2, int l2) { return p1 < p2 || (p1 == p2 && l1 < l2); };

    // First line: the start of the paragraph the range starts in (a join restyles all of it), or
    // the line of the character before the range (a bracket that would enclose nothing goes).
    int nFirstPage = from.Page(), nFirstLine = from.Line();
    for (;;)
    {
        CDocPosition at(nFirstPage, nFirstLine, 0);
        if (IsParagraph(at) || !PrevLine(*this, nFirstPage, nFirstLine))
            break;
    }
    CDocPosition charBefore = from;
    if (MovePosUpChars(charBefore, 1, 0) == 1 && before(charBefore.Page(), charBefore.Line(), nFirstPage, nFirstLine))
    {
        nFirstPage = charBefore.Page();
        nFirstLine = charBefore.Line();
    }
    // Last line: the end of the paragraph that follows the range's last line (the deletion may
    // join it), and at least the line of the first character after the range (a bracket moves
    // there); with no character after the range, the end of the document.
    int nLastPage = last.Page(), nLastLine = last.Line();
    {
        int p = last.Page(), l = last.Line();
        if (NextLine(*this, p, l))
        {
            nLastPage = p;
            nLastLine = l;
            int np = p, nl = l;
            for (;;)
            {
                if (!NextLine(*this, np, nl))
                    break;
                CDocPosition at(np, nl, 0);
                if (IsParagraph(at))
                    break;
                nLastPage = np;
                nLastLine = nl;
            }
        }
        p = rangeEnd.Page();
        l = rangeEnd.Line();
        bool bFound = rangeEnd.Col() < m_Pages[p].GetLine(l).GetTextLength();
        while (!bFound && NextLine(*this, p, l))
            bFound = m_Pages[p].GetLine(l).GetTextLength() > 0;
        if (before(nLastPage, nLastLine, p, l))
        {
            nLastPage = p;
            nLastLine = l;
        }
    }

    std::size_t h = 0;
    int p = nFirstPage, l = nFirstLine;
    for (;;)
    {
        if (image->spans.empty() || image->spans.back().nPage != p)
            image->spans.push_back({p, l, 0, GetPageNumLines(p), m_Pages[p].IsPageBreak()});
        ++image->spans.back().nLines;
        const CTessString& line = m_Pages[p].GetLine(l);
        image->lines.push_back(line);
        // The text the deletion leaves on this line.
        const CString strText = line.ToCString();
        CString strLeft;
        const CDocPosition here(p, l, 0);
        if (here.LineCmp(from) < 0 || here.LineCmp(last) > 0)
            strLeft = strText;
        else
        {
            if (here.LineCmp(from) == 0)
                strLeft = strText.Left(from.Col());
            if (here.LineCmp(last) == 0)
                strLeft += strText.Mid(last.Col());
        }
        HashMix(h, std::hash<std::string>()(std::string(strLeft.GetString())));
        HashMix(h, 0x5a5a);
        if (p == nLastPage && l == nLastLine)
            break;
        NextLine(*this, p, l);
    }
    image->nTextAfterDelete = h;
    image->after = CDocPosition(last.Page(), last.Line(), m_Pages[last.Page()].GetLine(last.Line()).GetTextLength());
    int ap = last.Page(), al = last.Line();
    if (NextLine(*this, ap, al))
        image->after = CDocPosition(ap, al, 0);
    return image;
}

bool CTranscriptDoc::RestoreUndoImage(CDocPosition& pos, const CTessStringGroup& text)
{
    const std::shared_ptr<const CUndoImage>& image = text.GetUndoImage();
    if (!image || pos != image->from || GetNumPages() != image->nPages || HashGroup(text) != image->nGroup)
        return false;
    std::size_t h = 0;
    for (const CUndoImage::PageSpan& span : image->spans)
    {
        if (span.nPage >= GetNumPages() || m_Pages[span.nPage].GetNumLines() != span.nPageLines)
            return false;
        for (int i = 0; i < span.nLines; ++i)
        {
            HashMix(h, std::hash<std::string>()(std::string(m_Pages[span.nPage].GetLine(span.nFirstLine + i).ToCString().GetString())));
            HashMix(h, 0x5a5a);
        }
    }
    if (h != image->nTextAfterDelete)
        return false;
    std::size_t k = 0;
    for (const CUndoImage::PageSpan& span : image->spans)
    {
        CTessPage& page = m_Pages[span.nPage];
        for (int i = 0; i < span.nLines; ++i)
            page.GetLine(span.nFirstLine + i) = image->lines[k++];
        page.SetPageBreak(span.bPageBreak);
    }
    m_BirdCages.RemoveAll();
    for (const CBirdCage& cage : image->cages)
        m_BirdCages.Add(cage);
    m_BracketRegionStart = image->bracketStart;
    m_BracketRegionEnd = image->bracketEnd;
    pos = image->after;
    return true;
}

void CTranscriptDoc::InsertUndoText(CDocPosition& pos, CTessStringGroup& text)
{
    const int nLines = text.GetNumLines();
    if (nLines == 0)
        return;
    CheckedLinePage(pos);
    // Text saved from this document goes back exactly onto what its deletion left.
    if (RestoreUndoImage(pos, text))
        return;
    // Otherwise the lines are inserted; every character keeps its own font.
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
        SetParagraphStyle(pos, first.GetParaPropID(), false);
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
        SetParagraphStyle(follow, last.GetParaPropID(), false);
}
