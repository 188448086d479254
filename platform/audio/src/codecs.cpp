/*
 * Checks, builds and describes wave formats, and creates the codec that converts a format to and
 * from 16-bit samples. MakeCodec passes a format through IsCodableFormat before it dispatches on
 * the tag, because the factories read extra fields behind WAVEFORMATEX without checking them
 * again. In the other direction BuildFormat fills a format as raw bytes, and FormatsOfTag runs it
 * over the rate tables to list the choices. The samples-per-block formulas serve both directions,
 * so a built ADPCM format passes the check. PCM and G.711 are coded here, one frame per block and
 * with no state carried between samples.
 */
#include "codecs.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace tessaudio {

namespace {

// Shared by IsCodableFormat and BuildFormat, so a rate that can be built is also accepted.
constexpr DWORD kMaxRate = 384000;

// ---- PCM, 8-bit unsigned or 16-bit signed ----------------------------------------------------

class CPcmCodec : public CBlockCodec {
public:
    // A block is a single frame: 16-bit stereo gives 2 * 16 / 8 = 4 bytes.
    CPcmCodec(int channels, int bits) : CBlockCodec(1, static_cast<DWORD>(channels * bits / 8), channels), m_bits(bits) {}

    void Decode(const BYTE* src, short* frames, DWORD nBlocks) override
    {
        const std::size_t n = std::size_t(nBlocks) * Channels();
        if (m_bits == 16) {
            std::memcpy(frames, src, n * 2);
        } else {
            // 8-bit samples are unsigned around 128: 0 becomes -32768, 128 becomes 0 and 255
            // becomes 32512.
            for (std::size_t i = 0; i < n; ++i)
                frames[i] = static_cast<short>((src[i] - 128) << 8);
        }
    }

    void Encode(const short* frames, BYTE* dst, DWORD nBlocks) override
    {
        const std::size_t n = std::size_t(nBlocks) * Channels();
        if (m_bits == 16) {
            std::memcpy(dst, frames, n * 2);
        } else {
            // Adding 128 rounds to the nearest step. For 32767 the sum shifts down to 256, which
            // would wrap to 0 in a byte without the limit of 255.
            for (std::size_t i = 0; i < n; ++i)
                dst[i] = static_cast<BYTE>(std::min(255, ((frames[i] + 32768 + 128) >> 8)));
        }
    }

private:
    int m_bits;
};

// ---- G.711 mu-law and A-law --------------------------------------------------------------------

int SegmentOf(int value, const std::array<int, 8>& ends)
{
    // The ends rise, so the first one that is not below the value names its segment.
    for (int seg = 0; seg < 8; ++seg) {
        if (value <= ends[seg])
            return seg;
    }
    // Beyond the last segment; the callers answer with their largest magnitude code.
    return 8;
}

// Codes sign, segment and four bits of position. Sample 1000 becomes 125, lies in segment 2 with
// position 15, so 0x2F, and the mask turns it into 0xFA. AlawToLinear gives 1008 for it.
BYTE LinearToAlaw(short sample)
{
    static constexpr std::array<int, 8> kEnds = {0x1F, 0x3F, 0x7F, 0xFF, 0x1FF, 0x3FF, 0x7FF, 0xFFF};
    int pcm = sample >> 3;
    int mask;
    if (pcm >= 0) {
        mask = 0xD5;
    } else {
        mask = 0x55;
        // The extra -1 maps -4096 to 4095, which still fits the last segment, and -1 to 0.
        pcm = -pcm - 1;
    }
    const int seg = SegmentOf(pcm, kEnds);
    if (seg >= 8)
        return static_cast<BYTE>(0x7F ^ mask);
    int aval = seg << 4;
    // Segments 0 and 1 have the same step size, hence the same shift by 1; from there on the step
    // doubles with each segment.
    aval |= seg < 2 ? (pcm >> 1) & 0x0F : (pcm >> seg) & 0x0F;
    return static_cast<BYTE>(aval ^ mask);
}

// Undoes the bit inversion and returns the middle of the coded interval, which is what the added 8
// is for: the lowest steps are 16 wide.
short AlawToLinear(BYTE code)
{
    const int a = code ^ 0x55;
    int t = (a & 0x0F) << 4;
    const int seg = (a & 0x70) >> 4;
    switch (seg) {
    case 0: t += 8; break;
    case 1: t += 0x108; break;
    default: t = (t + 0x108) << (seg - 1); break;
    }
    return static_cast<short>((a & 0x80) ? t : -t);
}

// The bias makes every segment start at a power of two. Sample 1000 becomes 250, plus 33 is 283:
// segment 3, position 1, so 0x31, inverted to 0xCE. UlawToLinear gives 988 for it.
BYTE LinearToUlaw(short sample)
{
    static constexpr std::array<int, 8> kEnds = {0x3F, 0x7F, 0xFF, 0x1FF, 0x3FF, 0x7FF, 0xFFF, 0x1FFF};
    constexpr int kBias = 0x84, kClip = 8159;
    int pcm = sample >> 2;
    int mask;
    if (pcm < 0) {
        pcm = -pcm;
        mask = 0x7F;
    } else {
        mask = 0xFF;
    }
    if (pcm > kClip)
        pcm = kClip;
    pcm += kBias >> 2;
    const int seg = SegmentOf(pcm, kEnds);
    // Reached by clipped samples: 8159 + 33 = 8192 is one past the last end, so they get the top
    // code of their sign.
    if (seg >= 8)
        return static_cast<BYTE>(0x7F ^ mask);
    const int uval = (seg << 4) | ((pcm >> (seg + 1)) & 0x0F);
    return static_cast<BYTE>(uval ^ mask);
}

// Rebuilds the biased magnitude, shifts it by the segment and only then takes the bias off. Code
// 0xFF gives 132 - 132 = 0.
short UlawToLinear(BYTE code)
{
    constexpr int kBias = 0x84;
    const int u = ~code & 0xFF;
    int t = ((u & 0x0F) << 3) + kBias;
    t <<= (u & 0x70) >> 4;
    return static_cast<short>((u & 0x80) ? (kBias - t) : (t - kBias));
}

// Decoding looks each byte up in a table filled by the constructor, while encoding computes each
// sample.
class CG711Codec : public CBlockCodec {
public:
    CG711Codec(int channels, bool alaw) : CBlockCodec(1, static_cast<DWORD>(channels), channels), m_alaw(alaw)
    {
        for (int i = 0; i < 256; ++i)
            m_decode[i] = alaw ? AlawToLinear(static_cast<BYTE>(i)) : UlawToLinear(static_cast<BYTE>(i));
    }

    void Decode(const BYTE* src, short* frames, DWORD nBlocks) override
    {
        const std::size_t n = std::size_t(nBlocks) * Channels();
        for (std::size_t i = 0; i < n; ++i)
            frames[i] = m_decode[src[i]];
    }

    void Encode(const short* frames, BYTE* dst, DWORD nBlocks) override
    {
        const std::size_t n = std::size_t(nBlocks) * Channels();
        for (std::size_t i = 0; i < n; ++i)
            dst[i] = m_alaw ? LinearToAlaw(frames[i]) : LinearToUlaw(frames[i]);
    }

private:
    bool m_alaw;
    std::array<short, 256> m_decode{};
};

// ---- The offered formats -----------------------------------------------------------------------

constexpr DWORD kRates[] = {8000, 11025, 16000, 22050, 32000, 44100, 48000};
constexpr DWORD kGsmRates[] = {8000, 11025, 22050, 44100};

// ADPCM block size per channel, by rate (as the usual codecs choose it).
DWORD AdpcmBlockAlign(DWORD rate, WORD channels)
{
    // 44100 Hz stereo gives 1024 * 2 = 2048 bytes, which fits the WORD that BuildFormat stores it
    // in.
    const DWORD perChannel = rate <= 11025 ? 256 : rate <= 22050 ? 512 : 1024;
    return perChannel * channels;
}

// Copies the raw memory of v, so T must be a plain structure and size no larger than T.
template <typename T>
std::vector<BYTE> Bytes(const T& v, std::size_t size = sizeof(T))
{
    std::vector<BYTE> out(size);
    std::memcpy(out.data(), &v, size);
    return out;
}

}  // namespace

// Weights of the last two samples in units of 1/256: {256, 0} repeats the last sample, {512, -256}
// continues the line through both.
const ADPCMCOEFSET kMsAdpcmCoefficients[7] = {{256, 0}, {512, -256}, {0, 0}, {192, 64}, {240, 0}, {460, -208}, {392, -232}};

// Two codes per byte after the 4-byte headers, plus the sample in the header: 256 bytes mono give
// 252 * 2 + 1 = 505. A block smaller than its headers would wrap the unsigned subtraction.
DWORD ImaSamplesPerBlock(DWORD blockAlign, DWORD channels)
{
    return (blockAlign - 4 * channels) * 8 / (4 * channels) + 1;
}

// As above with 7 header bytes and two header samples per channel: 256 bytes mono give 249 * 2 + 2
// = 500.
DWORD MsAdpcmSamplesPerBlock(DWORD blockAlign, DWORD channels)
{
    return (blockAlign - 7 * channels) * 8 / (4 * channels) + 2;
}

// Each case tests cbSize before it reads a field behind WAVEFORMATEX, so the order of the
// conditions matters. A null pointer is refused.
bool IsCodableFormat(const WAVEFORMATEX* pwfx)
{
    if (!pwfx || pwfx->nChannels < 1 || pwfx->nChannels > 2 || pwfx->nSamplesPerSec < 1 ||
        pwfx->nSamplesPerSec > kMaxRate || pwfx->nBlockAlign == 0)
        return false;
    const DWORD ch = pwfx->nChannels;
    switch (pwfx->wFormatTag) {
    case WAVE_FORMAT_PCM:
        return (pwfx->wBitsPerSample == 8 || pwfx->wBitsPerSample == 16) &&
               pwfx->nBlockAlign == ch * pwfx->wBitsPerSample / 8;
    case WAVE_FORMAT_MULAW:
    case WAVE_FORMAT_ALAW:
        return pwfx->wBitsPerSample == 8 && pwfx->nBlockAlign == ch;
    case WAVE_FORMAT_IMA_ADPCM: {
        // Needs the header and at least one whole group per channel. The minimum is tested first
        // so that the subtraction cannot wrap.
        if (pwfx->wBitsPerSample != 4 || pwfx->cbSize < 2 || pwfx->nBlockAlign < 8 * ch ||
            (pwfx->nBlockAlign - 4 * ch) % (4 * ch) != 0)
            return false;
        const WORD spb = reinterpret_cast<const IMAADPCMWAVEFORMAT*>(pwfx)->wSamplesPerBlock;
        return spb >= 1 && spb <= ImaSamplesPerBlock(pwfx->nBlockAlign, ch);
    }
    case WAVE_FORMAT_ADPCM: {
        if (pwfx->wBitsPerSample != 4 || pwfx->cbSize < 4 || pwfx->nBlockAlign < 7 * ch)
            return false;
        const auto* ms = reinterpret_cast<const ADPCMWAVEFORMAT*>(pwfx);
        // Two samples come from the block header, and the MS decoder subtracts them from the
        // count. The last condition makes cbSize cover the whole coefficient table, which that
        // codec copies: seven pairs need 4 + 28 = 32.
        return ms->wSamplesPerBlock >= 2 && ms->wSamplesPerBlock <= MsAdpcmSamplesPerBlock(pwfx->nBlockAlign, ch) &&
               ms->wNumCoef >= 1 && pwfx->cbSize >= 4 + 4 * DWORD(ms->wNumCoef);
    }
    case WAVE_FORMAT_GSM610:
        return ch == 1 && pwfx->nBlockAlign == 65 && pwfx->cbSize >= 2 &&
               reinterpret_cast<const GSM610WAVEFORMAT*>(pwfx)->wSamplesPerBlock == 320;
    default:
        return false;
    }
}

std::unique_ptr<CBlockCodec> MakePcmCodec(const WAVEFORMATEX& wfx)
{
    return std::make_unique<CPcmCodec>(wfx.nChannels, wfx.wBitsPerSample);
}

std::unique_ptr<CBlockCodec> MakeG711Codec(const WAVEFORMATEX& wfx)
{
    return std::make_unique<CG711Codec>(wfx.nChannels, wfx.wFormatTag == WAVE_FORMAT_ALAW);
}

// Returns null for a format that IsCodableFormat refuses; otherwise the caller owns the codec.
std::unique_ptr<CBlockCodec> MakeCodec(const WAVEFORMATEX* pwfx)
{
    if (!IsCodableFormat(pwfx))
        return nullptr;
    switch (pwfx->wFormatTag) {
    case WAVE_FORMAT_PCM: return MakePcmCodec(*pwfx);
    case WAVE_FORMAT_MULAW:
    case WAVE_FORMAT_ALAW: return MakeG711Codec(*pwfx);
    case WAVE_FORMAT_IMA_ADPCM: return MakeImaAdpcmCodec(*pwfx);
    case WAVE_FORMAT_ADPCM: return MakeMsAdpcmCodec(pwfx);
    case WAVE_FORMAT_GSM610: return MakeGsmCodec();
    default: return nullptr;
    }
}

// Built on the first call and kept, so the returned reference stays valid.
const std::vector<CFormatTagInfo>& FormatTags()
{
    static const std::vector<CFormatTagInfo> tags = {
        {WAVE_FORMAT_PCM, "PCM"},
        {WAVE_FORMAT_GSM610, "GSM 6.10"},
        {WAVE_FORMAT_IMA_ADPCM, "IMA ADPCM"},
        {WAVE_FORMAT_ADPCM, "MS ADPCM"},
        {WAVE_FORMAT_MULAW, "CCITT u-Law"},
        {WAVE_FORMAT_ALAW, "CCITT A-Law"},
    };
    return tags;
}

// An unlisted tag gives an empty string.
CString FormatTagName(WORD tag)
{
    for (const CFormatTagInfo& t : FormatTags()) {
        if (t.tag == tag)
            return t.name;
    }
    return CString();
}

// Returns the bytes of the format structure, or an empty vector if the combination is not
// supported. Only PCM looks at bits.
std::vector<BYTE> BuildFormat(WORD tag, WORD channels, DWORD rate, WORD bits)
{
    if (channels < 1 || channels > 2 || rate < 1 || rate > kMaxRate)
        return {};
    // Zeroed, so PCM and G.711 keep cbSize 0 and GSM keeps 0 bits per sample.
    WAVEFORMATEX wfx{};
    wfx.wFormatTag = tag;
    wfx.nChannels = channels;
    wfx.nSamplesPerSec = rate;
    switch (tag) {
    case WAVE_FORMAT_PCM:
        if (bits != 8 && bits != 16)
            return {};
        wfx.wBitsPerSample = bits;
        wfx.nBlockAlign = static_cast<WORD>(channels * bits / 8);
        wfx.nAvgBytesPerSec = rate * wfx.nBlockAlign;
        return Bytes(wfx);
    case WAVE_FORMAT_MULAW:
    case WAVE_FORMAT_ALAW:
        wfx.wBitsPerSample = 8;
        wfx.nBlockAlign = channels;
        wfx.nAvgBytesPerSec = rate * channels;
        return Bytes(wfx);
    case WAVE_FORMAT_IMA_ADPCM: {
        IMAADPCMWAVEFORMAT ima{};
        ima.wfx = wfx;
        ima.wfx.wBitsPerSample = 4;
        ima.wfx.nBlockAlign = static_cast<WORD>(AdpcmBlockAlign(rate, channels));
        ima.wfx.cbSize = 2;
        ima.wSamplesPerBlock = static_cast<WORD>(ImaSamplesPerBlock(ima.wfx.nBlockAlign, channels));
        // The average counts the block headers too: 8000 Hz mono gives 8000 * 256 / 505 = 4055.
        ima.wfx.nAvgBytesPerSec = static_cast<DWORD>(ULONGLONG(rate) * ima.wfx.nBlockAlign / ima.wSamplesPerBlock);
        return Bytes(ima);
    }
    case WAVE_FORMAT_ADPCM: {
        ADPCMWAVEFORMAT ms{};
        ms.wfx = wfx;
        ms.wfx.wBitsPerSample = 4;
        ms.wfx.nBlockAlign = static_cast<WORD>(AdpcmBlockAlign(rate, channels));
        // Two WORD fields and seven coefficient pairs of 4 bytes each.
        ms.wfx.cbSize = 32;
        ms.wSamplesPerBlock = static_cast<WORD>(MsAdpcmSamplesPerBlock(ms.wfx.nBlockAlign, channels));
        ms.wNumCoef = 7;
        std::memcpy(ms.aCoef, kMsAdpcmCoefficients, sizeof(ms.aCoef));
        ms.wfx.nAvgBytesPerSec = static_cast<DWORD>(ULONGLONG(rate) * ms.wfx.nBlockAlign / ms.wSamplesPerBlock);
        return Bytes(ms);
    }
    case WAVE_FORMAT_GSM610: {
        if (channels != 1)
            return {};
        GSM610WAVEFORMAT gsm{};
        gsm.wfx = wfx;
        gsm.wfx.nBlockAlign = 65;
        gsm.wfx.cbSize = 2;
        gsm.wSamplesPerBlock = 320;
        gsm.wfx.nAvgBytesPerSec = static_cast<DWORD>(ULONGLONG(rate) * 65 / 320);
        return Bytes(gsm);
    }
    default:
        return {};
    }
}

// For an unknown tag each BuildFormat call returns nothing and add drops it, so the list stays
// empty.
std::vector<std::vector<BYTE>> FormatsOfTag(WORD tag)
{
    std::vector<std::vector<BYTE>> out;
    auto add = [&out](std::vector<BYTE> f) {
        if (!f.empty())
            out.push_back(std::move(f));
    };
    if (tag == WAVE_FORMAT_GSM610) {
        for (DWORD rate : kGsmRates)
            add(BuildFormat(tag, 1, rate, 0));
        return out;
    }
    for (DWORD rate : kRates) {
        if (tag == WAVE_FORMAT_PCM) {
            for (WORD bits : {WORD(8), WORD(16)})
                for (WORD ch : {WORD(1), WORD(2)})
                    add(BuildFormat(tag, ch, rate, bits));
        } else {
            for (WORD ch : {WORD(1), WORD(2)})
                add(BuildFormat(tag, ch, rate, 0));
        }
    }
    return out;
}

// 16-bit stereo PCM at 44100 Hz reads "44,100 Hz, 16 Bit, Stereo, 172 KB/s". pwfx must not be
// null.
CString DescribeFormat(const WAVEFORMATEX* pwfx)
{
    CString rate;
    const DWORD r = pwfx->nSamplesPerSec;
    if (r >= 1000)
        rate.Format("%u,%03u", r / 1000, r % 1000);
    else
        rate.Format("%u", r);
    CString text = rate + " Hz";
    // GSM formats have 0 here, and the text then leaves the bits out.
    if (pwfx->wBitsPerSample != 0) {
        CString bits;
        bits.Format(", %u Bit", pwfx->wBitsPerSample);
        text += bits;
    }
    text += pwfx->nChannels == 1 ? ", Mono" : pwfx->nChannels == 2 ? ", Stereo" : ", Multichannel";
    CString kb;
    // Adding 512 rounds to the nearest KB: 1625 bytes per second show as 2.
    kb.Format(", %u KB/s", (pwfx->nAvgBytesPerSec + 512) / 1024);
    return text + kb;
}

DWORD MaxFormatSize()
{
    // The MS ADPCM structure with its seven coefficient pairs is the largest that BuildFormat
    // returns.
    return sizeof(ADPCMWAVEFORMAT);
}

}  // namespace tessaudio
