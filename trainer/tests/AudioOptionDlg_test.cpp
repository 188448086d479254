// "Audio Volume" on a fake sound card and fake mixer controls: the meter's level, calibration,
// the recording device list and its setting, the sliders and a missing mixer.
#include "wren_fixture.h"

#include "AudioOptionDlg.h"
#include "audio/volume.h"
#include "settings/TessalyData.h"
#include "audio/wavebackend.h"

#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <cmath>

using namespace wren;

namespace {

// Gives the dialog two controls held in memory. The same objects are handed out at each Open, so a
// test can change a level behind the dialog's back and read what the dialog has set.
class CFakeMixer : public tessaudio::IVolumeBackend
{
public:
    struct Control : tessaudio::IVolumeControl
    {
        // Guards level, so a read and a write through the interface never overlap.
        std::mutex m;
        float level = 0.5f;
        bool GetLevel(float& l) override
        {
            std::lock_guard<std::mutex> lock(m);
            l = level;
            return true;
        }
        bool SetLevel(float l) override
        {
            std::lock_guard<std::mutex> lock(m);
            // Levels are fractions from 0 to 1. A value outside is refused and the old level
            // stays.
            if (l < 0.0f || l > 1.0f)
                return false;
            level = l;
            return true;
        }
    };
    std::shared_ptr<tessaudio::IVolumeControl> Open(tessaudio::VolumeEndpoint e, int& error) override
    {
        // Stands for a machine without a mixer: an error code and no control.
        if (broken) {
            error = -19;
            return nullptr;
        }
        return e == tessaudio::VolumeEndpoint::Playback ? speaker : microphone;
    }
    bool broken = false;
    std::shared_ptr<Control> speaker = std::make_shared<Control>();
    std::shared_ptr<Control> microphone = std::make_shared<Control>();
};

class AudioOptionTest : public WrenTest
{
protected:
    void SetUp() override
    {
        WrenTest::SetUp();
        ASSERT_TRUE(Start({Lesson("Lesson 1.cvx")}));
    }
    // Runs the Volume command; the script sees the dialog and its page.
    void WithVolume(const std::function<void(CAudioOptionDlg&, CAudioOptionVolumeDlg&)>& script)
    {
        bool ran = false;
        // Queued before the command, because Command does not return until the dialog has closed;
        // the timer fires inside the dialog's own event loop. The references it captures stay
        // valid for the same reason.
        QTimer::singleShot(0, [&] {
            auto* dlg = dynamic_cast<CAudioOptionDlg*>(CDialog::GetRunningModal());
            ASSERT_NE(dlg, nullptr);
            ASSERT_NE(dlg->GetVolumePage(), nullptr);
            ran = true;
            script(*dlg, *dlg->GetVolumePage());
            // Each script ends with OK, so what it changed is stored and the next WithVolume finds
            // it.
            dlg->SendMessage(WM_COMMAND, IDOK, 0);
        });
        Command(ID_AUDIO_VOLUME);
        // Without this, a dialog that never came up would skip the script's checks unnoticed.
        EXPECT_TRUE(ran);
    }
    // One buffer of the fake card's signal, delivered to the page.
    void Buffers(int n)
    {
        // Events run after each tick, so the page has dealt with one buffer before the next
        // arrives.
        for (int i = 0; i < n; ++i) {
            m_card.Tick();
            QApplication::processEvents();
        }
    }
    static int Meter(CAudioOptionVolumeDlg& page)
    {
        return qobject_cast<QProgressBar*>(page.GetDlgItem(IDC_AUDIO_METER)->GetWidget())->value();
    }
    // Turns the fraction into the 0 to 65535 scale the dialog works in: 0.5 is 32767.
    long Mic() const { return static_cast<long>(m_mixer.microphone->level * 65535.0); }
    static CString DeviceShown(CAudioOptionVolumeDlg& page)
    {
        auto* combo = static_cast<CComboBox*>(page.GetDlgItem(IDC_AUDIO_DEVICE));
        CString s;
        combo->GetLBText(combo->GetCurSel(), s);
        return s;
    }

    // The order matters: each scope is declared after the backend it refers to, so it is destroyed
    // first and no scope outlives its backend.
    CFakeMixer m_mixer;
    tessaudio::CVolumeBackendScope m_mixerScope{m_mixer};
    // One output and two inputs, which the device list shows as "DEFAULT" and two more rows.
    tessaudio::CFakeWaveBackend m_card{1, 2};
    tessaudio::CWaveBackendScope m_cardScope{m_card};
};

// The level is the sum of the absolute samples, divided by the buffer's size in bytes, times 65.
// For 600 samples of -2 that is 1200 / 1200 x 65 = 65. For 3000 it is 1500 x 65 = 97500, which is
// cut to 65535.
TEST(AudioLevel, TheMeterLevelOfABuffer)
{
    struct Case
    {
        short sample;
        bool alternate;
        long level;
    } const cases[] = {
        {0, false, 0},
        {1000, false, 600 * 1000 / 1200 * 65},  // 32500
        {1000, true, 32500},                    // the sign does not count
        {-2, false, 65},
        {3000, false, 65535},                   // at most the maximum
    };
    for (const Case& c : cases) {
        std::vector<short> buffer(600, c.sample);
        if (c.alternate)
            for (std::size_t i = 0; i < buffer.size(); i += 2)
                buffer[i] = static_cast<short>(-c.sample);
        // The second argument counts bytes: 600 samples of two bytes each.
        EXPECT_EQ(CAudioOptionVolumeDlg::MeasureLevel(buffer.data(), 1200, 0xFFFF), c.level) << c.sample;
    }
}

TEST_F(AudioOptionTest, TheMeterShowsTheRecordedLevel)
{
    // An amplitude of 2000 gives a level near 41380, well under the maximum. From about 3170 the
    // level would be cut off and the comparison would show nothing.
    m_card.SetSignal(400.0, 2000);
    WithVolume([&](CAudioOptionDlg&, CAudioOptionVolumeDlg& page) {
        EXPECT_TRUE(page.m_bRecording);
        EXPECT_EQ(m_card.StreamsOpen(true), 1);
        const tessaudio::WavePcmSpec spec = m_card.LastSpec(true);
        EXPECT_EQ(spec.rate, 8000u);
        EXPECT_EQ(spec.channels, 1);
        Buffers(3);
        // The mean absolute value of a sine is 2A/pi: about 2000 x 0.6366 / 2 x 65.
        const double expected = 2000.0 * 2.0 / 3.14159265 / 2.0 * 65.0;
        EXPECT_NEAR(Meter(page), expected, expected * 0.03);
        EXPECT_EQ(Meter(page), page.m_nLastLevel);
        EXPECT_EQ(DeviceShown(page), CString("DEFAULT"));
    });
    // OK stops the meter and closes the device.
    EXPECT_EQ(m_card.StreamsOpen(true), 0);
}

// The count of loud buffers starts with the Calibrate button. Every sixth one takes a tenth off:
// 65535, 58982, 53084, 47776.
TEST_F(AudioOptionTest, CalibrationLowersTheMicrophoneATenthEverySixthLoudBuffer)
{
    m_card.SetSignal(300.0, 30000);
    WithVolume([&](CAudioOptionDlg&, CAudioOptionVolumeDlg& page) {
        page.SendMessage(WM_COMMAND, static_cast<WPARAM>(MAKELONG(IDC_AUDIO_CALIBRATE, BN_CLICKED)), 0);
        CString text;
        page.GetDlgItemText(IDC_AUDIO_CALIBRATE, text);
        EXPECT_EQ(text, CString("&Stop"));
        EXPECT_FALSE(page.GetDlgItem(IDC_AUDIO_MICROPHONE)->IsWindowEnabled());
        // Calibration begins by raising the microphone from the fake's 0.5 to the full level, and
        // then works downwards.
        EXPECT_NEAR(Mic(), 65535, 1);
        long expected = Mic();
        Buffers(5);
        EXPECT_EQ(Mic(), expected);  // not before the sixth buffer
        for (int step = 0; step < 3; ++step) {
            Buffers(1);
            expected -= expected / 10;
            EXPECT_NEAR(Mic(), expected, 2) << step;
            // Goes on from the level really set, so rounding between the fraction and the long
            // does not add up over the steps.
            expected = Mic();
            Buffers(5);
            EXPECT_EQ(Mic(), expected) << step;
        }
        // Quiet speech: the level stays.
        m_card.SetSignal(300.0, 500);
        // Five loud buffers have passed since the last step, so the first quiet one would complete
        // a round of six if it counted. Eighteen cover three more rounds.
        Buffers(18);
        EXPECT_EQ(Mic(), expected);
        // The same button ends calibration and gives the slider back.
        page.SendMessage(WM_COMMAND, static_cast<WPARAM>(MAKELONG(IDC_AUDIO_CALIBRATE, BN_CLICKED)), 0);
        page.GetDlgItemText(IDC_AUDIO_CALIBRATE, text);
        EXPECT_EQ(text, CString("&Calibrate"));
        EXPECT_TRUE(page.GetDlgItem(IDC_AUDIO_MICROPHONE)->IsWindowEnabled());
    });
}

TEST_F(AudioOptionTest, RecordingDevicesAndAStaleIdFallBackToDefault)
{
    // There are inputs 0 and 1 only, so a stored 7 names no device.
    Profile().WriteProfileInt("TessAudio", "Recording Device ID", 7);
    WithVolume([&](CAudioOptionDlg&, CAudioOptionVolumeDlg& page) {
        EXPECT_EQ(page.m_nDeviceId, -1);
        EXPECT_EQ(DeviceShown(page), CString("DEFAULT"));
        auto* combo = static_cast<CComboBox*>(page.GetDlgItem(IDC_AUDIO_DEVICE));
        ASSERT_EQ(combo->GetCount(), 3);
        const int opens = m_card.OpenCount(true);
        // Row 0 is "DEFAULT", id -1, so a row is the id plus one: row 2 is device 1.
        combo->SetCurSel(2);
        page.SendMessage(WM_COMMAND, static_cast<WPARAM>(MAKELONG(IDC_AUDIO_DEVICE, CBN_SELCHANGE)), 0);
        EXPECT_EQ(page.m_nDeviceId, 1);
        // One more open but still one stream: the old device was closed when the new one was
        // taken.
        EXPECT_EQ(m_card.OpenCount(true), opens + 1);
        EXPECT_EQ(m_card.StreamsOpen(true), 1);
        EXPECT_EQ(m_card.LastDeviceId(true), 1u);
    });
    // The fallback of -5 is no valid choice, so a value that was never written would show.
    EXPECT_EQ(Profile().GetProfileInt("TessAudio", "Recording Device ID", -5), 1u);
    WithVolume([&](CAudioOptionDlg&, CAudioOptionVolumeDlg& page) {
        EXPECT_EQ(page.m_nDeviceId, 1);
        EXPECT_EQ(DeviceShown(page), CString("Test Input 2"));
    });
}

TEST_F(AudioOptionTest, SlidersStepByA32ndAndFollowTheMixer)
{
    WithVolume([&](CAudioOptionDlg& dlg, CAudioOptionVolumeDlg& page) {
        const long before = dlg.GetMixer().GetVolume();
        page.OnSliderScroll(IDC_AUDIO_SPEAKER, SB_LINEUP);
        // A step is 65535 / 32 = 2047: from 32767 up to 34814. The two steps down after it end one
        // step below the start, at 30720.
        EXPECT_NEAR(dlg.GetMixer().GetVolume(), before + 0xFFFF / 32, 1);
        page.OnSliderScroll(IDC_AUDIO_SPEAKER, SB_LINEDOWN);
        page.OnSliderScroll(IDC_AUDIO_SPEAKER, SB_LINEDOWN);
        EXPECT_NEAR(dlg.GetMixer().GetVolume(), before - 0xFFFF / 32, 2);
        // The arrow keys on the slider itself step the same.
        QWidget* speaker = page.GetDlgItem(IDC_AUDIO_SPEAKER)->GetWidget();
        const long atKey = dlg.GetMixer().GetVolume();
        Key(speaker, Qt::Key_Up);
        EXPECT_NEAR(dlg.GetMixer().GetVolume(), atKey + 0xFFFF / 32, 2);
        // A change made elsewhere shows on the next sync.
        m_mixer.microphone->SetLevel(0.25f);
        page.SyncSliders();
        // The slider holds the level negated, since a vertical slider has its lowest value at the
        // top: a quarter of 65535 shows as -16383.
        EXPECT_NEAR(static_cast<CSliderCtrl*>(page.GetDlgItem(IDC_AUDIO_MICROPHONE))->GetPos(), -16383, 1);
    });
}

TEST_F(AudioOptionTest, WithoutAMixerTheControlsAreDisabled)
{
    // Set before the dialog opens, so that its first request for a control already fails.
    m_mixer.broken = true;
    WithVolume([&](CAudioOptionDlg& dlg, CAudioOptionVolumeDlg& page) {
        EXPECT_FALSE(dlg.IsMixerWorking());
        for (int id : {IDC_AUDIO_SPEAKER, IDC_AUDIO_MICROPHONE, IDC_AUDIO_TEST, IDC_AUDIO_CALIBRATE})
            EXPECT_FALSE(page.GetDlgItem(id)->IsWindowEnabled()) << id;
        EXPECT_FALSE(page.m_bRecording);
        Buffers(2);
        EXPECT_EQ(Meter(page), 0);
    });
    // The meter needs the mixer too: the recording device was never opened, not opened and then
    // closed.
    EXPECT_EQ(m_card.OpenCount(true), 0);
}

// The page is created by itself, without the dialog around it. It reads its values when created
// and writes them when destroyed.
TEST_F(AudioOptionTest, TheBackupPageKeepsItsTwoValues)
{
    Profile().WriteProfileInt("TessAudio", "Backup", 1);
    Profile().WriteProfileString("TessAudio", "BackupDir", "/srv/recordings");
    CAudioOptionBackupDlg page;
    ASSERT_TRUE(page.Create(frame()));
    EXPECT_TRUE(page.IsDlgButtonChecked(IDC_AUDIO_BACKUP));
    CString dir;
    page.GetDlgItemText(IDC_AUDIO_BACKUP_DIR, dir);
    EXPECT_EQ(dir, CString("/srv/recordings"));
    // The answer waits in the scripted UI before the click, because the folder is asked for inside
    // the button's handler.
    m_ui.QueueFolder("/srv/backup");
    page.SendMessage(WM_COMMAND, static_cast<WPARAM>(MAKELONG(IDC_AUDIO_BACKUP_BROWSE, BN_CLICKED)), 0);
    page.CheckDlgButton(IDC_AUDIO_BACKUP, 0);
    page.DestroyWindow();
    // The fallbacks, 7 and the empty string, differ from the expected values, so a key that was
    // not written fails the test.
    EXPECT_EQ(Profile().GetProfileInt("TessAudio", "Backup", 7), 0u);
    EXPECT_EQ(Profile().GetProfileString("TessAudio", "BackupDir", ""), CString("/srv/backup"));
}

TEST_F(AudioOptionTest, DebugModeElevenTracesOkAndTheTeardown)
{
    CTessalyData(0x2001F).SetDebugMode(11);
    WithVolume([&](CAudioOptionDlg&, CAudioOptionVolumeDlg&) {});
    // Switched off again before the messages are compared.
    CTessalyData(0x2001F).SetDebugMode(0);
    std::vector<std::string> texts;
    for (const CScriptedUI::Message& m : m_ui.Messages())
        texts.push_back(m.text.GetString());
    // The full list in order, so an extra message fails as well. The microphone is stopped twice,
    // once by OK and once by the teardown.
    const std::vector<std::string> expected = {"Audio Dialog OK 1", "Audio Dialog Stop Mic 0", "Audio Dialog OK 2",
                                               "Audio Dialog OK 3", "Audio Dialog Destroy 1", "Audio Dialog Stop Mic 0",
                                               "Audio Dialog Destroy 2", "Audio Dialog Destroy Loop 0",
                                               "Volume Dialog Destroy 1", "Volume Dialog Destroy 2",
                                               "Volume Dialog Destroy 3", "Audio Dialog Destroy End"};
    EXPECT_EQ(texts, expected);
}

}  // namespace
