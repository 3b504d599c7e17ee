// What the trial loop asks of the machine while a trial runs: it sleeps
// to each scheduled call through the platform's deadline wait (on the
// virtual clock only that wait moves time, so a loop that spun would never
// reach its calls), and it allocates nothing between the trial's start and
// its end, neither from the trial zone nor from the memory layer.
#include "LoopTestSupport.h"

#include <algorithm>

#include "platform/memory/Memory.h"
#include "platform/time/Wait.h"
#include "runtime/timer/MillisecondTimer.h"

namespace {

using device_test::Input;
using loop_test::S;

std::vector<UInt64>& WaitDeadlines() {
  static std::vector<UInt64> deadlines;
  return deadlines;
}
void NoteWait(UInt64 deadline) { WaitDeadlines().push_back(deadline); }

class LoopWaitTest : public LoopTest {
 protected:
  void SetUp() override {
    LoopTest::SetUp();
    S().stepMicros = 0;  // only the loop's own wait moves the clock
    WaitDeadlines().clear();
    wait_test::SetWaitObserver(NoteWait);
  }
  void TearDown() override {
    wait_test::SetWaitObserver(nullptr);
    LoopTest::TearDown();
  }
};

TEST_F(LoopWaitTest, TheLoopWaitsForEachScheduledCallWithItsDeadlineAndRunsItThen) {
  OpenTrial({"Trial::\r Events: ^A ^B ^C\r MinLoadTime: 40\r", "A::\r Onset: start\r Type: Out\r Duration: 25\r",
             "B::\r Onset: 10 after end of A\r Type: Out2\r Duration: 7\r",
             "C::\r Onset: 3 after start of B\r Type: Out\r Duration: 100\r"});
  SInt32 end = 0;
  ASSERT_TRUE(Run(0, &end));
  const auto waitedFor = [](SInt32 ms) {
    const UInt64 due = MillisecsToMicroseconds(static_cast<UInt32>(ms));
    return std::count(WaitDeadlines().begin(), WaitDeadlines().end(), due) > 0;
  };
  struct Call {
    const char* what;
    SInt32 at;
  };
  // The start ends after the load time; each onset and end is a call.
  const Call calls[] = {{"A's start", 40}, {"A's end", 65}, {"B's start", 75}, {"C's start", 78},
                        {"B's end", 82},   {"C's end", 178}};
  for (const Call& c : calls) EXPECT_TRUE(waitedFor(c.at)) << c.what << " at " << c.at;
  EXPECT_EQ(Event(0, 1)->ActualOnset, 40);
  EXPECT_EQ(Event(0, 2)->ActualOnset, 75);
  EXPECT_EQ(Event(0, 3)->ActualOnset, 78);
  EXPECT_EQ(end, 178);
  // Slices of sleep between the calls, not a turn per microsecond.
  const int slices = static_cast<int>(178 * 1000 / kWaitSliceMicros);
  EXPECT_LE(S().turns, slices + 2 * 6 + 2);
  for (UInt64 deadline : WaitDeadlines()) EXPECT_NE(deadline, UInt64{0}) << "a wait for a call already due";
}

TEST_F(LoopWaitTest, InputBetweenCallsIsSeenWithinASliceAndStampedWithItsOwnTime) {
  OpenTrial({"Trial::\r Events: ^A ^D\r MinLoadTime: 0\r Actions: ^K => ^TL\r", "K:: Keys[a]\r",
             "TL:: ShowStim\r", "ShowStim:: D\r", "A::\r Onset: start\r Type: Out\r Duration: 500\r",
             "D::\r Onset: none\r Type: Out2\r Duration: 5\r"});
  Input(1).pending.push_back({FirstMask(), 123});
  ASSERT_TRUE(Run());
  // No call is due at 123 ms: the slice ends the wait, so the key is
  // found at once and D shows then, not at A's end.
  EXPECT_EQ(Event(0, 2)->ActualOnset, 123);
  EXPECT_EQ(Event(0, 1)->ActualOnset, 0);
}

TEST_F(LoopWaitTest, ARunningTrialAllocatesNothingBetweenItsStartAndItsEnd) {
  // Events started by the schedule, by their dependencies and by input;
  // durations timed, and on input conditions with a time-out; an event's
  // own actions; a trial action that keeps running to the trial's end.
  OpenTrial({"Trial::\r Events: ^A ^B ^C ^D\r MinLoadTime: 5\r Actions: ^K => ^TL\r", "K:: Keys[a]\r",
             "TL:: ShowStim\r", "ShowStim:: D\r",
             "A::\r Onset: start\r Type: Out\r Duration: 40\r Actions: ^KB => ^TB\r", "KB:: Keys[b]\r",
             "TB:: RunEvent\r", "RunEvent:: C\r",
             "B::\r Onset: 10 after end of A\r Type: Out2\r Duration: Keys[x] TIME[300]\r",
             "C::\r Onset: none\r Type: Out\r Duration: 20\r", "D::\r Onset: none\r Type: Out2\r Duration: 15\r"});
  struct Reading {
    bool taken = false;
    UInt32 zone = 0;
    long blocks = 0;
  };
  static Reading start;
  start = Reading{};
  S().during = [] {
    if (start.taken) return;
    start = Reading{true, TrialZoneAllocations(), memory_test::Allocations()};
  };
  const SInt32 keyA = FirstMask();
  SInt32 keyB = 0;
  for (const auto& [text, mask] : Input(1).masks)
    if (text.find('b') != std::string::npos) keyB = mask;
  ASSERT_NE(keyB, 0);
  // Twice: the second trial reuses the zone the first one emptied.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    Again();
    start = Reading{};
    Input(1).pending.push_back({keyB, 20});
    Input(1).pending.push_back({keyA, 30});
    ASSERT_TRUE(Run());
    ASSERT_TRUE(start.taken);
    EXPECT_EQ(Event(0, 1)->Status, ENDED);
    EXPECT_EQ(Event(0, 2)->Status, ENDED);
    EXPECT_EQ(Event(0, 3)->Status, ENDED) << "the key during A showed C";
    EXPECT_EQ(Lines("Out2", "Oply 15 at 30").size(), 1u) << "the trial's key showed D";
    EXPECT_EQ(TrialZoneAllocations() - start.zone, 0u) << "records taken from the trial zone while running";
    EXPECT_EQ(memory_test::Allocations() - start.blocks, 0) << "blocks taken from the memory layer while running";
  }
}

}  // namespace
