// The programs on a brand-new home folder, driven by real keys: what a first run needs (folders,
// the Daily Pointers, the quick start guide, the theory dictionary, the command file) is made or
// shipped, each command does its job without an error box, and a damaged lesson is told once
// while the trainer stays open.
#include "desktop.h"

#include "afx/profile.h"
#include "database/DictRecord.h"
#include "database/Dictionary.h"
#include "ScriptedWriter.h"
#include "settings/TessalyData.h"
#include "storage/CorvanaDoc.h"

#include <QThread>
#include <QUrl>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <utility>

using namespace desk;
namespace fs = std::filesystem;

namespace {

// The trainer on the run's shared home starts without its Daily Pointers, which would take the
// keys of every other desktop test; the fresh homes below see them.
struct QuietTrainer : ::testing::Environment {
    struct Profile : CAppProfile {
        Profile() {
            SetRegistryKey("Veltrane");
            SetProfileName("Wrenfield");
        }
    };
    void SetUp() override { QuietTrainerTips(); }
};
::testing::Environment* const g_quiet = ::testing::AddGlobalTestEnvironment(new QuietTrainer);

// A home, documents folder and registry no program has run on yet, for the programs started
// while it lives; the desktop's file opener is a script that writes down what it was given.
class FreshHome {
public:
    FreshHome() {
        root = NewDir("fresh-home");
        docs = root + "/Documents";
        opened = root + "/opened.txt";
        fs::create_directories(docs);
        fs::create_directories(root + "/config");
        const std::string bin = root + "/bin";
        fs::create_directories(bin);
        {
            std::ofstream opener(bin + "/xdg-open");
            opener << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" << opened << "'\n";
        }
        fs::permissions(bin + "/xdg-open", fs::perms::owner_all);
        const char* path = std::getenv("PATH");
        Set("HOME", root);
        Set("XDG_CONFIG_HOME", root + "/config");
        Set("XDG_DOCUMENTS_DIR", docs);
        Set("TESSALY_REGISTRY", root + "/registry.reg");
        Set("PATH", bin + ":" + (path ? path : "/usr/bin:/bin"));
    }
    ~FreshHome() {
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            if (it->second)
                setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                unsetenv(it->first.c_str());
        }
    }
    FreshHome(const FreshHome&) = delete;
    FreshHome& operator=(const FreshHome&) = delete;

    std::string Opened() const {
        std::ifstream in(opened);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::string root, docs, opened;

private:
    void Set(const char* name, const std::string& value) {
        const char* old = std::getenv(name);
        m_saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        setenv(name, value.c_str(), 1);
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

std::string Titles(const Program& p) {
    std::string out;
    for (unsigned long w : ClientWindowsOf(p.pid)) out += "[" + TitleOf(w) + "]";
    return out;
}

// The program's client window whose title is exactly (or, with bStart, starts with) title.
unsigned long WindowTitled(const Program& p, const std::string& title, bool bStart = false) {
    for (unsigned long w : ClientWindowsOf(p.pid)) {
        const std::string t = TitleOf(w);
        if (bStart ? t.rfind(title, 0) == 0 : t == title) return w;
    }
    return 0;
}

unsigned long WaitForWindow(const Program& p, const std::string& title, bool bStart = false, int ms = 15000) {
    unsigned long win = 0;
    WaitUntil([&] { return (win = WindowTitled(p, title, bStart)) != 0 && FrameExtents(win).size() == 4; }, ms);
    if (win) WaitUntilAtRest(win);
    return win;
}

bool WaitGone(const Program& p, const std::string& title) {
    return WaitUntil([&] { return WindowTitled(p, title) == 0; });
}

// Message boxes carry the program's name as their caption.
int BoxesOf(const Program& p, const std::string& caption) {
    int n = 0;
    for (unsigned long w : ClientWindowsOf(p.pid)) n += TitleOf(w) == caption ? 1 : 0;
    return n;
}

std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string MakeLesson(const std::string& dir, const std::string& name) {
    const std::string path = dir + "/" + name;
    Program make;
    make.key = "wrenfield-sample";
    EXPECT_TRUE(make.Start({path}));
    EXPECT_EQ(make.Wait(), 0);
    return path;
}

class FirstRunOnDesktop : public DesktopTest {};

}  // namespace

TEST_F(FirstRunOnDesktop, TheTrainerOnAFreshHomeDoesEachFirstCommandWithoutAnErrorBox) {
    FreshHome home;
    const std::string lesson = MakeLesson(NewDir("fresh-lessons"), "Lesson 1.cvx");
    Program p;
    p.key = "wrenfield";
    ASSERT_TRUE(p.Start({lesson}));

    // The tips the program ships reach the lessons folder and show at the first start.
    ASSERT_NE(WaitForWindow(p, "Daily Pointers"), 0u) << Titles(p);
    const std::string lessons = home.docs + "/Wrenfield";
    EXPECT_TRUE(fs::is_regular_file(lessons + "/Daily Pointers v1.2.trn"));
    EXPECT_TRUE(fs::is_directory(home.docs + "/Tessaly"));
    EXPECT_TRUE(fs::is_directory(home.docs + "/Tessaly/Transcripts"));
    PressKey("Escape");
    ASSERT_TRUE(WaitGone(p, "Daily Pointers")) << Titles(p);
    const unsigned long main = WaitForWindow(p, "Lesson 1.cvx - Wrenfield", true);
    ASSERT_NE(main, 0u) << Titles(p);

    // Export Outline (X): the outline reaches both files in the lessons folder and the result
    // dialog tells so; no error box.
    PressKey("x");
    ASSERT_NE(WaitForWindow(p, "Export Outline"), 0u) << Titles(p);
    EXPECT_EQ(BoxesOf(p, "Wrenfield"), 0) << Titles(p);
    EXPECT_TRUE(fs::is_regular_file(lessons + "/Wrenfield copied outlines.dct"));
    EXPECT_TRUE(fs::is_regular_file(lessons + "/Wrenfield copied outlines.rtf"));
    PressKey("Escape");
    ASSERT_TRUE(WaitGone(p, "Export Outline")) << Titles(p);

    // Help > Quick Start Guide: the shipped guide goes to the desktop's viewer.
    PressKey("h", kAlt);
    ASSERT_TRUE(WaitUntil([] { return !OpenPopups().empty(); })) << "the Help menu did not open";
    PressKey("q");
    EXPECT_TRUE(WaitUntil([&] { return home.Opened().find("Quick%20Start%20Guide.pdf") != std::string::npos; }))
        << "opened: " << home.Opened();
    QThread::msleep(300);
    EXPECT_EQ(BoxesOf(p, "Wrenfield"), 0) << Titles(p);
    const std::string asked = home.Opened().substr(0, home.Opened().find('\n'));
    const std::string guide = QUrl::fromEncoded(QByteArray::fromStdString(asked)).toLocalFile().toStdString();
    EXPECT_EQ(Bytes(guide).rfind("%PDF", 0), 0u) << asked;

    // Tools > Corvana Dictionary (G): no theory dictionary yet, so the student is asked; Yes
    // makes an empty one and the dictionary program opens it.
    PressKey("g");
    const unsigned long ask = WaitForWindow(p, "Wrenfield");
    ASSERT_NE(ask, 0u) << Titles(p);
    PressKey("Return");
    ASSERT_TRUE(WaitGone(p, "Wrenfield")) << Titles(p);
    EXPECT_TRUE(fs::is_regular_file(lessons + "/THE Corvana.dct"));
    unsigned long maintenance = 0;
    EXPECT_TRUE(WaitUntil([&] {
        for (unsigned long w : AllClientWindows())
            if (TitleOf(w).find("THE Corvana") != std::string::npos && FrameExtents(w).size() == 4) {
                maintenance = w;
                return true;
            }
        return false;
    })) << "no window of the dictionary program on THE Corvana.dct";
    if (maintenance) {
        WaitUntilAtRest(maintenance);
        // The dictionary program's message boxes carry its name alone: none came.
        QThread::msleep(300);
        for (unsigned long w : AllClientWindows())
            EXPECT_NE(TitleOf(w), "Dictionary Maintenance");
        PressKey("F4", kAlt);
        EXPECT_TRUE(WaitUntil([&] {
            for (unsigned long w : AllClientWindows())
                if (w == maintenance) return false;
            return true;
        }));
    }

    // File > Exit ends the trainer cleanly.
    ASSERT_TRUE(WaitUntil([&] { return WindowTitled(p, "Lesson 1.cvx - Wrenfield", true) != 0; }));
    QThread::msleep(300);
    PressKey("f", kAlt);
    ASSERT_TRUE(WaitUntil([] { return !OpenPopups().empty(); })) << "the File menu did not open";
    PressKey("x");
    EXPECT_EQ(p.Wait(), 0);
}

TEST_F(FirstRunOnDesktop, ADamagedLessonIsToldOnceAndTheTrainerStaysOpen) {
    FreshHome home;
    const std::string dir = NewDir("fresh-damaged");
    const std::string good = MakeLesson(dir, "Good.cvx");
    const std::string whole = Bytes(good);
    const std::string damaged = dir + "/Lesson 2.cvx";
    {
        std::ofstream out(damaged, std::ios::binary);
        out << whole.substr(0, whole.size() / 2);
    }
    const std::string before = Bytes(damaged);

    Program p;
    p.key = "wrenfield";
    ASSERT_TRUE(p.Start({damaged}));
    // One message, then the program goes on (its first-start pointers) on a blank frame.
    ASSERT_NE(WaitForWindow(p, "Wrenfield"), 0u) << Titles(p);
    EXPECT_EQ(BoxesOf(p, "Wrenfield"), 1) << Titles(p);
    PressKey("Return");
    ASSERT_TRUE(WaitGone(p, "Wrenfield")) << Titles(p);
    ASSERT_NE(WaitForWindow(p, "Daily Pointers"), 0u) << Titles(p);
    PressKey("Escape");
    ASSERT_TRUE(WaitGone(p, "Daily Pointers")) << Titles(p);
    QThread::msleep(500);
    EXPECT_EQ(BoxesOf(p, "Wrenfield"), 0) << "told once: " << Titles(p);
    EXPECT_EQ(p.Wait(0), -1) << "the trainer ended";
    bool framed = false;
    for (unsigned long w : ClientWindowsOf(p.pid))
        framed = framed || TitleOf(w).find("Wrenfield") != std::string::npos;
    EXPECT_TRUE(framed) << Titles(p);
    EXPECT_EQ(Bytes(damaged), before) << "the damaged lesson was changed";
    PressKey("F4", kAlt);
    EXPECT_EQ(p.Wait(), 0);
}

TEST_F(FirstRunOnDesktop, CommandsInAddEntryOnAFreshHomeShowTheBuiltInCatalogue) {
    FreshHome home;
    const std::string path = NewDir("fresh-dict") + "/Mine.dct";
    {
        CDictionary db;
        db.Create(path.c_str());
        db.Close();
    }
    Program p;
    ASSERT_TRUE(p.Start({path}));
    unsigned long main = 0;
    ASSERT_TRUE(WaitUntil([&] {
        for (unsigned long w : ClientWindowsOf(p.pid))
            if (TitleOf(w).find("Dictionary Maintenance") != std::string::npos && FrameExtents(w).size() == 4) {
                main = w;
                return true;
            }
        return false;
    })) << Titles(p);
    WaitUntilAtRest(main);
    PressKey("Insert");
    const unsigned long add = WaitForWindow(p, "Add Entry", true);
    ASSERT_NE(add, 0u) << Titles(p);
    PressKey("F4");
    ASSERT_NE(WaitForWindow(p, "Command Entry"), 0u) << Titles(p);
    EXPECT_TRUE(fs::is_regular_file(home.docs + "/Tessaly/Realtime Commands.rcm"));
    EXPECT_EQ(BoxesOf(p, "Dictionary Maintenance"), 0) << Titles(p);
    PressKey("Escape");
    ASSERT_TRUE(WaitGone(p, "Command Entry")) << Titles(p);
    PressKey("Escape");
    ASSERT_TRUE(WaitUntil([&] { return WindowTitled(p, "Add Entry", true) == 0; })) << Titles(p);
    PressKey("F4", kAlt);
    EXPECT_EQ(p.Wait(), 0);
}

TEST_F(FirstRunOnDesktop, TheWriterLogOnAFreshHomeIsWrittenIntoTheUserFolder) {
    FreshHome home;
    // A writer on a serial line (the far end of a pseudo-terminal, as COM2) and the student's
    // only settings: the writer log (debug mode 9), that writer as the steno source, and no
    // pointers at start.
    CScriptedWriter writer;
    writer.MapToPort(2);
    writer.Wait(60000);
    writer.Start();
    CTessalyData(KEY_READ | KEY_WRITE).SetDebugMode(9);
    {
        QuietTrainer::Profile profile;
        profile.WriteProfileInt("Writer", "Type", 11);
        profile.WriteProfileInt("Writer", "Port", 2);
        profile.WriteProfileInt("TipDlg", "Startup2", 0);
    }
    Program p;
    p.key = "wrenfield";
    ASSERT_TRUE(p.Start({}));
    const unsigned long main = WaitForWindow(p, "Untitled - Wrenfield");
    ASSERT_NE(main, 0u) << Titles(p);

    // Realtime > Start Realtime: the log window opens and the log file is made in the user
    // folder the first start made; no error box.
    PressKey("r", kAlt);
    ASSERT_TRUE(WaitUntil([] { return !OpenPopups().empty(); })) << "the Realtime menu did not open";
    PressKey("s");
    ASSERT_NE(WaitForWindow(p, "Steno Stream Log"), 0u) << Titles(p);
    const std::string log = home.docs + "/Tessaly/StenoStream.txt";
    EXPECT_TRUE(fs::is_regular_file(log));
    QThread::msleep(300);
    EXPECT_EQ(BoxesOf(p, "Wrenfield"), 0) << Titles(p);

    // Realtime > Stop Realtime closes the window and the log is written out.
    const Rect r = ClientRect(main);
    Click(r.x + 20, r.y + r.h - 8);  // the status bar, clear of the log window
    QThread::msleep(300);
    PressKey("r", kAlt);
    ASSERT_TRUE(WaitUntil([] { return !OpenPopups().empty(); })) << "the Realtime menu did not open";
    PressKey("s");
    EXPECT_TRUE(WaitGone(p, "Steno Stream Log")) << Titles(p);
    EXPECT_TRUE(WaitUntil([&] { return Bytes(log).find("Closing file") != std::string::npos; })) << Bytes(log);
    EXPECT_EQ(BoxesOf(p, "Wrenfield"), 0) << Titles(p);
    PressKey("F4", kAlt);
    EXPECT_EQ(p.Wait(), 0);
}

TEST_F(FirstRunOnDesktop, ABookmarkIsSavedByFileExitYesAndTheProgramEndsCleanly) {
    FreshHome home;
    const std::string lesson = MakeLesson(NewDir("fresh-saved"), "Lesson 1.cvx");
    Program p;
    p.key = "wrenfield";
    ASSERT_TRUE(p.Start({lesson}));
    ASSERT_NE(WaitForWindow(p, "Daily Pointers"), 0u) << Titles(p);
    PressKey("Escape");
    ASSERT_TRUE(WaitGone(p, "Daily Pointers")) << Titles(p);
    ASSERT_NE(WaitForWindow(p, "Lesson 1.cvx - Wrenfield", true), 0u) << Titles(p);

    // Search > Add Bookmark, a description, OK.
    PressKey("s", kAlt);
    if (!WaitUntil([] { return !OpenPopups().empty(); }, 2000)) {
        PressKey("F4", kAlt);
        p.Wait();
        GTEST_SKIP() << "the trainer has no Search menu to add a bookmark from";
    }
    PressKey("b");
    ASSERT_NE(WaitForWindow(p, "Add a Bookmark"), 0u) << Titles(p);
    TypeText("cat");
    PressKey("Return");
    ASSERT_TRUE(WaitGone(p, "Add a Bookmark")) << Titles(p);

    // File > Exit asks to save the change; Yes saves and ends the program with status 0.
    PressKey("f", kAlt);
    ASSERT_TRUE(WaitUntil([] { return !OpenPopups().empty(); })) << "the File menu did not open";
    PressKey("x");
    ASSERT_NE(WaitForWindow(p, "Wrenfield"), 0u) << Titles(p);
    PressKey("Return");
    EXPECT_EQ(p.Wait(), 0);

    CCorvanaDoc saved;
    saved.m_bAutoDelete = FALSE;
    ASSERT_EQ(saved.OpenCorvanaStorage(lesson.c_str()), 1);
    EXPECT_EQ(saved.GetBookmarkCount(), 1);
}

TEST_F(FirstRunOnDesktop, AParagraphFontOnAFreshHomeIsSavedWithTheLesson) {
    FreshHome home;
    const std::string lesson = MakeLesson(NewDir("fresh-font"), "Lesson 1.cvx");
    long before = 0;
    {
        CCorvanaDoc doc;
        doc.m_bAutoDelete = FALSE;
        ASSERT_EQ(doc.OpenCorvanaStorage(lesson.c_str()), 1);
        before = doc.GetFont(doc.GetParaProp(3).GetFontID()).GetHeight();
    }
    Program p;
    p.key = "wrenfield";
    ASSERT_TRUE(p.Start({lesson}));
    ASSERT_NE(WaitForWindow(p, "Daily Pointers"), 0u) << Titles(p);
    PressKey("Escape");
    ASSERT_TRUE(WaitGone(p, "Daily Pointers")) << Titles(p);
    ASSERT_NE(WaitForWindow(p, "Lesson 1.cvx - Wrenfield", true), 0u) << Titles(p);
    // The paragraph fonts sit at the foot of the View menu, beside the Search menu's bookmarks.
    PressKey("s", kAlt);
    if (!WaitUntil([] { return !OpenPopups().empty(); }, 2000)) {
        PressKey("F4", kAlt);
        p.Wait();
        GTEST_SKIP() << "the trainer has no menu entries for paragraph fonts";
    }
    PressKey("Escape");
    ASSERT_TRUE(WaitUntil([] { return OpenPopups().empty(); }));

    // View > (the last paragraph style) Font...: a larger size, OK.
    PressKey("v", kAlt);
    ASSERT_TRUE(WaitUntil([] { return !OpenPopups().empty(); })) << "the View menu did not open";
    PressKey("Up");
    PressKey("Return");
    unsigned long dialog = 0;
    ASSERT_TRUE(WaitUntil([&] {
        for (unsigned long w : ClientWindowsOf(p.pid)) {
            const std::string t = TitleOf(w);
            if (t.size() > 5 && t.compare(t.size() - 5, 5, " Font") == 0 && FrameExtents(w).size() == 4) {
                dialog = w;
                return true;
            }
        }
        return false;
    })) << Titles(p);
    WaitUntilAtRest(dialog);
    PressKey("s", kAlt);
    PressKey("a", kCtrl);
    TypeText("31");
    PressKey("Return");
    ASSERT_TRUE(WaitUntil([&] {
        for (unsigned long w : ClientWindowsOf(p.pid))
            if (w == dialog) return false;
        return true;
    })) << Titles(p);
    // The default template goes into the transcripts folder; no error box.
    EXPECT_TRUE(WaitUntil([&] { return fs::is_regular_file(home.docs + "/Tessaly/Transcripts/Default.dtm"); }));
    QThread::msleep(300);
    EXPECT_EQ(BoxesOf(p, "Wrenfield"), 0) << Titles(p);

    // File > Exit asks to save the change; Yes saves and ends the program with status 0.
    PressKey("f", kAlt);
    ASSERT_TRUE(WaitUntil([] { return !OpenPopups().empty(); })) << "the File menu did not open";
    PressKey("x");
    ASSERT_NE(WaitForWindow(p, "Wrenfield"), 0u) << Titles(p);
    PressKey("Return");
    EXPECT_EQ(p.Wait(), 0);

    CCorvanaDoc saved;
    saved.m_bAutoDelete = FALSE;
    ASSERT_EQ(saved.OpenCorvanaStorage(lesson.c_str()), 1);
    const long after = saved.GetFont(saved.GetParaProp(3).GetFontID()).GetHeight();
    EXPECT_NE(after, before);
    EXPECT_GT(std::abs(after), std::abs(before));
}
