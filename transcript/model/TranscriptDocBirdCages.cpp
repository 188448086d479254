// Bird cages: the records, their two "C" commands in the text, the repair a deletion makes, and
// the rows of cage text shown beside the lines of a region.
#include "model/TranscriptDoc.h"
#include "model/UndoImage.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Keeps the cage records in step with the pairs of "C" commands in the text, and lays out a cage's
// text as rows beside the lines it spans. A cage gets its record from AddBirdCage and its region
// from BracketSelection, which writes the two commands; UpdateBracketPositions then copies their
// places into the record. Those places are slot indexes, where a command takes three slots, while
// callers pass visible columns, so BracketColumnPos converts before the two are compared. A
// deletion needs RepairCagesBeforeDelete ahead of it and ReindexCageLines after it. Both
// GetBirdCageLineText overloads find the cage through GetBracketsRegion, split its text with
// CageTokens and return one row per call.
const CDocPosition kUnset(-1, -1, -1);

bool IsUnset(const CDocPosition& p)
{
    return p == kUnset;
}

bool SameLine(const CDocPosition& a, const CDocPosition& b)
{
    return a.Page() == b.Page() && a.Line() == b.Line();
}

}  // namespace

// --- Records -------------------------------------------------------------------------------------

int CTranscriptDoc::GetBirdCagePos(int nID)
{
    for (int i = 0; i < m_BirdCages.GetSize(); ++i)
        if (m_BirdCages[i].m_nID == nID)
            return i;
    return -1;
}

// Adds a record without a region. BracketSelection has to follow before anything calls
// UpdateBracketPositions, which drops a record that lacks its two commands. Ids 0, 2 and 5 give 6,
// and an empty list gives 0, so the id of a removed last cage can come back.
int CTranscriptDoc::AddBirdCage(int nLayoutCount, CString strText)
{
    // One more than the largest id: the last one's while the list is in order of addition.
    int nID = 0;
    for (int i = 0; i < m_BirdCages.GetSize(); ++i)
        nID = std::max(nID, m_BirdCages[i].m_nID + 1);
    CBirdCage cage;
    cage.m_nID = nID;
    cage.m_nLayoutCount = nLayoutCount;
    cage.m_strText = strText;
    m_BirdCages.Add(cage);
    SetModifiedFlag();
    return nID;
}

// Returns 0 for an unknown id and leaves both outputs as the caller set them.
int CTranscriptDoc::GetBirdCage(int nID, int& nLayoutCount, CString& strText)
{
    const int k = GetBirdCagePos(nID);
    if (k < 0)
        return 0;
    nLayoutCount = m_BirdCages[k].m_nLayoutCount;
    strText = m_BirdCages[k].m_strText;
    return 1;
}

void CTranscriptDoc::SetBirdCage(int nID, int nLayoutCount, CString strText)
{
    const int k = GetBirdCagePos(nID);
    if (k >= 0)
    {
        CBirdCage& cage = m_BirdCages[k];
        cage.m_nLayoutCount = nLayoutCount;
        cage.m_strText = strText;
        // Unset boundaries fail the check in UpdateBracketPositions, so its next call reads the
        // positions of the cages from the text again.
        cage.m_Start = kUnset;
        cage.m_End = kUnset;
    }
    SetModifiedFlag();
}

// Drops the record alone. Commands still in the text are left there, which is why
// RemoveCageWithCommands deletes them before it calls this.
void CTranscriptDoc::RemoveBirdCage(int nID)
{
    const int k = GetBirdCagePos(nID);
    if (k >= 0)
        m_BirdCages.RemoveAt(k);
    SetModifiedFlag();
}

// The commands have to go with the records: ids restart at 0 once the list is empty, and an old
// command with id 0 would then count as a boundary of the next cage.
void CTranscriptDoc::DeleteAllBirdCages()
{
    SetModifiedFlag();
    m_BirdCages.RemoveAll();
    for (int p = 0; p < GetNumPages(); ++p)
        for (int l = 0; l < m_Pages[p].GetNumLines(); ++l)
            m_Pages[p].GetLine(l).DeleteAllCommands('C');
}

void CTranscriptDoc::GetBracketRegionAfterLastDelete(CDocPosition& start, CDocPosition& end)
{
    start = m_BracketRegionStart;
    end = m_BracketRegionEnd;
}

// --- Boundaries ----------------------------------------------------------------------------------

int CTranscriptDoc::IsBracketPositionValid(CDocPosition pos)
{
    if (!LineExists(pos))
        return 0;
    return pos.Col() >= 0 && pos.Col() < m_Pages[pos.Page()].GetLine(pos.Line()).GetLength() ? 1 : 0;
}

// The column is that of the boundary's line as it is now, so the boundary must be up to date with
// the text. Commands take up no column, so a boundary and the character behind it can share one.
CDocPosition CTranscriptDoc::BracketColumnPos(const CDocPosition& boundary)
{
    return CDocPosition(boundary.Page(), boundary.Line(), GetLine(boundary).APtoCP(boundary.Col()));
}

// Deletes one command and moves the boundaries behind it on that line three slots forward: with a
// command deleted at slot 5, a boundary at 12 becomes 9. The comparison is strict, so the boundary
// passed in may be a record's own field; it keeps its value, and the caller has to reset it or
// drop the record.
void CTranscriptDoc::DeleteCageCommand(const CDocPosition& boundary)
{
    GetLine(boundary).DeleteCommand(boundary.Col());
    for (int i = 0; i < m_BirdCages.GetSize(); ++i)
        for (CDocPosition* b : {&m_BirdCages[i].m_Start, &m_BirdCages[i].m_End})
            if (SameLine(*b, boundary) && b->Col() > boundary.Col())
                b->Col() -= 3;
}

// A boundary already at nIndex moves back too, so the new command ends up in front of it. The
// record of nID isn't pointed at the new command; the caller sets that after this call, since the
// shift here could still alter an old value.
void CTranscriptDoc::InsertCageCommand(const CDocPosition& at, int nIndex, int nID)
{
    GetLine(at).InsertCommandAt(nIndex, 'C', nID);
    for (int i = 0; i < m_BirdCages.GetSize(); ++i)
        for (CDocPosition* b : {&m_BirdCages[i].m_Start, &m_BirdCages[i].m_End})
            if (SameLine(*b, at) && b->Col() >= nIndex)
                b->Col() += 3;
}

void CTranscriptDoc::RemoveCageWithCommands(int nID)
{
    const int k = GetBirdCagePos(nID);
    if (k < 0)
        return;
    // A recorded place counts only while a "C" command with this id begins exactly there.
    // Searching from three slots before it lets the command at that slot be the next one found.
    // Without the test a stale position would delete another cage's command or fail on ordinary
    // text.
    const auto holdsCommand = [this, nID](const CDocPosition& b) {
        if (IsUnset(b) || !IsBracketPositionValid(b))
            return false;
        const CTessString& line = GetLine(b);
        return line.GetNextCommandID('C', b.Col() - 3) == b.Col() && line.GetCommandParam(b.Col()) == nID;
    };
    // The end first: on a shared line it stands behind the start.
    const CDocPosition start = m_BirdCages[k].m_Start;
    if (holdsCommand(m_BirdCages[k].m_End))
        DeleteCageCommand(m_BirdCages[k].m_End);
    if (holdsCommand(start))
        DeleteCageCommand(start);
    RemoveBirdCage(nID);
}

// Brings the recorded boundaries in line with the text. If each record's two places still hold its
// commands, in order, nothing is scanned and the document isn't marked modified. Otherwise the
// positions are rebuilt from the text, and records may be removed, so an index from GetBirdCagePos
// must be looked up again after this call.
void CTranscriptDoc::UpdateBracketPositions()
{
    const auto boundaryHolds = [this](const CDocPosition& b, int nID) {
        if (IsUnset(b) || !IsBracketPositionValid(b))
            return false;
        const CTessString& line = GetLine(b);
        return line.GetNextCommandID('C', b.Col() - 3) == b.Col() && line.GetCommandParam(b.Col()) == nID;
    };
    bool bIntact = true;
    for (int i = 0; i < m_BirdCages.GetSize() && bIntact; ++i)
    {
        const CBirdCage& cage = m_BirdCages[i];
        bIntact = boundaryHolds(cage.m_Start, cage.m_nID) && boundaryHolds(cage.m_End, cage.m_nID) &&
                  cage.m_Start < cage.m_End;
    }
    if (bIntact)
        return;

    for (int i = 0; i < m_BirdCages.GetSize(); ++i)
        m_BirdCages[i].m_Start = m_BirdCages[i].m_End = kUnset;
    for (int p = 0; p < GetNumPages(); ++p)
        for (int l = 0; l < m_Pages[p].GetNumLines(); ++l)
        {
            CTessString& line = m_Pages[p].GetLine(l);
            // Reading the text from top to bottom makes the first command with an id the start of
            // its cage and the second one the end.
            int idx = line.GetNextCommandID('C', -1);
            while (idx >= 0)
            {
                const int k = GetBirdCagePos(static_cast<int>(line.GetCommandParam(idx)));
                if (k < 0 || !IsUnset(m_BirdCages[k].m_End))
                {
                    // A stray, or a third boundary of one cage.
                    line.DeleteCommand(idx);
                    // The following command may have slid into the freed slot, so the search steps
                    // back three slots to find it there. Boundaries already recorded on this line
                    // lie in front of idx and need no shift.
                    idx = line.GetNextCommandID('C', idx - 3);
                    continue;
                }
                CBirdCage& cage = m_BirdCages[k];
                (IsUnset(cage.m_Start) ? cage.m_Start : cage.m_End) = CDocPosition(p, l, idx);
                idx = line.GetNextCommandID('C', idx);
            }
        }
    // Walking backwards keeps RemoveAt from moving records not yet looked at. A cage with one
    // command has it in m_Start, as the scan fills that first, so that is the one command to
    // delete along with the record.
    for (int i = static_cast<int>(m_BirdCages.GetSize()) - 1; i >= 0; --i)
    {
        CBirdCage& cage = m_BirdCages[i];
        if (!IsUnset(cage.m_Start) && !IsUnset(cage.m_End))
            continue;
        if (!IsUnset(cage.m_Start))
        {
            const CDocPosition start = cage.m_Start;
            cage.m_Start = kUnset;
            DeleteCageCommand(start);
        }
        m_BirdCages.RemoveAt(i);
    }
    SetModifiedFlag();
}

// Both ends count as inside. Where regions nest, the cage that comes first in the list is
// returned. start and end are slot positions, and they are overwritten even when the result is -1,
// so they mean something only with an id of 0 or more.
int CTranscriptDoc::GetBracketsRegion(CDocPosition pos, CDocPosition& start, CDocPosition& end)
{
    UpdateBracketPositions();
    // The boundaries hold slot indexes; pos counts visible columns.
    for (int i = 0; i < m_BirdCages.GetSize(); ++i)
    {
        const CBirdCage& cage = m_BirdCages[i];
        start = cage.m_Start;
        end = cage.m_End;
        if (BracketColumnPos(start) <= pos && pos <= BracketColumnPos(end))
            return cage.m_nID;
    }
    return -1;
}

// --- Regions -------------------------------------------------------------------------------------

int CTranscriptDoc::BracketSelection(CDocPosition& start, CDocPosition& end, int nID)
{
    if (start > end)
        return 0;
    if (GetBirdCagePos(nID) < 0 || !IsInsertPosValid(start) || !IsInsertPosValid(end))
        AfxThrowInvalidArgException();
    GetLine(start).InsertCommand(start.Col(), 'C', nID);
    GetLine(end).InsertCommand(end.Col(), 'C', nID);
    // The two inserts went straight into the lines, without shifting any record. The new cage has
    // no valid boundaries yet, so this call rescans the text and corrects the other cages on those
    // lines as well.
    UpdateBracketPositions();
    // The rescan can remove records, this one included, so the index is looked up afresh.
    int k = GetBirdCagePos(nID);
    if (k < 0)
        AfxThrowInvalidArgException();
    const CDocPosition s = m_BirdCages[k].m_Start;
    const CDocPosition e = m_BirdCages[k].m_End;

    for (int i = 0; i < m_BirdCages.GetSize(); ++i)
    {
        if (i == k)
            continue;
        const CDocPosition s2 = m_BirdCages[i].m_Start;
        const CDocPosition e2 = m_BirdCages[i].m_End;
        // Crossing means that one boundary of the other cage lies inside and one outside. For a
        // new region from 10 to 20, one from 15 to 25 or from 5 to 15 is a crossing, while 12 to
        // 18 is enclosed and 5 to 30 encloses.
        if ((s < s2 && s2 < e && e < e2) || (s2 < s && s < e2 && e2 < e))
        {
            // Regions cross: the new one is refused and its record left without boundaries.
            DeleteCageCommand(e);
            DeleteCageCommand(s);
            m_BirdCages[k].m_Start = m_BirdCages[k].m_End = kUnset;
            return 0;
        }
    }
    // The regions the new one encloses are dropped with their commands: a command left behind
    // would become a boundary of the next cage that gets its id.
    for (int i = static_cast<int>(m_BirdCages.GetSize()) - 1; i >= 0; --i)
    {
        if (i >= m_BirdCages.GetSize())
            continue;
        const CBirdCage& inner = m_BirdCages[i];
        if (inner.m_nID != nID && s < inner.m_Start && inner.m_End < e)
            RemoveCageWithCommands(inner.m_nID);
    }
    UpdateBracketPositions();
    SetModifiedFlag();
    return 1;
}

// Removes the cages that cover either end of the selection, even where they reach beyond it, and
// then those with a command on the lines walked. Whole lines are cleared: a command in front of
// from on the first line goes too, and takes its cage with it.
int CTranscriptDoc::UnBracketSelection(CDocPosition& from, CDocPosition& to)
{
    // The removal is noted in the undo images before any command goes, so the anchors describe the
    // text as it was when the caller chose from and to.
    if (HasLiveUndoImages() && LineExists(from) && LineExists(to))
    {
        const CUndoImage::CageRemoval removal{MakeUndoAnchor(from), MakeUndoAnchor(to)};
        NoteLaterEdit([&removal](const CUndoImage& image) { image.cageRemovals.push_back(removal); });
    }
    UpdateBracketPositions();
    CDocPosition s, e;
    int nID = GetBracketsRegion(from, s, e);
    if (nID >= 0)
        RemoveCageWithCommands(nID);
    // The first removal changed the list and maybe the slots, so the lookup is done again. A cage
    // that covered both ends is already gone by now.
    nID = GetBracketsRegion(to, s, e);
    if (nID >= 0)
        RemoveCageWithCommands(nID);

    CDocPosition walk = from;
    for (;;)
    {
        CTessString& line = GetLine(walk);
        // The search starts over from the front each time, because removing a cage can take two
        // commands from this line and shift the rest. The direct delete below makes sure that each
        // round removes something; otherwise the same command would be found forever.
        for (int idx = line.GetNextCommandID('C', -1); idx >= 0; idx = line.GetNextCommandID('C', -1))
        {
            const int nCage = static_cast<int>(line.GetCommandParam(idx));
            if (GetBirdCagePos(nCage) >= 0)
                RemoveCageWithCommands(nCage);
            // A command the record did not name (or a stray) goes as well.
            if (line.GetNextCommandID('C', -1) == idx && line.GetCommandParam(idx) == nCage)
                DeleteCageCommand(CDocPosition(walk.Page(), walk.Line(), idx));
        }
        if (MovePosDownLines(walk, 1) != 1 || !(walk < to))
            break;
    }
    UpdateBracketPositions();
    SetModifiedFlag();
    return 1;
}

// Must run while the characters are still there. When columns 10 to 20 of a line are deleted, a
// cage at 12 to 18 is removed, one at 5 to 15 gets its end moved to 10, one at 15 to 30 gets its
// start moved to 20, and one at 5 to 30 is left alone.
void CTranscriptDoc::RepairCagesBeforeDelete(const CDocPosition& pos, const CDocPosition& end)
{
    // Everything here compares visible columns. A command standing in front of the first
    // deleted character, or in front of the first character after the range, survives the
    // deletion; one between deleted characters goes with them.
    UpdateBracketPositions();
    for (int i = static_cast<int>(m_BirdCages.GetSize()) - 1; i >= 0; --i)
    {
        if (i >= m_BirdCages.GetSize())
            continue;
        const CBirdCage& cage = m_BirdCages[i];
        if (pos <= BracketColumnPos(cage.m_Start) && BracketColumnPos(cage.m_End) <= end)
            RemoveCageWithCommands(cage.m_nID);
    }

    // These two record how far the changed cages reach, for GetBracketRegionAfterLastDelete. Both
    // stay at pos if no cage crosses an edge of the range. The columns are those from before the
    // deletion.
    m_BracketRegionStart = pos;
    m_BracketRegionEnd = pos;
    struct Crossing
    {
        // The id is kept instead of an index, because removals in the loops below move the
        // records. The columns stay usable throughout, since inserting or deleting commands
        // doesn't change them.
        int nID;
        CDocPosition cs, ce;          // in columns
        CDocPosition start, end;      // the boundaries themselves: slot order breaks column ties
    };
    std::vector<Crossing> endsInside, beginsInside;
    for (int i = 0; i < m_BirdCages.GetSize(); ++i)
    {
        const CBirdCage& cage = m_BirdCages[i];
        const Crossing c{cage.m_nID, BracketColumnPos(cage.m_Start), BracketColumnPos(cage.m_End), cage.m_Start,
                         cage.m_End};
        // The comparisons are strict because a boundary exactly at pos or end survives the
        // deletion where it is and needs no move.
        if (c.cs < pos && pos < c.ce && c.ce < end)
            endsInside.push_back(c);
        else if (pos < c.cs && c.cs < end && end < c.ce)
            beginsInside.push_back(c);
    }
    const auto before = [](const CDocPosition& a, const CDocPosition& b) { return a < b; };

    // Ends inside: the end moves to the deletion point, behind the commands already there.
    // Inner cages first, so that the ends stay nested.
    std::sort(endsInside.begin(), endsInside.end(),
              [&](const Crossing& a, const Crossing& b) { return before(a.end, b.end); });
    // The last character in front of the deletion. A cage that starts behind it keeps no character
    // there.
    CDocPosition charBefore = pos;
    const bool bCharBefore = MovePosUpChars(charBefore, 1, 1) == 1;
    for (const Crossing& c : endsInside)
    {
        m_BracketRegionStart = std::min(m_BracketRegionStart, c.cs, before);
        const int k = GetBirdCagePos(c.nID);
        if (!bCharBefore || charBefore < c.cs)
        {
            RemoveCageWithCommands(c.nID);  // nothing of its text would be left
            continue;
        }
        DeleteCageCommand(m_BirdCages[k].m_End);
        // Looked up after the old end command is gone, as that may have stood on this line. Each
        // pass lands behind the previous one: with no other commands on the line and the deletion
        // at slot 10, the inner end goes to 10 and the outer one to 13.
        const int nIndex = GetLine(pos).CPtoAP(pos.Col());
        InsertCageCommand(pos, nIndex, c.nID);
        m_BirdCages[k].m_End = CDocPosition(pos.Page(), pos.Line(), nIndex);
    }

    // Begins inside: the start moves in front of the first character after the range, ahead of
    // the commands already there. Inner cages first, so that the starts stay nested.
    std::sort(beginsInside.begin(), beginsInside.end(),
              [&](const Crossing& a, const Crossing& b) { return before(b.start, a.start); });
    const bool bCharAfter = !GetTessChar(end).IsEOL();
    for (const Crossing& c : beginsInside)
    {
        m_BracketRegionEnd = std::max(m_BracketRegionEnd, c.ce, before);
        const int k = GetBirdCagePos(c.nID);
        if (!bCharAfter)
        {
            RemoveCageWithCommands(c.nID);
            continue;
        }
        DeleteCageCommand(m_BirdCages[k].m_Start);
        // The slot right behind the preceding character comes before any commands at this column.
        // If column 4 is at slot 4, a command fills slots 5 to 7 and column 5 is at slot 8, then
        // end column 5 gives 5, whereas CPtoAP(5) would give 8. A second, outer start is put at 5
        // again and pushes the inner one to 8.
        const int nIndex = end.Col() == 0 ? 0 : GetLine(end).CPtoAP(end.Col() - 1) + 1;
        InsertCageCommand(end, nIndex, c.nID);
        m_BirdCages[k].m_Start = CDocPosition(end.Page(), end.Line(), nIndex);
    }
}

// Runs after the deletion, when the records already carry the new line numbers but still the old
// slots. Boundaries at 8 and 20 with commands now found at 5 and 14 become 5 and 14, with no
// rescan of the document.
void CTranscriptDoc::ReindexCageLines(const CDocPosition& first, const CDocPosition& last)
{
    // The deletion keeps the order of the commands that survive it, and every "C" command of
    // these lines survives: the k-th on a line is the k-th boundary the records place there.
    if (m_BirdCages.IsEmpty())
        return;
    CDocPosition walk = first;
    for (;;)
    {
        // Pointers into the records are fine here because no record is added or removed while they
        // are in use.
        std::vector<CDocPosition*> bounds;
        for (int i = 0; i < m_BirdCages.GetSize(); ++i)
            for (CDocPosition* b : {&m_BirdCages[i].m_Start, &m_BirdCages[i].m_End})
                if (SameLine(*b, walk))
                    bounds.push_back(b);
        if (!bounds.empty())
        {
            std::sort(bounds.begin(), bounds.end(), [](const CDocPosition* a, const CDocPosition* b) { return a->Col() < b->Col(); });
            const CTessString& line = GetLine(walk);
            std::vector<int> found;
            for (int idx = line.GetNextCommandID('C', -1); idx >= 0; idx = line.GetNextCommandID('C', idx))
                found.push_back(idx);
            if (found.size() != bounds.size())
            {
                // Not what the repair left: the next position update rebuilds from the text.
                for (CDocPosition* b : bounds)
                    *b = kUnset;
            }
            else
                for (size_t i = 0; i < bounds.size(); ++i)
                    bounds[i]->Col() = found[i];
        }
        if (walk.LineCmp(last) >= 0 || MovePosDownLines(walk, 1) != 1)
            break;
    }
}

// --- Layout beside the text ----------------------------------------------------------------------

namespace {

// Runs of spaces, runs of line breaks (CR LF pairs) and words; soft breaks (CR CR LF) and
// unpaired CR or LF are dropped.
std::vector<std::string> CageTokens(CString strText)
{
    // Taken out first, so that a word split by a soft break becomes one token again: "ab\r\r\ncd"
    // gives "abcd".
    strText.Replace("\r\r\n", "");
    const std::string t(static_cast<const char*>(strText), strText.GetLength());
    std::vector<std::string> tokens;
    const size_t n = t.size();
    for (size_t i = 0; i < n; ++i)
    {
        const char c = t[i];
        if (c == '\r' && (i + 1 == n || t[i + 1] != '\n'))
            continue;
        if (c == '\n' && (i == 0 || t[i - 1] != '\r'))
            continue;
        bool bExtend = false;
        if (!tokens.empty())
        {
            const char f = tokens.back()[0];
            if (c == ' ')
                bExtend = f == ' ';
            else if (c == '\r' || c == '\n')
                bExtend = f == '\r';
            else
                bExtend = f != ' ' && f != '\r';
        }
        if (bExtend)
            tokens.back() += c;
        else
            tokens.emplace_back(1, c);
    }
    return tokens;
}

}  // namespace

// Returns the row for the line of pos, measured in characters. If no cage is found, strLine is
// empty and nLayoutCount is left as it was; if one is found, strLine holds at least the separator
// prefix, even beside lines without text.
int CTranscriptDoc::GetBirdCageLineText(CDocPosition pos, int nWidth, int nColumns, int& nLayoutCount,
                                        CString& strLine)
{
    CDocPosition s, e;
    MovePosBegOfLine(pos);
    int nID = GetBracketsRegion(pos, s, e);
    if (nID < 0)
    {
        MovePosEndOfLine(pos);
        nID = GetBracketsRegion(pos, s, e);
    }
    CString prefix;
    prefix.Format("%c ", GetBirdCageSeparator());
    strLine.Empty();
    CString strText;
    if (nID < 0 || !GetBirdCage(nID, nLayoutCount, strText))
        return nID;
    strLine = prefix;

    const int nCols = std::max(1, nColumns);
    // The share left over by nLayoutCount percent is divided among the columns, each less its
    // prefix. With nLayoutCount 60, nWidth 100, two columns and a prefix of 2 characters, this is
    // (40 - 4) / 2 = 18.
    const double dWidth =
        ((100 - nLayoutCount) / 100.0 * nWidth - static_cast<double>(prefix.GetLength()) * nCols) / nCols;
    if (!(dWidth >= 1.0))
        return nID;  // no room for a single character
    // The cap comes before the cast, because converting a double too large for the target type is
    // undefined.
    const size_t W = dWidth >= 1e9 ? static_cast<size_t>(1e9) : static_cast<size_t>(dWidth);

    // The rows are built as one string in which row k starts at k * W, so each row but the last
    // has to be filled up to W. c is the column reached in the current row; it may equal W when
    // the row is full.
    std::string out;
    size_t c = 0;
    for (const std::string& tok : CageTokens(strText))
    {
        const size_t L = tok.size();
        if (tok[0] == ' ')
        {
            // A single space that would open a new row is dropped, so that the next word starts at
            // the left edge.
            if (L == 1 && c == W)
            {
                c = 0;
                continue;
            }
            c += L;
            if (L > W || c > W)
                c %= W;
            out += tok;
        }
        else if (tok[0] == '\r')
        {
            // Each break is worth one row, less what the current row already holds. With W 18 and
            // c 5, one break adds 13 spaces and two add 31, which leaves a blank row.
            const size_t fill = (L / 2) * W;
            if (fill > c)
                out.append(fill - c, ' ');
            c = 0;
        }
        else
        {
            // A word longer than a row starts where it stands and runs on over the row ends. A
            // shorter one that doesn't fit moves down whole: with W 10, "hello world" reaches
            // column 6, 6 + 5 is over 10, so 4 spaces are added and "world" starts the next row.
            if (L > W)
                c = (c + L) % W;
            else if (c + L > W)
            {
                if (c < W)
                    out.append(W - c, ' ');
                c = L;
            }
            else
                c += L;
            out += tok;
        }
    }

    const long long n = GetNumLines(s, e);
    const long long r = static_cast<long long>(out.size() / W);
    const long long top = n > r ? (n - r) / 2 : 0;
    const long long k = GetNumLines(s, pos) - 1;
    if (k >= top && static_cast<size_t>(k - top) * W < out.size())
    {
        const std::string row = out.substr(static_cast<size_t>(k - top) * W, W);
        strLine += CString(row.c_str(), static_cast<int>(row.size()));
    }
    return nID;
}

// The same layout measured with pDC, so its font must already be selected. Here rows are separate
// strings without padding, there is no split into columns, and a null pDC throws.
int CTranscriptDoc::GetBirdCageLineText(CDocPosition pos, int nWidth, CDC* pDC, int& nLayoutCount,
                                        CString& strLine)
{
    if (!pDC)
        AfxThrowInvalidArgException();
    CDocPosition s, e;
    MovePosBegOfLine(pos);
    int nID = GetBracketsRegion(pos, s, e);
    if (nID < 0)
    {
        MovePosEndOfLine(pos);
        nID = GetBracketsRegion(pos, s, e);
    }
    CString prefix;
    prefix.Format("%c ", GetBirdCageSeparator());
    strLine.Empty();
    CString strText;
    if (nID < 0 || !GetBirdCage(nID, nLayoutCount, strText))
        return nID;
    strLine = prefix;

    const auto extent = [pDC](const std::string& t) {
        return static_cast<long long>(pDC->GetTextExtent(CString(t.c_str(), static_cast<int>(t.size()))).cx);
    };
    const double dWidth = (100 - nLayoutCount) / 100.0 * nWidth -
                          static_cast<double>(extent(std::string(static_cast<const char*>(prefix))));
    const long long W = dWidth >= 1e15 ? static_cast<long long>(1e15) : static_cast<long long>(dWidth);
    if (W < 1)
        return nID;  // no room for any text

    std::vector<std::string> rows;
    std::string cur;
    long long x = 0;
    for (const std::string& tok : CageTokens(strText))
    {
        if (tok[0] == ' ')
        {
            const long long ext = extent(tok);
            // Spaces that reach the edge end the row and are dropped, so the next row doesn't
            // begin with them.
            if (x + ext < W)
            {
                cur += tok;
                x += ext;
            }
            else
            {
                rows.push_back(cur);
                cur.clear();
                x = 0;
            }
        }
        else if (tok[0] == '\r')
        {
            rows.push_back(cur);
            // The first break ends the current row; each further one adds an empty row. Three
            // breaks are 6 characters and give two empty rows.
            for (size_t i = 1; i < tok.size() / 2; ++i)
                rows.emplace_back();
            cur.clear();
            x = 0;
        }
        else
        {
            const long long ext = extent(tok);
            // A word as wide as the row or wider gets a row of its own and isn't split, so that
            // row can be wider than W.
            if (ext >= W)
            {
                if (!cur.empty())
                    rows.push_back(cur);
                rows.push_back(tok);
                cur.clear();
                x = 0;
            }
            else
            {
                x += ext;
                // x is the sum of the token widths. With W 100 and x at 70, a word 40 wide makes
                // 110, so the row is closed and the word opens the next one with x at 40.
                if (x < W)
                    cur += tok;
                else
                {
                    if (!cur.empty())
                        rows.push_back(cur);
                    cur = tok;
                    x = ext;
                }
            }
        }
    }
    if (!cur.empty())
        rows.push_back(cur);

    const long long n = GetNumLines(s, e);
    const long long r = static_cast<long long>(rows.size());
    // Here r includes a last row that isn't full, so the half is rounded up: 6 lines and 3 rows
    // give top 2.
    const long long top = n > r ? (n - r + 1) / 2 : 0;
    const long long k = GetNumLines(s, pos) - 1;
    if (k >= top && k - top < r)
    {
        const std::string& row = rows[static_cast<size_t>(k - top)];
        strLine += CString(row.c_str(), static_cast<int>(row.size()));
    }
    return nID;
}
