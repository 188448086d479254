/*
 * Answers format questions and runs conversion streams on top of the block codecs from codecs.h.
 * Format queries, suggestions and the chooser exchange formats as byte vectors that hold a
 * WAVEFORMATEX and any extra bytes, and MakeStream serves them as the test of whether two formats
 * convert. For streams the order is open, prepare a header, convert as often as needed, unprepare,
 * close. A conversion decodes source blocks to 16-bit samples, mixes channels if the counts
 * differ, and encodes the result. Open handles are kept in a set behind a mutex, so a closed or
 * unknown handle is refused.
 */
#include "audio/msacm.h"

#include "afx/ui_service.h"
#include "codecs.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <set>

using namespace tessaudio;

// One open conversion: src decodes and dst encodes. The codecs carry coder state and the scratch
// vectors are refilled by each conversion, so a stream can serve only one convert call at a time.
struct HACMSTREAM__ {
    std::unique_ptr<CBlockCodec> src;
    std::unique_ptr<CBlockCodec> dst;
    // The larger of the two block lengths, so that one unit is a whole number of blocks on both
    // sides.
    DWORD unitFrames = 1;   // frames in one unit of conversion
    DWORD srcUnitBytes = 0; // bytes of such a unit on either side
    DWORD dstUnitBytes = 0;
    // Scratch samples kept between calls so that repeated conversions can reuse the memory;
    // remixed is read only when the channel counts differ.
    std::vector<short> decoded;
    std::vector<short> remixed;
};

namespace {

// Guards g_streams only, not the streams themselves.
std::mutex g_streamsMutex;
std::set<HACMSTREAM> g_streams;

// Looks the pointer up without dereferencing it, so a stale handle can be tested. The lock ends
// with the lookup, so callers must not close a stream while another thread is still using it.
bool IsLiveStream(HACMSTREAM has)
{
    std::lock_guard<std::mutex> lock(g_streamsMutex);
    return has && g_streams.count(has) != 0;
}

// A live stream and a header prepared for it.
MMRESULT CheckPrepared(HACMSTREAM has, const ACMSTREAMHEADER* pash)
{
    // The handle is tested first, so a bad handle is reported as such even when the header is bad
    // too.
    if (!IsLiveStream(has))
        return MMSYSERR_INVALHANDLE;
    if (!pash || pash->cbStruct < sizeof(ACMSTREAMHEADER))
        return MMSYSERR_INVALPARAM;
    if (!(pash->fdwStatus & ACMSTREAMHEADER_STATUSF_PREPARED))
        return ACMERR_UNPREPARED;
    return MMSYSERR_NOERROR;
}

// A stream between the two formats, or null when the layer cannot convert between them.
std::unique_ptr<HACMSTREAM__> MakeStream(const WAVEFORMATEX* pwfxSrc, const WAVEFORMATEX* pwfxDst)
{
    if (!IsCodableFormat(pwfxSrc) || !IsCodableFormat(pwfxDst) || pwfxSrc->nSamplesPerSec != pwfxDst->nSamplesPerSec)
        return nullptr;
    // One side must be PCM, because a unit is built from one side's blocks and single PCM frames;
    // going from one compressed format to another takes two streams.
    if (pwfxSrc->wFormatTag != WAVE_FORMAT_PCM && pwfxDst->wFormatTag != WAVE_FORMAT_PCM)
        return nullptr;
    auto s = std::make_unique<HACMSTREAM__>();
    s->src = MakeCodec(pwfxSrc);
    s->dst = MakeCodec(pwfxDst);
    if (!s->src || !s->dst)
        return nullptr;
    // Example: a source block of 320 frames in 65 bytes against 16-bit mono PCM with one frame per
    // block gives a unit of 320 frames, 65 source bytes and 320 / 1 * 2 = 640 destination bytes.
    s->unitFrames = std::max(s->src->FramesPerBlock(), s->dst->FramesPerBlock());
    s->srcUnitBytes = s->unitFrames / s->src->FramesPerBlock() * s->src->BlockBytes();
    s->dstUnitBytes = s->unitFrames / s->dst->FramesPerBlock() * s->dst->BlockBytes();
    return s;
}

// Compares the fixed fields only. It does not read cbSize or the extra bytes, so pwfx may be as
// short as a PCMWAVEFORMAT.
bool SameFormat(const std::vector<BYTE>& offered, const WAVEFORMATEX* pwfx)
{
    const auto* o = reinterpret_cast<const WAVEFORMATEX*>(offered.data());
    return o->wFormatTag == pwfx->wFormatTag && o->nChannels == pwfx->nChannels &&
           o->nSamplesPerSec == pwfx->nSamplesPerSec && o->wBitsPerSample == pwfx->wBitsPerSample &&
           o->nBlockAlign == pwfx->nBlockAlign;
}

// Cuts the text to size - 1 bytes and always terminates it; size must be at least 1.
void CopyText(char* dst, std::size_t size, const CString& text)
{
    const std::size_t n = std::min<std::size_t>(size - 1, static_cast<std::size_t>(text.GetLength()));
    std::memcpy(dst, text.GetString(), n);
    dst[n] = '\0';
}

DWORD SupportOf(WORD tag)
{
    return tag == WAVE_FORMAT_PCM ? ACMDRIVERDETAILS_SUPPORTF_CONVERTER : ACMDRIVERDETAILS_SUPPORTF_CODEC;
}

// Does the offered format pass the chooser's enumeration restrictions?
bool PassesEnum(const WAVEFORMATEX* f, DWORD fdwEnum, const WAVEFORMATEX* e)
{
    // Field tests run only for flags that are set, so e may be null when no restricting flag is
    // given; acmFormatChoose checks this beforehand.
    if ((fdwEnum & ACM_FORMATENUMF_WFORMATTAG) && f->wFormatTag != e->wFormatTag)
        return false;
    if ((fdwEnum & ACM_FORMATENUMF_NCHANNELS) && f->nChannels != e->nChannels)
        return false;
    if ((fdwEnum & ACM_FORMATENUMF_NSAMPLESPERSEC) && f->nSamplesPerSec != e->nSamplesPerSec)
        return false;
    if ((fdwEnum & ACM_FORMATENUMF_WBITSPERSAMPLE) && f->wBitsPerSample != e->wBitsPerSample)
        return false;
    // The enumeration format is the source here and the offered one the destination. The trial
    // stream is dropped at once.
    if ((fdwEnum & (ACM_FORMATENUMF_CONVERT | ACM_FORMATENUMF_SUGGEST)) && !MakeStream(e, f))
        return false;
    return true;
}

}  // namespace

MMRESULT acmMetrics(HACMOBJ, UINT uMetric, LPVOID pMetric)
{
    if (!pMetric)
        return MMSYSERR_INVALPARAM;
    switch (uMetric) {
    case ACM_METRIC_MAX_SIZE_FORMAT: *static_cast<DWORD*>(pMetric) = MaxFormatSize(); return MMSYSERR_NOERROR;
    case ACM_METRIC_COUNT_CODECS: *static_cast<DWORD*>(pMetric) = static_cast<DWORD>(FormatTags().size()); return MMSYSERR_NOERROR;
    default: return MMSYSERR_NOTSUPPORTED;
    }
}

MMRESULT acmFormatDetails(HACMDRIVER, LPACMFORMATDETAILS pafd, DWORD fdwDetails)
{
    if (!pafd || pafd->cbStruct < sizeof(ACMFORMATDETAILS) || !pafd->pwfx)
        return MMSYSERR_INVALPARAM;
    if (fdwDetails == ACM_FORMATDETAILSF_FORMAT) {
        if (pafd->dwFormatTag != pafd->pwfx->wFormatTag)
            return MMSYSERR_INVALPARAM;
        if (!IsCodableFormat(pafd->pwfx))
            return ACMERR_NOTPOSSIBLE;
    } else if (fdwDetails == ACM_FORMATDETAILSF_INDEX) {
        // An empty name marks a tag that the layer does not know, which is told apart from a bad
        // index within a known tag.
        if (FormatTagName(static_cast<WORD>(pafd->dwFormatTag)).IsEmpty())
            return ACMERR_NOTPOSSIBLE;
        const auto formats = FormatsOfTag(static_cast<WORD>(pafd->dwFormatTag));
        if (pafd->dwFormatIndex >= formats.size())
            return MMSYSERR_INVALPARAM;
        const std::vector<BYTE>& f = formats[pafd->dwFormatIndex];
        if (pafd->cbwfx < f.size())
            return MMSYSERR_INVALPARAM;
        std::memcpy(pafd->pwfx, f.data(), f.size());
    } else {
        return MMSYSERR_INVALFLAG;
    }
    // Both modes arrive here with a complete format in pwfx, supplied by the caller or just
    // copied, so the support flag and text are derived the same way.
    pafd->fdwSupport = SupportOf(pafd->pwfx->wFormatTag);
    CopyText(pafd->szFormat, sizeof(pafd->szFormat), DescribeFormat(pafd->pwfx));
    return MMSYSERR_NOERROR;
}

MMRESULT acmFormatSuggest(HACMDRIVER, LPWAVEFORMATEX pwfxSrc, LPWAVEFORMATEX pwfxDst, DWORD cbwfxDst, DWORD fdwSuggest)
{
    if (!pwfxSrc || !pwfxDst)
        return MMSYSERR_INVALPARAM;
    if (!IsCodableFormat(pwfxSrc))
        return ACMERR_NOTPOSSIBLE;
    // Fields without a flag get defaults. A GSM 6.10 source at 8000 Hz mono with no flags leads to
    // PCM, 1 channel, 8000 Hz, 16 bits.
    const WORD tag = (fdwSuggest & ACM_FORMATSUGGESTF_WFORMATTAG) ? pwfxDst->wFormatTag : WAVE_FORMAT_PCM;
    // GSM is mono only, so a stereo source is offered a mono target unless the caller fixed the
    // channels; the stream then mixes the two down.
    const WORD channels = (fdwSuggest & ACM_FORMATSUGGESTF_NCHANNELS) ? pwfxDst->nChannels
                          : tag == WAVE_FORMAT_GSM610                 ? WORD(1)
                                                                      : pwfxSrc->nChannels;
    const DWORD rate = (fdwSuggest & ACM_FORMATSUGGESTF_NSAMPLESPERSEC) ? pwfxDst->nSamplesPerSec : pwfxSrc->nSamplesPerSec;
    WORD bits = 0;
    if (tag == WAVE_FORMAT_PCM)
        bits = pwfxSrc->wFormatTag == WAVE_FORMAT_PCM ? pwfxSrc->wBitsPerSample : WORD(16);
    if (fdwSuggest & ACM_FORMATSUGGESTF_WBITSPERSAMPLE)
        bits = pwfxDst->wBitsPerSample;
    // Compressed formats are built with 0 for the bits; a width the caller fixed is compared with
    // the result afterwards.
    std::vector<BYTE> f = BuildFormat(tag, channels, rate, tag == WAVE_FORMAT_PCM ? bits : 0);
    const bool bitsFixed = tag == WAVE_FORMAT_PCM || (fdwSuggest & ACM_FORMATSUGGESTF_WBITSPERSAMPLE);
    if (f.empty() || (bitsFixed && reinterpret_cast<const WAVEFORMATEX*>(f.data())->wBitsPerSample != bits) ||
        !MakeStream(pwfxSrc, reinterpret_cast<const WAVEFORMATEX*>(f.data())))
        return ACMERR_NOTPOSSIBLE;
    // Nothing is written to pwfxDst before this point, so its fields are intact on every failure.
    if (cbwfxDst < f.size())
        return MMSYSERR_INVALPARAM;
    std::memcpy(pwfxDst, f.data(), f.size());
    return MMSYSERR_NOERROR;
}

MMRESULT acmFormatChoose(LPACMFORMATCHOOSE pafmtc)
{
    if (!pafmtc || pafmtc->cbStruct < sizeof(ACMFORMATCHOOSE) || !pafmtc->pwfx || pafmtc->cbwfx < sizeof(PCMWAVEFORMAT))
        return MMSYSERR_INVALPARAM;
    const DWORD restricting = ACM_FORMATENUMF_WFORMATTAG | ACM_FORMATENUMF_NCHANNELS | ACM_FORMATENUMF_NSAMPLESPERSEC |
                              ACM_FORMATENUMF_WBITSPERSAMPLE | ACM_FORMATENUMF_CONVERT | ACM_FORMATENUMF_SUGGEST;
    // INPUT, OUTPUT and HARDWARE are not in the mask because PassesEnum compares nothing for them,
    // so they need no pwfxEnum.
    if ((pafmtc->fdwEnum & restricting) && !pafmtc->pwfxEnum)
        return MMSYSERR_INVALPARAM;

    CChoiceRequest request;
    request.strTitle = pafmtc->pszTitle ? pafmtc->pszTitle : "Sound Selection";
    request.strGroupLabel = "&Format:";
    request.strItemLabel = "&Attributes:";
    // Runs parallel to request.groups: offered[g][i] is the format behind item i of group g. Both
    // must be filled and skipped together, or the user's choice would select another format.
    std::vector<std::vector<std::vector<BYTE>>> offered;
    for (const CFormatTagInfo& tag : FormatTags()) {
        CChoiceGroup group;
        group.strName = tag.name;
        std::vector<std::vector<BYTE>> formats;
        for (std::vector<BYTE>& f : FormatsOfTag(tag.tag)) {
            const auto* wfx = reinterpret_cast<const WAVEFORMATEX*>(f.data());
            if (!PassesEnum(wfx, pafmtc->fdwEnum, pafmtc->pwfxEnum))
                continue;
            group.items.push_back(DescribeFormat(wfx));
            formats.push_back(std::move(f));
        }
        // A tag whose formats were all filtered out gets no group, so every group shown has at
        // least one item.
        if (formats.empty())
            continue;
        request.groups.push_back(std::move(group));
        offered.push_back(std::move(formats));
    }
    if (offered.empty())
        return ACMERR_NOTPOSSIBLE;

    // The first item of the first group is preselected when no initial format is asked for or none
    // matches.
    int nGroup = 0, nItem = 0;
    if (pafmtc->fdwStyle & ACMFORMATCHOOSE_STYLEF_INITTOWFXSTRUCT) {
        for (std::size_t g = 0; g < offered.size(); ++g) {
            for (std::size_t i = 0; i < offered[g].size(); ++i) {
                if (SameFormat(offered[g][i], pafmtc->pwfx)) {
                    nGroup = static_cast<int>(g);
                    nItem = static_cast<int>(i);
                }
            }
        }
    }
    if (!AfxGetUI()->ChoiceDialog(request, nGroup, nItem))
        return ACMERR_CANCELED;
    // The indices come back from the user-interface service, so they are checked before they are
    // used to index the lists.
    if (nGroup < 0 || nGroup >= static_cast<int>(offered.size()) || nItem < 0 ||
        nItem >= static_cast<int>(offered[nGroup].size()))
        return MMSYSERR_INVALPARAM;
    const std::vector<BYTE>& chosen = offered[nGroup][nItem];
    if (chosen.size() > pafmtc->cbwfx)
        return ACMERR_NOTPOSSIBLE;
    std::memcpy(pafmtc->pwfx, chosen.data(), chosen.size());
    CopyText(pafmtc->szFormatTag, sizeof(pafmtc->szFormatTag), request.groups[nGroup].strName);
    CopyText(pafmtc->szFormat, sizeof(pafmtc->szFormat), request.groups[nGroup].items[nItem]);
    // The chosen format carries no user-given name, so the name buffer is returned as an empty
    // string.
    if (pafmtc->pszName && pafmtc->cchName > 0)
        pafmtc->pszName[0] = '\0';
    return MMSYSERR_NOERROR;
}

MMRESULT acmStreamOpen(LPHACMSTREAM phas, HACMDRIVER, LPWAVEFORMATEX pwfxSrc, LPWAVEFORMATEX pwfxDst,
                       LPWAVEFILTER pwfltr, DWORD_PTR, DWORD_PTR, DWORD fdwOpen)
{
    // Cleared before any check, so the caller sees a null handle after every failure and after a
    // query.
    if (phas)
        *phas = nullptr;
    if (!pwfxSrc || !pwfxDst || (!phas && !(fdwOpen & ACM_STREAMOPENF_QUERY)))
        return MMSYSERR_INVALPARAM;
    if (fdwOpen & ACM_STREAMOPENF_ASYNC)
        return MMSYSERR_INVALFLAG;
    if (pwfltr)
        return MMSYSERR_NOTSUPPORTED;
    std::unique_ptr<HACMSTREAM__> s = MakeStream(pwfxSrc, pwfxDst);
    if (!s)
        return ACMERR_NOTPOSSIBLE;
    // A query has built a full stream to get its answer; the unique_ptr destroys it on return.
    if (fdwOpen & ACM_STREAMOPENF_QUERY)
        return MMSYSERR_NOERROR;
    std::lock_guard<std::mutex> lock(g_streamsMutex);
    *phas = s.release();
    // The handle is the stream's own address; from here the set entry marks it as open and
    // acmStreamClose frees it.
    g_streams.insert(*phas);
    return MMSYSERR_NOERROR;
}

MMRESULT acmStreamClose(HACMSTREAM has, DWORD)
{
    // Declared outside the locked block so that the codecs are destroyed after the mutex is
    // released.
    std::unique_ptr<HACMSTREAM__> owned;
    {
        std::lock_guard<std::mutex> lock(g_streamsMutex);
        // Erasing doubles as the validity test: a second close finds no entry and gets
        // MMSYSERR_INVALHANDLE.
        if (!has || !g_streams.erase(has))
            return MMSYSERR_INVALHANDLE;
        owned.reset(has);
    }
    return MMSYSERR_NOERROR;
}

MMRESULT acmStreamSize(HACMSTREAM has, DWORD cbInput, DWORD* pdwOutputBytes, DWORD fdwSize)
{
    if (!IsLiveStream(has))
        return MMSYSERR_INVALHANDLE;
    if (!pdwOutputBytes)
        return MMSYSERR_INVALPARAM;
    // 64 bits wide, so a product above the DWORD range is detected below instead of wrapping. With
    // units of 65 and 640 bytes, 200 source bytes give 3 * 640 = 1920, and 1000 destination bytes
    // give 1 * 65 = 65.
    ULONGLONG out;
    if (fdwSize == ACM_STREAMSIZEF_SOURCE)
        out = ULONGLONG(cbInput / has->srcUnitBytes) * has->dstUnitBytes;
    else if (fdwSize == ACM_STREAMSIZEF_DESTINATION)
        out = ULONGLONG(cbInput / has->dstUnitBytes) * has->srcUnitBytes;
    else
        return MMSYSERR_INVALFLAG;
    if (out == 0 || out > 0xFFFFFFFFull)
        return ACMERR_NOTPOSSIBLE;
    *pdwOutputBytes = static_cast<DWORD>(out);
    return MMSYSERR_NOERROR;
}

MMRESULT acmStreamPrepareHeader(HACMSTREAM has, LPACMSTREAMHEADER pash, DWORD)
{
    if (!IsLiveStream(has))
        return MMSYSERR_INVALHANDLE;
    if (!pash || pash->cbStruct < sizeof(ACMSTREAMHEADER) || !pash->pbSrc || !pash->pbDst)
        return MMSYSERR_INVALPARAM;
    // Preparing only sets this flag; nothing is allocated, and the lengths are first read by
    // acmStreamConvert.
    pash->fdwStatus |= ACMSTREAMHEADER_STATUSF_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT acmStreamUnprepareHeader(HACMSTREAM has, LPACMSTREAMHEADER pash, DWORD)
{
    if (const MMRESULT r = CheckPrepared(has, pash); r != MMSYSERR_NOERROR)
        return r;
    pash->fdwStatus &= ~(ACMSTREAMHEADER_STATUSF_PREPARED | ACMSTREAMHEADER_STATUSF_DONE);
    return MMSYSERR_NOERROR;
}

MMRESULT acmStreamConvert(HACMSTREAM has, LPACMSTREAMHEADER pash, DWORD fdwConvert)
{
    if (const MMRESULT r = CheckPrepared(has, pash); r != MMSYSERR_NOERROR)
        return r;
    if (fdwConvert & ACM_STREAMCONVERTF_START) {
        has->src->Reset();
        has->dst->Reset();
    }
    pash->fdwStatus &= ~ACMSTREAMHEADER_STATUSF_DONE;
    // The scarcer side decides. With 65 and 640 byte units, 200 source bytes and room for 1500
    // allow min(3, 2) = 2 units. Zero units still succeeds, with both used lengths at 0.
    const DWORD units = std::min(pash->cbSrcLength / has->srcUnitBytes, pash->cbDstLength / has->dstUnitBytes);
    const int srcCh = has->src->Channels(), dstCh = has->dst->Channels();
    constexpr DWORD kBatchFrames = 8192;
    // Bounds the scratch memory for long buffers: units of 320 frames give batches of 25, or 8000
    // frames. The minimum of 1 keeps the loop advancing if a unit is longer than 8192 frames.
    const DWORD batch = std::max<DWORD>(1, kBatchFrames / has->unitFrames);
    has->decoded.resize(std::size_t(batch) * has->unitFrames * srcCh);
    has->remixed.resize(std::size_t(batch) * has->unitFrames * dstCh);
    const BYTE* in = pash->pbSrc;
    BYTE* out = pash->pbDst;
    for (DWORD done = 0; done < units;) {
        const DWORD n = std::min(batch, units - done);
        const DWORD frames = n * has->unitFrames;
        has->src->Decode(in, has->decoded.data(), frames / has->src->FramesPerBlock());
        // With equal channel counts the decoded samples go to the encoder without a copy.
        const short* coded = has->decoded.data();
        if (srcCh == 2 && dstCh == 1) {
            // The sum is computed as int, so two loud samples cannot overflow a short; the
            // division rounds toward zero.
            for (DWORD f = 0; f < frames; ++f)
                has->remixed[f] = static_cast<short>((has->decoded[2 * f] + has->decoded[2 * f + 1]) / 2);
            coded = has->remixed.data();
        } else if (srcCh == 1 && dstCh == 2) {
            for (DWORD f = 0; f < frames; ++f)
                has->remixed[2 * f] = has->remixed[2 * f + 1] = has->decoded[f];
            coded = has->remixed.data();
        }
        has->dst->Encode(coded, out, frames / has->dst->FramesPerBlock());
        in += std::size_t(n) * has->srcUnitBytes;
        out += std::size_t(n) * has->dstUnitBytes;
        done += n;
    }
    // Callers advance by these lengths and pass the unused tail again, together with new data, in
    // the next call.
    pash->cbSrcLengthUsed = units * has->srcUnitBytes;
    pash->cbDstLengthUsed = units * has->dstUnitBytes;
    pash->fdwStatus |= ACMSTREAMHEADER_STATUSF_DONE;
    return MMSYSERR_NOERROR;
}

MMRESULT acmStreamReset(HACMSTREAM has, DWORD)
{
    if (!IsLiveStream(has))
        return MMSYSERR_INVALHANDLE;
    // Either side may be the one with coder state, so both are reset; the handle and prepared
    // headers stay usable.
    has->src->Reset();
    has->dst->Reset();
    return MMSYSERR_NOERROR;
}
