/*
 * Checks the 32-bit time classes: CTimeSpan32 as a signed number of seconds, and CTime32 as
 * seconds since 1970 with conversions to and from local time, SYSTEMTIME, FILETIME and text. Tests
 * that depend on local time hold a ZoneScope for a fixed zone, so their results do not depend on
 * the machine's own setting. The resource and clock tests likewise put a string loader and a
 * manual clock in place for their duration.
 */
#include "time/Time32.h"

#include <gtest/gtest.h>

#include "tess_test.h"

#include <string>

namespace {

using tesstest::ZoneScope;

// POSIX zone rules, in which a positive offset lies west of Greenwich. New York is five hours
// behind UTC with daylight time from the second Sunday in March to the first Sunday in November;
// Berlin is one hour ahead, with changes on the last Sundays of March and October.
constexpr const char* kNewYork = "EST5EDT,M3.2.0,M11.1.0";
constexpr const char* kBerlin = "CET-1CEST,M3.5.0,M10.5.0/3";
constexpr LONG kJuly1NoonUtc = 1719835200;  // 2024-07-01 12:00:00 UTC, a Monday

TEST(CTimeSpan32, PartsTruncateTowardZero) {
    struct Case {
        CTimeSpan32 span;
        LONG total, days, hours, minutes, seconds, totalHours, totalMinutes;
    };
    // Each part is the remainder after the larger ones and keeps the sign of the span: -90 seconds
    // is -1 minute and -30 seconds, not -2 minutes and 30. The total hours and minutes are cut
    // toward zero in the same way.
    const Case cases[] = {
        {CTimeSpan32(1, 2, 3, 4), 93784, 1, 2, 3, 4, 26, 1563},
        {CTimeSpan32(-1, -2, -3, -4), -93784, -1, -2, -3, -4, -26, -1563},
        {CTimeSpan32(-90), -90, 0, 0, -1, -30, 0, -1},
        {CTimeSpan32(0, 25, 0, 0), 90000, 1, 1, 0, 0, 25, 1500},
        {CTimeSpan32(0, 0, 0, 59), 59, 0, 0, 0, 59, 0, 0},
        {CTimeSpan32(), 0, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.total);
        EXPECT_EQ(c.span.GetTotalSeconds(), c.total);
        EXPECT_EQ(c.span.GetTime(), c.total);
        EXPECT_EQ(static_cast<LONG>(c.span), c.total);
        EXPECT_EQ(c.span.GetDays(), c.days);
        EXPECT_EQ(c.span.GetHours(), c.hours);
        EXPECT_EQ(c.span.GetMinutes(), c.minutes);
        EXPECT_EQ(c.span.GetSeconds(), c.seconds);
        EXPECT_EQ(c.span.GetTotalHours(), c.totalHours);
        EXPECT_EQ(c.span.GetTotalMinutes(), c.totalMinutes);
    }
}

TEST(CTimeSpan32, ArithmeticAndComparison) {
    CTimeSpan32 a(100), b(-30);
    EXPECT_EQ((a + b).GetTotalSeconds(), 70);
    EXPECT_EQ((b - a).GetTotalSeconds(), -130);
    a += b;
    EXPECT_EQ(a.GetTotalSeconds(), 70);
    a -= CTimeSpan32(80);
    EXPECT_EQ(a.GetTotalSeconds(), -10);
    EXPECT_TRUE(b < a);
    EXPECT_TRUE(a > b && a >= b && b <= a && a != b);
    EXPECT_TRUE(CTimeSpan32(0, 0, 1, 0) == CTimeSpan32(60));
    // The conversion gives a reference to the stored value, so writing through it changes the span
    // itself.
    LONG& raw = a;
    raw = 5;
    EXPECT_EQ(a.GetTimeSpan(), 5);
}

TEST(CTime32, ArithmeticComparesSigned) {
    CTime32 t(1000);
    EXPECT_EQ((t + 5).GetTime(), 1005);
    EXPECT_EQ((t - CTimeSpan32(1, 0, 0, 0)).GetTime(), 1000 - 86400);
    // The difference of two times is a span and may be negative: 400 - 1000 gives -600.
    EXPECT_EQ((CTime32(400) - t).GetTotalSeconds(), -600);
    t += CTimeSpan32(10);
    t -= 20;
    EXPECT_EQ(t.GetTime(), 990);
    // Would fail if the values were compared as unsigned, since -5 would then be a very large
    // number.
    EXPECT_TRUE(CTime32(-5) < CTime32(5));
    EXPECT_TRUE(CTime32(-5) < 0);
    EXPECT_TRUE(t == 990 && t != 991 && t >= 990 && t <= 990 && t > 989 && t < 991);
    LONG& raw = t;
    raw = 7;
    EXPECT_EQ(t.GetTime(), 7);
    t = 12;
    EXPECT_EQ(t.GetTime(), 12);
}

TEST(CTime32, LocalTimeConstructorsPassTheDaylightFlagOn) {
    ZoneScope zone(kNewYork);
    // Eight in the morning is daylight time in July, four hours behind UTC, so this is noon UTC.
    // Leaving the flag out gives the same result as passing 1 here.
    EXPECT_EQ(CTime32(2024, 7, 1, 8, 0, 0).GetTime(), kJuly1NoonUtc);
    EXPECT_EQ(CTime32(2024, 7, 1, 8, 0, 0, 1).GetTime(), kJuly1NoonUtc);
    EXPECT_EQ(CTime32(2024, 7, 1, 8, 0, 0, 0).GetTime(), kJuly1NoonUtc + 3600);  // read as standard time
    EXPECT_EQ(CTime32(2024, 1, 15, 7, 0, 0).GetTime(), 1705320000);
    // The year 2040 is past the range of a signed 32-bit count, which ends in January 2038, and
    // gives -1.
    EXPECT_EQ(CTime32(2040, 1, 1, 0, 0, 0).GetTime(), -1);

    const SYSTEMTIME st{2024, 7, 3 /* ignored */, 1, 8, 0, 0, 999 /* ignored */};
    EXPECT_EQ(CTime32(st).GetTime(), kJuly1NoonUtc);
    // A year before 1900 gives 0, not -1.
    const SYSTEMTIME old{1899, 12, 0, 31, 23, 59, 59, 0};
    EXPECT_EQ(CTime32(old).GetTime(), 0);

    const FILETIME utcNoon{0x32ED2000u, 0x01DACBAEu};  // 2024-07-01 12:00 UTC
    EXPECT_EQ(CTime32(utcNoon).GetTime(), kJuly1NoonUtc);
    // With the top bit set the file time is negative as a signed 64-bit number, and the result is
    // 0.
    const FILETIME invalid{0, 0x80000000u};
    EXPECT_EQ(CTime32(invalid).GetTime(), 0);
}

TEST(CTime32, LocalFieldsAndSystemTime) {
    ZoneScope zone(kNewYork);
    const CTime32 t(kJuly1NoonUtc);
    EXPECT_EQ(t.GetYear(), 2024);
    EXPECT_EQ(t.GetMonth(), 7);
    EXPECT_EQ(t.GetDay(), 1);
    EXPECT_EQ(t.GetHour(), 8);
    EXPECT_EQ(t.GetMinute(), 0);
    EXPECT_EQ(t.GetSecond(), 0);
    // GetDayOfWeek counts from 1 for Sunday, but wDayOfWeek in SYSTEMTIME counts from 0, so the
    // same Monday is 2 here and 1 below.
    EXPECT_EQ(t.GetDayOfWeek(), 2);  // Monday
    EXPECT_EQ(t.GetGmtTm()->tm_hour, 12);
    EXPECT_EQ(t.GetLocalTm()->tm_hour, 8);

    SYSTEMTIME st{};
    ASSERT_TRUE(t.GetAsSystemTime(st));
    EXPECT_EQ(st.wYear, 2024);
    EXPECT_EQ(st.wMonth, 7);
    EXPECT_EQ(st.wDayOfWeek, 1);
    EXPECT_EQ(st.wDay, 1);
    EXPECT_EQ(st.wHour, 8);
    EXPECT_EQ(st.wMilliseconds, 0);

    // The file time holds the local wall time, 2024-07-01 08:00, unconverted.
    FILETIME ft{};
    ASSERT_TRUE(t.GetAsFileTime(ft));
    // This value is 144,000,000,000 units of 100 ns below the utcNoon constant used above, exactly
    // the four hours between New York daylight time and UTC.
    EXPECT_EQ(ft.dwHighDateTime, 0x01DACB8Cu);
    EXPECT_EQ(ft.dwLowDateTime, 0xABDB8000u);
}

TEST(CTime32, FormatInPinnedZones) {
    {
        ZoneScope zone(kNewYork);
        // Time 0 is five hours earlier on the New York clock, so even the date falls in the
        // previous year.
        EXPECT_EQ(CTime32(0).Format("%Y-%m-%d %H:%M:%S"), "1969-12-31 19:00:00");
        EXPECT_EQ(CTime32(kJuly1NoonUtc).Format("%H:%M:%S %a"), "08:00:00 Mon");
        EXPECT_EQ(CTime32(kJuly1NoonUtc).FormatGmt("%H:%M:%S"), "12:00:00");
    }
    {
        ZoneScope zone(kBerlin);
        EXPECT_EQ(CTime32(0).Format("%d %B %Y %H:%M"), "01 January 1970 01:00");
        EXPECT_EQ(CTime32(kJuly1NoonUtc).Format("%H:%M %Z"), "14:00 CEST");
    }
}

TEST(CTime32, FormatGivesEmptyTextWhenTheResultDoesNotFit) {
    const CTime32 t(kJuly1NoonUtc);
    // The result may hold 127 characters; one more gives empty text, not a shortened one.
    const std::string fits(127, 'x');
    const std::string tooLong(128, 'x');
    EXPECT_EQ(t.Format(fits.c_str()).GetLength(), 127);
    EXPECT_EQ(t.Format(tooLong.c_str()), "");
    // The limit applies to the expanded result: this format has only 126 characters, but the date
    // grows to eight and brings the total to 128.
    EXPECT_EQ(t.Format(std::string(120, 'x').append("%Y%m%d").c_str()), "");
    EXPECT_EQ(t.Format(static_cast<const char*>(nullptr)), "");
    EXPECT_EQ(t.FormatGmt(tooLong.c_str()), "");
}

// Stands in for the string resources: it knows one id and reports any other as not found, which
// makes Format return empty text.
BOOL TestFormats(UINT id, CString& text) {
    if (id != 7001) return FALSE;
    text = "%Y/%m/%d";
    return TRUE;
}

TEST(CTime32, FormatFromAStringResource) {
    AfxSetStringLoader(&TestFormats);
    const CTime32 t(kJuly1NoonUtc);
    EXPECT_EQ(t.Format(UINT{7001}), "2024/07/01");
    EXPECT_EQ(t.FormatGmt(UINT{7001}), "2024/07/01");
    EXPECT_EQ(t.Format(UINT{7002}), "");
    // The loader is set for the whole process, so it has to be taken out again before other tests
    // run.
    AfxSetStringLoader(nullptr);
}

TEST(CTime32, TickCountIsTheWallClockInSeconds) {
    CManualClock clock(1234567890);
    CClockScope scope(&clock);
    EXPECT_EQ(CTime32::GetTickCount().GetTime(), 1234567890);
    // Advance counts in milliseconds. The 2500 add only two seconds, because the half second is
    // cut off.
    clock.Advance(2500);
    EXPECT_EQ(CTime32::GetTickCount().GetTime(), 1234567892);
}

}  // namespace
