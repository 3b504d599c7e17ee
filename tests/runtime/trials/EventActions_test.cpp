// The event actions called directly on a built trial: ending and aborting
// (states, durations, followers, the actions that go and the END actions
// that fire), scheduling by an onset text and unscheduling, and removing
// or disabling actions by function, event and condition device.
#include "LoopTestSupport.h"

#include "runtime/trials/BuiltinActions.h"

namespace {

struct EventActionTest : LoopTest {
  // Events 1, 2 and 3 are A, B and C. Beyond the usual preparation the dependency lists are built
  // here, since ending A must find B through them.
  void SetUp() override {
    LoopTest::SetUp();
    OpenTrial({"Trial::\r Events: ^A ^B ^C\r",
               "A::\r Onset: start\r Type: Out\r Duration: 100\r Actions: ^K => ^L ^Fin => ^Show\r", "K:: Keys[a]\r",
               "L:: Feedback\r", "Feedback:: Correct\r ActiveUntil: B\r", "Fin:: END\r", "END::\r",
               "Show:: ShowStim\r", "ShowStim:: C\r", "B::\r Onset: end of A\r",
               "C::\r Onset: none\r Type: Out2\r Duration: 10\r"});
    tr = 0;
    init_event_num_ptrs(Trial(0));
    init_disable_lists(Trial(0));
    ASSERT_TRUE(Completes([] { build_event_dependency_lists(0); }));
  }
  // The address of one slot serves as a parameter array of length one. The slots after it belong
  // to the following events, so it fits only calls that pass a count of 1.
  static Ptr* Of(SInt16 k) { return &event_num_ptrs[k]; }
  static Ptr Str(const char* text) {
    return reinterpret_cast<Ptr>(static_cast<intptr_t>(AddToZYMList(Experiment.ParamStrings, text, 1)));
  }
  static size_t Queued() {
    size_t n = 0;
    for (ActionQueueElem* a = AQueueHead; a; a = a->next) ++n;
    return n;
  }
  // A's two actions, put up as A would: Feedback (active until B) and
  // ShowStim of C on A's END condition.
  static void PutUpAsA() {
    for (Action* act : Actions(0, 1)) AddAction(act, 1);
  }
};

TEST_F(EventActionTest, EndingAnEventThatNeverRanStillEndsItAndStartsItsFollowers) {
  SetMillisecs(300);
  ASSERT_TRUE(Completes([] { EndEvent(1, Of(1), 1, 1); }));
  EXPECT_EQ(Event(0, 1)->Status, ENDED);
  // A has no onset of its own, so the duration comes out as the clock at its end, 300. The second
  // end at 400 would change it to 400 if it were not ignored.
  EXPECT_EQ(Event(0, 1)->ActualDuration, 300);
  EXPECT_TRUE(Lines("Out", "Oclr").empty()) << "nothing was showing";
  ASSERT_NE(SchedHead, nullptr);
  EXPECT_EQ(SchedHead->sqf.ptr, RunEvent);
  EXPECT_EQ(SchedHead->sqf.EventRef, 2) << "B follows A's end";
  EXPECT_EQ(SchedHead->time, 300);
  EXPECT_EQ(Event(0, 2)->Status, ON_QUEUE);

  SetMillisecs(400);
  ASSERT_TRUE(Completes([] { EndEvent(1, Of(1), 1, 1); }));
  EXPECT_EQ(Event(0, 1)->ActualDuration, 300) << "a late end does nothing";
  // A second pass through A's followers would queue B twice; a single entry shows that the late
  // end stopped before it got there.
  EXPECT_EQ(SchedHead->next, nullptr);
}

TEST_F(EventActionTest, EndingFiresOwnEndActionsAndTakesTheActionsActiveUntilItAbortingFiresNothing) {
  struct Case {
    EMActionProc how;
    SInt16 status;
    bool endActionFired;
  };
  const Case cases[] = {{EndEvent, ENDED, true}, {AbortEvent, ABORTED, false}};
  for (const Case& c : cases) {
    // Both cases use the same built trial, so the action queue, the device log and the two states
    // are put back by hand before each one.
    purge_actions();
    device_test::Log().clear();
    Event(0, 1)->Status = SHOWING;
    Event(0, 2)->Status = RUNNING;
    PutUpAsA();
    ASSERT_EQ(Queued(), 2u);
    // B ends first: the action A put up that lasts until B goes with it.
    ASSERT_TRUE(Completes([&] { c.how(1, Of(2), 2, 2); }));
    // What remains is ShowStim, which waits for A's END condition and does not depend on B.
    EXPECT_EQ(Queued(), 1u);
    EXPECT_EQ(Event(0, 2)->Status, c.status);
    ASSERT_TRUE(Completes([&] { c.how(1, Of(1), 1, 1); }));
    EXPECT_EQ(Event(0, 1)->Status, c.status);
    EXPECT_EQ(Queued(), 0u);
    // C is the only event that B's and A's ends can put on Out2 here, so one 'Oply' there means
    // that the END action fired. The queue is empty in both cases, so it could not tell firing
    // from plain removal.
    EXPECT_EQ(Lines("Out2", "Oply").size(), c.endActionFired ? 1u : 0u) << "A's END action shows C";
    EXPECT_EQ(Lines("Out", "Oclr").size(), 1u) << "both clear by the rule";
  }
}

TEST_F(EventActionTest, ScheduleEventRunsNowAfterAKnownTimeOrOnTheNextReference) {
  struct Case {
    const char* onset;
    SInt32 scheduledAt;  // -1: none, a one-shot dependency instead
  };
  // A started at 200 and lasted 50, so it ended at 250, and the clock is at 300. "none" means now,
  // 300. 100 after the end is 350, still ahead. 20 after the end is 270, already past, so the
  // event waits for A's next end instead.
  const Case cases[] = {{"none", 300}, {"100 after end of A", 350}, {"20 after end of A", -1}};
  for (const Case& c : cases) {
    // The dependencies built in SetUp go too, so that any entry found at the head of the list
    // afterwards is the one made by this call.
    purge_schedule();
    purge_dependency_lists();
    Event(0, 1)->Status = ENDED;
    Event(0, 1)->ActualOnset = 200;
    Event(0, 1)->ActualDuration = 50;
    SetMillisecs(300);
    Ptr params[] = {event_num_ptrs[3], Str(c.onset)};
    ASSERT_TRUE(Completes([&] { ScheduleEvent(2, params, -3, 0); })) << c.onset;
    if (c.scheduledAt >= 0) {
      ASSERT_NE(SchedHead, nullptr) << c.onset;
      EXPECT_EQ(SchedHead->time, c.scheduledAt) << c.onset;
      EXPECT_EQ(SchedHead->sqf.ptr, RunEvent) << c.onset;
      EXPECT_EQ(Event(0, 3)->Status, ON_DECK) << "scheduling here leaves the state";
    } else {
      EXPECT_EQ(SchedHead, nullptr) << c.onset;
      ASSERT_NE(onset_refs_head, nullptr);
      EXPECT_EQ(onset_refs_head->dependent, 3);
      EXPECT_EQ(onset_refs_head->delete_me, 1) << "used once";
    }
  }
  // Both ways of waiting are taken back.
  Ptr params[] = {event_num_ptrs[3], Str("none")};
  // The one-shot dependency of the last case above is still in place, and this call adds a
  // scheduled one. Event 3 now waits in both ways at once.
  ASSERT_TRUE(Completes([&] { ScheduleEvent(2, params, -3, 0); }));
  Ptr c[] = {event_num_ptrs[3]};
  ASSERT_TRUE(Completes([&] { UnscheduleEvent(1, c, -3, 0); }));
  EXPECT_EQ(SchedHead, nullptr);
  for (event_dependency_list* d = onset_refs_head; d; d = d->next) EXPECT_NE(d->dependent, 3);
}

TEST_F(EventActionTest, KillActionDisablesActionsOfEventsNotRunAndRemovesQueuedOnes) {
  // The places are fixed: function, event, condition device. A string left out is -1, and an event
  // left out is a null pointer.
  Ptr byFunction[] = {Str("ShowStim"), event_num_ptrs[1], reinterpret_cast<Ptr>(intptr_t{-1})};
  ASSERT_TRUE(Completes([&] { KillAction(3, byFunction, -3, 0); }));
  // The first index is the event and the second the action's place in the event's list: for A, 0
  // is Feedback and 1 is ShowStim.
  EXPECT_EQ(disable_action[1][0], 0) << "Feedback stays";
  EXPECT_EQ(disable_action[1][1], 1) << "ShowStim will not go up";
  ASSERT_TRUE(Completes([] { RunEvent(1, Of(1), 1, 1); }));
  ASSERT_EQ(Queued(), 1u);
  EXPECT_EQ(AQueueHead->act.qf.ptr, Feedback);

  // A device that is not connected names every condition.
  Ptr byDevice[] = {reinterpret_cast<Ptr>(intptr_t{-1}), event_num_ptrs[1], Str("Mouse")};
  // A has run by now, so its action is already queued and has to be taken out of the queue;
  // marking it as disabled would come too late.
  ASSERT_TRUE(Completes([&] { KillAction(3, byDevice, -3, 0); }));
  EXPECT_EQ(Queued(), 0u);

  // With no function, event or device given, the call must stop with a message and not be read as
  // a request to remove everything.
  Ptr neither[] = {reinterpret_cast<Ptr>(intptr_t{-1}), nullptr, reinterpret_cast<Ptr>(intptr_t{-1})};
  EXPECT_FALSE(Completes([&] { KillAction(3, neither, -3, 0); }));
  EXPECT_EQ(messages.last().text, Text(EM_FUNCTION_MESSAGES, EMFMFNSES, FunctionTable[REMOVE_ACT].name, 1,
                                       ConstantString(EM_KEYWORDS, EMSK, "")));
}

}  // namespace
