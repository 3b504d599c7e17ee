// The deadline wait: exact and instant on the virtual clock, never early
// on the real one, and the same from another thread.
#include "platform/time/Wait.h"

#include <gtest/gtest.h>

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

}  // namespace
