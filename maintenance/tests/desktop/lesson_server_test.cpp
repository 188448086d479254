// The trainer and a lesson server (pyftpdlib on loopback), started again and again with
// automatic download on, driven by real keys: the student's bookmarks saved into a downloaded
// lesson stay through restarts; when the teacher changes that lesson too the student keeps both
// files and is told once; a teacher's update of the same size arrives; the lesson open at the
// start is never replaced under it.
#include "desktop.h"

#include "../../../support/ferrylink/tests/FtpServer.h"
#include "afx/profile.h"
#include "settings/TessalyData.h"

#include <QThread>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

using namespace desk;
namespace fs = std::filesystem;

namespace {

std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void SetTime(const std::string& path, std::time_t when) {
    fs::last_write_time(path, std::chrono::file_clock::from_sys(std::chrono::system_clock::from_time_t(when)));
}

std::string Titles(const Program& p) {
    std::string out;
    for (unsigned long w : ClientWindowsOf(p.pid)) out += "[" + TitleOf(w) + "]";
    return out;
}

unsigned long WindowTitled(const Program& p, const std::string& title, bool bStart = false) {
    for (unsigned long w : ClientWindowsOf(p.pid)) {
        const std::string t = TitleOf(w);
        if (bStart ? t.rfind(title, 0) == 0 : t == title) return w;
    }
    return 0;
}

unsigned long WaitForWindow(const Program& p, const std::string& title, bool bStart = false) {
    unsigned long win = 0;
    WaitUntil([&] { return (win = WindowTitled(p, title, bStart)) != 0 && FrameExtents(win).size() == 4; });
    if (win) WaitUntilAtRest(win);
    return win;
}

// Message boxes carry the program's name as their caption.
int BoxesOf(const Program& p) {
    int n = 0;
    for (unsigned long w : ClientWindowsOf(p.pid)) n += TitleOf(w) == "Wrenfield" ? 1 : 0;
    return n;
}

// A registry of the test's own for the trainer it starts and for what the test writes there.
class PrivateRegistry {
public:
    explicit PrivateRegistry(const std::string& path) : m_path(path) {
        const char* old = std::getenv("TESSALY_REGISTRY");
        if (old) m_saved = old;
        setenv("TESSALY_REGISTRY", path.c_str(), 1);
    }
    ~PrivateRegistry() {
        if (m_saved)
            setenv("TESSALY_REGISTRY", m_saved->c_str(), 1);
        else
            unsetenv("TESSALY_REGISTRY");
    }
    PrivateRegistry(const PrivateRegistry&) = delete;
    PrivateRegistry& operator=(const PrivateRegistry&) = delete;
    std::string Env() const { return "TESSALY_REGISTRY=" + m_path; }

private:
    std::string m_path;
    std::optional<std::string> m_saved;
};

struct TrainerProfile : CAppProfile {
    TrainerProfile() {
        SetRegistryKey("Veltrane");
        SetProfileName("Wrenfield");
    }
};

class LessonServerOnDesktop : public DesktopTest {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        if (IsSkipped()) return;
        m_root = NewDir("lesson-server");
        m_lessons = m_root + "/lessons";
        m_server = m_root + "/server";
        fs::create_directories(m_lessons);
        fs::create_directories(m_server + "/Wrenfield/Level 1");
        // Two versions of the teacher's lessons, of one size: without and with the stroke times
        // of its spoken audio.
        for (const char* v : {"v1", "v2"}) {
            fs::create_directories(m_root + "/" + v);
            Program make;
            make.key = "wrenfield-sample";
            std::vector<std::string> args;
            if (std::string(v) == "v1") args.push_back("--no-audio");
            args.push_back(m_root + "/" + v + "/lesson.cvx");
            ASSERT_TRUE(make.Start(args));
            ASSERT_EQ(make.Wait(60000), 0);
        }
        ASSERT_EQ(fs::file_size(Version("v1")), fs::file_size(Version("v2")));
        ASSERT_NE(Bytes(Version("v1")), Bytes(Version("v2")));
        Teach("Lesson 1.cvx", "v1", 1600000000);
        Teach("Lesson 2.cvx", "v1", 1600000000);
        m_ftp = std::make_unique<CFtpServer>(m_server);
        ASSERT_TRUE(m_ftp->Running()) << "pyftpdlib did not start";
        m_registry = std::make_unique<PrivateRegistry>(m_root + "/registry.reg");
        CTessalyData(KEY_READ | KEY_WRITE).SetWrenfieldTranscriptDir(m_lessons.c_str());
        TrainerProfile p;
        p.WriteProfileString("LessonServer", "Host", "127.0.0.1");
        p.WriteProfileInt("LessonServer", "Port", m_ftp->Port());
        p.WriteProfileInt("DownloadDlg", "AutoDownload", 1);
        p.WriteProfileInt("TipDlg", "Startup2", 0);
        p.WriteProfileInt("Tonelock Options", "Startup", 0);  // the last lesson opens at the start
    }
    void TearDown() override {
        m_registry.reset();
        m_ftp.reset();
    }
    std::string Version(const char* v) const { return m_root + "/" + v + "/lesson.cvx"; }
    std::string Local(const std::string& name) const { return m_lessons + "/Level 1/" + name; }
    std::string Remote(const std::string& name) const { return m_server + "/Wrenfield/Level 1/" + name; }
    void Teach(const std::string& name, const char* version, std::time_t when) {
        fs::copy_file(Version(version), Remote(name), fs::copy_options::overwrite_existing);
        SetTime(Remote(name), when);
    }
    // The sessions the server has ended (each listing and each download-all logs in and out).
    int Quits() const {
        const std::string log = m_ftp->Commands();
        int n = 0;
        for (std::size_t at = log.find("'QUIT'"); at != std::string::npos; at = log.find("'QUIT'", at + 1)) ++n;
        return n;
    }
    // Starts the trainer and waits for its window and the end of the start's listing and
    // automatic download.
    unsigned long Start(Program& p, const std::string& title, const std::vector<std::string>& args = {}) {
        const int before = Quits();
        p.key = "wrenfield";
        p.env = {m_registry->Env()};
        if (!p.Start(args)) return 0;
        const unsigned long win = WaitForWindow(p, title);
        if (!WaitUntil([&] { return Quits() >= before + 2; }, 30000)) return 0;
        return win;
    }
    // The boxes that come once download-all ended: waited for when one is expected, else given
    // the moment a box takes to appear.
    int BoxesAfterDownload(const Program& p, int expected) {
        if (expected > 0) WaitUntil([&] { return BoxesOf(p) >= expected; });
        else QThread::msleep(500);
        return BoxesOf(p);
    }

    std::string m_root, m_lessons, m_server;
    std::unique_ptr<CFtpServer> m_ftp;
    std::unique_ptr<PrivateRegistry> m_registry;
};

}  // namespace

TEST_F(LessonServerOnDesktop, TheStudentsBookmarksSurviveRestartsAndTheTeachersChangesComeBeside) {
    // The first start downloads both lessons, quietly.
    {
        Program p;
        ASSERT_NE(Start(p, "Untitled - Wrenfield"), 0u) << Titles(p);
        ASSERT_TRUE(WaitUntil([&] { return Bytes(Local("Lesson 2.cvx")) == Bytes(Version("v1")); }));
        EXPECT_EQ(Bytes(Local("Lesson 1.cvx")), Bytes(Version("v1")));
        EXPECT_EQ(BoxesAfterDownload(p, 0), 0) << Titles(p);
        PressKey("F4", kAlt);
        ASSERT_EQ(p.Wait(), 0);
    }
    // The student opens lesson one, adds three bookmarks (Search > Add Bookmark...) and saves
    // it on File > Exit.
    {
        Program p;
        const unsigned long main = Start(p, "Lesson 1.cvx - Wrenfield", {Local("Lesson 1.cvx")});
        ASSERT_NE(main, 0u) << Titles(p);
        for (int i = 1; i <= 3; ++i) {
            PressKey("s", kAlt);
            ASSERT_TRUE(WaitUntil([] { return !OpenPopups().empty(); })) << "the Search menu did not open";
            PressKey("b");
            ASSERT_NE(WaitForWindow(p, "Add a Bookmark"), 0u) << Titles(p);
            TypeText("mark " + std::to_string(i));
            PressKey("Return");
            ASSERT_TRUE(WaitUntil([&] { return WindowTitled(p, "Add a Bookmark") == 0; })) << Titles(p);
        }
        PressKey("f", kAlt);
        ASSERT_TRUE(WaitUntil([] { return !OpenPopups().empty(); })) << "the File menu did not open";
        PressKey("x");
        ASSERT_TRUE(WaitUntil([&] { return BoxesOf(p) == 1; })) << "no question to save: " << Titles(p);
        PressKey("Return");  // Yes
        ASSERT_EQ(p.Wait(), 0);
    }
    const std::string saved = Bytes(Local("Lesson 1.cvx"));
    ASSERT_NE(saved, Bytes(Version("v1"))) << "the bookmarks were not saved";

    // The next start opens lesson one again, with its bookmarks; nothing is fetched or told.
    {
        Program p;
        ASSERT_NE(Start(p, "Lesson 1.cvx - Wrenfield"), 0u) << Titles(p);
        EXPECT_EQ(BoxesAfterDownload(p, 0), 0) << Titles(p);
        EXPECT_EQ(Bytes(Local("Lesson 1.cvx")), saved);
        PressKey("F4", kAlt);
        ASSERT_EQ(p.Wait(), 0);
    }

    // The teacher changes both lessons, lesson two keeping its size. Lesson one, open at the
    // start, stays as the student saved it, the teacher's beside it; lesson two is fetched; one
    // message tells.
    Teach("Lesson 1.cvx", "v2", 1700000000);
    Teach("Lesson 2.cvx", "v2", 1700000000);
    {
        Program p;
        ASSERT_NE(Start(p, "Lesson 1.cvx - Wrenfield"), 0u) << Titles(p);
        EXPECT_EQ(BoxesAfterDownload(p, 1), 1) << Titles(p);
        EXPECT_EQ(Bytes(Local("Lesson 1.cvx")), saved);
        EXPECT_EQ(Bytes(Local("Lesson 1 (server copy).cvx")), Bytes(Version("v2")));
        EXPECT_EQ(Bytes(Local("Lesson 2.cvx")), Bytes(Version("v2")));
        PressKey("Return");
        EXPECT_TRUE(WaitUntil([&] { return BoxesOf(p) == 0; })) << Titles(p);
        PressKey("F4", kAlt);
        ASSERT_EQ(p.Wait(), 0);
    }

    // Lesson two open at the start while the teacher changed it again: it is not replaced, and
    // one message says why.
    {
        Program p;
        ASSERT_NE(Start(p, "Lesson 2.cvx - Wrenfield", {Local("Lesson 2.cvx")}), 0u) << Titles(p);
        PressKey("F4", kAlt);
        ASSERT_EQ(p.Wait(), 0);
    }
    Teach("Lesson 2.cvx", "v1", 1710000000);
    {
        Program p;
        ASSERT_NE(Start(p, "Lesson 2.cvx - Wrenfield"), 0u) << Titles(p);
        EXPECT_EQ(BoxesAfterDownload(p, 1), 1) << Titles(p);
        EXPECT_EQ(Bytes(Local("Lesson 2.cvx")), Bytes(Version("v2")));
        PressKey("Return");
        EXPECT_TRUE(WaitUntil([&] { return BoxesOf(p) == 0; })) << Titles(p);
        PressKey("F4", kAlt);
        ASSERT_EQ(p.Wait(), 0);
    }
}
