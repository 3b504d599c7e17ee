// Dates: seconds since midnight, January 1, 1904, local time (32 bits,
// unsigned; the count wraps early in 2040 as it did on the original machine)
// and the calendar record.
#pragma once

#include "platform/base/Types.h"

struct DateTimeRec {
  SInt16 year = 0;       // 1904 and later
  SInt16 month = 0;      // 1 to 12
  SInt16 day = 0;        // 1 to 31
  SInt16 hour = 0;       // 0 to 23
  SInt16 minute = 0;
  SInt16 second = 0;
  SInt16 dayOfWeek = 0;  // 1 Sunday to 7 Saturday
};

// The local date and time now, from the wall clock (virtual or real).
void GetDateTime(UInt32* secs);
void GetTime(DateTimeRec* d);

// Between the second count and the calendar record. DateToSeconds takes
// fields beyond their range as counting on (month 13 is January of the next
// year, day 0 the last day of the month before) and ignores dayOfWeek.
void SecondsToDate(UInt32 secs, DateTimeRec* d);
void DateToSeconds(const DateTimeRec* d, UInt32* secs);

// Host seconds (since 1970, UTC) to and from the second count (since 1904,
// local time). The offset is the one in force at that moment, so dates on
// either side of a daylight-saving change read as the wall clock showed them.
UInt32 UnixToMacTime(SInt64 unixSeconds);
SInt64 MacToUnixTime(UInt32 macSeconds);
