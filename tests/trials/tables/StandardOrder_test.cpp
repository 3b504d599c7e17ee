// The order procedures as tables reach them through the registry: their
// state from 'Rini' to 'Rdin', "Grip", the sequential walks with "Offset"
// and "Step", the random variants, copies with their own state, the same
// choices under the same seed, and the answers of the module.
#include <algorithm>
#include <set>
#include <sstream>

#include "TableTestSupport.h"
#include "trials/TrialsModules.h"

namespace {

using namespace factor;

// Reads a fresh table for each call, so a test that loops over orders or seeds starts each round
// with unused cells.
struct StandardOrderTest : TableTest {
  // The one table `F` of "Cond" with `levels` weights ("1 1 2") and the
  // order lines given ("Sequential\r  Offset:> 2\r").
  Table& Ordered(const std::string& weights, const std::string& order) {
    std::string levels;
    std::istringstream in(weights);
    std::string w;
    // Makes one level per weight, named after its cell: "1 1 2" becomes c0, c1 and c2. The number
    // of weights thus sets the size of the table.
    for (int i = 0; in >> w; ++i) levels += " c" + std::to_string(i);
    const std::string table = "F::\r Levels:" + levels + "\r  Weights:> " + weights + "\r Order: " + order;
    OpenTables({"Cond::\r Tables: F\r", table.c_str()});
    Tables t = Read("Cond");
    EXPECT_EQ(t.count, 1);
    return t[0];
  }

  // Each access moves the table's state on, so a second call continues where the first one
  // stopped.
  static std::vector<CountT> Accesses(Table& t, int n) {
    std::vector<CountT> cells;
    for (int i = 0; i < n; ++i) cells.push_back(AccessTable(&t, at_TRIAL));
    return cells;
  }
};

TEST_F(StandardOrderTest, AGripKeepsEachChosenCellForThatManyAccessesInARow) {
  OpenTables({"Cond::\r Tables: F\r", "F::\r Levels: a b\r  Weights:> 2 2\r Order: Random\r  Grip:> 2\r"});
  for (SInt32 seed : {3, 4, 5}) {
    Tables t = Read("Cond");
    ASSERT_EQ(t.count, 1);
    // Seeds after the table is read, so whatever reading may have drawn cannot shift the choices.
    ExpSeedRandom(scriptRandom, seed);
    std::vector<CountT> cells;
    for (int i = 0; i < 8; ++i) cells.push_back(AccessTable(&t[0], at_TRIAL));
    // Both weights equal the grip of 2, so no grip is cut short by a cell running out. The eight
    // accesses make two rounds of four, and the pairs must hold across the reset between them.
    for (size_t i = 0; i < cells.size(); i += 2) EXPECT_EQ(cells[i], cells[i + 1]) << "seed " << seed << " at " << i;
  }
}

TEST_F(StandardOrderTest, RandomChoosesOnlyAmongCellsWithUsesLeft) {
  // No Order line is given, so the default order chooses. With b and d at weight 0, a round has
  // only two uses, and the twenty accesses also cover many resets.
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
  // After one access, two of the grip's three are left. The copy takes two and the source one
  // more, three in all: with a shared state the grip would run out before the source's access.
  EXPECT_EQ(AccessTable(copy, at_TRIAL), first) << "the copy goes on with the source's grip";
  EXPECT_EQ(AccessTable(copy, at_TRIAL), first);
  EXPECT_EQ(AccessTable(&t[0], at_TRIAL), first) << "and the source with its own";
  DoFreeTables(copy, 1);
  // DoFreeTables gives back what the record holds and clears its state pointer, but not the record
  // itself. The block from DuplicateTables needs its own ExpFree afterwards.
  EXPECT_EQ(copy->data, nullptr);
  ExpFree(copy);
}

TEST_F(StandardOrderTest, TheModuleAnswersItsMessagesAndNoOthers) {
  OpenTables({"Cond::\r Tables: F\r", "F::\r Levels: a b\r"});
  Tables t = Read("Cond");
  for (SInt32 msg : {SInt32('Racc'), SInt32('Racr')})
    EXPECT_EQ(StandardOrderMain(msg, 0, &t[0], 'stdr'), 1) << CodeText(msg);
  EXPECT_EQ(StandardOrderMain('Xxxx', 0, &t[0], 'stdr'), 0);
  // 'DINI' comes with no table at all, so it has to be answered before any table is touched.
  EXPECT_EQ(StandardOrderMain('DINI', 0, nullptr, 'Rseq'), 1);
}

}  // namespace

namespace {

using namespace factor;

TEST_F(StandardOrderTest, TheSequentialOrdersStepFromTheirOffsetAndStartOverAfterAReset) {
  struct Case {
    const char* weights;
    const char* order;
    std::vector<CountT> cells;
  };
  // Offsets count from 1 and wrap, so 2 starts at cell 1, and 0 at the last cell. With step 2 over
  // four cells the walk goes 0, 2, finds 0 used up, moves on to 1 and ends with 3. Step 0 acts as
  // 1, and a negative step walks backwards. The blocking order uses up a cell before it steps:
  // weights 2 1 1 give 0, 0, 1, 2. Most rows run past the end of a round to show the restart at
  // the offset.
  const Case cases[] = {
      {"1 1 1 1", "Sequential\r  Offset:> 2\r", {1, 2, 3, 0, 1, 2, 3, 0}},
      {"1 1 1 1", "Sequential\r  Offset:> 1\r  Step:> 2\r", {0, 2, 1, 3, 0, 2, 1, 3}},
      {"2 1 1", "BlockingSequential\r  Offset:> 1\r", {0, 0, 1, 2, 0, 0, 1, 2}},
      {"1 1 1 1", "Sequential\r  Step:> 0\r", {0, 1, 2, 3}},
      {"1 1 1 1 1", "Sequential\r  Step:> -1\r", {0, 4, 3, 2, 1}},
      {"1 1 1 1 1", "Sequential\r  Offset:> 0\r", {4, 0, 1, 2, 3}},
      {"1 1 1", "Sequential\r", {0, 1, 2, 0}},
      {"1 1 1", "BlockingSequential\r  Offset:> 3\r  Step:> 2\r", {2, 1, 0, 2}},
  };
  for (const Case& c : cases) {
    Table& t = Ordered(c.weights, c.order);
    EXPECT_EQ(Accesses(t, static_cast<int>(c.cells.size())), c.cells) << c.order;
  }
}

// A walk by its step meets only some cells; it must still end, at a cell
// with uses left when there is one.
TEST_F(StandardOrderTest, TheSequentialWalkAlwaysEnds) {
  Table& none = Ordered("0 0 0 0", "Sequential\r  Offset:> 3\r");
  EXPECT_EQ(Accesses(none, 3), (std::vector<CountT>{2, 2, 2})) << "no cell has uses left: the start cell";

  for (const char* order : {"Sequential\r  Step:> 3\r", "BlockingSequential\r  Step:> 3\r"}) {
    // From cell 0, a step of 3 over nine cells meets only 0, 3 and 6, all of weight 0. The cells
    // with uses left are 2, 5 and 8, so the walk has to leave its own path to find them.
    Table& t = Ordered("0 0 1 0 0 1 0 0 1", order);
    const std::vector<CountT> cells = Accesses(t, 6);
    // Compared as sets because only the membership matters: each round of three uses every open
    // cell once, in whatever order.
    EXPECT_EQ(std::set<CountT>(cells.begin(), cells.begin() + 3), (std::set<CountT>{2, 5, 8})) << order;
    EXPECT_EQ(std::set<CountT>(cells.begin() + 3, cells.end()), (std::set<CountT>{2, 5, 8})) << order;
  }
}

// After a reset a round starts at the offset, whatever grip was left over.
TEST_F(StandardOrderTest, ASequentialRoundStartsAtItsOffsetWithAGrip) {
  // A round has five uses. Cell 2 has a single use for a grip of 2, so one access of its grip is
  // still open when the round ends, and it must not carry over into the next.
  Table& t = Ordered("2 2 1", "Sequential\r  Grip:> 2\r");
  EXPECT_EQ(Accesses(t, 10), (std::vector<CountT>{0, 0, 1, 1, 2, 0, 0, 1, 1, 2}));
}

TEST_F(StandardOrderTest, BlockingRandomUsesUpOneCellBeforeTheOther) {
  std::set<CountT> firsts;
  for (SInt32 seed : {1, 2, 3, 4, 5, 6}) {
    Table& t = Ordered("3 3", "BlockingRandom\r");
    ExpSeedRandom(scriptRandom, seed);
    const std::vector<CountT> cells = Accesses(t, 6);
    const CountT a = cells[0];
    // With two cells, 1 - a is the other one. Each has weight 3, so the first must be used three
    // times before the second appears.
    EXPECT_EQ(cells, (std::vector<CountT>{a, a, a, 1 - a, 1 - a, 1 - a})) << "seed " << seed;
    firsts.insert(a);
  }
  EXPECT_EQ(firsts.size(), 2u) << "either cell can come first";
}

TEST_F(StandardOrderTest, RandomWithReplaceIgnoresWeightsAndCountsNoUses) {
  // If both cells are equally likely, forty draws miss one of them with a chance of only 2 to the
  // power of -39, so no seed is needed.
  Table& t = Ordered("0 1", "RandomWithReplace\r");
  EXPECT_TRUE(t.orderFlags.flag.noTrackAccesses);
  const std::vector<CountT> cells = Accesses(t, 40);
  EXPECT_NE(std::count(cells.begin(), cells.end(), 0), 0) << "the cell of weight 0 is chosen too";
  EXPECT_NE(std::count(cells.begin(), cells.end(), 1), 0);
  EXPECT_EQ(Weights(t.accesses, 2), (std::vector<WeightT>{0, 0}));
  // The number of trials used still rises, although the uses per cell stay at zero.
  EXPECT_EQ(t.trialsUsed, 40);
}

TEST_F(StandardOrderTest, LeastUsedRandomChoosesAmongTheCellsUsedLeast) {
  Table& t = Ordered("2 2 2", "LeastUsedRandom\r");
  // Sets the counts by hand to 1, 1, 0, which leaves cell 2 as the only least used cell, so the
  // result does not depend on chance.
  t.accesses[0] = 1;
  t.accesses[1] = 1;
  EXPECT_EQ(AccessTable(&t, at_TRIAL), 2);
  for (SInt32 seed : {1, 2, 3}) {
    Table& fresh = Ordered("2 2 2", "LeastUsedRandom\r");
    ExpSeedRandom(scriptRandom, seed);
    std::vector<CountT> cells = Accesses(fresh, 6);
    // Sorting each half removes the random order within a round. The weights of 2 would let a
    // plain random order repeat a cell among the first three, which this variant must not do.
    std::sort(cells.begin(), cells.begin() + 3);
    std::sort(cells.begin() + 3, cells.end());
    EXPECT_EQ(cells, (std::vector<CountT>{0, 1, 2, 0, 1, 2})) << "each round of three uses every cell once";
  }
}

// Counts of 32767 and more are counts like any other: the only cell with
// uses left is chosen, not cell 0.
TEST_F(StandardOrderTest, LeastUsedRandomStillChoosesACellUsedVeryOften) {
  Table& t = Ordered("1 1", "LeastUsedRandom\r");
  // Cell 0 has spent its one use, while cell 1 has 7000 of its 40000 left. The search for the
  // smallest count must therefore accept 33000 as a candidate.
  t.weights[1] = 40000;
  t.accesses[0] = 1;
  t.accesses[1] = 33000;
  EXPECT_EQ(AccessTable(&t, at_TRIAL), 1);
}

// Chosen through its crossing, a sub-table sees the summed weights of the
// cells its level leaves open (3 and 3 here); CycleRandom still uses each
// of its levels once per cycle of its own weights (1 and 1).
TEST_F(StandardOrderTest, CycleRandomKeepsItsOwnCycleWhenItsCrossingChangesTheWeights) {
  for (SInt32 seed : {1, 2, 3, 4}) {
    OpenTables({"Cond::\r Tables: Cross\r", "Cross::\r Tables: A B\r", "A::\r Levels: a1 a2\r Order: CycleRandom\r",
                "B::\r Levels: b1 b2 b3\r"});
    Tables t = Read("Cond");
    ExpSeedRandom(scriptRandom, seed);
    std::vector<CountT> levels;
    for (int i = 0; i < 6; ++i) {
      AccessTable(&t[0], at_TRIAL);
      // Reads which level of A the crossing's last choice used, since AccessTable itself returns
      // the cell of the crossing.
      levels.push_back(t[0].subTables[0].current);
    }
    // The six accesses use up the 2 by 3 crossing once. Each pair is one cycle of A's two levels,
    // so its members must differ.
    for (size_t i = 0; i < levels.size(); i += 2)
      EXPECT_NE(levels[i], levels[i + 1]) << "seed " << seed << " at " << i;
  }
}

TEST_F(StandardOrderTest, EachVariantMakesTheSameChoicesUnderTheSameSeed) {
  for (const char* order : {"Random\r", "BlockingRandom\r", "Sequential\r  Step:> 2\r", "BlockingSequential\r",
                            "RandomWithReplace\r", "CycleRandom\r", "LeastUsedRandom\r", "Random\r  Grip:> 2\r"}) {
    std::vector<std::vector<CountT>> runs;
    for (int run = 0; run < 2; ++run) {
      // Read anew for each run, because equal seeds give equal choices only from equal states. The
      // weights add up to 9, so twenty accesses include two resets.
      Table& t = Ordered("1 2 3 1 2", order);
      ExpSeedRandom(scriptRandom, 11);
      runs.push_back(Accesses(t, 20));
    }
    EXPECT_EQ(runs[0], runs[1]) << order;
  }
}

TEST_F(StandardOrderTest, CopiesOfEveryVariantGoOnWithStateOfTheirOwn) {
  for (const char* order : {"Sequential\r  Step:> 3\r", "BlockingSequential\r", "CycleRandom\r", "LeastUsedRandom\r"}) {
    Table& t = Ordered("2 1 3 1 2", order);
    // Stops three accesses into a round of nine, so the copy has to take over a position or counts
    // that differ from a fresh table's.
    Accesses(t, 3);
    Table* copy = DuplicateTables(&t, 1, nullptr);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->data, nullptr) << order;
    EXPECT_NE(copy->data, t.data);
    ExpSeedRandom(scriptRandom, 5);
    const std::vector<CountT> fromCopy = Accesses(*copy, 12);
    // The same seed again gives the random variants the same draws. The source runs after the
    // copy, so equal results also show that the copy's twelve accesses did not move it.
    ExpSeedRandom(scriptRandom, 5);
    EXPECT_EQ(Accesses(t, 12), fromCopy) << order << ": the copy went on where the source was";
    DoFreeTables(copy, 1);
    EXPECT_EQ(copy->data, nullptr);
    ExpFree(copy);
  }
}

TEST_F(StandardOrderTest, EveryVariantAnswersTheTableMessages) {
  Table& read = Ordered("1 1", "Random\r");
  // A record without state, as every variant may meet one.
  Table t = read;
  // Clears the pointer only in the local record; the table that was read keeps its state.
  t.data = nullptr;
  for (SInt32 id : {SInt32('stdr'), SInt32('Rbrd'), SInt32('Rseq'), SInt32('Rbsq'), SInt32('Rrwr'), SInt32('Rcyr'),
                    SInt32('Rlur')}) {
    // The reset must cope with a record that has no state and still report the message as handled.
    EXPECT_EQ(StandardOrderMain('Racr', 0, &t, id), 1) << CodeText(id);
    EXPECT_EQ(StandardOrderMain('Xxxx', 0, &t, id), 0) << CodeText(id);
    EXPECT_EQ(QORXInGroup(id, 'TORD'), 1) << CodeText(id);
  }
  // The same message gets 1 under 'stdr', so the 0 here comes from the unknown ID alone.
  EXPECT_EQ(StandardOrderMain('Racc', 0, &t, 'Rzzz'), 0) << "an ID of none of the variants";
}

}  // namespace
