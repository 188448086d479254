// The lesson audio of the browser on a lesson with a generated ".wav" beside it: the media
// thread is the real one, on the test sound card (or ALSA's null device), and a recording
// subclass notes the requests it is sent before it handles them.
#include "wren_fixture.h"

#include "audio/msacm.h"
#include "audio/wave.h"
#include "audio/wavebackend.h"
#include "media/TessMediaThread.h"

#include <cmath>
#include <cstring>
#include <mutex>

using namespace wren;
using tessaudio::CFakeWaveBackend;
using tessaudio::CWaveBackendScope;

namespace {

// A mono 16-bit 11025 Hz tone of ms milliseconds.
std::string Wav(int ms)
{
    const std::uint32_t rate = 11025, frames = rate * static_cast<std::uint32_t>(ms) / 1000, bytes = frames * 2;
    std::string s;
    auto u32 = [&](std::uint32_t v) { s.append(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { s.append(reinterpret_cast<const char*>(&v), 2); };
    s += "RIFF";
    u32(36 + bytes);
    s += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    s += "data";
    u32(bytes);
    for (std::uint32_t i = 0; i < frames; ++i)
        u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(8000 * std::sin(2 * M_PI * 440 * i / rate))));
    return s;
}


// A GSM media record file: one record of 2560 samples of a tone for each time.
std::string Dm(const std::vector<std::int32_t>& times)
{
    GSM610WAVEFORMAT gsm{};
    gsm.wfx = {WAVE_FORMAT_GSM610, 1, 11025, 2239, 65, 0, 2};
    gsm.wSamplesPerBlock = 320;
    WAVEFORMATEX pcm = {WAVE_FORMAT_PCM, 1, 11025, 22050, 2, 16, 0};
    std::vector<short> samples(times.size() * 2560);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<short>(std::lround(9000 * std::sin(2 * M_PI * 300 * double(i) / 11025)));
    HACMSTREAM stream = nullptr;
    EXPECT_EQ(MMSYSERR_NOERROR, acmStreamOpen(&stream, nullptr, &pcm, &gsm.wfx, nullptr, 0, 0, 0));
    std::vector<BYTE> src(samples.size() * 2), dst(times.size() * 520 + 520);
    std::memcpy(src.data(), samples.data(), src.size());
    ACMSTREAMHEADER h;
    h.pbSrc = src.data();
    h.cbSrcLength = static_cast<DWORD>(src.size());
    h.pbDst = dst.data();
    h.cbDstLength = static_cast<DWORD>(dst.size());
    acmStreamPrepareHeader(stream, &h, 0);
    EXPECT_EQ(MMSYSERR_NOERROR, acmStreamConvert(stream, &h, ACM_STREAMCONVERTF_BLOCKALIGN));
    acmStreamUnprepareHeader(stream, &h, 0);
    acmStreamClose(stream, 0);
    std::string s;
    auto i32 = [&](std::int32_t v) { s.append(reinterpret_cast<const char*>(&v), 4); };
    i32(1);
    i32(8);
    i32(sizeof(GSM610WAVEFORMAT));
    i32(520);
    s.append(reinterpret_cast<const char*>(&gsm), sizeof(gsm));
    for (std::size_t i = 0; i < times.size(); ++i) {
        i32(times[i]);
        i32(520);
        s.append(reinterpret_cast<const char*>(dst.data()) + i * 520, 520);
    }
    return s;
}

class CRecordingMediaThread : public CTessMediaThread
{
public:
    std::vector<std::pair<LONG, UINT>> Seeks()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_seeks;
    }
    int Plays()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_plays;
    }
    int StopPlays()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_stopPlays;
    }

protected:
    void RecSeek(WPARAM w, LPARAM l)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_seeks.emplace_back(static_cast<LONG>(static_cast<DWORD>(w)), static_cast<UINT>(l));
        }
        OnSeek(w, l);
    }
    void RecPlay(WPARAM w, LPARAM l)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_plays;
        }
        OnPlay(w, l);
    }
    void RecStopPlay(WPARAM w, LPARAM l)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_stopPlays;
        }
        OnStopPlay(w, l);
    }
    DECLARE_MESSAGE_MAP()

private:
    std::mutex m_mutex;
    std::vector<std::pair<LONG, UINT>> m_seeks;
    int m_plays = 0, m_stopPlays = 0;
};

BEGIN_MESSAGE_MAP(CRecordingMediaThread, CTessMediaThread)
ON_THREAD_MESSAGE(WM_TESSMEDIA_SEEK, &CRecordingMediaThread::RecSeek)
ON_THREAD_MESSAGE(WM_TESSMEDIA_PLAY, &CRecordingMediaThread::RecPlay)
ON_THREAD_MESSAGE(WM_TESSMEDIA_STOPPLAY, &CRecordingMediaThread::RecStopPlay)
END_MESSAGE_MAP()

// A browser whose media thread records its requests and which notes every status it gets.
class CSpyBrowser : public CTranscriptBrowserView
{
public:
    std::vector<UINT> codes;
    std::shared_ptr<CRecordingMediaThread> made;
    LRESULT OnStatusSpy(WPARAM w, LPARAM l)
    {
        codes.push_back(static_cast<UINT>(w));
        return OnMediaStatus(w, l);
    }
    bool Saw(UINT code) const { return std::find(codes.begin(), codes.end(), code) != codes.end(); }

protected:
    std::shared_ptr<CTessMediaThread> CreateMediaThread() override
    {
        made = std::make_shared<CRecordingMediaThread>();
        return made;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CSpyBrowser, CTranscriptBrowserView)
ON_MESSAGE(WM_BROWSER_MEDIA_STATUS, &CSpyBrowser::OnStatusSpy)
END_MESSAGE_MAP()

std::vector<CString> Paragraphs()
{
    return {"One two three.", "Four five six.", "Seven eight nine.", "Ten and more.", "Then the end.",
            "Last line here."};
}

class BrowserAudioTest : public WrenTest
{
protected:
    void SetUp() override
    {
        WrenTest::SetUp();
        for (const char* key : {"ScrollCaret2", "PauseJumpBack", "AudioMeter"})
            AfxGetAppProfile()->WriteProfileString("TessAudio", key, nullptr);
        AfxGetAppProfile()->WriteProfileString("GeneralOptions", "PlaybackLagTime", nullptr);
    }
    void TearDown() override
    {
        if (spy)
            spy->DestroyWindow();
        spy = nullptr;
        WrenTest::TearDown();
    }
    // The lesson, its audio of wavMs milliseconds (none when 0), the trainer, and a spy browser.
    void Open(int wavMs)
    {
        const std::string lesson = Path("Lesson 3.cvx");
        ASSERT_TRUE(WriteSampleLesson(CString(lesson.c_str()), Paragraphs()));
        if (wavMs > 0)
            tesstest::WriteFile(Path("Lesson 3.wav"), Wav(wavMs));
        ASSERT_TRUE(Start({lesson}));
        // Options that would start playback by themselves stay off.
        frame()->m_bAutoPlay = 0;
        frame()->m_bAutoReplay = 0;
        CCreateContext context;
        context.m_pCurrentDoc = doc();
        context.m_pCurrentFrame = frame();
        spy = new CSpyBrowser;
        ASSERT_TRUE(spy->Create(nullptr, "Spy", WS_CHILD | WS_VISIBLE, CRect(0, 0, 700, 500), frame(), 0xE9F0, &context));
        spy->OnInitialUpdate();
    }
    // Runs the devices and the events until pred holds.
    bool Until(const std::function<bool()>& pred)
    {
        return SpinUntil([&] {
            m_fake.Tick();
            return pred();
        }, 10000);
    }
    // The caret on the text of the stroke n; the stroke whose link it finds forward.
    int CaretOnStroke(int n)
    {
        CDocPosition p = doc()->FindStenoLink(n);
        spy->m_posCaret = spy->m_posSelStart = spy->m_posSelEnd = p;
        int first = -1, count = 0;
        doc()->FindStenoLinkInfo(p, 1, first, count);
        return first;
    }

    CFakeWaveBackend m_fake{1, 1};
    CWaveBackendScope m_scope{m_fake};
    CSpyBrowser* spy = nullptr;
};

TEST_F(BrowserAudioTest, PlayFromTheCaretSeeksToItsStrokeAndPlaysWhenFound)
{
    Open(4000);
    AfxGetAppProfile()->WriteProfileInt("GeneralOptions", "PlaybackLagTime", 5);
    const int stroke = CaretOnStroke(3);
    const CDocTranInfo info = doc()->GetTranInfo(stroke);
    spy->PlayFromCaret();
    // No device ticks here: playback starts and stays at its first buffer.
    ASSERT_TRUE(SpinUntil([&] { return spy->made && spy->made->Plays() >= 1 && spy->made->IsPauseEnabledPlay(); }));
    const auto seeks = spy->made->Seeks();
    ASSERT_EQ(seeks.size(), 1u);
    EXPECT_EQ(seeks[0].first, static_cast<LONG>(info.GetMediaSyncTimeStamp()) - 5);
    EXPECT_EQ(seeks[0].second, info.GetStroke().GetElapsed());
    EXPECT_TRUE(spy->Saw(TESSMEDIA_SEEK_FOUND));
    EXPECT_EQ(spy->GetPlaybackPosition().LineCmp(spy->m_posCaret), 0);

    // Status 7: the three lines around the stroke dictated at the thread's elapsed time.
    const UINT elapsed = spy->made->GetPlayElapsed();
    spy->SendMessage(WM_BROWSER_MEDIA_STATUS, TESSMEDIA_POSITION, 0);
    if (elapsed > 0) {
        // The stroke heard at the thread's position: strokes 600 ms apart, the first at 600 ms.
        const int n = std::max(0, static_cast<int>(spy->made->GetAudibleElapsed() / 600) - 1);
        const CDocPosition at = doc()->FindStenoLink(n);
        EXPECT_EQ(spy->GetPlaybackPosition().Line(), at.Line());
        EXPECT_EQ(spy->m_posMarkStart.Line(), std::max(0, at.Line() - 1));
    }
    // The caret stays where the user put it while the audio plays.
    EXPECT_EQ(spy->m_posCaret.LineCmp(doc()->FindStenoLink(3)), 0);
}

TEST_F(BrowserAudioTest, TheHighlightFollowsTheRecordingPositionAtEachSpeed)
{
    Open(0);
    struct Row
    {
        int speed;
        UINT ms;
        int n;
    };
    // The position is the recording's own time: the stroke spoken last at or before it (the
    // sample's strokes are heard 600 ms apart, the first at 600 ms), whatever the speed.
    const Row rows[] = {{50, 2000, 2}, {100, 2000, 2}, {0, 2000, 2}, {75, 3300, 4}, {50, 599, 0}, {50, 4400, 6}, {25, 4400, 6}};
    for (const Row& r : rows) {
        spy->SetPlaybackSpeed(r.speed);
        spy->FollowAudio(r.ms);
        const CDocPosition at = doc()->FindStenoLink(r.n);
        ASSERT_TRUE(doc()->IsPosValid(*const_cast<CDocPosition*>(&at))) << r.n;
        EXPECT_EQ(spy->GetPlaybackPosition().Line(), at.Line()) << r.speed << " " << r.ms;
        EXPECT_EQ(spy->GetPlaybackPosition().Col(), 0);
        EXPECT_EQ(spy->m_posMarkStart.Line(), std::max(0, at.Line() - 1)) << r.ms;
        EXPECT_EQ(spy->m_posMarkStart.Col(), 0);
        CDocPosition below(at.Page(), at.Line(), 0);
        doc()->MovePosDownLines(below, 1);
        doc()->MovePosEndOfLine(below);
        EXPECT_EQ(spy->m_posMarkEnd.Line(), below.Line()) << r.ms;
        EXPECT_EQ(spy->m_posMarkEnd.Col(), below.Col()) << r.ms;
    }
    // Zero milliseconds changes nothing.
    const CDocPosition before = spy->m_posMarkStart;
    spy->FollowAudio(0);
    EXPECT_EQ(spy->m_posMarkStart.LineCmp(before), 0);
}

TEST_F(BrowserAudioTest, AutoReplayRestartsFromTheCaretAfterTheEnd)
{
    Open(4000);
    CaretOnStroke(0);
    spy->PlayFromCaret();
    ASSERT_TRUE(Until([&] { return spy->made && spy->made->Plays() >= 1; }));
    spy->FollowAudio(1200);
    ASSERT_FALSE(spy->m_posMarkEnd.LineCmp(CDocPosition(0, 0, 0)) == 0 && spy->m_posMarkEnd.Col() == 0);
    // The thread has played its last (no report of its position comes after the end).
    spy->made->StopPlay();
    ASSERT_TRUE(Until([&] { return !spy->made->IsPlaying(); }));
    QApplication::processEvents();
    spy->FollowAudio(1200);

    // Without Auto Replay the end only clears the highlight.
    spy->SendMessage(WM_BROWSER_MEDIA_STATUS, TESSMEDIA_FINISHED, 0);
    QApplication::processEvents();
    EXPECT_EQ(spy->made->Seeks().size(), 1u);
    EXPECT_EQ(spy->m_posMarkEnd.Line(), 0);
    EXPECT_EQ(spy->m_posMarkEnd.Col(), 0);
    EXPECT_EQ(spy->GetPlaybackPosition().Line(), 0);

    // With it and a repeat time of 0 the dictation from the caret starts again at once.
    frame()->m_bAutoReplay = 1;
    frame()->m_nRepeatTime = 0;
    spy->SendMessage(WM_BROWSER_MEDIA_STATUS, TESSMEDIA_FINISHED, 0);
    ASSERT_TRUE(Until([&] { return spy->made->Seeks().size() >= 2; }));
    EXPECT_EQ(spy->made->Seeks()[1], spy->made->Seeks()[0]);
}

TEST_F(BrowserAudioTest, ASeekPastTheAudioRestartsFromTheStart)
{
    // 300 ms of audio: the first stroke's 600 ms lie past its end.
    Open(300);
    CaretOnStroke(0);
    spy->PlayFromCaret();
    ASSERT_TRUE(Until([&] { return spy->made && spy->made->StopPlays() >= 1 && spy->made->Plays() >= 1; }));
    EXPECT_TRUE(spy->Saw(TESSMEDIA_ERROR));
    EXPECT_FALSE(spy->Saw(TESSMEDIA_SEEK_FOUND));
}

TEST_F(BrowserAudioTest, NoAudioBesideTheLessonLeavesTheThreadWithoutAFile)
{
    Open(0);
    EXPECT_TRUE(spy->FindMediaFile().IsEmpty());
    EXPECT_FALSE(spy->OpenMediaFile());
    // The thread exists (made on first use) and answers the caret's seek with an error.
    ASSERT_NE(spy->GetMediaThread(), nullptr);
    spy->PlayFromCaret();
    EXPECT_TRUE(Until([&] { return spy->Saw(TESSMEDIA_ERROR); }));
}

TEST_F(BrowserAudioTest, ListenPlaysToTheEndAndTheHighlightResets)
{
    // ALSA's null device when it opens here (it plays in real time), else the test sound card.
    std::unique_ptr<tessaudio::IWaveBackend> alsa = tessaudio::CreateAlsaWaveBackend("null", "null");
    std::unique_ptr<CWaveBackendScope> alsaScope = std::make_unique<CWaveBackendScope>(*alsa);
    WAVEFORMATEX pcm = {WAVE_FORMAT_PCM, 1, 11025, 22050, 2, 16, 0};
    HWAVEOUT probe = nullptr;
    if (waveOutOpen(&probe, WAVE_MAPPER, &pcm, 0, 0, CALLBACK_NULL) == MMSYSERR_NOERROR)
        waveOutClose(probe);
    else
        alsaScope.reset();
    RecordProperty("device", alsaScope ? "alsa null" : "test sound card");
    Open(2000);
    CaretOnStroke(0);
    spy->OnAudioListen();
    ASSERT_TRUE(Until([&] { return spy->Saw(TESSMEDIA_SEEK_FOUND); }));
    EXPECT_TRUE(Until([&] { return spy->GetMediaThread()->IsPlaying() != FALSE || spy->Saw(TESSMEDIA_FINISHED); }));
    ASSERT_TRUE(Until([&] { return spy->Saw(TESSMEDIA_FINISHED); }));
    EXPECT_FALSE(spy->IsAudioPlaying());
    EXPECT_EQ(spy->m_posMarkStart.Line(), 0);
    EXPECT_EQ(spy->m_posMarkEnd.Line(), 0);
    EXPECT_EQ(spy->m_posMarkEnd.Col(), 0);
    EXPECT_EQ(spy->GetPlaybackPosition().Line(), 0);
    // The thread and its device go before the sound system's scope does.
    spy->DestroyWindow();
    spy = nullptr;
}

TEST_F(BrowserAudioTest, ClosingTheViewWhilePlayingEndsItsThread)
{
    Open(2000);
    CaretOnStroke(0);
    spy->OnAudioListen();
    ASSERT_TRUE(Until([&] { return spy->Saw(TESSMEDIA_SEEK_FOUND); }));
    std::shared_ptr<CRecordingMediaThread> thread = spy->made;
    spy->DestroyWindow();
    spy = nullptr;
    // The thread has ended; ticking the device and running the queue reaches no view.
    EXPECT_FALSE(thread->IsThreadAlive());
    for (int i = 0; i < 20; ++i) {
        m_fake.Tick();
        QApplication::processEvents();
    }
}

TEST_F(BrowserAudioTest, SpeedFactorsAndSteps)
{
    Open(0);
    struct Row
    {
        int speed;
        double factor;
    };
    for (const Row& r : {Row{0, 0.33}, Row{25, 25 / 75.0 + 0.33}, Row{49, 49 / 75.0 + 0.33}, Row{50, 1.0}, Row{51, 1.04},
                         Row{75, 2.0}, Row{100, 3.0}})
        EXPECT_DOUBLE_EQ(CTranscriptBrowserView::SpeedFactor(r.speed), r.factor) << r.speed;
    spy->OpenMediaFile();
    ASSERT_NE(spy->GetMediaThread(), nullptr);
    spy->SetPlaybackSpeed(100);
    spy->SpeedUp();
    EXPECT_EQ(spy->GetPlaybackSpeed(), 100);
    EXPECT_EQ(spy->GetMediaThread()->GetPlaybackSpeedPosition(), 100);
    spy->SetPlaybackSpeed(0);
    spy->SlowDown();
    EXPECT_EQ(spy->GetPlaybackSpeed(), 0);
    EXPECT_EQ(spy->GetMediaThread()->GetPlaybackSpeedPosition(), 0);
    spy->SpeedUp();
    EXPECT_EQ(spy->GetMediaThread()->GetPlaybackSpeedPosition(), 1);
    spy->SetNormalSpeed();
    EXPECT_EQ(spy->GetMediaThread()->GetPlaybackSpeedPosition(), 50);
}

}  // namespace

namespace {

TEST_F(BrowserAudioTest, StopPutsTheCaretWhereTheAudioWasOnlyWhenAsked)
{
    Open(4000);
    for (int scroll : {1, 0}) {
        AfxGetAppProfile()->WriteProfileInt("TessAudio", "ScrollCaret2", scroll);
        spy->m_posCaret = spy->m_posSelStart = spy->m_posSelEnd = CDocPosition(0, 0, 2);
        spy->PlayFromCaret();
        ASSERT_TRUE(Until([&] { return spy->made && spy->made->Plays() >= (scroll ? 1 : 2); }));
        spy->FollowAudio(4000);  // the audio on a later line
        const CDocPosition heard = spy->GetPlaybackPosition();
        ASSERT_GT(heard.Line(), 0);
        spy->OnAudioStop();
        EXPECT_EQ(spy->m_posMarkEnd.Line(), 0);
        if (scroll) {
            EXPECT_EQ(spy->m_posCaret.LineCmp(heard), 0);
            EXPECT_EQ(spy->m_posCaret.Col(), heard.Col());
        } else {
            EXPECT_EQ(spy->m_posCaret.Line(), 0);
            EXPECT_EQ(spy->m_posCaret.Col(), 2);
        }
    }
}

TEST_F(BrowserAudioTest, ListenAfterTheLastStrokePlaysTheFileFromItsStart)
{
    Open(2000);
    CDocPosition end;
    doc()->MovePosEndOfDoc(end);
    spy->m_posCaret = spy->m_posSelStart = spy->m_posSelEnd = end;
    spy->OnAudioListen();
    ASSERT_TRUE(Until([&] { return spy->made && spy->made->Plays() >= 1; }));
    EXPECT_TRUE(spy->made->Seeks().empty());
    EXPECT_GE(spy->made->StopPlays(), 1);
}

TEST_F(BrowserAudioTest, AnIndexEntryStopsAtItsEndTime)
{
    // A media record file with a record for each second around the lesson's strokes.
    Open(0);
    const LONG start = static_cast<LONG>(doc()->GetTranInfo(0).GetMediaSyncTimeStamp());
    std::vector<std::int32_t> times;
    for (LONG t = start - 5; t <= start + 40; ++t)
        times.push_back(static_cast<std::int32_t>(t));
    tesstest::WriteFile(Path("Lesson 3.dm"), Dm(times));
    CaretOnStroke(0);
    spy->SetIndexEndTime(CTime32(start + 3));
    spy->OnAudioIndexPlay();
    ASSERT_TRUE(Until([&] { return spy->Saw(TESSMEDIA_CHUNK_PLAYED); }));
    ASSERT_TRUE(Until([&] { return !spy->GetMediaThread()->IsPauseEnabledPlay(); }));
    EXPECT_FALSE(spy->Saw(TESSMEDIA_FINISHED));
    // It stopped at the end time (less the lag), not before.
    EXPECT_GE(static_cast<LONG>(spy->GetMediaThread()->GetPlayTime()), start + 3);
    EXPECT_LT(static_cast<LONG>(spy->GetMediaThread()->GetPlayTime()), start + 10);
}

}  // namespace
