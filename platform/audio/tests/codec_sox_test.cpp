// Every coded format against sox in the same run: sox encodes a test signal and our decode
// must match sox's own decode; we encode and sox must read our file back close to the signal.
#include "audio_test_util.h"

#include <gtest/gtest.h>

using namespace audiotest;

namespace {

struct SoxCase {
    const char* name;
    std::vector<std::string> encoding;  // sox output options
    WORD tag;
    int channels;
    int tolerance;  // largest difference from sox's decode
};

const std::vector<SoxCase>& Cases()
{
    static const std::vector<SoxCase> cases = {
        {"gsm", {"-e", "gsm-full-rate"}, WAVE_FORMAT_GSM610, 1, 0},
        {"ima", {"-e", "ima-adpcm"}, WAVE_FORMAT_IMA_ADPCM, 1, 0},
        {"ima_stereo", {"-e", "ima-adpcm"}, WAVE_FORMAT_IMA_ADPCM, 2, 0},
        {"ms", {"-e", "ms-adpcm"}, WAVE_FORMAT_ADPCM, 1, 0},
        {"ms_stereo", {"-e", "ms-adpcm"}, WAVE_FORMAT_ADPCM, 2, 0},
        {"mulaw", {"-e", "mu-law"}, WAVE_FORMAT_MULAW, 1, 0},
        {"alaw_stereo", {"-e", "a-law"}, WAVE_FORMAT_ALAW, 2, 0},
        {"pcm8", {"-e", "unsigned", "-b", "8"}, WAVE_FORMAT_PCM, 1, 0},
        {"pcm16_stereo", {"-e", "signed", "-b", "16"}, WAVE_FORMAT_PCM, 2, 0},
    };
    return cases;
}

constexpr DWORD kRate = 11025;

std::vector<std::string> RawIn(int channels)
{
    return {"-t", "raw", "-r", std::to_string(kRate), "-e", "signed", "-b", "16", "-L", "-c", std::to_string(channels)};
}

std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Mono mean of interleaved stereo, as the codec layer mixes it.
std::vector<short> ToMono(const std::vector<short>& s, int channels)
{
    if (channels == 1)
        return s;
    std::vector<short> out(s.size() / 2);
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<short>((s[2 * i] + s[2 * i + 1]) / 2);
    return out;
}

// sox's encoding of the signal in the case's format, as a WAV file in dir.
std::string SoxEncode(const std::string& dir, const SoxCase& c, const std::vector<short>& signal)
{
    WriteRaw(dir + "/in.raw", signal);
    std::string out;
    const std::string wav = dir + "/sox.wav";
    EXPECT_EQ(0, tesstest::Run(Join(Join(Join({"sox", "-D"}, RawIn(c.channels)), {dir + "/in.raw"}), Join(c.encoding, {wav})), &out))
        << out;
    return wav;
}

// sox's decoding of a WAV file to 16-bit samples.
std::vector<short> SoxDecode(const std::string& wav)
{
    std::string out;
    const std::string raw = wav + ".raw";
    EXPECT_EQ(0, tesstest::Run({"sox", "-D", wav, "-t", "raw", "-e", "signed", "-b", "16", "-L", raw}, &out)) << out;
    return ReadRaw(raw);
}

void PrintTo(const SoxCase& c, std::ostream* os)
{
    *os << c.name;
}

class SoxCodec : public ::testing::TestWithParam<SoxCase> {};

TEST_P(SoxCodec, DecodesWhatSoxEncodesAsSoxDecodesIt)
{
    const SoxCase& c = GetParam();
    const std::string dir = tesstest::NewDir(std::string("sox-") + c.name);
    const std::string wav = SoxEncode(dir, c, TestSignal(kRate, 2.0, c.channels));
    const std::vector<short> reference = ToMono(SoxDecode(wav), c.channels);

    std::vector<BYTE> format, data;
    ASSERT_TRUE(ReadWav(wav, format, data));
    const auto* wfx = reinterpret_cast<const WAVEFORMATEX*>(format.data());
    ASSERT_EQ(c.tag, wfx->wFormatTag);
    ASSERT_EQ(c.channels, wfx->nChannels);
    const std::vector<short> ours = AsSamples(Convert(format, PcmFormat(1, kRate), data));
    ASSERT_FALSE(ours.empty());
    // Whole blocks only: a last block sox filled partly may be left out.
    ASSERT_GE(ours.size() + 1024, reference.size());
    const std::size_t n = std::min(ours.size(), reference.size());
    int worst = 0;
    std::size_t at = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const int d = std::abs(ours[i] - reference[i]);
        if (d > worst) {
            worst = d;
            at = i;
        }
    }
    EXPECT_LE(worst, c.tolerance) << "at sample " << at << " of " << n;
}

TEST_P(SoxCodec, SoxReadsWhatWeEncode)
{
    const SoxCase& c = GetParam();
    const std::string dir = tesstest::NewDir(std::string("enc-") + c.name);
    const std::vector<short> signal = TestSignal(kRate, 2.0, c.channels);
    const std::vector<BYTE> pcm = PcmFormat(static_cast<WORD>(c.channels), kRate);
    // The format the layer offers for this tag at the rate and channel count.
    ACMFORMATDETAILS details;
    std::vector<BYTE> format(ACM_METRIC_MAX_SIZE_FORMAT);
    bool found = false;
    for (DWORD i = 0; !found; ++i) {
        details.dwFormatTag = c.tag;
        details.dwFormatIndex = i;
        details.pwfx = reinterpret_cast<LPWAVEFORMATEX>(format.data());
        details.cbwfx = static_cast<DWORD>(format.size());
        if (acmFormatDetails(nullptr, &details, ACM_FORMATDETAILSF_INDEX) != MMSYSERR_NOERROR)
            break;
        const auto* f = details.pwfx;
        found = f->nSamplesPerSec == kRate && f->nChannels == c.channels &&
                (c.tag != WAVE_FORMAT_PCM || f->wBitsPerSample == (c.encoding.size() > 2 ? std::stoi(c.encoding[3]) : 16));
    }
    ASSERT_TRUE(found);
    format.resize(AfxWaveFormatSize(details.pwfx));

    const std::vector<BYTE> coded = Convert(pcm, format, AsBytes(signal));
    ASSERT_FALSE(coded.empty());
    ASSERT_TRUE(WriteWav(dir + "/ours.wav", format, coded));
    const std::vector<short> back = SoxDecode(dir + "/ours.wav");
    ASSERT_GE(back.size() + 2048, signal.size());
    // About as close to the signal as sox's own encoder comes.
    const double soxSnr = SnrDb(signal, SoxDecode(SoxEncode(dir, c, signal)));
    EXPECT_GE(SnrDb(signal, back), std::min(soxSnr - 2.0, 60.0)) << "sox: " << soxSnr << " dB";
}

INSTANTIATE_TEST_SUITE_P(Formats, SoxCodec, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<SoxCase>& info) { return std::string(info.param.name); });

}  // namespace
