// Building one Original trial: events from the trial entry's tokens, their
// attributes along the tokens' source chains, events without a device, an
// unknown device, shared event records, durations and actions.
#include "OriginalTestSupport.h"

namespace {

// Builds one trial at a time and reads back the records it leaves in the Experiment lists. A trial
// holds the index of its first event, an event the index of a shared record, and a record the
// indices of its strings and actions, with -1 for none. While building, the output device is asked
// once per event for a stimulus, and the fake devices log those requests. Event 0 opens each
// trial, so events made from tokens count from 1 and NumEvents is one more than the tokens.
struct OriginalBuildTest : OriginalTest {
  static std::vector<std::string> Names(const TrialType& t) {
    // Starts at 1 to pass over the opening event 0, which comes from no token.
    std::vector<std::string> names;
    for (SInt16 k = 1; k < TrialRecOf(t).NumEvents; ++k) names.push_back(NameOf(t, k));
    return names;
  }
};

TEST_F(OriginalBuildTest, EachTokenIsAnEventNamedAlongItsChain) {
  Open({"Exp:: S1.* S2.* S3.*\r Format: Original\r", "S1:: hello\r EventName: First\r Onset: start\r",
        "S2:: there\r", "S3:: world\r Tag: last\r LoadTime: 20\r"});
  ASSERT_TRUE(Prepare());
  char start[] = "start";
  // The lookup works on the trial built last, so before the first build even the opening event is
  // not found.
  EXPECT_EQ(MatchEventList(start), -1) << "no trial built yet";
  TrialType t{};
  ASSERT_EQ(Build(1, &t), 1);
  EXPECT_EQ(TrialRecOf(t).NumEvents, 4);
  EXPECT_EQ(Event(t, 0).EventNumber, 0);
  EXPECT_EQ(Event(t, 0).Rec, 0);
  // S1 has an EventName of its own; S2 and S3 have none and take the name of their entry.
  EXPECT_EQ(Names(t), (std::vector<std::string>{"First", "S2", "S3"}));
  // The device is connected once, at its first use, and then asked for each event with the number
  // of its stimuli.
  EXPECT_EQ(TextLog(), (std::vector<std::string>{"Ocon", "Oall 1", "Oall 1", "Oall 1"}));
  for (SInt16 k = 1; k <= 3; ++k) {
    EXPECT_EQ(Event(t, k).EventNumber, k);
    EXPECT_EQ(Event(t, k).Stimulus, 99 + k) << "the device's stimulus";
    EXPECT_EQ(RecOf(t, k).Type, 0) << "the default type, \"Text\"";
    EXPECT_EQ(DurationOf(t, k), "500") << "the device's default";
  }
  EXPECT_EQ(Text(Experiment.EventRefStrings, RecOf(t, 1).OnsetRef), "start");
  // A missing string attribute is stored as -1, a missing number such as LoadTime as 0.
  EXPECT_EQ(RecOf(t, 2).OnsetRef, -1);
  EXPECT_EQ(Text(Experiment.EventNames, RecOf(t, 3).Tag), "last");
  EXPECT_EQ(RecOf(t, 1).Tag, -1);
  EXPECT_EQ(RecOf(t, 3).LoadTime, 20);
  EXPECT_EQ(RecOf(t, 1).LoadTime, 0);

  // The result is the event's number within the trial: "start" is the opening event 0, and "s2"
  // finds S2 as event 2, so case does not matter.
  EXPECT_EQ(MatchEventList(start), 0);
  char second[] = "s2";
  EXPECT_EQ(MatchEventList(second), 2);
  char none[] = "S9";
  EXPECT_EQ(MatchEventList(none), -1);
  EXPECT_EQ(messages.count(), 0u) << Shown();
}

TEST_F(OriginalBuildTest, TheDeviceReadsItsStimulusThroughTheSources) {
  // What a device asks during 'Oall', answered from the event's chain.
  static std::vector<std::string> seen;
  // The vector is static so that the handler can reach it without a capture, and it therefore
  // keeps its contents if the test is repeated in one process.
  seen.clear();
  Module(4).onMessage = [](SInt32 msg, void* data) {
    if (msg == 'Oall') {
      auto* p = static_cast<OAllocParams*>(data);
      char buffer[256];
      char font[] = "Font";
      seen.push_back(get_stim_value(p->values, 0));
      seen.push_back(get_attribs(p->attribs, 0, font, buffer) ? buffer : "<none>");
      get_attribs_source_name(p->attribs, 0, buffer);
      seen.push_back(buffer);
    }
    // The replaced handler still has to give the normal answer, or the build would get no stimulus
    // from the device.
    device_test::AnswerOutput(4, msg, data);
  };
  Open({"Exp:: S1.* S2.*\r Format: Original\r Font: Geneva\r", "S1:: hello\r Font: Times\r", "S2:: there\r"});
  ASSERT_TRUE(Prepare());
  ASSERT_EQ(Build(1), 1);
  // An attribute is looked up on the stimulus's own entry first and then further up the chain: S1
  // has Times, while S2 has no Font and gets Geneva from the experiment entry.
  EXPECT_EQ(seen, (std::vector<std::string>{"hello", "Times", "S1", "there", "Geneva", "S2"}));
}

TEST_F(OriginalBuildTest, ANullEventHasNoStimulusAndLastsZero) {
  Open({"Exp:: S1.* S2.*\r Format: Original\r", "S1:: pause\r EventType: null\r",
        "S2:: fixed\r EventType: NULL\r Duration: 750\r"});
  ASSERT_TRUE(Prepare());
  TrialType t{};
  ASSERT_EQ(Build(1, &t), 1);
  EXPECT_EQ(Event(t, 1).Stimulus, 0);
  // -1 stands for no device, as opposed to 0, which is the first output device. The type's name is
  // matched without regard to case.
  EXPECT_EQ(RecOf(t, 1).Type, -1);
  // With no device there is no default duration to ask for, so the value is 0 unless the entry
  // gives one, as S2 does.
  EXPECT_EQ(DurationOf(t, 1), "0");
  EXPECT_EQ(DurationOf(t, 2), "750");
  EXPECT_TRUE(TextLog().empty()) << "no device was asked";
}

// S1 is valid and comes first, so its event already exists when S2 fails. That makes the check on
// the event list show a real rollback and not just a build that never began.
TEST_F(OriginalBuildTest, ATypeThatNamesNoDeviceStopsTheBuildAndKeepsNothing) {
  Open({"Exp:: S1.* S2.*\r Format: Original\r", "S1:: fine\r", "S2:: lost\r EventType: Projector\r"});
  ASSERT_TRUE(Prepare());
  const SInt16 events = Experiment.Events->count;
  const SInt16 depth = CancelDepth();
  EXPECT_EQ(Build(1), 0);
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().text, "'ODEV' not found for type \"Projector\".");
  EXPECT_EQ(messages.last().header, "Trials Builder");
  EXPECT_EQ(messages.last().icon, 0);
  EXPECT_EQ(Experiment.Events->count, events) << "the trial's events are taken back";
  // The failed build must leave the cancel stack as deep as it found it.
  EXPECT_EQ(CancelDepth(), depth);

  // The next build starts clean.
  SetValue("S2", "EventType", "Tone");
  TrialType t{};
  ASSERT_EQ(Build(1, &t), 1);
  // The new trial begins at the very index where the failed one began, so no gap is left in the
  // event list.
  EXPECT_EQ(t.FirstEvent, events);
  EXPECT_EQ(RecOf(t, 2).Type, 1);
}

TEST_F(OriginalBuildTest, EqualEventsShareOneRecordAndANewStringMakesAnother) {
  // P and Q differ in their stimulus text alone, which is not part of the record; R differs in its
  // Tag as well.
  Open({"Exp:: P.* Q.* R.*\r Format: Original\r", "P:: a\r EventName: E\r Tag: t\r", "Q:: b\r EventName: E\r Tag: t\r",
        "R:: c\r EventName: E\r Tag: u\r"});
  ASSERT_TRUE(Prepare());
  TrialType t{};
  ASSERT_EQ(Build(1, &t), 1);
  EXPECT_EQ(Event(t, 1).Rec, Event(t, 2).Rec) << "identical attributes and strings";
  EXPECT_NE(Event(t, 3).Rec, Event(t, 1).Rec) << "a new tag";
  EXPECT_NE(Event(t, 1).Stimulus, Event(t, 2).Stimulus) << "every event has its own stimulus";
  const SInt16 recs = Experiment.EventRecs->count;
  TrialType again{};
  ASSERT_EQ(Build(2, &again), 1);
  // Records are compared with those of earlier trials too, so repeating a trial reuses the event
  // records and, as checked next, the trial's own record.
  EXPECT_EQ(Experiment.EventRecs->count, recs) << "a trial like the last adds no records";
  EXPECT_EQ(again.Rec, t.Rec);
}

TEST_F(OriginalBuildTest, DurationsComeFromTheTextTheDeviceOrTheConditions) {
  // Four ways to a duration: a number in the script, an attribute without a value, which gives 0
  // and not the device's 500, end conditions, and no attribute at all, which leaves it to the
  // device.
  Open({"Exp:: S1.* S2.* S3.* S4.*\r Format: Original\r", "S1:: a\r Duration: 250\r", "S2:: b\r Duration:\r",
        "S3:: c\r Duration: Keys[x] TIME[900]\r", "S4:: d\r EventType: Tone\r", "TIME::\r"});
  // Module 5 answers for Tone. Its default differs from the 500 of Text, so the last duration
  // shows that the event's own device was asked.
  device_test::Output(5).defaultDur = "1200";
  // The condition Keys[x] names an input device, which has to be there before the build resolves
  // it.
  ConnectKeys();
  ASSERT_TRUE(Prepare());
  TrialType t{};
  ASSERT_EQ(Build(1, &t), 1);
  EXPECT_EQ(DurationOf(t, 1), "250");
  EXPECT_EQ(DurationOf(t, 2), "0") << "an attribute without a value";
  // The TIME part of the conditions becomes the event's duration, while the conditions also leave
  // one action behind that ends the event.
  EXPECT_EQ(DurationOf(t, 3), "TIME:900");
  EXPECT_EQ(DurationOf(t, 4), "1200");
  EXPECT_EQ(RecOf(t, 1).ActionArrayIndex, -1) << "no actions, no end action";
  SInt16 n = 0;
  const SInt16* actions = GetIndexArrayFromList(Experiment.ActionIndexArrays, RecOf(t, 3).ActionArrayIndex, &n);
  ASSERT_EQ(n, 1) << "the end action of the conditions";
  const auto* end = static_cast<Action*>(GetFromList(Experiment.Actions, actions[0]));
  EXPECT_EQ(Text(Experiment.ParamStrings, end->qf.name), ConstantString(EM_FUNCTION_NAMES, END_EVENT, ""));
}

// Both attributes stand on S2 only. The search must go on past S1, which has neither, to fill the
// trial's record.
TEST_F(OriginalBuildTest, TrialAttributesAreReadThroughEveryEventsSource) {
  Open({"Exp:: S1.* S2.*\r Format: Original\r", "S1:: a\r", "S2:: b\r ConditionName: Hard\r MinLoadTime: 40\r"});
  ASSERT_TRUE(Prepare());
  TrialType t{};
  ASSERT_EQ(Build(1, &t), 1);
  EXPECT_EQ(Text(Experiment.ConditionNames, TrialRecOf(t).Condition), "Hard");
  EXPECT_EQ(TrialRecOf(t).MinLoadTime, 40);
  EXPECT_EQ(TrialRecOf(t).ActionArrayIndex, -1);
  EXPECT_EQ(TrialRecOf(t).Flags.Inited, 0);
}

// Empty contributes no stimulus and so no chain of its own. Were the chains handed out without
// allowing for that, Full would lose its attributes or Empty would receive them; the names and
// tags below rule out both.
TEST_F(OriginalBuildTest, AnEventWithoutStimuliKeepsTheNextEventOnItsOwnChain) {
  Open({"Exp:: ^Empty ^Full\r Format: EventList\r", "Empty::\r", "Full:: x\r EventName: Fully\r Tag: ft\r",
        "x::\r"});
  ASSERT_TRUE(Prepare());
  TrialType t{};
  ASSERT_EQ(Build(1, &t), 1);
  EXPECT_EQ(Names(t), (std::vector<std::string>{"Empty", "Fully"}));
  EXPECT_EQ(Text(Experiment.EventNames, RecOf(t, 2).Tag), "ft");
  EXPECT_EQ(RecOf(t, 1).Tag, -1);
  // An event without stimuli still goes to the device, with a count of 0.
  EXPECT_EQ(TextLog(), (std::vector<std::string>{"Ocon", "Oall 0", "Oall 1"}));
  EXPECT_EQ(messages.count(), 0u) << Shown();
}

// All the stimuli belong to one event, so the action attributes of 150 entries meet in a single
// record.
TEST_F(OriginalBuildTest, AnEventOfManyStimuliReadsEveryActionAttribute) {
  // 150 stimuli, each from an entry with event actions of its own.
  std::vector<std::string> texts;
  std::string big = "Big::";
  for (int i = 1; i <= 150; ++i) {
    big += " S" + std::to_string(i) + ".*";
    texts.push_back("S" + std::to_string(i) + ":: s" + std::to_string(i) + "\r EventActions: ^States => ^List\r");
  }
  big += "\r";
  std::vector<Slot> script{"Exp:: ^Big\r Format: EventList\r", big.c_str(), "States:: START\r", "START::\r",
                           "List:: QuitTrial\r", "QuitTrial::\r"};
  // The pointers are taken only after texts has stopped growing; a later push_back could move the
  // strings and leave earlier pointers dangling.
  for (const std::string& text : texts) script.push_back(text.c_str());
  Open(script);
  ConnectKeys();
  ASSERT_TRUE(Prepare());
  TrialType t{};
  ASSERT_EQ(Build(1, &t), 1);
  EXPECT_EQ(TextLog().back(), "Oall 150");
  SInt16 n = 0;
  GetIndexArrayFromList(Experiment.ActionIndexArrays, RecOf(t, 1).ActionArrayIndex, &n);
  // The actions all read alike, yet the index array must hold one entry for each attribute and not
  // fold them together.
  EXPECT_EQ(n, 150) << "one action from each attribute";
  EXPECT_EQ(messages.count(), 0u) << Shown();
}

}  // namespace
