/*
 * Checks GetTimeReference against a fixed time of day: each case fills g_now, which fixedTime
 * returns through the replaceable source. The last test runs on the system's clock and can
 * therefore check only ranges.
 */
#include "foundations/TimeReference.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

timeval g_now{};
void fixedTime(timeval* now) { *now = g_now; }

// Today at the given local time of day.
timeval localTimeOfDay(int hour, int minute, int second, long microseconds) {
  time_t t = time(nullptr);
  tm local{};
  localtime_r(&t, &local);
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  // Lets mktime work out whether daylight saving applies at the requested hour, which may differ
  // from now.
  local.tm_isdst = -1;
  timeval tv{};
  tv.tv_sec = mktime(&local);
  tv.tv_usec = microseconds;
  return tv;
}

struct TimeReferenceTest : ::testing::Test {
  // A null source brings back the system's clock for the tests that follow.
  void TearDown() override { time_reference_test::SetTimeOfDaySource(nullptr); }
};

TEST_F(TimeReferenceTest, MillisecondsWithinSecondMinuteHourAndDay) {
  time_reference_test::SetTimeOfDaySource(fixedTime);
  const struct {
    long microseconds;
    SInt16 what;
    double expected;
  } cases[] = {
      {789000, -1, 789.0},      {789000, 0, 56789.0},      {789000, 1, 2096789.0},
      {789000, 2, 45296789.0},  {789000, 7, 45296789.0},   {789250, -5, 789.25},
      {789250, 2, 45296789.25},
  };
  // At 12:34:56.789, 0 gives 56 * 1000 + 789 = 56789, and 1 adds 34 * 60000 to make 2096789.
  for (const auto& c : cases) {
    g_now = localTimeOfDay(12, 34, 56, c.microseconds);
    EXPECT_DOUBLE_EQ(GetTimeReference(c.what), c.expected) << "what " << c.what;
  }
}

TEST_F(TimeReferenceTest, SystemClockGivesAPlausibleTimeOfDay) {
  double day = GetTimeReference(2);
  EXPECT_GE(day, 0.0);
  EXPECT_LT(day, 86400000.0 + 3600000.0);  // a day, plus a leap hour
  double second = GetTimeReference(-1);
  EXPECT_GE(second, 0.0);
  EXPECT_LT(second, 1000.0);
}

}  // namespace
