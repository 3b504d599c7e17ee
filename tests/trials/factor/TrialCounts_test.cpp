// Trial counts of the old engine in the three count modes, timed blocks,
// counts too large for a trial number, and the run window's console.
#include "FactorTestSupport.h"
#include "platform/time/Clock.h"

namespace {

using namespace factor;

// Checks how many trials a script yields, from the block entries' count attributes up to the
// number given to the run window. Open() loads a script, Hold() or Prepare() readies the builder
// outside or during a run, and Count() walks the blocks. Inside a run the walk works on the global
// blockList, which also carries the state of timed blocks between counts. The last tests use the
// console's calls, which find their count entry themselves and release it afterwards.
struct TrialCountsTest : FactorTest {};

// Cycles is multiplied by the requested number and FixedCycles is not: A gives 2 x 4 = 8 and B
// stays 3. BlockCount on the experiment entry then doubles the sum of 11 to 22.
TEST_F(TrialCountsTest, BlockCountsScaleTheScaleableAndMultiplyByTheCountEntrysCount) {
  Open({"Exp::\r Blocks: A B\r BlockCount: 2\r", "A::\r Cycles: 2\r", "B::\r FixedCycles: 3\r"});
  Hold();
  EXPECT_EQ(Count(4), 22) << "(2 x 4 + 3) x 2, counted outside a run";
  EXPECT_EQ(blockList, nullptr) << "the structure read for the count is gone";
  ASSERT_TRUE(Prepare());
  EXPECT_EQ(Count(4), 22) << "the same during a run";
  EXPECT_EQ(factTrialCount, 22);
  // The multiplier keeps the plain request of 4; the entry's BlockCount of 2 is not folded into
  // it.
  EXPECT_EQ(blockMultiplier, 4);
}

TEST_F(TrialCountsTest, CountsFollowTheTreeAndTheMode) {
  struct Case {
    const char* name;
    std::vector<Slot> script;
    // 0 counts for a normal run, 1 for a practice run.
    SInt16 mode;
    SInt16 runDefault;  // the run window's default for the mode
    SInt16 expected;
  };
  // In the nested case N's Cycles multiply the sum of its leaves: (5 + 5) x 2 = 20. In the second
  // case the default of 4 scales Cycles but not TrialCount: 3 x 4 + 2 = 14.
  const Case cases[] = {
      {"nested block of two leaf blocks",
       {"Exp::\r Blocks: N\r", "N::\r Cycles: 2\r Blocks: L1 L2\r", "L1::\r Cycles: 5\r", "L2::\r TrialCount: 5\r"},
       0, 1, 20},
      {"the default scales the top-level blocks",
       {"Exp::\r Blocks: A B\r", "A::\r Cycles: 3\r", "B::\r TrialCount: 2\r"},
       0, 4, 14},
      {"direct mode takes the run window's default", {"Exp::\r Stimulus: x\r"}, 0, 20, 20},
      {"direct mode in a practice run", {"Exp::\r Stimulus: x\r"}, 1, 6, 6},
      {"the script's count in direct mode", {"Exp::\r Cycles: 9\r"}, 0, 20, 9},
      {"the practice count only in practice",
       {"Exp::\r Blocks: A\r", "A::\r Cycles: 3\r PracticeCycles: 7\r"}, 0, 1, 3},
      {"the practice count in practice", {"Exp::\r Blocks: A\r", "A::\r Cycles: 3\r PracticeCycles: 7\r"}, 1, 1, 7},
      {"the plain count in practice", {"Exp::\r Blocks: A\r", "A::\r Cycles: 3\r"}, 1, 1, 3},
      {"a count that is not a number", {"Exp::\r Blocks: A\r", "A::\r Cycles: many\r"}, 0, 1, 1},
      {"the count entry's scale", {"Exp::\r Blocks: A\r ScaleBlocks: 5\r", "A::\r Cycles: 3\r"}, 0, 1, 15},
  };
  for (const Case& c : cases) {
    // The mode that is not under test gets a default of 1, so reading the wrong default would show
    // in the cases whose own default is larger.
    shell_test::SetDefTrials(c.mode ? 1 : c.runDefault, c.mode ? c.runDefault : 1);
    Open(c.script);
    Hold();
    // A request of -1 leaves the number to the run window's default for the mode.
    EXPECT_EQ(Count(-1, c.mode), c.expected) << c.name;
    // Balances the Hold() of this pass before the next script is opened.
    ASSERT_EQ(DeinitIMSBuilder(0), 1);
  }
  // A count that is not a number falls back to 1 silently, unlike a number outside the range,
  // which is reported.
  EXPECT_EQ(messages.count(), 0u);
}

TEST_F(TrialCountsTest, DuringARunOnlyChangedCountsAreReadAgain) {
  Open({"Exp::\r Blocks: A B\r", "A::\r Cycles: 2\r", "B::\r Blocks: C\r ScaleBlocks: 2\r", "C::\r Cycles: 1\r"});
  ASSERT_TRUE(Prepare());
  // A gives 2 and B gives its scale of 2 times C's 1, so 4. With A at 5 the sum is 5 + 2 = 7, and
  // with B's scale at 3 it is 5 + 3 = 8.
  EXPECT_EQ(Count(), 4);
  char five[] = "5";
  SetAttribTok(Entry("A"), "Cycles", 0, five);
  EXPECT_EQ(Count(), 7);
  char three[] = "3";
  SetAttribTok(Entry("B"), "ScaleBlocks", 0, three);
  EXPECT_EQ(Count(), 8) << "a nested block's multiplier";
  // Blocks stand in the list in script order, so index 1 is B; the new scale has to reach its
  // stored multiplier too.
  EXPECT_EQ(blockList[1].blockMult, 3);
}

TEST_F(TrialCountsTest, ATimedBlockAddsATrialForEveryCountWhileItsTimeLasts) {
  Open({"Exp::\r Blocks: T\r", "T::\r BlockDuration: 60\r"});
  ASSERT_TRUE(Prepare());
  // The attribute is in seconds and the stored duration in ticks, 60 to the second: 60 x 60 =
  // 3600.
  ASSERT_EQ(blockList[0].duration, 3600);
  EXPECT_EQ(Count(), 1) << "counted as one trial before it starts";
  // From here on Count() has a side effect: while time is left, a call adds one trial and sets
  // continueBlock. Calling it once more or once less changes the numbers below.
  StartDurationBlock(&blockList[0]);
  EXPECT_EQ(Count(), 2);
  clock_test::AdvanceTicks(3000);
  EXPECT_EQ(Count(), 3);
  EXPECT_EQ(blockList[0].continueBlock, 1);
  // 3000 + 700 = 3700 ticks have now passed, beyond the block's 3600.
  clock_test::AdvanceTicks(700);
  // Cleared by hand, because the earlier count left it at 1; only then does the check below show
  // that the late count did not set it again.
  blockList[0].continueBlock = 0;
  EXPECT_EQ(Count(), 3) << "its time is over";
  EXPECT_EQ(blockList[0].continueBlock, 0);
  EndIMSBBuildSet();
  EXPECT_EQ(Count(), 1) << "the end of a build set drops the extras";
}

// durationBlocks outlives the run's block list, so freeing a timed block has to take it off the
// watch list too, or a later count would reach a freed block.
TEST_F(TrialCountsTest, AFreedTimedBlockIsNoLongerWatched) {
  Open({"Exp::\r Blocks: T\r", "T::\r BlockDuration: 60\r"});
  ASSERT_TRUE(Prepare());
  StartDurationBlock(&blockList[0]);
  ASSERT_EQ(durationBlocks->count, 1);
  ASSERT_EQ(DeinitIMSBuilder(1), 1);
  // The run was ended by a direct call, so the fixture's own tally is lowered by hand to match.
  --prepared;
  EXPECT_EQ(durationBlocks->count, 0);
  Hold();
  EXPECT_EQ(Count(), 1);
}

// The sum is formed in more than 16 bits before it is limited, so the warning can name the true
// 40000 while the result stops at 32767.
TEST_F(TrialCountsTest, ACountTooLargeIsHeldAtTheLargestTrialNumberWithAWarning) {
  Open({"Exp::\r Blocks: A B\r", "A::\r FixedCycles: 20000\r", "B::\r FixedCycles: 20000\r"});
  Hold();
  EXPECT_EQ(Count(), 32767);
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().text, "Trial count too large: 40000; 32767 trials will be used.");
  EXPECT_EQ(messages.last().defaultCode, MSG_OK);

  Open({"Exp::\r Blocks: A\r BlockCount: 30000\r", "A::\r Cycles: 30000\r"});
  // 30000 x 30000 x 30000 is 2.7 x 10^13. The product is held at the largest signed 32-bit number,
  // which is what the warning shows, before the result is cut to 32767.
  EXPECT_EQ(Count(30000), 32767) << "a product far beyond 32 bits";
  ASSERT_EQ(messages.count(), 2u);
  EXPECT_EQ(messages.last().text, "Trial count too large: 2147483647; 32767 trials will be used.");
}

TEST_F(TrialCountsTest, ACountOutsideTheRangeIsRefusedWithAWarningNamingItsAttribute) {
  struct Case {
    const char* attribute;
    const char* value;
  };
  // 32768 is the first value above the range. A refused count is replaced by 1, so with B's fixed
  // 3 the total is 4 in each case.
  const Case cases[] = {{"FixedCycles", "-5"}, {"FixedCycles", "1000000000"}, {"TrialCount", "32768"},
                        {"Cycles", "-1"}};
  for (const Case& c : cases) {
    messages.clear();
    // A named string, so that the pointer passed to Open() stays valid for the rest of the pass.
    const std::string a = std::string("A::\r ") + c.attribute + ": " + c.value + "\r";
    Open({"Exp::\r Blocks: A B\r", a.c_str(), "B::\r FixedCycles: 3\r"});
    Hold();
    EXPECT_EQ(Count(), 4) << c.attribute << " " << c.value << ": the refused count is one";
    ASSERT_EQ(messages.count(), 1u) << c.value;
    EXPECT_EQ(messages.last().text,
              std::string("The count ") + c.value + " of \"" + c.attribute + "\" is outside 0 to 32767; it is not used.");
    EXPECT_EQ(messages.last().defaultCode, MSG_OK);
  }
}

TEST_F(TrialCountsTest, TheConsoleNamesTheOptimisationAndTheCountMode) {
  struct Case {
    std::vector<Slot> script;
    const char* info;
    const char* mode;
  };
  // Without an Optimize attribute the result is Constants; 0 and false both mean None. The Factor2
  // format counts by table unless UseTableCount turns that off, which brings back direct mode.
  const Case cases[] = {
      {{"Exp::\r Blocks: A\r", "A::\r Cycles: 1\r"}, "Optimization: Constants", "Mode: Block (set block scale)"},
      {{"Exp::\r Cycles: 3\r"}, "Optimization: Constants", "Mode: Direct (set trial counts)"},
      {{"Exp::\r Optimize: 0\r"}, "Optimization: None", "Mode: Direct (set trial counts)"},
      {{"Exp::\r Optimize: false\r"}, "Optimization: None", "Mode: Direct (set trial counts)"},
      {{"Exp::\r Optimize: Std\r"}, "Optimization: Standard", "Mode: Direct (set trial counts)"},
      {{"Exp::\r Format: Factor2\r"}, "Optimization: Constants", "Mode: Table (set table repeat)"},
      {{"Exp::\r Format: Factor2\r UseTableCount: FALSE\r"}, "Optimization: Constants",
       "Mode: Direct (set trial counts)"},
  };
  for (const Case& c : cases) {
    Open(c.script);
    char format[kFormatNameSize];
    char info[256];
    char mode[256];
    // Neither Hold() nor Prepare() comes first: the call has to work on a script that was merely
    // opened.
    GetDescStrings(format, info, mode, nullptr);
    EXPECT_STREQ(info, c.info);
    EXPECT_STREQ(mode, c.mode);
    EXPECT_EQ(factorCountEntry, nullptr) << "the console's count entry is released again";
  }
}

TEST_F(TrialCountsTest, TheConsoleReadsAndWritesTheModesNumber) {
  Open({"Exp::\r Stimulus: x\r"});
  // A start value that no attribute in the script supplies, so an untouched variable can be told
  // from one that was written.
  SInt16 value = 99;
  GetScriptCount(0, &value, nullptr);
  EXPECT_EQ(value, 99) << "no count attribute: the number stays";
  // The entry has no count attribute yet, so writing has to create Cycles; reading it back below
  // then yields 7 in place of 99.
  SetScriptCount(0, 7);
  const char* written = GetAttribTok(Entry("Exp"), "Cycles", 0);
  ASSERT_NE(written, nullptr);
  EXPECT_STREQ(written, "7");
  GetScriptCount(0, &value, nullptr);
  EXPECT_EQ(value, 7);

  Open({"Exp::\r Stimulus: x\r"});
  SetScriptCount(1, 4);
  EXPECT_STREQ(GetAttribTok(Entry("Exp"), "PracticeCycles", 0), "4") << "a practice count is made with its prefix";

  Open({"Exp::\r Blocks: A\r", "A::\r Cycles: 1\r"});
  SetScriptCount(0, 3);
  EXPECT_STREQ(GetAttribTok(Entry("Exp"), "ScaleBlocks", 0), "3") << "block mode sets the scale";
  EXPECT_EQ(factorCountEntry, nullptr);
}

}  // namespace
