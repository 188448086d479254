// The trainer keeps what the instructor types and tells the student what went wrong, on the
// desktop from a new home and a registry of the test's own, with real X input: a comment typed
// the moment its dialog opens is saved into the lesson, volume keys pressed while the volume popup
// shows all reach the main window, a recording with no sound device says why once and leaves no
// file, and a desktop opener that fails gives the command's own message.
#include "desktop.h"

#include "afx/profile.h"
#include "storage/CorvanaDoc.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

#include <sys/stat.h>

using namespace desk;
namespace fs = std::filesystem;

namespace {

// A value of the trainer's settings in a registry file.
int TrainerSetting(const std::string& registry, const char* section, const char* entry, int nDefault)
{
    const char* old = std::getenv("TESSALY_REGISTRY");
    const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    setenv("TESSALY_REGISTRY", registry.c_str(), 1);
    int value = nDefault;
    {
        struct Profile : CAppProfile {
            Profile()
            {
                SetRegistryKey("Veltrane");
                SetProfileName("Wrenfield");
            }
        } profile;
        value = static_cast<int>(profile.GetProfileInt(section, entry, nDefault));
    }
    if (saved)
        setenv("TESSALY_REGISTRY", saved->c_str(), 1);
    else
        unsetenv("TESSALY_REGISTRY");
    return value;
}

// The comments of a lesson file's strokes, as a later open reads them.
std::vector<std::string> LessonComments(const std::string& path)
{
    struct Lesson : CCorvanaDoc {
        Lesson() { m_bAutoDelete = FALSE; }
    } lesson;
    std::vector<std::string> comments;
    if (!lesson.OpenCorvanaStorage(path.c_str()))
        return {"(the lesson did not open)"};
    for (int i = 0; i < lesson.GetNumRawStrokes(); ++i)
        if (!lesson.GetRawTranInfo(i).GetComment().IsEmpty())
            comments.emplace_back(lesson.GetRawTranInfo(i).GetComment().GetString());
    return comments;
}

std::set<std::string> FilesIn(const std::string& dir)
{
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.insert(e.path().filename().string());
    return names;
}

class TrainerTypedAndTold : public DesktopTest {
protected:
    void SetUp() override
    {
        DesktopTest::SetUp();
        if (IsSkipped())
            return;
        dir = NewDir("told");
        lesson = dir + "/Lesson 1.cvx";
        Program make;
        make.key = "wrenfield-sample";
        ASSERT_TRUE(make.Start({"--no-audio", lesson}));
        ASSERT_EQ(make.Wait(), 0);
        // A registry of the test's own: the settings start as on a first run.
        registry = NewDir("told-registry") + "/registry.reg";
        QuietTrainerTips(registry);
        trainer.key = "wrenfield";
        trainer.env.push_back("TESSALY_REGISTRY=" + registry);
    }
    void TearDown() override { trainer.Kill(); }

    void StartTrainer()
    {
        ASSERT_TRUE(trainer.Start({lesson}));
        main = Window("Lesson 1.cvx - Wrenfield");
        ASSERT_NE(main, 0u) << "no trainer window";
        WaitUntilAtRest(main);
    }
    // The trainer's framed client windows whose title is title (prefix: starts with it).
    std::vector<unsigned long> Windows(const std::string& title, bool bPrefix = false)
    {
        std::vector<unsigned long> out;
        for (unsigned long w : ClientWindowsOf(trainer.pid)) {
            const std::string t = TitleOf(w);
            if ((bPrefix ? t.rfind(title, 0) == 0 : t == title) && FrameExtents(w).size() == 4)
                out.push_back(w);
        }
        return out;
    }
    unsigned long Window(const std::string& title, int ms = 10000, bool bPrefix = true)
    {
        unsigned long found = 0;
        WaitUntil(
            [&] {
                const std::vector<unsigned long> w = Windows(title, bPrefix);
                found = w.empty() ? 0 : w.front();
                return found != 0;
            },
            ms);
        if (found)
            WaitUntilAtRest(found);
        return found;
    }
    bool Gone(unsigned long window, int ms = 5000)
    {
        return WaitUntil(
            [&] {
                for (unsigned long w : ClientWindowsOf(trainer.pid))
                    if (w == window)
                        return false;
                return true;
            },
            ms);
    }
    void Menu(const char* menu, const char* entry)
    {
        PressKey(menu, kAlt);
        WaitUntil([] { return !OpenPopups().empty(); }, 3000);
        PressKey(entry);
    }
    std::string dir, lesson, registry;
    Program trainer;
    unsigned long main = 0;
};

}  // namespace

TEST_F(TrainerTypedAndTold, ACommentTypedAsTheDialogOpensIsInTheLessonWhenReopened)
{
    StartTrainer();
    Menu("t", "a");  // Tools > Admin Mode
    Menu("t", "c");  // Tools > Read Comments
    const unsigned long dlg = Window("Instructor Comments");
    ASSERT_NE(dlg, 0u) << "Read Comments opened no dialog in admin mode";
    // Typed at once, without a click into the comment box.
    TypeText("Keep the K light");
    // Out of the comment box, then Shift+Space: Save Comments.
    PressKey("Tab");
    PressKey("space", kShift);
    ASSERT_TRUE(Gone(dlg)) << "the comment was not saved";
    PressKey("F4", kAlt);
    EXPECT_EQ(trainer.Wait(), 0);
    EXPECT_EQ(LessonComments(lesson), std::vector<std::string>{"Keep the K light"});
}

TEST_F(TrainerTypedAndTold, SixVolumeDownKeysWhileThePopupShowsGiveSixSteps)
{
    StartTrainer();
    const int before = TrainerSetting(registry, "TessAudio", "PlaybackVolume", 100);
    for (int i = 0; i < 6; ++i) {
        PressKey("d", kCtrl);
        if (i == 0) {
            ASSERT_TRUE(WaitUntil([&] { return ClientWindowsOf(trainer.pid).size() > 1; }, 5000))
                << "Ctrl+D showed no volume popup";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
    }
    // The last step is written once the key has been taken in.
    WaitUntil([&] { return TrainerSetting(registry, "TessAudio", "PlaybackVolume", 100) == before - 30; }, 3000);
    EXPECT_EQ(TrainerSetting(registry, "TessAudio", "PlaybackVolume", 100), before - 30)
        << "six presses, five points a step";
}

TEST_F(TrainerTypedAndTold, RecordingWithNoSoundDeviceSaysWhyOnceAndLeavesNoFile)
{
    // No sound device: the sound system's configuration names none.
    const std::string config = dir + "/../told-no-sound.conf";
    std::ofstream(config).put('\n');
    trainer.env.push_back("ALSA_CONFIG_PATH=" + config);
    const std::set<std::string> before = FilesIn(dir);
    StartTrainer();
    Menu("t", "a");  // Tools > Admin Mode
    PressKey("v");   // the theory pane, with the lesson's first stroke current
    PressKey("r");   // record the explanation
    // A first run asks for the recording style once.
    if (const unsigned long style = Window("Pick a recording style", 3000)) {
        PressKey("Return");
        Gone(style);
    }
    const unsigned long told = Window("Wrenfield", 10000, false);
    ASSERT_NE(told, 0u) << "recording with no sound device gave no message";
    EXPECT_EQ(Windows("Wrenfield").size(), 1u);
    PressKey("Return");
    ASSERT_TRUE(Gone(told));
    // No second message follows.
    EXPECT_FALSE(WaitUntil([&] { return !Windows("Wrenfield").empty(); }, 1500));
    EXPECT_EQ(FilesIn(dir), before) << "the recording left a file beside the lesson";
}

TEST_F(TrainerTypedAndTold, QuickStartGuideSaysSoWhenTheDesktopCannotShowIt)
{
    // The desktop's opener found first on the path: one that fails, as on a system without a
    // viewer, and keeps what it was asked.
    const std::string bin = NewDir("told-opener");
    const std::string asked = bin + "/asked";
    {
        std::ofstream script(bin + "/xdg-open");
        script << "#!/bin/sh\necho \"$@\" >> '" << asked << "'\nexit 4\n";
    }
    chmod((bin + "/xdg-open").c_str(), 0755);
    const char* path = std::getenv("PATH");
    trainer.env.push_back("PATH=" + bin + ":" + (path ? path : "/usr/bin:/bin"));
    StartTrainer();
    Menu("h", "q");  // Help > Quick Start Guide
    const unsigned long told = Window("Wrenfield", 15000, false);
    ASSERT_NE(told, 0u) << "a failed opener gave no message";
    EXPECT_EQ(Windows("Wrenfield").size(), 1u);
    PressKey("Return");
    EXPECT_TRUE(Gone(told));
    std::ifstream in(asked);
    std::string line;
    std::getline(in, line);
    EXPECT_NE(line.find("Quick%20Start%20Guide.pdf"), std::string::npos) << "the opener was not asked: " << line;
}
