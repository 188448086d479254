/*
 * Operates the media dialogs as a user would and checks what they return and store. A modal dialog
 * blocks its caller, so a test first queues a function with Then, then opens the dialog; the
 * function runs inside the dialog's event loop, works the controls by their IDs and closes it.
 * After that the test checks the result, the thread's speed and the application profile. The
 * progress window isn't modal and is driven directly, with a clock the test moves by hand.
 */
#include "media/TessMediaDlgs.h"
#include "media/TessMediaThread.h"

#include "afx/clock.h"
#include "afx/profile.h"
#include "afx/ui_service.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>

#include <functional>

#include "tess_test.h"

namespace {

// Runs f once the dialog under test runs its event loop.
void Then(std::function<void()> f)
{
    // Must be called before the dialog opens. A zero timer fires only when an event loop runs, and
    // here that is the dialog's own. The queued function may hold references to the test's locals,
    // because the call that opens the dialog returns only after it has closed.
    QTimer::singleShot(0, qApp, std::move(f));
}

QWidget* Item(CWnd* dlg, int id)
{
    // A missing dialog and a missing control both give null.
    CWnd* p = dlg ? dlg->GetDlgItem(id) : nullptr;
    return p ? p->GetWidget() : nullptr;
}

QString Label(CWnd* dlg, int id)
{
    return qobject_cast<QLabel*>(Item(dlg, id))->text();
}

void Click(CWnd* dlg, int id)
{
    qobject_cast<QAbstractButton*>(Item(dlg, id))->click();
}

QSlider* Slider(CWnd* dlg)
{
    return qobject_cast<QSlider*>(Item(dlg, IDC_MEDIA_SPEED_SLIDER));
}

class MediaDialogs : public ::testing::Test {
protected:
    CScriptedUI m_ui;
    // Declared after m_ui because it holds its address: members are destroyed in reverse order, so
    // the scope ends while the scripted UI still exists.
    CUIScope m_scope{&m_ui};
};

TEST_F(MediaDialogs, SpeedSliderShowsItsFactorLiveAndCancelUndoesIt)
{
    CTessMediaThread thread;
    // Position 50 stands for 1.00, and above it each step adds 0.04: 60 gives 1.40, 75 gives 2.00
    // and 100 gives 3.00. The lower end, 0, is 0.33.
    thread.SetPlaybackSpeed(60, nullptr);  // 1.40
    DWORD colour = RGB(1, 2, 3);
    std::vector<QString> texts;
    std::vector<double> live;
    Then([&] {
        CDialog* dlg = CDialog::GetRunningModal();
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->GetWidget()->windowTitle(), "Tonelock Properties");
        EXPECT_EQ(Slider(dlg)->value(), 60);
        texts.push_back(Label(dlg, IDC_MEDIA_SPEED_TEXT));
        Slider(dlg)->setValue(0);
        texts.push_back(Label(dlg, IDC_MEDIA_SPEED_TEXT));
        // Read while the dialog is still open, which shows that moving the slider changes the
        // playing speed at once and not at OK.
        live.push_back(thread.GetPlaybackSpeed());
        Slider(dlg)->setValue(100);
        texts.push_back(Label(dlg, IDC_MEDIA_SPEED_TEXT));
        live.push_back(thread.GetPlaybackSpeed());
        Click(dlg, IDC_MEDIA_SPEED_RESET);
        texts.push_back(Label(dlg, IDC_MEDIA_SPEED_TEXT));
        EXPECT_EQ(Slider(dlg)->value(), 50);
        // Leaves the live speed at 3.00, so the cancel below has a change to undo.
        Slider(dlg)->setValue(100);
        dlg->EndDialog(IDCANCEL);
    });
    EXPECT_EQ(IDCANCEL, thread.GetUserOptions(nullptr, nullptr, 1, colour));
    EXPECT_EQ((std::vector<QString>{"1.40", "0.33", "3.00", "1.00"}), texts);
    // The vector is filled only if the queued function ran through, so its size is checked before
    // it is indexed.
    ASSERT_EQ(2u, live.size());
    EXPECT_DOUBLE_EQ(0.33, live[0]);
    EXPECT_DOUBLE_EQ(3.0, live[1]);
    // Cancel: back to the factor of the stored position.
    EXPECT_EQ(60, thread.GetPlaybackSpeedPosition());
    EXPECT_DOUBLE_EQ(1.4, thread.GetPlaybackSpeed());
    EXPECT_EQ(RGB(1, 2, 3), colour);
}

TEST_F(MediaDialogs, OkStoresTheOptionsAndTheColour)
{
    AfxGetAppProfile()->WriteProfileInt("GeneralOptions", "PlaybackLagTime", 4);
    CTessMediaThread thread;
    DWORD colour = RGB(0, 0, 0);
    // Queued before the dialog opens. The click on the colour button takes this answer in place of
    // a real chooser.
    m_ui.QueueColor(RGB(10, 20, 30));
    bool hidden = false;
    Then([&] {
        CDialog* dlg = CDialog::GetRunningModal();
        ASSERT_NE(dlg, nullptr);
        // Asks whether the controls are hidden within the dialog, apart from whether the dialog
        // itself is on the screen. Both are expected to be hidden here, where GetUserOptions gets
        // 0 as its third argument.
        hidden = !Item(dlg, IDC_MEDIA_RECORD_STYLE)->isVisibleTo(dlg->GetWidget()) &&
                 !Item(dlg, IDC_MEDIA_ADVANCED)->isVisibleTo(dlg->GetWidget());
        auto* lag = qobject_cast<QLineEdit*>(Item(dlg, IDC_MEDIA_LAG_TIME));
        EXPECT_EQ(lag->text(), "4");
        EXPECT_TRUE(lag->font().bold());
        EXPECT_EQ(lag->font().family(), "Arial");
        lag->setText("-7");
        Click(dlg, IDC_MEDIA_SCROLL_TEXT);
        Click(dlg, IDC_MEDIA_COLOR);
        Slider(dlg)->setValue(75);
        Click(dlg, IDOK);
    });
    EXPECT_EQ(IDOK, thread.GetUserOptions(nullptr, nullptr, 0, colour));
    EXPECT_TRUE(hidden);
    EXPECT_EQ(RGB(10, 20, 30), colour);
    EXPECT_EQ(75, thread.GetPlaybackSpeedPosition());
    EXPECT_DOUBLE_EQ(2.0, thread.GetPlaybackSpeed());
    CAppProfile* profile = AfxGetAppProfile();
    // The profile returns an unsigned number, so the stored -7 is compared in its unsigned form,
    // 4294967289.
    EXPECT_EQ(UINT(-7), profile->GetProfileInt("GeneralOptions", "PlaybackLagTime", 0));
    // The box starts ticked on a new profile (the one default of the setting); the click clears it.
    EXPECT_EQ(0u, profile->GetProfileInt("TessAudio", "ScrollCaret2", 1));
    // The test never touches this setting. Since a missing entry would read as the default 0, the
    // 2 shows that OK wrote it.
    EXPECT_EQ(2u, profile->GetProfileInt("TessAudio", "PauseJumpBack", 0));
}

TEST_F(MediaDialogs, RecordFormatPreselectsTheStoredType)
{
    // The stored type is in lower case and must still select the WAV button. The dialog writes its
    // own choice back as ".DM".
    AfxGetAppProfile()->WriteProfileString("TessAudio", "RecordFileFormat", ".wav");
    CRecordFormatDlg dlg;
    bool wavChecked = false;
    Then([&] {
        CDialog* running = CDialog::GetRunningModal();
        ASSERT_NE(running, nullptr);
        wavChecked = qobject_cast<QRadioButton*>(Item(running, IDC_RECORD_WAV))->isChecked();
        Click(running, IDC_RECORD_DM);
        Click(running, IDOK);
    });
    EXPECT_EQ(IDOK, dlg.DoModal());
    EXPECT_TRUE(wavChecked);
    EXPECT_EQ(CString(".DM"), dlg.m_strExtension);
    EXPECT_EQ(CString(".DM"), AfxGetAppProfile()->GetProfileString("TessAudio", "RecordFileFormat"));
}

TEST_F(MediaDialogs, AdvancedRefusesAMonitorTimeOver1000)
{
    CTessMediaAdvancedDlg dlg;
    dlg.m_nMonitorTime = 500;
    bool stayedOpen = false;
    Then([&] {
        CDialog* running = CDialog::GetRunningModal();
        ASSERT_NE(running, nullptr);
        qobject_cast<QLineEdit*>(Item(running, IDC_MEDIA_MONITOR_TIME))->setText("1001");
        Click(running, IDOK);
        // The refused OK must leave the same dialog running.
        stayedOpen = CDialog::GetRunningModal() == running;
        // 1000 is the largest value accepted. This second OK is also what ends DoModal.
        qobject_cast<QLineEdit*>(Item(running, IDC_MEDIA_MONITOR_TIME))->setText("1000");
        Click(running, IDOK);
    });
    EXPECT_EQ(IDOK, dlg.DoModal());
    EXPECT_TRUE(stayedOpen);
    EXPECT_FALSE(m_ui.Messages().empty());
    EXPECT_EQ(1000, dlg.m_nMonitorTime);
}

TEST_F(MediaDialogs, NonRecommendedStyleWarnsAndIsStored)
{
    const WAVEFORMATEX gsm{WAVE_FORMAT_GSM610, 1, 11025, 2239, 65, 0, 2};
    const WAVEFORMATEX pcm{WAVE_FORMAT_PCM, 1, 22050, 44100, 2, 16, 0};
    EXPECT_TRUE(CTessMediaOptionsDlg::IsRecommendedFormat(&gsm));
    EXPECT_FALSE(CTessMediaOptionsDlg::IsRecommendedFormat(&pcm));
    // The format chooser lists tags, then formats: PCM's first format.
    m_ui.QueueChoice(0, 0);
    CTessMediaThread thread;
    DWORD colour = 0;
    Then([&] {
        CDialog* dlg = CDialog::GetRunningModal();
        ASSERT_NE(dlg, nullptr);
        Click(dlg, IDC_MEDIA_RECORD_STYLE);
        // The dialog is cancelled, yet the checks below find the new format in the profile:
        // choosing a style stores it at once.
        dlg->EndDialog(IDCANCEL);
    });
    thread.GetUserOptions(nullptr, nullptr, 1, colour);
    ASSERT_FALSE(m_ui.Messages().empty());
    EXPECT_NE(std::string::npos, std::string(m_ui.LastMessage().GetString()).find("GSM 6.10, 11.025 kHz mono"));
    // The call allocates the bytes and the test owns them, hence the delete[] below.
    LPBYTE data = nullptr;
    UINT bytes = 0;
    ASSERT_TRUE(AfxGetAppProfile()->GetProfileBinary("TessAudio", "RecordFormat", &data, &bytes));
    WAVEFORMATEX stored{};
    // Copies no more than the smaller of the two sizes, so an entry of another length can't
    // overrun the structure.
    std::memcpy(&stored, data, std::min<UINT>(bytes, sizeof(stored)));
    delete[] data;
    EXPECT_EQ(WAVE_FORMAT_PCM, stored.wFormatTag);
    // 18 bytes is a bare WAVEFORMATEX, as PCM has no extra format bytes.
    EXPECT_EQ(18u, bytes);
}

TEST_F(MediaDialogs, ProgressWindowShowsStagesAndTimes)
{
    // With a clock that moves only on Advance, the elapsed and estimated times are exact.
    CManualClock clock;
    CClockScope clockScope(&clock);
    CProgressDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_MEDIA_PROGRESS));
    // Nothing begun: every divisor is 0, and the window still shows sound values.
    dlg.UpdateProgress();
    EXPECT_EQ(Label(&dlg, IDC_PROGRESS_ESTIMATED), "00:00");
    EXPECT_EQ(Label(&dlg, IDC_PROGRESS_STAGE_NUMBER), "0");

    dlg.SetNumStages(2);
    dlg.BeginStage("Copying audio data", 0, 200);
    dlg.UpdateProgress();
    EXPECT_EQ(Label(&dlg, IDC_PROGRESS_ESTIMATED), "00:00");  // no progress yet
    EXPECT_EQ(Label(&dlg, IDC_PROGRESS_DESCRIPTION), "Copying audio data");
    clock.Advance(10000);
    dlg.SetStageProgress(50);
    dlg.UpdateProgress();
    EXPECT_EQ(Label(&dlg, IDC_PROGRESS_ELAPSED), "00:10");
    // 50 of 200 units took 10 seconds, so the other 150 need 30.
    EXPECT_EQ(Label(&dlg, IDC_PROGRESS_ESTIMATED), "00:30");
    // A quarter of the first of two stages is 12.5 percent overall, cut to 12.
    EXPECT_EQ(static_cast<CProgressCtrl*>(dlg.GetDlgItem(IDC_PROGRESS_OVERALL))->GetPos(), 12);
    EXPECT_EQ(Label(&dlg, IDC_PROGRESS_STAGE_NUMBER), "1");
    EXPECT_EQ(Label(&dlg, IDC_PROGRESS_STAGE_COUNT), "2");
    dlg.SetStageProgress(200);
    dlg.UpdateProgress();
    EXPECT_EQ(Label(&dlg, IDC_PROGRESS_DESCRIPTION), "Flushing data");
    // A stage past the 32-bit range is scaled into it.
    dlg.BeginStage("Pasting audio data", 0, 4000000000LL);
    dlg.SetStageProgress(2000000000LL);
    dlg.UpdateProgress();
    int lo = 0, hi = 0;
    auto* stage = static_cast<CProgressCtrl*>(dlg.GetDlgItem(IDC_PROGRESS_STAGE));
    stage->GetRange(lo, hi);
    // The end of 4000000000 becomes 214748364, a tenth of the largest 32-bit number, and the
    // position, half of the end, becomes 107374182. Overall, one full stage and half of the second
    // make 75 percent.
    EXPECT_EQ(214748364, hi);
    EXPECT_EQ(107374182, stage->GetPos());
    EXPECT_EQ(static_cast<CProgressCtrl*>(dlg.GetDlgItem(IDC_PROGRESS_OVERALL))->GetPos(), 75);
    // OK and Cancel do not close it; the done message does.
    dlg.SendMessage(WM_COMMAND, IDCANCEL, 0);
    EXPECT_TRUE(dlg.GetSafeHwnd() != nullptr);
    dlg.DestroyWindow();
}

}  // namespace
