// The trainer on the desktop: Ctrl+Right and Ctrl+Left open the next and the previous lesson of
// the series, typed as real keys into its window.
#include "desktop.h"


using namespace desk;

namespace {

class TrainerOnDesktop : public DesktopTest {};

// The trainer's main window whose title starts with the lesson's name, once it is framed.
unsigned long TrainerWindow(const Program& p, const std::string& lesson) {
    unsigned long win = 0;
    WaitUntil([&] {
        for (unsigned long w : ClientWindowsOf(p.pid))
            if (TitleOf(w).rfind(lesson + " - Wrenfield", 0) == 0 && FrameExtents(w).size() == 4) {
                win = w;
                return true;
            }
        return false;
    });
    return win;
}

}  // namespace

TEST_F(TrainerOnDesktop, CtrlArrowsOpenTheNextAndThePreviousLessonOfTheSeries) {
    const std::string dir = NewDir("lessons");
    for (int n : {1, 2, 3, 10}) {
        Program make;
        make.key = "wrenfield-sample";
        ASSERT_TRUE(make.Start({dir + "/Lesson " + std::to_string(n) + ".cvx"}));
        ASSERT_EQ(make.Wait(), 0);
    }
    Program p;
    p.key = "wrenfield";
    ASSERT_TRUE(p.Start({dir + "/Lesson 2.cvx"}));
    const unsigned long win = TrainerWindow(p, "Lesson 2.cvx");
    ASSERT_NE(win, 0u) << "no trainer window on Lesson 2";
    // Keys go to it once the window manager has placed it and it has come to rest.
    WaitUntilAtRest(win);
    // Series order: Lesson 3 comes before Lesson 10.
    const struct {
        const char* key;
        const char* lesson;
    } steps[] = {{"Right", "Lesson 3.cvx"}, {"Right", "Lesson 10.cvx"}, {"Left", "Lesson 3.cvx"},
                 {"Left", "Lesson 2.cvx"}, {"Left", "Lesson 1.cvx"}};
    for (const auto& s : steps) {
        PressKey(s.key, kCtrl);
        std::string titles;
        const bool opened = TrainerWindow(p, s.lesson) != 0;
        for (unsigned long w : ClientWindowsOf(p.pid))
            titles += "[" + TitleOf(w) + "]";
        EXPECT_TRUE(opened) << "Ctrl+" << s.key << " did not open " << s.lesson << "; windows: " << titles;
    }
    PressKey("F4", kAlt);
    EXPECT_EQ(p.Wait(), 0);
}
