#pragma once
// The desktop tests: the programs' real windows on a private X server with a window manager,
// driven by real X input (XTest). The X calls stay in desktop_main.cpp (the X headers' macros
// clash with Qt and the framework headers).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace desk {

// Why the desktop tests cannot run here (no X server or window manager could be started);
// empty when they can.
const std::string& Unavailable();
// A fresh folder under the run's private home.
std::string NewDir(const std::string& name);

// Real key presses and clicks, through the X server.
constexpr unsigned kShift = 1, kCtrl = 2, kAlt = 4;
void TypeText(const std::string& text);               // printable ASCII, Shift where the layout needs it
void PressKey(const char* keysymName, unsigned mods = 0);  // "Escape", "Home", "F4", "6" ...
void Click(int x, int y);                            // the left button at a screen point
void MovePointer(int x, int y);                      // the pointer to a screen point

// Runs the event loop until f holds or the guard (ms) runs out; answers f().
bool WaitUntil(const std::function<bool()>& f, int ms = 15000);

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const Rect&) const = default;
};
// Client windows the window manager lists for a process (by _NET_WM_PID).
std::vector<unsigned long> ClientWindowsOf(long pid);
// Every client window the window manager lists, of any process.
std::vector<unsigned long> AllClientWindows();
// A client window's area on the screen, and its frame's extents (left, right, top, bottom).
Rect ClientRect(unsigned long window);
std::vector<long> FrameExtents(unsigned long window);
std::string TitleOf(unsigned long window);
// Waits until the window's area has stayed the same for 400 ms (placed by the window manager).
void WaitUntilAtRest(unsigned long window);
// Override-redirect windows now mapped (menus and dropped lists open).
std::vector<Rect> OpenPopups();
// The lit band of an open menu (the rows its highlight colour fills, read from the screen down
// the middle of the menu); h is 0 when no item is lit.
Rect LitItem(const Rect& menu);
// The window manager's stacking order of its client windows, bottom first.
std::vector<unsigned long> StackingOrder();
// TRUE when the window manager keeps the window above others (_NET_WM_STATE_ABOVE).
bool IsKeptAbove(unsigned long window);
// The screen's size in pixels.
Rect ScreenRect();

// Turns the trainer's Daily Pointers at start off in the registry at that path (empty: the run's
// own), for tests whose keys are for the trainer's window and that start it on a fresh registry.
void QuietTrainerTips(const std::string& registry = std::string());

// The program under test, started with the run's home, registry and display: the test path
// named by key ("program" is the maintenance program, "wrenfield" the trainer).
struct Program {
    std::string key = "program";
    std::vector<std::string> env;  // NAME=value pairs set for the program alone
    std::string log;               // where its output goes; empty: the run's program.log
    long pid = -1;
    bool Start(const std::vector<std::string>& args);
    // Waits for the end; the exit status, or -1 when it was killed by a signal or did not end.
    int Wait(int ms = 20000);
    void Kill();
    ~Program() { Kill(); }
};
// CPU time the process used so far (user and system), in seconds, from /proc.
double CpuSeconds(long pid);

class DesktopTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!Unavailable().empty()) GTEST_SKIP() << Unavailable();
    }
};

}  // namespace desk
