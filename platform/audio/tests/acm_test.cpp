/*
 * Exercises the acm functions as a caller would: describing and suggesting formats, sizing and
 * converting streams, choosing a format through a scripted user interface, and refusing damaged
 * input. Formats are kept as byte vectors, because a compressed format is a WAVEFORMATEX followed
 * by extra fields of varying length, and are viewed through a cast for each call. Expected sizes
 * follow from whole blocks; a GSM block of 65 bytes stands for 320 samples. The hostile cases feed
 * in bad headers first and then random audio in every compressed format offered.
 */
#include "audio_test_util.h"

#include "afx/ui_service.h"

#include <gtest/gtest.h>

#include <random>

using namespace audiotest;

namespace {

std::vector<BYTE> Gsm11k()
{
    GSM610WAVEFORMAT gsm{};
    // The byte rate follows from the block: 11025 * 65 / 320 is 2239 after rounding down. The
    // final 2 is the size of the samples-per-block field that comes after the header.
    gsm.wfx = {WAVE_FORMAT_GSM610, 1, 11025, 2239, 65, 0, 2};
    gsm.wSamplesPerBlock = 320;
    std::vector<BYTE> out(sizeof(gsm));
    std::memcpy(out.data(), &gsm, sizeof(gsm));
    return out;
}

// The pointer is a view into f, so it is good only as long as the vector lives and is not resized.
LPWAVEFORMATEX Wfx(std::vector<BYTE>& f)
{
    return reinterpret_cast<LPWAVEFORMATEX>(f.data());
}

TEST(Acm, MetricsDetailsAndSuggestions)
{
    DWORD max = 0;
    ASSERT_EQ(MMSYSERR_NOERROR, acmMetrics(nullptr, ACM_METRIC_MAX_SIZE_FORMAT, &max));
    // 18 bytes of WAVEFORMATEX, 4 for the two counts, and 7 pairs of 4 bytes make 50.
    EXPECT_EQ(50u, max);  // MS ADPCM with its seven coefficient pairs

    std::vector<BYTE> gsm = Gsm11k();
    ACMFORMATDETAILS d;
    d.dwFormatTag = WAVE_FORMAT_GSM610;
    d.pwfx = Wfx(gsm);
    d.cbwfx = static_cast<DWORD>(gsm.size());
    ASSERT_EQ(MMSYSERR_NOERROR, acmFormatDetails(nullptr, &d, ACM_FORMATDETAILSF_FORMAT));
    // Rates are shown in units of 1024 bytes, rounded to nearest: 2239 gives 2, and 8000 below
    // gives 8.
    EXPECT_STREQ("11,025 Hz, Mono, 2 KB/s", d.szFormat);

    // The offered PCM formats, by index, each described; past the last one: invalid.
    std::vector<BYTE> f(max);
    d.dwFormatTag = WAVE_FORMAT_PCM;
    d.pwfx = Wfx(f);
    d.cbwfx = max;
    d.dwFormatIndex = 0;
    ASSERT_EQ(MMSYSERR_NOERROR, acmFormatDetails(nullptr, &d, ACM_FORMATDETAILSF_INDEX));
    EXPECT_STREQ("8,000 Hz, 8 Bit, Mono, 8 KB/s", d.szFormat);
    d.dwFormatIndex = 1000;
    EXPECT_EQ(MMSYSERR_INVALPARAM, acmFormatDetails(nullptr, &d, ACM_FORMATDETAILSF_INDEX));
    d.dwFormatTag = 0x55;  // a tag the layer does not code
    d.dwFormatIndex = 0;
    EXPECT_EQ(ACMERR_NOTPOSSIBLE, acmFormatDetails(nullptr, &d, ACM_FORMATDETAILSF_INDEX));

    // GSM suggests 16-bit mono PCM at its own rate; PCM with a tag asked for suggests that tag.
    std::vector<BYTE> dst(max);
    ASSERT_EQ(MMSYSERR_NOERROR, acmFormatSuggest(nullptr, Wfx(gsm), Wfx(dst), max, 0));
    EXPECT_EQ(0, std::memcmp(dst.data(), PcmFormat(1, 11025).data(), sizeof(WAVEFORMATEX)));
    std::vector<BYTE> pcm = PcmFormat(2, 22050);
    // With the tag flag the destination is input as well as output, so the wanted tag must be in
    // place before the call.
    Wfx(dst)->wFormatTag = WAVE_FORMAT_IMA_ADPCM;
    ASSERT_EQ(MMSYSERR_NOERROR, acmFormatSuggest(nullptr, Wfx(pcm), Wfx(dst), max, ACM_FORMATSUGGESTF_WFORMATTAG));
    EXPECT_EQ(WAVE_FORMAT_IMA_ADPCM, Wfx(dst)->wFormatTag);
    EXPECT_EQ(2, Wfx(dst)->nChannels);
    // 256 bytes for each of 2 channels, doubled because 22,050 Hz is twice 11,025 Hz.
    EXPECT_EQ(1024, Wfx(dst)->nBlockAlign);
    Wfx(dst)->wFormatTag = WAVE_FORMAT_GSM610;
    Wfx(dst)->nChannels = 2;
    // GSM 6.10 is mono, so asking for it with two channels has no answer.
    EXPECT_EQ(ACMERR_NOTPOSSIBLE, acmFormatSuggest(nullptr, Wfx(pcm), Wfx(dst), max,
                                                   ACM_FORMATSUGGESTF_WFORMATTAG | ACM_FORMATSUGGESTF_NCHANNELS));
}

TEST(Acm, StreamSizesAndConversionLimits)
{
    std::vector<BYTE> gsm = Gsm11k(), mono = PcmFormat(1, 11025), other = PcmFormat(1, 22050);
    HACMSTREAM has = nullptr;
    ASSERT_EQ(MMSYSERR_NOERROR, acmStreamOpen(&has, nullptr, Wfx(gsm), Wfx(mono), nullptr, 0, 0, 0));
    DWORD size = 0;
    ASSERT_EQ(MMSYSERR_NOERROR, acmStreamSize(has, 520, &size, ACM_STREAMSIZEF_SOURCE));
    // 520 / 65 is 8 blocks, and 8 * 320 samples of 2 bytes are 5120.
    EXPECT_EQ(5120u, size);  // eight blocks of 320 samples
    ASSERT_EQ(MMSYSERR_NOERROR, acmStreamSize(has, 5119, &size, ACM_STREAMSIZEF_DESTINATION));
    // A decoded block takes 640 bytes. 5119 is one byte short of the eighth, leaving 7 * 65 = 455.
    EXPECT_EQ(455u, size);   // seven whole blocks fit
    EXPECT_EQ(ACMERR_NOTPOSSIBLE, acmStreamSize(has, 64, &size, ACM_STREAMSIZEF_SOURCE));

    // A header must be prepared; a part block is left unused.
    std::vector<BYTE> src(130 + 10, 0), dst(5120);
    ACMSTREAMHEADER hdr;
    hdr.pbSrc = src.data();
    hdr.cbSrcLength = static_cast<DWORD>(src.size());
    hdr.pbDst = dst.data();
    hdr.cbDstLength = static_cast<DWORD>(dst.size());
    EXPECT_EQ(ACMERR_UNPREPARED, acmStreamConvert(has, &hdr, ACM_STREAMCONVERTF_BLOCKALIGN));
    ASSERT_EQ(MMSYSERR_NOERROR, acmStreamPrepareHeader(has, &hdr, 0));
    ASSERT_EQ(MMSYSERR_NOERROR, acmStreamConvert(has, &hdr, ACM_STREAMCONVERTF_BLOCKALIGN));
    EXPECT_EQ(130u, hdr.cbSrcLengthUsed);
    // The two whole blocks in the 140 source bytes give 2 * 640 bytes; the last 10 stay with the
    // caller.
    EXPECT_EQ(1280u, hdr.cbDstLengthUsed);
    EXPECT_TRUE(hdr.fdwStatus & ACMSTREAMHEADER_STATUSF_DONE);
    // A destination too small for one block converts nothing.
    hdr.cbDstLength = 100;
    // Success does not mean progress: a caller has to look at the used lengths, or a loop over the
    // input could run forever.
    ASSERT_EQ(MMSYSERR_NOERROR, acmStreamConvert(has, &hdr, ACM_STREAMCONVERTF_BLOCKALIGN));
    EXPECT_EQ(0u, hdr.cbSrcLengthUsed);
    ASSERT_EQ(MMSYSERR_NOERROR, acmStreamUnprepareHeader(has, &hdr, 0));
    EXPECT_EQ(ACMERR_UNPREPARED, acmStreamUnprepareHeader(has, &hdr, 0));
    ASSERT_EQ(MMSYSERR_NOERROR, acmStreamClose(has, 0));
    // The closed handle is used again on purpose; the layer has to recognise it as no longer
    // valid.
    EXPECT_EQ(MMSYSERR_INVALHANDLE, acmStreamClose(has, 0));
    EXPECT_EQ(MMSYSERR_INVALHANDLE, acmStreamSize(has, 520, &size, ACM_STREAMSIZEF_SOURCE));

    // No rate conversion, no compressed-to-compressed stream, no filter, only synchronous.
    EXPECT_EQ(ACMERR_NOTPOSSIBLE, acmStreamOpen(&has, nullptr, Wfx(gsm), Wfx(other), nullptr, 0, 0, 0));
    EXPECT_EQ(ACMERR_NOTPOSSIBLE, acmStreamOpen(&has, nullptr, Wfx(gsm), Wfx(gsm), nullptr, 0, 0, 0));
    EXPECT_EQ(MMSYSERR_INVALFLAG, acmStreamOpen(&has, nullptr, Wfx(gsm), Wfx(mono), nullptr, 0, 0, ACM_STREAMOPENF_ASYNC));
    // A query creates no stream, so the handle pointer may be null.
    EXPECT_EQ(MMSYSERR_NOERROR, acmStreamOpen(nullptr, nullptr, Wfx(gsm), Wfx(mono), nullptr, 0, 0, ACM_STREAMOPENF_QUERY));
}

TEST(Acm, StereoPcmBecomesTheMeanOfItsChannels)
{
    const std::vector<short> stereo = {1000, 3000, -2000, -4000, 32767, 32767, -32768, -32768, 5, -6};
    const std::vector<short> mono = AsSamples(Convert(PcmFormat(2, 8000), PcmFormat(1, 8000), AsBytes(stereo)));
    // The full-scale pairs need a sum wider than 16 bits, and 5 with -6 shows that the mean rounds
    // toward zero: -1 / 2 is 0, where a shift would give -1.
    EXPECT_EQ((std::vector<short>{2000, -3000, 32767, -32768, 0}), mono);
    // 8-bit PCM decodes to the high byte.
    const std::vector<short> from8 = AsSamples(Convert(PcmFormat(1, 8000, 8), PcmFormat(1, 8000), {0, 128, 255}));
    // 8-bit samples are unsigned around 128, so 255 becomes 127 * 256 = 32512.
    EXPECT_EQ((std::vector<short>{-32768, 0, 32512}), from8);
}

TEST(Acm, ChooserOffersTheFormatsThroughTheUserInterface)
{
    CScriptedUI ui;
    CUIScope scope(&ui);
    DWORD max = 0;
    acmMetrics(nullptr, ACM_METRIC_MAX_SIZE_FORMAT, &max);
    std::vector<BYTE> buffer(max);
    std::vector<BYTE> gsm = Gsm11k();
    std::memcpy(buffer.data(), gsm.data(), gsm.size());
    ACMFORMATCHOOSE fc;
    // The buffer serves both ways: this style reads the first selection from it, and an accepted
    // choice is written back to it.
    fc.fdwStyle = ACMFORMATCHOOSE_STYLEF_INITTOWFXSTRUCT;
    fc.pwfx = Wfx(buffer);
    fc.cbwfx = max;
    fc.pszTitle = "Pick a recording style";
    fc.fdwEnum = ACM_FORMATENUMF_INPUT;

    // Cancelled (nothing queued): the first format shown was GSM 6.10 at 11,025 Hz.
    EXPECT_EQ(ACMERR_CANCELED, acmFormatChoose(&fc));
    ASSERT_EQ(1u, ui.ChoiceRequests().size());
    // Taken as a copy, because the group references below must stay valid while later calls record
    // further requests.
    const CScriptedUI::ChoiceAsked asked = ui.ChoiceRequests().front();
    EXPECT_EQ(CString("Pick a recording style"), asked.request.strTitle);
    // Checked before the cast, where a negative index would turn into a huge one.
    ASSERT_GE(asked.nGroup, 0);
    const CChoiceGroup& shown = asked.request.groups[static_cast<std::size_t>(asked.nGroup)];
    EXPECT_EQ(CString("GSM 6.10"), shown.strName);
    EXPECT_EQ(CString("11,025 Hz, Mono, 2 KB/s"), shown.items[static_cast<std::size_t>(asked.nItem)]);
    EXPECT_EQ(4u, shown.items.size());
    std::vector<CString> tags;
    for (const CChoiceGroup& g : asked.request.groups)
        tags.push_back(g.strName);
    EXPECT_EQ((std::vector<CString>{"PCM", "GSM 6.10", "IMA ADPCM", "MS ADPCM", "CCITT u-Law", "CCITT A-Law"}), tags);

    // Choosing 16-bit mono PCM at 22,050 Hz.
    const auto& pcm = asked.request.groups[0].items;
    const int item = static_cast<int>(std::find(pcm.begin(), pcm.end(), CString("22,050 Hz, 16 Bit, Mono, 43 KB/s")) - pcm.begin());
    // A label that was not found gives the end position, which must not be queued as a choice.
    ASSERT_LT(item, static_cast<int>(pcm.size()));
    ui.QueueChoice(0, item);
    ASSERT_EQ(MMSYSERR_NOERROR, acmFormatChoose(&fc));
    EXPECT_EQ(0, std::memcmp(buffer.data(), PcmFormat(1, 22050).data(), sizeof(WAVEFORMATEX)));
    EXPECT_STREQ("PCM", fc.szFormatTag);
    EXPECT_STREQ("22,050 Hz, 16 Bit, Mono, 43 KB/s", fc.szFormat);

    // A choice larger than the buffer is refused.
    fc.cbwfx = 20;
    const auto& groups = asked.request.groups;
    const int ms = static_cast<int>(std::find_if(groups.begin(), groups.end(), [](const CChoiceGroup& g) {
                                        return g.strName == "MS ADPCM";
                                    }) - groups.begin());
    ui.QueueChoice(ms, 0);
    EXPECT_EQ(ACMERR_NOTPOSSIBLE, acmFormatChoose(&fc));

    // Restricted to mono 8000 Hz formats: one entry per coding.
    std::vector<BYTE> restrict = PcmFormat(1, 8000);
    fc.cbwfx = max;
    fc.fdwStyle = 0;
    fc.fdwEnum = ACM_FORMATENUMF_NCHANNELS | ACM_FORMATENUMF_NSAMPLESPERSEC;
    fc.pwfxEnum = Wfx(restrict);
    ui.QueueChoice(-1, 0);
    EXPECT_EQ(ACMERR_CANCELED, acmFormatChoose(&fc));
    const std::vector<CScriptedUI::ChoiceAsked> all = ui.ChoiceRequests();
    // PCM keeps two entries, 8-bit and 16-bit, as the restriction names only channels and rate.
    for (const CChoiceGroup& g : all.back().request.groups)
        EXPECT_EQ(g.strName == "PCM" ? 2u : 1u, g.items.size()) << g.strName.GetString();
}

// Damaged format blocks are refused; damaged audio decodes to something, never past a buffer.
TEST(HostileAcm, DamagedFormatsAndBlocks)
{
    std::vector<BYTE> mono = PcmFormat(1, 11025);
    // Each row breaks one rule its coding sets for the block. After the 4-byte header, a mono IMA
    // block of 255 has 251 bytes left, which is no multiple of 4; MS ADPCM needs 7 header bytes
    // per channel, so 14 in stereo, more than the 10 given.
    struct Bad {
        WORD tag, channels, blockAlign, bits, cbSize;
    } const bad[] = {
        {WAVE_FORMAT_PCM, 1, 3, 16, 0},           // block size disagrees
        {WAVE_FORMAT_PCM, 3, 6, 16, 0},           // three channels
        {WAVE_FORMAT_PCM, 1, 3, 24, 0},           // 24-bit
        {WAVE_FORMAT_GSM610, 1, 64, 0, 2},        // not a 65-byte block
        {WAVE_FORMAT_GSM610, 1, 65, 0, 0},        // no samples-per-block field
        {WAVE_FORMAT_IMA_ADPCM, 1, 4, 4, 2},      // header only
        {WAVE_FORMAT_IMA_ADPCM, 1, 255, 4, 2},    // not whole groups
        {WAVE_FORMAT_ADPCM, 1, 256, 4, 2},        // coefficient table missing
        {WAVE_FORMAT_ADPCM, 2, 10, 4, 32},        // smaller than the block header
        {WAVE_FORMAT_MULAW, 1, 2, 8, 0},
    };
    for (const Bad& b : bad) {
        std::vector<BYTE> f(sizeof(ADPCMWAVEFORMAT), 0);
        auto* wfx = Wfx(f);
        *wfx = {b.tag, b.channels, 11025, 11025, b.blockAlign, b.bits, b.cbSize};
        HACMSTREAM has = nullptr;
        // The target is valid PCM at the same rate, so neither it nor a rate difference can be the
        // reason for the refusal.
        EXPECT_EQ(ACMERR_NOTPOSSIBLE, acmStreamOpen(&has, nullptr, wfx, Wfx(mono), nullptr, 0, 0, 0)) << b.tag << "/" << b.blockAlign;
    }

    // Random bytes in every compressed format, with step indexes, predictors and deltas out of range.
    std::mt19937 rng(7);
    // The length is a multiple of both 65 and 256, giving 1024 GSM blocks.
    std::vector<BYTE> noise(65 * 256 * 4);
    for (BYTE& v : noise)
        v = static_cast<BYTE>(rng());
    for (WORD tag : {WAVE_FORMAT_GSM610, WAVE_FORMAT_IMA_ADPCM, WAVE_FORMAT_ADPCM, WAVE_FORMAT_MULAW, WAVE_FORMAT_ALAW}) {
        std::vector<BYTE> f(ACM_METRIC_MAX_SIZE_FORMAT);
        ACMFORMATDETAILS d;
        d.dwFormatTag = tag;
        d.pwfx = Wfx(f);
        d.cbwfx = static_cast<DWORD>(f.size());
        // The index runs until the layer reports an error, so formats added to it later are tested
        // without a change here.
        for (d.dwFormatIndex = 0; acmFormatDetails(nullptr, &d, ACM_FORMATDETAILSF_INDEX) == MMSYSERR_NOERROR; ++d.dwFormatIndex) {
            std::vector<BYTE> format(f.begin(), f.begin() + AfxWaveFormatSize(d.pwfx));
            // The largest possible coefficients drive the predictor far outside 16 bits, which the
            // decoder has to withstand.
            if (tag == WAVE_FORMAT_ADPCM)
                reinterpret_cast<ADPCMWAVEFORMAT*>(format.data())->aCoef[0] = {32767, 32767};
            std::vector<BYTE> target = PcmFormat(1, d.pwfx->nSamplesPerSec);
            // Random input has no correct result, so the check asks only that some output comes
            // back.
            EXPECT_FALSE(Convert(format, target, noise).empty()) << tag;
        }
    }
}

}  // namespace
