#include "platform/time/DateTime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/time/Clock.h"

namespace {

struct DateCase {
  UInt32 secs;
  DateTimeRec date;
};

// Known dates: the epoch, a leap day, the day the count starts on the
// desktop's epoch, and the last second the 32-bit count can hold.
const DateCase kDates[] = {
    {0, {1904, 1, 1, 0, 0, 0, 6}},                                   // a Friday
    {59u * 86400 + 3661, {1904, 2, 29, 1, 1, 1, 2}},                 // leap day, a Monday
    {kSecondsFrom1904To1970, {1970, 1, 1, 0, 0, 0, 5}},              // a Thursday
    {kSecondsFrom1904To1970 + 951827696u, {2000, 2, 29, 12, 34, 56, 3}},  // a Tuesday
    {0xFFFFFFFFu, {2040, 2, 6, 6, 28, 15, 2}},                       // a Monday
};

void ExpectDate(const DateTimeRec& got, const DateTimeRec& want) {
  EXPECT_EQ(got.year, want.year);
  EXPECT_EQ(got.month, want.month);
  EXPECT_EQ(got.day, want.day);
  EXPECT_EQ(got.hour, want.hour);
  EXPECT_EQ(got.minute, want.minute);
  EXPECT_EQ(got.second, want.second);
  EXPECT_EQ(got.dayOfWeek, want.dayOfWeek);
}

TEST(DateTimeTest, KnownDatesBothWays) {
  for (const DateCase& c : kDates) {
    SCOPED_TRACE(c.secs);
    DateTimeRec d;
    SecondsToDate(c.secs, &d);
    ExpectDate(d, c.date);
    UInt32 back = 1;
    DateToSeconds(&c.date, &back);
    EXPECT_EQ(back, c.secs);
  }
}

TEST(DateTimeTest, FieldsBeyondTheirRangeCountOn) {
  struct {
    DateTimeRec in;
    DateTimeRec out;
  } cases[] = {
      {{1999, 13, 1, 0, 0, 0, 0}, {2000, 1, 1, 0, 0, 0, 7}},     // month 13
      {{2000, 3, 0, 0, 0, 0, 0}, {2000, 2, 29, 0, 0, 0, 3}},     // day 0
      {{2000, 1, 1, 25, 0, 0, 0}, {2000, 1, 2, 1, 0, 0, 1}},     // hour 25
      {{2000, 1, 1, 0, 0, -1, 0}, {1999, 12, 31, 23, 59, 59, 6}},  // a second before
  };
  for (const auto& c : cases) {
    UInt32 secs = 0;
    DateToSeconds(&c.in, &secs);
    DateTimeRec d;
    SecondsToDate(secs, &d);
    ExpectDate(d, c.out);
  }
}

struct ScopedTimeZone {
  explicit ScopedTimeZone(const char* tz) {
    const char* old = std::getenv("TZ");
    had_ = old != nullptr;
    if (had_) old_ = old;
    setenv("TZ", tz, 1);
    tzset();
  }
  ~ScopedTimeZone() {
    if (had_) setenv("TZ", old_.c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }
  bool had_ = false;
  std::string old_;
};

TEST(DateTimeTest, VirtualLocalTimeIsWhatTheClockReads) {
  // A zone far from UTC shows that dates count local time, not UTC.
  ScopedTimeZone zone("XST-05:30");
  clock_test::SetVirtualLocalTime(2024, 5, 17, 12, 34, 56, 789000);
  DateTimeRec now;
  GetTime(&now);
  ExpectDate(now, {2024, 5, 17, 12, 34, 56, 6});

  UInt32 secs = 0;
  GetDateTime(&secs);
  UInt32 expected = 0;
  DateToSeconds(&now, &expected);
  EXPECT_EQ(secs, expected);

  timeval wall{};
  ReadWallClock(&wall);
  EXPECT_EQ(wall.tv_usec, 789000);
  EXPECT_EQ(static_cast<SInt64>(wall.tv_sec) + 5 * 3600 + 1800 + kSecondsFrom1904To1970, SInt64{secs});

  clock_test::AdvanceMicroseconds(211000);  // the wall clock moves with the virtual clock
  GetTime(&now);
  EXPECT_EQ(now.second, 57);
  clock_test::UseRealClock();
}

}  // namespace
