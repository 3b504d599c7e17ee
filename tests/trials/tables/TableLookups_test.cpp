// Lookups over the current cells: cell values by the most specific cell
// name, factors by name, entry or alias, current level names, and the
// used flags that cell names and copies of nested tables carry.
#include "TableTestSupport.h"
#include "trials/tables/TableEngine.h"

namespace {

using namespace factor;

// Checks what a lookup returns, and which flags it leaves behind, for tables standing on a known
// cell. The tests open a small in-memory script, read the tables of "Cond" and, where the cell
// matters, put a record on it by hand before asking. A crossing is moved through SetCell, which
// also passes the cell on to its sub-tables, while a plain factor only needs its current field
// set. The records belong to the fixture and live until TearDown, so pointers returned by a lookup
// can be compared with addresses inside them.
struct TableLookupsTest : TableTest {
  // The first value of the attribute, or "(none)".
  static std::string Value(EntryRef* attr) {
    // Keeps a lookup that found nothing apart from an attribute that exists but holds no token,
    // which gives an empty string.
    if (!attr) return "(none)";
    const char* text = Token(attr, 0);
    // A std::string must not be built from a null pointer, so a missing token becomes "".
    return text ? text : "";
  }
};

// In a cell name each factor takes one part ending in an underscore, and an empty part matches any
// level. So "red___" is red with any size, and "____" is any cell at all.
TEST_F(TableLookupsTest, TheMostSpecificCellNameGivesTheValue) {
  OpenTables({"Cond::\r Tables: Cross\r", "Cross::\r Tables: Color Size\r", "Color::\r Levels: red green\r",
              "Size::\r Levels: small large\r",
              "Target::\r CellValues:\r  Stimulus:>\r   Cross:>>\r    red___:>>> first\r    red_large_:>>> second\r"
              "    ____:>>> any\r   Default:>> none\r  Empty:>\r"});
  Tables t = Read("Cond");
  ASSERT_EQ(t.count, 1);
  struct Case {
    CountT cell;
    const char* value;
  };
  // Size varies fastest: cell 1 is red and large, and fits all three names, of which "red_large_"
  // leaves nothing open. Cell 0 is red and small and fits "red___" and "____"; cell 2 is green and
  // small and fits only "____". "Default" is never reached here.
  const Case cases[] = {{1, "second"}, {0, "first"}, {2, "any"}};
  for (const Case& c : cases) {
    SetCell(t[0], c.cell);
    EXPECT_EQ(Value(MostSpecificTableAttrib(t.recs, t.count, Entry("Target"), "Stimulus")), c.value) << c.cell;
  }
  // An attribute with nothing below it and one that is absent both give a null result; the
  // "Default" of "Stimulus" does not serve other attributes.
  EXPECT_EQ(Value(MostSpecificTableAttrib(t.recs, t.count, Entry("Target"), "Empty")), "(none)");
  EXPECT_EQ(Value(MostSpecificTableAttrib(t.recs, t.count, Entry("Target"), "Missing")), "(none)");
}

TEST_F(TableLookupsTest, WithoutAMatchingNameTheDefaultIsTaken) {
  OpenTables({"Cond::\r Tables: Cross\r", "Cross::\r Tables: Color Size\r", "Color::\r Levels: red green\r",
              "Size::\r Levels: small large\r",
              "Target::\r CellValues:\r  Stimulus:>\r   Cross:>>\r    red___:>>> first\r    red_large_:>>> second\r"
              "   Default:>> none\r"});
  Tables t = Read("Cond");
  // Cell 3 is 1 * 2 + 1, green and large. Both names listed begin with red, so neither fits, and
  // the value comes from "Default", which stands beside "Cross" rather than inside it.
  SetCell(t[0], 3);
  EXPECT_EQ(Value(MostSpecificTableAttrib(t.recs, t.count, Entry("Target"), "Stimulus")), "none");
}

TEST_F(TableLookupsTest, ALevelNameComparedMarksItsFactorUsed) {
  OpenTables({"Cond::\r Tables: Cross\r", "Cross::\r Tables: Color Size\r", "Color::\r Levels: red green\r",
              "Size::\r Levels: small large\r",
              "Target::\r CellValues:\r  Stimulus:>\r   Cross:>>\r    __small_:>>> x\r"});
  Tables t = Read("Cond");
  SetCell(t[0], 0);
  // The value itself is not needed; the lookup is called for the flags it sets on the sub-tables.
  // In cell 0 the size is small, so "__small_" fits.
  MostSpecificTableAttrib(t.recs, t.count, Entry("Target"), "Stimulus");
  EXPECT_EQ(t[0].subTables[0].miscFlags, 0) << "left open by the wildcard";
  EXPECT_EQ(t[0].subTables[1].miscFlags, 1);
}

// Below a cell name, "Nested" holds values that depend on the tables nested in that cell, and
// "Value" holds the cell's own value, used when the nested part gives none.
TEST_F(TableLookupsTest, ValuesOfNestedTablesComeThroughTheCellsNestedName) {
  OpenTables({"Cond::\r Tables: F\r", "F::\r Levels: a b\r Nested:\r  __:>\r   Tables:>> Shape\r",
              "Shape::\r Levels: round square\r",
              "Target::\r CellValues:\r  Stimulus:>\r   F:>>\r    a_:>>>\r     Nested:>>>>\r      Shape:>>>>>\r"
              "       round_:>>>>>> around\r     Value:>>>> aother\r"});
  Tables t = Read("Cond");
  ASSERT_EQ(t.count, 1);
  EntryRef* target = Entry("Target");
  // nested is indexed by cell first and then by position in that cell's list, so nested[0][0] is
  // the Shape belonging to level a.
  t[0].current = 0;
  t[0].nested[0][0].current = 0;
  EXPECT_EQ(Value(MostSpecificTableAttrib(t.recs, t.count, target, "Stimulus")), "around");
  // On square no nested name fits, as only "round_" is listed, so the lookup falls back to
  // "Value".
  t[0].nested[0][0].current = 1;
  EXPECT_EQ(Value(MostSpecificTableAttrib(t.recs, t.count, target, "Stimulus")), "aother");
  // Level b has a Shape of its own, but there is neither a "b_" name nor a "Default", so nothing
  // is found.
  t[0].current = 1;
  EXPECT_EQ(Value(MostSpecificTableAttrib(t.recs, t.count, target, "Stimulus")), "(none)");
}

TEST_F(TableLookupsTest, FactorsAreFoundByNameEntryOrAlias) {
  OpenTables({"Cond::\r Tables: Cross F\r", "Cross::\r Tables: Color Size\r", "Color::\r Levels: red green\r",
              "Size::\r Levels: small large\r",
              "F::\r Levels: a b\r Nested:\r  a_:>\r   Tables:>> Shape\r", "Shape::\r Levels: round square\r",
              "Multialii::\r Hue\r", "Hue::\r Tables: Shade Color\r", "Shade::\r Levels: light dark\r",
              "Unlisted::\r Tables: Color\r"});
  Tables t = Read("Cond");
  ASSERT_EQ(t.count, 2);
  // The lower-case "size" finds "Size": names are compared without regard to case. The pointer
  // must be to the sub-table inside the crossing, not to a copy.
  EXPECT_EQ(FindFactorInTable(t.recs, t.count, "size", nullptr), &t[0].subTables[1]);
  EXPECT_EQ(FindFactorInTable(t.recs, t.count, nullptr, Entry("Color")), &t[0].subTables[0]);
  EXPECT_EQ(FindFactorInTable(t.recs, t.count, "Cross", nullptr), nullptr) << "never a crossing itself";
  // "Hue" is listed in "Multialii" and stands for Shade and Color. Shade is not among the tables
  // read, so the answer is Color.
  EXPECT_EQ(FindFactorInTable(t.recs, t.count, "Hue", nullptr), &t[0].subTables[0]) << "the alias's factor held";
  EXPECT_EQ(FindFactorInTable(t.recs, t.count, "Unlisted", nullptr), nullptr) << "not registered as an alias";
  EXPECT_EQ(FindFactorInTable(t.recs, t.count, "Shape", nullptr), &t[1].nested[0][0]);
  // Shape is nested only under level a. Moving F to b takes it out of reach although its record
  // still exists.
  t[1].current = 1;
  EXPECT_EQ(FindFactorInTable(t.recs, t.count, "Shape", nullptr), nullptr) << "only the current cell's tables";
}

TEST_F(TableLookupsTest, TheCurrentLevelNameIsItsTextOrTheNameItRefersTo) {
  OpenTables({"Cond::\r Tables: F Single\r", "F::\r Levels: plain ^Named\r", "Named::\r Stimulus: x\r",
              "Single::\r Stimulus: y\r"});
  Tables t = Read("Cond");
  ASSERT_EQ(t.count, 2);
  char name[256];
  GetCurrentLevelName(&t[0], name, nullptr);
  EXPECT_STREQ(name, "plain");
  // The second level is written as the reference "^Named"; the name comes back without its mark.
  t[0].current = 1;
  GetCurrentLevelName(&t[0], name, nullptr);
  EXPECT_STREQ(name, "Named");
  GetCurrentLevelName(&t[1], name, nullptr);
  EXPECT_STREQ(name, "") << "no \"Levels\"";
}

// Color nests Shape under red, and the crossing holds a separate copy for each of its red cells, 0
// and 1. A flag set on Color's copy has to be carried over to the crossing's.
TEST_F(TableLookupsTest, UsedFlagsOfASubTablesNestedCopyReachTheCrossingsCopy) {
  OpenTables({"Cond::\r Tables: Cross\r", "Cross::\r Tables: Color Size\r",
              "Color::\r Levels: red green\r Nested:\r  red_:>\r   Tables:>> Shape\r", "Size::\r Levels: small large\r",
              "Shape::\r Levels: round square\r"});
  Tables t = Read("Cond");
  ASSERT_EQ(t.count, 1);
  // Cell 1 is red and large, so Color stands on its level 0. That is why the flag is set in
  // Color's nested[0] but expected in the crossing's nested[1].
  SetCell(t[0], 1);
  t[0].subTables[0].nested[0][0].miscFlags = 1;
  PropogateNestedTableUseFlags(&t[0]);
  EXPECT_EQ(t[0].nested[1][0].miscFlags, 1);
  EXPECT_EQ(t[0].nested[0][0].miscFlags, 0) << "only the current cell's copy";
}

TEST_F(TableLookupsTest, LookingAFactorUpMarksItUsedAndMovesAnEveryUseTable) {
  OpenTables({"Cond::\r Tables: Each Once\r",
              "Each::\r Levels: a b\r AccessWhen: EveryUseThenReset\r Order: Recorder\r",
              "Once::\r Levels: c d\r Order: Recorder\r"});
  Tables t = Read("Cond");
  ASSERT_EQ(t.count, 2);
  // Starts at -1 so that the 0 expected below can only have been written by the lookup.
  SInt16 pos = -1;
  cellsChanged = 0;
  EXPECT_EQ(LookForFactor2Reference(t.recs, t.count, "Once", nullptr, &pos), &t[1]);
  EXPECT_EQ(pos, 0);
  EXPECT_EQ(t[1].miscFlags, 1);
  EXPECT_EQ(cellsChanged, 0);
  // "Once" has the default access time, so looking it up marks it but does not ask its order
  // procedure for a new cell.
  EXPECT_EQ(Module(1).Count('Racc'), 0u);
  // "Each" is accessed on every use, so this lookup sends one 'Racc' and counts one changed cell.
  EXPECT_EQ(LookForFactor2Reference(t.recs, t.count, "Each", nullptr, &pos), &t[0]);
  EXPECT_EQ(cellsChanged, 1);
  EXPECT_EQ(Module(1).Count('Racc'), 1u);
}

TEST_F(TableLookupsTest, APreviewAsksItsOwnTableForCellValues) {
  OpenTables(
      {"Cond::\r Tables: F\r", "F::\r Levels: a b\r", "Target::\r CellValues:\r  Stimulus:>\r   Default:>> d\r"});
  Tables t = Read("Cond");
  // Static because the lambda below becomes a plain function pointer and so cannot capture a local
  // variable.
  static std::string asked;
  StateFuncTable preview{};
  preview.TableFunc = [](EntryRef*, const char* name) -> EntryRef* {
    asked = name;
    return nullptr;
  };
  // Both globals are needed for the request to go to the preview's function. Its null answer is
  // final here: the "Default" in the script is not consulted.
  externedMode = 1;
  factorStateFuncs = &preview;
  EXPECT_EQ(SearchTable2ForAttrib(t.recs, t.count, Entry("Target"), "Stimulus"), nullptr);
  EXPECT_EQ(asked, "Stimulus");
  // With the globals put back the same call searches the script again and finds "d". They outlive
  // the test, and preview is a local, so factorStateFuncs must not keep pointing at it.
  externedMode = 0;
  factorStateFuncs = nullptr;
  EXPECT_EQ(Value(SearchTable2ForAttrib(t.recs, t.count, Entry("Target"), "Stimulus")), "d");
}

}  // namespace
