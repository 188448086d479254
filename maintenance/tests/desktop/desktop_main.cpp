// The desktop tests' main: a private home and registry, a private X server (Xvfb) with a window
// manager (openbox), and a QApplication on that server. Where either cannot be started, every
// test is skipped with the reason.
#include "tess_test_paths.h"
#include "desktop.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <X11/XKBlib.h>
#include <X11/keysym.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace fs = std::filesystem;

namespace desk {
namespace {

// Set once by main before anything is started. The log files, the NewDir folders and the registry
// all lie under it, and main removes the whole tree at the end.
std::string g_home;
// Stays empty in a listing run too, where no server is started.
std::string g_unavailable;
std::string g_display;
pid_t g_server = -1;
pid_t g_wm = -1;
// The helpers' own connection, apart from the one Qt opens. Requests on it may sit in Xlib's
// buffer until something flushes them, which is why Settle begins with XSync.
Display* g_dpy = nullptr;

bool OnPath(const char* name) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');)
        if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0) return true;
    return false;
}

// Starts a program with its output in a log file of the run's home; its process id, or -1.
pid_t Spawn(const std::vector<std::string>& argv, const std::string& log, int keepFd = -1,
            const std::vector<std::string>& env = {}) {
    // The caller learns only whether fork worked. A program that cannot be executed shows up later
    // as exit status 127.
    const pid_t pid = fork();
    if (pid != 0) return pid;
    // Set in the child, so the tests' own environment stays as it was. The split is at the first
    // '=': "A=b=c" sets A to "b=c", and an entry without '=' is skipped.
    for (const std::string& e : env)
        if (const std::size_t eq = e.find('='); eq != std::string::npos)
            setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
    // Appending lets several programs started in one run share a log without wiping each other's
    // output.
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (out >= 0) {
        dup2(out, 1);
        dup2(out, 2);
    }
    const int null = open("/dev/null", O_RDONLY);
    if (null >= 0) dup2(null, 0);
    // Keeps inherited descriptors, such as the X connection, out of the child. Only keepFd
    // survives, through which Xvfb reports its display number.
    for (int fd = 3; fd < 1024; ++fd)
        if (fd != keepFd) close(fd);
    // The pointers borrow from argv's strings, and execvp needs the null at the end.
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    // Plain exit would run the parent's exit handlers and flush copies of its buffers from the
    // child.
    _exit(127);
}

// Asks with SIGTERM, polls up to 200 times 10 ms (about 2 s), then kills and reaps. The guard
// matters because kill with 0 or -1 signals whole groups of processes; setting pid to -1 makes a
// second Stop do nothing.
void Stop(pid_t& pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 200; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            pid = -1;
            return;
        }
        usleep(10000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
}

// Xlib's default handler ends the process on an error. With this one the failing call just reports
// failure, and the helpers answer with an empty result.
int IgnoreXErrors(Display*, XErrorEvent*) { return 0; }  // windows may vanish while asked about

Atom AtomOf(const char* name) { return XInternAtom(g_dpy, name, False); }

// A window property as 32-bit items (longs, as Xlib hands them).
std::vector<long> Longs(Window w, const char* name, Atom type) {
    // A missing property, one of another type and a vanished window all give an empty vector.
    Atom actual = 0;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<long> out;
    if (XGetWindowProperty(g_dpy, w, AtomOf(name), 0, 4096, False, type, &actual, &format, &n, &after, &data) ==
            Success &&
        data != nullptr) {
        // Format 32 arrives as an array of long, even where long is 64 bits wide, so n counts
        // longs and not 4-byte units.
        if (format == 32) out.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + n);
        XFree(data);
    }
    return out;
}

// Answers the reason for skipping, or an empty string once the server and the window manager are
// both up. What it started before a failure is still stopped at the end of main.
std::string StartDesktop() {
    if (!OnPath("Xvfb")) return "no X server: Xvfb is not installed (scripts/setup.sh installs it)";
    if (!OnPath("openbox")) return "no window manager: openbox is not installed (scripts/setup.sh installs it)";
    int fds[2];
    if (pipe(fds) != 0) return "no X server: pipe failed";
    // With -displayfd the server picks a free display number itself and writes it to the pipe once
    // it is ready, so runs side by side do not collide.
    g_server = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"},
                     g_home + "/xvfb.log", fds[1]);
    // While this process held the write end, a dying Xvfb would give no end of file and the loop
    // below would sit out its 20 s.
    close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    // The number may come in pieces, so reading goes on to the newline: "7\n" becomes display
    // ":7".
    while (number.find('\n') == std::string::npos && poll(&p, 1, 20000) > 0) {
        char buf[32];
        const ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        number.append(buf, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    while (!number.empty() && (number.back() == '\n' || number.back() == ' ')) number.pop_back();
    if (number.empty()) return "no X server: Xvfb did not start (see " + g_home + "/xvfb.log)";
    g_display = ":" + number;
    // Must come before openbox, QApplication and the programs under test are started, as they all
    // find the server through it.
    setenv("DISPLAY", g_display.c_str(), 1);
    g_dpy = XOpenDisplay(g_display.c_str());
    if (g_dpy == nullptr) return "no X server: cannot open display " + g_display;
    XSetErrorHandler(IgnoreXErrors);
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(g_dpy, &event, &error, &major, &minor)) return "the X server has no XTest extension";
    g_wm = Spawn({"openbox", "--sm-disable"}, g_home + "/openbox.log");
    const Window root = DefaultRootWindow(g_dpy);
    // The window manager sets this property on the root once it is running. Waits about 10 s at
    // most (1000 times 10 ms), since focus and frames depend on it.
    for (int i = 0; i < 1000; ++i) {
        if (!Longs(root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW).empty()) return {};
        usleep(10000);
    }
    return "no window manager: openbox did not start (see " + g_home + "/openbox.log)";
}

// 0 when no key of the layout gives the symbol; TypeText and PressKey then send nothing.
KeyCode CodeOf(KeySym sym) { return XKeysymToKeycode(g_dpy, sym); }

// The last argument is a delay in milliseconds; CurrentTime is 0, so the event goes out without
// one.
void Key(KeyCode code, bool down) { XTestFakeKeyEvent(g_dpy, code, down ? True : False, CurrentTime); }

// Each press needs its matching release: the server would otherwise hold the modifier down for
// whatever is typed next.
void Modifiers(unsigned mods, bool down) {
    if (mods & kShift) Key(CodeOf(XK_Shift_L), down);
    if (mods & kCtrl) Key(CodeOf(XK_Control_L), down);
    if (mods & kAlt) Key(CodeOf(XK_Alt_L), down);
}

// Lets the program take in what was sent, as a quick typist's pace would.
void Settle() {
    // Pushes the requests out and waits until the server has handled them. The 60 ms of event loop
    // after it let dialogs living in this process react.
    XSync(g_dpy, False);
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 60) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
}

}  // namespace

const std::string& Unavailable() { return g_unavailable; }

std::string NewDir(const std::string& name) {
    // One counter for all names, so asking twice for "dialogs" gives two different folders.
    static int n = 0;
    const fs::path p = fs::path(g_home) / (name + "-" + std::to_string(++n));
    fs::create_directories(p);
    return p.string();
}

void TypeText(const std::string& text) {
    for (char c : text) {
        // For printable ASCII the keysym equals the character code.
        const KeySym sym = static_cast<unsigned char>(c);
        const KeyCode code = CodeOf(sym);
        if (code == 0) continue;
        // Compares with what the key gives unshifted: for 'A' that is 'a', so Shift is held; for
        // 'a' they match and it is not.
        const bool shift = XkbKeycodeToKeysym(g_dpy, code, 0, 0) != sym;
        Modifiers(shift ? kShift : 0, true);
        Key(code, true);
        Key(code, false);
        Modifiers(shift ? kShift : 0, false);
        Settle();
    }
}

// Works out no Shift of its own, unlike TypeText: the name picks the key and the caller gives the
// modifiers, as in PressKey("6", kShift) for a caret.
void PressKey(const char* keysymName, unsigned mods) {
    const KeyCode code = CodeOf(XStringToKeysym(keysymName));
    if (code == 0) return;
    Modifiers(mods, true);
    Key(code, true);
    Key(code, false);
    Modifiers(mods, false);
    Settle();
}

void Click(int x, int y) {
    XTestFakeMotionEvent(g_dpy, -1, x, y, CurrentTime);
    // Lets the window under the pointer see it arrive before the button goes down.
    Settle();
    XTestFakeButtonEvent(g_dpy, 1, True, CurrentTime);
    XTestFakeButtonEvent(g_dpy, 1, False, CurrentTime);
    Settle();
}

void MovePointer(int x, int y) {
    XTestFakeMotionEvent(g_dpy, -1, x, y, CurrentTime);
    Settle();
}

Rect LitItem(const Rect& menu) {
    // Reads a column one pixel wide from the root window, which shows the menu as drawn on the
    // screen. If the area cannot be read the image is null and h stays 0.
    XImage* img = XGetImage(g_dpy, DefaultRootWindow(g_dpy), menu.x + menu.w / 2, menu.y, 1,
                            static_cast<unsigned>(menu.h), AllPlanes, ZPixmap);
    Rect lit{menu.x, 0, menu.w, 0};
    if (img == nullptr) return lit;
    for (int y = 0; y < menu.h; ++y) {
        const unsigned long px = XGetPixel(img, 0, y);
        const int r = static_cast<int>((px >> 16) & 0xFF), g = static_cast<int>((px >> 8) & 0xFF),
                  b = static_cast<int>(px & 0xFF);
        // The highlight is a saturated blue; the menu's face and its texts are grey.
        if (b > r + 60 && b > g + 20) {
            // With menu.y 100 and rows 20 to 39 lit, y becomes 120 and h grows to 100 + 39 - 120 +
            // 1 = 20.
            if (lit.h == 0) lit.y = menu.y + y;
            lit.h = menu.y + y - lit.y + 1;
        } else if (lit.h > 0) {
            // Only the topmost band counts.
            break;
        }
    }
    XDestroyImage(img);
    return lit;
}

bool WaitUntil(const std::function<bool()>& f, int ms) {
    QElapsedTimer t;
    t.start();
    while (!f()) {
        // One last look, so a condition met during the final round still counts.
        if (t.elapsed() > ms) return f();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    return true;
}

void WaitUntilAtRest(unsigned long window) {
    Rect last = ClientRect(window);
    int still = 0;
    WaitUntil([&] {
        QThread::msleep(50);
        const Rect now = ClientRect(window);
        // Eight equal readings in a row, 50 ms apart, make the 400 ms; any change starts the count
        // again. A window that is gone reads as an empty Rect each time and so counts as at rest.
        still = now == last ? still + 1 : 0;
        last = now;
        return still >= 8;
    });
}

std::vector<unsigned long> ClientWindowsOf(long pid) {
    std::vector<unsigned long> out;
    for (long w : Longs(DefaultRootWindow(g_dpy), "_NET_CLIENT_LIST", XA_WINDOW)) {
        const std::vector<long> owner = Longs(static_cast<Window>(w), "_NET_WM_PID", XA_CARDINAL);
        // Windows that do not state their process are left out.
        if (!owner.empty() && owner[0] == pid) out.push_back(static_cast<unsigned long>(w));
    }
    return out;
}

std::vector<unsigned long> AllClientWindows() {
    std::vector<unsigned long> out;
    for (long w : Longs(DefaultRootWindow(g_dpy), "_NET_CLIENT_LIST", XA_WINDOW)) out.push_back(static_cast<unsigned long>(w));
    return out;
}

Rect ClientRect(unsigned long window) {
    Window root = 0, child = 0;
    int x = 0, y = 0;
    unsigned w = 0, h = 0, border = 0, depth = 0;
    if (!XGetGeometry(g_dpy, window, &root, &x, &y, &w, &h, &border, &depth)) return {};
    // XGetGeometry gives the place within the parent, which is the frame once the window manager
    // has wrapped the window. Translating the client's corner to the root gives the screen
    // position.
    XTranslateCoordinates(g_dpy, window, root, 0, 0, &x, &y, &child);
    return Rect{x, y, static_cast<int>(w), static_cast<int>(h)};
}

std::vector<long> FrameExtents(unsigned long window) {
    return Longs(static_cast<Window>(window), "_NET_FRAME_EXTENTS", XA_CARDINAL);
}

std::string TitleOf(unsigned long window) {
    Atom actual = 0;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    std::string title;
    if (XGetWindowProperty(g_dpy, window, AtomOf("_NET_WM_NAME"), 0, 1024, False, AtomOf("UTF8_STRING"), &actual,
                           &format, &n, &after, &data) == Success &&
        data != nullptr) {
        // The text comes in 8-bit items, so n is its length in bytes; the 1024 asked for are
        // 4-byte units, 4096 bytes at most.
        title.assign(reinterpret_cast<char*>(data), n);
        XFree(data);
    }
    return title;
}

std::vector<Rect> OpenPopups() {
    std::vector<Rect> out;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned n = 0;
    if (!XQueryTree(g_dpy, DefaultRootWindow(g_dpy), &root, &parent, &children, &n)) return out;
    for (unsigned i = 0; i < n; ++i) {
        XWindowAttributes a;
        // The window manager does not frame override-redirect windows, so they stay direct
        // children of the root and their x and y are already screen coordinates. Windows one pixel
        // wide or high are passed over.
        if (XGetWindowAttributes(g_dpy, children[i], &a) && a.override_redirect && a.map_state == IsViewable &&
            a.width > 1 && a.height > 1)
            out.push_back(Rect{a.x, a.y, a.width, a.height});
    }
    if (children) XFree(children);
    return out;
}

std::vector<unsigned long> StackingOrder() {
    std::vector<unsigned long> out;
    for (long w : Longs(DefaultRootWindow(g_dpy), "_NET_CLIENT_LIST_STACKING", XA_WINDOW))
        out.push_back(static_cast<unsigned long>(w));
    return out;
}

bool IsKeptAbove(unsigned long window) {
    const Atom above = AtomOf("_NET_WM_STATE_ABOVE");
    for (long a : Longs(static_cast<Window>(window), "_NET_WM_STATE", XA_ATOM))
        if (static_cast<Atom>(a) == above) return true;
    return false;
}

Rect ScreenRect() {
    return Rect{0, 0, DisplayWidth(g_dpy, DefaultScreen(g_dpy)), DisplayHeight(g_dpy, DefaultScreen(g_dpy))};
}

bool Program::Start(const std::vector<std::string>& args) {
    std::vector<std::string> argv{tesstest::TestPath(key.c_str())};
    argv.insert(argv.end(), args.begin(), args.end());
    // Overwrites pid, so an earlier process must be waited for or killed first. True means only
    // that fork worked.
    pid = Spawn(argv, log.empty() ? g_home + "/program.log" : log, -1, env);
    return pid > 0;
}

int Program::Wait(int ms) {
    if (pid <= 0) return -1;
    int status = 0;
    for (int waited = 0; waited <= ms; waited += 10) {
        if (waitpid(static_cast<pid_t>(pid), &status, WNOHANG) == pid) {
            // The process is reaped and its number may be reused, so forgetting it keeps Kill and
            // the destructor from signalling a stranger.
            pid = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        usleep(10000);
    }
    // On a timeout pid is kept, so Kill or the destructor can still stop the program.
    return -1;
}

void Program::Kill() {
    if (pid <= 0) return;
    pid_t p = static_cast<pid_t>(pid);
    Stop(p);
    pid = -1;
}

double CpuSeconds(long pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The fields after the command's closing parenthesis; utime and stime are the 12th and 13th.
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos) return -1;
    // Skips ") " so that the first field read is the process state. Searching for the last
    // parenthesis copes with command names that contain some themselves.
    std::istringstream fields(stat.substr(close + 2));
    std::string f;
    unsigned long long utime = 0, stime = 0;
    for (int i = 1; i <= 13 && fields >> f; ++i) {
        if (i == 12) utime = std::stoull(f);
        if (i == 13) stime = std::stoull(f);
    }
    // The times are in clock ticks: 250 ticks at 100 a second give 2.5.
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

}  // namespace desk

int main(int argc, char** argv) {
    // mkdtemp writes the folder's real name over the X's, hence a string of its own.
    std::string tmpl = (fs::temp_directory_path() / "tessaly-desktop-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) return 2;
    desk::g_home = tmpl;
    const fs::path home(tmpl);
    for (const char* d : {"config", "Documents", "runtime"}) fs::create_directories(home / d);
    // A runtime directory is expected to be open to its owner alone.
    fs::permissions(home / "runtime", fs::perms::owner_all, fs::perm_options::replace);
    // These must be set before StartDesktop and QApplication, so that Qt and every started program
    // inherit the private places.
    setenv("HOME", tmpl.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    setenv("XDG_DOCUMENTS_DIR", (home / "Documents").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (home / "runtime").c_str(), 1);
    setenv("TESSALY_REGISTRY", (home / "registry.reg").c_str(), 1);
    // The 0 keeps a time zone the caller has already set.
    setenv("TZ", "UTC", 0);

    bool listing = false;
    // The 18 characters are the whole flag, so "--gtest_list_tests=1" matches as well. Listing
    // needs no desktop.
    for (int i = 1; i < argc; ++i) listing = listing || std::strncmp(argv[i], "--gtest_list_tests", 18) == 0;
    if (!listing) desk::g_unavailable = desk::StartDesktop();
    // QApplication needs a platform it can start on even when every test will be skipped.
    setenv("QT_QPA_PLATFORM", listing || !desk::g_unavailable.empty() ? "offscreen" : "xcb", 1);

    int rc = 0;
    {
        // The inner scope ends the application, and with it Qt's connection, while the X server is
        // still running.
        QApplication app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        rc = RUN_ALL_TESTS();
    }
    if (desk::g_dpy) XCloseDisplay(desk::g_dpy);
    // The window manager goes before the server it is connected to.
    desk::Stop(desk::g_wm);
    desk::Stop(desk::g_server);
    std::error_code ec;
    // Any value of the variable keeps the folder with its logs. A failed removal does not change
    // the tests' result.
    if (!std::getenv("TESS_KEEP_TEST_DIR")) fs::remove_all(home, ec);
    return rc;
}
