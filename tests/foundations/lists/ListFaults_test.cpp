// Memory failures: every failing allocation or resize is reported through
// the hook as a memory error and leaves the lists as they were.
#include <cstring>
#include <string>
#include <vector>

#include "ListTestSupport.h"

namespace {

using ListFaults = ListTest;

// What a caller can see of a list: its fields and every item's bytes.
struct Snapshot {
  SInt16 count, open, size;
  SInt32 longVal;
  std::vector<std::string> items;
  // Equality is memberwise, so a failed call that changed only the free slot count in open still
  // shows as a difference.
  friend bool operator==(const Snapshot&, const Snapshot&) = default;
};

// Copies the item bytes out, so a snapshot stays readable after the list's blocks have moved or
// been resized. The flags decide where an item ends: at its terminator, after its stored length,
// or after size bytes.
Snapshot Take(ZYMList list) {
  Snapshot s{list->count, list->open, list->size, list->longVal, {}};
  for (SInt16 i = 0; i < list->count; ++i) {
    const char* p = static_cast<const char*>(GetFromList(list, i));
    if (list->flags & LIST_FLAG_CSTRINGS) {
      s.items.emplace_back(p);
    } else if (list->flags & LIST_FLAG_TEXT_STORE) {
      SInt16 length = 0;
      const char* data = static_cast<const char*>(GetBlockFromListWithLength(list, i, &length));
      s.items.emplace_back(data, static_cast<size_t>(length));
    } else {
      // A record has no terminator and may hold zero bytes, so its length must come from the list.
      s.items.emplace_back(p, static_cast<size_t>(list->size));
    }
  }
  return s;
}

// A memory report carries a source line and an empty where, unlike a usage report, which names the
// routine.
bool IsMemoryReport(const ListReport& r) { return r.err == memFullErr && r.line > 0 && r.where.empty(); }

// The 0 given to each add lets equal words in twice. The caller must kill the list.
ZYMList Strings(std::initializer_list<const char*> words, SInt16 allocAtATime = 0) {
  ZYMList list = InitZYMList(0, Cstring, allocAtATime);
  for (const char* w : words) AddToZYMList(list, w, 0);
  return list;
}

TEST_F(ListFaults, FailedGrowthLeavesTheListAsItWas) {
  const std::string longWord(200, 'w');
  const struct {
    const char* what;
    SInt16 type;
    SInt16 allocAtATime;  // 0: the items block is full; 10: room for slots
    std::string added;    // long enough to outgrow the text store
  } cases[] = {
      {"record slots", structure, 0, "echo_"},
      {"string slots", Cstring, 0, "echo_"},
      {"block slots", blocks, 0, "echo_"},
      {"string text", Cstring, 10, longWord},
      {"block text", blocks, 10, longWord},
  };
  for (const auto& c : cases) {
    // The size 6 matters to the record case only: "alpha" and its terminator fill one record
    // exactly.
    ZYMList list = InitZYMList(6, c.type, c.allocAtATime);
    // Blocks are stored by length, without the terminator. For the other types the list takes its
    // bytes from the C string.
    auto add = [&](const std::string& w) {
      return c.type == blocks ? AddBlockToZYMList(list, w.data(), static_cast<SInt16>(w.size()), 0)
                              : AddToZYMList(list, w.c_str(), 0);
    };
    for (const char* w : {"alpha", "bravo", "charl", "delta"}) add(w);
    // Both checks confirm that the fifth add has to grow exactly the block its case names;
    // otherwise the failure count below would prove nothing.
    if (c.allocAtATime == 0) {
      ASSERT_EQ(list->open, 0);
    } else {
      ASSERT_LT(GetHandleSize(list->text), list->longVal + static_cast<SInt32>(c.added.size()));
    }
    // Make the scratch block big enough now, so only the list itself can fail.
    if (c.type == blocks) {
      EXPECT_EQ(IsBlockInListAfter(list, c.added.data(), static_cast<SInt16>(c.added.size()), 0), -1);
    }
    // Taken once, before the first failure, so damage that builds up over repeated failures is
    // caught too.
    Snapshot before = Take(list);
    int failures = 0;
    // Repeats the same add with a later allocation failing until one succeeds. An add that
    // allocates once fails at n = 1 and succeeds at n = 2, leaving failures at 1.
    for (int n = 1;; ++n) {
      memory_test::FailNthAllocation(n);
      SInt16 index = add(c.added);
      // Disarms the countdown before the checks; at n = 2 it may not have run out and would
      // otherwise hit a later allocation.
      memory_test::FailNthAllocation(0);
      if (index >= 0) {
        // The four words hold 0 to 3, so index 4 also shows that the failed tries used up no slot.
        EXPECT_EQ(index, 4);
        break;
      }
      ++failures;
      EXPECT_EQ(index, -1);
      EXPECT_TRUE(IsMemoryReport(TakeReport())) << c.what << " n=" << n;
      EXPECT_EQ(Take(list), before) << c.what << " n=" << n;
      // Ends the loop if the add keeps failing.
      ASSERT_LT(n, 10);
    }
    EXPECT_EQ(failures, 1) << c.what;
    EXPECT_EQ(list->count, 5);
    // Only five characters are compared, because the record's snapshot has the terminator as a
    // sixth byte and c.added does not.
    EXPECT_EQ(Take(list).items.back().substr(0, 5), c.added.substr(0, 5));
    KillList(list);
  }
}

TEST_F(ListFaults, FailedScratchBlockRefusesTheBlock) {
  ZYMList list = InitZYMList(0, blocks, 4);
  std::vector<char> big(3000, 'z');
  // No search has enlarged the scratch block here, so its growth is the first allocation to fail.
  memory_test::FailNthAllocation(1);
  EXPECT_EQ(AddBlockToZYMList(list, big.data(), 3000, 0), -1);
  memory_test::FailNthAllocation(0);
  EXPECT_TRUE(IsMemoryReport(TakeReport()));
  EXPECT_EQ(list->count, 0);
  // The same block is accepted at index 0 once memory is back, so the refusal left no lasting
  // state.
  EXPECT_EQ(AddBlockToZYMList(list, big.data(), 3000, 0), 0);
  KillList(list);
}

TEST_F(ListFaults, CreationFailuresLeaveNothingBehind) {
  SInt16 lists = listAllocCount;
  long blocksBefore = memory_test::LiveBlocks();
  for (SInt16 type : {structure, Cstring}) {
    for (int n = 1;; ++n) {
      memory_test::FailNthAllocation(n);
      ZYMList list = InitZYMList(8, type, 4);
      memory_test::FailNthAllocation(0);
      if (list) {
        KillList(list);
        break;
      }
      ListReport r = TakeReport();
      // The list record is allocated first. Its failure is reported as a usage error naming
      // InitZYMList; failures after that are memory reports.
      if (n == 1) {
        EXPECT_EQ(r, Usage(1, "InitZYMList"));
      } else {
        EXPECT_TRUE(IsMemoryReport(r)) << r;
      }
      EXPECT_EQ(listAllocCount, lists);
      // Compared after each failed try, so a half-built list must give back the blocks it already
      // had.
      EXPECT_EQ(memory_test::LiveBlocks(), blocksBefore);
    }
  }
  EXPECT_EQ(memory_test::LiveBlocks(), blocksBefore);
}

TEST_F(ListFaults, FailedAppendChangesNeither) {
  // Slots are added in twos here and the list holds two words, so taking three more needs room.
  ZYMList one = Strings({"red", "green"}, 2);
  ZYMList two = Strings({"blue", "yellow", "violet"}, 3);
  Snapshot oneBefore = Take(one), twoBefore = Take(two);
  for (int n = 1;; ++n) {
    memory_test::FailNthAllocation(n);
    ZYMList result = AppendLists(one, two);
    memory_test::FailNthAllocation(0);
    if (result) break;
    EXPECT_TRUE(IsMemoryReport(TakeReport())) << n;
    EXPECT_EQ(Take(one), oneBefore) << n;
    EXPECT_EQ(Take(two), twoBefore) << n;
    ASSERT_LT(n, 10);
  }
  EXPECT_EQ(one->count, 5);
  EXPECT_STREQ(StringAt(one, 4), "violet");
  KillList(one);
  KillList(two);
}

TEST_F(ListFaults, FailedSortKeepsTheOrder) {
  ZYMList list = Strings({"c", "a", "b"});
  Snapshot before = Take(list);
  for (int n = 1;; ++n) {
    memory_test::FailNthAllocation(n);
    SortList(list);
    memory_test::FailNthAllocation(0);
    // The result of SortList is not used, so an empty capture marks success. This relies on
    // TakeReport removing the report of each failed pass.
    if (captured.empty()) break;
    EXPECT_TRUE(IsMemoryReport(TakeReport())) << n;
    EXPECT_EQ(Take(list), before) << n;
    ASSERT_LT(n, 10);
  }
  EXPECT_STREQ(StringAt(list, 0), "a");
  KillList(list);
}

TEST_F(ListFaults, CopiesArchivesAndArraysReportAndLeaveNothing) {
  ZYMList list = Strings({"one", "two"});
  Handle archive = ArchiveList(list);
  ASSERT_NE(archive, nullptr);
  // Counted after the archive is made, since list and archive both stay alive through all the
  // cases.
  long blocksBefore = memory_test::LiveBlocks();
  using Op = void* (*)(ZYMList, Handle);
  const struct {
    const char* what;
    Op op;
  } cases[] = {
      {"DuplicateList", [](ZYMList l, Handle) -> void* { return DuplicateList(l); }},
      {"ArchiveList", [](ZYMList l, Handle) -> void* { return ArchiveList(l); }},
      {"RestoreList", [](ZYMList, Handle a) -> void* { return RestoreList(*a); }},
      {"ListToArray", [](ZYMList l, Handle) -> void* { return ListToArray(l, NewPtr); }},
  };
  for (const auto& c : cases) {
    for (int n = 1;; ++n) {
      memory_test::FailNthAllocation(n);
      void* made = c.op(list, archive);
      memory_test::FailNthAllocation(0);
      if (made) {
        std::string w = c.what;
        // The results share a void pointer but not an owner's duty: an archive is a handle, the
        // array came from NewPtr, and the other two are lists.
        if (w == "ArchiveList") {
          DisposeHandle(static_cast<Handle>(made));
        } else if (w == "ListToArray") {
          DisposePtr(static_cast<Ptr>(made));
        } else {
          KillList(static_cast<ZYMList>(made));
        }
        break;
      }
      EXPECT_TRUE(IsMemoryReport(TakeReport())) << c.what << " n=" << n;
      EXPECT_EQ(memory_test::LiveBlocks(), blocksBefore) << c.what << " n=" << n;
      ASSERT_LT(n, 10);
    }
  }
  EXPECT_EQ(memory_test::LiveBlocks(), blocksBefore);
  EXPECT_STREQ(StringAt(list, 1), "two");
  DisposeHandle(archive);
  KillList(list);
}

TEST_F(ListFaults, FailedMinimizeKeepsTheListUsable) {
  // Two words with slots added in eights leave free slots for MinimizeList to give up.
  ZYMList list = Strings({"abc", "defg"}, 8);
  Snapshot before = Take(list);
  memory_test::FailNthAllocation(1);
  MinimizeList(list);
  memory_test::FailNthAllocation(0);
  EXPECT_TRUE(IsMemoryReport(TakeReport()));
  EXPECT_EQ(Take(list), before);
  EXPECT_EQ(AddToZYMList(list, "hi", 0), 2);
  KillList(list);
}

// Installed procedures: a null answer counts as a failure even when the
// procedure forgot to set the memory error.
Handle silentNull(SInt32) { return nullptr; }

int recordAllocs = 0;
int recordFrees = 0;
// Counts list records only: two lists give a count of 2, although their items and text take blocks
// of their own.
Ptr CountingAlloc(SInt32 size) {
  ++recordAllocs;
  return NewPtr(size);
}
OSErr CountingFree(Ptr p) {
  ++recordFrees;
  DisposePtr(p);
  return MemError();
}

TEST_F(ListFaults, InstalledProcedures) {
  recordAllocs = recordFrees = 0;
  SetListMemoryProcs(CountingAlloc, CountingFree);
  ZYMList list = Strings({"x"});
  ZYMList copy = DuplicateList(list);
  KillList(copy);
  KillList(list);
  EXPECT_EQ(recordAllocs, 2);
  EXPECT_EQ(recordFrees, 2);

  SetListHandleProcs(silentNull, nullptr, nullptr);
  // Clears any earlier error, so the memory report below must come from the null answer itself.
  LMSetMemErr(noErr);
  EXPECT_EQ(InitZYMList(4, structure, 1), nullptr);
  EXPECT_TRUE(IsMemoryReport(TakeReport()));
  EXPECT_EQ(recordFrees, 3);  // the record made before the failure was given back
}

// A resize procedure that always moves the block into a new handle, as the
// memory layer does when a block cannot grow where it is.
Handle MovingResize(Handle hand, SInt32 size) {
  // The new block is made before the old one is released, so a failure leaves the caller's handle
  // intact. The lock state is not copied, which leaves that to the list.
  Handle fresh = NewHandle(size);
  if (!fresh) return nullptr;
  SInt32 old = GetHandleSize(hand);
  // Copies the smaller size: growing from 8 to 24 bytes copies 8, and so does shrinking from 24 to
  // 8.
  std::memcpy(*fresh, *hand, static_cast<size_t>(old < size ? old : size));
  DisposeHandle(hand);
  return fresh;
}

TEST_F(ListFaults, ReplacedBlocksKeepTheirLocks) {
  SetListHandleProcs(nullptr, nullptr, MovingResize);
  // One slot at a time makes the items block be replaced repeatedly during the adds. This list is
  // locked only while frozen; the fixed one stays locked.
  ZYMList floating = InitZYMList(0, Cstring | LIST_FLOATING, 1);
  ZYMList fixed = InitZYMList(0, Cstring, 1);
  FreezeList(floating);
  for (int i = 0; i < 5; ++i) {
    AddToZYMList(floating, "word", 0);
    AddToZYMList(fixed, "word", 0);
  }
  captured.clear();  // adds to a frozen list are reported
  EXPECT_TRUE(HGetState(floating->items) & kHandleLockedBit);
  EXPECT_TRUE(HGetState(floating->text) & kHandleLockedBit);
  EXPECT_TRUE(HGetState(fixed->items) & kHandleLockedBit);
  EXPECT_TRUE(HGetState(fixed->text) & kHandleLockedBit);
  ThawList(floating);
  EXPECT_FALSE(HGetState(floating->items) & kHandleLockedBit);
  EXPECT_STREQ(StringAt(floating, 4), "word");
  KillList(floating);
  KillList(fixed);
}

}  // namespace
