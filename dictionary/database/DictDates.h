#pragma once
// The date forms of dictionary files: the packed 16-bit day (year - 1980 in bits 0-6, month in
// bits 7-10, day in bits 11-15) and the DAO date columns, both in local time.
#include "afxdao.h"
#include "time/Time32.h"

// The local day of the time, packed. Days before 1 January 1980 (the empty time -1 and every
// time the run time cannot convert included) pack as that day; days after 31 December 2107 as
// that day.
WORD DictPackDate(const CTime32& time);
// 00:00 local time of a packed day; FALSE (and time unchanged) for a pattern that holds no valid
// day or a day the 32-bit time cannot hold.
BOOL DictUnpackDate(WORD packed, CTime32& time);
// For its life on this thread (a walk over many entries, an export, an import) the time zone is
// read once, at its start, for the unpacking of packed days, and the date columns of the last
// time converted are kept for the next entry of the same time.
class CDictDateRun {
public:
    CDictDateRun();
    ~CDictDateRun();
    CDictDateRun(const CDictDateRun&) = delete;
    CDictDateRun& operator=(const CDictDateRun&) = delete;
};
// 1 January 1980 00:00 local time, the fall-back of unreadable packed dates.
CTime32 DictFirstDay();

// A date column value from the time's local calendar fields; Null for a time that cannot be
// converted.
COleVariant DictDateValue(const CTime32& time);
// Both forms of one time, from one conversion.
void DictDateColumns(const CTime32& time, WORD& packed, COleVariant& value);
// The time of a date column value; FALSE for Null, a non-date or a date the 32-bit time cannot
// hold.
BOOL DictDateTime(const COleVariant& value, CTime32& time);
// An integer column value; FALSE for Null or a non-number.
BOOL DictLongValue(const COleVariant& value, long& n);
