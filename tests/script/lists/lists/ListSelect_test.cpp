// Selecting list items: sequential steps and blocks, random draws with
// and without replacement, grips, weights, histories, chosen items, views
// and the reproducibility of every draw from the script generator.
#include <algorithm>
#include <map>

#include "script/lists/lists/ListTestSupport.h"

namespace {

// Selects items from small hand-made lists and checks which come up, how often they count as used
// and what the history keeps. A test describes a list by its shape, draws from it with Walk,
// SelectNew or SelectThisOne, and then looks at the items or at the list's usage. Walk gives item
// numbers from 1, while last and mapping use indexes from 0. Random tests set the seed before they
// draw, and tests that change global state put it back for those that follow.
struct WalkCase {
  const char* what;
  ListShape shape;
  std::vector<int> items;
};

// Step 3 on five items visits indexes 0, 3, 1, 4, 2, which are items 1, 4, 2, 5, 3. The offset
// counts from 0 here, so 2 starts at item 3. A weight multiplies the block: 2 0 1 gives item 1 two
// turns, item 2 none and item 3 one.
TEST_F(ListTest, SequentialAccessWalksByStepOffsetAndBlock) {
  const WalkCase cases[] = {
      {"step 3 on 5 items", {.size = 5, .step = 3}, {1, 4, 2, 5, 3, 1}},
      {"step 1", {.size = 3}, {1, 2, 3, 1, 2}},
      {"start at item 3", {.size = 4, .offset = 2}, {3, 4, 1, 2, 3}},
      {"block 2 takes each item twice in a row", {.size = 3, .block = 2}, {1, 1, 2, 2, 3, 3, 1}},
      {"weights multiply the block", {.size = 3, .weights = {2, 0, 1}}, {1, 1, 3, 1, 1, 3}},
  };
  for (const auto& c : cases) {
    EntryRef* view = ViewOf(c.shape);
    EXPECT_EQ(Walk(view, static_cast<int>(c.items.size())), c.items) << c.what;
  }
}

// 200 uses of one item do not fit a signed 8-bit count, which ends at 127. Draws 1 to 200 give
// item 1, the next 200 item 2, and draw 401 opens a new cycle.
TEST_F(ListTest, UseCountsAbove127StillCycle) {
  EntryRef* view = ViewOf({.size = 2, .block = 200});
  std::vector<int> items = Walk(view, 401);
  EXPECT_EQ(std::count(items.begin(), items.begin() + 200, 1), 200);
  EXPECT_EQ(std::count(items.begin() + 200, items.begin() + 400, 2), 200);
  EXPECT_EQ(items[400], 1);
}

TEST_F(ListTest, ListsWithoutAnyCapacityStillSelectAndEnd) {
  // Block 0, or weights that leave nothing to draw, must not loop for ever.
  const ListShape shapes[] = {{.size = 3, .block = 0},
                              {.size = 3, .access = aRand, .block = 0},
                              {.size = 3, .access = aRRand, .weights = {0, 0, 0}},
                              {.size = 3, .weights = {-1, 0, 0}}};
  for (const auto& shape : shapes) {
    // Which item comes up is left open; the walk must end and stay within the list.
    std::vector<int> items = Walk(ViewOf(shape), 4);
    for (int item : items) {
      EXPECT_GE(item, 1);
      EXPECT_LE(item, 3);
    }
  }
}

TEST_F(ListTest, RandomAccessUsesEveryItemOncePerCycle) {
  Seed(17);
  EntryRef* view = ViewOf({.size = 5, .access = aRand});
  for (int cycle = 0; cycle < 4; cycle++) {
    std::vector<int> items = Walk(view, 5);
    std::sort(items.begin(), items.end());
    EXPECT_EQ(items, (std::vector<int>{1, 2, 3, 4, 5})) << "cycle " << cycle;
  }
}

// Block 2 times grip 3 gives each item 6 uses, so a cycle of three items is 18 draws.
TEST_F(ListTest, BlockWithGripTakesEachDrawThreeTimesAndEachItemSixTimesACycle) {
  Seed(5);
  EntryRef* view = ViewOf({.size = 3, .access = aRand, .block = 2, .grip = 3});
  for (int cycle = 0; cycle < 3; cycle++) {
    std::vector<int> items = Walk(view, 18);
    for (size_t i = 0; i < items.size(); i += 3) {
      EXPECT_EQ(items[i], items[i + 1]);
      EXPECT_EQ(items[i], items[i + 2]);
    }
    for (int item = 1; item <= 3; item++) EXPECT_EQ(std::count(items.begin(), items.end(), item), 6);
  }
}

TEST_F(ListTest, WithReplacementFollowsWeightsAndUsesNothingUp) {
  Seed(99);
  EntryRef* view = ViewOf({.size = 3, .access = aRRand, .grip = 3, .weights = {1, 0, 3}});
  std::vector<int> items = Walk(view, 4000);
  ListInfoType* li = view->entry->listInfo;
  for (SInt16 i = 0; i < 3; i++) EXPECT_EQ(li->mapping[i], 0);
  EXPECT_EQ(std::count(items.begin(), items.end(), 2), 0);
  // Item 1 has weight 1 of 1 + 0 + 3 = 4, so about 1000 of the 4000 draws; the tolerance allows
  // 120 either way.
  double ones = static_cast<double>(std::count(items.begin(), items.end(), 1));
  EXPECT_NEAR(ones / 4000, 0.25, 0.03);
  // The grip does not hold a drawn item: some draw changes after one use.
  bool changedAfterOne = false;
  for (size_t i = 1; i + 1 < items.size(); i++)
    if (items[i - 1] != items[i] && items[i] != items[i + 1]) changedAfterOne = true;
  EXPECT_TRUE(changedAfterOne);
}

TEST_F(ListTest, TheSameSeedGivesTheSameItemsAndAnotherSeedOthers) {
  auto run = [&](SInt32 seed) {
    Seed(seed);
    return Walk(ViewOf({.size = 6, .access = aRand}), 30);
  };
  std::vector<int> first = run(1234);
  EXPECT_EQ(run(1234), first);
  EXPECT_NE(run(4321), first);
}

// Items start at last[1], so GetListLast(view, n) matches last[n + 1]; a history of 3 answers for
// n from 0 to 2.
TEST_F(ListTest, HistoryKeepsEarlierCurrentItemsMostRecentFirst) {
  EntryRef* view = ViewOf({.size = 4, .history = 3});
  Walk(view, 3);
  SInt16* last = view->entry->listInfo->last;
  EXPECT_EQ(last[0], 2);
  EXPECT_EQ((std::vector<SInt16>{last[1], last[2], last[3]}), (std::vector<SInt16>{2, 1, 0}));
  EXPECT_EQ(GetListLast(view, 0), 2);
  EXPECT_EQ(GetListLast(view, 2), 0);
  EXPECT_EQ(GetListLast(view, 3), -1);  // beyond the history
}

TEST_F(ListTest, ChoosingAUsedUpItemStartsANewCycle) {
  EntryRef* view = ViewOf({.size = 3});
  ListInfoType* li = view->entry->listInfo;
  EXPECT_EQ(SelectThisOne(view, -1, nullptr), 1);  // counts from the end
  EXPECT_EQ(li->last[1], 2);
  EXPECT_EQ(SelectNew(view, nullptr), 1);
  EXPECT_EQ(li->last[1], 0);
  // Indexes 2 and 0 have each been used once, their full share, so choosing 2 again clears the
  // counts and then counts this use: 0, 0, 1.
  EXPECT_EQ(SelectThisOne(view, 2, nullptr), 1);  // used up: the counts clear
  EXPECT_EQ((std::vector<int>{li->mapping[0], li->mapping[1], li->mapping[2]}), (std::vector<int>{0, 0, 1}));
}

TEST_F(ListTest, SelectingRaisesTheAskingEntrysVersion) {
  EntryRef* view = ViewOf({.size = 3});
  EntryRef* asking = Entry("Asker");
  char before = asking->entry->version[0];
  SelectNew(view, asking);
  SelectThisOne(view, 0, asking);
  EXPECT_EQ(asking->entry->version[0], before + 2);
}

TEST_F(ListTest, NestedViewsMapPositionsAndEarlierItems) {
  EntryRef* list = HandList({.size = 5});
  EntryRef* whole = View(list);
  // Items 1 .. 5 visited in steps of 3.
  EntryRef* sub = MakeEntryRef(list->entry, whole, nullptr, LIST_REFERENCE);
  // Position p of this view is index (0 + 3 * p) % 5 of the list.
  sub->special.listDef = {5, 0, aSeq, amReg, 3};
  SelectThisOne(whole, 1, nullptr);
  EXPECT_EQ(GetListLast(sub, 0), 2);  // stepping 0, 3, 6 = 1
  ListInfoType* li = list->entry->listInfo;
  std::vector<SInt16> items;
  for (SInt16 p = 0; p < 5; p++) items.push_back(PureItemToItem(whole, &sub->special.listDef, li, p));
  EXPECT_EQ(items, (std::vector<SInt16>{0, 3, 1, 4, 2}));
  EXPECT_EQ(InRange(&sub->special.listDef, li, 3), 1);
}

TEST_F(ListTest, WeightedSizeCountsBlocksAndWeights) {
  EXPECT_EQ(GetListWeight(ViewOf({.size = 4, .block = 2})), 8);
  EXPECT_EQ(GetListWeight(ViewOf({.size = 3, .block = 2, .weights = {1, 0, 3}})), 8);
}

TEST_F(ListTest, ListLockSelectsAndCountsNothing) {
  EntryRef* view = ViewOf({.size = 3});
  SelectNew(view, nullptr);
  gf.ListLocked = 1;
  SelectNew(view, nullptr);
  gf.ListLocked = 0;
  ListInfoType* li = view->entry->listInfo;
  EXPECT_EQ(li->mapping[0] + li->mapping[1] + li->mapping[2], 1);
  EXPECT_EQ(li->last[1], 0);
}

TEST_F(ListTest, SmallestListConditionSwitchesOffForNearSizes) {
  SInt16 saved = g_sLeastSize;
  struct Case {
    std::vector<SInt32> sizes;
    SInt16 product;
    bool off;
  } cases[] = {{{2, 3}, 6, true}, {{2, 9}, 18, false}, {{0, 0}, 0, true}, {{4}, 4, false}};
  for (auto& c : cases) {
    // A call can leave -1 here, so each case starts from a fresh value.
    g_sLeastSize = 2000;
    ExecuteCheckCondition(c.sizes.data(), static_cast<SInt16>(c.sizes.size()));
    EXPECT_EQ(g_sProduct, c.product);
    EXPECT_EQ(g_sLeastSize == -1, c.off) << c.sizes.size();
  }
  g_sLeastSize = saved;
  g_sProduct = 1;
}

// Two draws are counted, ResetList clears them, and a third draw follows. Where usage is held, the
// first two counts come back and the sum is 3; otherwise only the third remains, 1. Four items at
// one use each keep a cycle from ending within three draws.
TEST_F(ListTest, SmallestListCarryOverHoldsUsageOnlyInActivePeriods) {
  struct Case {
    SInt32 think;
    bool held;
  } cases[] = {{7, true}, {2, false}};
  SInt16 savedLeast = g_sLeastSize, savedProduct = g_sProduct;
  for (const auto& c : cases) {
    Seed(21);
    EntryRef* view = ViewOf({.size = 4, .access = aRand, .carryCopy = true});
    ListInfoType* li = view->entry->listInfo;
    g_sLeastSize = 4;
    g_sProduct = 100;  // the period does not end within the test
    rep = 0;
    the_think = c.think;
    the_var = c.think > 4 ? 1 : 0;
    Walk(view, 2);
    ResetList(view);  // cleared from outside during the period
    Walk(view, 1);
    int used = 0;
    for (SInt16 i = 0; i < 4; i++) used += li->mapping[i];
    EXPECT_EQ(used, c.held ? 3 : 1) << "draw " << c.think;
  }
  g_sLeastSize = savedLeast;
  g_sProduct = savedProduct;
  the_think = -1;
  the_var = 1;
  rep = 0;
}

}  // namespace
