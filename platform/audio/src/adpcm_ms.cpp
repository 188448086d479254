// MS ADPCM in the WAV block layout: per channel a predictor index, then per channel the delta,
// the first and the second sample of the block's history (sample 2 is played first), then
// 4-bit codes, high nibble first, channels alternating.
#include "codecs.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

namespace tessaudio {

namespace {

constexpr int kAdaptation[16] = {230, 230, 230, 230, 307, 409, 512, 614, 768, 614, 512, 409, 307, 230, 230, 230};

struct CMsChannel {
    int coef1 = 256;
    int coef2 = 0;
    int delta = 16;
    int sample1 = 0;
    int sample2 = 0;

    short Expand(int code)
    {
        const int predicted = static_cast<int>((static_cast<long long>(sample1) * coef1 + static_cast<long long>(sample2) * coef2) >> 8);
        const int signedCode = code - ((code & 8) << 1);
        const int sample = ClampSample(predicted + signedCode * delta);
        sample2 = sample1;
        sample1 = sample;
        // Far above any delta a real stream reaches (the samples saturate long before), so that
        // a damaged block cannot grow it past int.
        constexpr long long kMaxDelta = 1 << 22;
        delta = static_cast<int>(std::clamp<long long>((kAdaptation[code] * static_cast<long long>(delta)) >> 8, 16, kMaxDelta));
        return static_cast<short>(sample);
    }

    // The code nearest to the sample, applied to the state; the squared error it leaves.
    int Compress(int value, long long& error)
    {
        const int predicted = static_cast<int>((static_cast<long long>(sample1) * coef1 + static_cast<long long>(sample2) * coef2) >> 8);
        const int diff = value - predicted;
        int q = diff >= 0 ? (diff + delta / 2) / delta : -((-diff + delta / 2) / delta);
        q = q > 7 ? 7 : (q < -8 ? -8 : q);
        const int code = q & 0x0F;
        const int got = Expand(code);
        error += static_cast<long long>(got - value) * (got - value);
        return code;
    }
};

short Read16(const BYTE* p)
{
    return static_cast<short>(p[0] | (p[1] << 8));
}

void Write16(BYTE* p, int v)
{
    p[0] = static_cast<BYTE>(v & 0xFF);
    p[1] = static_cast<BYTE>((v >> 8) & 0xFF);
}

class CMsAdpcmCodec : public CBlockCodec {
public:
    explicit CMsAdpcmCodec(const ADPCMWAVEFORMAT* fmt)
        : CBlockCodec(fmt->wSamplesPerBlock, fmt->wfx.nBlockAlign, fmt->wfx.nChannels), m_coefs(fmt->wNumCoef)
    {
        // The table runs on past the struct's seven entries when the format holds more.
        std::memcpy(m_coefs.data(), reinterpret_cast<const BYTE*>(fmt) + offsetof(ADPCMWAVEFORMAT, aCoef),
                    m_coefs.size() * sizeof(ADPCMCOEFSET));
    }

    void Decode(const BYTE* src, short* frames, DWORD nBlocks) override
    {
        const int ch = Channels();
        const DWORD spb = FramesPerBlock();
        for (DWORD b = 0; b < nBlocks; ++b, src += BlockBytes(), frames += std::size_t(spb) * ch) {
            std::vector<CMsChannel> s(ch);
            for (int c = 0; c < ch; ++c) {
                const unsigned predictor = src[c];
                if (predictor < m_coefs.size()) {
                    s[c].coef1 = m_coefs[predictor].iCoef1;
                    s[c].coef2 = m_coefs[predictor].iCoef2;
                } else {
                    s[c].coef1 = s[c].coef2 = 0;  // a damaged block: its codes only
                }
                s[c].delta = Read16(src + ch + 2 * c);
                s[c].sample1 = Read16(src + 3 * ch + 2 * c);
                s[c].sample2 = Read16(src + 5 * ch + 2 * c);
                frames[c] = static_cast<short>(s[c].sample2);
                frames[ch + c] = static_cast<short>(s[c].sample1);
            }
            const BYTE* data = src + 7 * ch;
            const std::size_t codes = std::size_t(spb - 2) * ch;
            for (std::size_t i = 0; i < codes; ++i) {
                const int code = i & 1 ? data[i >> 1] & 0x0F : data[i >> 1] >> 4;
                frames[2 * ch + i] = s[i % ch].Expand(code);
            }
        }
    }

    void Encode(const short* frames, BYTE* dst, DWORD nBlocks) override
    {
        const int ch = Channels();
        const DWORD spb = FramesPerBlock();
        for (DWORD b = 0; b < nBlocks; ++b, dst += BlockBytes(), frames += std::size_t(spb) * ch) {
            std::fill(dst, dst + BlockBytes(), BYTE(0));
            for (int c = 0; c < ch; ++c) {
                const auto [predictor, start] = BestStart(frames, c);
                dst[c] = static_cast<BYTE>(predictor);
                Write16(dst + ch + 2 * c, start.delta);
                Write16(dst + 3 * ch + 2 * c, start.sample1);
                Write16(dst + 5 * ch + 2 * c, start.sample2);
                CMsChannel s = start;
                long long ignored = 0;
                BYTE* data = dst + 7 * ch;
                for (DWORD n = 2; n < spb; ++n) {
                    const std::size_t i = std::size_t(n - 2) * ch + c;
                    const int code = s.Compress(frames[std::size_t(n) * ch + c], ignored);
                    data[i >> 1] |= static_cast<BYTE>(i & 1 ? code : code << 4);
                }
            }
        }
    }

private:
    // The predictor (and starting state) that codes channel c of the block with the least error.
    std::pair<unsigned, CMsChannel> BestStart(const short* frames, int c) const
    {
        const int ch = Channels();
        const DWORD spb = FramesPerBlock();
        auto at = [&](DWORD n) { return static_cast<int>(frames[std::size_t(n) * ch + c]); };
        unsigned best = 0;
        CMsChannel bestStart;
        long long bestError = std::numeric_limits<long long>::max();
        for (unsigned p = 0; p < m_coefs.size(); ++p) {
            CMsChannel s;
            s.coef1 = m_coefs[p].iCoef1;
            s.coef2 = m_coefs[p].iCoef2;
            s.sample2 = at(0);
            s.sample1 = at(1);
            // A delta that puts the first prediction errors near the middle of the code range.
            long long sum = 0;
            int prev1 = s.sample1, prev2 = s.sample2;
            const DWORD probe = std::min<DWORD>(spb, 10);
            for (DWORD n = 2; n < probe; ++n) {
                sum += std::llabs(at(n) - ((static_cast<long long>(prev1) * s.coef1 + static_cast<long long>(prev2) * s.coef2) >> 8));
                prev2 = prev1;
                prev1 = at(n);
            }
            const long long count = probe > 2 ? probe - 2 : 1;
            s.delta = static_cast<int>(std::max<long long>(16, std::min<long long>(32767, sum / count / 4)));
            const CMsChannel start = s;
            long long error = 0;
            for (DWORD n = 2; n < spb && error < bestError; ++n)
                s.Compress(at(n), error);
            if (error < bestError) {
                bestError = error;
                best = p;
                bestStart = start;
            }
        }
        return {best, bestStart};
    }

    std::vector<ADPCMCOEFSET> m_coefs;
};

}  // namespace

std::unique_ptr<CBlockCodec> MakeMsAdpcmCodec(const WAVEFORMATEX* pwfx)
{
    return std::make_unique<CMsAdpcmCodec>(reinterpret_cast<const ADPCMWAVEFORMAT*>(pwfx));
}

}  // namespace tessaudio
