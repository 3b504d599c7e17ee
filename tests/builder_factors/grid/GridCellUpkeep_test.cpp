// Cell-name upkeep read from the script: a wildcard for a new factor (at
// the end, or after a level's group for a nested one), a deleted factor's
// component cut or its cells removed, a moved factor's component, a
// renamed level, a set's cells removed; other sets, the whole-table cell
// "_" and names that do not fit are never touched, and names may outgrow
// the old buffers.
#include <set>
#include <string>

#include "GridFixture.h"
#include "builder_factors/forms/TableAttributes.h"
#include "builder_factors/grid/GridCellUpkeep.h"
#include "script/values/AttribLocation.h"

namespace {

using grid_test::GridTest;
using grid_test::Strings;
using CellSet = std::set<std::string>;

class GridCellUpkeepTest : public GridTest {
 protected:
  // Set 1 of A (a1, a2) and B (b1, b2), A across the top, with `cells` of
  // event E's Dur; `nested` lines go under A's level a1.
  void OpenTable(const Strings& cells, const Strings& nested = {}, const Strings& sets = {}) {
    // Lines are nested by their place, so the sets must follow the table's line and the nested
    // factor must come straight after A, ahead of B.
    Strings lines = {"T::", " FactorTable: A B"};
    lines.insert(lines.end(), sets.begin(), sets.end());
    lines.insert(lines.end(), {"  A:> a1 a2"});
    lines.insert(lines.end(), nested.begin(), nested.end());
    lines.insert(lines.end(), {"  B:> b1 b2", " CrossingValues:", "  E:>", "   Dur:>> "});
    for (const std::string& c : cells) lines.push_back("    " + c + ":>>> 5");
    OpenLines(lines);
  }
  // Drops the grid data read so far: the next reading is a fresh one.
  void Forget() {
    // The grid data is freed piece by piece before the record that points to it.
    for (GridRec* r : reads) {
      TrashGridData(r->grid);
      TrashGridGraph(r->graph);
      delete r;
    }
    // The list is emptied so that the freed records are not reached again.
    reads.clear();
  }
  static CellSet Cells() {
    // The names go into a set, so the order of the cells in the script does not matter to the
    // comparisons.
    CellSet out;
    EntryRef* dur = Ref("T>>CrossingValues>>E>>Dur");
    for (SInt16 i = 0; EntryRef* c = dur ? LocateIndexedAttrib(dur, i) : nullptr; i++) out.insert(c->entry->name);
    return out;
  }
  // Walks a single chain and does not go down into levels. A nested factor is reached through its
  // level's subs.
  static GridItem* Item(GridItem* chain, const std::string& name) {
    for (GridItem* i = chain; i; i = i->next)
      if (grid_test::Text(i->name) == name) return i;
    return nullptr;
  }
  static ColumnRec* Level(GridItem* item, const std::string& name) {
    for (ColumnRec& c : item->columns)
      if (grid_test::Text(c.name) == name) return &c;
    return nullptr;
  }
};

// These wrappers give each operation the one signature the loop over cells calls. The last
// parameter carries what an operation needs besides the cell, such as the move's target or the old
// and new level names.
void AddWildcard(EntryRef* r, char* n, short s, short e, LogicalAddress) { AddWildCardForFactor(r, n, s, e); }
void Remove(EntryRef* r, char* n, short s, short e, LogicalAddress) { RemoveValuesForFactor(r, n, s, e); }
void Move(EntryRef* r, char* n, short s, short e, LogicalAddress d) {
  RearrangeValueName(r, n, s, e, static_cast<RearrangeRec*>(d));
}
void RenameLevel(EntryRef* r, char* n, short s, short e, LogicalAddress d) {
  ChangeLevelNameInAttribs(r, n, s, e, static_cast<TokCountPair*>(d));
}
// The whole cell goes, so the two positions within its name are not used.
void DeleteCell(EntryRef* r, char* n, short, short, LogicalAddress) { DeleteValueAttributeInSet(r, n); }

TEST_F(GridCellUpkeepTest, ANewFactorGetsAWildcardAtTheEndOfEveryCellOfTheSet) {
  OpenTable({"1_a1_b1_", "1___b2_", "2_a1_b1_", "_"});
  GridRec* rec = Read("T");
  // With neither a level nor a factor given, the operation runs on all cells of the set.
  ForAllMatchingAttribsDo(rec->grid, nullptr, nullptr, AddWildcard, nullptr);
  // The wildcard adds "__", the free component and its closing "_", so "1_a1_b1_" becomes
  // "1_a1_b1___".
  EXPECT_EQ(Cells(), (CellSet{"1_a1_b1___", "1___b2___", "2_a1_b1_", "_"}));
}

TEST_F(GridCellUpkeepTest, AFactorNestedUnderALevelGetsItsWildcardAfterThatLevelsGroup) {
  OpenTable({"1_a1_c2_b1_", "1_a1___b1_", "1___b1_", "1_a2_b1_"}, {"   a1:>> C", "    C:>>> c1 c2"});
  GridRec* rec = Read("T");
  GridItem* a = Item(rec->grid->top, "A");
  ASSERT_NE(a, nullptr);
  // Giving the level a1 limits the work to cells that fix it. The new component goes after C's and
  // before B's. "1___b1_" stays as it is, since a wildcard for A has no components nested below
  // it.
  ForAllMatchingAttribsDo(rec->grid, Level(a, "a1"), nullptr, AddWildcard, nullptr);
  EXPECT_EQ(Cells(), (CellSet{"1_a1_c2___b1_", "1_a1_____b1_", "1___b1_", "1_a2_b1_"}));
}

TEST_F(GridCellUpkeepTest, DeletingAFactorRemovesCellsFixingItsLevelsAndCutsItsWildcard) {
  OpenTable({"1_a1_b1_", "1___b1_", "1_a2___", "1_zz_b1_", "2_a1_b1_", "_"});
  GridRec* rec = Read("T");
  // A cell that fixes a1 or a2 loses its meaning without A and is removed, while "1___b1_" holds
  // for any level of A and just loses that component.
  ForAllMatchingAttribsDo(rec->grid, nullptr, Item(rec->grid->top, "A"), Remove, nullptr);
  EXPECT_EQ(Cells(), (CellSet{"1_b1_", "1_zz_b1_", "2_a1_b1_", "_"})) << "a component naming no level is left alone";
}

TEST_F(GridCellUpkeepTest, DeletingANestedFactorTouchesOnlyTheCellsOfItsLevel) {
  OpenTable({"1_a1_c2_b1_", "1_a1___b1_", "1_a2_b1_", "1___b1_"}, {"   a1:>> C", "    C:>>> c1 c2"});
  GridRec* rec = Read("T");
  GridItem* a = Item(rec->grid->top, "A");
  ASSERT_NE(a, nullptr);
  // The factor passed is C, found below a1. "1_a1_c2_b1_" fixes its level and goes, and
  // "1_a1___b1_" is cut to "1_a1_b1_".
  ForAllMatchingAttribsDo(rec->grid, nullptr, Level(a, "a1")->subs, Remove, nullptr);
  EXPECT_EQ(Cells(), (CellSet{"1_a1_b1_", "1_a2_b1_", "1___b1_"}));
}

TEST_F(GridCellUpkeepTest, MovingAFactorMovesItsComponentBeforeOrAfterTheTarget) {
  struct Case {
    const char* moved;
    const char* to;  // "" the pseudo-factor "Trials:" across the top
  };
  // All three moves end in the order B, A. B goes before A when moved back, A goes after B when
  // moved forward, and B dropped on the trials comes first, so one expected result serves them
  // all.
  for (const Case& c : {Case{"B", "A"}, Case{"A", "B"}, Case{"B", ""}}) {
    OpenTable({"1_a1_b2_", "1___b2_", "1_a2___", "2_a1_b1_", "_"});
    // A top count of 0 leaves the trials alone across the top, as an item with no reference, which
    // the next assertion checks.
    if (!*c.to) SetTopCount(Ref("T"), 0, 0);
    GridRec* rec = Read("T");
    ASSERT_EQ(rec->grid->top->ref == nullptr, !*c.to);
    RearrangeRec move{rec, *c.to ? Item(rec->grid->top, c.to) : rec->grid->top};
    ForAllMatchingAttribsDo(rec->grid, nullptr, Item(rec->grid->top, c.moved), Move, &move);
    // "1_a1_b2_" becomes "1_b2_a1_", and wildcards move like levels: "1___b2_" becomes "1_b2___".
    EXPECT_EQ(Cells(), (CellSet{"1_b2_a1_", "1_b2___", "1___a2_", "2_a1_b1_", "_"}))
        << c.moved << " to " << c.to;
    // The next round opens a new script, and the data read here describes the old one.
    Forget();
  }
}

TEST_F(GridCellUpkeepTest, RenamingALevelRewritesOnlyTheCellsNamingIt) {
  OpenTable({"1_a1_b1_", "1_a1_b2_", "1___b2_", "1___b1_", "2_a1_b1_", "_"});
  GridRec* rec = Read("T");
  GridItem* b = Item(rec->grid->top, "B");
  ASSERT_NE(b, nullptr);
  char oldName[] = "b1", newName[] = "bx";
  TokCountPair pair;
  pair.oldname = oldName;
  pair.name = newName;
  // Giving the level b1 leaves out cells that name b2. In "1___b1_" the wildcard for A is passed
  // over and just the second component is rewritten.
  ForAllMatchingAttribsDo(rec->grid, Level(b, "b1"), nullptr, RenameLevel, &pair);
  EXPECT_EQ(Cells(), (CellSet{"1_a1_bx_", "1_a1_b2_", "1___b2_", "1___bx_", "2_a1_b1_", "_"}));
}

TEST_F(GridCellUpkeepTest, TheSetPrefixIgnoresCaseAndDeletingTheSetTakesOnlyItsCells) {
  // "main" and "Main" both match the set's name. "Mainly" begins with the same letters but has no
  // "_" after them, so it is not taken for this set.
  OpenTable({"main_a1_b1_", "Main___b2_", "Mainly_a1_b1_", "2_a1_b1_", "_"}, {}, {"  Sets:> 2", "  SetNames:> Main"});
  GridRec* rec = Read("T");
  ASSERT_STREQ(rec->grid->setName, "Main");
  ForAllMatchingAttribsDo(rec->grid, nullptr, nullptr, DeleteCell, nullptr);
  EXPECT_EQ(Cells(), (CellSet{"Mainly_a1_b1_", "2_a1_b1_", "_"}));
}

TEST_F(GridCellUpkeepTest, CellNamesLongerThanTheOldBuffersGrowWhole) {
  // The cell's name is 404 characters long, more than a single count byte can express, and the
  // wildcard makes it 406.
  const std::string l1(200, 'p'), l2(200, 'q');
  OpenLines({"T::", " FactorTable: A B", "  A:> " + l1, "  B:> " + l2, " CrossingValues:", "  E:>", "   Dur:>> ",
             "    1_" + l1 + "_" + l2 + "_:>>> 5"});
  GridRec* rec = Read("T");
  ForAllMatchingAttribsDo(rec->grid, nullptr, nullptr, AddWildcard, nullptr);
  EXPECT_EQ(Cells(), (CellSet{"1_" + l1 + "_" + l2 + "___"}));
}

}  // namespace
