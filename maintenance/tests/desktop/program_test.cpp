// Glossarist itself on the desktop: starts and closes with the stored placement, File > Exit by
// keys and by mouse, and an idle program at rest.
#include "desktop.h"

#include "database/DictRecord.h"
#include "database/Dictionary.h"

#include <QThread>

using namespace desk;

namespace {

std::string SmallDictionary() {
    const std::string path = NewDir("dict") + "/Small.dct";
    CDictionary db;
    db.Create(path.c_str());
    CDictRecord* rs = db.OpenDictRecord(dbOpenTable);
    const CTime32 day(2024, 5, 17, 0, 0, 0, -1);
    const char* const entries[][2] = {{"KAT", "cat"}, {"TKOG", "dog"}, {"PWEUFRD", "bird"}, {"TPEURB", "fish"}};
    for (const auto& e : entries)
        rs->AddEntry(CSteno(CString(e[0]), 0), e[1], CTranFlags(0), day, dupReplace, 0, day, CTime32(-1));
    db.CloseDictRecord(rs);
    db.Close();
    return path;
}

// The program's main window once the window manager has framed it and it has come to rest.
unsigned long MainWindowOf(const Program& p) {
    unsigned long win = 0;
    const bool shown = WaitUntil([&] {
        for (unsigned long w : ClientWindowsOf(p.pid))
            if (TitleOf(w).find("Dictionary Maintenance") != std::string::npos && FrameExtents(w).size() == 4) {
                win = w;
                return true;
            }
        return false;
    });
    if (!shown) return 0;
    WaitUntilAtRest(win);
    return win;
}

class ProgramOnDesktop : public DesktopTest {};

}  // namespace

TEST_F(ProgramOnDesktop, TenStartsAndClosesKeepTheWindowWhereAndAsItWas) {
    std::vector<Rect> seen;
    for (int i = 0; i < 10; ++i) {
        Program p;
        ASSERT_TRUE(p.Start({}));
        const unsigned long win = MainWindowOf(p);
        ASSERT_NE(win, 0u) << "start " << i + 1 << ": no main window";
        seen.push_back(ClientRect(win));
        PressKey("F4", kAlt);  // the window manager's close
        ASSERT_EQ(p.Wait(), 0) << "start " << i + 1;
    }
    for (std::size_t i = 1; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].w, seen[0].w) << "start " << i + 1;
        EXPECT_EQ(seen[i].h, seen[0].h) << "start " << i + 1;
    }
    // From the second start on the window comes back at the stored place.
    for (std::size_t i = 2; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].x, seen[1].x) << "start " << i + 1;
        EXPECT_EQ(seen[i].y, seen[1].y) << "start " << i + 1;
    }
}

TEST_F(ProgramOnDesktop, FileExitEndsTheProgramCleanlyByKeysAndByMouse) {
    {
        Program p;
        ASSERT_TRUE(p.Start({}));
        ASSERT_NE(MainWindowOf(p), 0u);
        PressKey("f", kAlt);
        ASSERT_TRUE(WaitUntil([] { return !OpenPopups().empty(); })) << "the File menu did not open";
        PressKey("x");
        EXPECT_EQ(p.Wait(), 0);
    }
    {
        Program p;
        ASSERT_TRUE(p.Start({SmallDictionary()}));
        const unsigned long win = MainWindowOf(p);
        ASSERT_NE(win, 0u);
        const Rect client = ClientRect(win);
        Click(client.x + 16, client.y + 10);  // "File" on the menu bar
        ASSERT_TRUE(WaitUntil([] { return !OpenPopups().empty(); })) << "the File menu did not open";
        const Rect menu = OpenPopups().front();
        Click(menu.x + 30, menu.y + menu.h - 12);  // its last item, "Exit"
        EXPECT_EQ(p.Wait(), 0);
    }
}

TEST_F(ProgramOnDesktop, AnIdleProgramTakesNoMeasurableProcessorTime) {
    Program p;
    ASSERT_TRUE(p.Start({SmallDictionary()}));
    const unsigned long win = MainWindowOf(p);
    ASSERT_NE(win, 0u);
    const Rect client = ClientRect(win);
    Click(client.x + client.w / 2, client.y + client.h / 2);  // some work first: a click in the list
    PressKey("Down");
    QThread::msleep(500);
    const double before = CpuSeconds(p.pid);
    QThread::sleep(3);
    const double used = CpuSeconds(p.pid) - before;
    // A loose bound: an idle program sleeps; a busy idle loop takes a large share of a core.
    EXPECT_LT(used / 3.0, 0.02) << "processor share while idle: " << used / 3.0;
    PressKey("F4", kAlt);
    EXPECT_EQ(p.Wait(), 0);
}
