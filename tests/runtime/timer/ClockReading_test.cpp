// The run-time clock against the virtual microsecond counter: whole
// milliseconds since its start, a start set ahead of the counter, and the
// wrap of the 32-bit reading.
#include <gtest/gtest.h>

#include "platform/time/Clock.h"
#include "runtime/timer/Timer.h"

namespace {

class ClockReadingTest : public ::testing::Test {
 protected:
  void SetUp() override { clock_test::UseVirtualClock(); }
  void TearDown() override { clock_test::UseRealClock(); }
};

TEST_F(ClockReadingTest, ReadsWholeMillisecondsFromTheSetTime) {
  struct Case {
    UInt32 set;
    UInt64 advanceMicros;
    UInt32 reads;
  };
  const Case cases[] = {
      {0, 0, 0},
      {0, 999, 0},
      {0, 1000, 1},
      {1000, 2500, 1002},
      {4000000000u, 1000, 4000000001u},  // ahead of the counter since the process started
      {0xFFFFFFFFu, 2000, 1},            // the 32-bit reading wraps
  };
  for (const Case& c : cases) {
    SetMillisecs(c.set);
    clock_test::AdvanceMicroseconds(c.advanceMicros);
    EXPECT_EQ(GetMillisecs(), c.reads) << c.set << " + " << c.advanceMicros << " us";
  }
}

}  // namespace
