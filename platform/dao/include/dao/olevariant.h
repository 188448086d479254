#pragma once
// Tagged value of one database field, with the variant type codes callers test.
#include "afx.h"

#include <vector>

using VARTYPE = unsigned short;
using DATE = double;
using VARIANT_BOOL = short;
using SCODE = LONG;

enum : VARTYPE {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_CY = 6,
    VT_DATE = 7,
    VT_BSTR = 8,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_UI1 = 17,
    VT_ARRAY = 0x2000,
};
// Strings hold 8-bit text; the "T" form is the same type.
constexpr VARTYPE VT_BSTRT = VT_BSTR;
constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;

class COleDateTime;

class COleVariant {
public:
    VARTYPE vt = VT_EMPTY;
    union {
        BYTE bVal;
        SHORT iVal;
        LONG lVal;
        float fltVal;
        double dblVal;
        DATE date;
        VARIANT_BOOL boolVal;
    };

    COleVariant() : dblVal(0) {}
    COleVariant(const COleVariant&) = default;
    COleVariant(COleVariant&&) noexcept = default;
    COleVariant& operator=(const COleVariant&) = default;
    COleVariant& operator=(COleVariant&&) noexcept = default;

    COleVariant(LPCTSTR lpszSrc);                     // NOLINT: implicit as in the framework
    COleVariant(LPCTSTR lpszSrc, VARTYPE vtSrc);      // vtSrc VT_BSTR (VT_BSTRT)
    COleVariant(const CString& strSrc);               // NOLINT
    COleVariant(BYTE nSrc);                           // NOLINT
    COleVariant(short nSrc, VARTYPE vtSrc = VT_I2);   // NOLINT: VT_I2 or VT_BOOL
    COleVariant(int nSrc);                            // NOLINT: VT_I4
    COleVariant(long lSrc, VARTYPE vtSrc = VT_I4);    // NOLINT: VT_I4, VT_BOOL or VT_ERROR
    COleVariant(float fltSrc);                        // NOLINT
    COleVariant(double dblSrc);                       // NOLINT
    COleVariant(const COleDateTime& dateSrc);         // NOLINT
    COleVariant(const CByteArray& arrSrc);            // NOLINT
    COleVariant(const BYTE* pData, std::size_t nSize);

    static COleVariant Null();
    static COleVariant FromDate(DATE d);

    void Clear();
    BOOL IsNull() const { return vt == VT_NULL; }
    BOOL IsEmpty() const { return vt == VT_EMPTY; }
    // Converts in place (or from pSrc); throws CInvalidArgException when the value does not convert.
    void ChangeType(VARTYPE vartype, const COleVariant* pSrc = nullptr);
    void SetString(LPCTSTR lpszSrc, VARTYPE vtSrc = VT_BSTR);
    // A VT_BSTR value of the nSize bytes at p (NULs included), in the storage already held.
    void AssignString(const char* p, std::size_t nSize);
    // A VT_ARRAY | VT_UI1 value of the nSize bytes at p, in the storage already held.
    void AssignBytes(const BYTE* p, std::size_t nSize);

    // Text of a VT_BSTR value ("" for other types).
    const char* GetStringValue() const { return m_str.GetString(); }
    const CString& GetString() const { return m_str; }
    // Bytes of a VT_ARRAY | VT_UI1 value.
    const std::vector<BYTE>& GetBytes() const { return m_bytes; }

    BOOL operator==(const COleVariant& other) const;
    BOOL operator!=(const COleVariant& other) const { return !(*this == other); }

private:
    CString m_str;
    std::vector<BYTE> m_bytes;
};

#define V_VT(pv) ((pv)->vt)
#define V_I2(pv) ((pv)->iVal)
#define V_I4(pv) ((pv)->lVal)
#define V_UI1(pv) ((pv)->bVal)
#define V_R4(pv) ((pv)->fltVal)
#define V_R8(pv) ((pv)->dblVal)
#define V_DATE(pv) ((pv)->date)
#define V_BOOL(pv) ((pv)->boolVal)
#define V_BSTRT(pv) ((pv)->GetStringValue())
#define V_BSTR(pv) ((pv)->GetStringValue())

// A calendar date and time held as the days since 30 December 1899 with the time as the fraction.
class COleDateTime {
public:
    enum DateTimeStatus { valid = 0, invalid = 1, null = 2 };
    DATE m_dt = 0;
    DateTimeStatus m_status = valid;

    COleDateTime() = default;
    COleDateTime(DATE dtSrc) : m_dt(dtSrc) {}  // NOLINT
    COleDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec) {
        SetDateTime(nYear, nMonth, nDay, nHour, nMin, nSec);
    }
    // Returns 0 and sets valid, or 1 with the status invalid for fields out of range.
    int SetDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec);
    int SetDate(int nYear, int nMonth, int nDay) { return SetDateTime(nYear, nMonth, nDay, 0, 0, 0); }
    DateTimeStatus GetStatus() const { return m_status; }
    int GetYear() const;
    int GetMonth() const;
    int GetDay() const;
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;
    operator DATE() const { return m_dt; }  // NOLINT

private:
    // year, month, day, hour, minute, second; FALSE when not valid.
    BOOL Split(int f[6]) const;
};
