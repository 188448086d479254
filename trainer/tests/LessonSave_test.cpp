// What a student and an instructor change in a lesson (a bookmark, a paragraph font, a comment
// and a recorded explanation in admin mode) is saved by File > Exit > Yes into the lesson and is
// there at the next start; a lesson that cannot be opened leaves the open one as it was.
#include "wren_fixture.h"

#include "KRGeneralDlg.h"
#include "StenoCommentsDlg.h"
#include "afx/clock.h"
#include "audio/wavebackend.h"
#include "media/TessMediaThread.h"
#include "model/TessFontDlg.h"
#include "modal_driver.h"
#include "settings/TessalyData.h"

#include <filesystem>

using namespace wren;

namespace {

class LessonSaveTest : public WrenTest
{
protected:
    void SetUp() override
    {
        WrenTest::SetUp();
        // A transcripts folder that does not exist yet, as on a first run.
        m_transcripts = Path("fresh/Transcripts");
        CTessalyData(0x2001F).SetTranscriptDir(m_transcripts.c_str());
        Profile().WriteProfileInt("Tonelock Options", "Startup", 2);
    }
    std::string m_transcripts;
};

TEST_F(LessonSaveTest, EveryChangeIsSavedOnExitAndComesBackAtTheNextStart)
{
    tessaudio::CFakeWaveBackend fake{1, 1};
    tessaudio::CWaveBackendScope scope{fake};
    CManualClock clock{1000, 0};
    CClockScope clockScope{&clock};
    const std::string lesson = Lesson("Lesson 1.cvx", "The cat sat on the mat.");
    ASSERT_TRUE(Start({lesson}));

    // A bookmark, as the student adds it.
    OnModal<CKRGeneralDlg>([](CKRGeneralDlg& dlg) {
        Type(dlg, IDC_TESS_GENERAL_EDIT, "the cat");
        dlg.OnOK();
    });
    Command(ID_BROWSER_ADD_BOOKMARK);
    ASSERT_EQ(doc()->GetBookmarkCount(), 1);
    // A paragraph font.
    OnModal<CTessFontDlg>([](CTessFontDlg& dlg) {
        dlg.SetDlgItemText(AFX_IDC_FONT_SIZE, "19");
        static_cast<CButton*>(dlg.GetDlgItem(IDOK))->Click();
    });
    Command(ID_BROWSER_PARA_FONT_0);
    const BYTE font = doc()->GetParaProp(0).GetFontID();
    // The default template went into the transcripts folder, made for it, with no message.
    EXPECT_TRUE(std::filesystem::is_regular_file(m_transcripts + "/Default.dtm"));
    EXPECT_TRUE(m_ui.Messages().empty()) << m_ui.Messages()[0].text.GetString();
    const long height = doc()->GetFont(font).GetHeight();
    // In admin mode: a comment on the second stroke and a recorded explanation of it.
    Command(ID_TOOLS_ADMIN_MODE);
    CCorvanaStenoView* theory = frame()->GetTheoryView();
    ASSERT_NE(theory, nullptr);
    theory->SetRawCurrent(1);
    OnModal<CStenoCommentsDlg>([](CStenoCommentsDlg& dlg) {
        dlg.SetDlgItemText(IDC_COMMENTS_EDIT, "keep the vowel short");
        static_cast<CButton*>(dlg.GetDlgItem(IDC_COMMENTS_SAVE))->Click();
    });
    Command(ID_THEORY_READ_COMMENTS);
    ASSERT_EQ(CString("keep the vowel short"), doc()->GetRawTranInfo(1).GetComment());
    // The recording style the instructor chose once (GSM 6.10).
    GSM610WAVEFORMAT gsm{};
    gsm.wfx = {WAVE_FORMAT_GSM610, 1, 11025, 2239, 65, 0, 2};
    gsm.wSamplesPerBlock = 320;
    AfxGetAppProfile()->WriteProfileBinary("TessAudio", "RecordFormat", reinterpret_cast<LPBYTE>(&gsm), sizeof(gsm));
    theory->OnRecordExplanation();
    ASSERT_NE(nullptr, theory->GetExplanationPlayer());
    ASSERT_TRUE(SpinUntil([&] { return theory->GetExplanationPlayer()->IsRecording(); }))
        << theory->GetExplanationPlayer()->GetLastError() << " " << theory->GetExplanationPath(1).GetString();
    ASSERT_TRUE(SpinUntil([&] {
        fake.Tick();
        clock.Advance(1000);
        return theory->GetExplanationPlayer()->GetElapsed() > 0;
    }, 20000));
    theory->OnRecordExplanation();
    ASSERT_TRUE(SpinUntil([&] { return !theory->GetExplanationPlayer()->IsRecording(); }));
    theory->GetExplanationPlayer()->CloseMediaFile();
    ASSERT_TRUE(SpinUntil([&] { return !theory->GetExplanationPlayer()->IsFileOpen(); }));
    ASSERT_TRUE(doc()->IsModified());

    // File > Exit, Yes to saving: the program ends, having saved the lesson.
    m_ui.Clear();
    m_ui.QueueAnswer(IDYES);
    Command(ID_APP_EXIT);
    EXPECT_EQ(m_app->m_pMainWnd, nullptr) << "the exit was cancelled";
    ASSERT_EQ(m_ui.Messages().size(), 1u);
    EXPECT_EQ(m_ui.Messages()[0].text, CString("Save changes to Lesson 1.cvx?"));
    QApplication::processEvents();
    EXPECT_EQ(m_app->ExitInstance(), 0);
    m_app.reset();

    // The next start finds all four.
    m_ui.Clear();
    ASSERT_TRUE(Start({lesson}));
    EXPECT_TRUE(m_ui.Messages().empty());
    EXPECT_FALSE(doc()->IsModified());
    ASSERT_EQ(doc()->GetBookmarkCount(), 1);
    bool marked = false;
    for (int id = 0; id <= 2; ++id)
        marked = marked || doc()->GetBookmark(id) == "the cat";
    EXPECT_TRUE(marked) << "the bookmark's description";
    EXPECT_EQ(CString("keep the vowel short"), doc()->GetRawTranInfo(1).GetComment());
    const BYTE reopened = doc()->GetParaProp(0).GetFontID();
    EXPECT_EQ(doc()->GetFont(reopened).GetHeight(), height);
    EXPECT_TRUE(std::filesystem::is_regular_file(Path("Lesson 1 comment 1.dm")));
    EXPECT_EQ(1, doc()->GetRawTranInfo(1).GetAudioCommentAvailable());
    Stop();
}

TEST_F(LessonSaveTest, ACommentThatCouldNotBeSavedIsOfferedAgainOnExit)
{
    const std::string folder = Path("course");
    std::filesystem::create_directories(folder);
    const std::string lesson = folder + "/Lesson 1.cvx";
    ASSERT_TRUE(WriteSampleLesson(CString(lesson.c_str()), {CString("The cat sat on the mat.")}));
    ASSERT_TRUE(Start({lesson}));
    Command(ID_TOOLS_ADMIN_MODE);
    CCorvanaStenoView* theory = frame()->GetTheoryView();
    ASSERT_NE(theory, nullptr);
    theory->SetRawCurrent(1);
    // The lesson's folder is gone when the instructor saves: the dialog stays, the lesson is
    // changed.
    std::filesystem::rename(folder, Path("moved"));
    bool stayed = false;
    OnModal<CStenoCommentsDlg>([&](CStenoCommentsDlg& dlg) {
        dlg.SetDlgItemText(IDC_COMMENTS_EDIT, "keep the vowel short");
        static_cast<CButton*>(dlg.GetDlgItem(IDC_COMMENTS_SAVE))->Click();
        stayed = dlg.GetSafeHwnd() != nullptr && CDialog::GetRunningModal() == &dlg;
        dlg.EndDialog(IDCANCEL);
    });
    m_ui.Clear();
    Command(ID_THEORY_READ_COMMENTS);
    EXPECT_TRUE(stayed);
    EXPECT_TRUE(doc()->IsModified());
    EXPECT_FALSE(m_ui.Messages().empty()) << "the failed save is told";
    // Back in place, Exit > Yes saves it.
    std::filesystem::rename(Path("moved"), folder);
    m_ui.Clear();
    m_ui.QueueAnswer(IDYES);
    Command(ID_APP_EXIT);
    EXPECT_EQ(m_app->m_pMainWnd, nullptr);
    m_app->ExitInstance();
    m_app.reset();
    ASSERT_TRUE(Start({lesson}));
    EXPECT_EQ(CString("keep the vowel short"), doc()->GetRawTranInfo(1).GetComment());
}

TEST_F(LessonSaveTest, AFailedOpenLeavesTheOpenLessonAsItWas)
{
    const std::string lesson = Lesson("Lesson 1.cvx", "The cat sat on the mat.");
    const std::string damaged = Path("Lesson 2.cvx");
    const std::string whole = tesstest::ReadFile(lesson);
    tesstest::WriteFile(damaged, whole.substr(0, whole.size() / 2));
    ASSERT_TRUE(Start({lesson}));
    ASSERT_FALSE(doc()->IsModified());
    const int pages = doc()->GetNumPages();

    // The local file dialog (File > Open > Browse) on the damaged copy.
    m_ui.Clear();
    m_ui.QueueFile(damaged.c_str());
    m_app->BrowseLocalLesson(frame());
    ASSERT_EQ(m_ui.Messages().size(), 1u);
    EXPECT_EQ(m_ui.Messages()[0].text.Find("This lesson file is damaged or is not a lesson"), 0);
    EXPECT_EQ(OpenedName(), CString("Lesson 1.cvx"));
    EXPECT_FALSE(doc()->IsModified());
    EXPECT_EQ(doc()->GetNumPages(), pages);
    EXPECT_EQ(tesstest::ReadFile(damaged), whole.substr(0, whole.size() / 2));

    // Exit asks nothing: nothing changed.
    m_ui.Clear();
    Command(ID_APP_EXIT);
    EXPECT_EQ(m_app->m_pMainWnd, nullptr);
    EXPECT_TRUE(m_ui.Messages().empty());
}

TEST_F(LessonSaveTest, ADamagedLessonOnTheCommandLineLeavesTheTrainerOpenOnABlankFrame)
{
    const std::string damaged = Path("Lesson 2.cvx");
    tesstest::WriteFile(damaged, "not a lesson at all");
    ASSERT_TRUE(Start({damaged}));
    ASSERT_NE(frame(), nullptr);
    ASSERT_EQ(m_ui.Messages().size(), 1u);
    EXPECT_EQ(m_ui.Messages()[0].text.Find("This lesson file is damaged or is not a lesson"), 0);
    EXPECT_TRUE(doc()->GetPathName().IsEmpty());
    EXPECT_FALSE(doc()->IsModified());
    // Another lesson opens from there.
    const std::string lesson = Lesson("Lesson 1.cvx");
    ASSERT_NE(m_app->OpenDocumentFile(lesson.c_str()), nullptr);
    EXPECT_EQ(OpenedName(), CString("Lesson 1.cvx"));
}

}  // namespace
