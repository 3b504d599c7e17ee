// The design tree read at 'BPRE': the group choice down to the count
// entry, the factors of every level above the blocks, blocks with nested
// blocks and conditions, and the check of the entries it holds.
#include "FactorTestSupport.h"
#include "script/read/EntryTable.h"

namespace {

using namespace factor;

// Each test writes a small script as text, opens it, calls Prepare and then inspects the tree left
// in the globals, chiefly factorCountEntry, blockList and preCountFactors. In the scripts `Name::`
// starts an entry, `\r` ends a line, and `:>` marks an attribute nested under the one above. A
// test that prepares repeatedly has to release the earlier tree with DeinitIMSBuilder and lower
// `prepared` itself.
struct BlockTreeTest : FactorTest {};

TEST_F(BlockTreeTest, CurrentChoosesAmongGroupsWrappingEveryValue) {
  struct Case {
    const char* current;  // null: no "Current"
    const char* group;
  };
  // The choice counts from 1 and wraps over the three groups: 5 gives (5 - 1) mod 3 = 1, which is
  // G2; 0 gives -1, which wraps to 2, G3; -5 gives -6, which wraps to 0, G1. A missing or
  // non-numeric value picks the first group.
  const Case cases[] = {
      {"5", "G2"}, {nullptr, "G1"}, {"0", "G3"}, {"-1", "G2"}, {"3", "G3"}, {"many", "G1"}, {"-5", "G1"},
  };
  for (const Case& c : cases) {
    std::string exp = "Exp::\r Groups: G1 G2 G3\r";
    if (c.current) exp += std::string("  Current:> ") + c.current + "\r";
    Open({exp.c_str(), "G1::\r Cycles: 1\r", "G2::\r Cycles: 2\r", "G3::\r Cycles: 3\r"});
    ASSERT_TRUE(Prepare()) << (c.current ? c.current : "none");
    EXPECT_EQ(NameOf(factorCountEntry), c.group) << "Current " << (c.current ? c.current : "none");
    EXPECT_EQ(blockModeOn, 0);
    ASSERT_EQ(DeinitIMSBuilder(1), 1);
    --prepared;
  }
  // Neither the wrapped values nor the text "many" count as script errors.
  EXPECT_EQ(messages.count(), 0u);
}

TEST_F(BlockTreeTest, AGroupWithBlocksIsTheCountEntryBelowTheExperimentsFactors) {
  Open({"Exp::\r Factors: Color\r Group: G\r", "G::\r Factors: Size\r Blocks: B1 B2\r", "B1::\r Cycles: 2\r",
        "B2::\r Cycles: 3\r", "Color::\r Levels: red green\r", "Size::\r Levels: small large\r"});
  ASSERT_TRUE(Prepare());
  EXPECT_EQ(NameOf(factorCountEntry), "G");
  EXPECT_EQ(blockModeOn, 1);
  ASSERT_EQ(blockListCount, 2);
  EXPECT_EQ(NameOf(blockList[0].entry), "B1");
  // B2 has no factors or templates, so its three cycles of a single condition are its three
  // trials.
  EXPECT_EQ(blockList[1].trialCount, 3);
  ASSERT_EQ(preCountFactors->count, 2) << "the experiment, then the group";
  EXPECT_EQ(NameOf(PreCount(0).entry), "Exp");
  ASSERT_EQ(PreCount(0).fCount, 1);
  EXPECT_EQ(FactorNames(*static_cast<Factorization*>(PreCount(0).fact)), std::vector<std::string>{"Color"});
  EXPECT_EQ(NameOf(PreCount(1).entry), "G");
  // Both names refer to the same array, not to two copies.
  EXPECT_EQ(factorBlockStruct, blockList);
}

TEST_F(BlockTreeTest, ABlockWithNestedBlocksHasNoConditionsOfItsOwn) {
  Open({"Exp::\r Blocks: Outer Plain\r", "Outer::\r Blocks: Inner\r Templates: T1 T2\r", "Inner::\r Templates: T1 T2\r",
        "Plain::\r Cycles: 1\r", "T1::\r Stimulus: a\r", "T2::\r Stimulus: b\r"});
  ASSERT_TRUE(Prepare());
  ASSERT_EQ(blockListCount, 2);
  // Outer lists templates as well as blocks. The nested blocks win, and its own templates yield no
  // conditions.
  const BlockDef& outer = blockList[0];
  EXPECT_EQ(outer.cCount, 0);
  EXPECT_EQ(outer.conditions, nullptr);
  EXPECT_EQ(outer.conditionList, nullptr);
  ASSERT_EQ(outer.subBlockCount, 1);
  const BlockDef& inner = outer.subBlocks[0];
  // The owner is the element inside blockList itself, so moving that array would leave this
  // pointer stale.
  EXPECT_EQ(inner.owner, &outer);
  ASSERT_EQ(inner.cCount, 2);
  EXPECT_EQ(NameOf(inner.conditions[1].entry), "T2");
  const BlockDef& plain = blockList[1];
  ASSERT_EQ(plain.cCount, 1) << "without \"Templates\" the block is its own condition";
  EXPECT_EQ(NameOf(plain.conditions[0].entry), "Plain");
}

// The graphical builder lists a block's trial types as "TrialTypes": such a
// block runs its trial types as it would a "Templates" list.
TEST_F(BlockTreeTest, ABuilderBlocksTrialTypesAreItsConditions) {
  Open({"Exp::\r Blocks: B\r", "B::\r TrialTypes: T1 T2\r", "T1::\r Stimulus: a\r", "T2::\r Stimulus: b\r"});
  ASSERT_TRUE(Prepare());
  ASSERT_EQ(blockListCount, 1);
  ASSERT_EQ(blockList[0].cCount, 2);
  EXPECT_EQ(NameOf(blockList[0].conditions[0].entry), "T1");
  EXPECT_EQ(NameOf(blockList[0].conditions[1].entry), "T2");
  EXPECT_NE(blockList[0].conditionList, nullptr);
}

TEST_F(BlockTreeTest, TemplatesThatNameNoEntryLeaveABlockWithoutTrials) {
  Open({"Exp::\r Blocks: B\r", "B::\r Templates: Missing\r Cycles: 4\r"});
  ASSERT_TRUE(Prepare());
  // Only the resulting tree is examined here, so whatever Prepare reported about the missing name
  // is discarded.
  messages.clear();
  ASSERT_EQ(blockListCount, 1);
  // A "Templates" list that resolves to nothing differs from having no list: the block does not
  // become its own condition, and four cycles of no conditions make no trials.
  EXPECT_EQ(blockList[0].cCount, 0);
  EXPECT_EQ(blockList[0].trialCount, 0);
  EXPECT_EQ(blockList[0].duration, -1);
}

TEST_F(BlockTreeTest, ReferencesAreCheckedAgainstTheScript) {
  Open({"Exp::\r Blocks: B1 B2\r", "B1::\r Cycles: 2\r", "B2::\r Cycles: 3\r"});
  Hold();
  EXPECT_EQ(CheckScriptReferences(), 1) << "no structure holds anything";
  ASSERT_TRUE(Prepare());
  EXPECT_EQ(CheckScriptReferences(), 1);
  // DeleteEntry gets a writable array, not a string literal.
  char name[] = "B2";
  DeleteEntry(name);
  // blockList still refers to B2 after its deletion, and that makes the check fail.
  EXPECT_EQ(CheckScriptReferences(), 0);
}

TEST_F(BlockTreeTest, AGroupChosenInsideItselfIsReportedNotFollowed) {
  Open({"Exp::\r Group: G\r", "G::\r Group: H\r", "H::\r Group: G\r"});
  EXPECT_FALSE(Prepare());
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().header, "Factor Script Reader");
  // The path runs G, H, G. The repeat is found while reading H's choice, so the message names H as
  // the place.
  EXPECT_EQ(messages.last().text, "The group \"G\" is chosen again inside itself (in H).");
}

TEST_F(BlockTreeTest, ACancelledReadingKeepsNothingAndTheNextOneStartsClean) {
  // The second block's factor set is a script error.
  Open({"Exp::\r Blocks: B1 B2\r", "B1::\r Factors: Color\r", "B2::\r Factors: Color\r  Sets:> 0\r",
        "Color::\r Levels: red green\r"});
  EXPECT_FALSE(Prepare());
  // B1 had been read before B2 failed, yet its part of the tree must go as well. The nestedFactors
  // list itself survives, emptied.
  EXPECT_EQ(blockList, nullptr);
  EXPECT_EQ(factorBlockStruct, nullptr);
  EXPECT_EQ(nestedFactors->count, 0);

  Open({"Exp::\r Blocks: B1\r", "B1::\r Factors: Color\r Cycles: 2\r", "Color::\r Levels: red green\r"});
  // The failed reading left its error in the log, which would spoil the count checked at the end.
  messages.clear();
  ASSERT_TRUE(Prepare());
  ASSERT_EQ(blockListCount, 1);
  EXPECT_EQ(blockList[0].fCount, 1);
  EXPECT_EQ(messages.count(), 0u);
}

}  // namespace
