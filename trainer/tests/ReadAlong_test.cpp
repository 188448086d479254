// The read-along on a new profile: the sample lesson spoken by espeak-ng, played from line 4
// through a sound card that takes frames at the real rate (with a sound system's 100 ms of
// buffering), at the speeds 0.5, 1.0 and 2.0. The highlighted line must be the line heard.
#include "wren_fixture.h"

#include "audio/wavebackend.h"
#include "media/TessMediaThread.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <thread>

using namespace wren;

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kLatencyMs = 100.0;

// A playback device that takes 512 frames a period at the real rate, after filling 100 ms of
// buffering at once, as the sound system does. It notes when the first frame was taken and
// keeps every frame taken.
class CPacedBackend : public tessaudio::IWaveBackend
{
public:
    struct Stream : tessaudio::IWaveStream
    {
        Stream(CPacedBackend& owner, tessaudio::WavePcmSpec spec, tessaudio::IWaveDeviceHost& host)
            : m_owner(owner), m_spec(spec), m_host(host), m_thread([this] { Run(); })
        {
        }
        ~Stream() override
        {
            m_stop = true;
            m_thread.join();
        }
        void Wake(bool) override {}
        void Run()
        {
            const std::size_t period = 512;
            const std::size_t prefill = static_cast<std::size_t>(m_spec.rate * kLatencyMs / 1000.0);
            std::vector<short> buf(period * std::max<WORD>(1, m_spec.channels));
            std::size_t taken = 0;
            Clock::time_point start{};
            while (!m_stop) {
                if (taken == 0 || !m_host.IsRunning()) {
                    // Nothing yet: wait for the first buffer.
                    if (taken == 0 && m_host.IsRunning()) {
                        std::size_t got = 0;
                        while (got < prefill && !m_stop) {
                            const std::size_t n = m_host.PullFrames(buf.data(), std::min(period, prefill - got));
                            if (n == 0)
                                break;
                            m_owner.Keep(buf.data(), n * m_spec.channels);
                            got += n;
                        }
                        if (got > 0) {
                            start = Clock::now();
                            m_owner.m_first = start;
                            m_owner.m_started = true;
                            taken = got;
                        }
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    continue;
                }
                // Paced: frame f goes out at start + (f - prefill) / rate.
                const auto due = start + std::chrono::microseconds(static_cast<long long>(
                                             1e6 * double(taken - std::min(taken, prefill)) / m_spec.rate));
                std::this_thread::sleep_until(due);
                const std::size_t n = m_host.PullFrames(buf.data(), period);
                if (n == 0) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    continue;
                }
                m_owner.Keep(buf.data(), n * m_spec.channels);
                taken += n;
            }
        }
        CPacedBackend& m_owner;
        tessaudio::WavePcmSpec m_spec;
        tessaudio::IWaveDeviceHost& m_host;
        std::atomic<bool> m_stop{false};
        std::thread m_thread;
    };

    std::vector<tessaudio::WaveDeviceDesc> Devices(bool capture) override
    {
        return capture ? std::vector<tessaudio::WaveDeviceDesc>{} : std::vector<tessaudio::WaveDeviceDesc>{{"Paced", 2}};
    }
    tessaudio::WaveDeviceDesc DefaultDevice(bool) override { return {"Paced", 2}; }
    MMRESULT Open(bool capture, UINT, const tessaudio::WavePcmSpec& spec, tessaudio::IWaveDeviceHost& host,
                  std::unique_ptr<tessaudio::IWaveStream>& stream) override
    {
        if (capture)
            return MMSYSERR_BADDEVICEID;
        m_rate = spec.rate;
        stream = std::make_unique<Stream>(*this, spec, host);
        return MMSYSERR_NOERROR;
    }
    void Keep(const short* s, std::size_t n)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_played.insert(m_played.end(), s, s + n);
    }
    void Reset()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_played.clear();
        m_started = false;
    }
    std::vector<short> Played()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_played;
    }
    std::atomic<bool> m_started{false};
    Clock::time_point m_first{};
    DWORD m_rate = 0;

private:
    std::mutex m_mutex;
    std::vector<short> m_played;
};

bool HaveEspeak()
{
    return std::system("command -v espeak-ng >/dev/null 2>&1") == 0;
}

// The 16-bit mono samples of a WAV file written by the sample lesson's speech.
std::vector<short> WavSamples(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<short> out;
    if (bytes.size() > 44)
        for (std::size_t i = 44; i + 1 < bytes.size(); i += 2)
            out.push_back(static_cast<short>(static_cast<unsigned char>(bytes[i]) | (bytes[i + 1] << 8)));
    return out;
}

class ReadAlongTest : public WrenTest
{
protected:
    CPacedBackend m_paced;
    tessaudio::CWaveBackendScope m_scope{m_paced};
};

}  // namespace

TEST_F(ReadAlongTest, TheHighlightFollowsTheSpokenLineAtEachSpeedAndListenStartsAtTheCaretsLine)
{
    if (!HaveEspeak())
        GTEST_SKIP() << "espeak-ng is not installed";
    const std::string lesson = Path("Sample Lesson.cvx"), wav = Path("Sample Lesson.wav");
    SampleLessonOptions options;
    CString error;
    ASSERT_TRUE(SpeakSampleLesson(CString(wav.c_str()), SampleLessonParagraphs(), options, error)) << error.GetString();
    ASSERT_TRUE(WriteSampleLesson(CString(lesson.c_str()), SampleLessonParagraphs(), options));
    const std::vector<short> recording = WavSamples(wav);
    // A new profile: nothing written before the first Listen.
    ASSERT_TRUE(Start({lesson}));
    CTranscriptBrowserView* view = frame()->GetBrowserView();
    CTranscriptDoc* d = view->GetDocument();
    frame()->m_bAutoReplay = 0;

    struct Speed
    {
        int position;
        double factor;
    };
    for (const Speed speed : {Speed{13, 13.0 / 25 / 3 + 0.33}, Speed{50, 1.0}, Speed{75, 2.0}}) {
        SCOPED_TRACE("speed " + std::to_string(speed.factor));
        m_paced.Reset();
        view->SetPlaybackSpeed(speed.position);
        // Listen from line 4.
        const CDocPosition line4(0, 3, 0);
        view->m_posCaret = view->m_posSelStart = view->m_posSelEnd = line4;
        int first = -1, count = 0;
        d->FindStenoLinkInfo(view->m_posCaret, 1, first, count);
        ASSERT_GE(first, 0);
        const UINT fromMs = d->GetStroke(first).GetElapsed();
        Command(ID_AUDIO_LISTEN);
        ASSERT_TRUE(SpinUntil([&] { return m_paced.m_started.load(); }, 5000)) << "nothing was played";

        // For 7 s of the recording: the line heard (by the frames the card has taken, less its buffering, at the
        // speed) and the line highlighted; for each line heard, how late the highlight came to it.
        struct Change
        {
            int line;
            double atMs;
        };
        std::vector<Change> heard, shown;
        const Clock::time_point t0 = m_paced.m_first;
        auto lineAt = [&](double recordingMs) {
            const int n = view->StrokeAtElapsed(static_cast<UINT>(std::max(0.0, recordingMs)), 400);
            CDocPosition p = d->FindStenoLink(n);
            return p.Line();
        };
        const auto window = std::chrono::milliseconds(static_cast<int>(7000 / speed.factor));
        while (Clock::now() - t0 < window) {
            QApplication::processEvents(QEventLoop::AllEvents, 5);
            const double wallMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
            const double outMs = std::max(0.0, wallMs - kLatencyMs);
            const int h = lineAt(fromMs + outMs * speed.factor);
            if (heard.empty() || heard.back().line != h)
                heard.push_back({h, wallMs});
            if (view->m_posMarkStart != view->m_posMarkEnd) {
                const int s = view->GetPlaybackPosition().Line();
                if (shown.empty() || shown.back().line != s)
                    shown.push_back({s, wallMs});
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        Command(ID_AUDIO_STOP);
        // The next Listen as soon as the sound has stopped (the file may still be closing).
        SpinUntil([&] { return !view->GetMediaThread()->IsPlaying(); }, 3000);
        ASSERT_FALSE(heard.empty());
        // Listen from line 4 starts the sound at line 4's first word.
        EXPECT_EQ(heard.front().line, 3);
        ASSERT_FALSE(shown.empty()) << "no line was highlighted";
        EXPECT_EQ(shown.front().line, 3);
        double worst = 0;
        for (const Change& c : heard) {
            double at = -1;
            for (const Change& s : shown)
                if (s.line == c.line) {
                    at = s.atMs;
                    break;
                }
            ASSERT_GE(at, 0) << "line " << c.line + 1 << " was heard but never highlighted";
            worst = std::max(worst, std::abs(at - c.atMs));
        }
        std::printf("speed %.2f: %zu lines heard, the highlight within %.0f ms of each\n", speed.factor, heard.size(), worst);
        EXPECT_LE(worst, 300.0);

        if (speed.position == 50) {
            // What the card played first is the recording from line 4's first word on.
            const std::vector<short> played = m_paced.Played();
            const std::size_t at = static_cast<std::size_t>(std::llround(double(fromMs) * m_paced.m_rate / 1000.0));
            ASSERT_GT(played.size(), 2000u);
            ASSERT_GT(recording.size(), at + 2000);
            int same = 0;
            for (std::size_t i = 0; i < 2000; ++i)
                same += std::abs(played[i] - recording[at + i]) <= 2 ? 1 : 0;
            EXPECT_GT(same, 1900) << "the first sound played is not line 4's";
        }
    }
}
