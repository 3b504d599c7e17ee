// Lists written as script entries and drawn through the list functions:
// the access words, block and grip read from the attributes decide the
// items, and one seed gives one order.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "script/functions/operators/OperatorsTestSupport.h"

namespace {

struct ListScriptTest : OperatorsTest {
  // `n` selections of the list `name`, each read back as its current item.
  std::vector<std::string> Draws(int n, const std::string& name = "L") {
    std::vector<std::string> out;
    for (int i = 0; i < n; i++) {
      std::string got = Joined("Next(" + name + ") GetCurrent(" + name + ")");
      EXPECT_EQ(got.rfind(name + " ", 0), 0u) << got;
      out.push_back(got.substr(got.find(' ') + 1));
    }
    return out;
  }
  static void Seed(SInt32 seed) { ExpSeedRandom(scriptRandom, seed); }
};

bool EachRunOfFiveIsAPermutation(const std::vector<std::string>& items) {
  for (size_t i = 0; i + 5 <= items.size(); i += 5)
    if (std::set<std::string>(items.begin() + i, items.begin() + i + 5).size() != 5) return false;
  return true;
}

TEST_F(ListScriptTest, AnAccessBeginningWithTwoRsDrawsWithReplacement) {
  struct Case {
    const char* access;
    bool replaced;  // some cycle of five draws repeats an item
  };
  const Case cases[] = {{"Random", false}, {"r", false}, {"RR", true}, {"rrandom", true}};
  int n = 0;
  for (const auto& c : cases) {
    Seed(11);
    // A list of its own per case: each is built from its own attributes.
    std::string name = "L" + std::to_string(n++);
    Entry(name.c_str(), std::string("a b c d e\rAccess: ") + c.access);
    std::vector<std::string> items = Draws(60, name);
    EXPECT_EQ(!EachRunOfFiveIsAPermutation(items), c.replaced) << c.access;
    for (const char* item : {"a", "b", "c", "d", "e"})
      EXPECT_GT(std::count(items.begin(), items.end(), item), 0) << c.access << " " << item;
  }
  EXPECT_EQ(messages.count(), 0u);
}

TEST_F(ListScriptTest, StepThreeOnFiveItemsWalksOneFourTwoFiveThree) {
  Entry("L", "a b c d e\rAccess: 3");
  EXPECT_EQ(Draws(6), (std::vector<std::string>{"a", "d", "b", "e", "c", "a"}));
}

TEST_F(ListScriptTest, BlockTwoWithGripThreeHoldsEachDrawThreeTimes) {
  Seed(5);
  Entry("L", "a b c\rAccess: Random\rBlock: 2\rGrip: 3");
  for (int cycle = 0; cycle < 2; cycle++) {
    std::vector<std::string> items = Draws(18);
    for (size_t i = 0; i < items.size(); i += 3) {
      EXPECT_EQ(items[i], items[i + 1]) << "cycle " << cycle << " draw " << i;
      EXPECT_EQ(items[i], items[i + 2]) << "cycle " << cycle << " draw " << i;
    }
    for (const char* item : {"a", "b", "c"})
      EXPECT_EQ(std::count(items.begin(), items.end(), item), 6) << "cycle " << cycle << " " << item;
  }
  EXPECT_EQ(messages.count(), 0u);
}

TEST_F(ListScriptTest, OneSeedGivesOneOrderOfItemsFromTheScript) {
  int n = 0;
  auto run = [&](SInt32 seed) {
    Seed(seed);
    std::string name = "L" + std::to_string(n++);
    Entry(name.c_str(), "a b c d e f g h\rAccess: Random");
    return Draws(24, name);
  };
  std::vector<std::string> first = run(2026);
  EXPECT_EQ(run(2026), first);
  EXPECT_NE(run(2027), first);
}

}  // namespace
