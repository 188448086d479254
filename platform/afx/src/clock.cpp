#include "afx/clock.h"

#include <chrono>
#include <ctime>

namespace {
class CSystemClock : public IClock {
public:
    DWORD TickMs() override {
        using namespace std::chrono;
        return static_cast<DWORD>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    }
    // Whole seconds only, so the coarse clock (a few milliseconds behind, no system call) serves:
    // every character of a document read or typed takes a time stamp.
    __time64_t Now() override {
        timespec ts{};
        if (clock_gettime(CLOCK_REALTIME_COARSE, &ts) == 0) return static_cast<__time64_t>(ts.tv_sec);
        using namespace std::chrono;
        return static_cast<__time64_t>(duration_cast<seconds>(system_clock::now().time_since_epoch()).count());
    }
};

CSystemClock g_system;
std::atomic<IClock*> g_clock{&g_system};
}  // namespace

IClock* AfxGetClock() { return g_clock.load(); }
void AfxSetClock(IClock* pClock) { g_clock.store(pClock ? pClock : &g_system); }

void CManualClock::Advance(DWORD ms) {
    m_tick += ms;
    const DWORD total = m_msRemainder + ms;
    m_now += total / 1000;
    m_msRemainder = total % 1000;
}
