// The trial and event caches: a repeated trial or event reuses its
// records and only remakes its stimuli, a changed attribute makes a miss,
// the switches decide what is cached, and 'BRES' empties both caches.
#include "OriginalTestSupport.h"
#include "trials/original/OriginalPatterns.h"

namespace {

struct OriginalPatternTest : OriginalTest {
  // Counts from 1 because event 0 of a trial is not one of the script's stimulus events: with
  // "S1.* S2.*" these are events 1 and 2.
  static std::vector<SInt16> EventRecs(const TrialType& t) {
    std::vector<SInt16> recs;
    for (SInt16 k = 1; k < TrialRecOf(t).NumEvents; ++k) recs.push_back(Event(t, k).Rec);
    return recs;
  }
};

TEST_F(OriginalPatternTest, ARepeatedTrialReusesItsRecordsAndRemakesOnlyTheStimuli) {
  Open({"Exp:: S1.* S2.*\r Format: Original\r Optimize: TRUE\r", "S1:: a\r Tag: t1\r", "S2:: b\r Onset: start\r"});
  ASSERT_TRUE(Prepare());
  TrialType first{}, second{};
  ASSERT_EQ(Build(1, &first), 1);
  // Drops the 'Oall' lines of the first build, so the log below holds only what the second build
  // sent.
  device_test::Log().clear();
  ASSERT_EQ(Build(2, &second), 1);
  EXPECT_EQ(second.Rec, first.Rec);
  EXPECT_EQ(EventRecs(second), EventRecs(first));
  EXPECT_NE(second.FirstEvent, first.FirstEvent) << "events are never shared";
  // Each 'Onsa' logs the old stimulus, so a hit shows up as the first trial's stimuli in event
  // order. The absence of an 'Oall' line proves that nothing was allocated from scratch.
  EXPECT_EQ(TextLog(), (std::vector<std::string>{"Onsa " + std::to_string(Event(first, 1).Stimulus),
                                                 "Onsa " + std::to_string(Event(first, 2).Stimulus)}));
  EXPECT_EQ(Event(second, 1).Stimulus, 102) << "the new stimulus";
  EXPECT_EQ(Event(second, 2).EventNumber, 2);
  // Still one pattern after two builds: a hit adds no second entry.
  EXPECT_EQ(original::trialPatterns->count, 1);
  EXPECT_EQ(messages.count(), 0u) << Shown();

  Release();
  // The counts are read through the list pointers, so a reset must empty the lists but leave them
  // in place.
  EXPECT_EQ(original::trialPatterns->count, 0) << "emptied at 'BRES'";
  EXPECT_EQ(original::eventPatterns->count, 0);
  EXPECT_EQ(original::rememberFrom, nullptr);
}

TEST_F(OriginalPatternTest, AnAttributeChangedSinceTheLastTrialMakesAMiss) {
  Open({"Exp:: S1.* S2.*\r Format: Original\r Optimize: TRUE\r", "S1:: a\r Tag: t1\r", "S2:: b\r"});
  ASSERT_TRUE(Prepare());
  TrialType first{}, second{};
  ASSERT_EQ(Build(1, &first), 1);
  // Changes the script between two builds of the same run. The pattern kept by the first build
  // recorded "t1", so it may no longer match.
  SetValue("S1", "Tag", "t2");
  device_test::Log().clear();
  ASSERT_EQ(Build(2, &second), 1);
  // Optimize turns on both caches, so a trial miss falls back to event lookups. S1 misses and
  // allocates its one stimulus ("Oall 1"), while S2 hits and only sends 'Onsa'.
  EXPECT_EQ(TextLog(), (std::vector<std::string>{"Oall 1", "Onsa " + std::to_string(Event(first, 2).Stimulus)}))
      << "the changed event is made anew, the other one still comes from the event cache";
  EXPECT_NE(Event(second, 1).Rec, Event(first, 1).Rec);
  EXPECT_EQ(Text(Experiment.EventNames, RecOf(second, 1).Tag), "t2");
  EXPECT_EQ(Event(second, 2).Rec, Event(first, 2).Rec);
}

TEST_F(OriginalPatternTest, AChangedEventNameMakesAMissToo) {
  // The name is read before the event's reads are collected; it is
  // recorded with them all the same, so the record is never stale.
  Open({"Exp:: S1.*\r Format: Original\r Optimize: TRUE\r", "S1:: a\r EventName: Before\r"});
  ASSERT_TRUE(Prepare());
  TrialType first{}, second{};
  ASSERT_EQ(Build(1, &first), 1);
  SetValue("S1", "EventName", "After");
  ASSERT_EQ(Build(2, &second), 1);
  EXPECT_EQ(NameOf(first, 1), "Before");
  EXPECT_EQ(NameOf(second, 1), "After");
  // The log is not cleared between the builds, so 2 means one allocation each and no reuse by the
  // second trial.
  EXPECT_EQ(Logged("Oall"), 2);
}

TEST_F(OriginalPatternTest, TheSwitchesDecideWhatIsCached) {
  struct Case {
    const char* attributes;
    size_t trials;
    size_t events;
    int allocations;  // 'Oall' of the second trial
  };
  // An explicit "Optimize: FALSE" overrules OptimizeTrials, and with no switch nothing is cached.
  // Either specific switch is enough by itself to spare the second trial both allocations, through
  // one trial pattern or through two event patterns.
  const Case cases[] = {
      {" Optimize: FALSE\r OptimizeTrials: TRUE\r", 0, 0, 2},
      {"", 0, 0, 2},
      {" OptimizeTrials: TRUE\r", 1, 0, 0},
      {" OptimizeEvents: TRUE\r", 0, 2, 0},
  };
  for (const Case& c : cases) {
    const std::string exp = std::string("Exp:: S1.* S2.*\r Format: Original\r") + c.attributes;
    Open({exp.c_str(), "S1:: a\r", "S2:: b\r"});
    ASSERT_TRUE(Prepare()) << c.attributes;
    TrialType first{}, second{};
    ASSERT_EQ(Build(1, &first), 1);
    device_test::Log().clear();
    ASSERT_EQ(Build(2, &second), 1);
    EXPECT_EQ(Logged("Oall"), c.allocations) << c.attributes;
    // Each of the two events sends either 'Oall' or 'Onsa', so the two counts add up to 2.
    EXPECT_EQ(Logged("Onsa"), 2 - c.allocations) << c.attributes;
    EXPECT_EQ(static_cast<size_t>(original::trialPatterns->count), c.trials) << c.attributes;
    EXPECT_EQ(static_cast<size_t>(original::eventPatterns->count), c.events) << c.attributes;
    EXPECT_EQ(second.Rec, first.Rec) << "equal trials share their record either way";
    Release();
    device_test::Log().clear();
  }
}

TEST_F(OriginalPatternTest, AnEventPatternHitInTheRevisedVariantSharesTheCachedChains) {
  // At the hit's 'Onsa' the second event's stimuli hold the cached chains.
  static std::vector<bool> shared;
  // The hook captures nothing and so can only reach a static vector. That vector outlives the test
  // body and has to be emptied for a repeated run.
  shared.clear();
  Module(4).onMessage = [](SInt32 msg, void* data) {
    // The first event's pattern exists only once that event is made, so a count of 1 at an 'Onsa'
    // picks out the second event.
    if (msg == 'Onsa' && original::eventPatterns->count == 1) {
      const auto* known = static_cast<original::KnownEventPattern*>(GetFromList(original::eventPatterns, 0));
      SInt16 n = 0;
      TokenValue* stimuli = original::StimuliOf(1, &n);
      // Compares the chain pointers, not their contents: equal text in a separate copy would count
      // as false.
      for (SInt16 k = 0; k < n && k < known->stimCount; ++k) shared.push_back(stimuli[k].info.refs == known->stims[k]);
    }
    // Passes the message on to the fake's usual answer, without which the log checked below would
    // stay empty.
    device_test::AnswerOutput(4, msg, data);
  };
  Open({"Exp:: ^Ev ^Ev\r Format: EventList\r OptimizeEvents: TRUE\r", "Ev:: S1.* S2.*\r Tag: pair\r", "S1:: a\r",
        "S2:: b\r"});
  ASSERT_TRUE(Prepare());
  TrialType t{};
  ASSERT_EQ(Build(1, &t), 1);
  // One 'Oall' covers both stimuli of the first ^Ev. The second ^Ev reuses them within the same
  // trial, hence the 'Onsa' with event 1's stimulus.
  EXPECT_EQ(TextLog(), (std::vector<std::string>{"Ocon", "Oall 2", "Onsa " + std::to_string(Event(t, 1).Stimulus)}));
  EXPECT_EQ(Event(t, 2).Rec, Event(t, 1).Rec);
  EXPECT_EQ(shared, (std::vector<bool>{true, true}));
  ASSERT_EQ(original::eventPatterns->count, 1);

  SetValue("Ev", "Tag", "other");
  device_test::Log().clear();
  TrialType again{};
  ASSERT_EQ(Build(2, &again), 1);
  EXPECT_EQ(TextLog(), (std::vector<std::string>{"Oall 2", "Onsa " + std::to_string(Event(again, 1).Stimulus)}))
      << "the changed tag misses the old pattern; the new one serves the second event";
  EXPECT_EQ(messages.count(), 0u) << Shown();
}

}  // namespace
