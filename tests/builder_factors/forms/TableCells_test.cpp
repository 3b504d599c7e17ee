// Composed cell names read back through the trials builder: the most
// fixed name of the first matching set wins, then "_".
#include <string>

#include "builder_factors/forms/TableAttributes.h"
#include "trials/factor/FactorTestSupport.h"

namespace {

using namespace factor;
using TableCellsTest = FactorTest;

// The names are composed by the forms' code and looked up by the trials builder, so these tests
// fail if the two disagree on how a cell is named. The table has no set names, hence the prefix
// "1_" for its first set.
std::string Cell(const std::vector<CellPick>& picks, const char* value) {
  return "    " + ComposeCellName("1_", picks) + ":>>> " + value + "\r";
}

TEST_F(TableCellsTest, TheTrialsBuilderPrefersTheMostFixedCell) {
  const std::string cells = Cell({{"a1", {}}, {"b1", {}}}, "both") + Cell({{"a1", {}}, {"", {}}}, "column") +
                            Cell({{"", {}}, {"b2", {}}}, "row") + Cell({{"", {}}, {"", {}}}, "any");
  const std::string cond = "Cond::\r FactorTable: A B\r  A:> a1 a2\r  B:> b1 b2\r CrossingValues:\r  Target:>\r"
                           "   Stimulus:>>\r" + cells;
  Open({"Exp::\r Templates: Cond\r", cond.c_str(), "Target::\r Stimulus: plain\r"});
  ASSERT_TRUE(Prepare());
  // The lookup is given just the target and the attribute. Which condition is running, and at
  // which levels, reaches it through this global.
  currentCondition = &blockList[0].conditions[0];
  auto* table = static_cast<Factorization*>(currentCondition->table);
  ASSERT_NE(table, nullptr);
  struct Case {
    SInt16 a, b;
    const char* cell;
  };
  // Levels count from one. At a1 and b2 both the column cell and the row cell fit, and the one
  // fixing the earlier factor wins. At a2 and b1 no cell of the set fits, which leaves "_".
  for (const Case& c : {Case{1, 1, "1_a1_b1_"}, Case{1, 2, "1_a1___"}, Case{2, 2, "1___b2_"}, Case{2, 1, "_"}}) {
    table->currentLevels[0] = c.a;
    table->currentLevels[1] = c.b;
    EntryRef* cell = OldLocateAttribInFactorTable(Entry("Target"), "Stimulus");
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(NameOf(cell), c.cell) << c.a << ", " << c.b;
  }
  // The pointer leads into blockList, so it is cleared before the fixture tears down.
  currentCondition = nullptr;
}

TEST_F(TableCellsTest, NestedComponentsFollowTheirLevel) {
  const std::string cells = Cell({{"a1", {{"c2", {}}}}, {"b1", {}}}, "exact") +
                            Cell({{"a1", {{"", {}}}}, {"b1", {}}}, "under a1");
  const std::string cond = "Cond::\r FactorTable: A B\r  A:> a1 a2\r   a1:>> C\r    C:>>> c1 c2\r  B:> b1 b2\r"
                           " CrossingValues:\r  Target:>\r   Stimulus:>>\r" + cells;
  Open({"Exp::\r Templates: Cond\r", cond.c_str(), "Target::\r Stimulus: plain\r"});
  ASSERT_TRUE(Prepare());
  currentCondition = &blockList[0].conditions[0];
  auto* table = static_cast<Factorization*>(currentCondition->table);
  // Just a1 has a structure below it, so the first item of the list must be the one that holds C.
  ASSERT_EQ(nestedFactors->count, 1);
  auto* inner = static_cast<Factorization*>(static_cast<LevelRec*>(GetFromList(nestedFactors, 0))->fact);
  struct Case {
    SInt16 c;
    const char* cell;
  };
  // With c2 the exact name fits. With c1 it does not, and the cell with a wildcard under a1 is
  // found.
  for (const Case& c : {Case{2, "1_a1_c2_b1_"}, Case{1, "1_a1___b1_"}}) {
    table->currentLevels[0] = 1;
    table->currentLevels[1] = 1;
    // The nested structure keeps its own current level, apart from the outer table's two.
    inner->currentLevels[0] = c.c;
    EntryRef* cell = OldLocateAttribInFactorTable(Entry("Target"), "Stimulus");
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(NameOf(cell), c.cell) << "c" << c.c;
  }
  currentCondition = nullptr;
}

}  // namespace
