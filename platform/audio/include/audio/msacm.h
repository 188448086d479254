#pragma once
// The codec layer in the shape of the audio compression calls: format details, suggestions and
// metrics, a format chooser shown through the user-interface service, and conversion streams
// between a wave format and PCM. It codes PCM (8 and 16 bit), GSM 6.10 (65-byte WAV blocks),
// IMA ADPCM, MS ADPCM, mu-law and A-law, mono or stereo (GSM mono only). A stream converts one
// of these formats to PCM or PCM to one of them, at the same sample rate; channels may change
// (stereo to mono takes the mean of the two).
#include "audio/mmsystem.h"

struct HWND__;
using HWND = HWND__*;

struct HACMSTREAM__;
using HACMSTREAM = HACMSTREAM__*;
using LPHACMSTREAM = HACMSTREAM*;
struct HACMDRIVER__;
using HACMDRIVER = HACMDRIVER__*;  // always null: the layer has one built-in driver
using HACMOBJ = void*;

constexpr MMRESULT ACMERR_BASE = 512;
constexpr MMRESULT ACMERR_NOTPOSSIBLE = ACMERR_BASE + 0;
constexpr MMRESULT ACMERR_BUSY = ACMERR_BASE + 1;
constexpr MMRESULT ACMERR_UNPREPARED = ACMERR_BASE + 2;
constexpr MMRESULT ACMERR_CANCELED = ACMERR_BASE + 3;

// acmMetrics
constexpr UINT ACM_METRIC_COUNT_CODECS = 2;
constexpr UINT ACM_METRIC_MAX_SIZE_FORMAT = 50;
// The largest format block of the layer (ACM_METRIC_MAX_SIZE_FORMAT) or the number of format
// tags it codes (ACM_METRIC_COUNT_CODECS), as a DWORD in *pMetric.
MMRESULT acmMetrics(HACMOBJ hao, UINT uMetric, LPVOID pMetric);

// Format enumeration restrictions (acmFormatChoose's fdwEnum): the fields of pwfxEnum that
// offered formats must match; INPUT and OUTPUT offer every coded format (each can be recorded
// and played).
constexpr DWORD ACM_FORMATENUMF_WFORMATTAG = 0x00010000;
constexpr DWORD ACM_FORMATENUMF_NCHANNELS = 0x00020000;
constexpr DWORD ACM_FORMATENUMF_NSAMPLESPERSEC = 0x00040000;
constexpr DWORD ACM_FORMATENUMF_WBITSPERSAMPLE = 0x00080000;
constexpr DWORD ACM_FORMATENUMF_CONVERT = 0x00100000;
constexpr DWORD ACM_FORMATENUMF_SUGGEST = 0x00200000;
constexpr DWORD ACM_FORMATENUMF_HARDWARE = 0x00400000;
constexpr DWORD ACM_FORMATENUMF_INPUT = 0x00800000;
constexpr DWORD ACM_FORMATENUMF_OUTPUT = 0x01000000;

constexpr std::size_t ACMFORMATTAGDETAILS_FORMATTAG_CHARS = 48;
constexpr std::size_t ACMFORMATDETAILS_FORMAT_CHARS = 128;

constexpr DWORD ACMDRIVERDETAILS_SUPPORTF_CODEC = 0x00000001;
constexpr DWORD ACMDRIVERDETAILS_SUPPORTF_CONVERTER = 0x00000002;

struct ACMFORMATDETAILS {
    DWORD cbStruct = sizeof(ACMFORMATDETAILS);
    DWORD dwFormatIndex = 0;
    DWORD dwFormatTag = 0;
    DWORD fdwSupport = 0;
    LPWAVEFORMATEX pwfx = nullptr;
    DWORD cbwfx = 0;
    char szFormat[ACMFORMATDETAILS_FORMAT_CHARS] = {};
};
using LPACMFORMATDETAILS = ACMFORMATDETAILS*;

constexpr DWORD ACM_FORMATDETAILSF_INDEX = 0x00000000;
constexpr DWORD ACM_FORMATDETAILSF_FORMAT = 0x00000001;
// INDEX: format dwFormatIndex of tag dwFormatTag into pwfx (cbwfx bytes at most) and its text.
// FORMAT: the text of the format in pwfx (dwFormatTag must be its tag). ACMERR_NOTPOSSIBLE for
// a format the layer does not code, MMSYSERR_INVALPARAM for an index past the last format or a
// buffer too small.
MMRESULT acmFormatDetails(HACMDRIVER had, LPACMFORMATDETAILS pafd, DWORD fdwDetails);

constexpr DWORD ACM_FORMATSUGGESTF_WFORMATTAG = 0x00010000;
constexpr DWORD ACM_FORMATSUGGESTF_NCHANNELS = 0x00020000;
constexpr DWORD ACM_FORMATSUGGESTF_NSAMPLESPERSEC = 0x00040000;
constexpr DWORD ACM_FORMATSUGGESTF_WBITSPERSAMPLE = 0x00080000;
// A format that pwfxSrc converts to: for a compressed source 16-bit PCM of its channels and
// rate; for PCM, PCM or (with a tag given in pwfxDst) that tag. The flags name the fields of
// pwfxDst that the caller fixed. ACMERR_NOTPOSSIBLE when no such format can be reached.
MMRESULT acmFormatSuggest(HACMDRIVER had, LPWAVEFORMATEX pwfxSrc, LPWAVEFORMATEX pwfxDst, DWORD cbwfxDst, DWORD fdwSuggest);

// ---- The format chooser ------------------------------------------------------------------------

constexpr DWORD ACMFORMATCHOOSE_STYLEF_SHOWHELP = 0x00000004;
constexpr DWORD ACMFORMATCHOOSE_STYLEF_INITTOWFXSTRUCT = 0x00000040;

struct ACMFORMATCHOOSE {
    DWORD cbStruct = sizeof(ACMFORMATCHOOSE);
    DWORD fdwStyle = 0;
    HWND hwndOwner = nullptr;
    LPWAVEFORMATEX pwfx = nullptr;  // receives the choice; with INITTOWFXSTRUCT also the first one shown
    DWORD cbwfx = 0;                // bytes pwfx can take
    LPCSTR pszTitle = nullptr;
    char szFormatTag[ACMFORMATTAGDETAILS_FORMATTAG_CHARS] = {};
    char szFormat[ACMFORMATDETAILS_FORMAT_CHARS] = {};
    LPSTR pszName = nullptr;
    DWORD cchName = 0;
    DWORD fdwEnum = 0;
    LPWAVEFORMATEX pwfxEnum = nullptr;
};
using LPACMFORMATCHOOSE = ACMFORMATCHOOSE*;

// Lets the user pick a format through AfxGetUI()->ChoiceDialog (format tags, then each tag's
// formats). MMSYSERR_NOERROR with the choice in pwfx and its names in szFormatTag and szFormat;
// ACMERR_CANCELED when the user cancels; ACMERR_NOTPOSSIBLE when the choice does not fit in
// cbwfx bytes or no format is offered; MMSYSERR_INVALPARAM for a bad structure.
MMRESULT acmFormatChoose(LPACMFORMATCHOOSE pafmtc);

// ---- Streams -----------------------------------------------------------------------------------

struct ACMSTREAMHEADER {
    DWORD cbStruct = sizeof(ACMSTREAMHEADER);
    DWORD fdwStatus = 0;
    DWORD_PTR dwUser = 0;
    LPBYTE pbSrc = nullptr;
    DWORD cbSrcLength = 0;
    DWORD cbSrcLengthUsed = 0;
    DWORD_PTR dwSrcUser = 0;
    LPBYTE pbDst = nullptr;
    DWORD cbDstLength = 0;
    DWORD cbDstLengthUsed = 0;
    DWORD_PTR dwDstUser = 0;
    DWORD dwReservedDriver[10] = {};
};
using LPACMSTREAMHEADER = ACMSTREAMHEADER*;

constexpr DWORD ACMSTREAMHEADER_STATUSF_DONE = 0x00010000;
constexpr DWORD ACMSTREAMHEADER_STATUSF_PREPARED = 0x00020000;
constexpr DWORD ACMSTREAMHEADER_STATUSF_INQUEUE = 0x00100000;

constexpr DWORD ACM_STREAMOPENF_QUERY = 0x00000001;
constexpr DWORD ACM_STREAMOPENF_ASYNC = 0x00000002;
constexpr DWORD ACM_STREAMOPENF_NONREALTIME = 0x00000004;

constexpr DWORD ACM_STREAMSIZEF_SOURCE = 0x00000000;
constexpr DWORD ACM_STREAMSIZEF_DESTINATION = 0x00000001;

constexpr DWORD ACM_STREAMCONVERTF_BLOCKALIGN = 0x00000004;
constexpr DWORD ACM_STREAMCONVERTF_START = 0x00000010;
constexpr DWORD ACM_STREAMCONVERTF_END = 0x00000020;

struct WAVEFILTER;
using LPWAVEFILTER = WAVEFILTER*;

// Opens a synchronous stream from pwfxSrc to pwfxDst (no filter; ASYNC is refused with
// MMSYSERR_INVALFLAG). ACMERR_NOTPOSSIBLE when the layer cannot convert between them; with
// ACM_STREAMOPENF_QUERY only that answer is given and phas may be null.
MMRESULT acmStreamOpen(LPHACMSTREAM phas, HACMDRIVER had, LPWAVEFORMATEX pwfxSrc, LPWAVEFORMATEX pwfxDst,
                       LPWAVEFILTER pwfltr, DWORD_PTR dwCallback, DWORD_PTR dwInstance, DWORD fdwOpen);
MMRESULT acmStreamClose(HACMSTREAM has, DWORD fdwClose);
// SOURCE: destination bytes that cbInput source bytes give (whole blocks of the source);
// DESTINATION: source bytes that fill at most cbInput destination bytes. ACMERR_NOTPOSSIBLE
// when that is less than one block.
MMRESULT acmStreamSize(HACMSTREAM has, DWORD cbInput, DWORD* pdwOutputBytes, DWORD fdwSize);
MMRESULT acmStreamPrepareHeader(HACMSTREAM has, LPACMSTREAMHEADER pash, DWORD fdwPrepare);
MMRESULT acmStreamUnprepareHeader(HACMSTREAM has, LPACMSTREAMHEADER pash, DWORD fdwUnprepare);
// Converts as many whole source blocks as the destination holds, sets cbSrcLengthUsed and
// cbDstLengthUsed and the DONE status. A source block left over stays unused (with or without
// ACM_STREAMCONVERTF_BLOCKALIGN); ACM_STREAMCONVERTF_START forgets the coder state carried from
// the previous call (GSM 6.10 and the ADPCM step sizes).
MMRESULT acmStreamConvert(HACMSTREAM has, LPACMSTREAMHEADER pash, DWORD fdwConvert);
MMRESULT acmStreamReset(HACMSTREAM has, DWORD fdwReset);
