#pragma once
// Wave format blocks: the byte-exact WAVEFORMATEX (18 bytes, then cbSize bytes of the format's
// own) that media files store, and the extensions of the compressed formats the codec layer
// handles.
#include "afx/wintypes.h"

#include <bit>

static_assert(std::endian::native == std::endian::little, "format blocks are stored little-endian as laid out here");

constexpr WORD WAVE_FORMAT_UNKNOWN = 0x0000;
constexpr WORD WAVE_FORMAT_PCM = 0x0001;
constexpr WORD WAVE_FORMAT_ADPCM = 0x0002;      // MS ADPCM
constexpr WORD WAVE_FORMAT_ALAW = 0x0006;
constexpr WORD WAVE_FORMAT_MULAW = 0x0007;
constexpr WORD WAVE_FORMAT_IMA_ADPCM = 0x0011;  // IMA / DVI ADPCM
constexpr WORD WAVE_FORMAT_GSM610 = 0x0031;

#pragma pack(push, 1)
struct WAVEFORMATEX {
    WORD wFormatTag;
    WORD nChannels;
    DWORD nSamplesPerSec;
    DWORD nAvgBytesPerSec;
    WORD nBlockAlign;
    WORD wBitsPerSample;
    WORD cbSize;  // bytes of the format's own that follow (ignored for PCM)
};
using LPWAVEFORMATEX = WAVEFORMATEX*;
using LPCWAVEFORMATEX = const WAVEFORMATEX*;

// The 16-byte form without cbSize, as the "fmt " chunk of a PCM WAV file may hold it.
struct WAVEFORMAT {
    WORD wFormatTag;
    WORD nChannels;
    DWORD nSamplesPerSec;
    DWORD nAvgBytesPerSec;
    WORD nBlockAlign;
};
struct PCMWAVEFORMAT {
    WAVEFORMAT wf;
    WORD wBitsPerSample;
};

struct GSM610WAVEFORMAT {
    WAVEFORMATEX wfx;
    WORD wSamplesPerBlock;  // 320: two 160-sample frames in one 65-byte block
};

struct IMAADPCMWAVEFORMAT {
    WAVEFORMATEX wfx;
    WORD wSamplesPerBlock;
};

struct ADPCMCOEFSET {
    SHORT iCoef1;
    SHORT iCoef2;
};
struct ADPCMWAVEFORMAT {
    WAVEFORMATEX wfx;
    WORD wSamplesPerBlock;
    WORD wNumCoef;
    ADPCMCOEFSET aCoef[7];  // wNumCoef entries; the standard seven are written
};
#pragma pack(pop)

static_assert(sizeof(WAVEFORMATEX) == 18);
static_assert(sizeof(PCMWAVEFORMAT) == 16);
static_assert(sizeof(GSM610WAVEFORMAT) == 20);
static_assert(sizeof(IMAADPCMWAVEFORMAT) == 20);
static_assert(sizeof(ADPCMWAVEFORMAT) == 50);

// Byte length of a format block: 18 for PCM, 18 + cbSize for every other tag.
inline DWORD AfxWaveFormatSize(const WAVEFORMATEX* pwfx)
{
    return pwfx->wFormatTag == WAVE_FORMAT_PCM ? sizeof(WAVEFORMATEX) : sizeof(WAVEFORMATEX) + pwfx->cbSize;
}
