// The deadline waits: exact and instant on the virtual clock, never early
// on the real one, and the same from another thread; the run loop's wait
// also ends at a wake from another thread (one given between two waits
// included) or after its slice of sleep.
#include "platform/time/Wait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/time/Clock.h"

namespace {

TEST(WaitTest, OnTheVirtualClockTheWaitMovesTheClockToTheDeadline) {
  clock_test::UseVirtualClock();
  const UInt64 now = MicrosecondsNow();
  WaitUntilMicroseconds(now + 12345);
  EXPECT_EQ(MicrosecondsNow(), now + 12345);
  WaitUntilMicroseconds(now);
  EXPECT_EQ(MicrosecondsNow(), now + 12345) << "a past deadline moves nothing";
  clock_test::UseRealClock();
}

TEST(WaitTest, OnTheRealClockTheWaitIsNeverEarly) {
  for (UInt64 ahead : {UInt64{0}, UInt64{50}, UInt64{700}, kWaitSpinMarginMicros, 3 * kWaitSpinMarginMicros + 123}) {
    const UInt64 deadline = MicrosecondsNow() + ahead;
    WaitUntilMicroseconds(deadline);
    EXPECT_GE(MicrosecondsNow(), deadline) << ahead;
  }
  // Device threads wait too.
  UInt64 reached = 0;
  const UInt64 deadline = MicrosecondsNow() + 4000;
  std::thread waiter([&] {
    WaitUntilMicroseconds(deadline);
    reached = MicrosecondsNow();
  });
  waiter.join();
  EXPECT_GE(reached, deadline);
}

TEST(WaitTest, TheRunLoopsWaitOnTheVirtualClockMovesToTheDeadlineOrByItsSlice) {
  clock_test::UseVirtualClock();
  const UInt64 now = MicrosecondsNow();
  struct Case {
    UInt64 ahead;
    UInt64 slice;
    bool reached;
    UInt64 moved;
  };
  const Case cases[] = {{300, 500, true, 300}, {500, 500, true, 500}, {501, 500, false, 500}, {9000, 2000, false, 2000}};
  UInt64 at = now;
  for (const Case& c : cases) {
    EXPECT_EQ(WaitForDeadlineOrWake(at + c.ahead, c.slice), c.reached) << c.ahead;
    EXPECT_EQ(MicrosecondsNow(), at + c.moved) << c.ahead;
    at = MicrosecondsNow();
  }
  EXPECT_TRUE(WaitForDeadlineOrWake(at - 1)) << "a past deadline is reached at once";
  EXPECT_EQ(MicrosecondsNow(), at);
  clock_test::UseRealClock();
}

TEST(WaitTest, TheRunLoopsWaitReachesItsDeadlineNeverEarlyAndEndsEarlyAfterASliceOrAWake) {
  // Reached, slept and spun.
  for (UInt64 ahead : {UInt64{0}, UInt64{80}, kWaitSpinMarginMicros + 300}) {
    const UInt64 deadline = MicrosecondsNow() + ahead;
    EXPECT_TRUE(WaitForDeadlineOrWake(deadline, 1000000)) << ahead;
    EXPECT_GE(MicrosecondsNow(), deadline) << ahead;
  }
  // A slice: back after it, the deadline still ahead.
  UInt64 begin = MicrosecondsNow();
  EXPECT_FALSE(WaitForDeadlineOrWake(begin + 1000000, 3000));
  EXPECT_GE(MicrosecondsNow() - begin, 3000u);
  EXPECT_LT(MicrosecondsNow() - begin, 500000u);

  // A wake from another thread ends a long wait.
  std::atomic<bool> waiting{false};
  std::thread source([&] {
    while (!waiting.load()) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    WakeDeadlineWait();
  });
  begin = MicrosecondsNow();
  waiting = true;
  EXPECT_FALSE(WaitForDeadlineOrWake(begin + 10000000, 10000000));
  EXPECT_LT(MicrosecondsNow() - begin, 5000000u) << "the wake ended the wait";
  source.join();

  // A wake while nobody waits ends the next wait at once, and only that one.
  WakeDeadlineWait();
  begin = MicrosecondsNow();
  EXPECT_FALSE(WaitForDeadlineOrWake(begin + 10000000, 10000000));
  EXPECT_LT(MicrosecondsNow() - begin, 5000000u);
  begin = MicrosecondsNow();
  EXPECT_FALSE(WaitForDeadlineOrWake(begin + 10000000, 20000));
  EXPECT_GE(MicrosecondsNow() - begin, 20000u) << "the wake was used up";
}

// A run at real-time priority spins a wide margin: a wake in it still ends
// the wait at once, so a response is not held until the deadline.
TEST(WaitTest, AWakeWhileTheRunLoopsWaitSpinsEndsItEarly) {
  const UInt64 margin = WaitSpinMargin();
  SetWaitSpinMargin(200000);
  std::atomic<bool> waiting{false};
  std::thread source([&] {
    while (!waiting.load()) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    WakeDeadlineWait();
  });
  const UInt64 begin = MicrosecondsNow();
  waiting = true;
  EXPECT_FALSE(WaitForDeadlineOrWake(begin + 150000, 10000000)) << "all of it within the margin";
  EXPECT_LT(MicrosecondsNow() - begin, 100000u) << "the wake ended the spin";
  source.join();
  SetWaitSpinMargin(margin);
  const UInt64 deadline = MicrosecondsNow() + 300;
  EXPECT_TRUE(WaitForDeadlineOrWake(deadline, 10000000)) << "the wake was used up";
  EXPECT_GE(MicrosecondsNow(), deadline);
}

}  // namespace
