// Stroke latency at the driver: Gemini PR frames written to a pseudo-terminal, one at a time,
// either 0-40 ms apart (steady writing) or 300-900 ms apart (a writer that falls idle between
// strokes), and the time from each frame's write to GetStroke handing its stroke to a program
// that waits for strokes. Beside it, the floor: the same frames on another pseudo-terminal read
// by a plain poll() and read() of its port end. Goal: the 90th percentile within 2 ms in both.
#include "catalogue/StenoStreamManager.h"

#include "afx/profile.h"
#include "devices/serialports.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kPort = 41;
constexpr double kGoalMs = 2.0;

struct Pty {
    int master = -1;
    std::string slave;
    Pty()
    {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
            std::perror("posix_openpt");
            std::exit(1);
        }
        slave = ptsname(master);
        termios t{};
        tcgetattr(master, &t);
        cfmakeraw(&t);
        tcsetattr(master, TCSANOW, &t);
    }
    ~Pty() { close(master); }
};

const unsigned char kFrame[6] = {0x80, 0x40, 0x20, 0x08, 0x10, 0x01};

struct Figures {
    double median, p90, worst;  // milliseconds
};

Figures Summarise(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms[(ms.size() * 9) / 10], ms.back()};
}

std::vector<int> Gaps(int n, int lowMs, int highMs, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> gap(lowMs, highMs);
    std::vector<int> out(static_cast<size_t>(n));
    for (int& g : out)
        g = gap(rng);
    return out;
}

// Writes the frames with the gaps before them; the write times go to sent.
void WriteFrames(int master, const std::vector<int>& gaps, std::vector<Clock::time_point>& sent)
{
    for (size_t i = 0; i < gaps.size(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(gaps[i]));
        sent[i] = Clock::now();
        if (write(master, kFrame, sizeof kFrame) != static_cast<ssize_t>(sizeof kFrame)) {
            std::perror("write");
            std::exit(1);
        }
    }
}

// The floor: the port end opened and read as plainly as it can be.
std::vector<double> PlainRead(const std::vector<int>& gaps)
{
    Pty pty;
    const int fd = open(pty.slave.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    termios t{};
    tcgetattr(fd, &t);
    cfmakeraw(&t);
    tcsetattr(fd, TCSANOW, &t);
    std::vector<Clock::time_point> sent(gaps.size());
    std::vector<double> latency;
    std::thread reader([&] {
        unsigned char buf[64];
        size_t held = 0;
        while (latency.size() < gaps.size()) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 2000) <= 0)
                break;
            const ssize_t n = read(fd, buf + held, sizeof buf - held);
            if (n <= 0)
                continue;
            held += static_cast<size_t>(n);
            while (held >= 6) {
                const auto now = Clock::now();
                latency.push_back(std::chrono::duration<double, std::milli>(now - sent[latency.size()]).count());
                std::copy(buf + 6, buf + held, buf);
                held -= 6;
            }
        }
    });
    WriteFrames(pty.master, gaps, sent);
    reader.join();
    close(fd);
    return latency;
}

// Through the driver: the catalogue's Gemini PR source on the same kind of port, and a program
// that sleeps in WaitForStroke and takes each stroke with GetStroke.
std::vector<double> ThroughDriver(const std::vector<int>& gaps)
{
    Pty pty;
    AfxSetCommDevicePath(kPort, pty.slave.c_str());
    AfxGetAppProfile()->WriteProfileInt("Writer", "Port", kPort);
    AfxGetAppProfile()->WriteProfileInt("Writer", "PortBaud", 9600);
    CStenoStreamManager manager;
    CStenoStream* source = manager.NewStenoStream(11);
    if (!source || source->Open() != StenoStreamReady) {
        std::fprintf(stderr, "the Gemini PR source did not open\n");
        std::exit(1);
    }
    std::vector<Clock::time_point> sent(gaps.size());
    std::vector<double> latency;
    std::thread program([&] {
        const auto giveUp = Clock::now() + std::chrono::seconds(120);
        CStroke stroke;
        while (latency.size() < gaps.size() && Clock::now() < giveUp) {
            source->WaitForStroke(1000);
            while (source->GetStroke(stroke) == StenoStreamReady) {
                const auto now = Clock::now();
                latency.push_back(std::chrono::duration<double, std::milli>(now - sent[latency.size()]).count());
            }
        }
    });
    WriteFrames(pty.master, gaps, sent);
    program.join();
    source->Close();
    manager.DeleteStenoStream(source);
    AfxSetCommDevicePath(kPort, "");
    if (latency.size() != gaps.size()) {
        std::fprintf(stderr, "only %zu of %zu strokes came\n", latency.size(), gaps.size());
        std::exit(1);
    }
    return latency;
}

bool Report(const char* what, const std::vector<int>& gaps)
{
    const Figures floor = Summarise(PlainRead(gaps));
    const Figures driver = Summarise(ThroughDriver(gaps));
    const bool met = driver.p90 <= kGoalMs;
    std::printf("%s, %zu frames\n", what, gaps.size());
    std::printf("  floor (poll and read of the port): median %.3f ms, p90 %.3f ms, worst %.3f ms\n", floor.median,
                floor.p90, floor.worst);
    std::printf("  frame to GetStroke:                median %.3f ms, p90 %.3f ms, worst %.3f ms\n", driver.median,
                driver.p90, driver.worst);
    std::printf("  goal: p90 within %.1f ms: %s\n", kGoalMs, met ? "met" : "missed");
    return met;
}

} // namespace

int main(int argc, char** argv)
{
    // A private registry for the writer settings.
    const std::string dir = (std::filesystem::temp_directory_path() / "tessaly-bench-XXXXXX").string();
    std::string tmpl = dir;
    if (!mkdtemp(tmpl.data()))
        return 2;
    setenv("TESSALY_REGISTRY", (std::filesystem::path(tmpl) / "registry.reg").c_str(), 1);
    setenv("XDG_CONFIG_HOME", tmpl.c_str(), 1);
    const int steady = argc > 1 ? std::atoi(argv[1]) : 400;
    const int idle = argc > 2 ? std::atoi(argv[2]) : 40;
    const bool a = Report("strokes 0-40 ms apart", Gaps(steady, 0, 40, 83));
    const bool b = Report("strokes 300-900 ms apart", Gaps(idle, 300, 900, 84));
    std::error_code ec;
    std::filesystem::remove_all(tmpl, ec);
    return a && b ? 0 : 1;
}
