// The student's lessons through restarts of the trainer with automatic download on, against a
// lesson server on loopback: a downloaded lesson given bookmarks and saved keeps them; when the
// teacher's copy changes too the student has both files and one message; the lesson open at the
// start is never replaced under it; a teacher's update of the same size arrives.
#include "wren_fixture.h"

#include "../../support/ferrylink/tests/FtpServer.h"
#include "FtpManager.h"
#include "KRGeneralDlg.h"
#include "modal_driver.h"
#include "settings/TessalyData.h"

#include <chrono>
#include <filesystem>
#include <map>

namespace {

namespace fs = std::filesystem;
using wren::Profile;
using wren::SpinUntil;

class FtpLessonsKeptTest : public wren::WrenTest
{
protected:
    void SetUp() override
    {
        WrenTest::SetUp();
        m_lessons = Path("lessons");
        fs::create_directories(m_lessons);
        CTessalyData().SetWrenfieldTranscriptDir(m_lessons.c_str());
        Profile p;
        p.WriteProfileInt("Tonelock Options", "Startup", 0);  // the last lesson opens at the start
        p.WriteProfileInt("TipDlg", "Startup2", 0);
        p.WriteProfileInt("DownloadDlg", "AutoDownload", 1);
    }
    void TearDown() override
    {
        Stop();
        m_server.reset();
        WrenTest::TearDown();
        // The server named here is gone: later tests in this process start without one.
        RegDeleteTree(HKEY_CURRENT_USER, "Software\\Veltrane\\Wrenfield");
    }
    CFtpManager& manager() { return m_app->m_ftpManager; }
    std::string ServerPath(const std::string& rel) const { return Path("server/Wrenfield/" + rel); }
    std::string LocalPath(const std::string& rel) const { return m_lessons + "/" + rel; }
    // A lesson of the teacher's on the server, with its time.
    void Teach(const std::string& rel, const char* text, std::time_t when)
    {
        fs::create_directories(fs::path(ServerPath(rel)).parent_path());
        ASSERT_TRUE(WriteSampleLesson(CString(ServerPath(rel).c_str()), {CString(text)}));
        fs::last_write_time(ServerPath(rel),
                            std::chrono::file_clock::from_sys(std::chrono::system_clock::from_time_t(when)));
    }
    void Serve()
    {
        m_server = std::make_unique<CFtpServer>(Path("server"));
        ASSERT_TRUE(m_server->Running()) << "pyftpdlib did not start";
        Profile p;
        p.WriteProfileString("LessonServer", "Host", "127.0.0.1");
        p.WriteProfileInt("LessonServer", "Port", m_server->Port());
    }
    std::size_t Retrievals() const
    {
        const std::string log = m_server->Commands();
        std::size_t n = 0;
        for (std::size_t at = log.find("'RETR "); at != std::string::npos; at = log.find("'RETR ", at + 1))
            ++n;
        return n;
    }
    // A start of the trainer, up to the end of its automatic download.
    void StartAndDownload()
    {
        m_ui.Clear();
        ASSERT_TRUE(Start());
        // Automatic download is on: the listing's end starts download-all, whose end the frame
        // handles (and tells of).
        ASSERT_TRUE(SpinUntil([&] { return frame()->GetDownloadEndsHandled() == 1; }, 30000));
        EXPECT_TRUE(manager().m_bListDone);
    }
    // File > Exit, saving when asked.
    void Exit()
    {
        if (doc() && doc()->IsModified())
            m_ui.QueueAnswer(IDYES);
        Command(ID_APP_EXIT);
        ASSERT_EQ(m_app->m_pMainWnd, nullptr) << "the exit was cancelled";
        QApplication::processEvents();
        m_app->ExitInstance();
        m_app.reset();
    }
    std::map<std::string, std::string> LessonFiles() const
    {
        std::map<std::string, std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(m_lessons))
            if (e.is_regular_file() && e.path().extension() == ".cvx")
                out[fs::relative(e.path(), m_lessons).string()] = tesstest::ReadFile(e.path().string());
        return out;
    }
    std::string Told() const
    {
        std::string all;
        for (const auto& m : m_ui.Messages())
            all += std::string(m.text.GetString()) + "\n----\n";
        return all;
    }

    std::string m_lessons;
    std::unique_ptr<CFtpServer> m_server;
};

TEST_F(FtpLessonsKeptTest, BookmarksSurviveRestartsAndTheTeachersChangesComeBesideThem)
{
    const std::time_t t0 = 1600000000, t1 = 1700000000, t2 = 1710000000;
    Teach("Level 1/Lesson 1.cvx", "The cat sat on the mat.", t0);
    Teach("Level 1/Lesson 2.cvx", "Lesson two, first.", t0);
    Serve();

    // First start: both lessons arrive, quietly.
    StartAndDownload();
    ASSERT_EQ(LessonFiles().size(), 2u);
    EXPECT_EQ(tesstest::ReadFile(LocalPath("Level 1/Lesson 1.cvx")), tesstest::ReadFile(ServerPath("Level 1/Lesson 1.cvx")));
    EXPECT_TRUE(m_ui.Messages().empty()) << Told();

    // The student opens lesson one, adds 30 bookmarks and saves on exit.
    ASSERT_NE(m_app->OpenDocumentFile(CString(LocalPath("Level 1/Lesson 1.cvx").c_str())), nullptr);
    for (int i = 0; i < 30; ++i) {
        const std::string name = "mark " + std::to_string(i);
        wren::OnModal<CKRGeneralDlg>([name](CKRGeneralDlg& dlg) {
            wren::Type(dlg, IDC_TESS_GENERAL_EDIT, name.c_str());
            dlg.OnOK();
        });
        Command(ID_BROWSER_ADD_BOOKMARK);
    }
    ASSERT_EQ(doc()->GetBookmarkCount(), 30);
    Exit();
    const std::string saved = tesstest::ReadFile(LocalPath("Level 1/Lesson 1.cvx"));
    ASSERT_NE(saved, tesstest::ReadFile(ServerPath("Level 1/Lesson 1.cvx")));

    // Two more starts (the lesson opens at each): nothing is fetched, the bookmarks stay.
    const std::size_t fetched = Retrievals();
    for (int start = 0; start < 2; ++start) {
        StartAndDownload();
        EXPECT_EQ(OpenedName(), "Lesson 1.cvx");
        EXPECT_EQ(doc()->GetBookmarkCount(), 30);
        EXPECT_EQ(Retrievals(), fetched);
        EXPECT_TRUE(m_ui.Messages().empty()) << Told();
        Stop();
        EXPECT_EQ(tesstest::ReadFile(LocalPath("Level 1/Lesson 1.cvx")), saved);
    }

    // The teacher changes lesson one, and lesson two keeping its size.
    Teach("Level 1/Lesson 1.cvx", "The cat sat on the new mat.", t1);
    Teach("Level 1/Lesson 2.cvx", "Lesson two, again.", t1);
    ASSERT_EQ(fs::file_size(ServerPath("Level 1/Lesson 2.cvx")), fs::file_size(LocalPath("Level 1/Lesson 2.cvx")));
    StartAndDownload();
    // The open lesson with the student's bookmarks stays; the teacher's comes beside it; the
    // same-size update of lesson two arrives; one message says so.
    EXPECT_EQ(doc()->GetBookmarkCount(), 30);
    EXPECT_EQ(tesstest::ReadFile(LocalPath("Level 1/Lesson 1.cvx")), saved);
    EXPECT_EQ(tesstest::ReadFile(LocalPath("Level 1/Lesson 1 (server copy).cvx")),
              tesstest::ReadFile(ServerPath("Level 1/Lesson 1.cvx")));
    EXPECT_EQ(tesstest::ReadFile(LocalPath("Level 1/Lesson 2.cvx")), tesstest::ReadFile(ServerPath("Level 1/Lesson 2.cvx")));
    EXPECT_EQ(LessonFiles().size(), 3u);
    ASSERT_EQ(m_ui.Messages().size(), 1u) << Told();
    EXPECT_EQ(m_ui.Messages()[0].text,
              CString("2 files were downloaded from the lesson server.\n\nThe lesson server has a new version of "
                      "\"Level 1/Lesson 1.cvx\". The file here may hold your own changes, so it stays as it is; the "
                      "server's version is saved beside it as \"Lesson 1 (server copy).cvx\"."));

    // The student moves on to lesson two and exits; the teacher changes it again. At the next
    // start lesson two is open: it is not replaced, and the student is told why.
    ASSERT_NE(m_app->OpenDocumentFile(CString(LocalPath("Level 1/Lesson 2.cvx").c_str())), nullptr);
    Exit();
    const std::string second = tesstest::ReadFile(LocalPath("Level 1/Lesson 2.cvx"));
    Teach("Level 1/Lesson 2.cvx", "Lesson two, third time.", t2);
    StartAndDownload();
    EXPECT_EQ(OpenedName(), "Lesson 2.cvx");
    EXPECT_EQ(tesstest::ReadFile(LocalPath("Level 1/Lesson 2.cvx")), second);
    ASSERT_EQ(m_ui.Messages().size(), 1u) << Told();
    EXPECT_EQ(m_ui.Messages()[0].text,
              CString(("The lessons could not be downloaded.\n\n" + m_lessons +
                       "/Level 1/Lesson 2.cvx was not downloaded: it is open in the trainer, and a lesson is not "
                       "replaced while it is open: open another lesson, then download this one in File Open.")
                          .c_str()));
    // Once another lesson is open, the next download brings it.
    ASSERT_NE(m_app->OpenDocumentFile(CString(LocalPath("Level 1/Lesson 1.cvx").c_str())), nullptr);
    m_ui.Clear();
    ASSERT_TRUE(manager().StartDownloadAll());
    ASSERT_TRUE(SpinUntil([&] { return frame()->GetDownloadEndsHandled() == 2; }, 30000));
    EXPECT_EQ(tesstest::ReadFile(LocalPath("Level 1/Lesson 2.cvx")), tesstest::ReadFile(ServerPath("Level 1/Lesson 2.cvx")));
    EXPECT_TRUE(m_ui.Messages().empty()) << Told();
    EXPECT_EQ(doc()->GetBookmarkCount(), 30);
}

}  // namespace
