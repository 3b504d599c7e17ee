// Onsets that wait for their frame: output fakes "Out" and "Out2" leave
// every onset and clear time pending until the next frame of a simulated
// 50 Hz display, whose time the resolver learns 5 ms after it (as a swap
// returns late); the loop goes on meanwhile, and everything it schedules
// or records counts from the frames.
#include "LoopTestSupport.h"

#include "runtime/data/DataQueries.h"
#include "runtime/trials/BuiltinActions.h"
#include "runtime/trials/PendingOnsets.h"

namespace {

using device_test::Input;
using loop_test::S;

constexpr SInt32 kFrameMs = 20;
constexpr SInt32 kFrameKnownAfterMs = 5;

// The first frame after `t`.
SInt32 FrameAfter(SInt32 t) { return (t / kFrameMs + 1) * kFrameMs; }

struct FrameSlot {
  SInt32* slot;
  SInt32 frame;
};
std::vector<FrameSlot>& FrameSlots() {
  static std::vector<FrameSlot> slots;
  return slots;
}

void LeaveForFrame(SInt32* slot) {
  *slot = kOnsetPending;
  FrameSlots().push_back({slot, FrameAfter(loop_test::Clock())});
}

// The resolver the stimuli would set: a frame is known once its report
// came; waiting moves the clock to the report.
bool ResolveFrames(bool wait) {
  std::vector<FrameSlot>& slots = FrameSlots();
  for (auto it = slots.begin(); it != slots.end();) {
    const SInt32 known = it->frame + kFrameKnownAfterMs;
    if (wait && loop_test::Clock() < known)
      clock_test::AdvanceMicroseconds(static_cast<UInt64>(known - loop_test::Clock()) * 1000);
    if (loop_test::Clock() < known) {
      ++it;
      continue;
    }
    *it->slot = it->frame;
    it = slots.erase(it);
  }
  return !slots.empty();
}

// A device that reports no onset at all, instead of one with frames.
bool& SilentOut() {
  static bool silent = false;
  return silent;
}

template <int N>
void FramePlay(OPlayParams* p) {
  device_test::Note(device_test::Output(N).tag, "Oply at " + std::to_string(loop_test::Clock()));
  if (N == 4 && SilentOut()) return;
  LeaveForFrame(p->onset);
}
template <int N>
void FrameClear(OClearParams* p) {
  device_test::Note(device_test::Output(N).tag, "Oclr at " + std::to_string(loop_test::Clock()));
  LeaveForFrame(p->time);
}
template <int N>
void UseFrameRows() {
  for (CodeFuncPair& row : Module(N).rows) {
    if (row.msgCode == 'Oply') row.Func = device_test::P(FramePlay<N>);
    if (row.msgCode == 'Oclr') row.Func = device_test::P(FrameClear<N>);
  }
}

class PendingOnsetTest : public LoopTest {
 protected:
  void SetUp() override {
    LoopTest::SetUp();
    S().stepMicros = 0;  // only the loop's own wait moves the clock
    FrameSlots().clear();
    SilentOut() = false;
    UseFrameRows<4>();
    UseFrameRows<5>();
    saved_ = onsetHooks;
    onsetHooks.ResolveShownStamps.Set(ResolveFrames);
  }
  void TearDown() override {
    onsetHooks = saved_;
    FrameSlots().clear();
    LoopTest::TearDown();
  }

 private:
  OnsetHooks saved_;
};

TEST_F(PendingOnsetTest, StimuliDueTogetherAllGoUpAndEverythingCountsFromTheirFrames) {
  OpenTrial({"Trial::\r Events: ^A ^B ^C\r MinLoadTime: 0\r", "A::\r Onset: start\r Type: Out\r Duration: 90\r",
             "B::\r Onset: start\r Type: Out2\r Duration: 45\r",
             "C::\r Onset: 5 after start of A\r Type: Out2\r Duration: 10\r"});
  static bool started;
  static UInt32 zoneAtStart;
  started = false;
  S().during = [] {
    if (!started) zoneAtStart = TrialZoneAllocations();
    started = true;
  };
  ASSERT_TRUE(Run());
  EXPECT_EQ(TrialZoneAllocations(), zoneAtStart) << "the looks for the frames took their records from the reserve";
  EXPECT_EQ(Lines("Out", "Oply"), std::vector<std::string>{"Oply at 0"});
  EXPECT_EQ(Lines("Out2", "Oply"), (std::vector<std::string>{"Oply at 0", "Oply at 25"}))
      << "B went up at once, not after A's frame was known; C 5 ms after A's frame, once it was known";
  struct Expected {
    SInt16 event;
    SInt32 onset, clearedAt;
  };
  // Each end is due its duration after its onset's frame; its clear
  // shows in the frame after that.
  const Expected expected[] = {{1, 20, 20 + 90}, {2, 20, 20 + 45}, {3, 40, 40 + 10}};
  for (const Expected& x : expected) {
    SCOPED_TRACE(x.event);
    EXPECT_EQ(Event(0, x.event)->ActualOnset, x.onset);
    EXPECT_EQ(Event(0, x.event)->ActualDuration, FrameAfter(x.clearedAt) - x.onset);
    EXPECT_EQ(DataGetActualOnset(1, x.event), x.onset) << "the data row's onset";
    EXPECT_EQ(DataGetActualDuration(1, x.event), FrameAfter(x.clearedAt) - x.onset);
  }
  EXPECT_EQ(Lines("Out", "Oclr"), std::vector<std::string>{"Oclr at 110"});
  EXPECT_TRUE(FrameSlots().empty()) << "the trial's end resolved every stamp";
  EXPECT_LT(S().turns, 1000) << "the loop slept between its looks for the frames";
}

TEST_F(PendingOnsetTest, AResponseBeforeItsEventsFrameIsKnownIsTimedFromTheFrame) {
  OpenTrial({"Trial::\r Events: ^A\r MinLoadTime: 0\r",
             "A::\r Onset: start\r Type: Out\r Duration: 200\r Actions: ^K => ^L\r", "K:: Keys[a]\r", "L:: RT\r",
             "RT:: Hit A\r"});
  // After A's frame at 20, before its report at 25.
  Input(1).pending.push_back({FirstMask(), 22});
  ASSERT_TRUE(Run());
  ASSERT_EQ(Experiment.Data->count, 1);
  const auto* rec = static_cast<DataRecord*>(GetFromList(Experiment.Data, 0));
  EXPECT_EQ(rec->time, 2);
  EXPECT_EQ(Event(0, 1)->ActualOnset, 20);
}

// Scheduling after the start or the end of an event whose frame is not
// known yet counts from the frame, not from the pending mark; after its
// start nothing waits for the frame.
TEST_F(PendingOnsetTest, SchedulingAfterAPendingOnsetCountsFromItsFrame) {
  struct Case {
    const char* onset;
    SInt32 calledAt;
    SInt32 shownAt;   // D's 'Oply', -1 for none
    SInt32 returned;  // the clock as ScheduleEvent returned
  };
  // A goes up at 0 in the frame at 20, known at 25; it ends at 50, its
  // clear shows at 60, known at 65; E keeps the trial going.
  // Past already with the frame's time: the event waits for A's next
  // start, as after a known start.
  const Case cases[] = {{"100 after start of A", 22, 20 + 100, 22},
                        {"1 after start of A", 22, -1, 25},
                        {"30 after end of A", 52, 20 + 40 + 30, 65}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.onset);
    OpenTrial({"Trial::\r Events: ^A ^D ^E\r MinLoadTime: 0\r", "A::\r Onset: start\r Type: Out\r Duration: 30\r",
               "D::\r Onset: none\r Type: Out2\r Duration: 10\r", "E::\r Onset: start\r Duration: 300\r"});
    static const Case* now;
    static SInt32 returned;
    now = &c;
    returned = -1;
    S().during = [] {
      if (returned >= 0 || loop_test::Clock() < now->calledAt) return;
      const auto text =
          reinterpret_cast<Ptr>(static_cast<intptr_t>(AddToZYMList(Experiment.ParamStrings, now->onset, 1)));
      Ptr params[] = {event_num_ptrs[2], text};
      ScheduleEvent(2, params, -3, 0);
      returned = loop_test::Clock();
    };
    ASSERT_TRUE(Run());
    const std::vector<std::string> shown = c.shownAt < 0 ? std::vector<std::string>{}
                                                          : std::vector<std::string>{"Oply at " + std::to_string(c.shownAt)};
    EXPECT_EQ(Lines("Out2", "Oply"), shown);
    EXPECT_EQ(returned, c.returned);
    TearDown();
    SetUp();
  }
}

// Without an end, an event whose device reports no onset holds nothing
// back: what starts after its start is scheduled at once, as it was
// before frames were awaited (with an end the run stops after a second,
// as LoopTest's AnOnsetNotReported... shows).
TEST_F(PendingOnsetTest, AnUnreportedOnsetWithoutAnEndHoldsNothingBack) {
  SilentOut() = true;
  OpenTrial({"Trial::\r Events: ^A ^B\r MinLoadTime: 0\r Actions: ^K => ^Quit\r", "K:: Keys[q]\r",
             "Quit:: QuitTrial\r", "QuitTrial::\r", "A::\r Onset: start\r Type: Out\r Duration: SELF_TERMINATE\r",
             "B::\r Onset: 5 after start of A\r Type: Out2\r Duration: 10\r"});
  Input(1).pending.push_back({FirstMask(), 100});
  ASSERT_TRUE(Run());
  EXPECT_EQ(Lines("Out2", "Oply"), std::vector<std::string>{"Oply at 4"}) << "from the unreported -1, at once";
}

// A trial quit while an onset waits for its frame still aborts the event
// (its stimulus comes down), as it would once its end was scheduled.
TEST_F(PendingOnsetTest, QuittingBeforeAnOnsetIsKnownAbortsAndClearsTheEvent) {
  OpenTrial({"Trial::\r Events: ^A\r MinLoadTime: 0\r Actions: ^K => ^Quit\r", "K:: Keys[q]\r", "Quit:: QuitTrial\r",
             "QuitTrial::\r", "A::\r Onset: start\r Type: Out\r Duration: 500\r"});
  Input(1).pending.push_back({FirstMask(), 10});
  SInt32 end = 0;
  ASSERT_TRUE(Run(0, &end));
  EXPECT_EQ(Event(0, 1)->Status, ABORTED);
  EXPECT_EQ(Lines("Out", "Oclr"), std::vector<std::string>{"Oclr at 10"});
  EXPECT_EQ(Event(0, 1)->ActualOnset, 20);
  EXPECT_EQ(Event(0, 1)->ActualDuration, 0) << "cleared in the frame it went up in";
  EXPECT_LT(end, 100) << "not kept to its duration";
}

}  // namespace
