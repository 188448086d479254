#pragma once
// Time stamps and time differences as one signed 32-bit count of seconds, so that every stored
// record has a 4-byte time field. A CTime32 counts seconds since 1970-01-01 00:00 UTC and is
// shown in local time.
#include "afx.h"
#include "afx/time32.h"

#include <ctime>

class CTimeSpan32 {
public:
    CTimeSpan32() = default;
    CTimeSpan32(LONG seconds) : m_span(seconds) {}  // NOLINT: implicit by design
    CTimeSpan32(LONG days, int hours, int minutes, int seconds)
        : m_span(static_cast<LONG>(static_cast<long long>(days) * 86400 + static_cast<long long>(hours) * 3600 +
                                    static_cast<long long>(minutes) * 60 + seconds)) {}
    CTimeSpan32(const CTimeSpan32&) = default;
    CTimeSpan32(CTimeSpan32&&) = default;
    CTimeSpan32& operator=(const CTimeSpan32&) = default;
    CTimeSpan32& operator=(CTimeSpan32&&) = default;

    LONG GetTime() const { return m_span; }
    LONG GetTimeSpan() const { return m_span; }
    LONG GetTotalSeconds() const { return m_span; }
    operator LONG() const { return m_span; }
    operator LONG&() { return m_span; }

    // Parts truncate toward zero: a negative span has negative parts.
    LONG GetDays() const { return m_span / 86400; }
    LONG GetTotalHours() const { return m_span / 3600; }
    LONG GetTotalMinutes() const { return m_span / 60; }
    LONG GetHours() const { return GetTotalHours() - GetDays() * 24; }
    LONG GetMinutes() const { return GetTotalMinutes() - GetTotalHours() * 60; }
    LONG GetSeconds() const { return m_span - GetTotalMinutes() * 60; }

    bool operator==(const CTimeSpan32& o) const { return m_span == o.m_span; }
    bool operator!=(const CTimeSpan32& o) const { return m_span != o.m_span; }
    bool operator<(const CTimeSpan32& o) const { return m_span < o.m_span; }
    bool operator<=(const CTimeSpan32& o) const { return m_span <= o.m_span; }
    bool operator>(const CTimeSpan32& o) const { return m_span > o.m_span; }
    bool operator>=(const CTimeSpan32& o) const { return m_span >= o.m_span; }
    CTimeSpan32 operator+(const CTimeSpan32& o) const { return CTimeSpan32(Wrap(m_span, o.m_span, 1)); }
    CTimeSpan32 operator-(const CTimeSpan32& o) const { return CTimeSpan32(Wrap(m_span, o.m_span, -1)); }
    CTimeSpan32& operator+=(const CTimeSpan32& o) { m_span = Wrap(m_span, o.m_span, 1); return *this; }
    CTimeSpan32& operator-=(const CTimeSpan32& o) { m_span = Wrap(m_span, o.m_span, -1); return *this; }

    // 32-bit two's-complement sum a + sign * b.
    static LONG Wrap(LONG a, LONG b, int sign) {
        const DWORD ua = static_cast<DWORD>(a), ub = static_cast<DWORD>(b);
        return static_cast<LONG>(sign > 0 ? ua + ub : ua - ub);
    }

private:
    LONG m_span = 0;
};

class CTime32 {
public:
    CTime32() = default;
    CTime32(LONG time) : m_time(time) {}  // NOLINT: implicit by design
    // Local time; month 1-12. nDST > 0 daylight time, 0 standard time, < 0 decided by the run
    // time. -1 when the time cannot be represented.
    CTime32(unsigned long nYear, unsigned long nMonth, unsigned long nDay, unsigned long nHour,
            unsigned long nMin, unsigned long nSec, int nDST = -1);
    // Local time; 0 when wYear is before 1900.
    CTime32(const SYSTEMTIME& st, int nDST = -1);
    // UTC file time, shown as local time; 0 when it cannot be converted.
    CTime32(const FILETIME& ft, int nDST = -1);
    CTime32(const CTime32&) = default;
    CTime32& operator=(const CTime32&) = default;
    CTime32& operator=(LONG time) { m_time = time; return *this; }
    ~CTime32() = default;

    LONG GetTime() const { return m_time; }
    operator LONG&() { return m_time; }
    operator LONG() const { return m_time; }

    bool operator==(const CTime32& o) const { return m_time == o.m_time; }
    bool operator!=(const CTime32& o) const { return m_time != o.m_time; }
    bool operator<(const CTime32& o) const { return m_time < o.m_time; }
    bool operator<=(const CTime32& o) const { return m_time <= o.m_time; }
    bool operator>(const CTime32& o) const { return m_time > o.m_time; }
    bool operator>=(const CTime32& o) const { return m_time >= o.m_time; }
    bool operator==(LONG t) const { return m_time == t; }
    bool operator!=(LONG t) const { return m_time != t; }
    bool operator<(LONG t) const { return m_time < t; }
    bool operator<=(LONG t) const { return m_time <= t; }
    bool operator>(LONG t) const { return m_time > t; }
    bool operator>=(LONG t) const { return m_time >= t; }

    CTime32 operator+(LONG s) const { return CTime32(CTimeSpan32::Wrap(m_time, s, 1)); }
    CTime32 operator-(LONG s) const { return CTime32(CTimeSpan32::Wrap(m_time, s, -1)); }
    CTime32 operator+(const CTimeSpan32& s) const { return *this + s.GetTimeSpan(); }
    CTime32 operator-(const CTimeSpan32& s) const { return *this - s.GetTimeSpan(); }
    CTimeSpan32 operator-(const CTime32& o) const { return CTimeSpan32(CTimeSpan32::Wrap(m_time, o.m_time, -1)); }
    CTime32& operator+=(LONG s) { m_time = CTimeSpan32::Wrap(m_time, s, 1); return *this; }
    CTime32& operator-=(LONG s) { m_time = CTimeSpan32::Wrap(m_time, s, -1); return *this; }
    CTime32& operator+=(const CTimeSpan32& s) { return *this += s.GetTimeSpan(); }
    CTime32& operator-=(const CTimeSpan32& s) { return *this -= s.GetTimeSpan(); }

    // Local-time fields; 0 when the time cannot be converted.
    int GetYear() const;
    int GetMonth() const;      // 1-12
    int GetDay() const;        // 1-31
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;
    int GetDayOfWeek() const;  // 1 = Sunday ... 7 = Saturday

    // The run time's broken-down time of this thread, valid until the next such call.
    struct tm* GetLocalTm() const;
    struct tm* GetGmtTm() const;

    // Local time; wDayOfWeek 0 = Sunday, milliseconds 0. FALSE when it cannot be converted.
    BOOL GetAsSystemTime(SYSTEMTIME& st) const;
    // The local time of GetAsSystemTime as a file time (no conversion to UTC).
    BOOL GetAsFileTime(FILETIME& ft) const;

    // strftime of the local (or UTC) time; empty when the time cannot be converted, when the
    // result exceeds 127 characters or when there is no format.
    CString Format(const char* pszFormat) const;
    CString Format(UINT nFormatID) const;
    CString FormatGmt(const char* pszFormat) const;
    CString FormatGmt(UINT nFormatID) const;

    // Now, in whole seconds (the suite's clock for stamping strokes and records).
    static CTime32 GetTickCount();

private:
    LONG m_time = 0;
};

static_assert(sizeof(CTime32) == 4, "CTime32 is stored as 4 bytes");
static_assert(sizeof(CTimeSpan32) == 4, "CTimeSpan32 is stored as 4 bytes");
