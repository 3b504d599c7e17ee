// The "Cross" and "MappedCross" functions as compiled from script text:
// the crossing or map record they cache in their parameter block, and the
// lists a mapped crossing sets.
#include <string>

#include "script/lists/Crossings.h"
#include "script/lists/Lists.h"
#include "script/values/tokenread/ReadTestSupport.h"

namespace {

struct CrossCallTest : ReadTest {
  void SetUp() override {
    ReadTest::SetUp();
    texts_.Set(ZYM_SCRIPT_KEYWORDS, __ACCESS, "Access");
    texts_.Install();
  }
  void TearDown() override {
    for (EntryType* e : lists_)
      if (e->listInfo) FreeListInfoForEntry(e);
    ReadTest::TearDown();
  }
  // The parameter block of the function that is entry `name`'s first token.
  UnaryOpType* Call(const char* name, SInt16 code) {
    EntryRef* ref = Locate(name);
    EXPECT_NE(ref, nullptr);
    EXPECT_EQ(ref->entry->types[0] & kTokenCodeMask, code);
    return reinterpret_cast<UnaryOpType*>(ref->entry->tokens[0]);
  }
  SInt16 Current(const char* name) {
    EntryType* e = Locate(name)->entry;
    lists_.push_back(e);
    return e->listInfo ? e->listInfo->last[1] : -9;
  }
  static UnaryOpType* Cache(UnaryOpType* block) {
    while (block->onlyType != 0) block++;
    return block;
  }
  std::vector<EntryType*> lists_;
};

TEST_F(CrossCallTest, MappedCrossSetsTheListsFromTheNumbersOfTheMapItem) {
  Load({"M:: P1 P2 P3\r", "P1:: 1 2\r", "P2:: 2 3\r", "P3:: 0 word 1\r", "A:: a b c\r", "B:: x y z\r",
        "X:: MappedCross(M, A, B)\r"});
  UnaryOpType* block = Call("X", tMapCross);
  GrabRec rec{};
  rec.from = Locate("X");
  rec.infbuf = grabinf;
  struct Step {
    SInt16 a, b;
  } steps[] = {{0, 1}, {1, 2}, {-1, 2}};  // a 0 leaves A without a current item; "word" sets nothing
  for (const auto& s : steps) {
    MapCrossLists(block, &rec);
    ASSERT_NE(Cache(block)->only, nullptr);
    EXPECT_EQ(Current("A"), s.a);
    EXPECT_EQ(Current("B"), s.b);
  }
  Current("M");
  auto* map = reinterpret_cast<MapCross*>(Cache(block)->only);
  EXPECT_EQ(map->count, 3);
}

TEST_F(CrossCallTest, CrossBuildsItsCrossingOnceAndSelectsACellPerCall) {
  Load({"A:: a b\r", "B:: x y z\r", "X:: Cross(A, B)\r"});
  UnaryOpType* block = Call("X", tCross);
  GrabRec rec{};
  rec.from = Locate("X");
  rec.infbuf = grabinf;
  CrossLists(block, &rec);
  auto* cross = reinterpret_cast<CrossType*>(Cache(block)->only);
  ASSERT_NE(cross, nullptr);
  EXPECT_EQ(cross->size, 6);
  std::vector<int> cells{cross->last};
  for (int i = 0; i < 5; i++) {
    CrossLists(block, &rec);
    EXPECT_EQ(reinterpret_cast<CrossType*>(Cache(block)->only), cross);
    cells.push_back(cross->last);
  }
  // Each sequential level moves on at every call: a-x, b-y, a-z, b-x, a-y, b-z.
  EXPECT_EQ(cells, (std::vector<int>{0, 4, 2, 3, 1, 5}));
  EXPECT_EQ(Current("A"), 1);
  EXPECT_EQ(Current("B"), 2);
  FreeListCrossing(cross);
  Cache(block)->only = nullptr;
}

}  // namespace
