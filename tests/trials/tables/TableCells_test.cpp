// Cell names and what they key while tables are read: the cells a name
// names, "CellWeights" with and without "Override", "Nested" with its
// copies, unnesting marks and shared identities.
#include "TableTestSupport.h"

namespace {

using namespace factor;

// These orders of levels fix the cell numbers used below: with Size running faster, cell 0 is red
// small, 1 red large, 2 green small and 3 green large.
const char* const kColor = "Color::\r Levels: red green\r";
const char* const kSize = "Size::\r Levels: small large\r";

struct TableCellsTest : TableTest {
  // The crossing Color x Size, with `extra` lines for it.
  Table& Cross(const std::string& extra = "") {
    const std::string cross = "Cross::\r Tables: Color Size\r" + extra;
    OpenTables({"Cond::\r Tables: Cross\r", cross.c_str(), kColor, kSize, "Shape::\r Levels: round square\r",
                "Other::\r Levels: o1 o2\r"});
    Tables t = Read("Cond");
    EXPECT_EQ(t.count, 1);
    return t[0];
  }

  // Gives the cells marked for `name` in ascending order. TranslateCellName returns null when the
  // name does not fit the table, and `matched` passes that on.
  static std::vector<CountT> Named(Table& t, const char* name, bool* matched = nullptr) {
    CellFlags flags(t.count);
    const char* rest = TranslateCellName(&t, name, flags.data());
    if (matched) *matched = rest != nullptr;
    std::vector<CountT> cells;
    for (CountT c = 0; c < t.count; ++c)
      if (flags[c]) cells.push_back(c);
    return cells;
  }
};

TEST_F(TableCellsTest, ANameGivesEachFactorALevelOrAWildcard) {
  Table& t = Cross();
  struct Case {
    const char* name;
    std::vector<CountT> cells;
    bool matches;
  };
  // Every factor needs a part: a level followed by "_", or "__" for any level. So "red___" is
  // "red_" plus "__" and names cells 0 and 1, while "red_" lacks the part for Size and names none.
  // Letter case does not matter.
  const Case cases[] = {
      {"red_large_", {1}, true},   {"red___", {0, 1}, true}, {"__large_", {1, 3}, true},
      {"____", {0, 1, 2, 3}, true}, {"RED_small_", {0}, true}, {"red_", {}, false},
      {"purple___", {}, false},     {"red", {}, false},       {"", {}, false},
  };
  for (const Case& c : cases) {
    bool matched = false;
    EXPECT_EQ(Named(t, c.name, &matched), c.cells) << c.name;
    EXPECT_EQ(matched, c.matches) << c.name;
  }
  // The first name has two "_" and the second three, so the first sorts ahead. The names in the
  // next line have three each and tie.
  EXPECT_LT(CompareCellNameSpecificity("red_large_", "red___"), 0) << "fewer \"_\" is more specific";
  EXPECT_EQ(CompareCellNameSpecificity("red___", "__large_"), 0);
}

TEST_F(TableCellsTest, TextLeftAfterTheLastFactorIsHandedBack) {
  Table& t = Cross();
  CellFlags flags(t.count);
  EXPECT_STREQ(TranslateCellName(&t, "green_small_rest", flags.data()), "rest");
}

TEST_F(TableCellsTest, TablesOfMoreThanTwoHundredFiftySixCellsAreNamedToo) {
  std::string levels;
  for (int i = 0; i < 20; ++i) levels += " l" + std::to_string(i);
  const std::string big = "Big::\r Levels:" + levels + "\r";
  OpenTables({"Cond::\r Tables: Cross\r", "Cross::\r Tables: Big Big\r", big.c_str()});
  Tables t = Read("Cond");
  // 20 levels crossed with 20 give 400 cells, and the last, 19 * 20 + 19, is 399. Such a number
  // does not fit in one byte.
  ASSERT_EQ(t[0].count, 400);
  EXPECT_EQ(Named(t[0], "l19_l19_"), std::vector<CountT>{399});
  EXPECT_EQ(Named(t[0], "__").size(), 0u) << "the second factor needs its part";
  EXPECT_EQ(Named(t[0], "____").size(), 400u);
}

TEST_F(TableCellsTest, CellWeightsSetOrMultiplyTheWeightsOfTheCellsNamed) {
  struct Case {
    const char* override;  // the "Override" lines below both names
    std::vector<WeightT> weights;
  };
  // Before "CellWeights" the crossing's weights are 2, 1, 6, 3. The more specific "red___" settles
  // cells 0 and 1, and "____" is left with the other two. With "Override" off the result is
  // therefore 2 * 5, 1 * 5, 6 * 2, 3 * 2; red small is not multiplied by both to 20.
  const Case cases[] = {
      {"", {5, 5, 2, 2}},
      {"   Override:>> 1\r", {5, 5, 2, 2}},
      {"   Override:>> False\r", {10, 5, 12, 6}},
  };
  for (const Case& c : cases) {
    // The joined string is a temporary that lives until the end of this statement, so its c_str()
    // holds for the whole of the call but no longer.
    OpenTables({"Cond::\r Tables: Cross\r",
                (std::string("Cross::\r Tables: W1 W2\r CellWeights:\r  ____:> 2\r") + c.override + "  red___:> 5\r" +
                 c.override)
                    .c_str(),
                "W1::\r Levels: red green\r  Weights:> 1 3\r", "W2::\r Levels: small large\r  Weights:> 2 1\r"});
    Tables t = Read("Cond");
    ASSERT_EQ(t.count, 1);
    EXPECT_EQ(Weights(t[0].flatWeights, 4), c.weights) << c.override;
    EXPECT_EQ(messages.count(), 0u);
  }
}

TEST_F(TableCellsTest, WeightsThatAreNoWholeNumberOfZeroOrMoreChangeNothing) {
  for (const char* weight : {"-1", "heavy", ""}) {
    Table& t = Cross(std::string(" CellWeights:\r  red___:> ") + weight + "\r");
    EXPECT_EQ(Weights(t.flatWeights, 4), (std::vector<WeightT>{1, 1, 1, 1})) << weight;
    EXPECT_EQ(messages.count(), 0u) << weight;
  }
}

TEST_F(TableCellsTest, ABadWeightCellNameIsReportedAndTheOthersApply) {
  Table& t = Cross(" CellWeights:\r  purple___:> 4\r  __large_:> 3\r");
  EXPECT_EQ(Weights(t.flatWeights, 4), (std::vector<WeightT>{1, 3, 1, 3}));
  EXPECT_EQ(Texts(), std::vector<std::string>{"Bad weight cell name: \"purple___\""});
}

// Names of equal specificity apply in the order they are written, so the
// first one sets the cells both name.
TEST_F(TableCellsTest, EqualSpecificityKeepsTheOrderOfTheAttributes) {
  // Both names have three "_" and share cell 0, red small. It takes 4 when "red___" is written
  // first and 7 when "__small_" is; cells 1 and 2 come out the same either way.
  Table& first = Cross(" CellWeights:\r  red___:> 4\r  __small_:> 7\r");
  EXPECT_EQ(Weights(first.flatWeights, 4), (std::vector<WeightT>{4, 4, 7, 1}));
  Table& second = Cross(" CellWeights:\r  __small_:> 7\r  red___:> 4\r");
  EXPECT_EQ(Weights(second.flatWeights, 4), (std::vector<WeightT>{7, 4, 7, 1}));
}

TEST_F(TableCellsTest, ATableNestedByTwoNamesOfOneCellIsInItOnce) {
  // Both names cover cell 1, red large, and both ask for Shape there.
  Table& t = Cross(" Nested:\r  red___:>\r   Tables:>> Shape\r  red_large_:>\r   Tables:>> Shape\r");
  ASSERT_NE(t.nested, nullptr);
  EXPECT_EQ(NestedNames(t, 0), std::vector<std::string>{"Shape"});
  EXPECT_EQ(NestedNames(t, 1), std::vector<std::string>{"Shape"});
  EXPECT_TRUE(NestedNames(t, 2).empty());
  EXPECT_TRUE(NestedNames(t, 3).empty());
}

TEST_F(TableCellsTest, ABadNestingCellNameIsReportedAndTheOthersNest) {
  // "red" lacks its closing "_" and so does not fit the table. An unknown table does not spoil the
  // list it stands in: Shape, written beside Nope, is still nested.
  Table& t = Cross(" Nested:\r  red:>\r   Tables:>> Shape\r  green___:>\r   Tables:>> Shape Nope\r");
  EXPECT_EQ(NestedNames(t, 2), std::vector<std::string>{"Shape"});
  EXPECT_EQ(Texts(), (std::vector<std::string>{"Bad nesting cell name: \"red\"", "Table not found: \"Nope\""}));
}

TEST_F(TableCellsTest, CopiesOfANestedTableShareAnIdentityUnlessIndependent) {
  struct Case {
    const char* nested;
    const char* nestIndep;  // the line of Shape's "NestIndep", "" for none
    bool shared;
  };
  // Copies made by one cell name share an id. Two names give two ids, unless "NestIndep: 0" ties
  // them together.
  const Case cases[] = {
      {"  ____:>\r   Tables:>> Shape\r", "", true},
      {"  ____:>\r   Tables:>> Shape\r", " NestIndep: 0\r", true},
      {"  red___:>\r   Tables:>> Shape\r  green___:>\r   Tables:>> Shape\r", "", false},
      {"  red___:>\r   Tables:>> Shape\r  green___:>\r   Tables:>> Shape\r", " NestIndep: 0\r", true},
  };
  for (const Case& c : cases) {
    const std::string cross = std::string("Cross::\r Tables: Color Size\r Nested:\r") + c.nested;
    const std::string shape = std::string("Shape::\r Levels: round square\r") + c.nestIndep;
    OpenTables({"Cond::\r Tables: Cross\r", cross.c_str(), kColor, kSize, shape.c_str()});
    Tables t = Read("Cond");
    ASSERT_EQ(t.count, 1);
    for (CountT cell = 0; cell < 4; ++cell) ASSERT_EQ(NestedNames(t[0], cell), std::vector<std::string>{"Shape"});
    const SInt32 first = t[0].nested[0][0].id;
    EXPECT_EQ(t[0].nested[1][0].id == first, true) << "one name's copies" << c.nested;
    EXPECT_EQ(t[0].nested[3][0].id == first, c.shared) << c.nested << c.nestIndep;
  }
}

TEST_F(TableCellsTest, ACrossingsCellsStartWithTheTablesItsSubTablesNestAndMarksTakeThemOut) {
  // Red brings Shape to cells 0 and 1, large brings Other to cells 1 and 3. The "-" before a name
  // takes that table out of the cells named, here cell 0, which is left empty.
  OpenTables({"Cond::\r Tables: Cross\r",
              "Cross::\r Tables: Color Size\r Nested:\r  red_small_:>\r   Tables:>> -Shape\r",
              "Color::\r Levels: red green\r Nested:\r  red_:>\r   Tables:>> Shape\r",
              "Size::\r Levels: small large\r Nested:\r  large_:>\r   Tables:>> Other\r",
              "Shape::\r Levels: round square\r", "Other::\r Levels: o1 o2\r"});
  Tables t = Read("Cond");
  ASSERT_EQ(t.count, 1);
  EXPECT_TRUE(NestedNames(t[0], 0).empty()) << "the mark took Shape out of red small";
  EXPECT_EQ(NestedNames(t[0], 1), (std::vector<std::string>{"Shape", "Other"}))
      << "a later sub-table adds to what an earlier one nested";
  EXPECT_TRUE(NestedNames(t[0], 2).empty());
  EXPECT_EQ(NestedNames(t[0], 3), std::vector<std::string>{"Other"});
  EXPECT_EQ(t[0].nested[1][0].id, t[0].subTables[0].nested[0][0].id) << "the crossing's copy is the sub-table's table";
  EXPECT_EQ(messages.count(), 0u);
}

TEST_F(TableCellsTest, NestedAttributesReachTheTablesNestedInTheCellsNamed) {
  // Each step of nesting adds one ">": "round_:>>>>" belongs to Shape, which belongs to
  // "Nested:>>" under cell a. So Other goes into the round cell of that Shape, and the weight 4 to
  // its square cell.
  OpenTables({"Cond::\r Tables: F\r",
              "F::\r Levels: a b\r Nested:\r  a_:>\r   Tables:>> Shape\r   Nested:>>\r    Shape:>>>\r"
              "     round_:>>>>\r      Tables:>>>>> Other\r CellWeights:\r  a_:> 1\r   Nested:>>\r    Shape:>>>\r"
              "     square_:>>>> 4\r",
              "Shape::\r Levels: round square\r", "Other::\r Levels: o1 o2\r"});
  Tables t = Read("Cond");
  ASSERT_EQ(t.count, 1);
  ASSERT_EQ(NestedNames(t[0], 0), std::vector<std::string>{"Shape"});
  const Table& shape = t[0].nested[0][0];
  EXPECT_EQ(NestedNames(shape, 0), std::vector<std::string>{"Other"});
  EXPECT_TRUE(NestedNames(shape, 1).empty());
  EXPECT_EQ(Weights(shape.flatWeights, 2), (std::vector<WeightT>{1, 4})) << "recomputed after its cell weights";
  EXPECT_EQ(shape.trialCount, 5);
  EXPECT_EQ(messages.count(), 0u);
}

TEST_F(TableCellsTest, AnAutoWeightedNestedTableMultipliesItsCellsWeight) {
  OpenTables({"Cond::\r Tables: F\r", "F::\r Levels: a b\r Nested:\r  a_:>\r   Tables:>> Shape\r",
              "Shape::\r Levels: round square\r  Weights:> 1 2\r NestAutoWeight: 1\r"});
  Tables t = Read("Cond");
  ASSERT_EQ(t.count, 1);
  // Shape's weights 1 and 2 add up to 3, so cell a weighs 1 * 3 and cell b, with nothing nested,
  // keeps 1. trialCount is the sum of these, 4, not of flatWeights.
  EXPECT_EQ(Weights(t[0].weights, 2), (std::vector<WeightT>{3, 1}));
  EXPECT_EQ(Weights(t[0].flatWeights, 2), (std::vector<WeightT>{1, 1})) << "the own weights stay";
  EXPECT_EQ(t[0].trialCount, 4);
}

TEST_F(TableCellsTest, RemovingATableMovesTheLaterOnesDown) {
  Table& t = Cross(" Nested:\r  red_small_:>\r   Tables:>> Shape Other Color\r");
  ASSERT_EQ(NestedNames(t, 0), (std::vector<std::string>{"Shape", "Other", "Color"}));
  // RemoveTableFromList closes the gap but leaves the count to its caller, and n refers to the
  // table's own count. Without the decrement NestedNames would still take in the slot left over at
  // the end. The name is matched without regard to case.
  SubT& n = t.nestedCounts[0];
  ASSERT_EQ(RemoveTableFromList("other", t.nested[0], n), 1);
  --n;
  EXPECT_EQ(NestedNames(t, 0), (std::vector<std::string>{"Shape", "Color"}));
  EXPECT_EQ(RemoveTableFromList("Nope", t.nested[0], n), 0);
}

}  // namespace
