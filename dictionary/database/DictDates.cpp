#include "database/DictDates.h"

#include <cmath>

WORD DictPackDate(const CTime32& time) {
    const struct tm* tm = time.GetLocalTm();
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

BOOL DictUnpackDate(WORD packed, CTime32& time) {
    const int year = (packed & 0x7F) + 1980;
    const int month = (packed >> 7) & 0x0F;
    const int day = packed >> 11;
    if (month < 1 || month > 12 || day < 1) return FALSE;
    static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (day > kDays[month - 1] || (month == 2 && day == 29 && !leap)) return FALSE;
    const CTime32 t(static_cast<unsigned long>(year), static_cast<unsigned long>(month), static_cast<unsigned long>(day),
                    0, 0, 0, -1);
    if (t == -1) return FALSE;
    time = t;
    return TRUE;
}

CTime32 DictFirstDay() { return CTime32(1980, 1, 1, 0, 0, 0, -1); }

COleVariant DictDateValue(const CTime32& time) {
    const struct tm* tm = time.GetLocalTm();
    if (!tm) return COleVariant::Null();
    const COleDateTime dt(tm->tm_year + 1900, tm->tm_mon + 1, tm->tm_mday, tm->tm_hour, tm->tm_min, tm->tm_sec);
    if (dt.GetStatus() != COleDateTime::valid) return COleVariant::Null();
    return COleVariant(dt);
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
