// The deletion procedures as tables reach them while they are read: Latin
// squares over a crossing and between a crossing and its nested tables,
// cells named directly, one cell per subject; what is kept keeps its
// weight, and the trial counts follow what is left.
#include "TableTestSupport.h"
#include "trials/TrialsModules.h"

namespace {

using namespace factor;

const char* const kA3 = "A::\r Levels: a1 a2 a3\r";
const char* const kB3 = "B::\r Levels: b1 b2 b3\r";
const char* const kA2 = "A::\r Levels: a1 a2\r";
const char* const kB2 = "B::\r Levels: b1 b2\r";

struct StandardDeletionTest : TableTest {
  // The cells of `t` that still have a weight.
  static std::vector<CountT> Kept(const Table& t) {
    std::vector<CountT> cells;
    for (CountT c = 0; c < t.count; ++c)
      if (t.weights[c] > 0) cells.push_back(c);
    return cells;
  }

  // The one table `T` of "Cond", with the other entries given.
  Table& Only(const std::string& table, std::vector<Slot> others) {
    // Both inserts go to the front, so the second one lands first: the script reads "Cond", then
    // "T", then the other entries.
    others.insert(others.begin(), Slot(table.c_str()));
    others.insert(others.begin(), Slot("Cond::\r Tables: T\r"));
    OpenTables(others);
    Tables t = Read("Cond");
    EXPECT_EQ(t.count, 1);
    return t[0];
  }
};

TEST_F(StandardDeletionTest, LatinSquareKeepsOneCellInEachRowAndColumnShiftedByTheIndex) {
  struct Case {
    const char* deletion;  // the lines of "Deletion"
    const char* first;     // the crossing's factors
    const char* second;
    std::vector<CountT> kept;
  };
  // Cells are numbered with the first factor slowest: in a 3 by 3 crossing, cell 5 is row 1,
  // column 2, counted from 0. Index 1 keeps the diagonal 0, 4, 8, and index 2 moves each row one
  // column on, with the last row wrapping to cell 6. With Expanded on, the two numbers fit a row
  // and column counted from 1 that the square passes through: "2 3" is cell 5 and "2 2" is cell 4.
  // With unequal sizes the shorter factor wraps, so 2 by 3 keeps 0, 2 and 4, two of them in the
  // first row.
  const Case cases[] = {
      {"LatinSquare\r  Index:> 1\r", kA3, kB3, {0, 4, 8}},
      {"LatinSquare\r  Index:> 2\r", kA3, kB3, {1, 5, 6}},
      {"LatinSquare\r", kA3, kB3, {0, 4, 8}},
      {"LatinSquare\r  Index:> x\r", kA3, kB3, {0, 4, 8}},
      {"LatinSquare\r  Index:> 10\r", kA3, kB3, {0, 4, 8}},
      {"LatinSquare\r  Index:> -2\r", kA3, kB3, {1, 5, 6}},
      {"LatinSquare\r  Index:> 2 3\r   Expanded:>> 1\r", kA3, kB3, {1, 5, 6}},
      {"LatinSquare\r  Index:> 2 2\r   Expanded:>> 1\r", kA3, kB3, {0, 4, 8}},
      {"LatinSquare\r  Index:> 2 2\r   Expanded:>> FALSE\r", kA3, kB3, {1, 5, 6}},
      {"LatinSquare\r", kA2, kB3, {0, 2, 4}},
      {"LatinSquare\r", kA3, kB2, {0, 3, 4}},
  };
  for (const Case& c : cases) {
    const std::string cross = std::string("T::\r Tables: A B\r Deletion: ") + c.deletion;
    Table& t = Only(cross, {c.first, c.second});
    EXPECT_EQ(Kept(t), c.kept) << c.deletion;
    // Even the index "x", which is no number, passes without a message and gives the same square
    // as index 1.
    EXPECT_EQ(messages.count(), 0u) << c.deletion;
  }
}

TEST_F(StandardDeletionTest, WhatADeletionKeepsKeepsItsWeightAndTheTrialCountFollows) {
  Table& t = Only("T::\r Tables: A B\r Deletion: LatinSquare\r", {"A::\r Levels: a1 a2\r  Weights:> 3\r", kB3});
  // In cell order, a1 holds cells 0 to 2 with weight 3 and a2 holds cells 3 to 5 with weight 1.
  // The square keeps 0, 2 and 4, so the count is 3 + 3 + 1 = 7 instead of the full 12.
  EXPECT_EQ(Weights(t.weights, 6), (std::vector<WeightT>{3, 0, 3, 0, 1, 0})) << "cells (0,0), (1,1), (0,2)";
  EXPECT_EQ(t.trialCount, 7);
}

// Without two factors there is no row or column to keep a cell for, so nothing survives.
// LatinSquareOnNested does the opposite in the same situation and leaves its cells alone.
TEST_F(StandardDeletionTest, ALatinSquareOnATableWithoutSubTablesRemovesEveryCell) {
  Table& t = Only("T::\r Levels: a b c\r Deletion: LatinSquare\r", {});
  EXPECT_EQ(Kept(t), std::vector<CountT>{});
  EXPECT_EQ(t.trialCount, 0);
}

TEST_F(StandardDeletionTest, BetweenSubjectsKeepsTheOneCellOfTheSubject) {
  struct Case {
    const char* index;
    std::vector<CountT> kept;
  };
  // The index counts from 1 and wraps in both directions: 5 gives (5 - 1) mod 3 = cell 1, 0 steps
  // back to cell 2, and -4 gives -5 mod 3 = cell 1. A missing index acts like 0 here, whereas the
  // Latin squares treat it like 1.
  const Case cases[] = {
      {"  Index:> 5\r", {1}}, {"", {2}}, {"  Index:> 0\r", {2}}, {"  Index:> 1\r", {0}}, {"  Index:> -4\r", {1}},
  };
  for (const Case& c : cases) {
    Table& t = Only(std::string("T::\r Levels: a b c\r Deletion: BetweenSubjects\r") + c.index, {});
    EXPECT_EQ(Kept(t), c.kept) << c.index;
  }
}

TEST_F(StandardDeletionTest, DirectRemovesTheCellsItsNamesName) {
  struct Case {
    const char* lines;
    std::vector<CountT> kept;
  };
  // A name gives each factor's level followed by an underscore, and a double underscore in place
  // of a level leaves that factor open. So "red___" removes cells 0 and 1, and "__large_" removes
  // 1 and 3. "purple___" matches no level and is passed over.
  const Case cases[] = {
      {"  BlackOut:> red___ purple___\r", {2, 3}},
      {"  BlackOut:> __large_\r", {0, 2}},
      {"  BlackOut:> red_small_ green_large_\r", {1, 2}},
      {"", {0, 1, 2, 3}},
  };
  for (const Case& c : cases) {
    Table& t = Only(std::string("T::\r Tables: Color Size\r Deletion: Direct\r") + c.lines,
                    {"Color::\r Levels: red green\r", "Size::\r Levels: small large\r"});
    EXPECT_EQ(Kept(t), c.kept) << c.lines;
    EXPECT_EQ(messages.count(), 0u) << "a name naming nothing is no error";
  }
}

// A crossing of P and Q, each cell nesting a copy of the four-cell N.
struct NestedLatinSquareTest : StandardDeletionTest {
  // The four underscores are two open places, one for P and one for Q, so all four cells of the
  // crossing nest N.
  Table& Nesting(const char* deletion) {
    const std::string cross =
        std::string("T::\r Tables: P Q\r Nested:\r  ____:>\r   Tables:>> N\r Deletion: LatinSquareOnNested\r") +
        deletion;
    return Only(cross, {"P::\r Levels: p1 p2\r", "Q::\r Levels: q1 q2\r", "N::\r Levels: n1 n2 n3 n4\r"});
  }

  static std::vector<std::vector<CountT>> KeptPerCell(const Table& t) {
    std::vector<std::vector<CountT>> kept;
    for (CountT c = 0; c < t.count; ++c) {
      // Checked for each cell because the next line reads nested table 0.
      EXPECT_EQ(t.nestedCounts[c], 1);
      kept.push_back(Kept(t.nested[c][0]));
    }
    return kept;
  }
};

TEST_F(NestedLatinSquareTest, EachNestedTableKeepsTheCellsOfOneResidueRotatingWithTheLevel) {
  struct Case {
    const char* deletion;
    std::vector<std::vector<CountT>> kept;  // per cell of the crossing
  };
  const std::vector<CountT> even{0, 2};
  const std::vector<CountT> odd{1, 3};
  // A nested cell stays when its number and (level + index - 1) have the same remainder by 2, the
  // number of levels. The level is P's by default, so cells p1q1 and p1q2 agree. With Direction
  // "Last" it is Q's, and the pattern alternates from cell to cell. For index 2 and p1 the sum is
  // 1, which keeps the odd cells. Upper or lower case in "last" makes no difference.
  const Case cases[] = {
      {"  Index:> 1\r", {even, even, odd, odd}},
      {"", {even, even, odd, odd}},
      {"  Index:> 2\r", {odd, odd, even, even}},
      {"  Index:> 0\r", {odd, odd, even, even}},
      {"  Index:> 1\r  Direction:> Last\r", {even, odd, even, odd}},
      {"  Index:> 2\r  Direction:> last\r", {odd, even, odd, even}},
      // An index below 1 rotates like any other instead of emptying tables.
      {"  Index:> 0\r  Direction:> Last\r", {odd, even, odd, even}},
      {"  Index:> -1\r  Direction:> Last\r", {even, odd, even, odd}},
  };
  for (const Case& c : cases) {
    Table& t = Nesting(c.deletion);
    EXPECT_EQ(KeptPerCell(t), c.kept) << c.deletion;
    for (CountT cell = 0; cell < t.count; ++cell)
      EXPECT_EQ(t.nested[cell][0].trialCount, 2) << "the nested weights were computed again";
    EXPECT_EQ(Weights(t.weights, 4), (std::vector<WeightT>{1, 1, 1, 1})) << "the crossing keeps its cells";
  }
}

TEST_F(NestedLatinSquareTest, WithoutACrossingNothingIsRemoved) {
  Table& t = Only("T::\r Levels: p1 p2\r Nested:\r  __:>\r   Tables:>> N\r Deletion: LatinSquareOnNested\r",
                  {"N::\r Levels: n1 n2 n3 n4\r"});
  for (CountT cell = 0; cell < 2; ++cell) EXPECT_EQ(Kept(t.nested[cell][0]), (std::vector<CountT>{0, 1, 2, 3}));
}

TEST_F(StandardDeletionTest, TheModuleAnswersItsMessagesAndNoOthers) {
  Table& t = Only("T::\r Levels: a b\r", {});
  for (SInt32 id : {SInt32('LatS'), SInt32('NLtS'), SInt32('DirT'), SInt32('BtwS')}) {
    // 'Racc' is a message for the order procedures, so a deletion ID has to turn it down with 0.
    EXPECT_EQ(StandardDeletionMain('Racc', 0, &t, id), 0) << CodeText(id);
    // 'DINI' comes without a table, so its answer must not depend on one.
    EXPECT_EQ(StandardDeletionMain('DINI', 0, nullptr, id), 1) << CodeText(id);
  }
  // The script's name and the four-letter ID have to lead to the same procedure, and the ID must
  // be registered in the deletion group 'TDEL'.
  EXPECT_EQ(LoadQORX("BetweenSubjects", 0), SInt32('BtwS'));
  EXPECT_EQ(QORXInGroup('NLtS', 'TDEL'), 1);
}

}  // namespace
