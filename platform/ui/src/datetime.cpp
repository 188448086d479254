/*
 * Runs a date or time picker on top of a QDateTimeEdit. Create builds the Qt widget and attaches
 * it to the window object; SetTime and GetTime then copy values between that widget and a
 * SYSTEMTIME. Until Create has succeeded there is no widget, so both report failure.
 */
#include "ui/datetime.h"

#include <QDateTimeEdit>

IMPLEMENT_DYNAMIC(CDateTimeCtrl, CWnd)

namespace {

// The cast gives nullptr both for no widget and for a widget of another class; callers test for
// it.
QDateTimeEdit* EditOf(const CWnd* pWnd)
{
    return qobject_cast<QDateTimeEdit*>(pWnd->GetWidget());
}

}  // namespace

BOOL CDateTimeCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    if (pParentWnd == nullptr || pParentWnd->GetWidget() == nullptr || GetWidget() != nullptr)
        return FALSE;
    auto* edit = new QDateTimeEdit(pParentWnd->GetWidget());
    // DTS_TIMEFORMAT shares a bit with DTS_UPDOWN, so the whole mask is compared; a plain AND
    // would take an up-down date control for a time control.
    const bool time = (dwStyle & DTS_TIMEFORMAT) == DTS_TIMEFORMAT;
    if (time)
        edit->setDisplayFormat("h:mm:ss AP");
    else if (dwStyle & DTS_LONGDATEFORMAT)
        edit->setDisplayFormat("dddd, MMMM dd, yyyy");
    else
        edit->setDisplayFormat("M/d/yyyy");
    edit->setCalendarPopup(!time && (dwStyle & DTS_UPDOWN) == 0);
    edit->setTimeSpec(Qt::LocalTime);
    edit->setProperty("afxID", static_cast<int>(nID));
    edit->setProperty("afxStyle", static_cast<uint>(dwStyle));
    edit->setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    edit->setEnabled((dwStyle & WS_DISABLED) == 0);
    edit->setVisible((dwStyle & WS_VISIBLE) != 0);
    AfxSetStyle(dwStyle);
    AfxSetID(static_cast<int>(nID));
    return Attach(edit);
}

BOOL CDateTimeCtrl::SetTime(const SYSTEMTIME* pTime)
{
    QDateTimeEdit* edit = EditOf(this);
    if (edit == nullptr || pTime == nullptr)
        return FALSE;
    const QDate date(pTime->wYear, pTime->wMonth, pTime->wDay);
    const QTime time(pTime->wHour, pTime->wMinute, pTime->wSecond);
    if (!date.isValid() || !time.isValid() || pTime->wYear < 1752)
        return FALSE;
    edit->setDateTime(QDateTime(date, time, Qt::LocalTime));
    return TRUE;
}

DWORD CDateTimeCtrl::GetTime(SYSTEMTIME* pTime) const
{
    const QDateTimeEdit* edit = EditOf(this);
    if (edit == nullptr || pTime == nullptr)
        return GDT_ERROR;
    const QDateTime value = edit->dateTime();
    const QDate date = value.date();
    const QTime time = value.time();
    *pTime = SYSTEMTIME{};
    pTime->wYear = static_cast<WORD>(date.year());
    pTime->wMonth = static_cast<WORD>(date.month());
    // Qt numbers Monday 1 to Sunday 7, SYSTEMTIME Sunday 0 to Saturday 6; the remainder turns 7
    // into 0 and leaves the rest.
    pTime->wDayOfWeek = static_cast<WORD>(date.dayOfWeek() % 7);
    pTime->wDay = static_cast<WORD>(date.day());
    pTime->wHour = static_cast<WORD>(time.hour());
    pTime->wMinute = static_cast<WORD>(time.minute());
    pTime->wSecond = static_cast<WORD>(time.second());
    return GDT_VALID;
}
