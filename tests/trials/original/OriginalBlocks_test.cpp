// Block mode: each trial comes from the block its number falls in,
// walking the blocks cyclically; a walk that can select no block is
// reported instead of running for ever.
#include "OriginalTestSupport.h"

namespace {

// Builds single trials in block mode and checks which block supplied their events. Prepare() reads
// the block entries, Count() sums their trials and sets the multiplier for blocks counted in
// blocks, and Build() walks the blocks until the trial number falls into one. Numbers past the end
// of the cycle start again at the first block. A build that finds no block must report it and
// leave the shared event list as it was.
struct OriginalBlockTest : OriginalTest {
  // The name of the first event of trial `number`: its block's entry.
  std::string BlockOf(SInt16 number) {
    // Event 0 opens the trial and belongs to no token, so the block's first event has index 1. A
    // failed build yields a marker text, which shows up in the comparison instead of a name read
    // from an empty trial.
    TrialType t{};
    if (Build(number, &t) != 1) return "<not built>";
    return NameOf(t, 1);
  }
};

TEST_F(OriginalBlockTest, TrialsComeFromTheirBlocksCyclically) {
  Open({"Exp:: ^A ^B\r Format: Original\r BlockMode: TRUE\r", "A:: a\r TrialCount: 3\r", "B:: b\r TrialCount: 10\r"});
  ASSERT_TRUE(Prepare());
  EXPECT_EQ(Count(1), 13);
  // One cycle is 3 + 10 = 13 trials. Trial 14 is place 1 of the second cycle, hence A; trial 30 is
  // 30 - 26 = place 4 of the third, the first trial of B.
  const std::pair<SInt16, const char*> cases[] = {{1, "A"}, {3, "A"}, {4, "B"}, {13, "B"}, {14, "A"}, {30, "B"}};
  for (const auto& [number, block] : cases) EXPECT_EQ(BlockOf(number), block) << number;
  EXPECT_EQ(messages.count(), 0u) << Shown();
}

TEST_F(OriginalBlockTest, BlocksCountedInBlocksTakeTheMultiplier) {
  Open({"Exp:: ^A ^B\r Format: Original\r BlockMode: TRUE\r", "A:: a\r BlockCount: 1\r", "B:: b\r TrialCount: 1\r"});
  ASSERT_TRUE(Prepare());
  // A's single block stands for 1 x 3 trials and B adds its fixed one, so the cycle is 4 long and
  // trial 5 is back at place 1.
  EXPECT_EQ(Count(3), 4);
  const std::pair<SInt16, const char*> cases[] = {{1, "A"}, {3, "A"}, {4, "B"}, {5, "A"}};
  for (const auto& [number, block] : cases) EXPECT_EQ(BlockOf(number), block) << number;
}

TEST_F(OriginalBlockTest, AWalkThatSelectsNoBlockIsReported) {
  struct Case {
    const char* name;
    std::vector<Slot> script;
    SInt16 number;
    const char* text;
  };
  const Case cases[] = {
      {"every count 0",
       {"Exp:: ^A ^B\r Format: Original\r BlockMode: TRUE\r", "A:: a\r TrialCount: 0\r", "B:: b\r TrialCount: 0\r"},
       1, "No block for trial 1: every block count is 0."},
      {"no trial 0",
       {"Exp:: ^A\r Format: Original\r BlockMode: TRUE\r", "A:: a\r TrialCount: 2\r"},
       0, "No block for trial 0: every block count is 0."},
  };
  for (const Case& c : cases) {
    Open(c.script);
    ASSERT_TRUE(Prepare()) << c.name;
    // Drops whatever preparing reported, so that the count below covers the build alone.
    messages.clear();
    const SInt16 events = Experiment.Events->count;
    EXPECT_EQ(Build(c.number), 0) << c.name;
    ASSERT_EQ(messages.count(), 1u) << c.name;
    EXPECT_EQ(messages.last().text, c.text) << c.name;
    EXPECT_EQ(messages.last().header, "Trials Builder");
    // The failed build must not leave events behind, since later trials refer to this list by
    // index.
    EXPECT_EQ(Experiment.Events->count, events) << c.name;
    Release();
  }
}

TEST_F(OriginalBlockTest, ABlockTokensChainLeadsToTheBlockEntrysAttributes) {
  Open({"Exp:: ^A\r Format: Original\r BlockMode: TRUE\r", "A:: a b\r TrialCount: 2\r Tag: fromA\r"});
  ASSERT_TRUE(Prepare());
  TrialType t{};
  ASSERT_EQ(Build(1, &t), 1);
  // Event 0 plus one event for each of the tokens a and b.
  EXPECT_EQ(TrialRecOf(t).NumEvents, 3);
  // Looked up on the second token: the attributes of A must be reachable from all its tokens, not
  // just the first.
  EXPECT_EQ(Text(Experiment.EventNames, RecOf(t, 2).Tag), "fromA");
}

}  // namespace
