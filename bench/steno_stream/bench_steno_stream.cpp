// Feeds 100,000 strokes through a scripted live source, one every few tens of microseconds, to a
// program that waits for strokes and takes them with GetStroke, and reports the time from a
// stroke's arrival at the driver to GetStroke handing it over (median, 99th percentile, worst)
// beside a floor: the same strokes handed from one thread to another through a bare mutex and
// condition variable. Then it leaves the source open and idle for a few seconds while the program
// polls, and reports the CPU the process spends per second beside the same wait with no source.
#include "ScriptedStenoStream.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Figures {
    double median, p99, worst;  // microseconds
};

Figures Summarise(std::vector<double> us)
{
    std::sort(us.begin(), us.end());
    return {us[us.size() / 2], us[us.size() * 99 / 100], us.back()};
}

void Pace()
{
    std::this_thread::sleep_for(std::chrono::microseconds(20));
}

Figures ThroughSource(int n)
{
    CScriptedStenoStream source(2, 300);
    source.Live();
    if (source.Open() != StenoStreamReady) {
        std::fprintf(stderr, "the scripted source did not open\n");
        std::exit(1);
    }
    std::vector<Clock::time_point> arrival(static_cast<size_t>(n) + 1);
    std::vector<double> latency;
    latency.reserve(static_cast<size_t>(n));
    std::thread program([&] {
        CStroke stroke;
        while (static_cast<int>(latency.size()) < n) {
            source.WaitForStroke(1000);
            while (source.GetStroke(stroke) == StenoStreamReady) {
                const auto now = Clock::now();
                latency.push_back(std::chrono::duration<double, std::micro>(now - arrival[stroke.GetUINT()]).count());
            }
        }
    });
    for (int i = 1; i <= n; ++i) {
        CStroke stroke;
        stroke.SetUINT(static_cast<UINT>(i));
        arrival[static_cast<size_t>(i)] = Clock::now();
        source.Feed(stroke);
        Pace();
    }
    program.join();
    source.Close();
    return Summarise(latency);
}

Figures Floor(int n)
{
    std::mutex mutex;
    std::condition_variable cv;
    std::deque<int> queue;
    std::vector<Clock::time_point> arrival(static_cast<size_t>(n) + 1);
    std::vector<double> latency;
    latency.reserve(static_cast<size_t>(n));
    std::thread program([&] {
        while (static_cast<int>(latency.size()) < n) {
            std::unique_lock<std::mutex> lock(mutex);
            cv.wait_for(lock, std::chrono::seconds(1), [&] { return !queue.empty(); });
            while (!queue.empty()) {
                const int i = queue.front();
                queue.pop_front();
                latency.push_back(std::chrono::duration<double, std::micro>(Clock::now() - arrival[static_cast<size_t>(i)]).count());
            }
        }
    });
    for (int i = 1; i <= n; ++i) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            arrival[static_cast<size_t>(i)] = Clock::now();
            queue.push_back(i);
        }
        cv.notify_one();
        Pace();
    }
    program.join();
    return Summarise(latency);
}

double CpuMs()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000.0 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000.0;
}

// CPU milliseconds per second of a program that polls every 250 ms (as the trainer's timer does)
// for the given time, with the source idle and open, or with no source at all.
double IdleCpu(bool withSource, int seconds)
{
    CScriptedStenoStream source(2, 300);
    source.Live();
    if (withSource && source.Open() != StenoStreamReady)
        std::exit(1);
    const double before = CpuMs();
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    CStroke stroke;
    while (Clock::now() < end) {
        if (withSource) {
            source.WaitForStroke(250);
            while (source.GetStroke(stroke) == StenoStreamReady) {
            }
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
    }
    const double used = CpuMs() - before;
    source.Close();
    return used / seconds;
}

}  // namespace

int main(int argc, char** argv)
{
    const int n = argc > 1 ? std::max(1000, std::atoi(argv[1])) : 100000;
    const int idleSeconds = 4;

    const Figures floor = Floor(n);
    const Figures source = ThroughSource(n);
    std::printf("%d strokes, arrival to GetStroke (microseconds):\n", n);
    std::printf("  source: median %.1f  p99 %.1f  worst %.1f\n", source.median, source.p99, source.worst);
    std::printf("  floor (bare mutex and condition variable): median %.1f  p99 %.1f  worst %.1f\n", floor.median,
                floor.p99, floor.worst);
    std::printf("  ratio median %.2f  worst %.2f\n", source.median / floor.median, source.worst / floor.worst);

    const double idleFloor = IdleCpu(false, idleSeconds);
    const double idle = IdleCpu(true, idleSeconds);
    std::printf("idle for %d s, program polling every 250 ms (CPU ms per second):\n", idleSeconds);
    std::printf("  open idle source: %.3f  floor (no source): %.3f  difference %.3f\n", idle, idleFloor,
                idle - idleFloor);
    return 0;
}
