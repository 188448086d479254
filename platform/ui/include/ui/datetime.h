#pragma once
// The date and time picker control: a date (or a time of day) the user types or picks from a
// calendar, held as a local SYSTEMTIME. Made with Create (not from a dialog template).
#include "afx/time32.h"
#include "ui/wnd.h"

constexpr DWORD DTS_SHORTDATEFORMAT = 0x0000;
constexpr DWORD DTS_UPDOWN = 0x0001;
constexpr DWORD DTS_LONGDATEFORMAT = 0x0004;
constexpr DWORD DTS_TIMEFORMAT = 0x0009;
constexpr DWORD GDT_VALID = 0;
constexpr DWORD GDT_ERROR = static_cast<DWORD>(-1);

class CDateTimeCtrl : public CWnd
{
    DECLARE_DYNAMIC(CDateTimeCtrl)
public:
    // A calendar drops down unless DTS_UPDOWN; DTS_TIMEFORMAT shows the time of day.
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    // The date and time shown (both kept whatever the format shows); FALSE for a time the
    // control cannot hold (years 1752 to 9999).
    BOOL SetTime(const SYSTEMTIME* pTime);
    // GDT_VALID with the time, GDT_ERROR without a control.
    DWORD GetTime(SYSTEMTIME* pTime) const;
};
