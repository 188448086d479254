// Line noise of any length and every byte value, then the line's usual pause and one good stroke,
// for every make whose protocol frames its packets or marks their end: the good stroke comes out
// exactly as the writer sent it. Twenty seeds a make, each on its own pseudo-terminal and
// source, run side by side.
#include "FakeStentura.h"
#include "FakeXScribe.h"
#include "PtyWriterSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <ostream>
#include <random>
#include <string>
#include <vector>

using namespace ptywriter;
using Bytes = CScriptedWriter::Bytes;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kSeeds = 20;
constexpr int kFirstPort = 40;
constexpr int kPauseMs = 300;
// A guard for the wait, far above the time a stroke takes; the figure itself is printed.
constexpr int kGuardMs = 15000;

// 1 to 2,000 bytes, each of any value.
Bytes Noise(unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> length(1, 2000), byte(0, 255);
    Bytes b(static_cast<size_t>(length(rng)));
    for (unsigned char& x : b)
        x = static_cast<unsigned char>(byte(rng));
    return b;
}

// One seed: a writer on its own port, the source reading it, and every stroke with its time.
struct SeedRun {
    std::unique_ptr<CScriptedWriter> writer;
    SourcePtr source;
    Bytes noise;
    std::mutex mutex;
    bool sent = false;
    Clock::time_point goodSent;
    std::atomic<bool> armed{false};
    std::unique_ptr<fakestentura::FakeStentura> stentura;
    std::unique_ptr<fakexscribe::XScribeWriter> xscribe;
    std::vector<std::pair<CStroke, Clock::time_point>> strokes;

    bool GoodSent(Clock::time_point* at)
    {
        if (stentura)
            return stentura->ReplyAfterNoiseSent(at);
        if (xscribe)
            return xscribe->ReplyAfterNoiseSent(at);
        std::lock_guard<std::mutex> lock(mutex);
        *at = goodSent;
        return sent;
    }
};

enum class Kind { Unasked, Stentura, XScribe };

struct Make {
    const char* name;
    long id;
    int baud;
    Kind kind;
    Bytes good;              // the good stroke as the line carries it
    CStroke (*expected)();   // the stroke it is
};

const Bytes kGemini = {0x80, 0x5E, 0x00, 0x08, 0x00, 0x01};
const Bytes kFlash = {0x21, 0x12, 0x0C, 0xFF};
const Bytes kStentura = {0x0F, 0x24, 0x12, 0x21};

CStroke Steno(const char* text)
{
    CStroke s;
    s.SetString(text, 0);
    return s;
}

void PrintTo(const Make& make, std::ostream* os) { *os << make.name; }

Bytes TextBytes(const char* s) { return Bytes(s, s + std::char_traits<char>::length(s)); }

class NoiseResync : public ::testing::TestWithParam<Make> {};

TEST_P(NoiseResync, TheGoodStrokeAfterThePauseIsDecodedExactly)
{
    const Make& make = GetParam();
    AfxGetAppProfile()->WriteProfileInt("Writer", "PortBaud", make.baud);
    std::vector<std::unique_ptr<SeedRun>> runs;
    for (int i = 0; i < kSeeds; ++i) {
        auto run = std::make_unique<SeedRun>();
        run->writer = std::make_unique<CScriptedWriter>();
        run->noise = Noise(static_cast<unsigned>(1000 + i));
        const int port = kFirstPort + i;
        run->writer->MapToPort(port);
        AfxGetAppProfile()->WriteProfileInt("Writer", "Port", port);
        SeedRun* r = run.get();
        switch (make.kind) {
        case Kind::Unasked:
            // The writer sends unasked: the line starts once the source has the port.
            r->writer->Send(r->noise)
                .Wait(kPauseMs)
                .SendFrom([r, good = make.good] {
                    std::lock_guard<std::mutex> lock(r->mutex);
                    r->goodSent = Clock::now();
                    r->sent = true;
                    return good;
                })
                .Wait(kGuardMs);
            break;
        case Kind::Stentura:
            r->stentura = std::make_unique<fakestentura::FakeStentura>();
            r->stentura->noiseBeforeData = r->noise;
            r->stentura->pauseAfterNoiseMs = kPauseMs;
            r->writer->Serve(r->stentura->Responder(), kGuardMs);
            r->writer->Start();
            break;
        case Kind::XScribe:
            r->xscribe = std::make_unique<fakexscribe::XScribeWriter>();
            r->xscribe->model = "FCAT";
            r->xscribe->units = 500;
            r->xscribe->noiseBeforeCodes = r->noise;
            r->xscribe->pauseAfterNoiseMs = kPauseMs;
            r->xscribe->codes = [r, good = make.good](const fakexscribe::Read& read) {
                return r->armed.load() && read.position == 500 ? good : Bytes{};
            };
            r->writer->Serve(r->xscribe->Responder(), kGuardMs);
            r->writer->Start();
            break;
        }
        // Each source reads its port from the profile as it opens, so the opens go one by one.
        r->source = NewSource(make.id);
        ASSERT_TRUE(r->source);
        ASSERT_EQ(r->source->Open(), StenoStreamReady) << "seed " << i;
        runs.push_back(std::move(run));
    }
    // Every source is open: the noise comes on every line at once.
    for (auto& r : runs) {
        switch (make.kind) {
        case Kind::Unasked:
            r->writer->Start();
            break;
        case Kind::Stentura: {
            // The realtime file grows once the driver has read to its end.
            const auto until = Clock::now() + std::chrono::milliseconds(kGuardMs);
            while (r->stentura->EmptyRealtimeReads() < 1 && Clock::now() < until)
                r->source->WaitForStroke(20);
            r->stentura->AddRealtime(make.good);
            break;
        }
        case Kind::XScribe:
            r->armed = true;
            break;
        }
    }

    // Poll every source as a program does until each has a stroke from after its good one was sent.
    auto done = [&](SeedRun& r) {
        Clock::time_point at;
        if (!r.GoodSent(&at))
            return false;
        return std::any_of(r.strokes.begin(), r.strokes.end(), [&](const auto& s) { return s.second >= at; });
    };
    const auto until = Clock::now() + std::chrono::milliseconds(kGuardMs);
    for (;;) {
        bool all = true;
        for (auto& r : runs) {
            CStroke s;
            while (r->source->GetStroke(s) == StenoStreamReady)
                r->strokes.emplace_back(s, Clock::now());
            all = all && done(*r);
        }
        if (all || Clock::now() >= until)
            break;
        runs.front()->source->WaitForStroke(5);
    }

    long slowest = 0;
    for (int i = 0; i < kSeeds; ++i) {
        SeedRun& r = *runs[static_cast<size_t>(i)];
        SCOPED_TRACE("seed " + std::to_string(i) + ", " + std::to_string(r.noise.size()) + " bytes of noise");
        CStroke s;
        while (r.source->GetStroke(s) == StenoStreamReady)
            r.strokes.emplace_back(s, Clock::now());
        Clock::time_point at;
        ASSERT_TRUE(r.GoodSent(&at)) << "the good stroke was never sent";
        std::vector<CStroke> after;
        Clock::time_point first;
        for (const auto& k : r.strokes) {
            if (k.second < at)
                continue;
            if (after.empty())
                first = k.second;
            after.push_back(k.first);
        }
        ASSERT_EQ(after.size(), 1u) << "strokes after the pause: " << Text(after);
        const CStroke expected = make.expected();
        EXPECT_EQ(std::string(after[0].GetStrCompressed(0)), std::string(expected.GetStrCompressed(0)));
        EXPECT_EQ(after[0].GetUINT() & CStroke::kKeyMask, expected.GetUINT() & CStroke::kKeyMask);
        slowest = std::max(slowest, static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(first - at).count()));
    }
    // The figure: the slowest seed's time from the good stroke on the line to the program.
    std::printf("[ figure ] %s: slowest good stroke after noise %ld ms (goal 500 ms)\n", make.name, slowest);
    RecordProperty("slowest_ms", static_cast<int>(slowest));
    for (int i = 0; i < kSeeds; ++i) {
        runs[static_cast<size_t>(i)]->source->Close();
        runs[static_cast<size_t>(i)]->writer->Finish(0);
        AfxSetCommDevicePath(kFirstPort + i, "");
    }
}

const Make kMakes[] = {
    {"GeminiPR", 11, 9600, Kind::Unasked, kGemini, [] { return Steno("STKPWEZ"); }},
    {"Flash", 1, 9600, Kind::Unasked, kFlash,
     [] {
         CStroke s;
         s.SetFlash(kFlash.data());
         return s;
     }},
    {"Impact", 7, 9600, Kind::Unasked, TextBytes("{STKPWHR}"), [] { return Steno("STKPWHR"); }},
    {"Stentura", 2, 9600, Kind::Stentura, kStentura,
     [] {
         CStroke s;
         s.SetStentura(kStentura.data());
         return s;
     }},
    {"XScribe", 3, 19200, Kind::XScribe, {0x8B}, [] { return Steno("AOEU"); }},
};

INSTANTIATE_TEST_SUITE_P(EveryFramedMake, NoiseResync, ::testing::ValuesIn(kMakes),
                         [](const ::testing::TestParamInfo<Make>& info) { return std::string(info.param.name); });

} // namespace
