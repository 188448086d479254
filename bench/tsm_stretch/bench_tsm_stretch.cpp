// Time-stretching ten minutes of 11,025 Hz speech-like audio at 0.5 and 2.0, fed as playback
// feeds it (2,560-sample chunks, the stream set up as for playback), against sox's "tempo"
// effect with its default setting (libsox) doing the same job in the same run. Prints each as a
// multiple of real time on one core, the ratio, and whether the goal (no slower than sox's
// default tempo) is met.
#include "media/Tsm.h"

#include <sox.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRate = 11025;
constexpr double kSeconds = 600;
constexpr unsigned kChunk = 2560;  // one GSM 6.10 record of 520 bytes, decoded
constexpr int kRuns = 3;

double Since(Clock::time_point a)
{
    return std::chrono::duration<double>(Clock::now() - a).count();
}

std::vector<short> SpeechLike()
{
    const std::size_t n = static_cast<std::size_t>(kRate * kSeconds);
    std::vector<short> s(n);
    unsigned noise = 1;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = double(i) / kRate;
        const double pitch = 120 + 30 * std::sin(2 * M_PI * 0.3 * t);
        const double env = std::max(0.0, std::sin(2 * M_PI * 3.5 * t));
        double v = 0;
        for (int h = 1; h <= 8; ++h)
            v += std::sin(2 * M_PI * pitch * h * t) / h;
        noise = noise * 1103515245u + 12345u;
        v += (static_cast<int>((noise >> 16) % 2001) - 1000) / 8000.0;
        s[i] = static_cast<short>(std::lround(7000 * env * v));
    }
    return s;
}

// Seconds for our stream to stretch the whole signal, and the samples it produced.
double Ours(const std::vector<short>& in, double factor, std::size_t& produced)
{
    CTsmStreamObj tsm;
    tsm.Init(kRate, 0);
    tsm.SetSpeed(factor);
    tsm.SetQuality(3);
    tsm.SetStepMultipliers(3.0, 3.0);
    tsm.AllocBuffer(2 * kChunk);
    std::vector<short> out(4 * kChunk);
    produced = 0;
    const Clock::time_point start = Clock::now();
    for (std::size_t at = 0; at < in.size(); at += kChunk) {
        const unsigned n = static_cast<unsigned>(std::min<std::size_t>(kChunk, in.size() - at));
        tsm.SetSpeed(factor);
        int made = static_cast<int>(out.size());
        tsm.Process(in.data() + at, n, out.data(), &made, 0);
        produced += static_cast<std::size_t>(made);
    }
    return Since(start);
}

// Seconds for sox's tempo effect on the same samples (read from memory, written nowhere).
double Sox(const std::vector<short>& in, double factor)
{
    sox_signalinfo_t signal = {kRate, 1, 16, in.size(), nullptr};
    sox_encodinginfo_t encoding = {SOX_ENCODING_SIGN2, 16, 0, sox_option_no, sox_option_no, sox_option_no, sox_false};
    sox_format_t* input = sox_open_mem_read(const_cast<short*>(in.data()), in.size() * 2, &signal, &encoding, "raw");
    sox_format_t* output = sox_open_write("", &input->signal, &input->encoding, "null", nullptr, nullptr);
    if (!input || !output) {
        std::fprintf(stderr, "sox could not open its streams\n");
        return 0;
    }
    const Clock::time_point start = Clock::now();
    sox_effects_chain_t* chain = sox_create_effects_chain(&input->encoding, &output->encoding);
    sox_signalinfo_t between = input->signal;
    char* args[2];
    sox_effect_t* e = sox_create_effect(sox_find_effect("input"));
    args[0] = reinterpret_cast<char*>(input);
    sox_effect_options(e, 1, args);
    sox_add_effect(chain, e, &between, &input->signal);
    free(e);
    e = sox_create_effect(sox_find_effect("tempo"));
    std::string value = std::to_string(factor);
    args[0] = value.data();
    sox_effect_options(e, 1, args);
    sox_add_effect(chain, e, &between, &input->signal);
    free(e);
    e = sox_create_effect(sox_find_effect("output"));
    args[0] = reinterpret_cast<char*>(output);
    sox_effect_options(e, 1, args);
    sox_add_effect(chain, e, &between, &output->signal);
    free(e);
    sox_flow_effects(chain, nullptr, nullptr);
    sox_delete_effects_chain(chain);
    const double seconds = Since(start);
    sox_close(output);
    sox_close(input);
    return seconds;
}

}  // namespace

int main()
{
    if (sox_init() != SOX_SUCCESS) {
        std::fprintf(stderr, "sox_init failed\n");
        return 1;
    }
    const std::vector<short> audio = SpeechLike();
    std::printf("time-stretch of %.0f s of %d Hz mono audio, best of %d runs, one core\n", kSeconds, kRate, kRuns);
    for (const double factor : {0.5, 2.0}) {
        double ours = 1e9, sox = 1e9;
        std::size_t produced = 0;
        for (int run = 0; run < kRuns; ++run) {
            ours = std::min(ours, Ours(audio, factor, produced));
            sox = std::min(sox, Sox(audio, factor));
        }
        std::printf("factor %.1f: CTsmStream %8.0fx real time (%.3f s, %.1f s of output)   sox tempo (default) %6.0fx (%.3f s)   "
                    "ours/sox time %.2f (goal at most 1.00: %s)\n",
                    factor, kSeconds / ours, ours, double(produced) / kRate, kSeconds / sox, sox, ours / sox,
                    ours <= sox ? "met" : "missed");
    }
    sox_quit();
    return 0;
}
