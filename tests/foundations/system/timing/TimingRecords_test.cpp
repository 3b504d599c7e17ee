/*
 * Measures named procedures against a clock the tests move by hand, then reads back total,
 * minimum, maximum and mean in seconds. A record is set up with a clock and its ticks per second,
 * filled by pairs of start and end, and found by its four-character code or, when the code is 0,
 * by its index. Because records persist and are reset in place, each test keeps to codes of its
 * own, while the shared clock value simply runs on.
 */
#include "foundations/system/TimingRecords.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

// Records live for the whole program, so each test uses codes of its own.
UInt32 g_clock = 0;
UInt32 fakeClock() { return g_clock; }

// Times one run of exactly the given ticks. The non-zero code selects the record, so the index 0
// plays no part.
void measure(SInt32 id, UInt32 units) {
  StartTimedProcedure(0, id);
  g_clock += units;
  EndTimedProcedure(0, id);
}

// At 60 ticks a second, 12 + 6 + 30 = 48 ticks make 0.8 s in total; the shortest run is 6 / 60 =
// 0.1 s, the longest 30 / 60 = 0.5 s and the mean 0.8 / 3. The selectors 4 and -1 lie outside the
// known ones and give 0.
TEST(TimingRecordsTest, ReportsTotalMinMaxAndMeanInSeconds) {
  ASSERT_GE(InitTimingRecord('COMP', fakeClock, 60), 0);
  for (UInt32 ticks : {12u, 6u, 30u}) measure('COMP', ticks);
  const struct {
    SInt16 what;
    double seconds;
  } cases[] = {{timer_out_TOTAL, 0.8}, {timer_out_MIN, 0.1}, {timer_out_MAX, 0.5}, {timer_out_AVG, 0.8 / 3},
               {4, 0.0},             {-1, 0.0}};
  for (const auto& c : cases) EXPECT_NEAR(OutputTimingInfo(0, 'COMP', c.what), c.seconds, 1e-9) << c.what;
  EXPECT_NEAR(OutputTimingInfo(0, 'COMP', timer_out_AVG), 0.2667, 1e-4);
}

TEST(TimingRecordsTest, NeverMeasuredReportsZero) {
  SInt16 index = InitTimingRecord('INIT', fakeClock, 60);
  ASSERT_GE(index, 0);
  for (SInt16 what = timer_out_TOTAL; what <= timer_out_AVG; ++what) {
    EXPECT_EQ(OutputTimingInfo(0, 'INIT', what), 0.0) << what;
    EXPECT_EQ(OutputTimingInfo(index, 0, what), 0.0) << what;
  }
  StartTimedProcedure(index, 0);  // started but never ended
  EXPECT_EQ(OutputTimingInfo(index, 0, timer_out_TOTAL), 0.0);
}

TEST(TimingRecordsTest, UnknownCodesAndIndexesDesignateNothing) {
  SInt16 index = InitTimingRecord('LOAD', fakeClock, 60);
  measure('LOAD', 6);
  EXPECT_EQ(FindTimingRecord('NONE'), -1);
  EXPECT_EQ(FindTimingRecord('load'), -1) << "codes are case-sensitive";
  EXPECT_EQ(FindTimingRecord('LOAD'), index);
  // Each of these must leave the 'LOAD' record as it was.
  const struct {
    SInt16 which;
    SInt32 id;
  } nothing[] = {{index, 'NONE'}, {-1, 0}, {32000, 0}};
  // A valid index does not rescue an unknown code. The 60 ticks would add a whole second to the
  // 'LOAD' record if one of these calls reached it.
  for (const auto& c : nothing) {
    StartTimedProcedure(c.which, c.id);
    g_clock += 60;
    EndTimedProcedure(c.which, c.id);
    EXPECT_EQ(OutputTimingInfo(c.which, c.id, timer_out_TOTAL), 0.0);
  }
  EXPECT_NEAR(OutputTimingInfo(0, 'LOAD', timer_out_TOTAL), 0.1, 1e-9);
  EXPECT_NEAR(OutputTimingInfo(index, 0, timer_out_TOTAL), 0.1, 1e-9) << "by index when the code is 0";
}

TEST(TimingRecordsTest, InitResetsTheRecordInPlace) {
  SInt16 index = InitTimingRecord('RUN ', fakeClock, 60);
  measure('RUN ', 30);
  EXPECT_EQ(InitTimingRecord('RUN ', fakeClock, 1000), index);
  SInt16 second = FindTimingRecord('RUN ');
  ASSERT_EQ(second, index);
  EXPECT_EQ(OutputTimingInfo(0, 'RUN ', timer_out_TOTAL), 0.0);
  // 250 ticks at the new scale of 1000 are 0.25 s; at the old scale of 60 they would be over 4 s.
  measure('RUN ', 250);
  EXPECT_NEAR(OutputTimingInfo(0, 'RUN ', timer_out_TOTAL), 0.25, 1e-9) << "the new scale";
}

TEST(TimingRecordsTest, EndWithoutStartMeasuresFromThePreviousStart) {
  InitTimingRecord('DBLE', fakeClock, 60);
  g_clock += 600;
  EndTimedProcedure(0, 'DBLE');  // no start since the record was set up: nothing to measure from
  EXPECT_EQ(OutputTimingInfo(0, 'DBLE', timer_out_TOTAL), 0.0);
  measure('DBLE', 12);
  // The end inside measure came 12 ticks after the start (0.2 s), and this one comes 18 after the
  // same start (0.3 s). Both count, which gives a total of 0.5 s and a mean of 0.25 s.
  g_clock += 6;
  EndTimedProcedure(0, 'DBLE');  // a second end: 18 ticks since that start
  EXPECT_NEAR(OutputTimingInfo(0, 'DBLE', timer_out_TOTAL), 0.5, 1e-9);
  EXPECT_NEAR(OutputTimingInfo(0, 'DBLE', timer_out_MIN), 0.2, 1e-9);
  EXPECT_NEAR(OutputTimingInfo(0, 'DBLE', timer_out_MAX), 0.3, 1e-9);
  EXPECT_NEAR(OutputTimingInfo(0, 'DBLE', timer_out_AVG), 0.25, 1e-9);

  // A reset forgets the start, so an end straight after it counts nothing.
  InitTimingRecord('DBLE', fakeClock, 60);
  g_clock += 60;
  EndTimedProcedure(0, 'DBLE');
  EXPECT_EQ(OutputTimingInfo(0, 'DBLE', timer_out_TOTAL), 0.0);
}

TEST(TimingRecordsTest, ClockWrapAndLongRunsStayExact) {
  InitTimingRecord('WRAP', fakeClock, 60);
  // The clock runs from 0xFFFFFFF0 past zero to 0x10; the unsigned 32-bit difference is still
  // 0x20, or 32 ticks.
  g_clock = 0xFFFFFFF0u;
  measure('WRAP', 0x20);
  EXPECT_NEAR(OutputTimingInfo(0, 'WRAP', timer_out_MAX), 32.0 / 60, 1e-9);

  // A millisecond clock over three very long steps: the total passes 2^31.
  InitTimingRecord('LONG', fakeClock, 1000);
  // The three runs add up to 6,000,000,000 ticks, more than 32 bits can hold, so the total needs a
  // wider type than the clock.
  for (int i = 0; i < 3; ++i) measure('LONG', 2000000000u);
  EXPECT_NEAR(OutputTimingInfo(0, 'LONG', timer_out_TOTAL), 6000000.0, 1e-6);
  EXPECT_NEAR(OutputTimingInfo(0, 'LONG', timer_out_AVG), 2000000.0, 1e-6);
}

TEST(TimingRecordsTest, WithoutAClockTicksAreUsed) {
  SInt16 index = InitTimingRecord('TICK', nullptr, 1000);
  StartTimedProcedure(index, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(120));
  EndTimedProcedure(index, 0);
  double seconds = OutputTimingInfo(index, 0, timer_out_TOTAL);
  // 120 ms are about 7 ticks at 60 a second; the lower bound leaves room for whole-tick rounding.
  // Read at the given scale of 1000, 7 ticks would be a mere 0.007 s.
  EXPECT_GE(seconds, 0.09) << "scale 60, whatever was given";
  EXPECT_LT(seconds, 1.0);
}

}  // namespace
