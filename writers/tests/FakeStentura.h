#pragma once
// A Stentura writer as the far side of a pseudo-terminal, for the driver tests: it answers the
// host's packets (connect, listing, open, read, close, disconnect) from a realtime file that
// grows while the test writes and from the files of its memory.
#include "ScriptedWriter.h"
#include "stentura/StenturaSerial.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace fakestentura {

using Bytes = CScriptedWriter::Bytes;

inline void Put16(Bytes& b, size_t at, unsigned v)
{
    b[at] = static_cast<unsigned char>(v & 0xFF);
    b[at + 1] = static_cast<unsigned char>((v >> 8) & 0xFF);
}
inline unsigned Get16(const Bytes& b, size_t at) { return b[at] | (b[at + 1] << 8); }

// A Stentura writer as the far side of the line: a realtime file that grows while the test
// writes, and the files of its memory for a download.
class FakeStentura {
public:
    struct File {
        std::string name;
        Bytes data;
    };

    std::string realtimeName = "REALTIME.001";
    std::vector<File> files;
    // Listing pages say they hold this many entries when set (a writer that lies).
    int statedCount = -1;
    // The realtime listing fails this many times first.
    int realtimeListFailures = 0;
    // Every reply is preceded by noise, a reply with a broken header CRC, one with a broken data
    // CRC and a stale reply of another sequence number.
    bool noisy = false;
    // The most bytes one read reply carries.
    size_t maxChunk = 512;
    // Set: the next request is not answered and the serving ends (a HangUp step may follow).
    std::atomic<bool> stop{false};
    // Above 0: that read request (counted from 1) is not answered and the serving ends.
    int stopAtRead = 0;
    // Read replies that carry data come behind this line noise (random bytes, start bytes among
    // them), sent once.
    Bytes noiseBeforeData;
    // The line is silent this long between that noise and the reply.
    int pauseAfterNoiseMs = 0;

    void AddRealtime(const Bytes& strokes)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_realtime.insert(m_realtime.end(), strokes.begin(), strokes.end());
    }
    std::vector<Bytes> Requests() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_requests;
    }
    std::vector<unsigned> ListFirsts() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_listFirsts;
    }
    int EmptyRealtimeReads() const { return m_emptyReads.load(); }
    // When the reply behind the noise went out; false before it did.
    bool ReplyAfterNoiseSent(std::chrono::steady_clock::time_point* pAt) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        *pAt = m_replyAfterNoise;
        return m_bReplyAfterNoise;
    }

    CScriptedWriter::Responder Responder()
    {
        return [this](const Bytes& pending) { return Answer(pending); };
    }

    static Bytes Reply(unsigned seq, unsigned action, unsigned error, unsigned p1, const Bytes& data)
    {
        Bytes r(14);
        r[0] = 0x01;
        r[1] = static_cast<unsigned char>(seq);
        Put16(r, 2, data.empty() ? 14 : 16 + data.size());
        Put16(r, 4, action);
        Put16(r, 6, error);
        Put16(r, 8, p1);
        Put16(r, 10, 0);
        Put16(r, 12, StenturaCrc16(&r[1], 11));
        if (!data.empty()) {
            r.insert(r.end(), data.begin(), data.end());
            r.resize(r.size() + 2);
            Put16(r, r.size() - 2, StenturaCrc16(data.data(), data.size()));
        }
        return r;
    }

private:
    CScriptedWriter::Reply Answer(const Bytes& pending)
    {
        CScriptedWriter::Reply out;
        if (stop.load()) {
            out.done = true;
            return out;
        }
        if (pending.size() < 4)
            return out;
        if (pending[0] != 0x01) {
            out.failure = "request does not start with 0x01: " + CScriptedWriter::Hex(pending);
            return out;
        }
        const size_t total = Get16(pending, 2);
        if (pending.size() < total)
            return out;
        const Bytes packet(pending.begin(), pending.begin() + static_cast<long>(total));
        out.consumed = total;
        if (StenturaCrc16(&packet[1], 15) != Get16(packet, 16)) {
            out.failure = "bad header CRC: " + CScriptedWriter::Hex(packet);
            return out;
        }
        Bytes data;
        if (total > 18) {
            data.assign(packet.begin() + 18, packet.end() - 2);
            if (StenturaCrc16(data.data(), data.size()) != Get16(packet, total - 2)) {
                out.failure = "bad data CRC: " + CScriptedWriter::Hex(packet);
                return out;
            }
        }
        const unsigned seq = packet[1], action = Get16(packet, 4);
        unsigned p[5];
        for (int i = 0; i < 5; ++i)
            p[i] = Get16(packet, 6 + 2 * static_cast<size_t>(i));

        std::lock_guard<std::mutex> lock(m_mutex);
        m_requests.push_back(packet);
        if (action == StenturaActionRead && stopAtRead > 0 && ++m_reads >= stopAtRead) {
            out.done = true;
            return out;
        }
        unsigned error = 0, p1 = 0;
        Bytes reply;
        switch (action) {
        case StenturaActionConnect:
        case StenturaActionClose:
            break;
        case StenturaActionDisconnect:
            out.done = true;
            break;
        case StenturaActionList:
            if (p[1] == 1) {
                if (realtimeListFailures > 0) {
                    --realtimeListFailures;
                    error = 5;
                    break;
                }
                reply = Listing({realtimeName}, 1);
            } else {
                m_listFirsts.push_back(p[2]);
                std::vector<std::string> names;
                for (size_t i = p[2] - 1; i < files.size() && names.size() < 20; ++i)
                    names.push_back(files[i].name);
                reply = Listing(names, statedCount >= 0 ? statedCount : static_cast<int>(names.size()));
            }
            break;
        case StenturaActionOpen: {
            const std::string name(data.begin(), data.end());
            m_open = nullptr;
            m_openRealtime = name == realtimeName;
            for (File& f : files)
                if (f.name == name)
                    m_open = &f.data;
            if (!m_open && !m_openRealtime)
                error = 2;
            break;
        }
        case StenturaActionRead: {
            const Bytes& file = m_openRealtime ? m_realtime : *m_open;
            const size_t pos = p[3] * 512u + p[4];
            if (pos >= file.size()) {
                if (m_openRealtime)
                    ++m_emptyReads;
                else
                    error = 7;  // read past the end
                break;
            }
            const size_t n = std::min({static_cast<size_t>(p[2]), file.size() - pos, maxChunk});
            reply.assign(file.begin() + static_cast<long>(pos), file.begin() + static_cast<long>(pos + n));
            p1 = static_cast<unsigned>(n);
            break;
        }
        default:
            out.failure = "unknown action " + std::to_string(action);
            return out;
        }
        if (noisy) {
            const Bytes noise = {0x00, 0x01, 0xFF, 0x01, 0x13, 0x55, 0x01};
            out.send.insert(out.send.end(), noise.begin(), noise.end());
            Bytes badHeader = Reply(seq, action, 0, 0, {});
            badHeader[12] ^= 0xFF;
            Bytes badData = Reply(seq, action, error, p1, Bytes{1, 2, 3, 4});
            badData.back() ^= 0xFF;
            Bytes stale = Reply((seq + 255) & 0xFF, action, 0, 0, {});
            for (const Bytes* b : {&badHeader, &badData, &stale})
                out.send.insert(out.send.end(), b->begin(), b->end());
        }
        const Bytes r = Reply(seq, action, error, p1, reply);
        if (action == StenturaActionRead && !reply.empty() && !noiseBeforeData.empty()) {
            out.send.insert(out.send.end(), noiseBeforeData.begin(), noiseBeforeData.end());
            noiseBeforeData.clear();
            if (pauseAfterNoiseMs > 0) {
                out.pauseMs = pauseAfterNoiseMs;
                out.thenSend = [this, r] {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    m_replyAfterNoise = std::chrono::steady_clock::now();
                    m_bReplyAfterNoise = true;
                    return r;
                };
                return out;
            }
        }
        out.send.insert(out.send.end(), r.begin(), r.end());
        return out;
    }

    static Bytes Listing(const std::vector<std::string>& names, int stated)
    {
        Bytes d(32 + 24 * names.size(), 0);
        Put16(d, 0, static_cast<unsigned>(stated));
        for (size_t i = 0; i < names.size(); ++i) {
            unsigned char* e = &d[32 + 24 * i];
            std::memcpy(e, names[i].data(), std::min<size_t>(12, names[i].size()));
            e[14] = static_cast<unsigned char>(100 + i);  // size
            e[18] = 17;                                   // shown second
            e[19] = 12;                                   // shown first
            e[20] = 26;                                   // shown third
            e[21] = 9;
            e[22] = 5;
            e[23] = 7;
        }
        return d;
    }

    mutable std::mutex m_mutex;
    Bytes m_realtime;
    const Bytes* m_open = nullptr;
    bool m_openRealtime = false;
    std::vector<Bytes> m_requests;
    std::vector<unsigned> m_listFirsts;
    std::atomic<int> m_emptyReads{0};
    int m_reads = 0;
    std::chrono::steady_clock::time_point m_replyAfterNoise;
    bool m_bReplyAfterNoise = false;
};

} // namespace fakestentura
