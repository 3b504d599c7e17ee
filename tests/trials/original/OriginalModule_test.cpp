// The Original builder as a module: the variant each of its names
// selects, the console's texts, and the counts of a run and of the script.
#include "OriginalTestSupport.h"
#include "trials/original/OriginalCounts.h"

namespace {

// Drives the Original builder through the manager's calls, as a run or the console would. The
// format name in the script selects the plain or the revised variant of one module, kept in
// original::revisedVersion, so it has to be set anew whenever the builder is called under another
// name. Counts come from two places: in block mode from the block entries, during a run or through
// a temporary list, and for the console from attributes of the experiment entry. Globals such as
// original::blockMultiplier survive from one script to the next.
struct OriginalModuleTest : OriginalTest {};

TEST_F(OriginalModuleTest, TheVariantFollowsTheIdOfEveryCall) {
  // The revised variant takes the entry as one event of two stimuli, the
  // plain one its two values as two events.
  Open({"Exp:: ^Pair\r Format: EventList\r", "Pair:: left right\r", "Exp2:: Pair.*\r Format: Original\r"});
  ASSERT_TRUE(Prepare());
  EXPECT_EQ(interId, SInt32('EVTL'));
  EXPECT_EQ(original::revisedVersion, 1);
  TrialType t{};
  ASSERT_EQ(Build(1, &t), 1);
  // Event 0 and one event for Pair, whose two values went to the device in a single request, as
  // "Oall 2" shows.
  EXPECT_EQ(TrialRecOf(t).NumEvents, 2);
  EXPECT_EQ(TextLog(), (std::vector<std::string>{"Ocon", "Oall 2"}));
  // The first run has to end before the experiment's name is changed under it.
  Release();

  // Both experiments are in the same script, so changing the current name is enough to switch
  // formats without opening anything again.
  std::strcpy(currentExperimentName, "Exp2");
  // Emptied so that the second list shows the second run alone. It has no "Ocon", because the
  // device is still connected.
  device_test::Log().clear();
  ASSERT_TRUE(Prepare());
  EXPECT_EQ(original::revisedVersion, 0) << "the same module, called as \"Original\"";
  ASSERT_EQ(Build(1, &t), 1);
  EXPECT_EQ(TrialRecOf(t).NumEvents, 3);
  EXPECT_EQ(TextLog(), (std::vector<std::string>{"Oall 1", "Oall 1"}));
  EXPECT_EQ(messages.count(), 0u) << Shown();
}

TEST_F(OriginalModuleTest, EachOfTheFourNamesPicksItsVariant) {
  const std::pair<const char*, SInt16> names[] = {
      {"EventList", 1}, {"StimList", 0}, {"ExtraCrispy", 1}, {"Original", 0}};
  for (const auto& [name, revised] : names) {
    const std::string exp = std::string("Exp:: a\r Format: ") + name + "\r";
    Open({exp.c_str()});
    Hold();
    EXPECT_EQ(original::revisedVersion, revised) << name;
    // Ends this pass's Hold(), so that the next name is looked up afresh.
    ASSERT_EQ(DeinitIMSBuilder(0), 1);
  }
  EXPECT_EQ(messages.count(), 0u) << Shown();
}

TEST_F(OriginalModuleTest, ASetOfTrialsIsBuiltThroughTheManager) {
  Open({"Exp:: S1.* S2.*\r Format: StimList\r", "S1:: a\r", "S2:: b\r"});
  ASSERT_TRUE(Prepare());
  // The build of a set is bracketed by these two calls; BuildTrials() runs between them.
  StartIMSBBuildSet();
  ZYMList ims = nullptr;
  ASSERT_TRUE(Completes([&] { ims = BuildTrials(3, 0, 0, nullptr, nullptr, nullptr); }));
  EndIMSBBuildSet();
  ASSERT_NE(ims, nullptr);
  ASSERT_EQ(ims->count, 3);
  for (SInt16 i = 0; i < 3; ++i) {
    const auto* trial = static_cast<TrialType*>(GetFromList(ims, i));
    EXPECT_EQ(trial->TrialNumber, i + 1);
    // Each trial has three events, the opening one and two from tokens, and they lie one after
    // another in the shared list: the trials start at 0, 3 and 6.
    EXPECT_EQ(trial->FirstEvent, 3 * i);
    EXPECT_EQ(TrialRecOf(*trial).NumEvents, 3);
  }
  // The list of trials belongs to the caller. The pointers read from it in the loop are not used
  // after this.
  KillList(ims);
  EXPECT_EQ(original::revisedVersion, 0) << "\"StimList\" is the plain variant";
  EXPECT_EQ(messages.count(), 0u) << Shown() << "'BSTA' and 'BEND' go unanswered without a report";
}

TEST_F(OriginalModuleTest, TheConsoleShowsTheCachingAndTheCountMode) {
  struct Case {
    const char* attributes;
    const char* info;
    const char* mode;
  };
  // Optimize, when present, decides alone: FALSE or an empty value gives None even with the two
  // narrower attributes set. Without it these count one by one, and the one left out is off. TRUE,
  // 1 and yes all switch on.
  const Case cases[] = {
      {" Optimize: TRUE\r", "Optimization: All", "Mode: Direct (set trial counts)"},
      {" OptimizeTrials: 1\r", "Optimization: Trials only", "Mode: Direct (set trial counts)"},
      {" OptimizeEvents: yes\r BlockMode: TRUE\r", "Optimization: Events only", "Mode: Block (set block mults)"},
      {" OptimizeTrials: false\r BlockMode: 0\r", "Optimization: None", "Mode: Direct (set trial counts)"},
      {" Optimize: FALSE\r OptimizeTrials: TRUE\r OptimizeEvents: TRUE\r", "Optimization: None",
       "Mode: Direct (set trial counts)"},
      {" Optimize:\r OptimizeTrials: TRUE\r", "Optimization: None", "Mode: Direct (set trial counts)"},
  };
  for (const Case& c : cases) {
    const std::string exp = std::string("Exp:: a\r Format: Original\r") + c.attributes;
    Open({exp.c_str()});
    char format[kFormatNameSize];
    char info[256];
    char mode[256];
    GetDescStrings(format, info, mode, nullptr);
    EXPECT_STREQ(format, "Original") << c.attributes;
    EXPECT_STREQ(info, c.info) << c.attributes;
    EXPECT_STREQ(mode, c.mode) << c.attributes;
  }
  EXPECT_EQ(messages.count(), 0u) << Shown();
}

TEST_F(OriginalModuleTest, BlockModeCountsEachBlockByItsOwnAttribute) {
  struct Case {
    const char* name;
    std::vector<Slot> script;
    SInt16 mode;
    SInt16 requested;
    SInt16 expected;
    // What original::blockMultiplier must hold after the count. In block mode that is the request,
    // even when no block makes use of it.
    SInt16 multiplier;
  };
  // TrialCount is taken as it stands and BlockCount times the request: 3 + 2 x 5 = 13.
  // PracticeBlockCount replaces the plain TrialCount: 2 x 3 = 6. An entry without a count is one
  // block, and a TrialCount that is not a number is one trial: 5 + 1 = 6.
  const Case cases[] = {
      {"trials and blocks",
       {"Exp:: ^A ^B\r Format: Original\r BlockMode: TRUE\r", "A:: a\r TrialCount: 3\r", "B:: b\r BlockCount: 2\r"},
       0, 5, 13, 5},
      {"practice falls back to the plain name",
       {"Exp:: ^A\r Format: Original\r BlockMode: TRUE\r", "A:: a\r TrialCount: 4\r"}, 1, 7, 4, 7},
      {"practice prefers its own name",
       {"Exp:: ^A\r Format: Original\r BlockMode: TRUE\r", "A:: a\r TrialCount: 4\r PracticeBlockCount: 2\r"}, 1, 3,
       6, 3},
      {"no count attribute: one block",
       {"Exp:: ^A ^B\r Format: Original\r BlockMode: TRUE\r", "A:: a\r", "B:: b\r TrialCount: x\r"}, 0, 5, 6, 5},
      {"not in block mode", {"Exp:: ^A ^B\r Format: Original\r", "A:: a\r TrialCount: 3\r", "B:: b\r"}, 0, 5, 5, 1},
      {"a sum beyond 16 bits is held at the largest count",
       {"Exp:: ^A ^B\r Format: Original\r BlockMode: TRUE\r", "A:: a\r TrialCount: 20000\r",
        "B:: b\r TrialCount: 20000\r"},
       0, 1, 32767, 1},
  };
  for (const Case& c : cases) {
    Open(c.script);
    // The multiplier is a global that a count outside block mode leaves alone. Without this reset
    // that case would see the 5 of the case before it.
    original::blockMultiplier = 1;
    ASSERT_TRUE(Prepare(c.mode)) << c.name;
    EXPECT_EQ(Count(c.requested, c.mode), c.expected) << c.name;
    EXPECT_EQ(original::blockMultiplier, c.multiplier) << c.name;
    Release();
  }
  // The sum of 40000 was cut to 32767 without a message, unlike in the old engine's tests.
  EXPECT_EQ(messages.count(), 0u) << Shown();
}

TEST_F(OriginalModuleTest, ABlockCountOutsideTheRangeIsRefusedWithAWarningAndCountsOne) {
  for (const char* count : {"-3", "1000000000"}) {
    messages.clear();
    const std::string a = std::string("A:: a\r TrialCount: ") + count + "\r";
    Open({"Exp:: ^A ^B\r Format: Original\r BlockMode: TRUE\r", a.c_str(), "B:: b\r TrialCount: 2\r"});
    original::blockMultiplier = 1;
    ASSERT_TRUE(Prepare(0)) << count;
    // The refused count is taken as one trial, and B adds 2.
    EXPECT_EQ(Count(1, 0), 3) << count;
    Release();
    // Checked after Prepare(), Count() and Release(), so the warning may appear once in the whole
    // run and not again at each reading.
    ASSERT_EQ(messages.count(), 1u) << count;
    EXPECT_EQ(messages.last().text,
              std::string("The count ") + count + " of \"TrialCount\" is outside 0 to 32767; it is not used.");
  }
}

TEST_F(OriginalModuleTest, ACountOutsideAPreparedRunReadsTheScriptAndKeepsNothing) {
  Open({"Exp:: ^A ^B\r Format: Original\r BlockMode: TRUE\r BlockMult: 4\r", "A:: a\r TrialCount: 3\r",
        "B:: b\r BlockCount: 2\r"});
  Hold();
  // No request is passed, so BlockMult from the experiment entry serves as the multiplier: 3 + 8 =
  // 11.
  EXPECT_EQ(Count(), 3 + 2 * 4) << "the multiplier from the script";
  EXPECT_EQ(original::blockList, nullptr) << "the temporary block list is released";
  EXPECT_EQ(original::rememberFrom, nullptr);
}

TEST_F(OriginalModuleTest, ScriptCountsAreTakenFromTheFirstAttributeWithAValue) {
  struct Case {
    const char* attributes;
    SInt16 mode;
    SInt16 found;
    SInt16 count;
  };
  // In block mode BlockMult comes before the trial counts. A value that is not a number still ends
  // the search and counts as 1, whereas an attribute without a value lets it go on. Practice tries
  // its own names first.
  const Case cases[] = {
      {" Cycles: 3\r FixedCycles: 9\r", 0, 1, 3},
      {" Cycles: 3\r FixedCycles: 9\r BlockMode: TRUE\r BlockMult: 2\r", 0, 1, 2},
      {" Cycles: 3\r BlockMult: 2\r", 0, 1, 3},  // "BlockMult" only counts in block mode
      {" TrialCount:\r Cycles: 6\r", 0, 1, 6},  // an attribute without a value is passed over
      {" Cycles: many\r", 0, 1, 1},
      {" PracticeCycles: 2\r Cycles: 3\r", 1, 1, 2},
      {" Cycles: 3\r", 1, 1, 3},  // practice falls back to the run's names
      {" Title: none\r", 0, 0, 42},
  };
  for (const Case& c : cases) {
    const std::string exp = std::string("Exp:: a\r Format: Original\r") + c.attributes;
    Open({exp.c_str()});
    // A value none of the scripts contain. The last case has no count attribute and must leave it
    // untouched.
    SInt16 count = 42;
    GetScriptCount(c.mode, &count, nullptr);
    EXPECT_EQ(count, c.count) << c.attributes;
  }
  EXPECT_EQ(messages.count(), 0u) << Shown();
}

TEST_F(OriginalModuleTest, AConsoleCountIsWrittenIntoTheFirstCountAttributeOnly) {
  Open({"Exp:: a\r Format: Original\r TrialCount: 1\r Cycles: 2\r PracticeCycles: 3\r"});
  SetScriptCount(0, 7);
  EXPECT_STREQ(GetAttribTok(Entry("Exp"), "TrialCount", 0), "7");
  EXPECT_STREQ(GetAttribTok(Entry("Exp"), "Cycles", 0), "2");
  SetScriptCount(1, 5);
  // The practice count goes to its own attribute, and the 7 written for the normal run has to
  // survive it.
  EXPECT_STREQ(GetAttribTok(Entry("Exp"), "PracticeCycles", 0), "5");
  EXPECT_STREQ(GetAttribTok(Entry("Exp"), "TrialCount", 0), "7");

  Open({"Exp:: a\r Format: Original\r"});
  Hold();
  SInt16 count = 9;
  // A return of 0 means that no count attribute was found. None is created either, so the script
  // stays as it was.
  EXPECT_EQ(original::DoConToScriptRun(&count), 0) << "nothing to write into";
  EXPECT_EQ(LocateAttrib(Entry("Exp"), "TrialCount"), nullptr);
}

}  // namespace
