/*
 * Implements a tagged value and a date class. In a COleVariant, vt says which member holds the
 * value, with text kept in m_str and byte arrays in m_bytes; ChangeType converts between types
 * mostly by way of one double, which AsDouble extracts. A date is a double as well, whole days
 * plus a fraction for the time of day: SetDateTime builds it from calendar parts and the getters
 * take it apart through Split. Both rely on the civil-day helpers, with kEpochOffset shifting
 * their count to the one m_dt uses.
 */
#include "dao/olevariant.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

COleVariant::COleVariant(LPCTSTR lpszSrc) : vt(VT_BSTR), dblVal(0), m_str(lpszSrc) {}
COleVariant::COleVariant(LPCTSTR lpszSrc, VARTYPE /*vtSrc*/) : vt(VT_BSTR), dblVal(0), m_str(lpszSrc) {}
COleVariant::COleVariant(const CString& strSrc) : vt(VT_BSTR), dblVal(0), m_str(strSrc) {}
COleVariant::COleVariant(BYTE nSrc) : vt(VT_UI1), dblVal(0) { bVal = nSrc; }
// vtSrc matters only when it is VT_BOOL; any other type gives VT_I2. As a boolean, 5 becomes
// VARIANT_TRUE and the number itself is not kept.
COleVariant::COleVariant(short nSrc, VARTYPE vtSrc) : dblVal(0) {
    if (vtSrc == VT_BOOL) {
        vt = VT_BOOL;
        boolVal = nSrc ? VARIANT_TRUE : VARIANT_FALSE;
    } else {
        vt = VT_I2;
        iVal = nSrc;
    }
}
COleVariant::COleVariant(int nSrc) : vt(VT_I4), dblVal(0) { lVal = nSrc; }
COleVariant::COleVariant(long lSrc, VARTYPE vtSrc) : dblVal(0) {
    if (vtSrc == VT_BOOL) {
        vt = VT_BOOL;
        boolVal = lSrc ? VARIANT_TRUE : VARIANT_FALSE;
    } else {
        vt = vtSrc == VT_ERROR ? VT_ERROR : VT_I4;
        lVal = static_cast<LONG>(lSrc);
    }
}
COleVariant::COleVariant(float fltSrc) : vt(VT_R4), dblVal(0) { fltVal = fltSrc; }
COleVariant::COleVariant(double dblSrc) : vt(VT_R8), dblVal(dblSrc) {}
COleVariant::COleVariant(const COleDateTime& dateSrc) : vt(VT_DATE), dblVal(0) {
    if (dateSrc.GetStatus() == COleDateTime::null) {
        vt = VT_NULL;
    } else {
        date = dateSrc.m_dt;
    }
}
COleVariant::COleVariant(const CByteArray& arrSrc) : vt(VT_ARRAY | VT_UI1), dblVal(0) {
    m_bytes.assign(arrSrc.GetData(), arrSrc.GetData() + arrSrc.GetSize());
}
COleVariant::COleVariant(const BYTE* pData, std::size_t nSize) : vt(VT_ARRAY | VT_UI1), dblVal(0) {
    // Null or zero-length input gives an empty byte array, which is still typed as an array and is
    // not Null.
    if (pData && nSize) m_bytes.assign(pData, pData + nSize);
}

COleVariant COleVariant::Null() {
    COleVariant v;
    v.vt = VT_NULL;
    return v;
}

COleVariant COleVariant::FromDate(DATE d) {
    COleVariant v;
    v.vt = VT_DATE;
    v.date = d;
    return v;
}

void COleVariant::Clear() {
    vt = VT_EMPTY;
    dblVal = 0;
    m_str.Empty();
    m_bytes.clear();
}

// Fills the value by explicit length, so zero bytes inside the text are kept. p must not point
// into this object's own text, because m_str is resized before the copy.
void COleVariant::AssignString(const char* p, std::size_t nSize) {
    vt = VT_BSTR;
    dblVal = 0;
    char* to = m_str.GetBufferSetLength(static_cast<int>(nSize));
    if (nSize) std::memcpy(to, p, nSize);
    m_bytes.clear();
}

void COleVariant::AssignBytes(const BYTE* p, std::size_t nSize) {
    vt = VT_ARRAY | VT_UI1;
    dblVal = 0;
    m_str.Empty();
    m_bytes.assign(p, p + nSize);
}

void COleVariant::SetString(LPCTSTR lpszSrc, VARTYPE /*vtSrc*/) {
    Clear();
    vt = VT_BSTR;
    m_str = lpszSrc;
}

namespace {

// Reads a value as a double, or returns false where there is none: for Empty, Null, error codes,
// byte arrays and text that is not a number. A true boolean reads as -1.
bool AsDouble(const COleVariant& v, double& d) {
    switch (v.vt) {
        case VT_UI1: d = v.bVal; return true;
        case VT_I2: d = v.iVal; return true;
        case VT_I4: d = v.lVal; return true;
        case VT_R4: d = v.fltVal; return true;
        case VT_R8: d = v.dblVal; return true;
        case VT_DATE: d = v.date; return true;
        case VT_BOOL: d = v.boolVal ? -1 : 0; return true;
        case VT_BSTR: {
            const char* s = v.GetStringValue();
            while (*s == ' ') ++s;
            if (!*s) return false;
            char* end = nullptr;
            d = std::strtod(s, &end);
            while (end && *end == ' ') ++end;
            // The number must fill the whole text apart from spaces around it: "12 " gives 12,
            // while "12a" leaves end on the a and fails. The isfinite test refuses "inf", "nan"
            // and overflow such as "1e999".
            return end && *end == 0 && std::isfinite(d);
        }
        default: return false;
    }
}

}  // namespace

// Converts pSrc, or this value when pSrc is null. The source is copied first and the result is
// built in out, so pSrc may be this object, and a conversion that throws leaves the old value
// untouched.
void COleVariant::ChangeType(VARTYPE vartype, const COleVariant* pSrc) {
    COleVariant src = pSrc ? *pSrc : *this;
    if (src.vt == vartype) {
        *this = src;
        return;
    }
    COleVariant out;
    out.vt = vartype;
    double d = 0;
    switch (vartype) {
        case VT_EMPTY: out.Clear(); break;
        case VT_NULL: out = Null(); break;
        case VT_BSTR:
            if (src.vt == VT_NULL || src.vt == VT_EMPTY) {
                if (src.vt == VT_NULL) AfxThrowInvalidArgException();
                out.m_str.Empty();
            } else if (src.vt == VT_BOOL) {
                out.m_str = src.boolVal ? "True" : "False";
            } else if (src.vt == VT_UI1 || src.vt == VT_I2 || src.vt == VT_I4) {
                AsDouble(src, d);
                out.m_str.Format("%ld", static_cast<long>(d));
            } else if (AsDouble(src, d)) {
                // Fifteen significant digits hide binary rounding, so 0.1 prints as 0.1. A date
                // arrives here as its day number and prints as that number, not as a calendar
                // date.
                out.m_str.Format("%.15g", d);
            } else {
                AfxThrowInvalidArgException();
            }
            break;
        default: {
            // Empty counts as 0 for these targets, while Null fails in AsDouble and throws.
            if (src.vt == VT_EMPTY) {
                d = 0;
            } else if (!AsDouble(src, d)) {
                AfxThrowInvalidArgException();
            }
            switch (vartype) {
                case VT_UI1:
                    // Rounding comes before the range test: 255.4 becomes 255 and fits, 255.5
                    // becomes 256 and throws. In the default rounding mode halves go to the even
                    // neighbour, so 2.5 gives 2 and 3.5 gives 4.
                    d = std::nearbyint(d);
                    if (d < 0 || d > 255) AfxThrowInvalidArgException();
                    out.bVal = static_cast<BYTE>(d);
                    break;
                case VT_I2:
                    d = std::nearbyint(d);
                    if (d < -32768 || d > 32767) AfxThrowInvalidArgException();
                    out.iVal = static_cast<SHORT>(d);
                    break;
                case VT_I4:
                    d = std::nearbyint(d);
                    if (d < -2147483648.0 || d > 2147483647.0) AfxThrowInvalidArgException();
                    out.lVal = static_cast<LONG>(d);
                    break;
                case VT_R4: out.fltVal = static_cast<float>(d); break;
                case VT_R8: out.dblVal = d; break;
                case VT_DATE: out.date = d; break;
                case VT_BOOL: out.boolVal = d != 0 ? VARIANT_TRUE : VARIANT_FALSE; break;
                default: AfxThrowInvalidArgException();
            }
        }
    }
    *this = out;
}

// Types must match exactly, so a VT_I2 of 1 differs from a VT_I4 of 1. Two Nulls are equal here,
// unlike in SQL.
BOOL COleVariant::operator==(const COleVariant& o) const {
    if (vt != o.vt) return FALSE;
    switch (vt) {
        case VT_EMPTY:
        case VT_NULL: return TRUE;
        case VT_UI1: return bVal == o.bVal;
        case VT_I2: return iVal == o.iVal;
        case VT_I4:
        case VT_ERROR: return lVal == o.lVal;
        case VT_R4: return fltVal == o.fltVal;
        case VT_R8: return dblVal == o.dblVal;
        case VT_DATE: return date == o.date;
        case VT_BOOL: return boolVal == o.boolVal;
        case VT_BSTR: return m_str == o.m_str;
        default: return m_bytes == o.m_bytes;
    }
}

// Dates: day 0 is 30 December 1899; days from civil after H. Hinnant's public-domain algorithm.
namespace {

// Counts days from 1 January 1970. The year is taken to start in March, so the leap day comes
// last. For 30 December 1899, era is 4, yoe 299, doy 304 and doe 109511, giving 584388 + 109511 -
// 719468 = -25569.
long DaysFromCivil(long y, unsigned m, unsigned d) {
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long>(doe) - 719468;
}

// Inverse of DaysFromCivil. In mp March is 0, so 10 and 11 are January and February of the next
// calendar year, which the last line adds. For -25569, yoe is 299, doy 304 and mp 9, giving 30
// December 1899.
void CivilFromDays(long z, long& y, unsigned& m, unsigned& d) {
    z += 719468;
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp + (mp < 10 ? 3 : -9);
    y += m <= 2;
}

const long kEpochOffset = DaysFromCivil(1899, 12, 30);

}  // namespace

// Returns 0 on success and 1 for parts that form no date. The month is tested before it indexes
// kDays, where February has 29 so that leap days get through to the separate test below.
int COleDateTime::SetDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec) {
    static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (nYear < 100 || nYear > 9999 || nMonth < 1 || nMonth > 12 || nDay < 1 || nDay > kDays[nMonth - 1] ||
        nHour < 0 || nHour > 23 || nMin < 0 || nMin > 59 || nSec < 0 || nSec > 59) {
        m_dt = 0;
        m_status = invalid;
        return 1;
    }
    const bool leap = (nYear % 4 == 0 && nYear % 100 != 0) || nYear % 400 == 0;
    if (nMonth == 2 && nDay == 29 && !leap) {
        m_dt = 0;
        m_status = invalid;
        return 1;
    }
    const long days = DaysFromCivil(nYear, static_cast<unsigned>(nMonth), static_cast<unsigned>(nDay)) - kEpochOffset;
    // 29 December 1899 at 18:00 has days -1 and frac 0.75, and is stored as -1.75.
    const double frac = (nHour * 3600.0 + nMin * 60.0 + nSec) / 86400.0;
    // Before day 0 the fraction counts forward from the (negative) day, as the stored form does.
    m_dt = days >= 0 ? days + frac : days - frac;
    m_status = valid;
    return 0;
}

BOOL COleDateTime::Split(int f[6]) const {
    // Dates hold the years 100 to 9999; a stored value outside them (a damaged file) is no date.
    if (m_status != valid || !std::isfinite(m_dt) || m_dt < -657435.0 || m_dt > 2958466.0) return FALSE;
    double whole = std::trunc(m_dt);
    double frac = std::fabs(m_dt - whole);
    long secs = std::lround(frac * 86400.0);
    if (secs >= 86400) {
        secs -= 86400;
        whole += m_dt >= 0 ? 1 : -1;
    }
    long y;
    unsigned m, d;
    CivilFromDays(static_cast<long>(whole) + kEpochOffset, y, m, d);
    f[0] = static_cast<int>(y);
    f[1] = static_cast<int>(m);
    f[2] = static_cast<int>(d);
    f[3] = static_cast<int>(secs / 3600);
    f[4] = static_cast<int>(secs / 60 % 60);
    f[5] = static_cast<int>(secs % 60);
    return TRUE;
}

// Each getter splits the date afresh and gives -1 when there is no valid date, a value no real
// part can have.
int COleDateTime::GetYear() const { int f[6]; return Split(f) ? f[0] : -1; }
int COleDateTime::GetMonth() const { int f[6]; return Split(f) ? f[1] : -1; }
int COleDateTime::GetDay() const { int f[6]; return Split(f) ? f[2] : -1; }
int COleDateTime::GetHour() const { int f[6]; return Split(f) ? f[3] : -1; }
int COleDateTime::GetMinute() const { int f[6]; return Split(f) ? f[4] : -1; }
int COleDateTime::GetSecond() const { int f[6]; return Split(f) ? f[5] : -1; }
