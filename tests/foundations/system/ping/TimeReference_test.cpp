/*
 * Checks GetTimeReference with the virtual clock set to a fixed local time, then once with the
 * real clock, where only ranges can be tested.
 */
#include "foundations/system/TimeReference.h"

#include <gtest/gtest.h>

#include "platform/time/Clock.h"

namespace {

struct TimeReferenceTest : ::testing::Test {
  // Keeps a virtual time from reaching the next test.
  void TearDown() override { clock_test::UseRealClock(); }
};

TEST_F(TimeReferenceTest, MillisecondsWithinSecondMinuteHourAndDay) {
  const struct {
    UInt32 microseconds;
    SInt16 what;
    double expected;
  } cases[] = {
      {789000, -1, 789.0},      {789000, 0, 56789.0},      {789000, 1, 2096789.0},
      {789000, 2, 45296789.0},  {789000, 7, 45296789.0},   {789250, -5, 789.25},
      {789250, 2, 45296789.25},
  };
  // Selectors beyond the ends act like the nearest one: -5 gives the same kind of result as -1,
  // and 7 the same as 2. The 250 extra microseconds must survive as .25.
  for (const auto& c : cases) {
    clock_test::SetVirtualLocalTime(2026, 6, 15, 12, 34, 56, c.microseconds);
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
