/*
 * Checks the 32-bit time calls and the conversions between FILETIME, SYSTEMTIME and local time
 * against known moments. Where the current time or the zone matters, a manual clock or a ZoneScope
 * supplies it, so the results do not depend on the machine's settings. FILETIME counts
 * 100-nanosecond ticks from the start of 1601, split into two 32-bit halves. Many cases sit on
 * either side of a limit, to show that a value that does not fit is refused and not wrapped.
 */
#include "afx.h"
#include "afx/time32.h"

#include <gtest/gtest.h>

#include "tess_test.h"

namespace {

using tesstest::ZoneScope;

// A POSIX zone rule: five hours behind UTC, with daylight time from the second Sunday in March to
// the first Sunday in November.
constexpr const char* kNewYork = "EST5EDT,M3.2.0,M11.1.0";

// Takes the high half first, so that a call reads like one 64-bit hex number; the struct itself
// stores the low half first.
FILETIME MakeFileTime(DWORD high, DWORD low) { return FILETIME{low, high}; }

TEST(Time32, TimeComesFromTheInstalledClock) {
    CManualClock clock(1700000000);
    CClockScope scope(&clock);
    __time32_t out = 0;
    EXPECT_EQ(_time32(&out), 1700000000);
    EXPECT_EQ(out, 1700000000);
    EXPECT_EQ(_time32(nullptr), 1700000000);

    clock.SetNow(0x80000000LL);  // 2038-01-19 03:14:08, one past the 32-bit range
    // The failure shows both in the result and through the pointer, so the earlier 1700000000 does
    // not linger in out.
    EXPECT_EQ(_time32(&out), -1);
    EXPECT_EQ(out, -1);
}

TEST(Time32, BrokenDownUtcAndLocalTimes) {
    ZoneScope zone(kNewYork);
    const __time32_t t = 1700000000;  // 2023-11-14 22:13:20 UTC, a Tuesday
    const struct tm* g = _gmtime32(&t);
    ASSERT_NE(g, nullptr);
    // tm_year counts from 1900 and tm_mon from 0, so 123 and 10 mean November 2023.
    EXPECT_EQ(g->tm_year, 123);
    EXPECT_EQ(g->tm_mon, 10);
    EXPECT_EQ(g->tm_mday, 14);
    EXPECT_EQ(g->tm_hour, 22);
    EXPECT_EQ(g->tm_min, 13);
    EXPECT_EQ(g->tm_sec, 20);
    EXPECT_EQ(g->tm_wday, 2);

    // The checks on g come before this call because functions of this family may reuse one result
    // buffer. 22:13 UTC less five hours is 17:13, and mid-November is already standard time.
    const struct tm* l = _localtime32(&t);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->tm_hour, 17);
    EXPECT_EQ(l->tm_isdst, 0);

    // One day before the epoch, so 31 December 1969: negative times are valid input.
    const __time32_t before1970 = -86400;
    const struct tm* old = _gmtime32(&before1970);
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->tm_year, 69);
    EXPECT_EQ(old->tm_mday, 31);
    EXPECT_EQ(_localtime32(nullptr), nullptr);
}

TEST(Time32, MktimeNormalisesAndRefusesWhatDoesNotFit) {
    ZoneScope zone(kNewYork);
    struct tm t {};
    t.tm_year = 124;
    t.tm_mon = 12;  // month 13 of 2024 is January 2025
    t.tm_mday = 1;
    t.tm_hour = 10;
    // -1 leaves it to the call to work out whether daylight time applies. Here it does not, so
    // 10:00 plus five hours gives 15:00 UTC.
    t.tm_isdst = -1;
    EXPECT_EQ(_mktime32(&t), 1735743600);  // 2025-01-01 15:00 UTC
    EXPECT_EQ(t.tm_year, 125);
    EXPECT_EQ(t.tm_mon, 0);
    EXPECT_EQ(t.tm_wday, 3);

    struct tm summer {};
    summer.tm_year = 124;
    summer.tm_mon = 6;
    summer.tm_mday = 1;
    summer.tm_hour = 8;
    summer.tm_isdst = -1;
    // Daylight time is four hours behind UTC, so 08:00 becomes 12:00, and the flag is written back
    // as 1.
    EXPECT_EQ(_mktime32(&summer), 1719835200);  // 2024-07-01 12:00 UTC
    EXPECT_EQ(summer.tm_isdst, 1);

    struct tm late {};
    late.tm_year = 140;  // 2040
    late.tm_mday = 1;
    late.tm_isdst = -1;
    // January 2040 lies past the last 32-bit second, which falls in January 2038.
    EXPECT_EQ(_mktime32(&late), -1);
    EXPECT_EQ(_mktime32(nullptr), -1);
}

TEST(Time32, FileTimeAndSystemTimeConvertBothWays) {
    struct Case {
        FILETIME ft;
        SYSTEMTIME st;
    };
    // The third SYSTEMTIME field is the day of the week, with Sunday as 0, and the day of the
    // month follows it: {1970, 1, 4, 1} is Thursday, 1 January.
    const Case cases[] = {
        {MakeFileTime(0, 0), {1601, 1, 1, 1, 0, 0, 0, 0}},                      // a Monday
        {MakeFileTime(0x019DB1DE, 0xD53E8000), {1970, 1, 4, 1, 0, 0, 0, 0}},    // a Thursday
        {MakeFileTime(0x01DA6B0B, 0xB3E67C50), {2024, 2, 4, 29, 12, 34, 56, 789}},
    };
    for (const Case& c : cases) {
        SYSTEMTIME st{};
        ASSERT_TRUE(FileTimeToSystemTime(&c.ft, &st));
        EXPECT_EQ(st.wYear, c.st.wYear);
        EXPECT_EQ(st.wMonth, c.st.wMonth);
        EXPECT_EQ(st.wDayOfWeek, c.st.wDayOfWeek);
        EXPECT_EQ(st.wDay, c.st.wDay);
        EXPECT_EQ(st.wHour, c.st.wHour);
        EXPECT_EQ(st.wMinute, c.st.wMinute);
        EXPECT_EQ(st.wSecond, c.st.wSecond);
        EXPECT_EQ(st.wMilliseconds, c.st.wMilliseconds);
    }
    // 2024-02-29 12:34:56.789: the milliseconds survive the trip back.
    SYSTEMTIME st{2024, 2, 6 /* ignored */, 29, 12, 34, 56, 789};
    FILETIME ft{};
    ASSERT_TRUE(SystemTimeToFileTime(&st, &ft));
    EXPECT_EQ(ft.dwHighDateTime, 0x01DA6B0Bu);
    EXPECT_EQ(ft.dwLowDateTime, 0xB3E67C50u);

    // One more than the largest signed 64-bit tick count.
    const FILETIME tooLarge = MakeFileTime(0x80000000u, 0);
    EXPECT_FALSE(FileTimeToSystemTime(&tooLarge, &st));
}

TEST(Time32, SystemTimeOutOfRangeIsRefused) {
    // Each entry breaks a single limit, so no other field can account for the refusal. Second 60
    // is among them: leap seconds are not accepted.
    const SYSTEMTIME bad[] = {
        {1600, 12, 0, 31, 0, 0, 0, 0}, {2023, 2, 0, 29, 0, 0, 0, 0}, {2024, 13, 0, 1, 0, 0, 0, 0},
        {2024, 0, 0, 1, 0, 0, 0, 0},   {2024, 4, 0, 31, 0, 0, 0, 0}, {2024, 1, 0, 0, 0, 0, 0, 0},
        {2024, 1, 0, 1, 24, 0, 0, 0},  {2024, 1, 0, 1, 0, 60, 0, 0}, {2024, 1, 0, 1, 0, 0, 60, 0},
        {2024, 1, 0, 1, 0, 0, 0, 1000}, {30828, 1, 0, 1, 0, 0, 0, 0},
    };
    for (const SYSTEMTIME& st : bad) {
        FILETIME ft{1, 2};
        EXPECT_FALSE(SystemTimeToFileTime(&st, &ft)) << st.wYear << "-" << st.wMonth << "-" << st.wDay;
    }
    // 2000 is a leap year because it divides by 400, and the time fields hold their largest
    // values.
    const SYSTEMTIME leap{2000, 2, 0, 29, 23, 59, 59, 999};
    FILETIME ft;
    EXPECT_TRUE(SystemTimeToFileTime(&leap, &ft));
}

TEST(Time32, LocalFileTimeUsesTheOffsetOfThatMoment) {
    ZoneScope zone(kNewYork);
    const FILETIME winter = MakeFileTime(0x01DA47AA, 0x5D872000);  // 2024-01-15 12:00 UTC
    const FILETIME summer = MakeFileTime(0x01DACBAE, 0x32ED2000);  // 2024-07-01 12:00 UTC
    FILETIME local;
    SYSTEMTIME st;
    // Noon UTC becomes 7:00 in January and 8:00 in July: the offset follows the date being
    // converted, not the date on which the test runs.
    ASSERT_TRUE(FileTimeToLocalFileTime(&winter, &local));
    ASSERT_TRUE(FileTimeToSystemTime(&local, &st));
    EXPECT_EQ(st.wHour, 7);
    ASSERT_TRUE(FileTimeToLocalFileTime(&summer, &local));
    ASSERT_TRUE(FileTimeToSystemTime(&local, &st));
    EXPECT_EQ(st.wHour, 8);

    // West of Greenwich the first moments of 1601 have no local file time.
    const FILETIME first = MakeFileTime(0, 0);
    EXPECT_FALSE(FileTimeToLocalFileTime(&first, &local));
}

// East of Greenwich the last file times have no local file time; the sum is never formed.
TEST(Time32, LocalFileTimePastTheLastIsRefused) {
    ZoneScope zone("CET-1");  // one hour east, no daylight time
    FILETIME local{1, 2};
    // An hour is 36,000,000,000 ticks, or 0x861C46800. Taken from 0x7FFFFFFFFFFFFFFF it leaves
    // 0x7FFFFFF79E3B97FF, the latest time that can still move an hour east; it lands exactly on
    // the last tick, and one tick more is refused.
    const FILETIME last = MakeFileTime(0x7FFFFFFF, 0xFFFFFFFF);
    EXPECT_FALSE(FileTimeToLocalFileTime(&last, &local));
    const FILETIME oneTickTooLate = MakeFileTime(0x7FFFFFF7, 0x9E3B9800);  // last - 1 h + 1 tick
    EXPECT_FALSE(FileTimeToLocalFileTime(&oneTickTooLate, &local));
    const FILETIME hourBeforeLast = MakeFileTime(0x7FFFFFF7, 0x9E3B97FF);  // last - 1 h
    ASSERT_TRUE(FileTimeToLocalFileTime(&hourBeforeLast, &local));
    EXPECT_EQ(local.dwHighDateTime, 0x7FFFFFFFu);
    EXPECT_EQ(local.dwLowDateTime, 0xFFFFFFFFu);
}

}  // namespace
