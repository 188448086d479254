// Every serial make on a real pseudo-terminal, through the catalogue as a program opens it: the
// far side hanging up ends realtime and downloads with the port error, line noise before a good
// packet costs no more than reading it (makes without framing: noise aligned to their records),
// and Baron's open does not wait out a writer that keeps sending.
#include "FakeXScribe.h"
#include "PtyWriterSupport.h"

#include "xscribe/XScribeDrivers.h"

#include "afx/ui_service.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <random>

using namespace ptywriter;
using Bytes = CScriptedWriter::Bytes;
using Clock = std::chrono::steady_clock;

namespace {

long Ms(Clock::duration d) { return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count()); }

Bytes Text(const char* s) { return Bytes(s, s + std::strlen(s)); }

// --- XScribe -------------------------------------------------------------------------------------

// An XScribe writer ("FCAT") holding `units`: read request n asking for u units is answered with
// the codes answer(n, u, codes) gives; answer returning false ends the serving unanswered.
struct XScribeWriter {
    long units = 0;
    std::function<bool(int, int, Bytes&)> answer;
    Bytes noiseBefore;
    std::atomic<long> lastAnswerMs{0};
    Clock::time_point start = Clock::now();

    CScriptedWriter::Responder Responder()
    {
        return [this, reads = 0](const Bytes& in) mutable {
            CScriptedWriter::Reply r;
            while (in.size() - r.consumed >= 28) {
                const unsigned char* data = in.data() + r.consumed + 18;
                r.consumed += 28;
                Bytes reply;
                if (data[0] == 0x03) {
                    reply = fakexscribe::Reply(Text("XXXXFCAT"));
                } else if (data[0] == 0x04) {
                    reply = fakexscribe::Reply({static_cast<unsigned char>(units), static_cast<unsigned char>(units >> 8),
                                          static_cast<unsigned char>(units >> 16)});
                } else if (data[7] == 0x03) {
                    r.send = fakexscribe::Reply({0x00});
                    r.done = true;
                    return r;
                } else {
                    Bytes codes;
                    if (!answer(++reads, data[4], codes)) {
                        r.done = true;
                        return r;
                    }
                    Bytes d(6, 0);
                    d.insert(d.end(), codes.begin(), codes.end());
                    const Bytes good = fakexscribe::Reply(d);
                    reply.insert(reply.end(), good.begin(), good.end());
                    // Noise set by the answer goes before the reply.
                    if (!noiseBefore.empty()) {
                        reply.insert(reply.begin(), noiseBefore.begin(), noiseBefore.end());
                        noiseBefore.clear();
                    }
                    lastAnswerMs = Ms(Clock::now() - start);
                }
                r.send.insert(r.send.end(), reply.begin(), reply.end());
            }
            return r;
        };
    }
};

// --- Baron: the download's side ----------------------------------------------------------------

Bytes BaronBlock(unsigned char number, const Bytes& data)
{
    Bytes b(264, 0);
    b[0] = 0xC0;
    b[1] = number;
    const int len = static_cast<int>(data.size()) + 3;
    b[2] = static_cast<unsigned char>(len);
    b[3] = static_cast<unsigned char>(len >> 8);
    b[4] = 1;
    std::copy(data.begin(), data.end(), b.begin() + 6);
    return b;
}

// The handshake answered, block 1 sent, and the serving ended at the request of block 2.
CScriptedWriter::Responder BaronDownloadUntilBlockTwo()
{
    return [state = 0](const Bytes& in) mutable {
        CScriptedWriter::Reply r;
        if (state == 0) {
            r.consumed = in.size();
            if (std::find(in.begin(), in.end(), 0xFF) != in.end()) {
                r.send.assign(4, 0xFF);
                state = 1;
            }
            return r;
        }
        if (state == 1) {
            static const Bytes ready = {'*', 'T', '*'};
            auto it = std::search(in.begin(), in.end(), ready.begin(), ready.end());
            if (it == in.end())
                return r;
            r.consumed = static_cast<size_t>(it - in.begin()) + 3;
            r.send = {0x06};
            state = 2;
            return r;
        }
        if (in.size() < 2)
            return r;
        r.consumed = 2;
        if (in[1] == 1)
            r.send = BaronBlock(1, {0x01, 0x00});
        else
            r.done = true;
        return r;
    };
}

// Types the job into the running Merit job choice and presses OK.
void ChooseMeritJob()
{
    QTimer::singleShot(0, qApp, [] {
        CDialog* d = CDialog::GetRunningModal();
        ASSERT_NE(d, nullptr);
        qobject_cast<QLineEdit*>(d->GetDlgItem(12505)->GetWidget())->setText("1");
        qobject_cast<QAbstractButton*>(d->GetDlgItem(IDOK)->GetWidget())->click();
    });
}

struct HangUpCase {
    const char* name;
    long id;
    int baud;
    // The writer's side up to the hang-up, which follows.
    std::function<void(CScriptedWriter&)> script;
    size_t strokes;      // delivered before the hang-up
    bool jobDialog = false;
};

} // namespace

TEST(WriterLine, HangUpEndsEveryMakeWithThePortError)
{
    auto xscribe = std::make_shared<XScribeWriter>();
    const HangUpCase cases[] = {
        {"Gemini PR realtime", 11, 9600,
         [](CScriptedWriter& w) { w.Wait(300).Send({0x80, 0x40, 0, 0, 0, 0}).Wait(300); }, 1},
        {"Flash realtime", 1, 9600, [](CScriptedWriter& w) { w.Wait(300).Send({0x01, 0x02, 0x03, 0xFF}).Wait(300); }, 1},
        {"Flash download", 5, 9600,
         [](CScriptedWriter& w) { w.Expect({'X'}).Expect({'D'}).Send({0x01, 0x02, 0x03, 0xFF}).Wait(300); }, 1},
        {"Impact realtime", 7, 9600, [](CScriptedWriter& w) { w.Wait(300).SendText("{S}").Wait(300); }, 1},
        {"Merit realtime", 13, 9600,
         [](CScriptedWriter& w) { w.Expect(Text("RTON\r")).Send({'\r'}).Send({0x00, 0x80, 0x00, 0x00}).Wait(300); }, 1},
        {"Merit download", 14, 9600,
         [](CScriptedWriter& w) {
             w.Expect(Text("\rF1"))
                 .Send({'1'})
                 .Expect(Text("JOBS\r"))
                 .Send({'\r', 1})
                 .Expect(Text("POS001\r"), 15000)
                 .Send({'\r', 26})
                 .Expect(Text("FU"), 8000)
                 .Send({0x00, 0x80, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00})
                 .Wait(3000);
         },
         2, true},
        {"Baron realtime", 12, 9600, [](CScriptedWriter& w) { w.Wait(700).Send({0x01, 0x00}).Wait(300); }, 1},
        {"Baron download", 15, 9600, [](CScriptedWriter& w) { w.Serve(BaronDownloadUntilBlockTwo(), 8000); }, 1},
        {"XScribe realtime", 3, 19200,
         [xscribe](CScriptedWriter& w) {
             xscribe->units = 10;
             xscribe->answer = [](int n, int, Bytes& codes) {
                 if (n == 1)
                     codes = {0x8B};
                 return n < 3;
             };
             w.Serve(xscribe->Responder(), 8000);
         },
         1},
        {"XScribe download", 16, 19200,
         [](CScriptedWriter& w) {
             static XScribeWriter download;
             download.units = 150;
             download.answer = [](int n, int units, Bytes& codes) {
                 codes.assign(static_cast<size_t>(units), 0x8B);
                 return n < 2;
             };
             w.Serve(download.Responder(), 8000);
         },
         100},
    };
    for (const HangUpCase& c : cases) {
        SCOPED_TRACE(c.name);
        WriterOnPort w(c.baud);
        c.script(w.writer);
        w.writer.HangUp();
        w.writer.Start();
        CScriptedUI ui;
        CUIScope scope(&ui);
        SourcePtr source = NewSource(c.id);
        ASSERT_TRUE(source);
        if (c.jobDialog)
            ChooseMeritJob();
        ASSERT_EQ(source->Open(), StenoStreamReady);
        EXPECT_EQ(Take(*source, c.strokes, nullptr, 15000).size(), c.strokes);
        // The script ends with the hang-up; from then on the source must end by itself.
        EXPECT_TRUE(w.writer.Finish(20000)) << w.writer.Failure();
        const auto hungUp = Clock::now();
        bool ended = false;
        const auto after = Take(*source, 1000, &ended, 5000);
        const long took = Ms(Clock::now() - hungUp);
        EXPECT_TRUE(ended);
        EXPECT_LE(took, 1000) << "ended " << took << " ms after the hang-up";
        EXPECT_EQ(source->GetLastStenoStreamError(), StenoStreamPortError);
        EXPECT_EQ(after.size(), 0u);
        const auto closing = Clock::now();
        source->Close();
        EXPECT_LE(Ms(Clock::now() - closing), 1000);
    }
}

namespace {

// Noise, then one good packet.
struct NoiseCase {
    const char* name;
    long id;
    std::function<Bytes(std::mt19937&)> noise;
    Bytes good;  // the last stroke decoded must be this one (the noise may decode as keys)
    std::function<void(CScriptedWriter&)> opening;
};

Bytes RandomBytes(std::mt19937& rng, size_t n)
{
    std::uniform_int_distribution<int> byte(0, 255);
    Bytes b(n);
    for (unsigned char& x : b)
        x = static_cast<unsigned char>(byte(rng));
    return b;
}

} // namespace

TEST(WriterLine, NoiseThenAGoodPacket)
{
    // Makes without framing, with noise aligned to their records; the makes with framing or an end
    // mark: NoiseResyncTest.cpp, with noise of any length.
    const NoiseCase cases[] = {
        {"Merit", 13, [](std::mt19937& r) { return RandomBytes(r, 1000); }, {0x00, 0x80, 0x00, 0x00},
         [](CScriptedWriter& w) { w.Expect(Text("RTON\r")).Send({'\r'}); }},
        {"Baron", 12,
         [](std::mt19937& r) {
             Bytes b = RandomBytes(r, 998);
             b.insert(b.end(), {0x01, 0x00});  // no mark left over for the good stroke
             return b;
         },
         {0x01, 0x42, 0x84}, nullptr},
    };
    for (const NoiseCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937 rng(83);
        Bytes line = c.noise(rng);
        line.insert(line.end(), c.good.begin(), c.good.end());
        WriterOnPort w;
        if (c.opening)
            c.opening(w.writer);
        constexpr int kSendAfterMs = 1000;
        w.writer.Wait(kSendAfterMs).Send(line).Wait(1500);
        SourcePtr source = NewSource(c.id);
        ASSERT_TRUE(source);
        w.writer.Start();
        ASSERT_EQ(source->Open(), StenoStreamReady);
        // The open ends at the writer's last answer, if any: the line follows the wait.
        const auto started = Clock::now();

        std::vector<CStroke> strokes;
        std::vector<long> at;
        const auto until = started + std::chrono::milliseconds(kSendAfterMs + 1500);
        while (Clock::now() < until) {
            CStroke s;
            if (source->GetStroke(s) == StenoStreamReady) {
                strokes.push_back(s);
                at.push_back(Ms(Clock::now() - started) - kSendAfterMs);
            } else {
                source->WaitForStroke(20);
            }
        }
        ASSERT_FALSE(strokes.empty());
        EXPECT_LE(at.back(), 500) << "the good stroke came " << at.back() << " ms after the line (first stroke "
                                  << at.front() << " ms, " << strokes.size() << " strokes)";
        source->Close();
        w.writer.Finish();

        // The good packet on a clean line gives the same stroke.
        WriterOnPort clean;
        if (c.opening)
            c.opening(clean.writer);
        clean.writer.Wait(300).Send(c.good).Wait(500);
        clean.writer.Start();
        SourcePtr reference = NewSource(c.id);
        ASSERT_EQ(reference->Open(), StenoStreamReady);
        const auto good = Take(*reference, 1, nullptr, 3000);
        ASSERT_EQ(good.size(), 1u);
        EXPECT_EQ(strokes.back(), good[0]) << Text(strokes);
        reference->Close();
        clean.writer.Finish();
    }
}

// The reply to a read request comes behind 1,000 bytes of noise: the stroke in it is delivered
// from that same exchange.
TEST(WriterLine, XScribeReplyBehindNoise)
{
    WriterOnPort w(19200);
    XScribeWriter x;
    x.units = 10;
    std::mt19937 rng(83);
    const Bytes noise = RandomBytes(rng, 1000);
    x.answer = [&](int n, int, Bytes& codes) {
        if (n == 3) {
            x.noiseBefore = noise;
            codes = {0x8B};
        }
        return n < 40;
    };
    w.writer.Serve(x.Responder(), 8000);
    w.writer.Start();
    SourcePtr source = NewSource(3);
    ASSERT_TRUE(source);
    ASSERT_EQ(source->Open(), StenoStreamReady);
    const auto got = Take(*source, 2, nullptr, 2000);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(Text(got), std::string(CSteno("AOEU", 0).GetStrDisplay(0)));
    source->Close();
    w.writer.Finish();
}

// A writer that sends a stroke every 50 ms while the source opens: the open drops what it
// finds for a bounded time and returns.
TEST(WriterLine, BaronOpenUnderASteadyStream)
{
    WriterOnPort w;
    for (int i = 0; i < 100; ++i)
        w.writer.Send({0x01, 0x42, 0x00}).Wait(50);
    w.writer.Start();
    SourcePtr source = NewSource(12);
    ASSERT_TRUE(source);
    const auto opening = Clock::now();
    ASSERT_EQ(source->Open(), StenoStreamReady);
    const long took = Ms(Clock::now() - opening);
    EXPECT_LE(took, 500) << "Open took " << took << " ms";
    // Strokes written after the open are delivered.
    EXPECT_GE(Take(*source, 5, nullptr, 3000).size(), 5u);
    source->Close();
    w.writer.Finish(10000);
}
