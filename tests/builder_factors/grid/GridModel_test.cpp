// Reading a set of a factor table into the grid model: top and left by
// "TopCount" with the pseudo-factor "Trials:", nesting totals, pseudo-levels,
// weights, the set menu and the structure comparison.
#include <string>

#include "GridFixture.h"
#include "builder_core/entry/SBxStrings.h"
#include "builder_factors/forms/TableAttributes.h"
#include "script/edit/EditInterface.h"

namespace {

using grid_test::GridTest;
using grid_test::Strings;

// Whichever side gets no factor is filled by the pseudo-factor, and that still counts as one item:
// TopCount 0 gives tcount 1 and lcount 2 while real_count stays 2. A TopCount past the number of
// factors, here 5 for two, puts them all on top.
TEST_F(GridTest, TopCountSplitsTheSetBetweenTopAndLeft) {
  struct Case {
    short topCount;
    Strings top, left;  // "" stands for the pseudo-factor
    SInt32 tcount, lcount;
    bool tcZero, lcZero;
  };
  const Case cases[] = {
      {1, {"A"}, {"B"}, 1, 1, false, false},
      {0, {""}, {"A", "B"}, 1, 2, true, false},
      {5, {"A", "B"}, {""}, 2, 1, false, true},
  };
  for (const Case& c : cases) {
    OpenLines({"T::", " FactorTable: A B", "  A:> a1 a2", "  B:> b1 b2 b3"});
    SetTopCount(Ref("T"), 0, c.topCount);
    GridRec* rec = Read("T");
    GridData* g = rec->grid;
    // The top chain runs on into the left one through `next`, so the walk over the top has to stop
    // at g->left.
    EXPECT_EQ(Names(g->top, g->left), c.top) << c.topCount;
    EXPECT_EQ(Names(g->left), c.left) << c.topCount;
    EXPECT_EQ(g->tcount, c.tcount) << c.topCount;
    EXPECT_EQ(g->lcount, c.lcount) << c.topCount;
    EXPECT_EQ(g->real_count, 2) << c.topCount;
    EXPECT_EQ(g->tc_zero != 0, c.tcZero) << c.topCount;
    EXPECT_EQ(g->lc_zero != 0, c.lcZero) << c.topCount;
    // Names gives "" for a pseudo-factor because it has no ref, so its wording is checked through
    // its single column.
    if (c.tcZero) {
      EXPECT_EQ(Columns(g->top), (Strings{"Trials:"}));
    }
    // Run by hand so that each case starts from a fresh desktop with no records left; the last
    // SetUp is matched by the test's own TearDown.
    TearDown();
    SetUp();
  }
}

// With no factors the chain is null and every count is 0, yet left_width is still 1 and the menu
// still offers one set, named by its number.
TEST_F(GridTest, AnEmptyTableReadsAsNoFactors) {
  OpenLines({"T::", " FactorTable:"});
  GridData* g = Read("T")->grid;
  EXPECT_EQ(g->top, nullptr);
  EXPECT_EQ(g->tcount, 0);
  EXPECT_EQ(g->lcount, 0);
  EXPECT_EQ(g->real_count, 0);
  EXPECT_EQ(g->left_width, 1);
  EXPECT_EQ(MenuItems(g->sets), (Strings{"1", "-", "New\xC9"}));
}

TEST_F(GridTest, NestedFactorsGiveWidthDepthAndDistinctCells) {
  OpenLines({"T::", " FactorTable: A B", "  A:> a1 a2", "   a1:>> C", "    C:>>> c1 c2 c3", "  B:> b1"});
  GridData* g = Read("T")->grid;
  ASSERT_NE(g->top, nullptr);
  // A has two columns and the larger nesting holds three levels of C, so the width is 2 x 3 = 6.
  // Only 3 + 1 = 4 cells are distinct, since a2 has nothing nested and its three places are one
  // cell.
  EXPECT_EQ(g->top->width, 6) << "two columns times the widest nesting";
  EXPECT_EQ(g->top->depth, 2);
  EXPECT_EQ(g->top->diff, 4) << "three cells under a1, one under a2";
  EXPECT_EQ(g->top->columns[0].count, 1);
  EXPECT_EQ(Names(g->top->columns[0].subs), (Strings{"C"}));
  EXPECT_EQ(g->top->columns[0].subs->columns[0].embedded, 1);
  EXPECT_EQ(g->top_depth, 2);
  EXPECT_EQ(g->top_width, 6);
}

TEST_F(GridTest, PseudoLevelsStandInForMissingLevelsAndMissingFactorsAreLeftOut) {
  OpenLines({"X::", " Levels: x1 x2", "T::", " FactorTable: A X Gone Y", "  FactTypes:> Normal External Normal Ext",
             "  A:>"});
  // A count above the number of factors keeps everything in the top chain, so `next` below leads
  // from A straight to X.
  SetTopCount(Ref("T"), 0, 5);
  GridData* g = Read("T")->grid;
  EXPECT_EQ(Names(g->top, g->left), (Strings{"A", "X"})) << "Gone has no sub-attribute, Y no entry";
  EXPECT_EQ(Columns(g->top), (Strings{"<No Levels>"}));
  EXPECT_EQ(g->top->columns[0].not_here, grid_no_levels);
  ASSERT_NE(g->top->next, nullptr);
  EXPECT_EQ(Columns(g->top->next), (Strings{"<All Levels>"})) << "an external factor's levels are never read";
  EXPECT_EQ(g->top->next->columns[0].not_here, grid_always_wild);
  // Four names are listed but only the two that were kept count.
  EXPECT_EQ(g->real_count, 2);
}

TEST_F(GridTest, WeightsThatAreNoPositiveNumberCountAsOne) {
  const std::string weights = BuilderString(_str_WEIGHTS);
  // The list is one shorter than the levels: 0, -3 and x each turn into 1, 4 is kept, and a5 has
  // no entry at all.
  OpenLines({"T::", " FactorTable: A", "  A:> a1 a2 a3 a4 a5", "   " + weights + ":>> 0 -3 x 4"});
  GridData* g = Read("T")->grid;
  ASSERT_NE(g->top, nullptr);
  std::vector<SInt32> got;
  for (const ColumnRec& c : g->top->columns) got.push_back(c.weight);
  EXPECT_EQ(got, (std::vector<SInt32>{1, 1, 1, 4, 1})) << "past the list: 1";
}

TEST_F(GridTest, TheSetMenuTakesNamesLiterallyAndASetPastTheLastShowsTheFirst) {
  OpenLines({"T::", " FactorTable: A B C", "  Sets:> 1 2", "  SetNames:> \"a;b(\"", "  A:> a1", "  B:> b1",
             "  C:> c1"});
  GridRec* rec = Read("T");
  GridData* g = rec->grid;
  // Only the first set has a name in SetNames; the second falls back to its number.
  EXPECT_EQ(MenuItems(g->sets), (Strings{"a;b(", "2", "-", "New\xC9"}));
  EXPECT_STREQ(g->setName, "a;b(");
  // crossing_set counts from 0, so 1 is the set of B and C. Its start_position is 1 because one
  // factor, A, comes before it in the table's list.
  g->crossing_set = 1;
  ReadInGrid(Ref("T"), rec);
  EXPECT_EQ(Names(g->top), (Strings{"B", "C"}));
  EXPECT_EQ(g->start_position, 1);
  EXPECT_STREQ(g->setName, "2");
  g->crossing_set = 7;
  ReadInGrid(Ref("T"), rec);
  EXPECT_EQ(g->crossing_set, 0);
  EXPECT_EQ(Names(g->top), (Strings{"A", ""})) << "one factor: all on top, \"Trials:\" down the left";
}

TEST_F(GridTest, ChainsCompareByEntriesNamesAndLevels) {
  OpenLines({"T::", " FactorTable: A B", "  A:> a1 a2", "   a1:>> C", "    C:>>> c1", "  B:> b1"});
  GridData* one = Read("T")->grid;
  SInt32 d, w, df;
  // This chain belongs to the test and is freed at the end, whereas one->top goes with its record
  // in TearDown.
  GridItem* again = ReadFactorStructure(Ref("T"), Ref("T>>FactorTable"), &d, &w, &df, nullptr, 0, -1, 0);
  EXPECT_EQ(SameGridStructure(one->top, again), 1);
  EXPECT_EQ(SameGridStructure(one->top, again->next), 0) << "chains of different length";
  char c9[] = "c9";
  // Changed only after `again` was read, and one nesting down, so the comparison has to go into
  // the sub-chains to see it.
  SetATok(Ref("T>>FactorTable>>A>>a1>>C"), 0, c9);
  GridItem* renamed = ReadFactorStructure(Ref("T"), Ref("T>>FactorTable"), &d, &w, &df, nullptr, 0, -1, 0);
  EXPECT_EQ(SameGridStructure(again, renamed), 0) << "a nested level renamed";
  GridItem* pseudo = MakeEmptyGridItem();
  EXPECT_EQ(SameGridStructure(pseudo, pseudo), 0) << "a pseudo-factor is never the same";
  for (GridItem* c : {again, renamed, pseudo}) TrashGrid(c);
}

}  // namespace
