// The tool bar's speed display and level meter as a recording context receives them, the speed
// commands, the level callbacks from another thread, and the volume steps on a test mixer.
#include "media/TessAudioSettings.h"
#include "VolumeDlg.h"
#include "wren_fixture.h"

#include "WaveVisualizationHandler.h"
#include "audio/volume.h"
#include "ui/syscolor.h"

#include <thread>

using namespace wren;

namespace {

TEST(SpeedDisplay, TextsOfTheSpeedPositions)
{
    struct Row
    {
        int speed, percent;
        const char* text;
    };
    for (const Row& r : {Row{0, 33, "-67"}, Row{25, 66, "-34"}, Row{49, 98, "-2"}, Row{50, 100, "+0"}, Row{51, 104, "+4"},
                         Row{75, 200, "+100"}, Row{100, 300, "+200"}}) {
        EXPECT_EQ(WrenSpeedPercent(r.speed), r.percent) << r.speed;
        EXPECT_STREQ(WrenSpeedText(r.speed), r.text) << r.speed;
    }
    // At (2, 6) in an item with room below; higher in a short one, so the text is never cut.
    for (const auto& [height, top] : {std::pair{32, 6}, std::pair{22, 2}}) {
        CRecordingDC dc;
        WrenDrawSpeedDisplay(&dc, CRect(0, 0, 60, height), 51);
        std::vector<CDrawOp> texts = dc.TextOps();
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_STREQ(texts[0].text, "+4");
        EXPECT_EQ(texts[0].logical.left, 2);
        EXPECT_EQ(texts[0].logical.top, top) << height;
        EXPECT_LE(texts[0].device.bottom, height);
        EXPECT_STREQ(texts[0].fontFace, "Verdana");
    }
}

TEST(LevelMeter, BarsRunToTheLevelOnAGrid)
{
    const CRect rc(0, 0, 24, 22);
    const COLORREF grid = RGB(0, 128, 0);
    struct Row
    {
        int level, limit, bars;
    };
    // Bars stand at x = 1, 4, 7 ... below the limit left + width * level / 200.
    for (const Row& r : {Row{0, 0, 0}, Row{50, 6, 2}, Row{100, 12, 4}, Row{199, 23, 8}, Row{400, 24, 8}}) {
        EXPECT_EQ(WrenLevelBarLimit(rc, r.level), r.limit) << r.level;
        CRecordingDC dc;
        WrenDrawLevelMeter(&dc, rc, r.level, 1);
        int gridLines = 0, barLines = 0, lastBar = -1;
        for (const CDrawOp& op : dc.m_ops) {
            if (op.kind != CDrawOp::Line)
                continue;
            if (op.penColor == grid) {
                ++gridLines;
            } else {
                ++barLines;
                lastBar = std::max(lastBar, static_cast<int>(op.logical.left));
            }
        }
        EXPECT_EQ(gridLines, 5 + 5) << r.level;  // x 0..20 and y 0..20 by fives
        EXPECT_EQ(barLines, 2 * r.bars) << r.level;  // two halves each
        if (r.bars > 0) {
            EXPECT_EQ(lastBar, 1 + 3 * (r.bars - 1)) << r.level;
            EXPECT_LT(lastBar, r.limit);
        }
    }
    // Off: the button face only.
    CRecordingDC off;
    WrenDrawLevelMeter(&off, rc, 150, 0);
    ASSERT_EQ(off.m_ops.size(), 1u);
    EXPECT_EQ(off.m_ops[0].kind, CDrawOp::Fill);
    EXPECT_EQ(off.m_ops[0].brushColor, GetSysColor(COLOR_BTNFACE));
}

// A mixer whose playback and capture controls are numbers.
class CTestVolume : public tessaudio::IVolumeBackend
{
public:
    struct Control : tessaudio::IVolumeControl
    {
        float level = 0.5f;
        bool GetLevel(float& l) override
        {
            l = level;
            return true;
        }
        bool SetLevel(float l) override
        {
            if (l < 0.0f || l > 1.0f)
                return false;
            level = l;
            return true;
        }
    };
    std::shared_ptr<tessaudio::IVolumeControl> Open(tessaudio::VolumeEndpoint endpoint, int& error) override
    {
        error = 0;
        if (broken) {
            error = -19;
            return nullptr;
        }
        return endpoint == tessaudio::VolumeEndpoint::Playback ? playback : capture;
    }
    bool broken = false;
    std::shared_ptr<Control> playback = std::make_shared<Control>();
    std::shared_ptr<Control> capture = std::make_shared<Control>();
};

class AudioShellTest : public WrenTest
{
protected:
    void SetUp() override
    {
        WrenTest::SetUp();
        ASSERT_TRUE(Start({Lesson("Lesson 5.cvx")}));
    }
    CTestVolume m_volume;
    tessaudio::CVolumeBackendScope m_volumeScope{m_volume};
};

TEST_F(AudioShellTest, SpeedCommandsStepTheBrowser)
{
    CTranscriptBrowserView* view = frame()->GetBrowserView();
    EXPECT_EQ(view->GetPlaybackSpeed(), 50);
    Command(ID_AUDIO_FASTER);
    EXPECT_EQ(view->GetPlaybackSpeed(), 51);
    Command(ID_AUDIO_SLOWER);
    Command(ID_AUDIO_SLOWER);
    EXPECT_EQ(view->GetPlaybackSpeed(), 49);
    Command(ID_AUDIO_NEUTRAL);
    EXPECT_EQ(view->GetPlaybackSpeed(), 50);
    // The display draws the browser's speed.
    view->SetPlaybackSpeed(0);
    CRecordingDC dc;
    frame()->DrawSpeedDisplay(&dc, CRect(0, 0, 60, 22));
    ASSERT_EQ(dc.TextOps().size(), 1u);
    EXPECT_STREQ(dc.TextOps()[0].text, "-67");
}

TEST_F(AudioShellTest, LevelCallbacksFromAMediaThreadReachTheMeterUntilDetached)
{
    CMainFrame* f = frame();
    CWaveVisualizationHandler& handler = f->m_levelHandler;
    handler.Attach(f);
    std::thread media([&] {
        handler.EnableLevelMeter(1);
        handler.OnPlaybackLevel(150);
    });
    media.join();
    QApplication::processEvents();
    EXPECT_EQ(f->m_bMeterOn.load(), 1);
    EXPECT_EQ(f->m_nLevel.load(), 150);
    std::thread record([&] { handler.OnRecordLevel(40); });
    record.join();
    EXPECT_EQ(f->m_nLevel.load(), 40);
    // Detached: nothing reaches the frame.
    handler.Attach(nullptr);
    std::thread late([&] {
        handler.OnPlaybackLevel(199);
        handler.EnableLevelMeter(0);
    });
    late.join();
    QApplication::processEvents();
    EXPECT_EQ(f->m_nLevel.load(), 40);
    EXPECT_EQ(f->m_bMeterOn.load(), 1);
}

TEST_F(AudioShellTest, VolumeStepsTheTrainersOwnLevelAndLeavesTheMasterAlone)
{
    // The popup's two numbers: the trainer's and the system's.
    auto shown = [&](int id) {
        CString text;
        if (frame()->m_pVolumeDlg)
            frame()->m_pVolumeDlg->GetDlgItemText(id, text);
        return std::string(text.GetString());
    };
    m_volume.playback->level = 0.5f;
    tessaudio::SetPlaybackVolume(100);
    Command(ID_AUDIO_VOLUME_DOWN);
    Command(ID_AUDIO_VOLUME_DOWN);
    EXPECT_EQ(tessaudio::PlaybackVolume(), 90);
    EXPECT_FLOAT_EQ(m_volume.playback->level, 0.5f);  // the master stays as it was
    EXPECT_EQ(shown(IDC_VOLUME_FIRST_TEXT), "90");
    EXPECT_EQ(shown(IDC_VOLUME_SECOND_TEXT), "50");
    // Kept in the profile for the next run.
    EXPECT_EQ(AfxGetAppProfile()->GetProfileInt("TessAudio", "PlaybackVolume", 0), 90u);
    Command(ID_AUDIO_VOLUME_UP);
    EXPECT_EQ(tessaudio::PlaybackVolume(), 95);
    EXPECT_FLOAT_EQ(m_volume.playback->level, 0.5f);
    Command(ID_AUDIO_VOLUME_UP);
    EXPECT_EQ(tessaudio::PlaybackVolume(), 100);
    EXPECT_FLOAT_EQ(m_volume.playback->level, 0.5f);
    // At the top of the trainer's range Volume Up raises the master by a twentieth, up to full.
    Command(ID_AUDIO_VOLUME_UP);
    EXPECT_NEAR(m_volume.playback->level, 0.55f, 1e-4);
    m_volume.playback->level = 0.98f;
    Command(ID_AUDIO_VOLUME_UP);
    EXPECT_FLOAT_EQ(m_volume.playback->level, 1.0f);
    // Down to 0 and no further; the master never goes down.
    for (int i = 0; i < 25; ++i)
        Command(ID_AUDIO_VOLUME_DOWN);
    EXPECT_EQ(tessaudio::PlaybackVolume(), 0);
    EXPECT_FLOAT_EQ(m_volume.playback->level, 1.0f);
    EXPECT_FLOAT_EQ(m_volume.capture->level, 0.5f);
    // Without a mixer the trainer's level still steps; the popup says the system's is not known.
    m_volume.broken = true;
    Command(ID_AUDIO_VOLUME_UP);
    EXPECT_EQ(tessaudio::PlaybackVolume(), 5);
    EXPECT_EQ(shown(IDC_VOLUME_SECOND_TEXT), "-");
    tessaudio::SetPlaybackVolume(100);
}

TEST(PlaybackVolume, ScalesTheSamplesPlayed)
{
    short samples[] = {1000, -1000, 32767, -32768, 0};
    tessaudio::ApplyPlaybackVolume(samples, 5, 50);
    EXPECT_EQ(samples[0], 500);
    EXPECT_EQ(samples[1], -500);
    EXPECT_EQ(samples[2], 16383);
    EXPECT_EQ(samples[3], -16384);
    short full[] = {1234, -4321};
    tessaudio::ApplyPlaybackVolume(full, 2, 100);
    EXPECT_EQ(full[0], 1234);
    EXPECT_EQ(full[1], -4321);
    tessaudio::ApplyPlaybackVolume(full, 2, 0);
    EXPECT_EQ(full[0], 0);
}

}  // namespace
