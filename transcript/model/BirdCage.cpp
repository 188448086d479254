/*
 * Reads and writes a cage's id, layout count and text in that fixed order, and hands out
 * process-wide identity numbers.
 */
#include "model/BirdCage.h"

#include "model/RecordIO.h"

#include <atomic>

uint64_t CBirdCage::NewIdentity()
{
    // Starts at 1, so 0 is not handed out first. Relaxed order is enough: only uniqueness matters,
    // and no other data is published through the counter.
    static std::atomic<uint64_t> s_nNext{1};
    return s_nNext.fetch_add(1, std::memory_order_relaxed);
}

void CBirdCage::Serialize(IStream* pStream, int /*nVersion*/, int bStoring)
{
    if (bStoring)
    {
        CTessStreamWriter wr(pStream);
        wr.WriteInt32(m_nID);
        wr.WriteInt32(m_nLayoutCount);
        wr.WriteText(m_strText);
        return;
    }
    // Read whole before anything is taken; the boundaries are found from the text later.
    CTessStreamReader rd(pStream);
    const int32_t nID = rd.ReadInt32();
    const int32_t nLayoutCount = rd.ReadInt32();
    CString strText = rd.ReadText();
    m_nID = nID;
    m_nLayoutCount = nLayoutCount;
    m_strText = strText;
    m_Start = CDocPosition(-1, -1, -1);
    m_End = CDocPosition(-1, -1, -1);
}
