#pragma once
// The block coders behind the codec layer: each turns blocks of one wave format into frames of
// interleaved 16-bit samples and back, plus the table of formats the layer offers.
#include "afx/cstring.h"
#include "audio/mmreg.h"

#include <memory>
#include <vector>

namespace tessaudio {

class CBlockCodec {
public:
    CBlockCodec(DWORD framesPerBlock, DWORD blockBytes, int channels)
        : m_framesPerBlock(framesPerBlock), m_blockBytes(blockBytes), m_channels(channels) {}
    virtual ~CBlockCodec() = default;
    CBlockCodec(const CBlockCodec&) = delete;
    CBlockCodec& operator=(const CBlockCodec&) = delete;

    // Forgets the state carried from block to block (a stream's start).
    virtual void Reset() {}
    // nBlocks blocks of BlockBytes() into nBlocks * FramesPerBlock() frames, and back.
    virtual void Decode(const BYTE* src, short* frames, DWORD nBlocks) = 0;
    virtual void Encode(const short* frames, BYTE* dst, DWORD nBlocks) = 0;

    DWORD FramesPerBlock() const { return m_framesPerBlock; }
    DWORD BlockBytes() const { return m_blockBytes; }
    int Channels() const { return m_channels; }

private:
    DWORD m_framesPerBlock;
    DWORD m_blockBytes;
    int m_channels;
};

// True when the layer can code the format: its tag is one of those below and its fields agree
// with each other (block size, samples per block, coefficient table). The block must hold
// AfxWaveFormatSize(pwfx) bytes.
bool IsCodableFormat(const WAVEFORMATEX* pwfx);
// A coder for a codable format, else null.
std::unique_ptr<CBlockCodec> MakeCodec(const WAVEFORMATEX* pwfx);

std::unique_ptr<CBlockCodec> MakePcmCodec(const WAVEFORMATEX& wfx);
std::unique_ptr<CBlockCodec> MakeG711Codec(const WAVEFORMATEX& wfx);
std::unique_ptr<CBlockCodec> MakeImaAdpcmCodec(const WAVEFORMATEX& wfx);
std::unique_ptr<CBlockCodec> MakeMsAdpcmCodec(const WAVEFORMATEX* pwfx);
std::unique_ptr<CBlockCodec> MakeGsmCodec();

// Samples per block that a block of blockAlign bytes holds, for the ADPCM formats.
DWORD ImaSamplesPerBlock(DWORD blockAlign, DWORD channels);
DWORD MsAdpcmSamplesPerBlock(DWORD blockAlign, DWORD channels);
extern const ADPCMCOEFSET kMsAdpcmCoefficients[7];

struct CFormatTagInfo {
    WORD tag;
    const char* name;
};
// The format tags the layer offers, in the order the chooser lists them.
const std::vector<CFormatTagInfo>& FormatTags();
// Name of a tag ("GSM 6.10"), empty when the layer does not know it.
CString FormatTagName(WORD tag);
// Every format the layer offers for a tag, each as a whole format block.
std::vector<std::vector<BYTE>> FormatsOfTag(WORD tag);
// A whole format block for a tag, channel count, rate and (PCM) sample size; empty when the
// layer does not offer that combination.
std::vector<BYTE> BuildFormat(WORD tag, WORD channels, DWORD rate, WORD bits);
// "11,025 Hz, 16 Bit, Mono, 22 KB/s".
CString DescribeFormat(const WAVEFORMATEX* pwfx);
// Bytes of the largest format block the layer offers.
DWORD MaxFormatSize();

inline short ClampSample(int v)
{
    return static_cast<short>(v > 32767 ? 32767 : (v < -32768 ? -32768 : v));
}

}  // namespace tessaudio
