// Lessons from a real lesson server in the running trainer: a school's folder and lesson names
// ("Level 1", "Leçon 1.cvx") listed, downloaded by automatic download and opened from File Open,
// against pyftpdlib and against vsftpd.
#include "wren_fixture.h"

#include "../../support/ferrylink/tests/FtpServer.h"
#include "FtpManager.h"
#include "FtpOpenDlg.h"
#include "settings/TessalyData.h"

#include <QTimer>
#include <QTreeWidget>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using wren::Profile;
using wren::SpinUntil;

// Runs its case once per server. The parameter is compared as text: "vsftpd" picks that server,
// and any other value falls to pyftpdlib.
class FtpLessonsInTrainerTest : public wren::WrenTest, public ::testing::WithParamInterface<const char*>
{
protected:
    void SetUp() override
    {
        WrenTest::SetUp();
        m_lessons = Path("lessons");
        fs::create_directories(m_lessons);
        CTessalyData().SetWrenfieldTranscriptDir(m_lessons.c_str());
        Profile().WriteProfileInt("Tonelock Options", "Startup", 2);  // nothing opens by itself
        Profile().WriteProfileInt("TipDlg", "Startup2", 0);
    }
    // The flag is cleared first, so that a poll tick still pending returns before it touches
    // locals of a test body that has ended. The trainer stops before the servers it talks to are
    // destroyed.
    void TearDown() override
    {
        *m_alive = false;
        Stop();
        m_pyftpd.reset();
        m_vsftpd.reset();
        WrenTest::TearDown();
    }
    CFtpManager& manager() { return m_app->m_ftpManager; }

    std::string m_lessons;
    std::unique_ptr<CFtpServer> m_pyftpd;
    std::unique_ptr<CVsftpdServer> m_vsftpd;
    // Shared with the poll in the test, which holds its own copy of the pointer and can therefore
    // read the flag even after this fixture is gone.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

TEST_P(FtpLessonsInTrainerTest, ASchoolsLessonsArriveByteIdenticalAndOpen)
{
    // Two real lessons, as the suite writes them, in folders named as a school names them.
    const std::string made = Lesson("made.cvx", "The cat sat on the mat.");
    const std::string made2 = Lesson("made2.cvx", "A second lesson.");
    const std::string lesson = tesstest::ReadFile(made), lesson2 = tesstest::ReadFile(made2);
    const std::string server = Path("server");
    fs::create_directories(server + "/Wrenfield/Level 1");
    fs::create_directories(server + "/Wrenfield/Niveau \xC3\xA9t\xC3\xA9");
    tesstest::WriteFile(server + "/Wrenfield/Level 1/Le\xC3\xA7on 1.cvx", lesson);
    tesstest::WriteFile(server + "/Wrenfield/Niveau \xC3\xA9t\xC3\xA9/Caf\xC3\xA9.cvx", lesson2);
    unsigned short port = 0;
    if (std::string(GetParam()) == "vsftpd") {
        m_vsftpd = std::make_unique<CVsftpdServer>(server);
        // A vsftpd that doesn't run skips the case and gives its reason, while a pyftpdlib that
        // doesn't run fails it.
        if (!m_vsftpd->Running())
            GTEST_SKIP() << m_vsftpd->Why();
        port = m_vsftpd->Port();
    } else {
        m_pyftpd = std::make_unique<CFtpServer>(server);
        ASSERT_TRUE(m_pyftpd->Running()) << "pyftpdlib did not start";
        port = m_pyftpd->Port();
    }
    // Written between the server's start, which gives the port, and the trainer's, so that its
    // automatic download has an address to go to.
    Profile p;
    p.WriteProfileString("LessonServer", "Host", "127.0.0.1");
    p.WriteProfileInt("LessonServer", "Port", port);
    p.WriteProfileInt("DownloadDlg", "AutoDownload", 1);

    ASSERT_TRUE(Start());
    const std::string local = m_lessons + "/Level 1/Le\xC3\xA7on 1.cvx";
    const std::string local2 = m_lessons + "/Niveau \xC3\xA9t\xC3\xA9/Caf\xC3\xA9.cvx";
    // The two flags alone don't show that a download took place, so the wait also asks for the
    // second lesson's file.
    ASSERT_TRUE(SpinUntil(
        [&] { return manager().m_bListDone && !manager().m_bDownloadingAll && fs::exists(local2); }, 30000));
    EXPECT_EQ(manager().m_nResult, CFtpManager::resultNone) << manager().GetError().GetString();
    EXPECT_EQ(tesstest::ReadFile(local), lesson);
    EXPECT_EQ(tesstest::ReadFile(local2), lesson2);

    // File Open: the folder and the lesson under the names the server gave them.
    bool picked = false;
    QString folderShown;
    CString rowShown;
    auto poll = std::make_shared<std::function<void()>>();
    auto alive = m_alive;
    *poll = [&, alive, poll]() {
        if (!*alive)
            return;
        if (auto* d = dynamic_cast<CFtpOpenDlg*>(CDialog::GetRunningModal())) {
            QTreeWidget* tree = d->GetTree();
            for (int i = 0; tree && i < tree->topLevelItemCount(); ++i) {
                if (tree->topLevelItem(i)->text(0) != QString::fromUtf8("Level 1"))
                    continue;
                folderShown = tree->topLevelItem(i)->text(0);
                tree->setCurrentItem(tree->topLevelItem(i));
                CListCtrl& list = d->GetList();
                if (list.GetItemCount() == 1) {
                    rowShown = list.GetItemText(0, 0);
                    list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
                    // Set before the lesson is opened, and the return skips the re-arming, so the
                    // lesson is opened only once.
                    picked = true;
                    d->OnOpenLesson();
                    return;
                }
            }
        }
        QTimer::singleShot(5, *poll);
    };
    // Armed before the command, because File Open runs a modal dialog: the ticks must come from
    // inside its event loop.
    QTimer::singleShot(5, *poll);
    Command(ID_FILE_OPEN);
    ASSERT_TRUE(picked);
    EXPECT_EQ(folderShown, QString::fromUtf8("Level 1"));
    // The single byte E7 is the letter that the file name on disk spells as the two UTF-8 bytes C3
    // A7.
    EXPECT_EQ(rowShown, "Le\xE7on 1.cvx");  // the program's own code page, shown as "Leçon 1.cvx"
    EXPECT_EQ(OpenedName(), "Le\xE7on 1.cvx");
    for (const auto& m : m_ui.Messages())
        ADD_FAILURE() << "unexpected message: " << m.text.GetString();
}

INSTANTIATE_TEST_SUITE_P(RealServers, FtpLessonsInTrainerTest, ::testing::Values("pyftpdlib", "vsftpd"));

}  // namespace
