// Naming a grid selection: the fewest wildcard names that cover exactly the
// selected cells, each group headed by the name written into and followed
// by its generalisations; no lists for none or all; nested factors; the
// output server's query; handing a change over after the pause.
#include <string>
#include <vector>

#include "GridFixture.h"
#include "builder_core/hierarchy/TableRedirection.h"
#include "builder_factors/grid/GridCellNames.h"
#include "builder_layout/trial/TrialWindow.h"
#include "platform/dialogs/ItemPoints.h"

namespace {

using grid_test::GridTest;
using Group = std::vector<std::string>;
using Groups = std::vector<Group>;
using Bytes = std::vector<unsigned char>;

class GridCellNamesTest : public GridTest {
 protected:
  GridRec* Shown(const char* templ) {
    GridRec* rec = OpenGrid(templ);
    // A failed opening is passed on as null, for the caller's assertion to report.
    if (!rec) return nullptr;
    Show(rec->wind);
    PlotGrid(rec->wind, rec);
    return rec;
  }
  // The groups' names without their count bytes; frees the lists.
  static Groups Read(ZYMList names, ZYMList crossings) {
    Groups out;
    for (SInt16 i = 0; crossings && i < crossings->count; i++) {
      // A group is a slice of the one flat list of names, given by its start and count, so both
      // lists are needed to read it.
      auto* rec = static_cast<CrossingDestRec*>(GetFromList(crossings, i));
      Group g;
      for (short n = rec->start; n < rec->start + rec->count; n++)
        g.push_back(static_cast<char*>(GetFromList(names, n)) + 1);
      EXPECT_EQ(std::string(rec->display + 1), g.front()) << "the group shows its head";
      out.push_back(g);
    }
    // Both lists are null when nothing or everything is selected, which reads as no groups.
    if (names) KillList(names);
    if (crossings) KillList(crossings);
    return out;
  }
  static Groups Name(GridRec* rec, const Bytes& selected) {
    // The selection is set directly, one byte for each cell, row by row, without going through
    // clicks.
    rec->grid->selected = selected;
    EntryRef* attrib = nullptr;
    ZYMList names = nullptr, crossings = nullptr;
    GetGridCellSelection(rec, &attrib, &names, &crossings);
    EXPECT_NE(attrib, nullptr);
    EXPECT_EQ(names == nullptr, crossings == nullptr);
    return Read(names, crossings);
  }
};

TEST_F(GridCellNamesTest, ASelectionIsNamedByTheFewestPatternsWithTheirGeneralisations) {
  struct Case {
    const char* what;
    Bytes selected;  // (b1 a1) (b1 a2) (b2 a1) (b2 a2)
    Groups groups;
  };
  // A group stops short of the name with wildcards throughout, so the a1 column has nothing after
  // its head. The diagonal needs two groups because "1_a1___" would also take in a1 with b2. The
  // last pair overlaps at a1 and b1: a cell may be covered twice.
  const Case cases[] = {
      {"the a1 column", {1, 0, 1, 0}, {{"1_a1___"}}},
      {"one cell", {1, 0, 0, 0}, {{"1_a1_b1_", "1_a1___", "1___b1_"}}},
      {"a diagonal: two groups", {1, 0, 0, 1}, {{"1_a1_b1_", "1_a1___", "1___b1_"}, {"1_a2_b2_", "1_a2___", "1___b2_"}}},
      {"the a1 column and the b1 row: two groups", {1, 1, 1, 0}, {{"1_a1___"}, {"1___b1_"}}},
      {"none", {0, 0, 0, 0}, {}},
      {"all", {1, 1, 1, 1}, {}},
  };
  OpenLines(TwoFactors(2, 2));
  GridRec* rec = Shown("T");
  ASSERT_NE(rec, nullptr);
  ASSERT_EQ(rec->grid->grid_size, 4);
  for (const Case& c : cases) EXPECT_EQ(Name(rec, c.selected), c.groups) << c.what;
  EXPECT_NE(Ref("T>>CrossingValues"), nullptr);
}

TEST_F(GridCellNamesTest, ANestedFactorsComponentGoesWithItsLevelAndAWildcardLeavesItOut) {
  OpenLines({"T::", " FactorTable: A B", "  A:> a1 a2", "   a1:>> C", "    C:>>> c1 c2", "  B:> b1 b2"});
  GridRec* rec = Shown("T");
  ASSERT_NE(rec, nullptr);
  ASSERT_EQ(rec->graph->widths.size(), 3u) << "a1/c1, a1/c2, a2";
  // Both levels of C are selected under a1 in the b1 row, so C becomes a wildcard. Freeing A as
  // well drops C's component altogether, which gives "1___b1_" and not a longer name.
  EXPECT_EQ(Name(rec, {1, 1, 0, 0, 0, 0}), (Groups{{"1_a1___b1_", "1_a1_____", "1___b1_"}}));
  EXPECT_EQ(Name(rec, {0, 0, 1, 0, 0, 1}), (Groups{{"1_a2___"}}));
  // One cell under a1 has four generalisations: B free, C free, both free, and A free together
  // with C.
  EXPECT_EQ(Name(rec, {0, 1, 0, 0, 0, 0}), (Groups{{"1_a1_c2_b1_", "1_a1_c2___", "1_a1___b1_", "1_a1_____", "1___b1_"}}));
}

TEST_F(GridCellNamesTest, EveryCellOfACheckerboardGetsItsOwnName) {
  OpenLines({"T::", " FactorTable: A B C", "  A:> a1 a2", "  B:> b1 b2", "  C:> c1 c2"});
  GridRec* rec = Shown("T");
  ASSERT_NE(rec, nullptr);
  ASSERT_EQ(rec->grid->grid_size, 8);
  // Rows b1c1, b1c2, b2c1, b2c2 by columns a1, a2: the cells of even level sums.
  const Groups groups = Name(rec, {1, 0, 0, 1, 0, 1, 1, 0});
  // Any two selected cells differ in at least two factors, so a wildcard anywhere would take in an
  // unselected cell.
  ASSERT_EQ(groups.size(), 4u);
  for (const Group& g : groups) {
    // Each of three components is fixed or free, which makes eight names, less the one with all
    // three free.
    EXPECT_EQ(g.size(), 7u) << "the cell and its six generalisations";
    // One "_" follows the prefix and one each level. A wildcard would add a fifth.
    EXPECT_EQ(std::count(g.front().begin(), g.front().end(), '_'), 4) << g.front() << ": every level fixed";
  }
}

TEST_F(GridCellNamesTest, TheServerAnswersTheCurrentSelectionAndAChangeWaitsForThePause) {
  OpenLines(TwoFactors(2, 2));
  GridRec* rec = Shown("T");
  ASSERT_NE(rec, nullptr);
  rec->grid->selected = {1, 0, 0, 0};
  ZYMList names = nullptr, crossings = nullptr;
  EXPECT_EQ(CurrentGridQuery(nullptr, rec, &names, &crossings), 1);
  EXPECT_EQ(Read(names, crossings), (Groups{{"1_a1_b1_", "1_a1___", "1___b1_"}}));

  // The pause is in seconds and the clock in ticks, 60 to the second, so the test moves on by 301
  // ticks to be past it.
  rec->pauseTime = 5;
  // The time of the last change doubles as a flag: it stays nonzero while the change waits and is
  // reset to zero once handed over.
  rec->grid->newSelection = TickCount();
  ReadSelectedGridCells(rec->wind, 0);
  EXPECT_NE(rec->grid->newSelection, 0u) << "too soon";
  clock_test::AdvanceTicks(5 * 60 + 1);
  ReadSelectedGridCells(rec->wind, 0);
  EXPECT_EQ(rec->grid->newSelection, 0u) << "handed over after the pause";
  rec->grid->newSelection = TickCount();
  ReadSelectedGridCells(rec->wind, 1);
  EXPECT_EQ(rec->grid->newSelection, 0u) << "at once when forced";
}

TEST_F(GridCellNamesTest, OpeningTheSelectedCellsGivesTheTrialWindowTheirNames) {
  OpenLines(TwoFactors(2, 2));
  GridRec* rec = Shown("T");
  ASSERT_NE(rec, nullptr);
  rec->grid->selected = {0, 0, 0, 1};
  input->Click(ItemCentre(rec->wind, kGridOpen));
  // The click is just queued, and the trial window does not exist until the events have been
  // handled.
  Drain();
  WindowPtr trial = GetRefWindow(Ref("T"), kTrialWindowCode, 0);
  ASSERT_NE(trial, nullptr);
  HierRec* hrec = GetTrialWindow(trial)->hrec;
  ASSERT_NE(hrec, nullptr);
  // Read frees the lists it is given, and the trial window still owns these, so it gets copies.
  EXPECT_EQ(Read(DuplicateList(hrec->outputNameList), DuplicateList(hrec->outputs)),
            (Groups{{"1_a2_b2_", "1_a2___", "1___b2_"}}));
  EXPECT_NE(hrec->outputDest, nullptr);
}

}  // namespace
