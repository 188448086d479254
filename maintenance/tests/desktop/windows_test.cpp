// Both programs' windows under a real window manager: recent files chosen with the arrow keys,
// dialogs kept above a main window that stays on top, and main windows inside a screen shown at
// twice the scale.
#include "desktop.h"

#include "database/DictRecord.h"
#include "database/Dictionary.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

using namespace desk;

namespace {

std::string Dictionary(const std::string& dir, const std::string& name) {
    const std::string path = dir + "/" + name;
    CDictionary db;
    db.Create(path.c_str());
    CDictRecord* rs = db.OpenDictRecord(dbOpenTable);
    const CTime32 day(2024, 5, 17, 0, 0, 0, -1);
    for (const auto& e : {std::pair{"KAT", "cat"}, std::pair{"TKOG", "dog"}})
        rs->AddEntry(CSteno(CString(e.first), 0), e.second, CTranFlags(0), day, dupReplace, 0, day, CTime32(-1));
    db.CloseDictRecord(rs);
    db.Close();
    return path;
}

std::string Lesson(const std::string& dir, int n) {
    const std::string path = dir + "/Lesson " + std::to_string(n) + ".cvx";
    Program make;
    make.key = "wrenfield-sample";
    if (!make.Start({path}) || make.Wait() != 0) return {};
    return path;
}

// The program's framed window whose title holds text, once it has come to rest; 0 when none.
unsigned long WindowTitled(const Program& p, const std::string& text, int ms = 15000) {
    unsigned long win = 0;
    const bool shown = WaitUntil(
        [&] {
            for (unsigned long w : ClientWindowsOf(p.pid))
                if (TitleOf(w).find(text) != std::string::npos && FrameExtents(w).size() == 4) {
                    win = w;
                    return true;
                }
            return false;
        },
        ms);
    if (!shown) return 0;
    WaitUntilAtRest(win);
    return win;
}

std::string Titles(const Program& p) {
    std::string titles;
    for (unsigned long w : ClientWindowsOf(p.pid)) titles += "[" + TitleOf(w) + "]";
    return titles;
}

struct Case {
    const char* key;        // the program
    const char* mainTitle;  // in its main window's title
};
const Case kGlossarist{"program", "Dictionary Maintenance"};
const Case kTrainer{"wrenfield", "Wrenfield"};

// Opens each file in a run of its own and closes the program, so that the last is the first
// recent file.
void OpenAndClose(const Case& c, const std::vector<std::string>& files, const std::vector<std::string>& env) {
    for (const std::string& f : files) {
        Program p;
        p.key = c.key;
        p.env = env;
        ASSERT_TRUE(p.Start({f}));
        const std::string name = f.substr(f.rfind('/') + 1);
        ASSERT_NE(WindowTitled(p, name), 0u) << "no window on " << name << ": " << Titles(p);
        PressKey("F4", kAlt);
        ASSERT_EQ(p.Wait(), 0) << name;
    }
}

// A registry of the test's own, so that each test starts from a first run.
// The trainer's Daily Pointers at start are off in it: they would take the test's keys.
std::vector<std::string> FreshRegistry(const std::string& dir) {
    QuietTrainerTips(dir + "/registry.reg");
    return {"TESSALY_REGISTRY=" + dir + "/registry.reg"};
}

class WindowsOnDesktop : public DesktopTest {};

}  // namespace

TEST_F(WindowsOnDesktop, ARecentFileOpensByAltFTheArrowKeysAndEnter) {
    for (const Case& c : {kGlossarist, kTrainer}) {
        SCOPED_TRACE(c.key);
        const std::string dir = NewDir("recent");
        const std::vector<std::string> env = FreshRegistry(dir);
        std::string first, second;
        if (c.key == kGlossarist.key) {
            first = Dictionary(dir, "First.dct");
            second = Dictionary(dir, "Second.dct");
        } else {
            first = Lesson(dir, 1);
            second = Lesson(dir, 2);
        }
        ASSERT_FALSE(first.empty() || second.empty());
        OpenAndClose(c, {first, second}, env);  // the menu lists 1 Second, 2 First

        Program p;
        p.key = c.key;
        p.env = env;
        ASSERT_TRUE(p.Start({}));
        const unsigned long win = WindowTitled(p, c.mainTitle);
        ASSERT_NE(win, 0u) << Titles(p);
        PressKey("f", kAlt);
        ASSERT_TRUE(WaitUntil([] { return !OpenPopups().empty(); })) << "the File menu did not open";
        // Up from the top wraps to Exit, then the last recent file (2: the first opened), then 1;
        // Down comes back to 2 (the idle updates between the keys and pointer moves keep the
        // items).
        for (const char* key : {"Up", "Up", "Up", "Down"}) PressKey(key);
        const Rect menu = OpenPopups().empty() ? Rect{} : OpenPopups().front();
        const Rect lit = LitItem(menu);
        ASSERT_GT(lit.h, 4) << "no item lit";
        // The pointer lights the items as well: over "1" above, then back over "2".
        const int x = menu.x + menu.w / 2;
        MovePointer(x, lit.y - lit.h / 2);
        EXPECT_TRUE(WaitUntil([&] { return LitItem(menu).y < lit.y; }, 3000)) << "the pointer lit nothing";
        MovePointer(x, lit.y + lit.h / 2);
        EXPECT_TRUE(WaitUntil([&] { return LitItem(menu) == lit; }, 3000)) << "the pointer lit nothing";
        PressKey("Return");
        const std::string firstName = first.substr(first.rfind('/') + 1);
        EXPECT_NE(WindowTitled(p, firstName + " - "), 0u) << "Enter on the second recent file did not open it; windows: "
                                                 << Titles(p);
        PressKey("F4", kAlt);
        EXPECT_EQ(p.Wait(), 0);
    }
}

TEST_F(WindowsOnDesktop, DialogsStayAboveAMainWindowKeptOnTopWhichKeepsItsWindow) {
    struct Dialog {
        const Case* program;
        std::vector<std::pair<const char*, unsigned>> keys;  // what the user presses
        const char* title;
    };
    const std::vector<std::pair<const char*, unsigned>> glossaristOnTop = {{"v", kAlt}, {"Down", 0}, {"Down", 0},
                                                                          {"Return", 0}};
    const std::vector<std::pair<const char*, unsigned>> trainerOnTop = {{"v", kAlt}, {"a", 0}};
    const Dialog dialogs[] = {
        {&kGlossarist, {{"h", kAlt}, {"a", 0}}, "About"},
        {&kGlossarist, {{"t", kAlt}, {"a", 0}}, "Cleanup"},  // made with no parent
        {&kTrainer, {{"h", kAlt}, {"a", 0}}, "About"},
    };
    for (const Dialog& d : dialogs) {
        const Case& c = *d.program;
        SCOPED_TRACE(std::string(c.key) + " " + d.title);
        const std::string dir = NewDir("ontop");
        Program p;
        p.key = c.key;
        p.env = FreshRegistry(dir);
        std::vector<std::string> args;
        if (c.key == kGlossarist.key) args.push_back(Dictionary(dir, "Small.dct"));
        ASSERT_TRUE(p.Start(args));
        const unsigned long win = WindowTitled(p, c.mainTitle);
        ASSERT_NE(win, 0u) << Titles(p);
        for (const auto& [key, mods] : c.key == kGlossarist.key ? glossaristOnTop : trainerOnTop) PressKey(key, mods);
        ASSERT_TRUE(WaitUntil([&] { return IsKeptAbove(win); })) << "the main window is not kept on top";
        const std::vector<unsigned long> before = ClientWindowsOf(p.pid);
        EXPECT_NE(std::find(before.begin(), before.end(), win), before.end()) << "a new main window: " << Titles(p);

        for (const auto& [key, mods] : d.keys) PressKey(key, mods);
        unsigned long dlg = 0;
        ASSERT_TRUE(WaitUntil([&] {
            for (unsigned long w : ClientWindowsOf(p.pid))
                if (w != win && TitleOf(w).find(d.title) != std::string::npos) dlg = w;
            return dlg != 0;
        })) << "no dialog: " << Titles(p);
        // The window manager stacks the dialog above its main window.
        EXPECT_TRUE(WaitUntil([&] {
            const std::vector<unsigned long> order = StackingOrder();
            const auto m = std::find(order.begin(), order.end(), win);
            const auto w = std::find(order.begin(), order.end(), dlg);
            return m != order.end() && w != order.end() && w > m;
        })) << "the dialog is below the main window kept on top";
        PressKey("Escape");
        EXPECT_TRUE(WaitUntil([&] {
            const std::vector<unsigned long> now = ClientWindowsOf(p.pid);
            return std::find(now.begin(), now.end(), dlg) == now.end();
        })) << "the dialog did not close: " << Titles(p);
        PressKey("F4", kAlt);
        EXPECT_EQ(p.Wait(), 0);
    }
}

TEST_F(WindowsOnDesktop, AtTwiceTheScaleMainWindowsLieInsideTheScreenAtFirstStartAndRestored) {
    const Rect screen = ScreenRect();
    for (const Case& c : {kGlossarist, kTrainer}) {
        const std::string dir = NewDir("scale");
        std::vector<std::string> env = FreshRegistry(dir);
        env.push_back("QT_SCALE_FACTOR=2");
        for (const char* start : {"first start", "restored"}) {
            SCOPED_TRACE(std::string(c.key) + ", " + start);
            Program p;
            p.key = c.key;
            p.env = env;
            ASSERT_TRUE(p.Start({}));
            const unsigned long win = WindowTitled(p, c.mainTitle);
            ASSERT_NE(win, 0u) << Titles(p);
            const Rect r = ClientRect(win);
            const std::vector<long> f = FrameExtents(win);  // left, right, top, bottom
            ASSERT_EQ(f.size(), 4u);
            EXPECT_GE(r.x - f[0], screen.x);
            EXPECT_GE(r.y - f[2], screen.y);
            EXPECT_LE(r.x + r.w + f[1], screen.x + screen.w) << "window " << r.w << "x" << r.h << " at " << r.x;
            EXPECT_LE(r.y + r.h + f[3], screen.y + screen.h) << "window " << r.w << "x" << r.h << " at " << r.y;
            PressKey("F4", kAlt);
            EXPECT_EQ(p.Wait(), 0);
        }
    }
}

// The gallery's own command, unattended: every modal window it meets (the trainer's Daily
// Pointers at start once a tips file exists) is closed, so it ends by itself with every picture
// written and no layout fault.
TEST_F(WindowsOnDesktop, TheGalleryEndsByItselfWithEveryPictureWritten) {
    const std::string dir = NewDir("gallery");
    const std::string out = dir + "/pictures";
    Program p;
    p.key = "gallery";
    p.log = dir + "/gallery.log";
    ASSERT_TRUE(p.Start({out}));
    const int status = p.Wait(170000);
    std::ifstream in(p.log);
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(status, 0) << "the gallery did not end cleanly by itself:\n" << log;
    const std::size_t at = log.find(" pictures in ");
    ASSERT_NE(at, std::string::npos) << log;
    std::size_t from = log.rfind('\n', at);
    from = from == std::string::npos ? 0 : from + 1;
    const int told = std::stoi(log.substr(from, at - from));
    int written = 0;
    for (const auto& e : std::filesystem::directory_iterator(out))
        if (e.path().extension() == ".png" && e.file_size() > 0) ++written;
    EXPECT_GT(told, 100);
    EXPECT_EQ(written, told);
    EXPECT_NE(log.find(", 0 layout faults"), std::string::npos) << log;
}
