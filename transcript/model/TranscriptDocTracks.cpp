// The steno and raw-steno tracks: access, editing, copy and paste of runs, the cross-references
// between the two tracks, outline searches and time stamps.
#include "model/TranscriptDoc.h"

#include "afx/sync.h"

#include <algorithm>

namespace {

// How far the text alignment of a missing raw-steno reference looks for a neighbour with one.
constexpr int kAlignWalkLimit = 51;

// Maintains two arrays of strokes, steno and raw steno, that point at each other: a steno record
// holds a raw reference and a raw record holds a steno link, both plain indices. Inserting or
// deleting in one track therefore means renumbering the other, and the run methods also shift
// media-sync times so that the track stays continuous. A reference of -1 is unset;
// GetRawStrokeRefs derives a range from the neighbours without storing it, while
// GetRawStrokeNumByStrokeNum aligns the strokes by text and stores what it finds. Copied runs are
// made relative to their start, and the inserts add the new place back.
void CheckIndex(const CTranscriptDoc::CTranInfoArray& track, int n)
{
    if (n < 0 || n >= track.GetSize())
        AfxThrowInvalidArgException();
}

bool Matches(const CTranscriptDoc::CTranInfoArray& track, int at, const CSteno& steno)
{
    const int len = steno.GetStrokeCount();
    // A run that would pass the end of the track is no match, which is why the backward search
    // needs no length limit of its own.
    if (at < 0 || at + len > track.GetSize())
        return false;
    for (int i = 0; i < len; ++i)
        if (track[at + i].GetStroke().GetUINT() != steno[i].GetUINT())
            return false;
    return true;
}

// The outline search shared by both tracks: from start + 1 upward or start - 1 downward.
int FindInTrack(const CTranscriptDoc::CTranInfoArray& track, int nStart, const CSteno& steno, int bForward)
{
    if (steno.IsEmpty())
        return -1;
    const int size = static_cast<int>(track.GetSize());
    if (bForward == 1)
    {
        // The start itself is not tested, so passing the last hit finds the next one, and -1
        // searches from the first record.
        for (int i = std::max(nStart + 1, 0); i + steno.GetStrokeCount() <= size; ++i)
            if (Matches(track, i, steno))
                return i;
    }
    else
    {
        for (int i = std::min(nStart - 1, size - 1); i >= 0; --i)
            if (Matches(track, i, steno))
                return i;
    }
    return -1;
}

int FindPartialInTrack(const CTranscriptDoc::CTranInfoArray& track, int nStart, const CSteno& steno, int bForward)
{
    if (steno.IsEmpty())
        return -1;
    // Just the first stroke of the outline is used; any further strokes have no effect on a
    // partial search.
    const CStroke keys = steno[0];
    const int size = static_cast<int>(track.GetSize());
    if (bForward == 1)
    {
        for (int i = std::max(nStart + 1, 0); i < size; ++i)
            if (track[i].GetStroke().ContainsPartial(keys))
                return i;
    }
    else
    {
        for (int i = std::min(nStart - 1, size - 1); i >= 0; --i)
            if (track[i].GetStroke().ContainsPartial(keys))
                return i;
    }
    return -1;
}

// Media-sync times of a copied run, made relative to its first record.
void Rebase(CTranscriptDoc::CTranInfoArray& run)
{
    if (run.IsEmpty())
        return;
    // The base is copied before the loop, which sets the first record's own time to 0. Times 500,
    // 520 and 560 become 0, 20 and 60.
    const CTime32 base = run[0].GetMediaSyncTimeStamp();
    for (CDocTranInfo& rec : run)
        rec.SetMediaSyncTimeStamp(CTime32(rec.GetMediaSyncTimeStamp() - base));
}

}  // namespace

// --- Plain access -------------------------------------------------------------------------------

CDocTranInfo CTranscriptDoc::GetTranInfo(int n)
{
    CheckIndex(m_StenoInfo, n);
    return m_StenoInfo[n];
}

CDocTranInfo CTranscriptDoc::GetRawTranInfo(int n)
{
    CheckIndex(m_RawStenoInfo, n);
    return m_RawStenoInfo[n];
}

void CTranscriptDoc::SetRawTranInfo(int n, CDocTranInfo& info)
{
    CheckIndex(m_RawStenoInfo, n);
    m_RawStenoInfo[n] = info;
}

CStroke CTranscriptDoc::GetStroke(int n)
{
    // An index out of range gives an empty stroke, unlike GetTranInfo, which throws.
    return n >= 0 && n < GetNumStrokes() ? m_StenoInfo[n].GetStroke() : CStroke();
}

CStroke CTranscriptDoc::GetRawStroke(int n)
{
    return n >= 0 && n < GetNumRawStrokes() ? m_RawStenoInfo[n].GetStroke() : CStroke();
}

CTranFlags CTranscriptDoc::GetTranFlags(int n)
{
    return n >= 0 && n < GetNumStrokes() ? m_StenoInfo[n].GetTranFlags() : CTranFlags(0);
}

void CTranscriptDoc::SetTranFlags(int n, CTranFlags flags)
{
    CheckIndex(m_StenoInfo, n);
    m_StenoInfo[n].SetTranFlags(flags);
}

CDocTranInfo::STROKESTATE CTranscriptDoc::GetRawStenoState(int n)
{
    CheckIndex(m_RawStenoInfo, n);
    return m_RawStenoInfo[n].GetState();
}

void CTranscriptDoc::SetRawStenoState(int n, CDocTranInfo::STROKESTATE state)
{
    CheckIndex(m_RawStenoInfo, n);
    m_RawStenoInfo[n].SetState(state);
}

CDocTranInfo::STROKESOURCE CTranscriptDoc::GetRawStenoSource(int n)
{
    CheckIndex(m_RawStenoInfo, n);
    return m_RawStenoInfo[n].GetSource();
}

void CTranscriptDoc::SetRawStenoSource(int n, CDocTranInfo::STROKESOURCE source)
{
    CheckIndex(m_RawStenoInfo, n);
    m_RawStenoInfo[n].SetSource(source);
}

CDocTranInfo::HIGHLIGHTSTATE CTranscriptDoc::GetRawStenoHighlighted(int n)
{
    CheckIndex(m_RawStenoInfo, n);
    return m_RawStenoInfo[n].GetHighlighted();
}

void CTranscriptDoc::SetRawStenoHighlighted(int n, CDocTranInfo::HIGHLIGHTSTATE highlight)
{
    CheckIndex(m_RawStenoInfo, n);
    m_RawStenoInfo[n].SetHighlighted(highlight);
}

CTime32 CTranscriptDoc::GetPrintStrokeTime(int n)
{
    return n >= 0 && n < GetNumStrokes() ? m_StenoInfo[n].GetStrokeTimeStamp() : CTime32(0);
}

CTime32 CTranscriptDoc::GetPrintRawStrokeTime(int n)
{
    return n >= 0 && n < GetNumRawStrokes() ? m_RawStenoInfo[n].GetStrokeTimeStamp() : CTime32(0);
}

CTime32 CTranscriptDoc::GetStartTime()
{
    // An empty track has no first stroke to ask, so the current tick count stands in for the
    // start.
    return m_StenoInfo.IsEmpty() ? CTime32::GetTickCount() : m_StenoInfo[0].GetStrokeTimeStamp();
}

CSteno CTranscriptDoc::GetSteno(int nFirst, int nCount)
{
    CSteno steno;
    const int size = GetNumStrokes();
    if (nFirst < 0)
        return steno;
    // A count of -1 means up to the first empty stroke or the end of the track, whichever comes
    // first.
    if (nCount == -1)
    {
        for (int i = nFirst; i < size; ++i)
        {
            const CStroke stroke = m_StenoInfo[i].GetStroke();
            if (stroke.IsEmpty())
                break;
            steno.Append(stroke);
        }
        return steno;
    }
    // A run that does not fit gives nothing rather than a shortened outline: with 10 strokes, 3
    // from index 8 fail because 8 is more than 7. Subtracting from the size avoids an overflow of
    // nFirst + nCount.
    if (nCount < 1 || nFirst > size - nCount)
        return steno;
    for (int i = 0; i < nCount; ++i)
        steno.Append(m_StenoInfo[nFirst + i].GetStroke());
    return steno;
}

CSteno CTranscriptDoc::GetUnlinkedSteno()
{
    CSteno steno;
    // The link position can fall below zero when DeleteStroke subtracts what it removed, so it is
    // raised to 0 before use as an index.
    for (int i = std::max(m_nLastStenoLinkPos, 0); i < GetNumStrokes(); ++i)
        steno.Append(m_StenoInfo[i].GetStroke());
    return steno;
}

// --- Editing ------------------------------------------------------------------------------------

void CTranscriptDoc::InsertStroke(int n, CStroke stroke)
{
    // The lock is held until the method returns or throws, since its destructor releases it.
    CSingleLock lock(&m_DocLock, TRUE);
    if (n < 0 || n > GetNumStrokes())
        AfxThrowInvalidArgException();
    m_StenoInfo.InsertAt(n, CDocTranInfo(stroke, CTranFlags(0)));
}

void CTranscriptDoc::InsertRawSteno(int n, CDocTranInfo& info)
{
    if (n < 0 || n > GetNumRawStrokes())
        AfxThrowInvalidArgException();
    // Raw references in the steno track are not renumbered here; AdjustRawStenoRefs does that.
    m_RawStenoInfo.InsertAt(n, info);
}

void CTranscriptDoc::DeleteStroke(int n, int nCount)
{
    if (n < 0 || n > GetNumStrokes())
        AfxThrowInvalidArgException();
    // A count of -1 deletes to the end, which leaves n as the end of the track and the place for
    // the next link.
    if (nCount == -1)
    {
        m_StenoInfo.RemoveAt(n, GetNumStrokes() - n);
        m_nLastStenoLinkPos = n;
        return;
    }
    const int removed = std::clamp(nCount, 0, GetNumStrokes() - n);
    m_StenoInfo.RemoveAt(n, removed);
    // When the removed strokes lie before the link position, this keeps it on the same stroke: 12
    // less 3 removed gives 9.
    m_nLastStenoLinkPos -= removed;
}

void CTranscriptDoc::DeleteRawStroke(int n, int nCount)
{
    if (n < 0 || n > GetNumRawStrokes())
        AfxThrowInvalidArgException();
    const int rest = GetNumRawStrokes() - n;
    m_RawStenoInfo.RemoveAt(n, nCount == -1 ? rest : std::clamp(nCount, 0, rest));
}

void CTranscriptDoc::DeleteAllTranInfo()
{
    SetModifiedFlag();
    m_StenoInfo.RemoveAll();
    m_RawStenoInfo.RemoveAll();
    // With no strokes left, the next link starts at the first stroke appended.
    m_nLastStenoLinkPos = 0;
    DeleteAllCommands('S');
}

void CTranscriptDoc::AdjustRawStenoRefs(int nFrom, int nDelta)
{
    for (CDocTranInfo& rec : m_StenoInfo)
        if (rec.GetRawStenoRef() >= nFrom)
            rec.SetRawStenoRef(rec.GetRawStenoRef() + nDelta);
}

void CTranscriptDoc::UndeleteMatchingRawStroke(int n)
{
    // This lookup can store a newly derived reference in the steno record, so the call may change
    // more than the raw state.
    const int raw = GetRawStrokeNumByStrokeNum(n);
    if (raw >= 0 && raw < GetNumRawStrokes() && m_RawStenoInfo[raw].GetState() == CDocTranInfo::StateTakenBack)
        m_RawStenoInfo[raw].SetState(CDocTranInfo::StateTranslated);
}

// --- Copy, delete and paste of runs ---------------------------------------------------------------

CTimeSpan32 CTranscriptDoc::CopyTranInfo(int nFirst, int nCount, CTranInfoArray& out)
{
    // The output is emptied before the checks, so a call that throws or copies nothing does not
    // leave an earlier run in it.
    out.RemoveAll();
    CheckIndex(m_StenoInfo, nFirst);
    if (nCount < 1)
        return CTimeSpan32(0);
    if (nFirst > GetNumStrokes() - nCount)
        AfxThrowInvalidArgException();
    out.SetSize(nCount);
    for (int i = 0; i < nCount; ++i)
        out[i] = m_StenoInfo[nFirst + i];
    Rebase(out);
    // After the rebase the first time is 0, so this is the time from the first to the last record,
    // without the gap that follows the run.
    return out[nCount - 1].GetMediaSyncTimeStamp() - out[0].GetMediaSyncTimeStamp();
}

CTimeSpan32 CTranscriptDoc::CopyTranInfoAndRawSteno(int nFirst, int nCount, CTranInfoArray& stenoOut,
                                                    CTranInfoArray& rawOut)
{
    rawOut.RemoveAll();
    int f0 = -1, l0 = -1, f1 = -1, l1 = -1;
    // The raw run goes from the first raw record of the first stroke to the last one of the last
    // stroke. Both ends must resolve, and the order is tested because a last can lie below its
    // first.
    const bool bRaw = nCount >= 1 && GetRawStrokeRefs(nFirst, f0, l0) && GetRawStrokeRefs(nFirst + nCount - 1, f1, l1) &&
                      !m_RawStenoInfo.IsEmpty() && l1 >= f0;
    const int rFirst = bRaw ? f0 : 0;
    const CTimeSpan32 span = CopyTranInfo(nFirst, nCount, stenoOut);
    if (bRaw)
    {
        rawOut.SetSize(l1 - f0 + 1);
        for (int i = f0; i <= l1; ++i)
            rawOut[i - f0] = m_RawStenoInfo[i];
        Rebase(rawOut);
    }
    for (int i = 0; i < stenoOut.GetSize(); ++i)
    {
        CDocTranInfo& rec = stenoOut[i];
        if (!bRaw)
        {
            rec.SetRawStenoRef(0);
            continue;
        }
        // References become relative to the copied raw run: with a run starting at 40, a reference
        // of 43 becomes 3.
        const int ref = rec.GetRawStenoRef() - rFirst;
        rec.SetRawStenoRef(ref);
        // The link back is written to the copy and not to the document. When several strokes share
        // a raw record, the last of them wins.
        if (ref >= 0 && ref < rawOut.GetSize())
            rawOut[ref].SetStenoLink(i);
    }
    return span;
}

CTimeSpan32 CTranscriptDoc::DeleteTranInfo(int nFirst, int nCount)
{
    CheckIndex(m_StenoInfo, nFirst);
    if (nCount < 0 || nFirst > GetNumStrokes() - nCount)
        AfxThrowInvalidArgException();
    const int end = nFirst + nCount;
    // The times have to be read before RemoveAt takes the records away.
    const CTime32 from = m_StenoInfo[nFirst].GetMediaSyncTimeStamp();
    // A run that ends at the last record has no record after it: its span is its own duration.
    const CTimeSpan32 span = end < GetNumStrokes() ? m_StenoInfo[end].GetMediaSyncTimeStamp() - from
                             : nCount > 0        ? m_StenoInfo[end - 1].GetMediaSyncTimeStamp() - from
                                                 : CTimeSpan32(0);
    m_StenoInfo.RemoveAt(nFirst, nCount);
    // Later records move back to close the gap. With times 100, 200, 300 and 400, deleting the
    // middle two gives a span of 200, and the last record ends up at 200.
    for (int i = nFirst; i < GetNumStrokes(); ++i)
        m_StenoInfo[i].SetMediaSyncTimeStamp(m_StenoInfo[i].GetMediaSyncTimeStamp() - span);
    return span;
}

CTimeSpan32 CTranscriptDoc::DeleteTranInfoAndRawSteno(int nFirst, int nCount)
{
    // DeleteTranInfo checks the range as well, but the raw track is changed before it runs, so a
    // bad range has to throw here.
    CheckIndex(m_StenoInfo, nFirst);
    if (nCount < 0 || nFirst > GetNumStrokes() - nCount)
        AfxThrowInvalidArgException();
    const int end = nFirst + nCount;
    int r0 = -1, l0 = -1, r1 = -1, l1 = -1;
    int removed = 0;
    // The raw range is worked out while both tracks are still whole, because the lookup depends on
    // the references about to go.
    if (GetRawStrokeRefs(nFirst, r0, l0))
    {
        bool bFound = true;
        // The raw strokes to delete end just before the first raw record of the stroke after the
        // run.
        if (end < GetNumStrokes())
            bFound = GetRawStrokeRefs(end, r1, l1) != 0;
        else
            r1 = GetNumRawStrokes();  // the run reaches the end: its raw strokes run to the end too
        // If the ends do not resolve or leave nothing between them, the raw track stays as it is
        // and the steno run alone is deleted.
        if (bFound && r1 > r0)
        {
            const CTimeSpan32 rawSpan = r1 < GetNumRawStrokes()
                                            ? m_RawStenoInfo[r1].GetMediaSyncTimeStamp() -
                                                  m_RawStenoInfo[r0].GetMediaSyncTimeStamp()
                                            : CTimeSpan32(0);
            removed = r1 - r0;
            m_RawStenoInfo.RemoveAt(r0, removed);
            for (int i = r0; i < GetNumRawStrokes(); ++i)
                m_RawStenoInfo[i].SetMediaSyncTimeStamp(m_RawStenoInfo[i].GetMediaSyncTimeStamp() - rawSpan);
            // Links to strokes after the run drop by its length: with 3 strokes deleted from 5 on,
            // a link to 9 becomes 6.
            for (CDocTranInfo& rec : m_RawStenoInfo)
                if (rec.GetStenoLink() >= end)
                    rec.SetStenoLink(rec.GetStenoLink() - nCount);
        }
    }
    const CTimeSpan32 span = DeleteTranInfo(nFirst, nCount);
    // After the deletion nFirst is the first stroke behind the run. References from there on drop
    // by the number of raw records removed.
    if (removed > 0)
        for (int i = nFirst; i < GetNumStrokes(); ++i)
            m_StenoInfo[i].SetRawStenoRef(m_StenoInfo[i].GetRawStenoRef() - removed);
    return span;
}

void CTranscriptDoc::InsertTranInfo(CTime32 at, CTranInfoArray& steno)
{
    if (steno.IsEmpty())
        return;
    int e = 0;
    CTime32 base = at;
    const int size = GetNumStrokes();
    if (size > 0)
    {
        int i = 0;
        // This stops at the first record whose time is at or after the wanted one.
        while (i < size && m_StenoInfo[i].GetMediaSyncTimeStamp() < at)
            ++i;
        // A time past the end, or equal to that of the last record, appends the run; otherwise it
        // goes before record i.
        if (i == size || (i == size - 1 && m_StenoInfo[i].GetMediaSyncTimeStamp() == at))
        {
            e = size;
            base = m_StenoInfo[size - 1].GetMediaSyncTimeStamp();
        }
        else
        {
            e = i;
            // The new times count from the record found and not from the time asked for, which
            // serves as the base for an empty track alone.
            base = m_StenoInfo[i].GetMediaSyncTimeStamp();
        }
    }
    for (int k = 0; k < steno.GetSize(); ++k)
    {
        CDocTranInfo rec = steno[k];
        rec.SetMediaSyncTimeStamp(rec.GetMediaSyncTimeStamp() + base.GetTime());
        m_StenoInfo.InsertAt(e + k, rec);
    }
    // Later records move on by the relative time of the last pasted one. Pasting times 0, 20 and
    // 60 before a record at 500 gives 500, 520 and 560, and that record moves to 560.
    const LONG shift = steno[steno.GetSize() - 1].GetMediaSyncTimeStamp().GetTime();
    for (int i = e + static_cast<int>(steno.GetSize()); i < GetNumStrokes(); ++i)
        m_StenoInfo[i].SetMediaSyncTimeStamp(m_StenoInfo[i].GetMediaSyncTimeStamp() + shift);
}

void CTranscriptDoc::InsertTranInfoAndRawSteno(CTime32 at, CTranInfoArray& steno, CTranInfoArray& raw)
{
    if (steno.IsEmpty() && raw.IsEmpty())
        return;
    const int size = GetNumStrokes();
    int e = 0;
    CTime32 base = at;
    if (size > 0)
    {
        int i = 0;
        // Records with exactly this time are passed over here, so the run goes after them, while
        // InsertTranInfo would go before the first of them.
        while (i < size && m_StenoInfo[i].GetMediaSyncTimeStamp() <= at)
            ++i;
        e = i;
        base = m_StenoInfo[i < size ? i : size - 1].GetMediaSyncTimeStamp();
    }

    // Where the raw strokes go.
    bool bPlaced = true;
    // With no stroke after the insertion point, the raw strokes are appended, and their times
    // continue from the last raw record.
    int rawAt = GetNumRawStrokes();
    CTime32 rawBase(GetNumRawStrokes() > 0 ? m_RawStenoInfo[GetNumRawStrokes() - 1].GetMediaSyncTimeStamp() : CTime32(0));
    if (e < size)
    {
        int first = -1, last = -1;
        // The raw place comes from the stroke that will follow the run, and is looked up before
        // anything is inserted.
        if (GetRawStrokeRefs(e, first, last))
        {
            rawAt = last;
            rawBase = m_RawStenoInfo[last].GetMediaSyncTimeStamp();
        }
        else
            bPlaced = false;
    }
    // If that stroke has no raw range, the raw strokes are not pasted at all and the steno strokes
    // go in alone.
    const int nRaw = bPlaced ? static_cast<int>(raw.GetSize()) : 0;
    const int nSteno = static_cast<int>(steno.GetSize());
    if (nRaw > 0)
    {
        for (int k = 0; k < nRaw; ++k)
        {
            CDocTranInfo rec = raw[k];
            rec.SetMediaSyncTimeStamp(rec.GetMediaSyncTimeStamp() + rawBase.GetTime());
            rec.SetSource(CDocTranInfo::SourcePasted);
            // A record in StateKeep holds on to that state; the others are marked as pasted.
            if (rec.GetState() != CDocTranInfo::StateKeep)
                rec.SetState(CDocTranInfo::StatePasted);
            // Links in the pasted run count from its own first stroke, so the insertion point is
            // added; negative links mean none and stay.
            if (rec.GetStenoLink() >= 0)
                rec.SetStenoLink(rec.GetStenoLink() + e);
            m_RawStenoInfo.InsertAt(rawAt + k, rec);
        }
        const LONG shift = raw[nRaw - 1].GetMediaSyncTimeStamp().GetTime();
        for (int i = rawAt + nRaw; i < GetNumRawStrokes(); ++i)
        {
            CDocTranInfo& rec = m_RawStenoInfo[i];
            rec.SetMediaSyncTimeStamp(rec.GetMediaSyncTimeStamp() + shift);
            // Raw records behind the pasted ones point at strokes that are about to move up by
            // nSteno.
            if (rec.GetStenoLink() >= 0)
                rec.SetStenoLink(rec.GetStenoLink() + nSteno);
        }
    }
    for (int k = 0; k < nSteno; ++k)
    {
        CDocTranInfo rec = steno[k];
        rec.SetMediaSyncTimeStamp(rec.GetMediaSyncTimeStamp() + base.GetTime());
        // Without raw strokes of its own a pasted record's reference is derived again when asked for.
        rec.SetRawStenoRef(nRaw > 0 ? rec.GetRawStenoRef() + rawAt : -1);
        m_StenoInfo.InsertAt(e + k, rec);
    }
    // The steno run may be empty when raw strokes alone are pasted, so its last record cannot be
    // read without this test.
    const LONG shift = nSteno > 0 ? steno[nSteno - 1].GetMediaSyncTimeStamp().GetTime() : 0;
    for (int i = e + nSteno; i < GetNumStrokes(); ++i)
    {
        CDocTranInfo& rec = m_StenoInfo[i];
        rec.SetMediaSyncTimeStamp(rec.GetMediaSyncTimeStamp() + shift);
        // Later references move past the pasted raw records, or are unset when no raw place was
        // found, so that they are derived anew.
        rec.SetRawStenoRef(bPlaced ? rec.GetRawStenoRef() + nRaw : -1);
    }
}

// --- Cross-references ------------------------------------------------------------------------------

namespace {

// The first raw record of steno record n by the walk back, with a reference below -1 read as one
// raw record after the previous stroke's first; -1 when there is none. Never below -1.
int FirstRawOf(const CTranscriptDoc::CTranInfoArray& steno, int n)
{
    int add = 0;
    for (int k = n;;)
    {
        int p = k;
        while (p >= 0 && steno[p].GetRawStenoRef() == -1)
            --p;
        if (p < 0)
            return -1 + add;
        // Take references 7, -5 and -1 and n = 2. The walk stops at -5, adds 2 for records 1 and
        // 2, goes on from record 0, finds 7 and returns 9.
        const int ref = steno[p].GetRawStenoRef();
        if (ref >= 0)
            return ref + add;
        // Every record from p to k takes its first from the record before it.
        add += k - p + 1;
        k = p - 1;
    }
}

// The last raw record of steno record n: the record before the next reference, else its first.
int LastRawOf(const CTranscriptDoc::CTranInfoArray& steno, int n)
{
    const int size = static_cast<int>(steno.GetSize());
    int add = 0;
    for (int k = n;;)
    {
        if (k < 0)
            return -1 + add;
        int q = k + 1;
        while (q < size && steno[q].GetRawStenoRef() == -1)
            ++q;
        int j = k;
        while (j >= 0 && steno[j].GetRawStenoRef() == -1)
            --j;
        // With references 4, -1 and 9, records 0 and 1 both end at 8 and record 2 ends at its own
        // 9. Two neighbours that both refer to 4 give the first of them a last of 3, below its
        // first.
        const int last = q < size ? steno[q].GetRawStenoRef() - 1 : (j >= 0 ? steno[j].GetRawStenoRef() : -1);
        if (last >= -1)
            return last + add;
        // Records j .. k all meet the same next reference (or the same end of the track).
        const int lo = std::max(j, 0);
        add += k - lo + 1;
        // k falls in each round, so the loop ends at the latest when it passes the start of the
        // track.
        k = lo - 1;
    }
}

}  // namespace

int CTranscriptDoc::GetRawStrokeRefs(int n, int& nFirst, int& nLast)
{
    nFirst = -1;
    nLast = -1;
    if (n < 0 || n >= GetNumStrokes())
        return 0;
    nFirst = FirstRawOf(m_StenoInfo, n);
    nLast = LastRawOf(m_StenoInfo, n);
    const int raws = GetNumRawStrokes();
    // Both outputs are filled even when 0 is returned. GetStenoByRawSteno relies on that and tests
    // the outputs instead of the result.
    return nFirst != -1 && nLast != -1 && nFirst < raws && nLast < raws ? 1 : 0;
}

int CTranscriptDoc::GetRawStrokeNumByStrokeNum(int n)
{
    const int size = GetNumStrokes();
    if (n < 0 || n >= size)
        return -1;
    // A stored reference is returned as it is, so the alignment below is not repeated for a record
    // that has one.
    if (m_StenoInfo[n].GetRawStenoRef() != -1)
        return m_StenoInfo[n].GetRawStenoRef();

    int p = n - 1;
    for (int looked = 1; p >= 0; --p, ++looked)
    {
        if (m_StenoInfo[p].GetRawStenoRef() != -1)
            break;
        // After 51 neighbours without a reference on one side the lookup gives up and stores
        // nothing, which bounds the work of a call.
        if (looked == kAlignWalkLimit)
            return -1;
    }
    int q = n + 1;
    for (int looked = 1; q < size; ++q, ++looked)
    {
        if (m_StenoInfo[q].GetRawStenoRef() != -1)
            break;
        if (looked == kAlignWalkLimit)
            return -1;
    }
    // Where the track ends before a neighbour is found, the first or last raw index takes its
    // place.
    const int prev = p >= 0 ? m_StenoInfo[p].GetRawStenoRef() : 0;
    const int next = q < size ? m_StenoInfo[q].GetRawStenoRef() : GetNumRawStrokes() - 1;
    // With no raw record strictly between the neighbours there is nothing to align: 7 and 8 give
    // 8, while 7 and 9 leave raw record 8 to compare.
    if (next - prev < 2)
    {
        m_StenoInfo[n].SetRawStenoRef(next);
        return next;
    }

    const short layout = static_cast<short>(m_nStenoKeyboardLayout);
    CArray<StringPos, const StringPos&> raws;
    // The raw index is kept beside the text because entries are removed from the list below and
    // places in it shift.
    for (int i = std::max(prev + 1, 0); i <= next - 1 && i < GetNumRawStrokes(); ++i)
        raws.Add(StringPos{m_RawStenoInfo[i].GetStroke().GetStrSpaced(layout), i});
    CArray<StringPos, const StringPos&> stenos;
    for (int i = std::max(p + 1, 0); i < std::min(q, size); ++i)
        stenos.Add(StringPos{m_StenoInfo[i].GetStroke().GetStrSpaced(layout), i});

    // Each asterisk takes itself and the stroke before it away.
    CStroke asterisk;
    asterisk.SetAsterisk(1);
    const CString strAsterisk = asterisk.GetStrSpaced(layout);
    int pending = 0;
    // Going from the end lets asterisks add up before the strokes they cancel. For A, B, *, *, C
    // the two asterisks take B and then A, and C remains.
    for (int i = static_cast<int>(raws.GetSize()) - 1; i >= 0; --i)
    {
        if (raws[i].strText == strAsterisk)
        {
            raws.RemoveAt(i);
            ++pending;
        }
        else if (pending > 0)
        {
            raws.RemoveAt(i);
            --pending;
        }
    }
    if (raws.IsEmpty())
    {
        m_StenoInfo[n].SetRawStenoRef(next);
        return next;
    }

    int target = n;
    for (int s = 0; s < stenos.GetSize();)
    {
        int match = -1;
        for (int r = 0; r < raws.GetSize(); ++r)
            if (raws[r].strText == stenos[s].strText)
            {
                match = r;
                break;
            }
        if (match >= 0)
        {
            // An earlier stroke that matches uses up its raw stroke, so a repeated outline pairs
            // with the next copy. Removing both shifts the lists, hence the restart from 0.
            if (stenos[s].nIndex != target)
            {
                stenos.RemoveAt(s);
                raws.RemoveAt(match);
                s = 0;
                continue;
            }
            const int rawIndex = raws[match].nIndex;
            m_StenoInfo[target].SetRawStenoRef(rawIndex);
            return rawIndex;
        }
        // A target without an equal raw stroke passes its role to the next record, so the number
        // returned may be that record's match, stored there and not on n.
        if (stenos[s].nIndex == target)
            ++target;
        ++s;
    }
    if (target < size)
        m_StenoInfo[target].SetRawStenoRef(next);
    return next;
}

int CTranscriptDoc::GetStrokeNumByRawStrokeNum(int nRaw)
{
    if (nRaw < 0 || nRaw >= GetNumRawStrokes())
        return -1;
    if (m_RawStenoInfo[nRaw].GetStenoLink() >= 0)
        return m_RawStenoInfo[nRaw].GetStenoLink();
    // Raw numbers are followed down from the end until one is not above nRaw. These lookups can
    // store references on the way.
    int n = std::min(GetNumStrokes() - 1, nRaw);
    while (n >= 0 && GetRawStrokeNumByStrokeNum(n) > nRaw)
        --n;
    if (n < 0)
        return 0;
    // A raw stroke between two references belongs to the later stroke: with references 0, 3 and 6,
    // raw 4 gives stroke 2 and raw 3 gives stroke 1. Past the last reference the result can equal
    // the number of strokes.
    return GetRawStrokeNumByStrokeNum(n) < nRaw ? n + 1 : n;
}

int CTranscriptDoc::GetStenoByRawSteno(int nRaw)
{
    if (m_StenoInfo.IsEmpty())
        return 0;
    int n = nRaw;
    int first = -1, last = -1;
    GetRawStrokeRefs(n, first, last);
    // nRaw is a first guess for the stroke; when it has no range, the search begins at the last
    // stroke.
    if (first == -1 || last == -1)
    {
        n = GetNumStrokes() - 1;
        GetRawStrokeRefs(n, first, last);
    }
    if (nRaw >= first)
        return n;
    while (n > 0)
    {
        --n;
        GetRawStrokeRefs(n, first, last);
        // The stroke whose range starts at or before nRaw is taken, so with first records 0, 3 and
        // 6 raw 4 gives stroke 1, where GetStrokeNumByRawStrokeNum gives 2.
        if (first <= nRaw)
            break;
    }
    return n;
}

// --- Searches ---------------------------------------------------------------------------------------

int CTranscriptDoc::FindSteno(int nStart, CSteno steno, int bForward)
{
    return FindInTrack(m_StenoInfo, nStart, steno, bForward);
}

int CTranscriptDoc::FindRawSteno(int nStart, CSteno steno, int bForward, int bRawIndices)
{
    // With bRawIndices set, the start and the result are both raw indices; otherwise both are
    // steno indices and the hit is converted back.
    if (bRawIndices)
        return FindInTrack(m_RawStenoInfo, nStart, steno, bForward);
    int first = -1, last = -1;
    if (!GetRawStrokeRefs(bForward == 1 ? nStart + 1 : nStart - 1, first, last))
        return -1;
    // The search starts at that raw record itself.
    const int found = FindInTrack(m_RawStenoInfo, bForward == 1 ? first - 1 : first + 1, steno, bForward);
    return found < 0 ? -1 : GetStenoByRawSteno(found);
}

int CTranscriptDoc::FindPartial(int nStart, CSteno steno, int bForward)
{
    return FindPartialInTrack(m_StenoInfo, nStart, steno, bForward);
}

int CTranscriptDoc::FindRawPartial(int nStart, CSteno steno, int bForward)
{
    return FindPartialInTrack(m_RawStenoInfo, nStart, steno, bForward);
}

int CTranscriptDoc::IsStenoSame(int a, int b, CSteno steno)
{
    // The two ends may come in either order and both count: 7 and 5 need an outline of 3 strokes.
    const int lo = std::min(a, b), hi = std::max(a, b);
    if (lo < 0 || hi >= GetNumStrokes() || steno.GetStrokeCount() != hi - lo + 1)
        return 0;
    return Matches(m_StenoInfo, lo, steno) ? 1 : 0;
}

// --- Time stamps --------------------------------------------------------------------------------------

void CTranscriptDoc::SetStartTime(CTime32 start)
{
    const CTime32 first = m_StenoInfo.IsEmpty() ? CTime32::GetTickCount() : m_StenoInfo[0].GetStrokeTimeStamp();
    // The shift is one difference for both tracks, so their times keep their distances. With a
    // first stroke at 1000 and a start of 400, everything moves back by 600.
    const CTimeSpan32 span = first - start;
    for (CDocTranInfo& rec : m_StenoInfo)
        rec.SetStrokeTimeStamp(rec.GetStrokeTimeStamp() - span);
    for (CDocTranInfo& rec : m_RawStenoInfo)
        rec.SetStrokeTimeStamp(rec.GetStrokeTimeStamp() - span);
}

void CTranscriptDoc::AdjustTimestamps(int nFirst, CTimeSpan32 span, int nLast)
{
    // A last index out of range means through to the last stroke. A positive span makes times
    // earlier, and the raw track is not touched.
    if (nLast < 0 || nLast >= GetNumStrokes())
        nLast = GetNumStrokes() - 1;
    for (int i = std::max(nFirst, 0); i <= nLast; ++i)
        m_StenoInfo[i].SetStrokeTimeStamp(m_StenoInfo[i].GetStrokeTimeStamp() - span);
}

void CTranscriptDoc::SetTranscriptTimestamps(CTessPageProp& prop)
{
    // The time-stamp settings go to all page properties of the document, whichever pages use them;
    // their other settings stay.
    for (CTessPageProp& style : m_PageProps)
    {
        style.SetShowTimeStamp(prop.GetShowTimeStamp());
        style.SetTimeStampFontID(prop.GetTimeStampFontID());
        style.SetTimeStampFormat(prop.GetTimeStampFormat());
        style.SetTimeStampWhere(prop.GetTimeStampWhere());
        style.SetTimeStampXPos(prop.GetTimeStampXPos());
        style.SetTimeStampYPos(prop.GetTimeStampYPos());
        style.SetTimeStampLines(prop.GetTimeStampLines());
    }
}
