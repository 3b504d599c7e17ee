// Onset references and dependencies: the forms of an onset text and its
// errors, the default onset, a trial that nothing starts, and the order in
// which the dependents of one reference are scheduled.
#include "TrialTestSupport.h"

namespace {

struct OnsetTest : TrialTest {
  // Events 1 "Target", 2 "Target Name", 3 "2nd Target", 4 "C".
  void OpenTrial() {
    // The names are chosen to be awkward: one contains a space and begins with another event's
    // name, and one begins with a digit, so that "end of 2" and "end of 2nd Target" have to lead
    // to different events.
    Open({"Trial::\r Events: ^Target ^TN ^Second ^C\r", "Target::\r Onset: start\r",
          "TN::\r Name: Target Name\r Onset: none\r", "Second::\r Name: 2nd Target\r Onset: none\r", "C::\r"});
    ASSERT_TRUE(Build(1)) << Texts().back();
    tr = 0;
  }

  struct Read {
    SInt16 result;
    SInt16 reference;
    SInt16 type;
    SInt32 delay;
  };
  // Reads `text` for event 4, answering notices with OK.
  static Read Parse(const char* text) {
    event_dependency_list dep{};
    // No onset text yields -7, so a field that still holds it was not written. "none" is expected
    // to leave both fields this way.
    dep.reference = -7;
    dep.dependency_type = -7;
    Answering ok(MSG_OK);
    const SInt16 result = parse_onset_ref(4, text, &dep);
    EXPECT_EQ(dep.dependent, 4) << text;
    return {result, dep.reference, dep.dependency_type, dep.delay};
  }

  // The events are listed from the head of the schedule, in the order in which their calls stand
  // there.
  static std::vector<SInt16> ScheduledEvents() {
    std::vector<SInt16> out;
    for (SchedQueueElem* e = SchedHead; e; e = e->next) out.push_back(e->sqf.EventRef);
    return out;
  }
};

bool operator==(const OnsetTest::Read& a, const OnsetTest::Read& b) {
  return a.result == b.result && a.reference == b.reference && a.type == b.type && a.delay == b.delay;
}
// The test library uses this to print both readings when a comparison fails.
std::ostream& operator<<(std::ostream& os, const OnsetTest::Read& r) {
  return os << "{" << r.result << ", " << r.reference << ", " << r.type << ", " << r.delay << "}";
}

TEST_F(OnsetTest, TheFormsOfAnOnsetText) {
  OpenTrial();
  struct Case {
    const char* text;
    Read read;
    bool notice;  // the bare-name notice was shown
  };
  // A result of 1 means that a reference was found, and 0 that the event waits for nothing. The
  // trial's start is written as reference 0 with kAfterEnd, whichever way the text puts it, even
  // as "start of 0". A digit at the beginning of a bare text is read as a delay: "2nd Target"
  // gives event 1 with a delay of 2, while "end of 2nd Target" finds event 3.
  const Case cases[] = {
      {"500 after end of Target", {1, 1, kAfterEnd, 500}, false},
      {"start", {1, 0, kAfterEnd, 0}, false},
      {"after start", {1, 0, kAfterEnd, 0}, false},
      {"200 start", {1, 0, kAfterEnd, 200}, false},
      {"START OF target", {1, 1, kAfterStart, 0}, false},
      {"-100 start of Target", {1, 1, kAfterStart, -100}, false},
      {"100 after start of START", {1, 0, kAfterEnd, 100}, false},  // the trial's start, as "start" is
      {"start of 0", {1, 0, kAfterEnd, 0}, false},
      {"end of 0", {1, 0, kAfterEnd, 0}, false},
      {"end of 2", {1, 2, kAfterEnd, 0}, false},
      {"end of 2nd Target", {1, 3, kAfterEnd, 0}, false},
      {"end of \"Target Name\"", {1, 2, kAfterEnd, 0}, false},
      {"30ms, after, end of last", {1, 4, kAfterEnd, 30}, false},
      {"none", {0, -7, -7, 0}, false},
      {"2nd Target", {1, 1, kAfterEnd, 2}, true},
      {"Target Name", {1, 2, kAfterEnd, 0}, true},
  };
  for (const Case& c : cases) {
    messages.clear();
    EXPECT_EQ(Parse(c.text), c.read) << c.text;
    ASSERT_EQ(Answering::Seen().size(), c.notice ? 1u : 0u) << c.text;
    if (c.notice) {
      EXPECT_EQ(Answering::Seen()[0].text, Text(EM_EVENT_MESSAGES, EMEMNSOES, c.text));
      EXPECT_EQ(Answering::Seen()[0].header, ConstantString(EM_GENERAL_MESSAGES, EMGMM, ""));
      EXPECT_EQ(Answering::Seen()[0].defaultCode, MSG_OK);
    }
  }
}

TEST_F(OnsetTest, UnreadableOnsetsStopTheRun) {
  OpenTrial();
  std::string tooLong = "end of Target";
  // The text is 13 readable characters padded with commas to 256. Commas are accepted between
  // words, as in "30ms, after, end of last", so it is the length that gets this one refused.
  tooLong.resize(256, ',');
  struct Case {
    std::string text;
    std::string message;
  };
  // A text that breaks the form gets the general message with the text quoted. A well-formed text
  // whose event does not exist, by number or by name, gets a message of its own.
  const Case cases[] = {
      {"2", Text(EM_EVENT_MESSAGES, EMEMUTPS, "2")},
      {"none after", Text(EM_EVENT_MESSAGES, EMEMUTPS, "none after")},
      {"after", Text(EM_EVENT_MESSAGES, EMEMUTPS, "after")},
      {"end", Text(EM_EVENT_MESSAGES, EMEMUTPS, "end")},
      {"start of", Text(EM_EVENT_MESSAGES, EMEMUTPS, "start of")},
      {"start at Target", Text(EM_EVENT_MESSAGES, EMEMUTPS, "start at Target")},
      {"end of 9", Text(EM_EVENT_MESSAGES, EMEMNSEFS, 9, 1, "end of 9")},
      {"end of Gone", Text(EM_EVENT_MESSAGES, EMEMIENA, "Gone", 1)},
      {tooLong, Text(EM_EVENT_MESSAGES, EMEMUTPS, tooLong.c_str())},
  };
  for (const Case& c : cases) {
    messages.clear();
    event_dependency_list dep{};
    // The call must cancel the run instead of returning a result, and with exactly one message, so
    // that a single mistake is not reported twice.
    EXPECT_FALSE(Completes([&] { parse_onset_ref(4, c.text.c_str(), &dep); })) << c.text;
    ASSERT_EQ(messages.count(), 1u) << c.text;
    EXPECT_EQ(messages.last().text, c.message);
    EXPECT_EQ(messages.last().header, ConstantString(EM_GENERAL_MESSAGES, EMGME, ""));
    EXPECT_EQ(messages.last().icon, 0);
  }

  // The bare-name notice's Cancel stops the run too.
  Answering cancel(MSG_CANCEL);
  event_dependency_list dep{};
  EXPECT_FALSE(Completes([&] { parse_onset_ref(4, "Target", &dep); }));
}

TEST_F(OnsetTest, AnEmptyOnsetFollowsThePreviousEventOrTheTrialStart) {
  OpenTrial();
  // The text is read for event 4, so the previous event is 3. A null text counts as an empty one.
  EXPECT_EQ(Parse(""), (Read{1, 3, kAfterEnd, 0}));
  EXPECT_EQ(Parse(nullptr), (Read{1, 3, kAfterEnd, 0}));
  // The flag changes only what an empty onset refers to: the trial's start, reference 0, in place
  // of the event before.
  Experiment.Flags |= kExpFlagOnsetsFromStart;
  EXPECT_EQ(Parse(""), (Read{1, 0, kAfterEnd, 0}));
}

TEST_F(OnsetTest, ATrialOfSeveralEventsNeedsSomethingToStartIt) {
  // The order of these names gives the trial numbers 0 to 5 used in the table below. The design is
  // set before the entries are opened, and Build is given the same count of six.
  trial_test::Design() = {"OnsetStarts", "RunStarts", "EndStarts", "EndStartsNothing", "NothingStarts", "Alone"};
  Open({"OnsetStarts::\r Events: ^A ^Later\r", "RunStarts::\r Events: ^None ^Later\r Actions: ^Begin => ^Run\r",
        "EndStarts::\r Events: ^None ^Later\r Actions: ^Begin => ^Stop\r",
        "EndStartsNothing::\r Events: ^None ^None2\r Actions: ^Begin => ^Stop\r",
        "NothingStarts::\r Events: ^None ^Later\r", "Alone::\r", "A::\r Onset: start\r",
        "None::\r Onset: none\r", "None2::\r Onset: none\r", "Later::\r Onset: end of 1\r", "Begin:: START\r",
        "START::\r", "Run:: RunEvent\r", "RunEvent:: 1\r", "Stop:: EndEvent\r", "EndEvent:: 2\r"});
  ASSERT_TRUE(Build(6)) << Texts().back();
  struct Case {
    SInt16 trial;
    bool starts;
  };
  const Case cases[] = {
      {0, true},   // an onset refers to the trial start
      {1, true},   // a trial-level START action runs an event
      {2, true},   // one ends an event that an onset depends on
      {3, false},  // one ends an event that nothing depends on
      {4, false},
      {5, true},   // the start event alone needs nothing
  };
  for (const Case& c : cases) {
    messages.clear();
    // The current trial is moved along with the trial whose lists are built, so that both name the
    // same one.
    tr = c.trial;
    EXPECT_EQ(Completes([&] { build_event_dependency_lists(c.trial); }), c.starts) << c.trial;
    if (c.starts) {
      EXPECT_EQ(messages.count(), 0u) << c.trial;
    } else {
      EXPECT_EQ(messages.last().text, Text(EM_EVENT_MESSAGES, EMEMBEDL, c.trial));
    }
  }
}

TEST_F(OnsetTest, DependentsOfOneReferenceAreScheduledHighestEventFirst) {
  Open({"Trial::\r Events: ^A ^B ^C ^D\r", "A::\r Onset: start\r", "B::\r Onset: 100 after start\r",
        "C::\r Onset: start\r", "D::\r Onset: end of A\r"});
  ASSERT_TRUE(Build(1));
  tr = 0;
  build_event_dependency_lists(0);
  // The calls queued below carry pointers to the event numbers, so these must exist before
  // anything is scheduled.
  ASSERT_TRUE(init_event_num_ptrs(Trial(0)));
  // A start ending at 1000 reaches the three events that refer to it: A and C without delay, B 100
  // later. D refers to A and must stay where it is.
  schedule_dependents(0, kAfterEnd, 1000);
  EXPECT_EQ(ScheduledEvents(), (std::vector<SInt16>{3, 1, 2})) << "C and A at 1000, C first; B at 1100";
  EXPECT_EQ(SchedHead->time, 1000);
  EXPECT_EQ(SchedHead->sqf.ptr, FunctionTable[RUN_EVENT].ptr);
  // The parameter array holds the address of the event's number, not the number itself, so it
  // takes two steps to get to the 3.
  EXPECT_EQ(*reinterpret_cast<SInt16*>(*SchedHead->sqf.params), 3) << "the event parameter";
  for (SInt16 k : {1, 2, 3}) EXPECT_EQ(Event(0, k)->Status, ON_QUEUE) << k;
  EXPECT_EQ(Event(0, 4)->Status, ON_DECK);

  // Built dependencies stay for a second start; one-shot ones go.
  for (event_dependency_list* d = onset_refs_head; d; d = d->next)
    if (d->dependent == 3) d->delete_me = 1;
  purge_schedule();
  // C is now marked as one-shot. It is still scheduled this time and dropped from the list in
  // doing so, which is why the next start at 3000 finds only A and B.
  schedule_dependents(0, kAfterEnd, 2000);
  EXPECT_EQ(ScheduledEvents(), (std::vector<SInt16>{3, 1, 2}));
  purge_schedule();
  schedule_dependents(0, kAfterEnd, 3000);
  EXPECT_EQ(ScheduledEvents(), (std::vector<SInt16>{1, 2}));
  purge_schedule();
  // D depends on event 1 but on its end. The same reference with the other type must not match, or
  // D would start together with A.
  schedule_dependents(1, kAfterStart, 3000);
  EXPECT_TRUE(ScheduledEvents().empty()) << "D waits for A's end";
  schedule_dependents(1, kAfterEnd, 3000);
  EXPECT_EQ(ScheduledEvents(), (std::vector<SInt16>{4}));
}

}  // namespace
