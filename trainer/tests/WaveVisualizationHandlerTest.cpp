// The tool bar's speed display and level meter as a recording context receives them, the speed
// commands, the level callbacks from another thread, and the volume steps on a test mixer.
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

TEST_F(AudioShellTest, VolumeStepsOnTheDefaultOutput)
{
    auto level = [&] { return static_cast<long>(m_volume.playback->level * 65535.0); };
    m_volume.playback->level = 0.5f;
    const long start = level();
    Command(ID_AUDIO_VOLUME_UP);
    EXPECT_NEAR(level(), start + 3276, 2);
    Command(ID_AUDIO_VOLUME_DOWN);
    Command(ID_AUDIO_VOLUME_DOWN);
    EXPECT_NEAR(level(), start - 3276, 2);
    // Up to the top and no further; down to 0 and no further.
    m_volume.playback->level = 0.98f;
    Command(ID_AUDIO_VOLUME_UP);
    EXPECT_FLOAT_EQ(m_volume.playback->level, 1.0f);
    Command(ID_AUDIO_VOLUME_UP);
    EXPECT_FLOAT_EQ(m_volume.playback->level, 1.0f);
    m_volume.playback->level = 0.02f;
    Command(ID_AUDIO_VOLUME_DOWN);
    EXPECT_FLOAT_EQ(m_volume.playback->level, 0.0f);
    // The capture level is not touched; a mixer that cannot be set up changes nothing.
    EXPECT_FLOAT_EQ(m_volume.capture->level, 0.5f);
    m_volume.broken = true;
    m_volume.playback->level = 0.3f;
    Command(ID_AUDIO_VOLUME_UP);
    Command(ID_AUDIO_VOLUME_DOWN);
    EXPECT_FLOAT_EQ(m_volume.playback->level, 0.3f);
}

}  // namespace
