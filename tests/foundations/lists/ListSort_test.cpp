// Sorting and searching with and without compare procedures.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "ListTestSupport.h"

namespace {

using ListSort = ListTest;

std::vector<std::string> Strings(ZYMList list) {
  std::vector<std::string> out;
  for (SInt16 i = 0; i < list->count; ++i) out.emplace_back(StringAt(list, i));
  return out;
}

long compareCalls = 0;

SInt16 CompareInts(const void* a, const void* b) {
  compareCalls++;
  SInt32 x, y;
  std::memcpy(&x, a, 4);
  std::memcpy(&y, b, 4);
  return static_cast<SInt16>((x > y) - (x < y));
}

TEST_F(ListSort, StringOrders) {
  const struct {
    SInt16 options;
    std::vector<std::string> input;
    std::vector<std::string> expected;  // empty: check only the first
    std::string first;
  } cases[] = {
      {0, {"b", "B", "a"}, {}, "a"},
      {LIST_CASE_SENSITIVE, {"b", "a", "B"}, {"B", "a", "b"}, "B"},
      // From 128 up characters count as negative: before ASCII and before
      // the end of a string.
      {0, {"ab", "ab\x8E", "\x8E", "A"}, {"\x8E", "A", "ab\x8E", "ab"}, "\x8E"},
      {0, {"delta", "Alpha", "charlie", "Bravo"}, {"Alpha", "Bravo", "charlie", "delta"}, "Alpha"},
      {0, {"only"}, {"only"}, "only"},
  };
  for (const auto& c : cases) {
    ZYMList list = InitZYMList(0, Cstring | c.options, 0);
    for (const auto& s : c.input) AddToZYMList(list, s.c_str(), 0);
    SInt32 used = list->longVal;
    SortList(list);
    auto got = Strings(list);
    if (c.expected.empty()) {
      EXPECT_EQ(got.front(), c.first);
      std::vector<std::string> sortedGot = got, sortedIn = c.input;
      std::sort(sortedGot.begin(), sortedGot.end());
      std::sort(sortedIn.begin(), sortedIn.end());
      EXPECT_EQ(sortedGot, sortedIn);
    } else {
      EXPECT_EQ(got, c.expected);
    }
    EXPECT_EQ(list->longVal, used);
    KillList(list);
  }
  EXPECT_TRUE(captured.empty());
}

TEST_F(ListSort, RecordsWithCompareProcedure) {
  std::mt19937 rng(12345);
  for (int n : {0, 1, 2, 7, 200}) {
    ZYMList list = InitZYMList(4, structure, 3);
    list->compare = CompareInts;
    std::vector<SInt32> values;
    for (int i = 0; i < n; ++i) {
      SInt32 v = static_cast<SInt32>(rng() % 50) - 25;  // with repeats
      values.push_back(v);
      AddToZYMList(list, &v, 0);
    }
    SInt32 slots = Slots(list);
    SortList(list);
    std::sort(values.begin(), values.end());
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(*static_cast<SInt32*>(GetFromList(list, static_cast<SInt16>(i))), values[static_cast<size_t>(i)]);
    }
    EXPECT_EQ(Slots(list), slots);
    EXPECT_TRUE(HGetState(list->items) & kHandleLockedBit);
    SInt32 extra = 99;
    EXPECT_EQ(AddToZYMList(list, &extra, 0), n);  // free slots still usable
    KillList(list);
  }
  EXPECT_TRUE(captured.empty());
}

TEST_F(ListSort, LongOrderedInputDoesNotExhaustTheStack) {
  // Already-ordered input: a quicksort's worst case, and deep recursion.
  ZYMList list = InitZYMList(4, structure, 0);
  list->compare = CompareInts;
  for (SInt32 i = 0; i < 30000; ++i) AddToZYMList(list, &i, 0);
  SortList(list);
  for (SInt32 i = 0; i < 30000; i += 997) EXPECT_EQ(*static_cast<SInt32*>(GetFromList(list, static_cast<SInt16>(i))), i);
  KillList(list);
}

TEST_F(ListSort, OnlyTheLettersFold) {
  // Each pair of inputs has a neighbour of 'a' or 'z' that must not fold,
  // put first so that folding it would leave it first.
  const struct {
    std::vector<std::string> input;
    std::vector<std::string> expected;
  } cases[] = {
      // 'z' folds to 'Z' (0x5A), below '[' (0x5B); '{' (0x7B) stays above both.
      {{"{", "[", "z"}, {"z", "[", "{"}},
      // 'a' folds to 'A' (0x41), above '@' (0x40); '`' (0x60) stays above both.
      {{"`", "@", "a"}, {"@", "a", "`"}},
      {{"Z", "z", "y", "Y"}, {"y", "Y", "Z", "z"}},  // equal after folding: in input order
      {{"a{", "A[", "az", "AZ"}, {"az", "AZ", "A[", "a{"}},
  };
  for (const auto& c : cases) {
    ZYMList list = InitZYMList(0, Cstring, 0);
    for (const auto& s : c.input) AddToZYMList(list, s.c_str(), 0);
    SortList(list);
    EXPECT_EQ(Strings(list), c.expected) << c.input.front();
    EXPECT_EQ(IsInList(list, "Z"), IsInList(list, "z")) << "z and Z are one item to a search";
    KillList(list);
  }
  EXPECT_TRUE(captured.empty());
}

// Items that compare equal by their first 4 bytes, told apart by the rest.
struct Tagged {
  SInt32 key;
  SInt32 tag;
};

TEST_F(ListSort, EqualAndOrderedItemsSortFastAndKeepTheirOrder) {
  const int n = 16000;
  const struct {
    const char* what;
    SInt32 (*key)(int i);
  } inputs[] = {
      {"all equal", [](int) { return SInt32{7}; }},
      {"ascending", [](int i) { return SInt32{i}; }},
      {"descending", [](int i) { return SInt32{n - i}; }},
      {"two values", [](int i) { return SInt32{i % 2}; }},
  };
  for (const auto& in : inputs) {
    ZYMList list = InitZYMList(sizeof(Tagged), structure, 0);
    list->compare = CompareInts;  // the key only
    for (int i = 0; i < n; ++i) {
      Tagged t{in.key(i), i};
      AddToZYMList(list, &t, 0);
    }
    // A quadratic sort makes about n * n / 2 comparisons; n log n is ~14 n.
    compareCalls = 0;
    SortList(list);
    EXPECT_LT(compareCalls, 40L * n) << in.what;
    for (SInt16 i = 1; i < n; ++i) {
      const auto* before = static_cast<const Tagged*>(GetFromList(list, static_cast<SInt16>(i - 1)));
      const auto* here = static_cast<const Tagged*>(GetFromList(list, i));
      ASSERT_LE(before->key, here->key) << in.what << " at " << i;
      if (before->key == here->key) {
        ASSERT_LT(before->tag, here->tag) << in.what << " at " << i;
      }
    }
    KillList(list);
  }

  // Equal strings without a procedure: the fold makes them equal.
  ZYMList strings = InitZYMList(0, Cstring, 0);
  const char* spellings[] = {"same", "Same", "SAME", "saME"};
  for (int i = 0; i < n; ++i) AddToZYMList(strings, spellings[i % 4], 0);
  // No procedure to count: a quadratic sort of these takes seconds, so a
  // bound far above the real time catches it on a loaded machine too.
  auto start = std::chrono::steady_clock::now();
  SortList(strings);
  auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(ms, 1000.0);
  for (SInt16 i = 0; i < 8; ++i) EXPECT_STREQ(StringAt(strings, i), spellings[i % 4]);
  KillList(strings);
  EXPECT_TRUE(captured.empty());
}

TEST_F(ListSort, WithoutProcedureRecordsAndBlocksSortByBytes) {
  ZYMList records = InitZYMList(2, structure, 0);
  for (const char* r : {"zz", "ab", "aa"}) AddToZYMList(records, r, 0);
  SortList(records);
  EXPECT_EQ(std::memcmp(GetFromList(records, 0), "aa", 2), 0);
  EXPECT_EQ(std::memcmp(GetFromList(records, 2), "zz", 2), 0);
  KillList(records);

  ZYMList blockList = InitZYMList(0, blocks, 0);
  AddBlockToZYMList(blockList, "bc", 2, 0);
  AddBlockToZYMList(blockList, "b", 1, 0);
  AddBlockToZYMList(blockList, "a", 1, 0);
  SortList(blockList);
  const char* expected[] = {"a", "b", "bc"};
  for (SInt16 i = 0; i < 3; ++i) {
    SInt16 length = 0;
    const char* data = static_cast<const char*>(GetBlockFromListWithLength(blockList, i, &length));
    EXPECT_EQ(std::string(data, static_cast<size_t>(length)), expected[i]);
  }
  KillList(blockList);
  EXPECT_TRUE(captured.empty());
}

TEST_F(ListSort, SearchWithCompareProcedure) {
  // A procedure that matches records by their first byte only.
  ZYMList records = InitZYMList(4, structure, 0);
  records->compare = [](const void* key, const void* stored) -> SInt16 {
    return static_cast<SInt16>(*static_cast<const char*>(key) - *static_cast<const char*>(stored));
  };
  AddToZYMList(records, "a123", 0);
  AddToZYMList(records, "b456", 0);
  EXPECT_EQ(IsInList(records, "bzzz"), 1);
  EXPECT_EQ(AddToZYMList(records, "b999", 1), 1);
  EXPECT_EQ(records->count, 2);
  KillList(records);

  // Without one, records match on all their bytes.
  ZYMList plain = InitZYMList(4, structure, 0);
  AddToZYMList(plain, "b456", 0);
  EXPECT_EQ(IsInList(plain, "b457"), -1);
  EXPECT_EQ(IsInList(plain, "b456"), 0);
  KillList(plain);

  // A string list hands its procedure the stored string itself.
  ZYMList strings = InitZYMList(0, Cstring, 0);
  strings->compare = [](const void* key, const void* stored) -> SInt16 {
    return static_cast<SInt16>(std::strlen(static_cast<const char*>(key)) !=
                               std::strlen(static_cast<const char*>(stored)));
  };
  AddToZYMList(strings, "four", 0);
  AddToZYMList(strings, "three", 0);
  EXPECT_EQ(IsInList(strings, "12345"), 1);
  KillList(strings);
  EXPECT_TRUE(captured.empty());
}

TEST_F(ListSort, IndexLists) {
  ZYMList list = InitIndexList(2);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->compare, IndexArrayCompare);
  const SInt16 first[] = {3, 1, 4};
  const SInt16 second[] = {3, 1, 5};
  EXPECT_EQ(AddBlockToZYMList(list, first, sizeof first, 1), 0);
  EXPECT_EQ(AddBlockToZYMList(list, second, sizeof second, 1), 1);
  EXPECT_EQ(AddBlockToZYMList(list, first, sizeof first, 1), 0);
  EXPECT_EQ(AddBlockToZYMList(list, first, 4, 1), 2);  // shorter: different
  EXPECT_EQ(IsBlockInListAfter(list, second, sizeof second, 0), 1);
  EXPECT_EQ(IsBlockInListAfter(list, second, sizeof second, 2), -1);
  EXPECT_EQ(IsBlockInListAfter(list, first, sizeof first, 1), -1);

  SInt16 values = 0;
  SInt16* array = GetIndexArrayFromList(list, 1, &values);
  ASSERT_EQ(values, 3);
  EXPECT_EQ(array[2], 5);

  // A long block makes the scratch block grow.
  std::vector<SInt16> big(600, 7);
  EXPECT_EQ(AddBlockToZYMList(list, big.data(), static_cast<SInt16>(big.size() * 2), 0), 3);
  EXPECT_EQ(IsBlockInListAfter(list, big.data(), static_cast<SInt16>(big.size() * 2), 0), 3);
  KillList(list);
  EXPECT_TRUE(captured.empty());
}

TEST_F(ListSort, IndexArrayCompare) {
  const unsigned char a[] = {0, 4, 1, 2, 3, 4};
  const unsigned char same[] = {0, 4, 1, 2, 3, 4};
  const unsigned char other[] = {0, 4, 1, 2, 3, 5};
  const unsigned char longer[] = {0, 6, 1, 2, 3, 4, 0, 0};
  const unsigned char oddA[] = {0, 3, 1, 2, 3};
  const unsigned char oddB[] = {0, 3, 1, 2, 9};  // the odd last byte is not a value
  EXPECT_EQ(IndexArrayCompare(a, same), 0);
  EXPECT_EQ(IndexArrayCompare(a, other), 1);
  EXPECT_EQ(IndexArrayCompare(a, longer), 1);
  EXPECT_EQ(IndexArrayCompare(oddA, oddB), 0);
}

}  // namespace
