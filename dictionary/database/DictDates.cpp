#include "database/DictDates.h"

#include <chrono>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <algorithm>
#include <iterator>
#include <memory>
#include <string>

namespace {

WORD PackFields(const struct tm* tm) {
    int year = tm ? tm->tm_year + 1900 : 0;
    int month = tm ? tm->tm_mon + 1 : 1;
    int day = tm ? tm->tm_mday : 1;
    if (year < 1980) {
        year = 1980;
        month = 1;
        day = 1;
    } else if (year > 2107) {
        year = 2107;
        month = 12;
        day = 31;
    }
    return static_cast<WORD>((year - 1980) | (month << 7) | (day << 11));
}

COleVariant DateFields(const struct tm* tm) {
    if (!tm) return COleVariant::Null();
    const COleDateTime dt(tm->tm_year + 1900, tm->tm_mon + 1, tm->tm_mday, tm->tm_hour, tm->tm_min, tm->tm_sec);
    if (dt.GetStatus() != COleDateTime::valid) return COleVariant::Null();
    return COleVariant(dt);
}

bool Fits32(std::int64_t t) { return t >= INT32_MIN && t <= INT32_MAX; }

// The zone offset in force at t (seconds east of UTC); false when t cannot be converted.
bool OffsetAt(std::int64_t t, long& offset) {
    if (!Fits32(t)) return false;
    const struct tm* tm = CTime32(static_cast<LONG>(t)).GetLocalTm();
    if (!tm) return false;
    offset = tm->tm_gmtoff;
    return true;
}

// 00:00 local time of a day. Away from a change of the zone offset (the same offset a day before
// and a day after) it is that day's UTC midnight less the offset; near a change the run time's
// own conversion decides. -1 when the day cannot be held.
CTime32 LocalMidnight(int year, int month, int day) {
    struct tm utc {};
    utc.tm_year = year - 1900;
    utc.tm_mon = month - 1;
    utc.tm_mday = day;
    const std::int64_t midnight = timegm(&utc);
    long before = 0, after = 0;
    if (OffsetAt(midnight - 86400, before) && OffsetAt(midnight + 86400, after) && before == after &&
        Fits32(midnight - before)) {
        const CTime32 t(static_cast<LONG>(midnight - before));
        const struct tm* tm = t.GetLocalTm();
        if (tm && tm->tm_year == year - 1900 && tm->tm_mon == month - 1 && tm->tm_mday == day && tm->tm_hour == 0 &&
            tm->tm_min == 0 && tm->tm_sec == 0)
            return t;
    }
    return CTime32(static_cast<unsigned long>(year), static_cast<unsigned long>(month), static_cast<unsigned long>(day),
                   0, 0, 0, -1);
}

// Inside a run the date columns of the last time converted, for the next entry of the same time
// (an import gives most entries its own start time).
struct CLastColumns {
    int nRuns = 0;
    bool valid = false;
    LONG time = 0;
    WORD packed = 0;
    COleVariant value;
};

CLastColumns& LastColumns() {
    thread_local CLastColumns t_last;
    return t_last;
}

}  // namespace

WORD DictPackDate(const CTime32& time) { return PackFields(time.GetLocalTm()); }

void DictDateColumns(const CTime32& time, WORD& packed, COleVariant& value) {
    CLastColumns& last = LastColumns();
    if (last.nRuns > 0 && last.valid && last.time == time.GetTime()) {
        packed = last.packed;
        value = last.value;
        return;
    }
    const struct tm* tm = time.GetLocalTm();
    packed = PackFields(tm);
    value = DateFields(tm);
    if (last.nRuns > 0) {
        last.valid = true;
        last.time = time.GetTime();
        last.packed = packed;
        last.value = value;
    }
}

// Packed days already turned into times on this thread, one slot for every packed pattern (a
// dictionary's dates spread over decades), for as long as the zone can be taken to be the
// same: TZ unchanged and at most a second (the run time's own rule for re-reading the system
// zone). Inside a CDictDateRun the zone is taken once, at its start.
class CMidnightCache {
public:
    bool Find(WORD packed, CTime32& time) {
        if (m_nRuns == 0 || !m_primed) Validate();
        if (m_used[packed] != m_generation) return false;
        time = m_times[packed];
        return true;
    }
    void Keep(WORD packed, CTime32 time) {
        m_used[packed] = m_generation;
        m_times[packed] = time;
    }
    void BeginRun() {
        if (m_nRuns++ == 0) Validate();
    }
    void EndRun() {
        if (m_nRuns > 0) --m_nRuns;
    }

private:
    void Validate() {
        const char* tz = std::getenv("TZ");
        const auto now = std::chrono::steady_clock::now();
        if (m_primed && m_hadTz == (tz != nullptr) && (!tz || m_tz == tz) && now - m_since < std::chrono::seconds(1))
            return;
        if (++m_generation == 0) {
            std::fill(std::begin(m_used), std::end(m_used), 0u);
            m_generation = 1;
        }
        m_primed = true;
        m_hadTz = tz != nullptr;
        m_tz = tz ? tz : "";
        m_since = now;
    }
    std::uint32_t m_used[65536] = {};  // the generation a slot was kept in
    CTime32 m_times[65536];
    std::uint32_t m_generation = 0;
    int m_nRuns = 0;
    bool m_primed = false;
    bool m_hadTz = false;
    std::string m_tz;
    std::chrono::steady_clock::time_point m_since;
};

CMidnightCache& MidnightCache() {
    thread_local std::unique_ptr<CMidnightCache> t_cache = std::make_unique<CMidnightCache>();
    return *t_cache;
}

CDictDateRun::CDictDateRun() {
    MidnightCache().BeginRun();
    ++LastColumns().nRuns;
    LastColumns().valid = false;
}

CDictDateRun::~CDictDateRun() {
    MidnightCache().EndRun();
    CLastColumns& last = LastColumns();
    if (last.nRuns > 0) --last.nRuns;
    last.valid = false;
}

BOOL DictUnpackDate(WORD packed, CTime32& time) {
    CMidnightCache& cache = MidnightCache();
    if (cache.Find(packed, time)) return TRUE;
    const int year = (packed & 0x7F) + 1980;
    const int month = (packed >> 7) & 0x0F;
    const int day = packed >> 11;
    if (month < 1 || month > 12 || day < 1) return FALSE;
    static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (day > kDays[month - 1] || (month == 2 && day == 29 && !leap)) return FALSE;
    const CTime32 t = LocalMidnight(year, month, day);
    if (t == -1) return FALSE;
    cache.Keep(packed, t);
    time = t;
    return TRUE;
}

CTime32 DictFirstDay() { return LocalMidnight(1980, 1, 1); }

COleVariant DictDateValue(const CTime32& time) {
    WORD packed = 0;
    COleVariant value;
    DictDateColumns(time, packed, value);
    return value;
}

BOOL DictDateTime(const COleVariant& value, CTime32& time) {
    if (value.vt != VT_DATE) return FALSE;
    const COleDateTime dt(value.date);
    if (dt.GetStatus() != COleDateTime::valid || dt.GetYear() < 1900) return FALSE;
    const CTime32 t(static_cast<unsigned long>(dt.GetYear()), static_cast<unsigned long>(dt.GetMonth()),
                    static_cast<unsigned long>(dt.GetDay()), static_cast<unsigned long>(dt.GetHour()),
                    static_cast<unsigned long>(dt.GetMinute()), static_cast<unsigned long>(dt.GetSecond()), -1);
    if (t == -1) {
        // -1 is also a real second (just before 1970 UTC); any other date giving it does not fit.
        const struct tm* tm = CTime32(-1).GetLocalTm();
        if (!tm || tm->tm_year + 1900 != dt.GetYear() || tm->tm_mon + 1 != dt.GetMonth() ||
            tm->tm_mday != dt.GetDay() || tm->tm_hour != dt.GetHour() || tm->tm_min != dt.GetMinute() ||
            tm->tm_sec != dt.GetSecond())
            return FALSE;
    }
    time = t;
    return TRUE;
}

BOOL DictLongValue(const COleVariant& value, long& n) {
    switch (value.vt) {
        case VT_UI1: n = value.bVal; return TRUE;
        case VT_I2: n = value.iVal; return TRUE;
        case VT_I4: n = value.lVal; return TRUE;
        case VT_BOOL: n = value.boolVal ? -1 : 0; return TRUE;
        case VT_R4:
        case VT_R8: {
            const double d = value.vt == VT_R4 ? value.fltVal : value.dblVal;
            if (!std::isfinite(d) || std::fabs(d) > 2147483647.0) return FALSE;
            n = static_cast<long>(std::lround(d));
            return TRUE;
        }
        default: return FALSE;
    }
}
