// Embedded commands: searches across lines, per-letter searches and id reads, the placement
// rules of the item commands, removal by letter and id, and redacted ranges.
#include "model/TranscriptDoc.h"
#include "model/UndoImage.h"

#include <utility>
#include <vector>

// --- Generic searches --------------------------------------------------------------------------

int CTranscriptDoc::FindNextCommand(CDocPosition& pos, char cLetter, int nParam)
{
    // The commands standing in front of the character at pos belong to pos: they are not "next".
    int index = GetLine(pos).FindNextCommand(cLetter, static_cast<long>(nParam), pos.Col());
    while (index < 0)
    {
        if (MovePosDownLines(pos, 1) != 1)
            return -1;
        index = GetLine(pos).FindNextCommand(cLetter, static_cast<long>(nParam), -1);
    }
    pos.Col() = GetLine(pos).APtoCP(index);
    return index;
}

int CTranscriptDoc::FindNextCommandById(CDocPosition& pos, char cLetter, int nIndex)
{
    CTessString& first = GetLine(pos);
    int index = nIndex >= 0 ? first.GetNextCommandID(cLetter, nIndex) : first.FindNextCommand(cLetter, pos.Col());
    while (index < 0)
    {
        if (MovePosDownLines(pos, 1) != 1)
        {
            pos = CDocPosition(0, 0, 0);
            return -1;
        }
        index = GetLine(pos).FindNextCommand(cLetter, -1);
    }
    pos.Col() = GetLine(pos).APtoCP(index);
    return index;
}

int CTranscriptDoc::FindPrevCommand(CDocPosition& pos, char cLetter, int nParam)
{
    int index = GetLine(pos).FindPrevCommand(cLetter, static_cast<long>(nParam), pos.Col());
    while (index < 0)
    {
        if (MovePosUpLines(pos, 1) != 1)
        {
            pos = CDocPosition(0, 0, 0);
            return -1;
        }
        CTessString& line = GetLine(pos);
        index = line.FindPrevCommand(cLetter, static_cast<long>(nParam), line.GetTextLength());
    }
    pos.Col() = GetLine(pos).APtoCP(index);
    return index;
}

int CTranscriptDoc::FindPrevCommandById(CDocPosition& pos, char cLetter, int nIndex)
{
    CTessString& first = GetLine(pos);
    int index = nIndex >= 0 ? first.GetPrevCommandID(cLetter, nIndex)
                            : first.FindPrevCommand(cLetter, -1L, pos.Col());
    while (index < 0)
    {
        if (MovePosUpLines(pos, 1) != 1)
        {
            pos = CDocPosition(0, 0, 0);
            return -1;
        }
        CTessString& line = GetLine(pos);
        index = line.FindPrevCommand(cLetter, -1L, line.GetTextLength());
    }
    pos.Col() = GetLine(pos).APtoCP(index);
    return index;
}

void CTranscriptDoc::DeleteAllCommands(char cLetter)
{
    for (int p = 0; p < GetNumPages(); ++p)
        for (int l = 0; l < m_Pages[p].GetNumLines(); ++l)
            m_Pages[p].GetLine(l).DeleteAllCommands(cLetter);
}

int CTranscriptDoc::GetEndOfText(CDocPosition& pos)
{
    CDocPosition end(0, 0, 0);
    MovePosEndOfDoc(end);
    if (!LineExists(end))
        return 0;
    end.Col() = GetLineTextLength(end);
    pos = end;
    return 1;
}

int CTranscriptDoc::DeleteCommandsWithID(char cLetter, int nID)
{
    // Line by line from the end of the document, each line's commands from its last to its
    // first, so two commands in front of one character are both looked at.
    CDocPosition pos;
    if (!GetEndOfText(pos))
        return 0;
    int removed = 0;
    int index = FindPrevCommandById(pos, cLetter, -1);
    while (index != -1)
    {
        if (LineGetCommandParam(pos, index) == nID)
        {
            LineDeleteCommand(pos, index);
            ++removed;
        }
        index = FindPrevCommandById(pos, cLetter, index);
    }
    return removed;
}

// --- Per-letter searches and id reads ----------------------------------------------------------

int CTranscriptDoc::FindPrevLetter(CDocPosition& pos, char cLetter, bool bSetCol)
{
    CDocPosition walk(pos);
    const int index = FindPrevCommand(walk, cLetter, -1);
    if (index < 0)
    {
        pos = CDocPosition(0, 0, 0);
        return -1;
    }
    if (bSetCol)
    {
        pos = walk;
        return index;
    }
    // The column the walk had when it reached the command's line: the starting column on the
    // starting line, else the one the line moves clamped it to.
    while (pos.LineCmp(walk) != 0)
        if (MovePosUpLines(pos, 1) != 1)
            break;
    return index;
}

int CTranscriptDoc::FindWitnessPos(CDocPosition& pos) { return FindPrevLetter(pos, 'W', false); }
int CTranscriptDoc::FindExhibitPos(CDocPosition& pos) { return FindPrevLetter(pos, 'E', false); }
int CTranscriptDoc::FindObjectionPos(CDocPosition& pos) { return FindPrevLetter(pos, 'O', false); }
int CTranscriptDoc::FindExaminationPos(CDocPosition& pos) { return FindPrevLetter(pos, 'X', false); }
int CTranscriptDoc::FindIndexItemPos(CDocPosition& pos) { return FindPrevLetter(pos, 'I', false); }
int CTranscriptDoc::FindBookmarkPos(CDocPosition& pos) { return FindPrevLetter(pos, 'K', false); }
int CTranscriptDoc::FindBirdCagePos(CDocPosition& pos) { return FindPrevLetter(pos, 'C', false); }
int CTranscriptDoc::FindBatchSpellPos(CDocPosition& pos) { return FindPrevLetter(pos, 'T', false); }
int CTranscriptDoc::FindAutoCorrectPos(CDocPosition& pos) { return FindPrevLetter(pos, 'A', true); }
int CTranscriptDoc::FindHeaderPos(CDocPosition& pos) { return FindPrevLetter(pos, 'H', true); }

namespace {

int ParamOfPrev(CTranscriptDoc& doc, CDocPosition pos, char cLetter)
{
    const int index = doc.FindPrevCommand(pos, cLetter, -1);
    return index < 0 ? -1 : static_cast<int>(doc.LineGetCommandParam(pos, index));
}

}  // namespace

int CTranscriptDoc::GetWitnessID(CDocPosition pos) { return ParamOfPrev(*this, pos, 'W'); }
int CTranscriptDoc::GetExhibitID(CDocPosition pos) { return ParamOfPrev(*this, pos, 'E'); }
int CTranscriptDoc::GetObjectionID(CDocPosition pos) { return ParamOfPrev(*this, pos, 'O'); }
int CTranscriptDoc::GetExaminationID(CDocPosition pos) { return ParamOfPrev(*this, pos, 'X'); }
int CTranscriptDoc::GetIndexItemID(CDocPosition pos) { return ParamOfPrev(*this, pos, 'I'); }
int CTranscriptDoc::GetHeaderID(CDocPosition pos)
{
    if (!LineExists(pos))
        return ParamOfPrev(*this, pos, 'H');
    // On pos's page from its lines, before it from the summaries of the pages: the header of the
    // last page costs what the header of the first does.
    const CTessPage& page = m_Pages[pos.Page()];
    const CTessString& line = page.GetLine(pos.Line());
    int index = line.FindPrevCommand('H', -1L, pos.Col());
    if (index >= 0)
        return static_cast<int>(line.GetCommandParam(index));
    for (int l = pos.Line() - 1; l >= 0; --l)
    {
        const CTessString& before = page.GetLine(l);
        index = before.FindPrevCommand('H', -1L, before.GetTextLength());
        if (index >= 0)
            return static_cast<int>(before.GetCommandParam(index));
    }
    UpdateCommandCache();
    const long nID = m_HeaderBefore[static_cast<size_t>(pos.Page())];
    return nID == CTessPage::kNoCommand ? -1 : static_cast<int>(nID);
}

int CTranscriptDoc::FindHeaderID(CDocPosition pos, int& nID)
{
    const int index = FindHeaderPos(pos);
    if (index < 0)
        return 0;
    nID = static_cast<int>(LineGetCommandParam(pos, index));
    return 1;
}

int CTranscriptDoc::GetIndexItemIDPos(CDocPosition& pos)
{
    const int index = FindIndexItemPos(pos);
    if (index < 0)
    {
        pos.Col() = 0;
        return -1;
    }
    pos.Col() = LineAPtoCP(pos, index);
    return static_cast<int>(LineGetCommandParam(pos, index));
}

// --- Placement -------------------------------------------------------------------------------

void CTranscriptDoc::SetIDAtParagraph(CDocPosition pos, char cLetter, int nID)
{
    CDocPosition found(pos);
    const int index = FindPrevLetter(found, cLetter, false);
    while (!IsParagraph(pos))
        if (MovePosUpLines(pos, 1) != 1)
            break;
    if (index >= 0 && found.LineCmp(pos) == 0)
        LineSetCommandParam(found, index, nID);
    else
        GetLine(pos).InsertCommand(-1, cLetter, nID);
}

void CTranscriptDoc::SetIDAtPosition(CDocPosition pos, char cLetter, int nID)
{
    CDocPosition found(pos);
    const int index = FindPrevLetter(found, cLetter, false);
    if (index >= 0 && found.Page() == pos.Page() && found.Line() == pos.Line())
        LineSetCommandParam(found, index, nID);
    else
        LineInsertCommand(pos, cLetter, nID);
}

void CTranscriptDoc::SetWitnessID(CDocPosition pos, int nID) { SetIDAtParagraph(pos, 'W', nID); }
void CTranscriptDoc::SetObjectionID(CDocPosition pos, int nID) { SetIDAtParagraph(pos, 'O', nID); }
void CTranscriptDoc::SetExaminationID(CDocPosition pos, int nID) { SetIDAtParagraph(pos, 'X', nID); }
void CTranscriptDoc::SetIndexItemID(CDocPosition pos, int nID) { SetIDAtParagraph(pos, 'I', nID); }
void CTranscriptDoc::SetHeaderID(CDocPosition pos, int nID) { SetIDAtParagraph(pos, 'H', nID); }
void CTranscriptDoc::SetBookmarkID(CDocPosition pos, int nID) { SetIDAtPosition(pos, 'K', nID); }
void CTranscriptDoc::SetBatchSpellID(CDocPosition pos, int nID) { SetIDAtPosition(pos, 'T', nID); }

void CTranscriptDoc::SetExhibitID(CDocPosition pos, int nID)
{
    // Behind every command already at the line's end.
    CTessString& line = GetLine(pos);
    line.InsertCommand(line.GetTextLength(), 'E', nID);
}

// --- Redaction -------------------------------------------------------------------------------

void CTranscriptDoc::AddRedaction(CDocPosition start, CDocPosition end)
{
    // Both places are checked first, so a range is never left with one boundary only.
    if (!IsInsertPosValid(start) || !IsInsertPosValid(end))
        AfxThrowInvalidArgException();
    if (end < start)
        std::swap(start, end);
    // The range's first character and its last; a range that holds none redacts nothing.
    CDocPosition first = start;
    while (first.Col() >= GetLineTextLength(first))
    {
        CDocPosition next = first;
        if (MovePosDownLines(next, 1) != 1 || next.LineCmp(first) <= 0)
            return;
        first = CDocPosition(next.Page(), next.Line(), 0);
    }
    CDocPosition last = end;
    while (last.Col() <= 0)
    {
        CDocPosition prev = last;
        if (IsPosFirstLine(prev) || MovePosUpLines(prev, 1) != 1 || prev.LineCmp(last) >= 0)
            return;
        last = CDocPosition(prev.Page(), prev.Line(), GetLineTextLength(prev));
    }
    --last.Col();
    if (last < first)
        return;

    // One range covering the union with the ranges it meets: every "N" between the first
    // character and the last goes; the nearest "N" in front of the first character stays its
    // start when it opens a range, else a start goes right in front of it; the nearest after the
    // last stays its end when it closes one, else an end goes right behind it. The commands
    // outside the range stay, so no character outside it changes.
    const bool bOpen = NearestRedactionParam(first, true) == 1;
    const bool bClose = NearestRedactionParam(last, false) == 0;
    if (HasLiveUndoImages())
    {
        const CUndoImage::RedactionEdit edit{false, MakeUndoAnchor(first), MakeUndoAnchor(end)};
        NoteLaterEdit([&edit](const CUndoImage& image) { image.redactionEdits.push_back(edit); });
    }
    for (CDocPosition walk = last;;)
    {
        CTessString& line = GetLine(walk);
        const int nTo = walk.LineCmp(last) == 0 ? line.CPtoAP(last.Col()) : line.GetLength();
        // The search goes on from three slots past the index it is given: past a command, or
        // (given two slots before it) past the first character.
        const int nFrom = walk.LineCmp(first) == 0 ? line.CPtoAP(first.Col()) - 2 : -1;
        std::vector<int> found;
        for (int i = line.GetNextCommandID('N', nFrom); i >= 0 && i < nTo; i = line.GetNextCommandID('N', i))
            found.push_back(i);
        for (auto it = found.rbegin(); it != found.rend(); ++it)
            line.DeleteCommand(*it);
        if (walk.LineCmp(first) <= 0)
            break;
        CDocPosition prev = walk;
        if (MovePosUpLines(prev, 1) != 1 || prev.LineCmp(walk) >= 0)
            break;
        walk = prev;
    }
    if (!bClose)
    {
        CTessString& line = GetLine(last);
        line.InsertCommandAt(line.CPtoAP(last.Col()) + 1, 'N', 0);
    }
    if (!bOpen)
    {
        CTessString& line = GetLine(first);
        line.InsertCommandAt(line.CPtoAP(first.Col()), 'N', 1);
    }
    m_bRedaction = 1;
    SetModifiedFlag();
}

int CTranscriptDoc::IsPosRedacted(CDocPosition& pos)
{
    if (!m_bRedaction)
        return 0;
    if (!LineExists(pos))
    {
        CDocPosition before(pos);
        const int open = FindPrevCommand(before, 'N', -1);
        if (open < 0 || before > pos || LineGetCommandParam(before, open) != 1)
            return 0;
        CDocPosition after(pos);
        const int close = FindNextCommand(after, 'N', -1);
        if (close < 0 || after < pos || LineGetCommandParam(after, close) != 0)
            return 0;
        return 1;
    }
    // The nearest "N" in front of the character and the nearest after it: on the position's
    // page from its lines, beyond it from the summaries of the pages, so that the answer costs
    // the same anywhere in the document.
    if (NearestRedactionParam(pos, true) != 1)
        return 0;
    return NearestRedactionParam(pos, false) == 0 ? 1 : 0;
}

long CTranscriptDoc::NearestRedactionParam(const CDocPosition& pos, bool bBefore)
{
    UpdateCommandCache();
    const size_t nPage = static_cast<size_t>(pos.Page());
    // A page without redaction commands answers from the pages around it, not from its lines.
    if (m_PageSummaries[nPage].nFirstN == CTessPage::kNoCommand)
        return bBefore ? m_RedactionBefore[nPage] : m_RedactionAfter[nPage];
    const CTessPage& page = m_Pages[pos.Page()];
    const CTessString& line = page.GetLine(pos.Line());
    const int nAt = line.CPtoAP(pos.Col());
    std::vector<long> params;
    if (bBefore)
    {
        line.CollectCommandParams('N', 0, nAt, params);
        for (int l = pos.Line() - 1; params.empty() && l >= 0; --l)
            page.GetLine(l).CollectCommandParams('N', 0, page.GetLine(l).GetLength(), params);
        return params.empty() ? m_RedactionBefore[static_cast<size_t>(pos.Page())] : params.back();
    }
    line.CollectCommandParams('N', nAt, line.GetLength(), params);
    for (int l = pos.Line() + 1; params.empty() && l < page.GetNumLines(); ++l)
        page.GetLine(l).CollectCommandParams('N', 0, page.GetLine(l).GetLength(), params);
    return params.empty() ? m_RedactionAfter[static_cast<size_t>(pos.Page())] : params.front();
}

void CTranscriptDoc::UpdateCommandCache()
{
    // Every page's cell was given this document's log and the page's index when the cache was
    // built: while the log is empty and no page came or went, nothing changed.
    const size_t nPages = static_cast<size_t>(GetNumPages());
    if (m_bCommandCacheBuilt && m_PageSummaries.size() == nPages && m_pPageChanges->IsEmpty())
        return;
    const std::vector<int> noted = m_pPageChanges->Take();
    bool bAll = !m_bCommandCacheBuilt || m_PageSummaries.size() != nPages;
    for (size_t k = 0; !bAll && k < noted.size(); ++k)
    {
        // A page that moved, or a page in a place another page left, and every page is looked at.
        const int p = noted[k];
        bAll = p < 0 || static_cast<size_t>(p) >= nPages || !m_Pages[p].HoldsChangeCell(*m_pPageChanges, p);
    }
    bool bChanged = m_PageSummaries.size() != nPages || !m_bCommandCacheBuilt;
    const auto look = [&](size_t p) {
        const CTessPage::CCommandSummary& summary = m_Pages[static_cast<INT_PTR>(p)].GetCommandSummary();
        if (!(summary == m_PageSummaries[p]))
        {
            m_PageSummaries[p] = summary;
            bChanged = true;
        }
    };
    if (bAll)
    {
        m_PageSummaries.resize(nPages);
        for (size_t p = 0; p < nPages; ++p)
        {
            m_Pages[static_cast<INT_PTR>(p)].ClaimChangeCell(m_pPageChanges, static_cast<int>(p));
            look(p);
        }
    }
    else
    {
        for (const int p : noted)
            look(static_cast<size_t>(p));
    }
    m_bCommandCacheBuilt = true;
    if (!bChanged)
        return;
    // What is in force before and after each page: a pass over a number a page.
    m_RedactionBefore.assign(nPages, CTessPage::kNoCommand);
    m_RedactionAfter.assign(nPages, CTessPage::kNoCommand);
    m_HeaderBefore.assign(nPages, CTessPage::kNoCommand);
    long nCarry = CTessPage::kNoCommand, nHeader = CTessPage::kNoCommand;
    for (size_t p = 0; p < nPages; ++p)
    {
        m_RedactionBefore[p] = nCarry;
        m_HeaderBefore[p] = nHeader;
        if (m_PageSummaries[p].nLastN != CTessPage::kNoCommand)
            nCarry = m_PageSummaries[p].nLastN;
        if (m_PageSummaries[p].nLastH != CTessPage::kNoCommand)
            nHeader = m_PageSummaries[p].nLastH;
    }
    nCarry = CTessPage::kNoCommand;
    for (size_t p = nPages; p-- > 0;)
    {
        m_RedactionAfter[p] = nCarry;
        if (m_PageSummaries[p].nFirstN != CTessPage::kNoCommand)
            nCarry = m_PageSummaries[p].nFirstN;
    }
}

void CTranscriptDoc::CheckForPossibleRedaction()
{
    CDocPosition pos;
    m_bRedaction = GetEndOfText(pos) && FindPrevCommand(pos, 'N', -1) >= 0 ? 1 : 0;
}

void CTranscriptDoc::DeleteAllRedaction()
{
    NoteLaterEdit([](const CUndoImage& image) { image.redactionEdits.push_back({true, {}, {}}); });
    CDocPosition pos;
    if (GetEndOfText(pos))
    {
        int index = FindPrevCommandById(pos, 'N', -1);
        while (index != -1)
        {
            LineDeleteCommand(pos, index);
            SetModifiedFlag();
            index = FindPrevCommandById(pos, 'N', index);
        }
    }
    m_bRedaction = 0;
}
