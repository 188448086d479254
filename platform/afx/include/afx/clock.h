#pragma once
// Injectable clocks: milliseconds since start for elapsed times, wall time for time stamps.
#include "afx/wintypes.h"

#include <atomic>

class IClock {
public:
    virtual ~IClock() = default;
    // Milliseconds since an arbitrary start, wrapping at 2^32 as GetTickCount does.
    virtual DWORD TickMs() = 0;
    // Wall time in seconds since 1970-01-01 UTC.
    virtual __time64_t Now() = 0;
};

// The installed clock (the system clock unless a test installs another). The caller keeps ownership.
IClock* AfxGetClock();
void AfxSetClock(IClock* pClock);
inline DWORD GetTickCount() { return AfxGetClock()->TickMs(); }

// Test clock: time stands still until the test moves it.
class CManualClock : public IClock {
public:
    explicit CManualClock(__time64_t now = 1000000000, DWORD tick = 0) : m_now(now), m_tick(tick) {}
    DWORD TickMs() override { return m_tick.load(); }
    __time64_t Now() override { return m_now.load(); }
    void SetNow(__time64_t now) { m_now = now; }
    void SetTick(DWORD tick) { m_tick = tick; }
    // Moves both clocks on by ms milliseconds (wall time by whole seconds as they accrue).
    void Advance(DWORD ms);

private:
    std::atomic<__time64_t> m_now;
    std::atomic<DWORD> m_tick;
    std::atomic<DWORD> m_msRemainder{0};
};

class CClockScope {
public:
    explicit CClockScope(IClock* pClock) : m_prev(AfxGetClock()) { AfxSetClock(pClock); }
    ~CClockScope() { AfxSetClock(m_prev); }
    CClockScope(const CClockScope&) = delete;
    CClockScope& operator=(const CClockScope&) = delete;

private:
    IClock* m_prev;
};
