#pragma once
// Media record files assembled by hand, and the stamps and audio bytes of a stored one.
#include "audio/mmreg.h"
#include "tess_test.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace dmtest {

// ---- Bytes of a media record file, assembled by hand ---------------------------------------------

inline void Put32(std::string& s, std::int32_t v)
{
    s.append(reinterpret_cast<const char*>(&v), 4);
}

template <typename T>
std::string BytesOf(const T& v)
{
    return std::string(reinterpret_cast<const char*>(&v), sizeof(v));
}

inline GSM610WAVEFORMAT Gsm11k()
{
    GSM610WAVEFORMAT gsm{};
    gsm.wfx = {WAVE_FORMAT_GSM610, 1, 11025, 2239, 65, 0, 2};
    gsm.wSamplesPerBlock = 320;
    return gsm;
}

// Record data of record i: its index in every byte.
inline std::string RecordData(int i, int size, char first = 'a')
{
    return std::string(static_cast<std::size_t>(size), static_cast<char>(first + i));
}

constexpr int kSmallRecord = 6;

// A media record file with GSM 6.10 format and records of kSmallRecord bytes stamped times;
// record i holds the letter first + i.
inline std::string DmBytes(const std::vector<std::int32_t>& times, int recordSize = kSmallRecord, char first = 'a')
{
    std::string s;
    Put32(s, 1);
    Put32(s, 8);
    Put32(s, sizeof(GSM610WAVEFORMAT));
    Put32(s, recordSize);
    s += BytesOf(Gsm11k());
    for (std::size_t i = 0; i < times.size(); ++i) {
        Put32(s, times[i]);
        Put32(s, 1000 + static_cast<std::int32_t>(i));
        s += RecordData(static_cast<int>(i), recordSize, first);
    }
    return s;
}

inline std::vector<std::int32_t> StoredTimes(const std::string& path)
{
    const std::string bytes = tesstest::ReadFile(path);
    std::vector<std::int32_t> times;
    const std::size_t start = 16 + sizeof(GSM610WAVEFORMAT);
    for (std::size_t at = start; at + 8 + kSmallRecord <= bytes.size(); at += 8 + kSmallRecord) {
        std::int32_t t;
        std::memcpy(&t, bytes.data() + at, 4);
        times.push_back(t);
    }
    return times;
}

// Each stored record as its stamp and the letter its audio bytes hold ('?' when they differ).
struct StoredRecord {
    std::int32_t time;
    char letter;
    bool operator==(const StoredRecord&) const = default;
};

inline std::vector<StoredRecord> StoredRecords(const std::string& path)
{
    const std::string bytes = tesstest::ReadFile(path);
    std::vector<StoredRecord> records;
    const std::size_t start = 16 + sizeof(GSM610WAVEFORMAT);
    for (std::size_t at = start; at + 8 + kSmallRecord <= bytes.size(); at += 8 + kSmallRecord) {
        std::int32_t t;
        std::memcpy(&t, bytes.data() + at, 4);
        const std::string data = bytes.substr(at + 8, kSmallRecord);
        const bool same = data.find_first_not_of(data[0]) == std::string::npos;
        records.push_back({t, same ? data[0] : '?'});
    }
    return records;
}

}  // namespace dmtest
