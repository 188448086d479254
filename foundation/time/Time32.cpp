/*
 * Converts between a 32-bit count of seconds and calendar forms: separate date fields, SYSTEMTIME,
 * FILETIME and formatted text. Conversions into a time end in the field constructor, which hands a
 * struct tm to the C run time. Conversions out start from GetLocalTm or GetGmtTm, whose null
 * result becomes 0, FALSE or an empty text.
 */
#include "time/Time32.h"

namespace {

CString FormatTm(const struct tm* ptm, const char* pszFormat) {
    if (!ptm || !pszFormat) return CString();
    char buf[128];
    // strftime answers 0 when the text and its terminating zero do not fit, and the buffer's
    // content is then undefined, so it must not be copied.
    const std::size_t n = strftime(buf, sizeof buf, pszFormat, ptm);
    return n == 0 ? CString() : CString(buf, static_cast<int>(n));
}

}  // namespace

CTime32::CTime32(unsigned long nYear, unsigned long nMonth, unsigned long nDay, unsigned long nHour,
                 unsigned long nMin, unsigned long nSec, int nDST) {
    struct tm t {};
    // struct tm counts years from 1900 and months from 0: March 2024 is stored as 124 and 2.
    t.tm_year = static_cast<int>(nYear - 1900);
    t.tm_mon = static_cast<int>(nMonth - 1);
    t.tm_mday = static_cast<int>(nDay);
    t.tm_hour = static_cast<int>(nHour);
    t.tm_min = static_cast<int>(nMin);
    t.tm_sec = static_cast<int>(nSec);
    t.tm_isdst = nDST;
    // Fields outside their range are carried over by the run time, so day 32 of January becomes 1
    // February.
    m_time = _mktime32(&t);
}

CTime32::CTime32(const SYSTEMTIME& st, int nDST) {
    // Leaving early keeps the member's initial value, 0.
    if (st.wYear < 1900) return;
    *this = CTime32(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, nDST);
}

CTime32::CTime32(const FILETIME& ft, int nDST) {
    FILETIME local;
    SYSTEMTIME st;
    // The file time is turned into local fields first because the field constructor reads its
    // arguments as local time.
    if (!FileTimeToLocalFileTime(&ft, &local) || !FileTimeToSystemTime(&local, &st)) return;
    *this = CTime32(st, nDST);
}

struct tm* CTime32::GetLocalTm() const { return _localtime32(&m_time); }
struct tm* CTime32::GetGmtTm() const { return _gmtime32(&m_time); }

// Each getter converts the time anew and reads its field at once, so no pointer into the run
// time's shared buffer is kept.
int CTime32::GetYear() const { const struct tm* t = GetLocalTm(); return t ? t->tm_year + 1900 : 0; }
int CTime32::GetMonth() const { const struct tm* t = GetLocalTm(); return t ? t->tm_mon + 1 : 0; }
int CTime32::GetDay() const { const struct tm* t = GetLocalTm(); return t ? t->tm_mday : 0; }
int CTime32::GetHour() const { const struct tm* t = GetLocalTm(); return t ? t->tm_hour : 0; }
int CTime32::GetMinute() const { const struct tm* t = GetLocalTm(); return t ? t->tm_min : 0; }
int CTime32::GetSecond() const { const struct tm* t = GetLocalTm(); return t ? t->tm_sec : 0; }
int CTime32::GetDayOfWeek() const { const struct tm* t = GetLocalTm(); return t ? t->tm_wday + 1 : 0; }

BOOL CTime32::GetAsSystemTime(SYSTEMTIME& st) const {
    const struct tm* t = GetLocalTm();
    if (!t) return FALSE;
    st.wYear = static_cast<WORD>(t->tm_year + 1900);
    st.wMonth = static_cast<WORD>(t->tm_mon + 1);
    // Unlike GetDayOfWeek, this keeps the run time's numbering from 0, as SYSTEMTIME uses the same
    // one.
    st.wDayOfWeek = static_cast<WORD>(t->tm_wday);
    st.wDay = static_cast<WORD>(t->tm_mday);
    st.wHour = static_cast<WORD>(t->tm_hour);
    st.wMinute = static_cast<WORD>(t->tm_min);
    st.wSecond = static_cast<WORD>(t->tm_sec);
    st.wMilliseconds = 0;
    return TRUE;
}

BOOL CTime32::GetAsFileTime(FILETIME& ft) const {
    SYSTEMTIME st;
    // When the first step fails, st is unset and the second step is not run, so ft keeps its old
    // content.
    return GetAsSystemTime(st) && SystemTimeToFileTime(&st, &ft);
}

CString CTime32::Format(const char* pszFormat) const { return FormatTm(GetLocalTm(), pszFormat); }
CString CTime32::FormatGmt(const char* pszFormat) const { return FormatTm(GetGmtTm(), pszFormat); }

// The format comes from a string resource; an identifier that cannot be loaded gives an empty
// text.
CString CTime32::Format(UINT nFormatID) const {
    CString format;
    if (!format.LoadString(nFormatID)) return CString();
    return Format(format.GetString());
}

CString CTime32::FormatGmt(UINT nFormatID) const {
    CString format;
    if (!format.LoadString(nFormatID)) return CString();
    return FormatGmt(format.GetString());
}

// Unlike the Win32 function of the same name, this gives calendar time in seconds, not
// milliseconds since system start.
CTime32 CTime32::GetTickCount() { return CTime32(_time32(nullptr)); }
