#pragma once
// The 32-bit C run-time time functions and the Windows file-time and system-time conversions.
// Seconds values are signed 32-bit counts since 1970-01-01 00:00 UTC; every value of that
// range converts (times before 1970 included). Broken-down times use the standard struct tm,
// formatted with the standard strftime.
#include "afx/wintypes.h"

#include <ctime>

// 100-nanosecond intervals since 1601-01-01 00:00 (UTC, or local time where a function says so).
struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};
using PFILETIME = FILETIME*;
using LPFILETIME = FILETIME*;

struct SYSTEMTIME {
    WORD wYear;
    WORD wMonth;      // 1-12
    WORD wDayOfWeek;  // 0 = Sunday
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};
using PSYSTEMTIME = SYSTEMTIME*;
using LPSYSTEMTIME = SYSTEMTIME*;

// Current wall-clock time from AfxGetClock()->Now(), also stored in *destTime when it is not
// null; -1 when the time does not fit in 32 bits.
__time32_t _time32(__time32_t* destTime);
// Local broken-down time to seconds. tm_isdst > 0 means daylight time, 0 standard time, < 0
// lets the run time decide. Out-of-range fields are normalised and *timeptr is updated (with
// tm_wday and tm_yday) on success; -1 when the time cannot be represented in 32 bits.
__time32_t _mktime32(struct tm* timeptr);
// Broken-down local or UTC time in a buffer of the calling thread, valid until that thread's
// next call of either function; nullptr when the argument is null.
struct tm* _localtime32(const __time32_t* sourceTime);
struct tm* _gmtime32(const __time32_t* sourceTime);

// UTC file time to local file time, with the time zone offset in force at that moment.
BOOL FileTimeToLocalFileTime(const FILETIME* lpFileTime, FILETIME* lpLocalFileTime);
// FALSE for values of 0x8000000000000000 and above.
BOOL FileTimeToSystemTime(const FILETIME* lpFileTime, SYSTEMTIME* lpSystemTime);
// FALSE when a field is out of range (years 1601-30827); wDayOfWeek is ignored.
BOOL SystemTimeToFileTime(const SYSTEMTIME* lpSystemTime, FILETIME* lpFileTime);
