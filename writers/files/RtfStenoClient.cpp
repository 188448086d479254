/*
 * Turns the text events of an RTF parser into timed strokes. SetDest records the current
 * destination, and OutputText passes text to the steno, time or duration handler. Since a time or
 * duration may come on either side of its strokes, a handler leaves behind either a waiting value
 * or the index range of strokes that still lack one, and a later handler settles it.
 */
#include "files/RtfStenoClient.h"

#include "rtf/RtfControlWords.h"
#include "storage/RtfTranscriptClient.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

std::vector<RTFTransTblEntry> BuildTable()
{
    // The same rows as the transcript import, so that every other destination moves text away
    // from this reader exactly as it does there.
    CRtfTranscriptClient import(nullptr);
    const RTFTransTblEntry* rows = import.GetTransTbl();
    std::vector<RTFTransTblEntry> table(rows, rows + import.GetTransTblEntries());
    const RTFTransTblEntry cxe =
        RtfBuildTransTbl({{szRTFCW_cxe, 0, RTFKIND_DESTINATION, CRtfStenoClient::destDuration}}).front();
    // The rows are sorted by token id, so the new row goes in at its lower bound; simply appended,
    // it could break the order. A row already there for the same id is overwritten, not doubled.
    auto at = std::lower_bound(table.begin(), table.end(), cxe,
                               [](const RTFTransTblEntry& a, const RTFTransTblEntry& b) { return a.nTokenId < b.nTokenId; });
    if (at == table.end() || at->nTokenId != cxe.nTokenId)
        table.insert(at, cxe);
    else
        *at = cxe;
    return table;
}

std::vector<RTFTransTblEntry>& Table()
{
    // Built once, on first use, and not resized afterwards, so the pointer GetTransTbl hands out
    // stays valid.
    static std::vector<RTFTransTblEntry> table = BuildTable();
    return table;
}

// A decimal part as the C run time reads it, saturated to int.
int ReadPart(const char* begin)
{
    errno = 0;
    // strtol stops at the first character that is not part of the number, so a part needs no
    // terminator of its own: from "10:20" it reads 10. Text without a number gives 0.
    const long v = std::strtol(begin, nullptr, 10);
    return static_cast<int>(std::clamp<long>(v, INT_MIN, INT_MAX));
}

}  // namespace

CRtfStenoClient::CRtfStenoClient(CSteno* pSteno, short nLayout) : m_pSteno(pSteno), m_nLayout(nLayout)
{
}

CRtfStenoClient::~CRtfStenoClient() = default;

RTFTransTblEntry* CRtfStenoClient::GetTransTbl()
{
    return Table().data();
}

int CRtfStenoClient::GetTransTblEntries()
{
    return static_cast<int>(Table().size());
}

long CRtfStenoClient::PopState()
{
    // Once a group is popped, text is dropped until the next SetDest.
    m_nDest = 0;
    return 0;
}

long CRtfStenoClient::OutputText(const char* pszText, bool)
{
    if (!pszText || !m_pSteno)
        return 0;
    switch (m_nDest) {
    case destSteno: OnSteno(pszText); break;
    case destTime: OnTime(pszText); break;
    case destDuration: OnDuration(pszText); break;
    default: break;
    }
    return 0;
}

void CRtfStenoClient::SplitTime(const char* pszText, int& h, int& m, int& s, int& f)
{
    std::vector<const char*> parts{pszText};
    for (const char* p = pszText; *p; ++p)
        if (*p == ':')
            parts.push_back(p + 1);
    // The last part is taken as the frames: "5:10" sets 5 seconds and 10 frames and leaves minutes
    // and hours as they were. Parts before the last four are ignored.
    int* fields[4] = {&f, &s, &m, &h};
    for (size_t i = 0; i < 4 && i < parts.size(); ++i)
        *fields[i] = ReadPart(parts[parts.size() - 1 - i]);
}

void CRtfStenoClient::OnSteno(const char* pszText)
{
    CSteno added;
    added.SetRtf(CString(pszText), m_nLayout);
    const int base = m_pSteno->GetStrokeCount();
    const int n = added.GetStrokeCount();
    // A waiting time goes to all strokes of this group and is used up. Otherwise their range is
    // kept for a time group that follows, replacing any earlier range.
    if (m_timeWaiting.GetTime() != 0) {
        for (int i = 0; i < n; ++i)
            added[i].SetTimeStamp(m_timeWaiting);
        m_timeWaiting = CTime32(0);
        m_nTimeFirst = 0;
        m_nTimeCount = 0;
    } else {
        m_nTimeFirst = base;
        m_nTimeCount = n;
    }
    if (m_nDurationWaiting != 0) {
        for (int i = 0; i < n; ++i)
            added[i].SetElapsed(m_nDurationWaiting);
        m_nDurationWaiting = 0;
        m_nDurationFirst = 0;
        m_nDurationCount = 0;
    } else {
        m_nDurationFirst = base;
        m_nDurationCount = n;
    }
    m_pSteno->Append(added);
}

void CRtfStenoClient::OnTime(const char* pszText)
{
    SplitTime(pszText, m_nTimeHours, m_nTimeMinutes, m_nTimeSeconds, m_nTimeFrames);
    const CTime32 today = CTime32::GetTickCount();
    // The text holds no date, so today's is used; the frames do not enter the stamp.
    const CTime32 stamp(static_cast<unsigned long>(today.GetYear()), static_cast<unsigned long>(today.GetMonth()),
                        static_cast<unsigned long>(today.GetDay()), static_cast<unsigned long>(m_nTimeHours),
                        static_cast<unsigned long>(m_nTimeMinutes), static_cast<unsigned long>(m_nTimeSeconds), -1);
    const int count = m_pSteno->GetStrokeCount();
    if (m_nTimeCount > 0 && m_nTimeFirst < count) {
        const int end = std::min(count, m_nTimeFirst + m_nTimeCount);
        for (int i = m_nTimeFirst; i < end; ++i)
            (*m_pSteno)[i].SetTimeStamp(stamp);
        // With the range cleared, a second time group waits for the next strokes instead of
        // stamping these again.
        m_timeWaiting = CTime32(0);
        m_nTimeFirst = 0;
        m_nTimeCount = 0;
    } else {
        m_timeWaiting = stamp;
    }
}

void CRtfStenoClient::OnDuration(const char* pszText)
{
    SplitTime(pszText, m_nDurHours, m_nDurMinutes, m_nDurSeconds, m_nDurFrames);
    // Each frame counts as 33 ms: "0:0:1:10" gives 1000 + 330 = 1330. The sum is made in 64 bits
    // and then limited to the range of UINT, a negative one becoming 0.
    const long long ms = ((static_cast<long long>(m_nDurHours) * 60 + m_nDurMinutes) * 60 + m_nDurSeconds) * 1000LL +
                         static_cast<long long>(m_nDurFrames) * 33;
    const UINT duration = static_cast<UINT>(std::clamp<long long>(ms, 0, UINT_MAX));
    const int count = m_pSteno->GetStrokeCount();
    if (m_nDurationCount > 0 && m_nDurationFirst < count) {
        const int end = std::min(count, m_nDurationFirst + m_nDurationCount);
        for (int i = m_nDurationFirst; i < end; ++i)
            (*m_pSteno)[i].SetElapsed(duration);
        m_nDurationWaiting = 0;
        m_nDurationFirst = 0;
        m_nDurationCount = 0;
    } else {
        m_nDurationWaiting = duration;
    }
}
