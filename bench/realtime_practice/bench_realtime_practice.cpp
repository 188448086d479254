// A stroke from the writer to the trainer's practice pane. The trainer runs in-process on the
// offscreen platform with its event loop blocking as in the program; strokes come 300 to 900 ms
// apart (a student writing slowly to briskly) and the time until the practice pane's document
// holds each stroke is taken:
//   1. Gemini PR frames written on a pseudo-terminal (the real driver, the real serial layer):
//      from the write to the pane, beside a plain blocking read() of the same bytes on the same
//      kind of terminal (the floor);
//   2. strokes fed straight into a live source's queue: from the source to the pane (the frame's
//      own part, the goal of 20 ms at the 90th percentile).
#include "HalvetteDoc.h"
#include "MainFrm.h"
#include "RavelinApp.h"
#include "SampleLesson.h"
#include "ScriptedStenoStream.h"
#include "afx/profile.h"
#include "afx/ui_service.h"
#include "devices/serialports.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kStrokes = 40;
constexpr double kGoalMs = 20.0;

struct Pty {
    int master = -1;
    std::string slave;
    bool Open()
    {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
            return false;
        slave = ptsname(master);
        return true;
    }
    ~Pty()
    {
        if (master >= 0)
            close(master);
    }
};

double Percentile(std::vector<double> v, int p)
{
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, (v.size() * static_cast<size_t>(p) + 99) / 100 - 1);
    return v[i];
}

void Report(const char* what, const std::vector<double>& ms)
{
    std::printf("%-44s median %7.2f ms  p90 %7.2f ms  worst %7.2f ms  (%zu strokes)\n", what, Percentile(ms, 50),
                Percentile(ms, 90), Percentile(ms, 100), ms.size());
}

std::vector<int> Gaps()
{
    std::mt19937 rng(80);
    std::uniform_int_distribution<int> gap(300, 900);
    std::vector<int> g(kStrokes);
    for (int& x : g)
        x = gap(rng);
    return g;
}

// Runs the event loop as the program does (blocking for the next event) until n strokes are in
// the practice document, noting when each one arrived.
std::vector<Clock::time_point> RunUntilStrokes(CMainFrame* frame, int n)
{
    std::vector<Clock::time_point> shown;
    CHalvetteDoc* doc = frame->GetHalvetteDoc();
    const auto limit = Clock::now() + std::chrono::seconds(kStrokes * 2);
    QTimer guard;
    guard.start(1000);  // the loop wakes at least once a second to check the limit
    while (static_cast<int>(shown.size()) < n && Clock::now() < limit) {
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        while (static_cast<int>(shown.size()) < doc->GetPracticeStrokeCount())
            shown.push_back(Clock::now());
    }
    return shown;
}

const unsigned char kFrame[6] = {0x80, 0x08, 0x20, 0x00, 0x04, 0x00};  // KA-T

std::vector<double> GeminiToPane(CMainFrame* frame)
{
    Pty pty;
    if (!pty.Open()) {
        std::fprintf(stderr, "no pseudo-terminal\n");
        std::exit(1);
    }
    constexpr int kPort = 9;
    AfxSetCommDevicePath(kPort, CString(pty.slave.c_str()));
    AfxGetAppProfile()->WriteProfileInt("Writer", "Type", 11);
    AfxGetAppProfile()->WriteProfileInt("Writer", "Port", kPort);
    AfxGetAppProfile()->WriteProfileInt("Writer", "PortBaud", 9600);
    frame->m_pfnNewStream = nullptr;
    frame->StartRealtime();
    if (!frame->IsRealtimeOpen()) {
        std::fprintf(stderr, "the Gemini PR source did not open on %s\n", pty.slave.c_str());
        std::exit(1);
    }
    const int before = frame->GetHalvetteDoc()->GetPracticeStrokeCount();
    std::vector<Clock::time_point> sent(kStrokes);
    const std::vector<int> gaps = Gaps();
    std::thread writer([&] {
        for (int i = 0; i < kStrokes; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(gaps[static_cast<size_t>(i)]));
            sent[static_cast<size_t>(i)] = Clock::now();
            if (write(pty.master, kFrame, sizeof kFrame) != static_cast<ssize_t>(sizeof kFrame))
                std::fprintf(stderr, "short write\n");
        }
    });
    std::vector<Clock::time_point> shown = RunUntilStrokes(frame, before + kStrokes);
    writer.join();
    frame->StopRealtime();
    AfxSetCommDevicePath(kPort, "");
    std::vector<double> ms;
    for (int i = 0; i < kStrokes && before + i < static_cast<int>(shown.size()); ++i)
        ms.push_back(std::chrono::duration<double, std::milli>(shown[static_cast<size_t>(before + i)] -
                                                               sent[static_cast<size_t>(i)]).count());
    return ms;
}

// The floor: the same frames, the same gaps, read by a thread blocked in read() on the slave end.
std::vector<double> PlainRead()
{
    Pty pty;
    if (!pty.Open())
        std::exit(1);
    const int fd = open(pty.slave.c_str(), O_RDWR | O_NOCTTY);
    termios t{};
    tcgetattr(fd, &t);
    cfmakeraw(&t);
    tcsetattr(fd, TCSANOW, &t);
    std::vector<Clock::time_point> sent(kStrokes), got(kStrokes);
    std::thread reader([&] {
        for (int i = 0; i < kStrokes; ++i) {
            unsigned char buf[6];
            size_t have = 0;
            while (have < sizeof buf) {
                const ssize_t r = read(fd, buf + have, sizeof buf - have);
                if (r <= 0)
                    return;
                have += static_cast<size_t>(r);
            }
            got[static_cast<size_t>(i)] = Clock::now();
        }
    });
    const std::vector<int> gaps = Gaps();
    for (int i = 0; i < kStrokes; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(gaps[static_cast<size_t>(i)]));
        sent[static_cast<size_t>(i)] = Clock::now();
        if (write(pty.master, kFrame, sizeof kFrame) != static_cast<ssize_t>(sizeof kFrame))
            std::fprintf(stderr, "short write\n");
    }
    reader.join();
    close(fd);
    std::vector<double> ms;
    for (int i = 0; i < kStrokes; ++i)
        ms.push_back(std::chrono::duration<double, std::milli>(got[static_cast<size_t>(i)] - sent[static_cast<size_t>(i)]).count());
    return ms;
}

std::vector<double> SourceToPane(CMainFrame* frame)
{
    CScriptedStenoStream* source = nullptr;
    frame->m_pfnNewStream = [&](long id) {
        source = &(new CScriptedStenoStream(id, 100))->Live();
        return source;
    };
    AfxGetAppProfile()->WriteProfileInt("Writer", "Type", 2);
    frame->StartRealtime();
    if (source == nullptr || !frame->IsRealtimeOpen()) {
        std::fprintf(stderr, "the live source did not open\n");
        std::exit(1);
    }
    const int before = frame->GetHalvetteDoc()->GetPracticeStrokeCount();
    std::vector<Clock::time_point> fed(kStrokes);
    const std::vector<int> gaps = Gaps();
    std::thread feeder([&] {
        for (int i = 0; i < kStrokes; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(gaps[static_cast<size_t>(i)]));
            CStroke s;
            s.SetUINT(0x10u + static_cast<UINT>(i));
            fed[static_cast<size_t>(i)] = Clock::now();
            source->Feed(s);
        }
    });
    std::vector<Clock::time_point> shown = RunUntilStrokes(frame, before + kStrokes);
    feeder.join();
    frame->StopRealtime();
    frame->m_pfnNewStream = nullptr;
    std::vector<double> ms;
    for (int i = 0; i < kStrokes && before + i < static_cast<int>(shown.size()); ++i)
        ms.push_back(std::chrono::duration<double, std::milli>(shown[static_cast<size_t>(before + i)] -
                                                               fed[static_cast<size_t>(i)]).count());
    return ms;
}

}  // namespace

int main(int argc, char** argv)
{
    char home[] = "/tmp/bench-realtime-XXXXXX";
    if (!mkdtemp(home))
        return 1;
    const std::string registry = std::string(home) + "/registry.reg";
    setenv("HOME", home, 1);
    setenv("XDG_CONFIG_HOME", (std::string(home) + "/config").c_str(), 1);
    setenv("XDG_DOCUMENTS_DIR", (std::string(home) + "/Documents").c_str(), 1);
    setenv("TESSALY_REGISTRY", registry.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication qapp(argc, argv);
    CScriptedUI ui;  // any message the trainer shows is answered and kept
    CUIScope scope(&ui);
    const std::string lesson = std::string(home) + "/Bench Lesson.cvx";
    if (!WriteSampleLesson(CString(lesson.c_str()), {CString("The cat sat on the mat.")}))
        return 1;
    std::vector<std::string> args = {"Wrenfield", lesson};
    std::vector<char*> av;
    for (std::string& a : args)
        av.push_back(a.data());
    {
        // No Daily Pointers at this first start: nobody is there to close them.
        CAppProfile profile;
        profile.SetRegistryKey("Veltrane");
        profile.SetProfileName("Wrenfield");
        profile.WriteProfileInt("TipDlg", "Startup2", 0);
    }
    CRavelinApp app;
    app.SetCommandLineArgs(static_cast<int>(av.size()), av.data());
    if (!app.InitInstance())
        return 1;
    auto* frame = dynamic_cast<CMainFrame*>(app.m_pMainWnd);
    if (frame == nullptr)
        return 1;
    frame->TogglePractice();
    QApplication::processEvents();

    std::printf("Realtime stroke to the practice pane, %d strokes 300-900 ms apart\n", kStrokes);
    const std::vector<double> floor = PlainRead();
    Report("floor: plain read() on a pseudo-terminal", floor);
    const std::vector<double> gemini = GeminiToPane(frame);
    Report("Gemini PR on a pseudo-terminal to the pane", gemini);
    const std::vector<double> source = SourceToPane(frame);
    Report("stroke at the source to the pane", source);
    bool met = true;
    for (const auto* figures : {&gemini, &source}) {
        if (figures->size() != static_cast<size_t>(kStrokes))
            met = false;
        else if (Percentile(*figures, 90) > kGoalMs)
            met = false;
    }
    std::printf("goal: 90th percentile within %.0f ms of the writer's bytes and of the source: %s\n", kGoalMs,
                met ? "met" : "missed");
    frame->DestroyWindow();
    QApplication::processEvents();
    app.ExitInstance();
    return 0;
}
