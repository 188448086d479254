// Test helpers for the stroke tracks: a document whose tracks a test fills directly.
#pragma once

#include "DocFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The stamp put on the stroke is what a record made from it later returns as its media-sync time,
// so the track helpers below pass their times through here.
inline CStroke Steno(const char* text, long stamp = 0)
{
    CStroke s(CString(text), 0);
    s.SetTimeStamp(CTime32(stamp));
    return s;
}

// The text of a link command in the LineText.h form.
inline std::string Link(char letter, int first, int count)
{
    // Packs the first stroke number into the low 24 bits and the count into the top eight. First 5
    // and count 2 give 0x02000005, printed as 33554437. The mask keeps a negative first number out
    // of the count, and from a count of 128 on the signed print is negative.
    const uint32_t p = (static_cast<uint32_t>(first) & 0xFFFFFFu) | (static_cast<uint32_t>(count) << 24);
    return std::string("[") + letter + std::to_string(static_cast<int32_t>(p)) + "]";
}

// Fills the tracks directly instead of through the append calls, so a test can also set up links
// that do not agree. The using declarations open members of the base class to the tests.
class CTrackDoc : public CFixtureDoc
{
public:
    using CTranscriptDoc::m_nLastStenoLinkPos;
    using CTranscriptDoc::m_RawStenoInfo;

    // One steno record per entry: its stroke, raw-steno ref and media-sync time.
    struct Rec
    {
        const char* steno;
        // In SetSteno this is the index of a raw record, in SetRaw the index of a steno record.
        int ref;
        long media = 0;
    };
    void SetSteno(const std::vector<Rec>& recs)
    {
        // Replaces the steno track only; the raw track keeps whatever links it had.
        m_StenoInfo.RemoveAll();
        for (const Rec& r : recs)
        {
            CDocTranInfo info(Steno(r.steno, r.media), CTranFlags(0));
            info.SetRawStenoRef(r.ref);
            m_StenoInfo.Add(info);
        }
    }
    void SetRaw(const std::vector<Rec>& recs)
    {
        m_RawStenoInfo.RemoveAll();
        for (const Rec& r : recs)
        {
            CDocTranInfo info(Steno(r.steno, r.media), CTranFlags(0));
            info.SetStenoLink(r.ref);
            m_RawStenoInfo.Add(info);
        }
    }
    // Steno record i made from raw record i, with media-sync times base, base + step, ...
    void SetMatchedTracks(const std::vector<const char*>& strokes, long base, long step)
    {
        m_StenoInfo.RemoveAll();
        m_RawStenoInfo.RemoveAll();
        for (size_t i = 0; i < strokes.size(); ++i)
        {
            CDocTranInfo s(Steno(strokes[i], base + step * static_cast<long>(i)), CTranFlags(0));
            s.SetRawStenoRef(static_cast<int>(i));
            m_StenoInfo.Add(s);
            // Copying the steno record gives the raw one the same stroke and time. Its raw
            // reference must then be cleared, since a raw record points the other way, through its
            // steno link.
            CDocTranInfo r = s;
            r.SetRawStenoRef(-1);
            r.SetStenoLink(static_cast<int>(i));
            r.SetState(CDocTranInfo::StateTranslated);
            m_RawStenoInfo.Add(r);
        }
    }
    std::vector<int> Refs() const
    {
        std::vector<int> out;
        for (const CDocTranInfo& r : m_StenoInfo)
            out.push_back(r.GetRawStenoRef());
        return out;
    }
    std::vector<long> Media() const
    {
        std::vector<long> out;
        for (const CDocTranInfo& r : m_StenoInfo)
            out.push_back(r.GetMediaSyncTimeStamp().GetTime());
        return out;
    }
    std::vector<long> RawMedia() const
    {
        std::vector<long> out;
        for (const CDocTranInfo& r : m_RawStenoInfo)
            out.push_back(r.GetMediaSyncTimeStamp().GetTime());
        return out;
    }
    std::string StenoText() const
    {
        // A space follows each stroke, the last one included, so expected strings need it too.
        std::string out;
        for (const CDocTranInfo& r : m_StenoInfo)
            out += std::string(r.GetStroke().GetStrCompressed(0).GetString()) + " ";
        return out;
    }
    // Every steno record's reference names a raw record with the same stroke that links back.
    ::testing::AssertionResult TracksAgree() const
    {
        // Walks the steno track only. Raw records that no steno record refers to, such as strokes
        // taken back, are not looked at.
        for (int i = 0; i < m_StenoInfo.GetSize(); ++i)
        {
            const int ref = m_StenoInfo[i].GetRawStenoRef();
            // The range test must come first, because the checks after it use the reference as an
            // index.
            if (ref < 0 || ref >= m_RawStenoInfo.GetSize())
                return ::testing::AssertionFailure() << "steno " << i << " refers to raw " << ref;
            if (m_RawStenoInfo[ref].GetStroke() != m_StenoInfo[i].GetStroke())
                return ::testing::AssertionFailure() << "steno " << i << " and raw " << ref << " differ";
            if (m_RawStenoInfo[ref].GetStenoLink() != i)
                return ::testing::AssertionFailure()
                       << "raw " << ref << " links to " << m_RawStenoInfo[ref].GetStenoLink() << ", not " << i;
        }
        return ::testing::AssertionSuccess();
    }
};
