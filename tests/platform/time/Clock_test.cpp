/*
 * Checks that the tick counter and the microsecond counter agree, first on a virtual clock moved
 * by hand, then on the real one. The clock choice is shared by the whole process, so the fixture
 * selects the virtual clock before each of its tests and restores the real one afterwards, while
 * the plain tests switch for themselves.
 */
#include "platform/time/Clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace {

struct VirtualClockTest : ::testing::Test {
  // Three ticks are exactly 50000 microseconds. The target lies strictly ahead: ticks 6 and 7 both
  // lead to 9.
  void SetUp() override {
    clock_test::UseVirtualClock();
    // Start where a tick and a microsecond begin together (every third tick).
    clock_test::AdvanceToTick((TickCount() / 3 + 1) * 3);
  }
  void TearDown() override { clock_test::UseRealClock(); }
};

TEST_F(VirtualClockTest, MovesOnlyWhenTold) {
  UInt32 ticks = TickCount();
  UInt64 micros = MicrosecondsNow();
  std::this_thread::sleep_for(std::chrono::milliseconds(40));
  EXPECT_EQ(TickCount(), ticks);
  EXPECT_EQ(MicrosecondsNow(), micros);

  clock_test::AdvanceTicks(5);
  EXPECT_EQ(TickCount(), ticks + 5);
  // 83333.33 rounded down; a start inside a microsecond could give 83334.
  EXPECT_EQ(MicrosecondsNow() - micros, 83333u);  // five sixtieths of a second

  clock_test::AdvanceMicroseconds(1000000);
  // The third of a microsecond left from the five ticks must survive: without it the count stops
  // at 64.
  EXPECT_EQ(TickCount(), ticks + 65);
}

TEST_F(VirtualClockTest, TicksAndMicrosecondsStayExactThroughMixedAdvances) {
  // A tick is not a whole number of microseconds; neither counter may drift.
  UInt32 ticks = TickCount();
  UInt64 micros = MicrosecondsNow();
  for (int i = 0; i < 600; ++i) {
    clock_test::AdvanceMicroseconds(7);
    clock_test::AdvanceTicks(1);
  }
  EXPECT_EQ(TickCount() - ticks, 600u);
  // 600 ticks make 10000000 and the small steps 4200; adding 16666 per tick would fall 400 short.
  EXPECT_EQ(MicrosecondsNow() - micros, 10004200u);
}

TEST_F(VirtualClockTest, DelayAdvancesAndReportsTheEnd) {
  UInt32 start = TickCount();
  UInt32 final = 0;
  Delay(30, &final);
  EXPECT_EQ(final, start + 30);
  EXPECT_EQ(TickCount(), start + 30);
  clock_test::AdvanceToTick(start + 10);  // in the past: ignored
  EXPECT_EQ(TickCount(), start + 30);
}

TEST_F(VirtualClockTest, WideCounterCarriesIntoTheHighWord) {
  UnsignedWide before{}, after{};
  Microseconds(&before);
  // Adding 2^32 raises the high word by one and leaves the low word alone, wherever the count
  // starts.
  clock_test::AdvanceMicroseconds(UInt64{1} << 32);
  Microseconds(&after);
  EXPECT_EQ(after.hi, before.hi + 1);
  EXPECT_EQ(after.lo, before.lo);
  EXPECT_EQ((UInt64{after.hi} << 32) | after.lo, MicrosecondsNow());
}

TEST_F(VirtualClockTest, OtherThreadsReadTheSameClock) {
  clock_test::AdvanceTicks(100);
  UInt32 here = TickCount();
  std::vector<UInt32> seen(4);
  std::vector<std::thread> readers;
  // Each thread writes only its own slot, and the joins come before the reads.
  for (auto& slot : seen) readers.emplace_back([&slot] { slot = TickCount(); });
  for (auto& t : readers) t.join();
  for (UInt32 tick : seen) EXPECT_EQ(tick, here);
}

TEST(RealClockTest, TicksFollowMicroseconds) {
  clock_test::UseRealClock();
  UInt64 m0 = MicrosecondsNow();
  UInt32 t0 = TickCount();
  UInt32 final = 0;
  Delay(3, &final);
  UInt64 m1 = MicrosecondsNow();
  EXPECT_GE(final, t0 + 3);
  EXPECT_GE(m1 - m0, 3 * 16666u);
  // The two counters share one origin.
  EXPECT_NEAR(static_cast<double>(TickCount()), static_cast<double>(MicrosecondsNow()) * 60 / 1e6, 1.0);
}

TEST(RealClockTest, SwitchingToVirtualNeverRunsBackwards) {
  clock_test::UseRealClock();
  Delay(1, nullptr);
  UInt64 before = MicrosecondsNow();
  clock_test::UseVirtualClock();
  EXPECT_GE(MicrosecondsNow(), before);
  clock_test::UseRealClock();
}

}  // namespace
