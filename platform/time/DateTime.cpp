// Calendar arithmetic on the 1904 epoch. The second count is local time
// already, so conversions use the proleptic Gregorian calendar with no time
// zone; the zone enters only when the wall clock is read.
#include "platform/time/DateTime.h"

#include <ctime>

#include "platform/time/Clock.h"

namespace {

constexpr SInt64 kSecondsPerDay = 86400;

// Days from 1970-01-01 to a civil date (any year, month 1 to 12).
SInt64 DaysFromCivil(SInt64 y, SInt64 m, SInt64 d) {
  y -= m <= 2;
  const SInt64 era = (y >= 0 ? y : y - 399) / 400;
  const SInt64 yoe = y - era * 400;
  const SInt64 doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const SInt64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(SInt64 z, SInt64* y, SInt64* m, SInt64* d) {
  z += 719468;
  const SInt64 era = (z >= 0 ? z : z - 146096) / 146097;
  const SInt64 doe = z - era * 146097;
  const SInt64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const SInt64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const SInt64 mp = (5 * doy + 2) / 153;
  *d = doy - (153 * mp + 2) / 5 + 1;
  *m = mp < 10 ? mp + 3 : mp - 9;
  *y = yoe + era * 400 + (*m <= 2);
}

const SInt64 kDays1904 = DaysFromCivil(1904, 1, 1);

}  // namespace

void GetDateTime(UInt32* secs) {
  if (!secs) return;
  timeval now{};
  ReadWallClock(&now);
  *secs = UnixToMacTime(now.tv_sec);
}

UInt32 UnixToMacTime(SInt64 unixSeconds) {
  const time_t t = static_cast<time_t>(unixSeconds);
  tm local{};
  long offset = 0;
  if (localtime_r(&t, &local)) offset = local.tm_gmtoff;  // readable from any thread
  const SInt64 mac = unixSeconds + kSecondsFrom1904To1970 + offset;
  if (mac < 0) return 0;
  if (mac > static_cast<SInt64>(UINT32_MAX)) return UINT32_MAX;
  return static_cast<UInt32>(mac);
}

SInt64 MacToUnixTime(UInt32 macSeconds) {
  const SInt64 guess = static_cast<SInt64>(macSeconds) - kSecondsFrom1904To1970;
  // The offset depends on the moment itself: take it at the first guess,
  // then once more at the corrected time.
  SInt64 unix = guess;
  for (int i = 0; i < 2; ++i) {
    const time_t t = static_cast<time_t>(unix);
    tm local{};
    long offset = 0;
    if (localtime_r(&t, &local)) offset = local.tm_gmtoff;
    unix = guess - offset;
  }
  return unix;
}

void GetTime(DateTimeRec* d) {
  UInt32 secs = 0;
  GetDateTime(&secs);
  SecondsToDate(secs, d);
}

void SecondsToDate(UInt32 secs, DateTimeRec* d) {
  if (!d) return;
  SInt64 days = secs / kSecondsPerDay;
  SInt64 rest = secs % kSecondsPerDay;
  SInt64 y, m, day;
  CivilFromDays(days + kDays1904, &y, &m, &day);
  d->year = static_cast<SInt16>(y);
  d->month = static_cast<SInt16>(m);
  d->day = static_cast<SInt16>(day);
  d->hour = static_cast<SInt16>(rest / 3600);
  d->minute = static_cast<SInt16>(rest / 60 % 60);
  d->second = static_cast<SInt16>(rest % 60);
  d->dayOfWeek = static_cast<SInt16>((days + 5) % 7 + 1);  // 1904-01-01 was a Friday
}

void DateToSeconds(const DateTimeRec* d, UInt32* secs) {
  if (!d || !secs) return;
  SInt64 month0 = SInt64{d->month} - 1;
  SInt64 year = d->year + (month0 >= 0 ? month0 / 12 : (month0 - 11) / 12);
  month0 -= (year - d->year) * 12;
  SInt64 days = DaysFromCivil(year, month0 + 1, 1) + (SInt64{d->day} - 1) - kDays1904;
  SInt64 total = days * kSecondsPerDay + SInt64{d->hour} * 3600 + SInt64{d->minute} * 60 + d->second;
  *secs = static_cast<UInt32>(total);  // wraps like the 32-bit count
}
