// The Random order procedure ('stdr') as tables reach it through the
// registry: its state from 'Rini' to 'Rdin', "Grip", copies with their
// own state, and the answers of the module.
#include "TableTestSupport.h"
#include "runtime/extensions/ResidentModules.h"

namespace {

using namespace factor;

struct StandardOrderTest : TableTest {};

TEST_F(StandardOrderTest, AGripKeepsEachChosenCellForThatManyAccessesInARow) {
  OpenTables({"Cond::\r Tables: F\r", "F::\r Levels: a b\r  Weights:> 2 2\r Order: Random\r  Grip:> 2\r"});
  for (SInt32 seed : {3, 4, 5}) {
    Tables t = Read("Cond");
    ASSERT_EQ(t.count, 1);
    ExpSeedRandom(scriptRandom, seed);
    std::vector<CountT> cells;
    for (int i = 0; i < 8; ++i) cells.push_back(AccessTable(&t[0], at_TRIAL));
    for (size_t i = 0; i < cells.size(); i += 2) EXPECT_EQ(cells[i], cells[i + 1]) << "seed " << seed << " at " << i;
  }
}

TEST_F(StandardOrderTest, RandomChoosesOnlyAmongCellsWithUsesLeft) {
  OpenTables({"Cond::\r Tables: F\r", "F::\r Levels: a b c d\r CellWeights:\r  b_:> 0\r  d_:> 0\r"});
  Tables t = Read("Cond");
  for (int i = 0; i < 20; ++i) {
    const CountT cell = AccessTable(&t[0], at_TRIAL);
    EXPECT_TRUE(cell == 0 || cell == 2) << cell;
  }
}

TEST_F(StandardOrderTest, ACopyHasItsOwnStateAndFreeingGivesItBack) {
  OpenTables({"Cond::\r Tables: F\r", "F::\r Levels: a b\r  Weights:> 3 3\r Order: Random\r  Grip:> 3\r"});
  Tables t = Read("Cond");
  ASSERT_NE(t[0].data, nullptr);
  const CountT first = AccessTable(&t[0], at_TRIAL);
  Table* copy = DuplicateTables(t.recs, 1, nullptr);
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(copy->data, nullptr);
  EXPECT_NE(copy->data, t[0].data);
  EXPECT_EQ(AccessTable(copy, at_TRIAL), first) << "the copy goes on with the source's grip";
  EXPECT_EQ(AccessTable(copy, at_TRIAL), first);
  EXPECT_EQ(AccessTable(&t[0], at_TRIAL), first) << "and the source with its own";
  DoFreeTables(copy, 1);
  EXPECT_EQ(copy->data, nullptr);
  ExpFree(copy);
}

TEST_F(StandardOrderTest, TheModuleAnswersItsMessagesAndNoOthers) {
  OpenTables({"Cond::\r Tables: F\r", "F::\r Levels: a b\r"});
  Tables t = Read("Cond");
  for (SInt32 msg : {SInt32('Racc'), SInt32('Racr')})
    EXPECT_EQ(StandardOrderMain(msg, 0, &t[0], 'stdr'), 1) << CodeText(msg);
  EXPECT_EQ(StandardOrderMain('Xxxx', 0, &t[0], 'stdr'), 0);
  EXPECT_EQ(StandardOrderMain('DINI', 0, nullptr, 'Rseq'), 1);
}

}  // namespace
