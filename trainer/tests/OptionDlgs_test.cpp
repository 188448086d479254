// The option dialogs through the frame's commands: the audio options with their range rules and
// what they save, the steno view settings' live preview and Cancel, and Save User Outlines.
#include "wren_fixture.h"

#include "OptionDlgs.h"

#include <QFile>
#include <QTimer>

using namespace wren;

namespace {

// Each test opens a lesson with StartOn, then works a real modal dialog: WithDialog runs a script
// inside the dialog's own event loop and Click presses its buttons. Every script has to end with
// something that closes the dialog, since the command that opened it does not return before that.
class OptionDlgsTest : public WrenTest
{
protected:
    // Gives false when Start fails, so callers wrap it in ASSERT_TRUE. Profile values a test wants
    // the frame to pick up have to be written before this call, as the repeat time test does.
    bool StartOn(const char* name = "Lesson 1.cvx")
    {
        if (!Start({Lesson(name)}))
            return false;
        frame()->GetWidget()->resize(1200, 800);
        QApplication::processEvents();
        return true;
    }
    // Runs a command whose modal dialog the script handles.
    void WithDialog(UINT id, std::function<void(CDialog&)> script)
    {
        bool ran = false;
        // The timer is queued before Command because Command blocks while the dialog is open. The
        // zero timeout then fires from the dialog's event loop, when GetRunningModal can already
        // find it.
        QTimer::singleShot(0, [&] {
            CDialog* dlg = CDialog::GetRunningModal();
            // A failed ASSERT leaves only this lambda, not the test. ran then stays false and the
            // check after Command reports it as well.
            ASSERT_NE(dlg, nullptr);
            // Set before the script runs, so a script that leaves early on its own ASSERT is not
            // also reported as a dialog that never opened.
            ran = true;
            script(*dlg);
        });
        Command(id);
        EXPECT_TRUE(ran);
    }
    // Sends what a button sends its parent: the id in the low word and BN_CLICKED in the high
    // word. This does not tick a check box by itself, so callers set the state with CheckDlgButton
    // first.
    static void Click(CDialog& dlg, int id)
    {
        dlg.SendMessage(WM_COMMAND, static_cast<WPARAM>(MAKELONG(id, BN_CLICKED)), 0);
        QApplication::processEvents();
    }
};

TEST_F(OptionDlgsTest, RepeatTimeIsClampedWhenReadAndRefusedAboveTenInTheDialog)
{
    // 15 is above the limit of 10 and is stored before the start, so the frame has to clamp it
    // while reading.
    Profile().WriteProfileInt("Tonelock Options", "Repeat Time", 15);
    ASSERT_TRUE(StartOn());
    EXPECT_EQ(frame()->m_nRepeatTime, 10);

    bool stayedOpen = false;
    WithDialog(ID_AUDIO_OPTIONS, [&](CDialog& dlg) {
        // The dialog shows the clamped 10, not the stored 15.
        EXPECT_EQ(dlg.GetDlgItemInt(IDC_TONE_REPEAT_TIME), 10u);
        EXPECT_TRUE(dlg.GetDlgItem(IDC_TONE_REPEAT_TIME)->GetWidget()->font().bold());
        dlg.SetDlgItemText(IDC_TONE_REPEAT_TIME, "11");
        Click(dlg, IDOK);
        // Has to be read between the two OK clicks: had 11 been accepted, the running modal would
        // no longer be this dialog.
        stayedOpen = CDialog::GetRunningModal() == &dlg;
        dlg.SetDlgItemText(IDC_TONE_REPEAT_TIME, "7");
        dlg.SetDlgItemText(IDC_TONE_STROKE_MS, "250");
        dlg.CheckDlgButton(IDC_TONE_AUTO_PLAY, 1);
        // CheckDlgButton changes one button only, so the old startup choice is cleared by hand
        // before the new one is set. The pair is saved as Startup 2.
        dlg.CheckDlgButton(IDC_TONE_STARTUP_LAST, 0);
        dlg.CheckDlgButton(IDC_TONE_STARTUP_BLANK, 1);
        Click(dlg, IDOK);
    });
    EXPECT_TRUE(stayedOpen);
    EXPECT_FALSE(m_ui.Messages().empty());  // the validation message
    EXPECT_EQ(frame()->m_nRepeatTime, 7);
    Profile p;
    // The default of -1 would come back for a key that was never written, so these checks also
    // prove that OK stored each value.
    EXPECT_EQ(p.GetProfileInt("Tonelock Options", "Repeat Time", -1), 7u);
    EXPECT_EQ(p.GetProfileInt("Tonelock Options", "Stroke Milliseconds", -1), 250u);
    EXPECT_EQ(p.GetProfileInt("Tonelock Options", "Auto Play", -1), 1u);
    EXPECT_EQ(p.GetProfileInt("Tonelock Options", "Startup", -1), 2u);

    // Cancel changes nothing.
    WithDialog(ID_AUDIO_OPTIONS, [&](CDialog& dlg) {
        // 1 is a valid time and differs from the current 7, so a Cancel that applied it would
        // show.
        dlg.SetDlgItemText(IDC_TONE_REPEAT_TIME, "1");
        dlg.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(frame()->m_nRepeatTime, 7);
}

TEST_F(OptionDlgsTest, SliderPositionsConvertToViewValues)
{
    // The size is -100 - 10 * pos, so position 14 gives -240 and 50 gives -600. The spacing is ten
    // times its position, so 3 gives 30. Each row is checked in both directions.
    struct Case
    {
        int pos, size, spacingPos, spacing;
    } const cases[] = {{0, -100, 0, 0}, {14, -240, 50, 500}, {50, -600, 30, 300}, {7, -170, 3, 30}};
    for (const Case& c : cases) {
        EXPECT_EQ(StenoViewLook::SizeValue(c.pos), c.size);
        EXPECT_EQ(StenoViewLook::SizePos(c.size), c.pos);
        EXPECT_EQ(StenoViewLook::SpacingValue(c.spacingPos), c.spacing);
        EXPECT_EQ(StenoViewLook::SpacingPos(c.spacing), c.spacingPos);
    }
    // (245 - 100) / 10 is 14.5, and the half step is dropped. In the same way 509 / 10 gives 50 on
    // the next line.
    EXPECT_EQ(StenoViewLook::SizePos(-245), 14);  // integer division
    EXPECT_EQ(StenoViewLook::SpacingPos(509), 50);
}

TEST_F(OptionDlgsTest, CancelAfterThePreviewRestoresTheLook)
{
    ASSERT_TRUE(StartOn());
    // The practice view is brought up first because the preview and the restore are checked on
    // both steno views.
    Command(ID_VIEW_TOGGLE_PRACTICE);
    CMainFrame* f = frame();
    CCorvanaStenoView* theory = f->GetTheoryView();
    CPracticeStenoView* practice = f->GetPracticeView();
    ASSERT_TRUE(f->m_bPracticeCreated);
    const StenoViewLook before = GetStenoViewLook(*f);
    const COLORREF browserBefore = f->GetBrowserView()->GetMarkedColor();

    // Queued colours are handed out in order, so the clicks on the colour buttons below must come
    // in the same order: button 0 first, then button 7.
    m_ui.QueueColor(RGB(200, 10, 10));  // the regular strokes' colour
    m_ui.QueueColor(RGB(1, 2, 3));      // the marked colour
    bool previewed = false;
    WithDialog(ID_VIEW_STENO_SETTINGS, [&](CDialog& dlg) {
        dlg.CheckDlgButton(IDC_SFS_BOLD, 1);
        Click(dlg, IDC_SFS_BOLD);
        // Position 3 stands for a spacing of 30, the value looked for in the theory view and in
        // the profile.
        static_cast<CSliderCtrl*>(dlg.GetDlgItem(IDC_SFS_SPACING))->SetPos(3);
        dlg.CheckDlgButton(IDC_SFS_VISIBLE_FIRST + 3, 1);  // Cut
        Click(dlg, IDC_SFS_VISIBLE_FIRST + 3);
        Click(dlg, IDC_SFS_COLOR_FIRST);
        Click(dlg, IDC_SFS_COLOR_FIRST + 7);
        QApplication::processEvents();  // the posted preview
        // Gathered while the dialog is open, because Cancel takes it all back. The marked colour
        // has to reach the browser view too, not only the steno views.
        previewed = theory->IsFontBold() && practice->IsFontBold() && theory->GetVSpacing() == 30 &&
                    theory->GetCutVisible() && practice->GetCutVisible() &&
                    theory->GetRegularColor() == RGB(200, 10, 10) && practice->GetMarkedColor() == RGB(1, 2, 3) &&
                    f->GetBrowserView()->GetMarkedColor() == RGB(1, 2, 3);
        // The preview writes the profile as well as the views, before OK is pressed.
        EXPECT_EQ(Profile().GetProfileInt("StenoWindow", "VerticalSpacing", -1), 30u);
        dlg.EndDialog(IDCANCEL);
    });
    EXPECT_TRUE(previewed);
    // The casts bring both views to their common base, so that one loop can check them.
    for (CTranscriptRawStenoView* v : {static_cast<CTranscriptRawStenoView*>(theory), static_cast<CTranscriptRawStenoView*>(practice)}) {
        EXPECT_EQ(v->IsFontBold(), before.bBold);
        // The saved look holds the spacing as a slider position, so it is converted back before
        // the comparison.
        EXPECT_EQ(v->GetVSpacing(), StenoViewLook::SpacingValue(before.nSpacingPos));
        EXPECT_EQ(v->GetFontName(), before.strFace);
        EXPECT_EQ(v->GetCutVisible(), before.bVisible[CTranscriptRawStenoView::kCut]);
        // Colour indexes match the button offsets from IDC_SFS_COLOR_FIRST: 0 is the regular
        // strokes' colour and 7 the marked one.
        EXPECT_EQ(v->GetRegularColor(), before.crColor[0]);
        EXPECT_EQ(v->GetMarkedColor(), before.crColor[7]);
    }
    EXPECT_EQ(f->GetBrowserView()->GetMarkedColor(), before.crColor[7]);
    (void)browserBefore;

    // OK keeps what was chosen, Edited and Inserted included (they have no preview).
    WithDialog(ID_VIEW_STENO_SETTINGS, [&](CDialog& dlg) {
        dlg.CheckDlgButton(IDC_SFS_VISIBLE_FIRST + 5, 0);  // Edited
        Click(dlg, IDC_SFS_VISIBLE_FIRST + 5);
        // Still visible after the box is cleared; the change reaches the views only with the OK
        // that follows.
        EXPECT_TRUE(theory->GetEditedVisible());
        Click(dlg, IDOK);
    });
    EXPECT_FALSE(theory->GetEditedVisible());
    EXPECT_FALSE(practice->GetEditedVisible());
    EXPECT_EQ(Profile().GetProfileInt("StenoWindow", "EditedVisible", -1), 0u);
}

// The slider moves in steps of ten, so writing its position back could change a spacing between
// two steps: 25 would show as position 2 and come back as 20. An untouched slider must therefore
// leave the view's own number alone.
TEST_F(OptionDlgsTest, OkWithoutATouchKeepsTheViewsSpacing)
{
    ASSERT_TRUE(StartOn());
    CCorvanaStenoView* theory = frame()->GetTheoryView();
    const int spacing = theory->GetVSpacing();
    int shown = -1;
    WithDialog(ID_VIEW_STENO_SETTINGS, [&](CDialog& dlg) {
        shown = static_cast<CSliderCtrl*>(dlg.GetDlgItem(IDC_SFS_SPACING))->GetPos();
        Click(dlg, IDOK);
    });
    EXPECT_EQ(shown, StenoViewLook::SpacingPos(spacing));
    EXPECT_EQ(theory->GetVSpacing(), spacing);
}

TEST_F(OptionDlgsTest, SaveUserOutlinesWritesTheChosenFormatAndClearsOnlyAfterAWrite)
{
    ASSERT_TRUE(StartOn());
    // The command is available even before the document has a practice stroke.
    EXPECT_TRUE(Update(ID_FILE_SAVE_USER_OUTLINES).enabled);
    CHalvetteDoc* d = doc();
    CStroke stroke;
    stroke.SetStrHex("010000");
    d->AddPracticeStroke(stroke);
    const std::string target = Path("mine.rtf");
    // The file dialog is cancelled: the strokes stay although the clear box was checked.
    WithDialog(ID_FILE_SAVE_USER_OUTLINES, [&](CDialog& dlg) {
        dlg.CheckDlgButton(IDC_SAVE_CLEAR, 1);
        // No file has been queued in m_ui, which is what makes the file dialog count as cancelled.
        Click(dlg, IDC_SAVE_RTF);
    });
    EXPECT_EQ(d->GetPracticeStrokeCount(), 1);
    m_ui.QueueFile(target.c_str(), 1);
    WithDialog(ID_FILE_SAVE_USER_OUTLINES, [&](CDialog& dlg) {
        dlg.CheckDlgButton(IDC_SAVE_CLEAR, 1);
        Click(dlg, IDC_SAVE_RTF);
    });
    EXPECT_TRUE(QFile::exists(target.c_str()));
    // The same box and button as before, but now a file was written, so the stroke is cleared.
    EXPECT_EQ(d->GetPracticeStrokeCount(), 0);
}

}  // namespace
