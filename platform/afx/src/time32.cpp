/*
 * Provides time functions with a 32-bit time value and conversions between FILETIME and
 * SYSTEMTIME. A FILETIME counts ticks of 100 ns from 1601-01-01. Conversions to and from
 * SYSTEMTIME use the calendar arithmetic here and no time zone; local times come from the C
 * library after RefreshZone. Values out of range are refused rather than cut to fit. _localtime32
 * and _gmtime32 return the same buffer of the calling thread.
 */
#include "afx/time32.h"

#include "afx/clock.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstdint>
#include <limits>
#include <string>

namespace {

constexpr std::int64_t kTicksPerSecond = 10000000;
constexpr std::int64_t kTicksPerDay = kTicksPerSecond * 86400;
// Days from 1601-01-01 to 1970-01-01.
constexpr std::int64_t kDays1601To1970 = 134774;
// Largest signed 64-bit value, so an accepted tick count can be cast to int64_t without changing
// sign.
constexpr std::uint64_t kMaxFileTime = 0x7FFFFFFFFFFFFFFFull;

bool FitsTime32(std::int64_t t) {
    return t >= std::numeric_limits<__time32_t>::min() && t <= std::numeric_limits<__time32_t>::max();
}

std::uint64_t ToU64(const FILETIME& ft) {
    // The high half is widened before the shift, as shifting a 32-bit value by 32 is undefined.
    return (static_cast<std::uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

void FromU64(std::uint64_t v, FILETIME& ft) {
    ft.dwLowDateTime = static_cast<DWORD>(v & 0xFFFFFFFFu);
    ft.dwHighDateTime = static_cast<DWORD>(v >> 32);
}

// Proleptic Gregorian calendar: days since 1970-01-01 from a date, and back.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // January and February count as part of the year before, which puts the leap day at the end of
    // the counted year.
    y -= m <= 2;
    // Rounds down for negative years too: y = -1 gives era -1 and yoe 399, keeping yoe within 0 to
    // 399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Days before the month, counted from March 1: March gives 2 / 5 = 0, April 155 / 5 = 31, May
    // 308 / 5 = 61. The -3 wraps in unsigned arithmetic and still gives the right month index.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 400 years have 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01. For
    // 1970-01-01: era 4, yoe 369, doy 306, doe 135080, and 584388 + 135080 - 719468 = 0.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes the leap days out before dividing by 365. The last day of an era, 146096, gives
    // (146096 - 100 + 4 - 1) / 365 = 399, not 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    // mp counts from March, so 10 and 11 are January and February; the next line moves these two
    // into the following calendar year.
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2);
}

bool IsLeap(unsigned y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// m must be 1 to 12, as it indexes the array. February has 29 days in 2000 but 28 in 1900.
unsigned DaysInMonth(unsigned y, unsigned m) {
    static const unsigned days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

// The next _localtime32 or _gmtime32 call on the same thread overwrites this, so callers must copy
// what they want to keep.
thread_local struct tm t_tm;

// Brings the run time's zone up to date: at once when TZ has changed, otherwise at most once a
// second (without TZ the run time would read the system's zone file on every call).
void RefreshZone() {
    thread_local bool t_primed = false;
    thread_local bool t_hadTz = false;
    thread_local std::string t_tz;
    thread_local std::chrono::steady_clock::time_point t_read;
    const char* tz = std::getenv("TZ");
    const auto now = std::chrono::steady_clock::now();
    if (t_primed && t_hadTz == (tz != nullptr) && (!tz || t_tz == tz) && now - t_read < std::chrono::seconds(1))
        return;
    // localtime_r is not required to look at TZ itself, so a changed zone could go unnoticed
    // without this call.
    tzset();
    t_primed = true;
    t_hadTz = tz != nullptr;
    t_tz = tz ? tz : "";
    t_read = now;
}

}  // namespace

__time32_t _time32(__time32_t* destTime) {
    const std::int64_t now = static_cast<std::int64_t>(AfxGetClock()->Now());
    // Seconds past 2147483647, reached on 2038-01-19 at 03:14:07 UTC, give -1 in both the return
    // value and *destTime.
    const __time32_t result = FitsTime32(now) ? static_cast<__time32_t>(now) : -1;
    if (destTime) *destTime = result;
    return result;
}

__time32_t _mktime32(struct tm* timeptr) {
    if (!timeptr) return -1;
    RefreshZone();
    // mktime normalizes its argument, for example January 32 to February 1. Working on a copy
    // leaves *timeptr unchanged when the call fails.
    struct tm copy = *timeptr;
    // -1 is also a valid time, one second before 1970 in UTC, so a cleared errno is needed to tell
    // it from an error.
    errno = 0;
    const time_t t = mktime(&copy);
    if (t == static_cast<time_t>(-1) && errno != 0) return -1;
    if (!FitsTime32(static_cast<std::int64_t>(t))) return -1;
    *timeptr = copy;
    return static_cast<__time32_t>(t);
}

struct tm* _localtime32(const __time32_t* sourceTime) {
    if (!sourceTime) return nullptr;
    RefreshZone();
    const time_t t = *sourceTime;
    return localtime_r(&t, &t_tm) ? &t_tm : nullptr;
}

struct tm* _gmtime32(const __time32_t* sourceTime) {
    if (!sourceTime) return nullptr;
    const time_t t = *sourceTime;
    return gmtime_r(&t, &t_tm) ? &t_tm : nullptr;
}

BOOL FileTimeToLocalFileTime(const FILETIME* lpFileTime, FILETIME* lpLocalFileTime) {
    if (!lpFileTime || !lpLocalFileTime) return FALSE;
    const std::uint64_t utc = ToU64(*lpFileTime);
    if (utc > kMaxFileTime) return FALSE;
    // Whole seconds are enough to look up the zone. The part below a second is kept, because the
    // offset is added to the full tick count later.
    const std::int64_t unixSeconds =
        static_cast<std::int64_t>(utc / kTicksPerSecond) - kDays1601To1970 * 86400;
    RefreshZone();
    const time_t t = static_cast<time_t>(unixSeconds);
    struct tm local;
    if (!localtime_r(&t, &local)) return FALSE;
    // The offset in force at the converted time, daylight saving included, not the one in force
    // now. One hour east is 3600 seconds, or 36000000000 ticks.
    const std::int64_t offsetTicks = static_cast<std::int64_t>(local.tm_gmtoff) * kTicksPerSecond;
    const std::int64_t utcTicks = static_cast<std::int64_t>(utc);
    // The local time must stay within 0 .. kMaxFileTime, checked before adding.
    if (offsetTicks > 0 ? utcTicks > static_cast<std::int64_t>(kMaxFileTime) - offsetTicks : utcTicks < -offsetTicks)
        return FALSE;
    // The input has been read completely by now, so both pointers may name the same FILETIME.
    FromU64(static_cast<std::uint64_t>(utcTicks + offsetTicks), *lpLocalFileTime);
    return TRUE;
}

BOOL FileTimeToSystemTime(const FILETIME* lpFileTime, SYSTEMTIME* lpSystemTime) {
    if (!lpFileTime || !lpSystemTime) return FALSE;
    const std::uint64_t v = ToU64(*lpFileTime);
    if (v > kMaxFileTime) return FALSE;
    const std::int64_t days = static_cast<std::int64_t>(v / kTicksPerDay);
    std::int64_t rest = static_cast<std::int64_t>(v % kTicksPerDay);
    std::int64_t year;
    unsigned month, day;
    CivilFromDays(days - kDays1601To1970, year, month, day);
    SYSTEMTIME st;
    st.wYear = static_cast<WORD>(year);
    st.wMonth = static_cast<WORD>(month);
    st.wDay = static_cast<WORD>(day);
    // Sunday is 0, so day 0 gives 1. For 1970-01-01, days is 134774 and 134775 % 7 = 4, a
    // Thursday.
    st.wDayOfWeek = static_cast<WORD>((days + 1) % 7);  // 1601-01-01 was a Monday
    st.wHour = static_cast<WORD>(rest / (kTicksPerSecond * 3600));
    rest %= kTicksPerSecond * 3600;
    st.wMinute = static_cast<WORD>(rest / (kTicksPerSecond * 60));
    rest %= kTicksPerSecond * 60;
    st.wSecond = static_cast<WORD>(rest / kTicksPerSecond);
    rest %= kTicksPerSecond;
    // A millisecond has 10000 ticks; the remainder is dropped, so a round trip can lose just under
    // one millisecond.
    st.wMilliseconds = static_cast<WORD>(rest / 10000);
    *lpSystemTime = st;
    return TRUE;
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* lpSystemTime, FILETIME* lpFileTime) {
    if (!lpSystemTime || !lpFileTime) return FALSE;
    const SYSTEMTIME& st = *lpSystemTime;
    // The month is tested before DaysInMonth uses it as an index. 30827 is the last full year
    // whose ticks stay within kMaxFileTime. wDayOfWeek is not examined.
    if (st.wYear < 1601 || st.wYear > 30827 || st.wMonth < 1 || st.wMonth > 12 || st.wDay < 1 ||
        st.wDay > DaysInMonth(st.wYear, st.wMonth) || st.wHour > 23 || st.wMinute > 59 || st.wSecond > 59 ||
        st.wMilliseconds > 999)
        return FALSE;
    const std::int64_t days = DaysFromCivil(st.wYear, st.wMonth, st.wDay) + kDays1601To1970;
    // The time of day is at most 86399 seconds, which fits an int, and kTicksPerSecond then widens
    // the product to 64 bits.
    const std::int64_t ticks = days * kTicksPerDay +
                               (st.wHour * 3600 + st.wMinute * 60 + st.wSecond) * kTicksPerSecond +
                               static_cast<std::int64_t>(st.wMilliseconds) * 10000;
    FromU64(static_cast<std::uint64_t>(ticks), *lpFileTime);
    return TRUE;
}
