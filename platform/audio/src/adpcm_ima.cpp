// IMA (DVI) ADPCM in the WAV block layout: per channel a 4-byte header (first sample, step
// index, reserved byte), then 4-byte groups of eight 4-bit codes per channel in turn, low
// nibble first.
#include "codecs.h"

#include <vector>

namespace tessaudio {

namespace {

// Each step is roughly a tenth larger than the one before. The 89 entries are the reason why a
// step index has to stay within 0 to 88.
constexpr int kStepTable[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
// Indexed by the low three bits of a code: magnitudes 0 to 3 move one entry down to a finer step,
// 4 to 7 move two to eight entries up. The sign bit plays no part.
constexpr int kIndexTable[8] = {-1, -1, -1, -1, 2, 4, 6, 8};

int ClampIndex(int i)
{
    return i < 0 ? 0 : (i > 88 ? 88 : i);
}

// Decoder state of one channel. The encoder runs the same state, so its predictions match what a
// decoder will have at that point.
struct CImaChannel {
    int predictor = 0;
    int index = 0;

    // Adds about (magnitude + 1/2) quarter steps to the predictor, then adapts the index. With
    // index 8 (step 16), code 5 gives 2 + 16 + 4 = 22, and the index becomes 12.
    short Expand(int code)
    {
        const int step = kStepTable[index];
        int diff = step >> 3;
        if (code & 4)
            diff += step;
        if (code & 2)
            diff += step >> 1;
        if (code & 1)
            diff += step >> 2;
        predictor = ClampSample(code & 8 ? predictor - diff : predictor + diff);
        index = ClampIndex(index + kIndexTable[code & 7]);
        return static_cast<short>(predictor);
    }

    // Finds the magnitude bit by bit against step, step/2 and step/4. From predictor 0 and index 8
    // (step 16), sample 22 sets bit 4, leaves 6, fails against 8 and passes 4: code 5, which
    // expands to exactly 22.
    int Compress(int sample, long long* error = nullptr)
    {
        int diff = sample - predictor;
        int code = 0;
        if (diff < 0) {
            code = 8;
            diff = -diff;
        }
        int step = kStepTable[index];
        if (diff >= step) {
            code |= 4;
            diff -= step;
        }
        step >>= 1;
        if (diff >= step) {
            code |= 2;
            diff -= step;
        }
        step >>= 1;
        if (diff >= step)
            code |= 1;
        const int got = Expand(code);  // the decoder's view becomes the state
        // Widened before multiplying, as a difference of up to 65535 has a square that does not
        // fit an int.
        if (error)
            *error += static_cast<long long>(got - sample) * (got - sample);
        return code;
    }
};

class CImaAdpcmCodec : public CBlockCodec {
public:
    CImaAdpcmCodec(DWORD blockAlign, int channels, DWORD samplesPerBlock)
        : CBlockCodec(samplesPerBlock, blockAlign, channels), m_state(channels) {}

    // Matters to Encode, whose index search starts from the carried index; Decode reloads both
    // fields from each block header.
    void Reset() override
    {
        for (CImaChannel& c : m_state)
            c = CImaChannel{};
    }

    void Decode(const BYTE* src, short* frames, DWORD nBlocks) override
    {
        const int ch = Channels();
        const DWORD spb = FramesPerBlock();
        for (DWORD b = 0; b < nBlocks; ++b, src += BlockBytes(), frames += std::size_t(spb) * ch) {
            for (int c = 0; c < ch; ++c) {
                const BYTE* h = src + 4 * c;
                CImaChannel& s = m_state[c];
                // The cast restores the sign: bytes FF FF must give -1, not 65535.
                s.predictor = static_cast<short>(h[0] | (h[1] << 8));
                // The header byte can hold up to 255, which would index past kStepTable.
                s.index = ClampIndex(h[2]);
                frames[c] = static_cast<short>(s.predictor);
            }
            const BYTE* data = src + 4 * ch;
            for (DWORD group = 0; 1 + group * 8 < spb; ++group) {
                for (int c = 0; c < ch; ++c) {
                    // Groups alternate by channel, so in stereo the second group of channel 1
                    // starts at (1 * 2 + 1) * 4 = 12.
                    const BYTE* g = data + (std::size_t(group) * ch + c) * 4;
                    for (int k = 0; k < 8; ++k) {
                        const DWORD n = 1 + group * 8 + k;
                        // A format may declare fewer samples than its block has room for, so the
                        // last group can end early.
                        if (n >= spb)
                            break;
                        const int code = k & 1 ? g[k >> 1] >> 4 : g[k >> 1] & 0x0F;
                        frames[std::size_t(n) * ch + c] = m_state[c].Expand(code);
                    }
                }
            }
        }
    }

    void Encode(const short* frames, BYTE* dst, DWORD nBlocks) override
    {
        const int ch = Channels();
        const DWORD spb = FramesPerBlock();
        for (DWORD b = 0; b < nBlocks; ++b, dst += BlockBytes(), frames += std::size_t(spb) * ch) {
            // The codes are ORed in below, so the block must start at zero; this also clears the
            // reserved header byte and any unused codes.
            std::fill(dst, dst + BlockBytes(), BYTE(0));
            for (int c = 0; c < ch; ++c) {
                CImaChannel& s = m_state[c];
                s.predictor = frames[c];
                // The index left by the previous block is the centre of the search, so blocks must
                // be encoded in stream order.
                s.index = BestStartIndex(frames, c, s.index);
                BYTE* h = dst + 4 * c;
                h[0] = static_cast<BYTE>(s.predictor & 0xFF);
                h[1] = static_cast<BYTE>((s.predictor >> 8) & 0xFF);
                h[2] = static_cast<BYTE>(s.index);
            }
            BYTE* data = dst + 4 * ch;
            for (DWORD group = 0; 1 + group * 8 < spb; ++group) {
                for (int c = 0; c < ch; ++c) {
                    BYTE* g = data + (std::size_t(group) * ch + c) * 4;
                    for (int k = 0; k < 8; ++k) {
                        const DWORD n = 1 + group * 8 + k;
                        if (n >= spb)
                            break;
                        const int code = m_state[c].Compress(frames[std::size_t(n) * ch + c]);
                        g[k >> 1] |= static_cast<BYTE>(k & 1 ? code << 4 : code);
                    }
                }
            }
        }
    }

private:
    // The step index near the carried one that codes channel c of the block with the least error.
    int BestStartIndex(const short* frames, int c, int carried) const
    {
        const int ch = Channels();
        int best = carried;
        long long bestError = -1;
        // At most 17 candidates; a carried index of 3 tries 0 to 11.
        for (int index = ClampIndex(carried - 8); index <= ClampIndex(carried + 8); ++index) {
            CImaChannel trial{frames[c], index};
            long long error = 0;
            // A trial is dropped once its error reaches the best so far; -1 means no candidate has
            // finished yet. On a tie the lower index stays.
            for (DWORD n = 1; n < FramesPerBlock() && (bestError < 0 || error < bestError); ++n)
                trial.Compress(frames[std::size_t(n) * ch + c], &error);
            if (bestError < 0 || error < bestError) {
                bestError = error;
                best = index;
            }
        }
        return best;
    }

    std::vector<CImaChannel> m_state;
};

}  // namespace

std::unique_ptr<CBlockCodec> MakeImaAdpcmCodec(const WAVEFORMATEX& wfx)
{
    // wfx must be the head of a full IMAADPCMWAVEFORMAT, since the sample count lies behind the
    // base structure. MakeCodec has this checked by IsCodableFormat first.
    const auto& ima = reinterpret_cast<const IMAADPCMWAVEFORMAT&>(wfx);
    return std::make_unique<CImaAdpcmCodec>(wfx.nBlockAlign, wfx.nChannels, ima.wSamplesPerBlock);
}

}  // namespace tessaudio
