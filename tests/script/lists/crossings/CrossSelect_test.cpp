// Crossings of lists: building, the order of cells under every access
// type, cycles that end block by block, cells set from outside, capacity
// from weights and base weight, and reproducible draws.
#include <algorithm>
#include <set>

#include "script/lists/Crossings.h"
#include "script/lists/lists/ListTestSupport.h"

namespace {

struct CrossTest : ListTest {
  // A crossing of views of hand-built lists of the given shapes.
  CrossType* Cross(const std::vector<ListShape>& shapes, SInt16 accessType = cross_access_BY_FACTOR) {
    std::vector<TokenValue> vals(shapes.size());
    for (size_t i = 0; i < shapes.size(); i++) {
      vals[i] = TokenValue{};
      vals[i].flags = reference_tok_info;
      vals[i].result.ref = ViewOf(shapes[i]);
    }
    CrossType* cross = MakeListCrossing(nullptr, vals.data(), static_cast<SInt16>(vals.size()), nullptr, nullptr);
    if (cross) {
      cross->accessType = accessType;
      made_.push_back(cross);
    }
    return cross;
  }
  static std::vector<int> Cells(CrossType* cross, int n) {
    std::vector<int> cells;
    UnaryOpType unary{reinterpret_cast<char*>(cross), 0};
    for (int i = 0; i < n; i++) {
      CrossLists(&unary, nullptr);
      cells.push_back(cross->last);
    }
    return cells;
  }
  static std::vector<int> Sorted(std::vector<int> v) {
    std::sort(v.begin(), v.end());
    return v;
  }
  static std::vector<int> Range(int n) {
    std::vector<int> v;
    for (int i = 0; i < n; i++) v.push_back(i);
    return v;
  }
  void TearDown() override {
    for (CrossType* c : made_) FreeListCrossing(c);
    ListTest::TearDown();
  }
  std::vector<CrossType*> made_;
};

TEST_F(CrossTest, SequentialCrossingKeepsTheLowerLevelAndStartsOverAfterACycle) {
  CrossType* cross = Cross({{.size = 2}, {.size = 3}}, cross_access_SEQ);
  ASSERT_NE(cross, nullptr);
  EXPECT_EQ(cross->size, 6);
  EXPECT_EQ(Cells(cross, 7), (std::vector<int>{0, 1, 2, 5, 3, 4, 1}));
}

TEST_F(CrossTest, EveryBalancedAccessUsesEachCellOncePerCycle) {
  struct Case {
    const char* what;
    SInt16 access;
  } cases[] = {{"random", cross_access_RANDOM},
               {"independent", cross_access_CRANDOM},
               {"least", cross_access_LRANDOM},
               {"block random", cross_access_BLOCK_RANDOM},
               {"by factor, random lists", cross_access_BY_FACTOR}};
  Seed(3);
  for (const auto& c : cases) {
    SInt8 listAccess = c.access == cross_access_BY_FACTOR ? aRand : aSeq;
    CrossType* cross = Cross({{.size = 3, .access = listAccess}, {.size = 4, .access = listAccess}}, c.access);
    ASSERT_NE(cross, nullptr) << c.what;
    for (int cycle = 0; cycle < 3; cycle++)
      EXPECT_EQ(Sorted(Cells(cross, 12)), Range(12)) << c.what << " cycle " << cycle;
  }
}

TEST_F(CrossTest, LevelsNameTheCellsItems) {
  Seed(8);
  CrossType* cross = Cross({{.size = 3}, {.size = 4}}, cross_access_RANDOM);
  for (int i = 0; i < 12; i++) {
    int cell = Cells(cross, 1)[0];
    EXPECT_EQ(cross->refs[0]->entry->listInfo->last[1], cell / 4);
    EXPECT_EQ(cross->refs[1]->entry->listInfo->last[1], cell % 4);
    EXPECT_EQ(GetCurrentIndexForFactorInCrossing(cross, 0), cell / 4);
    EXPECT_EQ(GetCurrentIndexForFactorInCrossing(cross, 1), cell % 4);
  }
}

TEST_F(CrossTest, WithReplacementNoCellIsCountedSoNoBlockIsCleared) {
  Seed(11);
  CrossType* cross = Cross({{.size = 2}, {.size = 3}}, cross_access_RRANDOM);
  std::vector<int> cells = Cells(cross, 200);
  for (SInt16 c = 0; c < cross->size; c++) EXPECT_EQ(cross->mapping[c], 0);
  EXPECT_EQ(std::set<int>(cells.begin(), cells.end()).size(), 6u);
}

TEST_F(CrossTest, CapacitiesFollowBlocksWeightsAndBaseWeight) {
  CrossType* cross = Cross({{.size = 2, .weights = {2, 1}}, {.size = 2, .block = 3}});
  EXPECT_EQ((std::vector<SInt16>(cross->maxmap, cross->maxmap + 4)), (std::vector<SInt16>{6, 6, 3, 3}));
  cross->accessType = cross_access_RANDOM;
  Seed(2);
  std::vector<int> cells = Cells(cross, 18);
  for (int c = 0; c < 4; c++) EXPECT_EQ(std::count(cells.begin(), cells.end(), c), cross->maxmap[c]) << c;
}

TEST_F(CrossTest, ACellSetWithoutCountingIsTakenByTheNextSelection) {
  Seed(4);
  CrossType* cross = Cross({{.size = 2}, {.size = 3}}, cross_access_RANDOM);
  SetListCrossing(cross, 4, 0);
  EXPECT_EQ(cross->last, -6);
  EXPECT_EQ(GetCurrentIndexForFactorInCrossing(cross, 1), 1);
  EXPECT_EQ(cross->mapping[4], 0);
  EXPECT_EQ(Cells(cross, 1), (std::vector<int>{4}));
  EXPECT_EQ(cross->mapping[4], 1);
  std::vector<int> rest = Cells(cross, 5);
  EXPECT_EQ(std::count(rest.begin(), rest.end(), 4), 0);  // drawn anew, and 4 is used up
  SetListCrossing(cross, -1, 1);  // counts from the end, counted at once
  EXPECT_EQ(cross->last, 5);
}

TEST_F(CrossTest, CurrentIndexAfterCellFiveOfTwoByThree) {
  CrossType* cross = Cross({{.size = 2}, {.size = 3}});
  SetListCrossing(cross, 5, 1);
  EXPECT_EQ(GetCurrentIndexForFactorInCrossing(cross, 0), 1);
  EXPECT_EQ(GetCurrentIndexForFactorInCrossing(cross, 1), 2);
}

TEST_F(CrossTest, TooBigACrossingIsRefused) {
  EXPECT_EQ(Cross({{.size = 200}, {.size = 200}}), nullptr);
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().text, "Crossing too big: ???. {S35}");
}

TEST_F(CrossTest, TheSameSeedGivesTheSameCellsAndAnotherSeedOthers) {
  auto run = [&](SInt32 seed) {
    Seed(seed);
    return Cells(Cross({{.size = 3}, {.size = 4}}, cross_access_RANDOM), 36);
  };
  std::vector<int> first = run(77);
  EXPECT_EQ(run(77), first);
  EXPECT_NE(run(78), first);
}

// Block random: the upper level keeps its item until that item's block of
// cells is used up, the lower level keeps its item while its cell is open.
// When the upper level draws anew, the lower level starts over and draws
// too, rather than taking the item it had in the block before. Under seed 7
// the draws are, as (maximum, result): (2,0) (3,2) | (2,0) | (1,0) |
// (1,0) (3,2) | (2,0) | (1,0) | (2,0) (3,1) | (2,0) | (1,0) | (1,0) (3,0) |
// (2,1) | (1,0), the seventh selection clearing the whole table first.
// Carrying the lower item over would give 2 0 1 4 5 3 0 1 2 5 4 3.
TEST_F(CrossTest, BlockRandomDrawsTheLowerLevelAnewInEveryNewBlock) {
  Seed(7);
  CrossType* cross = Cross({{.size = 2}, {.size = 3}}, cross_access_BLOCK_RANDOM);
  ASSERT_NE(cross, nullptr);
  EXPECT_EQ(Cells(cross, 12), (std::vector<int>{2, 0, 1, 5, 3, 4, 1, 0, 2, 3, 5, 4}));
}

TEST_F(CrossTest, ADiagonalOpensOnlyTheCellsOnIt) {
  struct Case {
    SInt32 diag;
    std::set<int> cells;
  } cases[] = {{0, {0, 4, 8}}, {1, {1, 5, 6}}};
  Seed(6);
  for (const auto& c : cases) {
    CrossType* cross = Cross({{.size = 3}, {.size = 3}}, cross_access_RANDOM);
    InitializeDiagRecord(cross);
    ASSERT_NE(cross->diagonal, nullptr);
    EXPECT_EQ((std::vector<SInt16>{cross->diagonal->groupStart[0], cross->diagonal->groupStart[1]}),
              (std::vector<SInt16>{0, 1}));
    cross->diagonal->diag = c.diag;
    std::vector<int> cells = Cells(cross, 9);
    EXPECT_EQ(std::set<int>(cells.begin(), cells.end()), c.cells) << c.diag;
    for (int cell : c.cells) EXPECT_EQ(std::count(cells.begin(), cells.end(), cell), 3) << c.diag;
  }
}

TEST_F(CrossTest, ACrossingWhoseListChangedSizeSelectsNothingUntilRebuilt) {
  CrossType* cross = Cross({{.size = 2}, {.size = 3}}, cross_access_SEQ);
  Cells(cross, 1);
  EntryRef* bigger = HandList({.size = 5});
  ListInfoType* before = cross->refs[1]->entry->listInfo;
  cross->refs[1]->entry->listInfo = bigger->entry->listInfo;  // the list grew from 3 to 5 items
  EXPECT_EQ(Cells(cross, 3), (std::vector<int>{0, 0, 0}));
  SetListCrossing(cross, 5, 1);
  EXPECT_EQ(cross->last, 0);
  EXPECT_EQ(GetCurrentIndexForFactorInCrossing(cross, 1), 0);
  cross->refs[1]->entry->listInfo = before;
}

}  // namespace
