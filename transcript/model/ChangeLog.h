// Change cells and change logs: how a document learns which of its pages changed without
// looking at every page.
//
// A group of lines (a page) owns a cell; each of its lines, once given the cell, writes the stamp
// of each of its changes there, and so does the group on a change to its list of lines, on a
// move and at its end. A document gives each of its pages' cells its log and the page's index:
// the first write to a cell after each reading of the log notes that index in the log. Reading
// the log (Take) then names every page changed since the last reading (and may name an index
// whose page has moved on: the reader checks that the page there still holds the cell it gave
// out, and looks at every page when it does not).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class CChangeLog
{
public:
    void Note(int nIndex)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_Indices.push_back(nIndex);
        m_nNoted.store(m_Indices.size(), std::memory_order_relaxed);
    }
    bool IsEmpty() const { return m_nNoted.load(std::memory_order_relaxed) == 0; }
    // The indices noted since the last reading; each cell notes again at its next write.
    std::vector<int> Take()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<int> out;
        out.swap(m_Indices);
        m_nNoted.store(0, std::memory_order_relaxed);
        m_nEpoch.fetch_add(1, std::memory_order_relaxed);
        return out;
    }
    uint64_t GetEpoch() const { return m_nEpoch.load(std::memory_order_relaxed); }

private:
    std::mutex m_mutex;
    std::vector<int> m_Indices;
    std::atomic<size_t> m_nNoted{0};
    std::atomic<uint64_t> m_nEpoch{1};
};

struct CChangeCell
{
    uint64_t nStamp = 0;  // of the last change written here
    std::shared_ptr<CChangeLog> pLog;
    int nIndex = -1;  // the page's index in the log's document when the log was given
    uint64_t nNotedEpoch = 0;

    // A change: its stamp, and the page's index noted.
    void Write(uint64_t nNewStamp)
    {
        nStamp = nNewStamp;
        NoteIndex();
    }
    // The page moved, unchanged: its index is noted for the document to look where it went.
    void NoteIndex()
    {
        if (!pLog)
            return;
        const uint64_t nEpoch = pLog->GetEpoch();
        if (nNotedEpoch != nEpoch)
        {
            nNotedEpoch = nEpoch;
            pLog->Note(nIndex);
        }
    }
};
