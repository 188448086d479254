// The theory view on real lesson files opened by the program: how the raw strokes pair with the
// lesson text, comment navigation, the comments dialog saving into the lesson, explanations
// recorded and played on the fake sound card, and the keys of the view and the dialog.
#include "theory_fixture.h"

#include "chordpad/ChordpadCtrl.h"
#include "StenoCommentsDlg.h"

#include <QPointer>
#include "afx/clock.h"
#include "audio/wavebackend.h"
#include "media/TessMediaThread.h"
#include "settings/TessalyData.h"
#include "steno/Steno.h"
#include "storage/CorvanaDoc.h"

#include <QLineEdit>
#include <algorithm>
#include <climits>
#include <filesystem>
#include <QPlainTextEdit>
#include <QTimer>

using namespace wren;

namespace {

// The expected text has an entry for each piece of a group: its first and last raw stroke, counted
// from 0 over the lesson, and its words. In a group of several strokes the words stand at the end
// and the strokes before have empty text. -1,-1 is a stroke that belongs to no group.
TEST_F(TheoryTest, PairsStrokesWithTheTextTheyProduced)
{
    struct Case
    {
        const char* name;
        // Each piece is a text and the strokes linked to it. Pieces join into one group when no
        // blank parts them: "every" and "thing " with strokes 1 and 2 give 1,2,"everything".
        std::vector<Piece> pieces;
        bool bSource;
        const char* expected;
    } cases[] = {
        {"one stroke a word, a period stroke",
         {{"The ", {"-T"}}, {"cat ", {"KAT"}}, {"sat", {"SAT"}}, {".", {"-FPLT"}}}, true,
         "0,0,\"The\" 1,1,\"cat\" 2,2,\"sat\" 3,3,\".\" "},
        {"a word of two strokes in one link",
         {{"The ", {"-T"}}, {"everything ", {"EFR", "THEUPBG"}}, {"is ", {"S"}}}, true,
         "0,0,\"The\" 1,2,\"\" 1,2,\"everything\" 3,3,\"is\" "},
        {"a word written in two links without a blank, first in the lesson",
         {{"every", {"EFR"}}, {"thing ", {"THEUPBG"}}, {"is ", {"S"}}}, true,
         "0,1,\"\" 0,1,\"everything\" 2,2,\"is\" "},
        {"a word written in two links in the middle",
         {{"See ", {"SAOE"}}, {"every", {"EFR"}}, {"thing ", {"THEUPBG"}}}, true,
         "0,0,\"See\" 1,2,\"\" 1,2,\"everything\" "},
        {"a taken-back stroke inside a word",
         {{"The ", {"-T"}}, {"cat ", {"KAT", "~*"}}, {"sat ", {"SAT"}}}, true,
         "0,0,\"The\" 1,1,\"cat\" -1,-1,\"\" 3,3,\"sat\" "},
        {"the first raw stroke of a link hidden",
         {{"The ", {"-T"}}, {"everything ", {"!EFR", "THEUPBG"}}, {"is ", {"S"}}}, true,
         "0,0,\"The\" -1,-1,\"\" 2,2,\"everything\" 3,3,\"is\" "},
        {"no source links: the text before the first link belongs to it",
         {{"Hello there ", {"HEL"}}, {"world ", {"WORLD"}}}, false,
         "0,0,\"Hello there\" 1,1,\"world\" "},
        {"a period and a capitalised word written on their own strokes",
         {{"sat", {"SAT"}}, {".<The ", {"-FPLT", "*", "-T"}}, {"cat ", {"KAT"}}}, true,
         "0,0,\"sat\" 1,3,\"\" 1,3,\".<\" 1,3,\"The\" 4,4,\"cat\" "},
        {"a tab mark becomes a blank",
         {{"One ", {"WUPB"}}, {"two> ", {"TWO"}}, {"three ", {"THRAOE"}}}, true,
         "0,0,\"One\" 1,1,\"two \" 2,2,\"three\" "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Open(c.pieces, c.bSource));
        EXPECT_EQ(c.expected, Pairing(view()));
        // Each case starts the program on a lesson of its own, so the last one has to end first.
        Stop();
    }
}

TEST_F(TheoryTest, PairingTwiceGivesTheSameResult)
{
    ASSERT_TRUE(Open({{"The ", {"-T"}}, {"cat ", {"KAT"}}}));
    const std::string once = Pairing(view());
    // Opening the lesson has already paired once. A second run must replace the groups, not add to
    // them.
    view()->PairStrokesWithText();
    EXPECT_EQ(once, Pairing(view()));
}

TEST_F(TheoryTest, GroupQueriesFollowTheCurrentStroke)
{
    ASSERT_TRUE(Open({{"The ", {"-T"}}, {"everything ", {"EFR", "THEUPBG"}}}, true, {{1, "Two strokes"}}));
    CCorvanaStenoView* v = view();
    // Stroke 2 is the second of the group 1 to 2, while the comment is stored at stroke 1. The
    // queries have to go from any stroke of a group to the whole of it.
    v->SetRawCurrent(2);
    EXPECT_EQ(CString("everything"), v->GetGroupTranslation());
    EXPECT_EQ(CString("-EFR/TH-EUPBG"), v->GetGroupSteno().GetStrDisplay(0));
    EXPECT_TRUE(v->HasGroupComment(2));
    EXPECT_FALSE(v->HasGroupComment(0));
    EXPECT_TRUE(v->IsGroupStart(1));
    EXPECT_FALSE(v->IsGroupStart(2));
    EXPECT_EQ(RGB(0, 0, 255), v->GetStrokeTextColor(2));
    v->SetRawCurrent(0);
    // A student can read comments only where there is one; an instructor can open the dialog on an
    // empty group to write the first.
    EXPECT_FALSE(v->CanReadComments());
    v->SetAdminMode(1);
    EXPECT_TRUE(v->CanReadComments());
    // Past the three strokes of the lesson: there is no group, so even the instructor gets nothing
    // and the text is empty.
    v->SetRawCurrent(5);
    EXPECT_FALSE(v->CanReadComments());
    EXPECT_EQ(CString(""), v->GetGroupTranslation());
}

TEST_F(TheoryTest, SpaceStepsToTheNextCommentAndStopsAfterTheLast)
{
    ASSERT_TRUE(Open({{"The ", {"-T"}}, {"cat ", {"KAT"}}, {"sat ", {"SAT"}}, {"on ", {"OPB"}}}, true,
                     {{1, "a"}, {3, "b"}}));
    // From stroke 0 the steps go to 1 and 3, where the comments are. The third finds none further
    // on and stays at 3, without going round to the start.
    CCorvanaStenoView* v = view();
    v->SetRawCurrent(0);
    Key(v->GetWidget(), Qt::Key_Space, Qt::NoModifier, " ");
    EXPECT_EQ(1, v->GetRawCurrent());
    v->NextCommentOrExplanation();
    EXPECT_EQ(3, v->GetRawCurrent());
    v->NextCommentOrExplanation();
    EXPECT_EQ(3, v->GetRawCurrent());
    // The command's state counts only while the frame shows the theory view.
    EXPECT_TRUE(Update(ID_THEORY_NEXT_COMMENT).enabled || !frame()->m_bTheoryShown);
}

// Runs fn once the dialog of the caption is up, from the event loop the modal run spins.
void WhenDialogShows(const std::function<void(CStenoCommentsDlg*)>& fn)
{
    // The lambda keeps its own copy of fn, because it may run long after the caller's temporary
    // has gone.
    QTimer::singleShot(0, [fn] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowTitle() == "Instructor Comments")
                if (auto* dlg = dynamic_cast<CStenoCommentsDlg*>(CWnd::FromWidget(w))) {
                    fn(dlg);
                    return;
                }
        // Not up yet: queue another look and return to the event loop, without which the dialog
        // could not appear. The return above ends the chain once fn has run.
        WhenDialogShows(fn);
    });
}

TEST_F(TheoryTest, AnInstructorsSavedCommentSurvivesReopening)
{
    ASSERT_TRUE(Open({{"The ", {"-T"}}, {"everything ", {"EFR", "THEUPBG"}}}));
    CCorvanaStenoView* v = view();
    v->SetAdminMode(1);
    // The second stroke of the group, yet the comment must end up at its first, stroke 1, as
    // checked after reopening.
    v->SetRawCurrent(2);
    std::string shownSteno, shownTranslation;
    WhenDialogShows([&](CStenoCommentsDlg* dlg) {
        shownSteno = dlg->m_strSteno.GetString();
        shownTranslation = dlg->m_strTranslation.GetString();
        dlg->GetDlgItem(IDC_COMMENTS_EDIT)->SetWindowText("Write it in two strokes");
        // Saving also closes the dialog; the script does not end it, and OnReadComments could not
        // return otherwise.
        dlg->OnSaveComments();
    });
    v->OnReadComments();
    EXPECT_EQ("-EFR/TH-EUPBG", shownSteno);
    EXPECT_EQ("everything", shownTranslation);
    Stop();

    // A new run reads the lesson from disk, so the comment found below was really written there.
    ASSERT_TRUE(Start({m_lesson}));
    CTranscriptDoc* doc = view()->GetDocument();
    EXPECT_EQ(CString("Write it in two strokes"), doc->GetRawTranInfo(1).GetComment());
    EXPECT_TRUE(view()->HasGroupComment(2));
}

TEST_F(TheoryTest, StudentsSpaceAndCCloseTheDialogWithoutStoring)
{
    // The key pressed where the focus starts, and in the comment after a click there.
    for (const auto& [key, inEdit] : {std::pair{Qt::Key_Space, false}, std::pair{Qt::Key_C, false},
                                      std::pair{Qt::Key_Space, true}, std::pair{Qt::Key_C, true}}) {
        SCOPED_TRACE(std::to_string(key) + (inEdit ? " in the comment" : " where the focus starts"));
        ASSERT_TRUE(Open({{"The ", {"-T"}}, {"cat ", {"KAT"}}}, true, {{1, "A comment"}}));
        CCorvanaStenoView* v = view();
        v->SetRawCurrent(1);
        bool shown = false, readOnly = false, saveHidden = false;
        WhenDialogShows([&](CStenoCommentsDlg* dlg) {
            shown = true;
            saveHidden = !dlg->GetDlgItem(IDC_COMMENTS_SAVE)->IsWindowVisible();
            // The comment field may be either kind of Qt widget. If it is neither, the check
            // counts it as read-only.
            auto* edit = qobject_cast<QPlainTextEdit*>(dlg->GetDlgItem(IDC_COMMENTS_EDIT)->GetWidget());
            auto* line = qobject_cast<QLineEdit*>(dlg->GetDlgItem(IDC_COMMENTS_EDIT)->GetWidget());
            readOnly = (edit && edit->isReadOnly()) || (line && line->isReadOnly()) ||
                       (!edit && !line);
            QWidget* target = dlg->GetWidget()->focusWidget();
            if (inEdit) {
                dlg->GetDlgItem(IDC_COMMENTS_EDIT)->SetFocus();
                target = dlg->GetDlgItem(IDC_COMMENTS_EDIT)->GetWidget();
            }
            // Without a target no key can close the dialog, so it is ended here to let
            // OnReadComments return.
            if (target == nullptr) {
                ADD_FAILURE() << "no focus in the dialog";
                dlg->EndDialog(IDCANCEL);
                return;
            }
            Key(target, key, Qt::NoModifier, key == Qt::Key_C ? "c" : " ");
            // A key that did not close it fails the test instead of hanging it.
            QPointer<QWidget> still(dlg->GetWidget());
            QTimer::singleShot(2000, [still, dlg] {
                if (still && still->isVisible()) {
                    ADD_FAILURE() << "the key did not close the dialog";
                    dlg->EndDialog(IDCANCEL);
                }
            });
        });
        v->OnReadComments();  // returns only once the dialog has closed
        EXPECT_TRUE(shown);
        EXPECT_TRUE(saveHidden);
        EXPECT_TRUE(readOnly);
        // Closing with the key left the stored comment as it was.
        EXPECT_EQ(CString("A comment"), v->GetDocument()->GetRawTranInfo(1).GetComment());
        Stop();
    }
}

TEST_F(TheoryTest, TheDialogShowsEveryStrokeOfTheGroup)
{
    ASSERT_TRUE(Open({{"The ", {"-T"}}, {"everything ", {"EFR", "THEU", "-PBG"}}}, true, {{1, "Three strokes"}}));
    CCorvanaStenoView* v = view();
    v->SetRawCurrent(2);
    int rows = 0;
    CString steno;
    WhenDialogShows([&](CStenoCommentsDlg* dlg) {
        COleControlSite* site = AfxGetControlSite(dlg->GetDlgItem(IDC_COMMENTS_STENO));
        auto* ctrl = site ? dynamic_cast<CChordpadCtrl*>(site->GetControl()) : nullptr;
        if (ctrl) {
            // Sent directly, so the control has laid out its rows before they are counted.
            ctrl->SendMessage(WM_PAINT);
            rows = ctrl->GetVisibleRows();
        }
        steno = dlg->m_strSteno;
        dlg->EndDialog(IDCANCEL);
    });
    v->OnReadComments();
    // The group's three strokes, each on a row of its own that the control shows.
    EXPECT_EQ(2, std::count(steno.GetString(), steno.GetString() + steno.GetLength(), '/')) << steno.GetString();
    EXPECT_GE(rows, 3);
}

// Space and C close the dialog for a student, but here they have to arrive as text.
TEST_F(TheoryTest, AdminTypesSpaceIntoTheComment)
{
    ASSERT_TRUE(Open({{"The ", {"-T"}}, {"cat ", {"KAT"}}}));
    CCorvanaStenoView* v = view();
    v->SetAdminMode(1);
    v->SetRawCurrent(1);
    CString typed;
    // Starts as true, so a script that never ran fails the check after the dialog.
    bool selectedAfterFocus = true;
    WhenDialogShows([&](CStenoCommentsDlg* dlg) {
        CWnd* edit = dlg->GetDlgItem(IDC_COMMENTS_EDIT);
        // Coming into the edit leaves nothing selected, so typing never replaces the comment.
        auto* text = qobject_cast<QPlainTextEdit*>(edit->GetWidget());
        text->setPlainText("old");
        // The worst case on purpose: everything is selected before the focus event, so the dialog
        // has to clear the selection itself.
        text->selectAll();
        QFocusEvent in(QEvent::FocusIn);
        QApplication::sendEvent(text, &in);
        selectedAfterFocus = text->textCursor().hasSelection();
        text->clear();
        edit->SetFocus();
        Key(edit->GetWidget(), Qt::Key_A, Qt::NoModifier, "a");
        Key(edit->GetWidget(), Qt::Key_Space, Qt::NoModifier, " ");
        Key(edit->GetWidget(), Qt::Key_C, Qt::NoModifier, "c");
        edit->GetWindowText(typed);
        dlg->EndDialog(IDCANCEL);
    });
    v->OnReadComments();
    EXPECT_FALSE(selectedAfterFocus);
    EXPECT_EQ(CString("a c"), typed);
}

TEST_F(TheoryTest, ExplanationsAreRecordedPlayedAndDeleted)
{
    // The card, the clock and their scopes are declared ahead of the lesson, so the player records
    // and plays on the fakes.
    tessaudio::CFakeWaveBackend fake{1, 1};
    tessaudio::CWaveBackendScope scope{fake};
    CManualClock clock{1000, 0};
    CClockScope clockScope{&clock};
    ASSERT_TRUE(Open({{"The ", {"-T"}}, {"everything ", {"EFR", "THEUPBG"}}}));
    CCorvanaStenoView* v = view();
    v->SetRawCurrent(2);
    // Named after the lesson and the group's first stroke, 1, although stroke 2 is current.
    const std::string file = Path("Lesson 1 comment 1.dm");
    // The recording style the instructor chose once (GSM 6.10).
    GSM610WAVEFORMAT gsm{};
    // The numbers depend on each other: a block of 65 bytes holds 320 samples, so 11025 / 320 x 65
    // gives 2239 bytes a second. The last 2 is the size of the one field that follows the wave
    // format.
    gsm.wfx = {WAVE_FORMAT_GSM610, 1, 11025, 2239, 65, 0, 2};
    gsm.wSamplesPerBlock = 320;
    AfxGetAppProfile()->WriteProfileBinary("TessAudio", "RecordFormat", reinterpret_cast<LPBYTE>(&gsm), sizeof(gsm));

    // Recording is for the instructor only; it goes to the group's first stroke.
    v->OnRecordExplanation();
    // For a student the call ends before a player is even made.
    EXPECT_EQ(nullptr, v->GetExplanationPlayer());
    v->SetAdminMode(1);
    v->OnRecordExplanation();
    ASSERT_NE(nullptr, v->GetExplanationPlayer());
    // Recording begins some time after the call returns, so the test waits for the state and
    // prints the player's error if it never comes.
    ASSERT_TRUE(SpinUntil([&] { return v->GetExplanationPlayer()->IsRecording(); }))
        << v->GetExplanationPlayer()->GetLastError() << " open " << v->GetExplanationPlayer()->IsFileOpen() << " "
        << v->GetExplanationPath(1).GetString();
    // The sound card moves on one buffer a tick; tick until a few seconds of audio are in the
    // file, so that playback below is still going when the first buffer has reached the card.
    ASSERT_TRUE(SpinUntil([&] {
        fake.Tick();
        // The manual clock stands still by itself, so each pass moves both it and the card.
        clock.Advance(1000);
        return v->GetExplanationPlayer()->GetElapsed() >= 3000;
    }, 20000));
    // The same command stops a running recording.
    v->OnRecordExplanation();
    ASSERT_TRUE(SpinUntil([&] { return !v->GetExplanationPlayer()->IsRecording(); }));
    // The file is read next, so the player has to finish writing and let go of it first.
    v->GetExplanationPlayer()->CloseMediaFile();
    ASSERT_TRUE(SpinUntil([&] { return !v->GetExplanationPlayer()->IsFileOpen(); }));
    EXPECT_FALSE(tesstest::ReadFile(file).empty());
    EXPECT_EQ(1, v->GetDocument()->GetRawTranInfo(1).GetAudioCommentAvailable());
    EXPECT_TRUE(v->CanPlayExplanation());

    // Played from the group's last stroke.
    fake.ClearPlayed();
    v->OnPlayExplanation();
    ASSERT_TRUE(SpinUntil([&] {
        fake.Tick();
        return !fake.Played().empty();
    }, 20000));
    // The first buffer reaches the card just before the player calls itself playing.
    ASSERT_TRUE(SpinUntil([&] { return v->GetExplanationPlayer()->IsPlaying(); }));

    // Deleting stops playback and removes the file.
    v->DeleteExplanation(1);
    EXPECT_TRUE(tesstest::ReadFile(file).empty());
    EXPECT_EQ(0, v->GetDocument()->GetRawTranInfo(1).GetAudioCommentAvailable());
    ASSERT_TRUE(SpinUntil([&] { return !v->GetExplanationPlayer()->IsPlaying(); }));
    EXPECT_FALSE(v->CanPlayExplanation());
    v->OnPlayExplanation();  // no file: nothing
    EXPECT_FALSE(v->GetExplanationPlayer()->IsPlaying());
    Stop();  // the player ends with the view, before the sound card goes
}

TEST_F(TheoryTest, ARecordingThatCannotStartSaysWhyOnceAndLeavesNothing)
{
    // A sound card with an output and no input that opens.
    tessaudio::CFakeWaveBackend fake{1, 0};
    // Opening an input fails with the error Windows gives for a device that does not exist.
    fake.FailOpens(true, MMSYSERR_BADDEVICEID);
    tessaudio::CWaveBackendScope scope{fake};
    ASSERT_TRUE(Open({{"The ", {"-T"}}, {"cat ", {"KAT"}}}));
    GSM610WAVEFORMAT gsm{};
    gsm.wfx = {WAVE_FORMAT_GSM610, 1, 11025, 2239, 65, 0, 2};
    gsm.wSamplesPerBlock = 320;
    AfxGetAppProfile()->WriteProfileBinary("TessAudio", "RecordFormat", reinterpret_cast<LPBYTE>(&gsm), sizeof(gsm));
    CCorvanaStenoView* v = view();
    v->SetAdminMode(1);
    v->SetRawCurrent(1);
    const std::string file = Path("Lesson 1 comment 1.dm");
    // The second try shows that the first left nothing in the way: it is told again and its file
    // goes again.
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        const size_t before = m_ui.Messages().size();
        v->OnRecordExplanation();
        ASSERT_TRUE(SpinUntil([&] { return m_ui.Messages().size() > before; })) << "no message";
        // The file the try made goes again, once the player has let it go.
        ASSERT_TRUE(SpinUntil([&] { return !std::filesystem::exists(file); })) << "the try left its file";
        // Lets a second message that is still queued arrive, so the count below would catch it.
        QApplication::processEvents();
        const std::vector<CScriptedUI::Message> told = m_ui.Messages();
        ASSERT_EQ(told.size(), before + 1) << told.back().text.GetString();
        // Find gives the position of the match, so 0 means the message begins with these words.
        EXPECT_EQ(0, told.back().text.Find("No sound input device is available")) << told.back().text.GetString();
        EXPECT_EQ(0, v->GetDocument()->GetRawTranInfo(1).GetAudioCommentAvailable());
        EXPECT_FALSE(v->CanPlayExplanation());
    }
    Stop();
}

TEST_F(TheoryTest, AnExplanationFileThatCannotBeWrittenIsTold)
{
    tessaudio::CFakeWaveBackend fake{1, 1};
    tessaudio::CWaveBackendScope scope{fake};
    ASSERT_TRUE(Open({{"The ", {"-T"}}, {"cat ", {"KAT"}}}));
    CCorvanaStenoView* v = view();
    v->SetAdminMode(1);
    v->SetRawCurrent(0);
    // A folder where the explanation's file should be: it cannot be made.
    std::filesystem::create_directories(Path("Lesson 1 comment 0.dm"));
    v->OnRecordExplanation();
    ASSERT_TRUE(SpinUntil([&] { return !m_ui.Messages().empty(); }));
    QApplication::processEvents();
    ASSERT_EQ(m_ui.Messages().size(), 1u);
    EXPECT_EQ(0, m_ui.Messages()[0].text.Find("The explanation could not be recorded")) << m_ui.Messages()[0].text.GetString();
    // Clearing up after the failed try must not remove what was there before it.
    EXPECT_TRUE(std::filesystem::is_directory(Path("Lesson 1 comment 0.dm")));
    EXPECT_EQ(0, v->GetDocument()->GetRawTranInfo(0).GetAudioCommentAvailable());
    Stop();
}

}  // namespace

namespace {

// Lessons whose text links name strokes the raw track does not have.
class HostileTheoryTest : public TheoryTest
{
};

// The lesson has strokes 0 to 2, and the second link is given a range outside them or an empty
// one. That link is then ignored: stroke 1 has no group, and its text goes to the next good link,
// which gives "catsat" at stroke 2.
TEST_F(HostileTheoryTest, LinksOutsideTheTrackGiveNoGroupAndKeepTheirText)
{
    struct Case
    {
        const char* name;
        // 1 plus 0x7fffffff is beyond the largest int, so a range check that adds first and count
        // would overflow before it could compare.
        int first, count;  // given to the second link
        const char* expected;
    } cases[] = {
        {"past the end", 1000, 1, "0,0,\"The\" -1,-1,\"\" 2,2,\"catsat\" "},
        {"negative first", -7, 2, "0,0,\"The\" -1,-1,\"\" 2,2,\"catsat\" "},
        {"a count that would wrap", 1, 0x7fffffff, "0,0,\"The\" -1,-1,\"\" 2,2,\"catsat\" "},
        {"no strokes", 1, 0, "0,0,\"The\" -1,-1,\"\" 2,2,\"catsat\" "},
        {"the most negative values", INT_MIN, INT_MIN, "0,0,\"The\" -1,-1,\"\" 2,2,\"catsat\" "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_lesson = Path("Hostile.cvx");
        // The function changes the document before the lesson is written, so the program meets the
        // bad link as ordinary file content.
        ASSERT_TRUE(WriteLesson(m_lesson, {{"The ", {"-T"}}, {"cat ", {"KAT"}}, {"sat ", {"SAT"}}}, false, {},
                                [&](CCorvanaDoc& doc) {
                                    CDocPosition p(0, 0, 0);
                                    // -1 starts the search ahead of the first command. The second
                                    // search goes on from the first hit and finds the link of "cat
                                    // ".
                                    int b = doc.FindNextCommandById(p, 'S', -1);
                                    b = doc.FindNextCommandById(p, 'S', b);
                                    // A link that was not found must not be passed on as a
                                    // position to change.
                                    ASSERT_NE(-1, b);
                                    doc.LineSetStenoLink(p, b, c.first, c.count);
                                }));
        ASSERT_TRUE(Start({m_lesson}));
        EXPECT_EQ(c.expected, Pairing(view()));
        Stop();
    }
}

}  // namespace
