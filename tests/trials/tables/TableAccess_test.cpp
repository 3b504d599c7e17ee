// Accesses of factor tables: uses counted against weights and reset when
// used up, access times (forced ones included), tables that count no uses
// or no trials, crossings chosen through their sub-tables, and the copies
// of nested tables kept in step.
#include <map>

#include "TableTestSupport.h"
#include "trials/tables/TableEngine.h"

namespace {

using namespace factor;

// The module's handler plays the part of the order "Recorder". It reads recorderBits and
// recorderChoice when a message arrives, so a test sets the bits before it opens its tables and
// may set the choice at any time before the first access.
struct TableAccessTest : TableTest {
  // The recorder sets these bits at 'Rini'.
  OrderFlagBits recorderBits{};

  void SetUp() override {
    TableTest::SetUp();
    Module(1).onMessage = [this](SInt32 msg, void* data) {
      if (msg == 'Rini') {
        Table* t = static_cast<OrderInitRec*>(data)->table;
        t->orderFlags.flag = recorderBits;
      }
      if (msg == 'Racc' && recorderChoice) {
        auto* t = static_cast<Table*>(data);
        t->current = recorderChoice(t);
      }
    };
  }

  Table& One(const std::string& table) {
    OpenTables({"Cond::\r Tables: T\r", table.c_str(), "Child::\r Levels: c1 c2 c3\r NestIndep: 0\r"});
    Tables t = Read("Cond");
    EXPECT_EQ(t.count, 1);
    return t[0];
  }
};

TEST_F(TableAccessTest, RandomUsesEachCellUpToItsWeightThenStartsOver) {
  // The weights add up to 4, so four accesses must fill every cell exactly, whatever the seed;
  // only the order of the cells may differ.
  for (SInt32 seed : {1, 2, 3, 99}) {
    Table& t = One("T::\r Levels: a b c\r  Weights:> 1 1 2\r");
    ExpSeedRandom(scriptRandom, seed);
    std::map<CountT, int> chosen;
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(DoAccessTable(&t, at_TRIAL, 1, 0), kTableAccessed | kTableCounted);
      ++chosen[t.current];
    }
    EXPECT_EQ(chosen, (std::map<CountT, int>{{0, 1}, {1, 1}, {2, 2}})) << "seed " << seed;
    EXPECT_EQ(Weights(t.accesses, 3), (std::vector<WeightT>{1, 1, 2}));
    // The uses now equal the weights, {1, 1, 2}, so this access first clears them and then counts
    // one. The cell is random, which is why the sum is checked. trialsUsed goes on to 5, since
    // starting over leaves it alone.
    AccessTable(&t, at_TRIAL);
    WeightT uses = 0;
    for (CountT c = 0; c < 3; ++c) uses += t.accesses[c];
    EXPECT_EQ(uses, 1) << "the fifth access started over";
    EXPECT_EQ(t.trialsUsed, 5);
  }
}

TEST_F(TableAccessTest, ATableOfWeightsZeroStartsOverAtEveryAccess) {
  // Set before One() reads the table, because the bits are taken over at 'Rini'. notifyReset asks
  // for the 'Racr' messages counted below.
  recorderBits.notifyReset = 1;
  Table& t = One("T::\r Levels: a b\r CellWeights:\r  __:> 0\r Order: Recorder\r");
  for (int i = 0; i < 3; ++i) AccessTable(&t, at_TRIAL);
  EXPECT_EQ(Module(1).Count('Racr'), 3u);
  // With weight 0 no cell ever has a use left, so an access clears the uses before it counts its
  // own: after three accesses cell 0 holds 1, not 3.
  EXPECT_EQ(Weights(t.accesses, 2), (std::vector<WeightT>{1, 0}));
}

TEST_F(TableAccessTest, ATableMovesOnlyAtItsOwnTime) {
  Table& t = One("T::\r Levels: a b c\r AccessWhen: TrialUsed\r Order: Recorder\r");
  recorderChoice = [](Table*) { return 2; };
  EXPECT_EQ(DoAccessTable(&t, at_TRIAL, 1, 0), 0);
  EXPECT_EQ(t.current, 0);
  EXPECT_EQ(Module(1).Count('Racc'), 0u);
  EXPECT_EQ(t.trialsUsed, 0);
  EXPECT_EQ(DoAccessTable(&t, at_TRIAL_USED, 1, 0), kTableAccessed | kTableCounted);
  EXPECT_EQ(t.current, 2);
}

// The builder advances tables unforced for a new trial and forced for the
// list forms a trial used and for NextCrossing.
TEST_F(TableAccessTest, ForcedAccessesMoveForcedTablesAndUnforcedOnesNever) {
  struct Case {
    const char* when;
    size_t unforced;
    size_t forced;
  };
  // Forcing is not a stronger kind of access: a table of "Trial" moves unforced and stays put when
  // forced, and the other two do the reverse.
  const Case cases[] = {{"Trial", 1, 0}, {"TrialUsed", 0, 1}, {"Forced", 0, 1}};
  for (const Case& c : cases) {
    Table& t = One(std::string("T::\r Levels: a b\r Order: Recorder\r AccessWhen: ") + c.when + "\r");
    Module(1).received.clear();
    NewFactor2Crossings(&t, 1, 0);
    EXPECT_EQ(Module(1).Count('Racc'), c.unforced) << c.when;
    Module(1).received.clear();
    NewFactor2Crossings(&t, 1, 1);
    EXPECT_EQ(Module(1).Count('Racc'), c.forced) << c.when;
  }
}

TEST_F(TableAccessTest, TablesThatCountNoUsesOrNoTrials) {
  struct Case {
    bool noTrack;
    bool dontIncrement;
    std::vector<WeightT> uses;
    WeightT trials;
    SInt16 bits;
  };
  // The choices run 0, 1, 0, which fits the weights 2 1 exactly and gives uses {2, 1} without
  // starting over. noTrackAccesses keeps the uses at 0 but still counts trials;
  // dontIncrementTableUsed does the opposite and also drops kTableCounted from the result.
  const Case cases[] = {
      {false, false, {2, 1}, 3, kTableAccessed | kTableCounted},
      {true, false, {0, 0}, 3, kTableAccessed | kTableCounted},
      {false, true, {2, 1}, 0, kTableAccessed},
  };
  for (const Case& c : cases) {
    recorderBits = {};
    recorderBits.noTrackAccesses = c.noTrack;
    recorderBits.dontIncrementTableUsed = c.dontIncrement;
    recorderBits.notifyReset = 1;
    Table& t = One("T::\r Levels: a b\r  Weights:> 2 1\r Order: Recorder\r");
    CountT next = 0;
    recorderChoice = [&](Table*) { return next++ % 2 == 1 ? 1 : 0; };
    SInt16 bits = 0;
    for (int i = 0; i < 3; ++i) bits = DoAccessTable(&t, at_TRIAL, 1, 0);
    EXPECT_EQ(Weights(t.accesses, 2), c.uses) << c.noTrack << c.dontIncrement;
    EXPECT_EQ(t.trialsUsed, c.trials) << c.noTrack << c.dontIncrement;
    EXPECT_EQ(bits, c.bits);
    // The count below spans the three accesses and this call, so 1 also shows that filling the
    // last cell does not reset the uses by itself.
    ResetTableAccesses(&t);
    EXPECT_EQ(Module(1).Count('Racr'), c.noTrack ? 0u : 1u) << "a table that counts no uses never resets them";
    Module(1).received.clear();
  }
}

TEST_F(TableAccessTest, ACrossingWithoutOrderChoosesThroughItsSubTables) {
  // Cells are numbered with the last sub-table running fastest: a1 b1 is 0, a1 b2 is 1, a2 b1 is 2
  // and a2 b2 is 3. The three weights of 0 leave cell 2 alone with its weight of 1.
  OpenTables({"Cond::\r Tables: Cross\r",
              "Cross::\r Tables: A B\r CellWeights:\r  a1_b1_:> 0\r  a1_b2_:> 0\r  a2_b2_:> 0\r",
              "A::\r Levels: a1 a2\r", "B::\r Levels: b1 b2\r"});
  Tables t = Read("Cond");
  ASSERT_EQ(t.count, 1);
  Table& cross = t[0];
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(DoAccessTable(&cross, at_TRIAL, 1, 0), kTableAccessed | kTableCounted) << round;
    EXPECT_EQ(cross.current, 2) << "the only cell with a weight";
    EXPECT_EQ(cross.subTables[0].current, 1);
    EXPECT_EQ(cross.subTables[1].current, 0);
  }
  // a1 sums to 0 + 0 and a2 to 1 + 0. Once a2 is chosen, the second sub-table sees 1 for b1 and 0
  // for b2.
  EXPECT_EQ(Weights(cross.subTables[0].weights, 2), (std::vector<WeightT>{0, 1}))
      << "the first sub-table sees the summed weights of its levels";
  EXPECT_EQ(Weights(cross.subTables[1].weights, 2), (std::vector<WeightT>{1, 0}))
      << "the second those of the cells the first left open";
  // Cell 2 is used up by each round and cleared at the next, so it shows one use while trialsUsed
  // reaches 3.
  EXPECT_EQ(Weights(cross.accesses, 4), (std::vector<WeightT>{0, 0, 1, 0}));
  EXPECT_EQ(cross.trialsUsed, 3);
}

// A crossing's cell counts only when every sub-table chosen through it
// counted its own use.
TEST_F(TableAccessTest, ACrossingCountsACellOnlyWhenItsSubTablesCounted) {
  // B, ordered by the recorder, is accessed but does not report kTableCounted. That is enough to
  // hold back the crossing's own count, although A has no such flag.
  recorderBits.dontIncrementTableUsed = 1;
  OpenTables({"Cond::\r Tables: Cross\r", "Cross::\r Tables: A B\r", "A::\r Levels: a1 a2\r",
              "B::\r Levels: b1 b2\r Order: Recorder\r"});
  Tables t = Read("Cond");
  ASSERT_EQ(t.count, 1);
  EXPECT_EQ(DoAccessTable(&t[0], at_TRIAL, 1, 0), kTableAccessed);
  EXPECT_EQ(Weights(t[0].accesses, 4), (std::vector<WeightT>{0, 0, 0, 0}));
  EXPECT_EQ(t[0].trialsUsed, 0);
}

TEST_F(TableAccessTest, ASubTableThatNeedsNestedStatesIsAnInternalFailure) {
  recorderBits.needNestedStates = 1;
  OpenTables({"Cond::\r Tables: Cross\r", "Cross::\r Tables: A\r", "A::\r Levels: a1 a2\r Order: Recorder\r"});
  Tables t = Read("Cond");
  ASSERT_EQ(t.count, 1);
  EXPECT_TRUE(t[0].orderFlags.flag.needNestedStates) << "passed on to the crossing";
  AccessTable(&t[0], at_TRIAL);
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().header, "Assert Failure");
  EXPECT_EQ(messages.last().text.rfind("!subtab->orderFlags.flag.needNestedStates", 0), 0u);
}

TEST_F(TableAccessTest, NestedCopiesWithoutNestIndepShareTheirUses) {
  for (const char* nestIndep : {" NestIndep: 0\r", ""}) {
    const std::string child = std::string("Child::\r Levels: c1 c2 c3\r") + nestIndep;
    OpenTables({"Cond::\r Tables: P\r", "P::\r Levels: p1 p2\r Nested:\r  __:>\r   Tables:>> Child\r", child.c_str()});
    Tables t = Read("Cond");
    ASSERT_EQ(t.count, 1);
    Table& p = t[0];
    // Three accesses fit in the child's three cells of weight 1, so no copy starts over and loses
    // a use. P chooses p1 and p2 once, then starts over, so separate copies end up with 2 uses and
    // 1.
    for (int i = 0; i < 3; ++i) AccessTable(&p, at_TRIAL);
    const std::vector<WeightT> first = Weights(p.nested[0][0].accesses, 3);
    const std::vector<WeightT> second = Weights(p.nested[1][0].accesses, 3);
    if (nestIndep[0]) {
      EXPECT_EQ(first, second) << "one table across the cells of its parent";
    } else {
      WeightT sum = 0;
      for (WeightT w : first) sum += w;
      for (WeightT w : second) sum += w;
      EXPECT_EQ(sum, 3) << "each copy counts its own uses";
    }
  }
}

TEST_F(TableAccessTest, AnAutoWeightedNestedTableThatDidNotCountKeepsItsCellUncounted) {
  OpenTables({"Cond::\r Tables: T\r", "T::\r Levels: a\r Nested:\r  __:>\r   Tables:>> Inner\r",
              "Inner::\r Levels: i1 i2\r NestAutoWeight: 1\r AccessWhen: TrialUsed\r"});
  Tables read = Read("Cond");
  ASSERT_EQ(read.count, 1);
  // T is accessed, but Inner waits for its own time, so T's cell gets no use and kTableCounted is
  // missing.
  EXPECT_EQ(DoAccessTable(&read[0], at_TRIAL, 1, 0), kTableAccessed);
  EXPECT_EQ(read[0].accesses[0], 0);
  EXPECT_EQ(DoAccessTable(&read[0], at_TRIAL_USED, 1, 0), 0) << "at the inner table's time only the inner table moves";
  EXPECT_EQ(read[0].nested[0][0].trialsUsed, 1);
}

// The crossing's copy of a table a sub-table nests is the one accessed;
// the sub-table's own copy follows it.
TEST_F(TableAccessTest, ASubTablesCopyOfANestedTableFollowsTheCrossingsCopy) {
  // The weight of 0 keeps green out, so the cell chosen is a red one and has Shape nested in it.
  // Size is left to chance, which is why the crossing is indexed by cross.current below.
  OpenTables({"Cond::\r Tables: Cross\r", "Cross::\r Tables: Color Size\r",
              "Color::\r Levels: red green\r CellWeights:\r  green_:> 0\r Nested:\r  red_:>\r   Tables:>> Shape\r",
              "Size::\r Levels: small large\r", "Shape::\r Levels: round square oval\r Order: Recorder\r"});
  Tables t = Read("Cond");
  ASSERT_EQ(t.count, 1);
  // Cell 2 differs from the cell 0 that the records start in, so a copy left behind would show.
  recorderChoice = [](Table*) { return 2; };
  AccessTable(&t[0], at_TRIAL);
  Table& cross = t[0];
  ASSERT_EQ(cross.subTables[0].current, 0);
  ASSERT_EQ(NestedNames(cross, cross.current), std::vector<std::string>{"Shape"});
  EXPECT_EQ(cross.nested[cross.current][0].current, 2);
  EXPECT_EQ(cross.subTables[0].nested[0][0].current, 2);
}

}  // namespace
