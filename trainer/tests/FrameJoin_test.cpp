// The trainer with its lesson download manager, lesson picker and tips: started in-process on a
// lessons folder of the test's own, with no lesson server or with a real one on loopback.
#include "wren_fixture.h"

#include "../../support/ferrylink/tests/FtpServer.h"
#include "FtpManager.h"
#include "FtpOpenDlg.h"
#include "TipDlg.h"
#include "model/TranscriptDoc.h"
#include "settings/TessalyData.h"

#include <QTimer>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using wren::Profile;
using wren::SpinUntil;

class FrameJoinTest : public wren::WrenTest
{
protected:
    void SetUp() override
    {
        WrenTest::SetUp();
        m_lessons = Path("lessons");
        fs::create_directories(m_lessons);
        CTessalyData().SetWrenfieldTranscriptDir(m_lessons.c_str());
        // Nothing opens by itself: each test says what it opens.
        Profile().WriteProfileInt("Tonelock Options", "Startup", 2);
    }
    void TearDown() override
    {
        Stop();
        m_server.reset();
        WrenTest::TearDown();
    }
    CFtpManager& manager() { return m_app->m_ftpManager; }
    // A lesson in the lessons folder, by its path below it.
    std::string LocalLesson(const std::string& rel, const char* text = "The cat sat on the mat.")
    {
        const std::string path = m_lessons + "/" + rel;
        fs::create_directories(fs::path(path).parent_path());
        EXPECT_TRUE(WriteSampleLesson(CString(path.c_str()), {CString(text)})) << path;
        return path;
    }
    // The folder as the manager and the picker spell it.
    CString Shown(std::string rel) const
    {
        for (char& c : rel)
            if (c == '/')
                c = '\\';
        return (m_lessons + "\\" + rel).c_str();
    }
    void ServeLessons(const std::vector<std::pair<std::string, std::string>>& files)
    {
        for (const auto& [rel, bytes] : files) {
            const std::string path = Path("server/Wrenfield/" + rel);
            fs::create_directories(fs::path(path).parent_path());
            tesstest::WriteFile(path, bytes);
        }
        m_server = std::make_unique<CFtpServer>(Path("server"));
        ASSERT_TRUE(m_server->Running()) << "pyftpdlib did not start";
        Profile p;
        p.WriteProfileString("LessonServer", "Host", "127.0.0.1");
        p.WriteProfileInt("LessonServer", "Port", m_server->Port());
    }
    bool ListingEnded()
    {
        return SpinUntil([&] { return manager().m_bListDone && !manager().m_bDownloadingAll; }, 20000);
    }
    // Runs pfnAct with the modal dialog of type D once it is up, from inside its own loop.
    template <class D>
    void WhenModal(std::function<bool(D&)> pfnAct)
    {
        auto poll = std::make_shared<std::function<void()>>();
        auto alive = m_alive;
        auto tries = std::make_shared<int>(0);
        *poll = [this, alive, poll, pfnAct, tries]() {
            if (!*alive)
                return;
            auto* d = dynamic_cast<D*>(CDialog::GetRunningModal());
            if (d && pfnAct(*d))
                return;
            // A dialog that never comes to the expected state is closed rather than left hanging.
            if (d && ++*tries > 4000) {
                ADD_FAILURE() << "the dialog never reached the expected state";
                d->EndDialog(IDCANCEL);
                return;
            }
            QTimer::singleShot(5, *poll);
        };
        QTimer::singleShot(5, *poll);
    }

    std::string m_lessons;
    std::unique_ptr<CFtpServer> m_server;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);

public:
    ~FrameJoinTest() override { *m_alive = false; }
};

TEST_F(FrameJoinTest, WithoutAServerTheProgramStartsQuietlyOnTheLocalLessons)
{
    LocalLesson("Level1/Here.cvx");
    ASSERT_TRUE(Start());
    EXPECT_EQ(manager().GetOwner(), frame()->GetSafeHwnd());
    // No server is set, so no login is tried (automatic download, on by default, neither): the
    // local tree is all there is, and nobody was told about it.
    ASSERT_TRUE(SpinUntil([&] {
        return manager().m_bListDone && !manager().m_bDownloadingAll && manager().NoServerSet();
    }));
    EXPECT_EQ(manager().m_nResult, CFtpManager::resultNone);
    const auto files = manager().GetFiles();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0]->Name(), "Level1");
    ASSERT_EQ(files[0]->m_children.size(), 1u);
    EXPECT_EQ(manager().GetState(files[0]->m_children[0]), CFtpManager::EntryState::Ready);
    EXPECT_TRUE(m_ui.Messages().empty());
    EXPECT_EQ(CDialog::GetRunningModal(), nullptr);
}

TEST_F(FrameJoinTest, TheFinishedListDownloadsNewLessonsOnlyWithAutomaticDownload)
{
    for (const int autoDownload : {1, 0}) {
        SCOPED_TRACE(autoDownload ? "automatic download on" : "automatic download off");
        fs::remove_all(m_lessons);
        fs::create_directories(m_lessons);
        m_server.reset();
        ServeLessons({{"Level1/A.cvx", "lesson A"}, {"B.cvx", "lesson B"}});
        Profile().WriteProfileInt("DownloadDlg", "AutoDownload", autoDownload);
        ASSERT_TRUE(Start());
        ASSERT_TRUE(ListingEnded());
        if (autoDownload) {
            // Code 1 reached the frame, which started download-all; nothing is left to download.
            ASSERT_TRUE(SpinUntil([&] { return fs::exists(m_lessons + "/B.cvx") && !manager().m_bDownloadingAll; }));
            EXPECT_EQ(manager().m_nNewLessons, 0);
            EXPECT_EQ(tesstest::ReadFile(m_lessons + "/Level1/A.cvx"), "lesson A");
            EXPECT_EQ(tesstest::ReadFile(m_lessons + "/B.cvx"), "lesson B");
        } else {
            QApplication::processEvents();
            EXPECT_EQ(manager().m_nNewLessons, 2);
            EXPECT_FALSE(manager().m_bDownloadingAll);
            EXPECT_FALSE(fs::exists(m_lessons + "/B.cvx"));
            EXPECT_FALSE(fs::exists(m_lessons + "/Level1"));
        }
        EXPECT_TRUE(m_ui.Messages().empty());
        // The manager goes with the application and keeps the flag.
        Stop();
        EXPECT_EQ(Profile().GetProfileInt("DownloadDlg", "AutoDownload", -1), static_cast<UINT>(autoDownload));
    }
}

TEST_F(FrameJoinTest, DailyPointersAtStartUpAndFromTheViewMenu)
{
    struct Case
    {
        const char* name;
        bool tipsFile;
        int startup;  // "TipDlg"/"Startup2", -1 unset
        bool shown;
    };
    const Case cases[] = {
        {"first start with tips", true, -1, true},
        {"turned off", true, 0, false},
        {"no tips file", false, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Profile().WriteProfileString("TipDlg", nullptr, nullptr);
        if (c.startup >= 0)
            Profile().WriteProfileInt("TipDlg", "Startup2", c.startup);
        Profile().WriteProfileString("DownloadDlg", nullptr, nullptr);
        fs::remove(m_lessons + "/Daily Pointers v1.2.trn");
        if (c.tipsFile) {
            CTranscriptDoc tips;
            ASSERT_TRUE(tips.OnNewDocument());
            CDocPosition pos;
            tips.InsertText(pos, "Keep your wrists level.", 0, 0);
            ASSERT_EQ(tips.SaveRegularStorage(CTipDlg::GetTipsPath(), false, CTranscriptDoc::enSaveNormal, nullptr,
                                              nullptr),
                      1);
        }
        int shown = 0;
        bool checked = false;
        CString tip;
        auto closeTips = [&](bool bUncheck) {
            WhenModal<CTipDlg>([&, bUncheck](CTipDlg& d) {
                ++shown;
                checked = d.IsDlgButtonChecked(IDC_TIP_AUTODOWNLOAD) != 0;
                d.GetDlgItemText(IDC_TIP_TEXT, tip);
                if (bUncheck)
                    d.CheckDlgButton(IDC_TIP_AUTODOWNLOAD, 0);
                d.EndDialog(IDCANCEL);
                return true;
            });
        };
        closeTips(true);
        ASSERT_TRUE(Start());
        ASSERT_TRUE(SpinUntil([&] { return manager().m_bListDone.load(); }));
        EXPECT_EQ(shown, c.shown ? 1 : 0);
        if (c.shown) {
            EXPECT_TRUE(checked);  // automatic download is on by default
            EXPECT_EQ(tip, "Keep your wrists level.\n");
            EXPECT_FALSE(manager().m_bAutoDownload);  // the box went back to the manager
        }
        *m_alive = false;  // no start-up dialog to wait for any longer
        m_alive = std::make_shared<bool>(true);
        // The View command shows it in every case.
        shown = 0;
        WhenModal<CTipDlg>([&](CTipDlg& d) {
            ++shown;
            checked = d.IsDlgButtonChecked(IDC_TIP_AUTODOWNLOAD) != 0;
            d.EndDialog(IDCANCEL);
            return true;
        });
        EXPECT_TRUE(Update(ID_VIEW_DAILY_POINTERS).enabled);
        Command(ID_VIEW_DAILY_POINTERS);
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(checked, !c.shown);
        Stop();
        // A dialog left waiting for the next start is dropped.
        *m_alive = false;
        m_alive = std::make_shared<bool>(true);
    }
}

TEST_F(FrameJoinTest, FileOpenGoesThroughTheLessonPicker)
{
    struct Case
    {
        const char* name;
        const char* action;  // "open" the selected row, "browse" the local files
        std::string listed;  // the picker's row
        std::string chosen;  // the file chosen in the local file dialog
        CString opened;      // the lesson in the frame afterwards
        bool error;          // the lesson's own message: damaged or not a lesson
    };
    LocalLesson("Level1/Here.cvx");
    LocalLesson("Elsewhere.cvx");
    fs::create_directories(m_lessons + "/Level2");
    tesstest::WriteFile(m_lessons + "/Level2/Broken.cvx", "not a lesson");
    const Case cases[] = {
        {"a lesson of the list", "open", "Here.cvx", "", "Here.cvx", false},
        {"browse the local files", "browse", "Here.cvx", m_lessons + "/Elsewhere.cvx", "Elsewhere.cvx", false},
        {"a lesson that does not open", "open", "Broken.cvx", "", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = c.listed == "Broken.cvx" ? "Level2" : "Level1";
        Profile().WriteProfileString("History", "Last Folder", Shown(folder));
        ASSERT_TRUE(Start());
        ASSERT_TRUE(SpinUntil([&] { return manager().m_bListDone.load(); }));
        m_ui.Clear();
        if (!c.chosen.empty())
            m_ui.QueueFile(c.chosen.c_str());
        bool picked = false;
        const std::string action = c.action, listed = c.listed;
        WhenModal<CFtpOpenDlg>([&, action, listed](CFtpOpenDlg& d) {
            CListCtrl& list = d.GetList();
            if (list.GetItemCount() != 1 || list.GetItemText(0, 0) != listed.c_str())
                return false;
            EXPECT_EQ(manager().GetOwner(), d.GetSafeHwnd());
            picked = true;
            list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
            if (action == "browse")
                d.OnBrowse();
            else
                d.OnOpenLesson();
            return true;
        });
        Command(ID_FILE_OPEN);
        EXPECT_TRUE(picked);
        EXPECT_EQ(OpenedName(), c.opened);
        bool errorShown = false;
        for (const auto& m : m_ui.Messages())
            errorShown = errorShown || m.text.Find("This lesson file is damaged or is not a lesson") == 0;
        EXPECT_EQ(errorShown, c.error);
        if (c.error) {
            EXPECT_EQ(m_ui.Messages().size(), 1u) << "told once";
        }
        EXPECT_EQ(m_ui.FileRequests().size(), c.chosen.empty() ? 0u : 1u);
        // The manager's messages are the frame's again.
        EXPECT_EQ(manager().GetOwner(), frame()->GetSafeHwnd());
        Stop();
        *m_alive = false;
        m_alive = std::make_shared<bool>(true);
    }
}

}  // namespace
