#pragma once
// An XScribe writer as the far side of a pseudo-terminal, for the driver tests: the identify
// and unit count blocks answered, each read request answered with the codes the test gives, the
// end block answered and the serving ended.
#include "ScriptedWriter.h"
#include "xscribe/XScribeDrivers.h"

#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace fakexscribe {

using Bytes = CScriptedWriter::Bytes;

inline Bytes Reply(const Bytes& data)
{
    Bytes r(18, 0);
    const unsigned char head[8] = {0x16, 0x03, 0x00, 0x00, 0x01, 0x00, 0x00, 0xFF};
    std::memcpy(r.data(), head, 8);
    r[8] = static_cast<unsigned char>(data.size());
    r[9] = static_cast<unsigned char>(data.size() >> 8);
    CXScribeSerial::CheckValue(data.data(), static_cast<int>(data.size()), r.data() + 10);
    CXScribeSerial::CheckValue(r.data(), 14, r.data() + 14);
    r.insert(r.end(), data.begin(), data.end());
    return r;
}

struct Read {
    long position;
    int units;
    int mode;
};

// The writer's side: identify and unit count answered, each read request answered by codes(),
// the end block answered and the script ended.
struct XScribeWriter {
    std::string model = "SR3 ";
    long units = 0;
    bool badIdentify = false;
    std::function<Bytes(const Read&)> codes;
    std::vector<Read> reads;
    bool ended = false;
    // The first read reply that carries codes comes behind this line noise, then a silence of
    // pauseAfterNoiseMs.
    Bytes noiseBeforeCodes;
    int pauseAfterNoiseMs = 0;

    // When the reply behind the noise went out; false before it did.
    bool ReplyAfterNoiseSent(std::chrono::steady_clock::time_point* pAt) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        *pAt = m_replyAfterNoise;
        return m_bReplyAfterNoise;
    }

    CScriptedWriter::Responder Responder()
    {
        return [this](const Bytes& in) {
            CScriptedWriter::Reply r;
            while (in.size() - r.consumed >= 28) {
                const unsigned char* data = in.data() + r.consumed + 18;
                r.consumed += 28;
                Bytes reply;
                if (data[0] == 0x03) {
                    Bytes id = {'X', 'X', 'X', 'X'};
                    id.insert(id.end(), model.begin(), model.end());
                    reply = Reply(id);
                    if (badIdentify)
                        reply[12] ^= 0x01;
                } else if (data[0] == 0x04) {
                    reply = Reply({static_cast<unsigned char>(units), static_cast<unsigned char>(units >> 8),
                                   static_cast<unsigned char>(units >> 16)});
                } else if (data[7] == 0x03) {
                    ended = true;
                    r.send = Reply({0x00});
                    r.done = true;
                    return r;
                } else {
                    const Read read{data[1] | (data[2] << 8) | (data[3] << 16), data[4], data[7]};
                    reads.push_back(read);
                    Bytes d(6, 0);
                    const Bytes c = codes(read);
                    d.insert(d.end(), c.begin(), c.end());
                    reply = Reply(d);
                    if (!c.empty() && !noiseBeforeCodes.empty()) {
                        r.send.insert(r.send.end(), noiseBeforeCodes.begin(), noiseBeforeCodes.end());
                        noiseBeforeCodes.clear();
                        r.pauseMs = pauseAfterNoiseMs;
                        r.thenSend = [this, reply] {
                            std::lock_guard<std::mutex> lock(m_mutex);
                            m_replyAfterNoise = std::chrono::steady_clock::now();
                            m_bReplyAfterNoise = true;
                            return reply;
                        };
                        return r;
                    }
                }
                r.send.insert(r.send.end(), reply.begin(), reply.end());
            }
            return r;
        };
    }

private:
    mutable std::mutex m_mutex;
    std::chrono::steady_clock::time_point m_replyAfterNoise;
    bool m_bReplyAfterNoise = false;
};

} // namespace fakexscribe
