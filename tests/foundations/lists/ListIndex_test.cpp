// The duplicate search's hash index: long lists answer through it, and its
// answers must be the linear scan's whatever happened to the items: adds
// with and without duplicates, writes through the addresses the list hands
// out (kept across searches, or item 0's used as the array's), removals,
// inserts, sorting, emptying, appending, and a change of case rule.
#include <algorithm>
#include <cstring>
#include <random>

#include "ListTestSupport.h"
#include "foundations/lists/StringUtils.h"

namespace {

// A record list whose own procedure compares the first 4 bytes only, so an
// index that hashed all bytes would miss equal records.
SInt16 CompareKey(const void* item, const void* stored) { return std::memcmp(item, stored, 4) == 0 ? 0 : 1; }
UInt32 HashKey(const void* item) {
  UInt32 key;
  std::memcpy(&key, item, 4);
  return key * 2654435761u;
}

constexpr SInt16 kRecordSize = 12;

enum class Kind { kStrings, kExactStrings, kBlocks, kIndexArrays, kRecords, kKeyedRecords };

struct KindCase {
  const char* name;
  Kind kind;
};

// The items as the test knows them: the bytes a caller would see.
struct Model {
  Kind kind;
  std::vector<std::string> items;

  bool Equal(const std::string& a, const std::string& b) const {
    switch (kind) {
      case Kind::kStrings:
        return stricmp_2(a.c_str(), b.c_str()) == 0;
      case Kind::kKeyedRecords:
        return a.compare(0, 4, b, 0, 4) == 0;
      case Kind::kIndexArrays:
        // Same length and the same 16-bit values; an odd last byte is not one.
        return a.size() == b.size() && a.compare(0, a.size() / 2 * 2, b, 0, a.size() / 2 * 2) == 0;
      default:
        return a == b;
    }
  }
  SInt16 First(const std::string& item, SInt16 start) const {
    for (size_t i = static_cast<size_t>(std::max<SInt16>(start, 0)); i < items.size(); ++i)
      if (Equal(item, items[i])) return static_cast<SInt16>(i);
    return -1;
  }
};

class ListIndexTest : public ListTest, public ::testing::WithParamInterface<KindCase> {
 protected:
  void SetUp() override {
    ListTest::SetUp();
    model.kind = GetParam().kind;
    switch (model.kind) {
      case Kind::kStrings:
        list = InitZYMList(0, Cstring, 4);
        break;
      case Kind::kExactStrings:
        list = InitZYMList(0, Cstring + LIST_CASE_SENSITIVE, 4);
        break;
      case Kind::kBlocks:
        list = InitZYMList(0, blocks, -4);
        break;
      case Kind::kIndexArrays:
        list = InitIndexList(4);
        break;
      case Kind::kRecords:
        list = InitZYMList(kRecordSize, structure + LIST_FLOATING, 4);
        break;
      case Kind::kKeyedRecords:
        list = InitZYMList(kRecordSize, structure, 4);
        list->compare = CompareKey;
        SetListHashProc(list, CompareKey, HashKey);
        break;
    }
    ASSERT_NE(list, nullptr);
  }
  void TearDown() override {
    KillList(list);
    EXPECT_TRUE(captured.empty());
    ListTest::TearDown();
  }

  bool Text() const { return model.kind == Kind::kStrings || model.kind == Kind::kExactStrings; }
  bool Block() const { return model.kind == Kind::kBlocks || model.kind == Kind::kIndexArrays; }

  // Item number `n` of a small alphabet, so that equal items recur; strings
  // vary in case, records in the bytes a keyed compare ignores.
  std::string Make(int n, int variant) const {
    if (Text()) {
      std::string s = "item" + std::to_string(n % 23);
      if (variant % 2) std::transform(s.begin(), s.end(), s.begin(), ::toupper);
      return s;
    }
    if (Block()) return std::string(static_cast<size_t>(1 + n % 7), static_cast<char>('a' + n % 23));
    std::string r(kRecordSize, '\0');
    r[0] = static_cast<char>(n % 23);
    r[8] = static_cast<char>(variant);
    return r;
  }

  // The bytes given to the list: a string, a length word and data, a record.
  static std::vector<char> Raw(Kind kind, const std::string& item) {
    if (kind == Kind::kBlocks || kind == Kind::kIndexArrays) {
      std::vector<char> raw{static_cast<char>(item.size() >> 8), static_cast<char>(item.size() & 0xFF)};
      raw.insert(raw.end(), item.begin(), item.end());
      return raw;
    }
    std::vector<char> raw(item.begin(), item.end());
    if (kind == Kind::kStrings || kind == Kind::kExactStrings) raw.push_back(0);
    return raw;
  }

  void Add(const std::string& item, SInt16 noDup) {
    SInt16 expected = noDup ? model.First(item, 0) : SInt16{-1};
    SInt16 got = AddToZYMList(list, Raw(model.kind, item).data(), noDup);
    if (expected >= 0) {
      ASSERT_EQ(got, expected) << "the first equal item is shared";
      return;
    }
    ASSERT_EQ(got, static_cast<SInt16>(model.items.size()));
    model.items.push_back(item);
  }

  // Writes `item` over item `i` through the address the list hands out
  // (same length, so strings and blocks stay in place).
  void Overwrite(void* at, const std::string& item) {
    std::vector<char> raw = Raw(model.kind, item);
    if (Block()) {
      std::memcpy(static_cast<char*>(at), raw.data(), raw.size());
    } else {
      std::memcpy(at, raw.data(), raw.size());
    }
  }

  void CheckAll(const char* after) {
    std::vector<std::string> probes = model.items;
    for (int n = 0; n < 30; ++n) probes.push_back(Make(n, n / 3));
    for (const std::string& probe : probes) {
      std::vector<char> raw = Raw(model.kind, probe);
      for (SInt16 start : {SInt16{0}, SInt16{1}, static_cast<SInt16>(model.items.size() / 2)}) {
        ASSERT_EQ(IsInListAfter(list, raw.data(), start), model.First(probe, start))
            << after << ": probe of " << probe.size() << " bytes from " << start;
      }
    }
  }

  ZYMList list = nullptr;
  Model model;
};

TEST_P(ListIndexTest, LongListsAnswerAsTheScanDoesAfterEveryChange) {
  std::mt19937 random(7);
  for (int n = 0; n < 60; ++n) Add(Make(static_cast<int>(random() % 40), n), static_cast<SInt16>(n % 3 != 0));
  ASSERT_NE(list->index, nullptr) << "a long searched list keeps an index";
  CheckAll("adds with and without duplicates");

  // A write through an address kept across a search is seen by the next.
  const SInt16 k = 17;
  void* kept = Block() ? static_cast<void*>(static_cast<char*>(GetBlockFromListWithLength(list, k, nullptr)) - 2)
                       : GetFromList(list, k);
  CheckAll("before the write");
  std::string renamed = model.items[k];
  renamed[0] = static_cast<char>(Text() ? 'Z' : 0x7F);
  Overwrite(kept, renamed);
  model.items[k] = renamed;
  CheckAll("a write through a kept address");

  // Item 0's address used as the base of the array.
  if (!Text() && !Block()) {
    auto* base = static_cast<char*>(GetFromList(list, 0));
    std::string r = model.items[5];
    r[0] = 0x55;
    std::memcpy(base + 5 * kRecordSize, r.data(), kRecordSize);
    model.items[5] = r;
    CheckAll("a write through item 0's address as an array");

    auto* made = static_cast<char*>(NewItem(list));
    std::string filled(kRecordSize, '\0');
    filled[0] = 0x66;
    std::memcpy(made, filled.data(), kRecordSize);
    model.items.push_back(filled);
    CheckAll("a new item filled in after it was handed out");

    auto* opened = static_cast<char*>(InsertItem(list, 3));
    filled[0] = 0x67;
    std::memcpy(opened, filled.data(), kRecordSize);
    model.items.insert(model.items.begin() + 3, filled);
    CheckAll("an insert");
  }

  RemoveListItems(list, 10, 4);
  model.items.erase(model.items.begin() + 10, model.items.begin() + 14);
  CheckAll("a removal inside");
  RemoveListItems(list, static_cast<SInt16>(list->count - 3), 3);
  model.items.resize(model.items.size() - 3);
  CheckAll("a removal at the end");
  for (int n = 0; n < 10; ++n) Add(Make(n * 3, n), 1);
  CheckAll("adds after the removals");
}

TEST_P(ListIndexTest, SortingEmptyingAndAppendingKeepTheAnswers) {
  for (int n = 0; n < 40; ++n) Add(Make(n * 7, n), 0);
  CheckAll("filled");
  if (model.kind == Kind::kStrings || model.kind == Kind::kExactStrings) {
    SortList(list);
    std::vector<std::string> sorted;
    for (SInt16 i = 0; i < list->count; ++i) sorted.push_back(StringAt(list, i));
    model.items = sorted;
    CheckAll("sorted");
  }

  ZYMList more = DuplicateList(list);
  ASSERT_NE(more, nullptr);
  EXPECT_EQ(more->index, nullptr) << "a copy does not share the index";
  ASSERT_EQ(AppendLists(list, more), list);
  const std::vector<std::string> copied = model.items;
  model.items.insert(model.items.end(), copied.begin(), copied.end());
  ZeroList(more);
  KillList(more);
  CheckAll("appended to itself");

  ZeroList(list);
  model.items.clear();
  CheckAll("emptied");
  for (int n = 0; n < 30; ++n) Add(Make(n, n), 1);
  CheckAll("filled again");
}

INSTANTIATE_TEST_SUITE_P(Kinds, ListIndexTest,
                         ::testing::Values(KindCase{"Strings", Kind::kStrings},
                                           KindCase{"ExactStrings", Kind::kExactStrings},
                                           KindCase{"Blocks", Kind::kBlocks},
                                           KindCase{"IndexArrays", Kind::kIndexArrays},
                                           KindCase{"Records", Kind::kRecords},
                                           KindCase{"KeyedRecords", Kind::kKeyedRecords}),
                         [](const auto& info) { return std::string(info.param.name); });

class ListIndexRulesTest : public ListTest {};

TEST_F(ListIndexRulesTest, AnAddressHandedOutBeforeTheFirstSearchIsStillSeen) {
  ZYMList list = InitZYMList(sizeof(SInt32), structure, 4);
  for (SInt32 n = 0; n < 20; ++n) AddToZYMList(list, &n, 0);
  auto* kept = static_cast<SInt32*>(GetFromList(list, 5));
  const SInt32 probe = 99;
  EXPECT_EQ(IsInList(list, &probe), -1) << "this search makes the index";
  *kept = 99;
  EXPECT_EQ(IsInList(list, &probe), 5);
  const SInt32 old = 5;
  EXPECT_EQ(IsInList(list, &old), -1);
  KillList(list);
  EXPECT_TRUE(captured.empty());
}

TEST_F(ListIndexRulesTest, AChangeOfCaseRuleOrOfCompareProcedureIsHonoured) {
  ZYMList list = InitZYMList(0, Cstring, 4);
  for (int n = 0; n < 20; ++n) AddToZYMList(list, ("Word" + std::to_string(n)).c_str(), 1);
  EXPECT_EQ(IsInList(list, "WORD7"), 7);
  EndowList(list, LIST_CASE_SENSITIVE, 1);
  EXPECT_EQ(IsInList(list, "WORD7"), -1);
  EXPECT_EQ(IsInList(list, "Word7"), 7);
  EndowList(list, LIST_CASE_SENSITIVE, 0);
  EXPECT_EQ(IsInList(list, "word7"), 7);
  KillList(list);

  // A procedure installed without a hash is asked item by item.
  ZYMList records = InitZYMList(kRecordSize, structure, 4);
  char r[kRecordSize] = {};
  for (int n = 0; n < 20; ++n) {
    r[0] = static_cast<char>(n);
    r[8] = static_cast<char>(n);
    AddToZYMList(records, r, 1);
  }
  r[0] = 9;
  r[8] = 100;
  EXPECT_EQ(IsInList(records, r), -1) << "all bytes count without a procedure";
  records->compare = CompareKey;
  EXPECT_EQ(IsInList(records, r), 9) << "the procedure's equality, not the old hashes";
  SetListHashProc(records, CompareKey, HashKey);
  EXPECT_EQ(IsInList(records, r), 9);
  // Another procedure put in for one search does not use that hash.
  records->compare = [](const void* item, const void* stored) -> SInt16 {
    return static_cast<const char*>(item)[8] == static_cast<const char*>(stored)[8] ? 0 : 1;
  };
  r[0] = 50;
  r[8] = 12;
  EXPECT_EQ(IsInList(records, r), 12);
  records->compare = CompareKey;
  EXPECT_EQ(IsInList(records, r), -1);
  r[0] = 3;
  EXPECT_EQ(IsInList(records, r), 3);
  KillList(records);
  EXPECT_TRUE(captured.empty());
}

}  // namespace
