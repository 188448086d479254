// The volume popup the volume commands show: its numbers and sliders, its timer, and its end with
// the frame, on a mixer whose playback control is a number.
#include "wren_fixture.h"

#include "VolumeDlg.h"
#include "audio/volume.h"
#include "media/TessAudioSettings.h"

#include <QPointer>
#include <cstdlib>
#include <QTimer>

using namespace wren;

namespace {

// Mixer backend for the tests. Open hands out the same two shared controls each time, so a test
// can set a level through the members and the code under test reads that very number.
class CNumberVolume : public tessaudio::IVolumeBackend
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
            // A level outside 0 to 1 is refused, not clamped, and the stored one stays as it was.
            if (l < 0.0f || l > 1.0f)
                return false;
            level = l;
            return true;
        }
    };
    std::shared_ptr<tessaudio::IVolumeControl> Open(tessaudio::VolumeEndpoint endpoint, int& error) override
    {
        // Written on both paths, so the caller's variable holds no leftover from an earlier call.
        error = broken ? -19 : 0;
        if (broken)
            return nullptr;
        return endpoint == tessaudio::VolumeEndpoint::Playback ? playback : capture;
    }
    // Read at each Open, so a test can switch it in mid-run; a control already handed out goes on
    // working.
    bool broken = false;
    std::shared_ptr<Control> playback = std::make_shared<Control>();
    std::shared_ptr<Control> capture = std::make_shared<Control>();
};

class VolumePopupTest : public WrenTest
{
protected:
    void SetUp() override
    {
        WrenTest::SetUp();
        ASSERT_TRUE(Start({Lesson("Lesson 5.cvx")}));
    }
    // Null when no popup is up. Text dereferences the result unchecked, so assert on Popup first.
    CVolumeDlg* Popup() const { return dynamic_cast<CVolumeDlg*>(frame()->m_pVolumeDlg); }
    // The frame's running timer of the popup's period.
    bool PopupTimerRunning() const
    {
        // Matched by its interval, not by a timer id: another active timer under the frame with
        // the same period would count too.
        for (QTimer* t : frame()->GetWidget()->findChildren<QTimer*>())
            if (t->isActive() && t->interval() == static_cast<int>(CMainFrame::kVolumePopupTime))
                return true;
        return false;
    }
    CString Text(int id) const
    {
        CString s;
        Popup()->GetDlgItemText(id, s);
        return s;
    }
    CNumberVolume m_volume;
    // Must stay declared after m_volume: members are destroyed in reverse order, so the scope ends
    // while the backend it was given still exists.
    tessaudio::CVolumeBackendScope m_volumeScope{m_volume};
};

// Follows the trainer's level in steps of five: 45, 50, 55, 60, down three times to 45, then 50.
// The mixer stays at 0.5, so the second number reads 50 whenever the mixer opens.
TEST_F(VolumePopupTest, VolumeCommandsShowBothVolumesUntilTheTimerEndsThePopup)
{
    // Without a mixer the trainer's own level still steps; the system's is not known.
    tessaudio::SetPlaybackVolume(45);
    m_volume.broken = true;
    Command(ID_AUDIO_VOLUME_UP);
    ASSERT_NE(Popup(), nullptr);
    EXPECT_STREQ(Text(IDC_VOLUME_FIRST_TEXT), "50");
    EXPECT_STREQ(Text(IDC_VOLUME_SECOND_TEXT), "-");
    // Removed here so that the next command has to build a popup with a working mixer.
    frame()->DestroyVolumePopup();
    m_volume.broken = false;

    m_volume.playback->level = 0.5f;
    Command(ID_AUDIO_VOLUME_UP);
    ASSERT_NE(Popup(), nullptr);
    QWidget* w = Popup()->GetWidget();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->windowTitle().isEmpty());
    // The trainer's level and the system's master, each as it is.
    EXPECT_STREQ(Text(IDC_VOLUME_FIRST_TEXT), "55");
    EXPECT_STREQ(Text(IDC_VOLUME_SECOND_TEXT), "50");
    EXPECT_EQ(Popup()->m_sliderFirst.GetPos(), 55);
    EXPECT_EQ(Popup()->m_sliderSecond.GetPos(), 50);
    for (int id : {IDC_VOLUME_FIRST_TEXT, IDC_VOLUME_SECOND_TEXT}) {
        const QFont font = Popup()->GetDlgItem(id)->GetWidget()->font();
        EXPECT_TRUE(font.bold()) << id;
        EXPECT_EQ(font.family(), "Arial") << id;
    }
    for (CSliderCtrl* slider : {&Popup()->m_sliderFirst, &Popup()->m_sliderSecond}) {
        EXPECT_EQ(slider->GetRangeMin(), 0);
        EXPECT_EQ(slider->GetRangeMax(), 100);
    }
    EXPECT_TRUE(PopupTimerRunning());

    // Further steps while shown keep the one popup, show the new values and start the timer anew.
    CVolumeDlg* first = Popup();
    const struct
    {
        UINT command;
        int presses;
        const char* shown;
    } steps[] = {{ID_AUDIO_VOLUME_UP, 1, "60"}, {ID_AUDIO_VOLUME_DOWN, 3, "45"}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.shown);
        // With the timer stopped first, the check after the presses passes only if a command
        // started it again.
        frame()->KillTimer(CMainFrame::kVolumePopupTimer);
        QApplication::processEvents();
        ASSERT_FALSE(PopupTimerRunning());
        for (int i = 0; i < step.presses; ++i)
            Command(step.command);
        EXPECT_EQ(Popup(), first);
        EXPECT_STREQ(Text(IDC_VOLUME_FIRST_TEXT), step.shown);
        EXPECT_STREQ(Text(IDC_VOLUME_SECOND_TEXT), "50");
        EXPECT_EQ(Popup()->m_sliderFirst.GetPos(), atoi(step.shown));
        EXPECT_TRUE(w->isVisible());
        EXPECT_TRUE(PopupTimerRunning());
    }

    // The timer ends the popup and stops.
    QPointer<QWidget> widget(w);
    // Delivers the timer message at once, without waiting out the period.
    frame()->SendMessage(WM_TIMER, CMainFrame::kVolumePopupTimer, 0);
    // Widgets given to deleteLater go only when their DeferredDelete event is handled; this forces
    // it, and the QPointer then turns null.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(frame()->m_pVolumeDlg, nullptr);
    EXPECT_TRUE(widget.isNull());
    EXPECT_FALSE(PopupTimerRunning());

    // The next step makes a new one.
    Command(ID_AUDIO_VOLUME_UP);
    ASSERT_NE(Popup(), nullptr);
    EXPECT_STREQ(Text(IDC_VOLUME_FIRST_TEXT), "50");
    // The level is set through a free function, not held by the fixture, so it is put back for the
    // tests that follow.
    tessaudio::SetPlaybackVolume(100);
}

TEST_F(VolumePopupTest, ClosingTheFrameEndsTheShownPopup)
{
    // 70 differs from the mixer's 50, which shows that the popup displays the numbers passed in.
    frame()->ShowVolumePopup(30, 70);
    ASSERT_NE(Popup(), nullptr);
    EXPECT_STREQ(Text(IDC_VOLUME_SECOND_TEXT), "70");
    QPointer<QWidget> widget(Popup()->GetWidget());
    frame()->DestroyWindow();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(widget.isNull());
}

}  // namespace
