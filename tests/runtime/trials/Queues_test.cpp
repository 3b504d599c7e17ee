// The schedule and action queues: time order and ties, calls that remove
// their own element or empty the queue, missing functions, putting actions
// up and taking them down with their masks, matches from the input device,
// instance counts, and removal while an action runs.
#include "TrialTestSupport.h"

#include "runtime/timer/Timer.h"

namespace {

using device_test::Addresses;
using device_test::Input;

// What the recording function saw, in call order.
struct Call {
  SInt16 paramc;
  SInt16 event_ref;
  SInt16 put_up_by_event;
  SInt32 responseTime;
};
std::vector<Call>& Calls() {
  static std::vector<Call> calls;
  return calls;
}
// An empty function means the recorder does nothing more. The object is static and outlives a
// test, so it is emptied in SetUp and TearDown; otherwise one test's callback would run inside the
// next test's calls.
std::function<void()>& During() {
  static std::function<void()> during;
  return during;
}
// Serves as the function of a scheduled call or an action. The call is noted before the During()
// callback runs, so a callback that removes the element or empties the queue still leaves its
// record. The parameters are ignored, which lets tests pass nullptr for them.
void Record(SInt16 paramc, Ptr*, SInt16 event_ref, SInt16 put_up_by_event) {
  Calls().push_back({paramc, event_ref, put_up_by_event, responseTime});
  if (During()) During()();
}

struct QueueTest : TrialTest {
  void SetUp() override {
    TrialTest::SetUp();
    Calls().clear();
    During() = nullptr;
  }
  void TearDown() override {
    During() = nullptr;
    TrialTest::TearDown();
  }

  static std::vector<SInt16> Scheduled() {
    std::vector<SInt16> out;
    for (SchedQueueElem* e = SchedHead; e; e = e->next) out.push_back(e->sqf.EventRef);
    return out;
  }
  static std::vector<SInt16> CalledEvents() {
    std::vector<SInt16> out;
    for (const Call& c : Calls()) out.push_back(c.event_ref);
    return out;
  }
  static size_t Queued() {
    size_t n = 0;
    for (ActionQueueElem* a = AQueueHead; a; a = a->next) ++n;
    return n;
  }

  // One event "A" whose action waits for the key conditions `keys` (each
  // "Keys[...]"), with `instances`; the compiled action.
  Action* OneAction(const std::string& keys, const char* instances = "1") {
    const std::string states = "K:: " + keys + "\r";
    const std::string rt = std::string("RT:: x\r instances: ") + instances + "\r";
    // The text in keys sets how many masks the action gets: "Keys[a] Keys[b]" gives two. A is
    // event 1, since 0 is the trial's start event.
    Open({"Trial::\r Events: ^A\r", "A::\r Onset: start\r Actions: ^K => ^L\r", states.c_str(), "L:: RT\r",
          rt.c_str()});
    EXPECT_TRUE(Build(1));
    return Actions(0, 1)[0];
  }
  // Puts the action up for event 1 with the recorder as its function.
  static ActionQueueElem* PutUp(const Action* act) {
    ActionQueueElem* elem = AddAction(act, 1);
    // The recorder replaces the function in the queue's copy alone, so the compiled action keeps
    // its own and can be put up again.
    elem->act.qf.ptr = Record;
    return elem;
  }
  static SInt32 MaskOf(const ActionQueueElem* elem, int i) { return elem->act.masks[i].mask; }
};

// Events 1 to 5 are added at 20, 10, 20, -5 and 10. The negative time sorts first, so 4 runs, then
// 2 and 5 at 10, then 1 and 3 at 20.
TEST_F(QueueTest, ScheduledCallsRunInTimeOrderAndTiesInTheOrderAdded) {
  AddSchedFunc(20, Record, 1, nullptr, 1);
  AddSchedFunc(10, Record, 1, nullptr, 2);
  AddSchedFunc(20, Record, 1, nullptr, 3);
  AddSchedFunc(-5, Record, 1, nullptr, 4);
  AddSchedFunc(10, Record, 1, nullptr, 5);
  EXPECT_EQ(Scheduled(), (std::vector<SInt16>{4, 2, 5, 1, 3}));
  while (SchedHead) DoSchedFunc(SchedHead);
  EXPECT_EQ(CalledEvents(), (std::vector<SInt16>{4, 2, 5, 1, 3}));
  EXPECT_EQ(Calls()[0].put_up_by_event, 4) << "both references are the event";
  EXPECT_EQ(Calls()[0].paramc, 1);
}

TEST_F(QueueTest, ACallMayRemoveItsOwnElementOrEmptyTheQueue) {
  struct Case {
    const char* what;
    std::function<void()> during;
    std::vector<SInt16> left;
  };
  // The last member is what stays queued after event 1's call, with event 2 waiting at 5. In the
  // third case the new call for event 9 at time 0 sorts ahead of 2, and it is still there because
  // DoSchedFunc makes one call and does not go on to others that are due.
  const Case cases[] = {
      {"removes itself", [] { RemoveSchedFunc(SchedHead); }, {2}},
      {"empties the queue", [] { purge_schedule(); }, {}},
      {"adds at its own time", [] { AddSchedFunc(0, Record, 1, nullptr, 9); }, {9, 2}},
      {"runs nothing else", nullptr, {2}},
  };
  for (const Case& c : cases) {
    purge_schedule();
    Calls().clear();
    AddSchedFunc(0, Record, 1, nullptr, 1);
    AddSchedFunc(5, Record, 1, nullptr, 2);
    During() = c.during;
    DoSchedFunc(SchedHead);
    During() = nullptr;
    EXPECT_EQ(CalledEvents(), std::vector<SInt16>{1}) << c.what;
    EXPECT_EQ(Scheduled(), c.left) << c.what;
  }
}

TEST_F(QueueTest, AMissingFunctionIsReportedAndItsElementRemovedUncalled) {
  AddSchedFunc(0, nullptr, 1, nullptr, 1);
  AddSchedFunc(0, Record, 1, nullptr, 2);
  DoSchedFunc(SchedHead);  // the consistency failure answers OK by default
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().header, "Assert Failure");
  EXPECT_NE(messages.last().text.find("(&sched_elem->sqf)->ptr"), std::string::npos);
  EXPECT_NE(messages.last().text.find("EM3"), std::string::npos);
  EXPECT_EQ(Scheduled(), std::vector<SInt16>{2});

  const Action* act = OneAction("Keys[a]");
  ActionQueueElem* elem = AddAction(act, 1);
  elem->act.qf.ptr = nullptr;
  messages.clear();
  // The second argument is the expression text that the failure message quotes. Nothing is called,
  // so the result is 0.
  EXPECT_EQ(fire_action(elem, "(&(action->act.qf))->ptr"), 0);
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_NE(messages.last().text.find("(&(action->act.qf))->ptr"), std::string::npos);
  EXPECT_EQ(Queued(), 0u) << "removed, not called";
}

TEST_F(QueueTest, AnActionPutUpHasItsOwnMasksRegisteredUntilItIsTakenDown) {
  const Action* act = OneAction("Keys[a] Keys[b]");
  device_test::Log().clear();
  ActionQueueElem* elem = AddAction(act, 1);
  EXPECT_EQ(AQueueHead, elem);
  EXPECT_EQ(AQueueTail, elem);
  ASSERT_EQ(elem->act.numMasks, 2);
  EXPECT_NE(elem->act.masks, act->masks) << "copies of its own";
  EXPECT_EQ(elem->act.qf.PutUpByEvent, 1);
  EXPECT_EQ(elem->act.qf.EventRef, 1) << "without ActiveUntil: its own event";
  EXPECT_EQ(LogOf("Keys"), (std::vector<std::string>{"Iadd " + std::to_string(MaskOf(elem, 0)),
                                                     "Iadd " + std::to_string(MaskOf(elem, 1))}));
  // The device files a registration under its mask and holds the address of the queue element's
  // own mask entry, not the compiled action's. DoInputAction is given such an address for a match,
  // so it has to be withdrawn before the element goes.
  EXPECT_EQ(Addresses(Input(1).actions[MaskOf(elem, 0)]),
            Addresses({reinterpret_cast<Ptr>(&elem->act.masks[0])}));

  ActionQueueElem* trialLevel = AddAction(act, 0);
  EXPECT_EQ(trialLevel->act.qf.EventRef, kEventRefTrialEnd) << "a trial's own lasts to the trial's end";
  EXPECT_EQ(AQueueTail, trialLevel);
  EXPECT_EQ(elem->next, trialLevel);

  device_test::Log().clear();
  const SInt32 first = MaskOf(elem, 0);
  RemoveAction(elem);
  EXPECT_EQ(LogOf("Keys"), (std::vector<std::string>{"ldel " + std::to_string(first), "ldel " + std::to_string(first + 1)}));
  EXPECT_EQ(AQueueHead, trialLevel);
  // Both elements came from the same compiled action and share the mask value, so two addresses
  // were filed under it and taking one element down withdraws one of them.
  EXPECT_EQ(Input(1).actions[first].size(), 1u) << "the other action's copy stays";
  purge_actions();
  EXPECT_EQ(AQueueHead, nullptr);
  EXPECT_EQ(AQueueTail, nullptr);
  EXPECT_TRUE(Input(1).actions[first].empty());
}

TEST_F(QueueTest, MatchesKeepTheirFirstTimeAndTheEarliestMaskFiresFirst) {
  const Action* act = OneAction("Keys[a] Keys[b] Keys[c]", "32767");
  ActionQueueElem* elem = PutUp(act);
  SetIDEVMaskAction(DoInputAction);
  // Each entry is a mask and its time. Mask 1 matches at 0 and again at 40 and keeps 0; masks 0
  // and 2 both match at 30. The firings come in the order mask 1, mask 0, mask 2, with the times
  // 0, 30 and 30.
  Input(1).pending = {{MaskOf(elem, 1), 0}, {MaskOf(elem, 1), 40}, {MaskOf(elem, 2), 30}, {MaskOf(elem, 0), 30}};
  SetMillisecs(100);  // every match is due at this poll
  ASSERT_NE(PollIDEVs(), 0);
  EXPECT_TRUE(Input(1).pending.empty());
  EXPECT_EQ(first_matched_response_mask(&elem->act), &elem->act.masks[1]) << "a response at clock time 0 counts";
  EXPECT_EQ(elem->act.masks[1].time, 0) << "the first match's time";

  EXPECT_EQ(fire_matched_actions(), 3);
  ASSERT_EQ(Calls().size(), 3u);
  EXPECT_EQ(Calls()[0].responseTime, 0);
  EXPECT_EQ(Calls()[1].responseTime, 30) << "masks 0 and 2 at 30: the lower index first";
  EXPECT_EQ(Calls()[2].responseTime, 30);
  EXPECT_EQ(responseTime, 0) << "outside a firing";
  EXPECT_EQ(first_matched_response_mask(&elem->act), nullptr) << "every match consumed";
  EXPECT_EQ(elem->act.instances, -32767) << "unlimited never counts down";
  EXPECT_EQ(Queued(), 1u);
}

TEST_F(QueueTest, InstanceCountsLimitFiringsFromInput) {
  struct Case {
    const char* instances;
    int matches;
    size_t fired;
    bool stays;
  };
  const Case cases[] = {
      {"1", 2, 1, false},
      {"2", 3, 2, false},
      {"32767", 4, 4, true},
      {"0", 2, 0, true},
  };
  const Action* act = OneAction("Keys[a]");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.instances);
    Action copy = *act;
    copy.instances = static_cast<SInt16>(std::atoi(c.instances));
    ActionQueueElem* elem = PutUp(&copy);
    Calls().clear();
    // The queue is asked before each match because a used-up action is gone and its mask address
    // with it. With "2" and three matches, two firings use it up and the third match is not sent;
    // with "0" nothing fires but the element stays.
    for (int i = 0; i < c.matches && Queued(); ++i) {
      DoInputAction(reinterpret_cast<Ptr>(&elem->act.masks[0]), 100 + i);
      fire_matched_actions();
    }
    EXPECT_EQ(Calls().size(), c.fired);
    EXPECT_EQ(Queued(), c.stays ? 1u : 0u);
    purge_actions();
  }

  struct Count {
    SInt16 before;
    SInt16 after;
  };
  // A positive count has not fired yet; after the first firing, what is left is held as a negative
  // number that climbs to 0. So 3 goes to -2, -1 and 0, three firings in all, while 32767 becomes
  // -32767 and stays there.
  const Count counts[] = {{1, 0}, {2, -1}, {3, -2}, {-2, -1}, {-1, 0}, {32767, -32767}, {-32767, -32767}, {0, 0}};
  for (const Count& c : counts) EXPECT_EQ(CountFiring(c.before), c.after) << c.before;
}

TEST_F(QueueTest, RemovingTheRunningActionOnlyMarksItUntilItsFunctionReturns) {
  const Action* act = OneAction("Keys[a]", "5");
  ActionQueueElem* elem = PutUp(act);
  static ActionQueueElem* self;
  static bool queuedDuringCall;
  self = elem;
  queuedDuringCall = false;
  During() = [] {
    RemoveAction(self);
    // Looked at inside the call, while the element still exists, and kept in a static because the
    // element is gone when fire_action returns.
    queuedDuringCall = AQueueHead == self && (self->flag & kActionRemoveAsked);
  };
  EXPECT_EQ(fire_action(elem, nullptr), 0);
  EXPECT_TRUE(queuedDuringCall) << "still queued, marked";
  EXPECT_EQ(Queued(), 0u) << "gone once its function returned";

  // A call that empties the whole queue leaves nothing to touch.
  elem = PutUp(act);
  PutUp(act);
  During() = [] { purge_actions(); };
  EXPECT_EQ(fire_action(elem, nullptr), 0);
  EXPECT_EQ(Queued(), 0u);

  // Actions that a call removes are not fired after it.
  ActionQueueElem* a = PutUp(act);
  ActionQueueElem* b = PutUp(act);
  self = b;
  During() = [] {
    if (self) RemoveAction(self);
    self = nullptr;
  };
  DoInputAction(reinterpret_cast<Ptr>(&a->act.masks[0]), 10);
  DoInputAction(reinterpret_cast<Ptr>(&b->act.masks[0]), 10);
  Calls().clear();
  // Both actions have a match waiting, but a fires first and takes b down, so one firing is
  // counted. The element a stays, having used one of its five instances.
  EXPECT_EQ(fire_matched_actions(), 1);
  EXPECT_EQ(Queued(), 1u);
}

TEST_F(QueueTest, TheRunListAndTheDisableLists) {
  Open({"Trial::\r Events: ^A ^B\r", "A::\r Onset: start\r Actions: ^K => ^L ^K => ^L2\r", "B::\r", "K:: Keys[a]\r",
        "L:: RT\r", "L2:: QuitTrial\r", "RT:: x\r", "QuitTrial::\r"});
  ASSERT_TRUE(Build(1));
  for (SInt16 e : {0, 1, 2, 1}) AddToRunList(e);
  RemoveFromRunList(1);
  std::vector<SInt16> newestFirst;
  // RunList is the newest end and prev leads to older elements. After adding 0, 1, 2 and 1, the
  // removal takes the last 1 and leaves the earlier one in its place.
  for (RunListElem* r = RunList; r; r = r->prev) newestFirst.push_back(r->event_num);
  EXPECT_EQ(newestFirst, (std::vector<SInt16>{2, 1, 0})) << "the newest element of the event goes";

  // An event with actions gets a list with an entry of 0 for each of them, and an event without
  // actions gets a null list. Here event 1 has two actions, events 0 and 2 none.
  init_disable_lists(Trial(0));
  ASSERT_NE(disable_action, nullptr);
  EXPECT_EQ(disable_action[0], nullptr) << "the start event has no actions";
  ASSERT_NE(disable_action[1], nullptr);
  EXPECT_EQ(disable_action[1][0], 0);
  EXPECT_EQ(disable_action[1][1], 0);
  EXPECT_EQ(disable_action[2], nullptr);

  ASSERT_TRUE(init_event_num_ptrs(Trial(0)));
  EXPECT_EQ(*reinterpret_cast<SInt16*>(event_num_ptrs[2]), 2);
  // This call's parameters point into event_num_ptrs, so the table and the schedule have to go
  // together; a call left queued would point into a table that is gone.
  AddSchedFunc(0, Record, 1, &event_num_ptrs[2], 2);
  AddAction(Actions(0, 1)[0], 1);
  event_dependency_list dep{1, 0, kAfterEnd, 0, nullptr, nullptr, 0};
  add_dependency(&dep, &onset_refs_head);
  purge_all_queues();
  EXPECT_EQ(event_num_ptrs, nullptr);
  EXPECT_EQ(SchedHead, nullptr);
  EXPECT_EQ(AQueueHead, nullptr);
  EXPECT_EQ(RunList, nullptr);
  EXPECT_EQ(onset_refs_head, nullptr);
}

}  // namespace
