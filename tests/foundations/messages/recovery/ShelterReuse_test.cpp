// Shelters take the cancel lists of closed shelters again: a reused list
// must start empty, keep nesting apart and not pile up lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundations/lists/ListUtils.h"
#include "foundations/messages/ErrorRecovery.h"
#include "foundations/messages/Messages.h"
#include "platform/memory/Memory.h"

namespace {

std::vector<std::string> reuseRan;
void recordReuse(LogicalAddress info) { reuseRan.push_back(static_cast<const char*>(info)); }

struct ShelterReuseTest : ::testing::Test {
  void SetUp() override {
    reuseRan.clear();
    DoCancelProc = DoCancelStack;
  }
  void TearDown() override {
    DoCancelProc = nullptr;
    DoCancelStack();
    EXPECT_EQ(shellStackDepth, 0);
  }
};

SInt32 leavesAReuseRecord(Ptr name) {
  PushCancelProc(recordReuse, name);
  return 1;
}

SInt32 pushesAndCancels(Ptr name) {
  PushCancelProc(recordReuse, name);
  DoCancelStack();
  ADD_FAILURE() << "a cancel inside a shelter must not return";
  return 9;
}

TEST_F(ShelterReuseTest, ARecordLeftOnACompletedShelterNeverRunsInALaterOne) {
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(ShelterProc(leavesAReuseRecord, const_cast<char*>("stale")), 1);
    EXPECT_EQ(ShelterProc(pushesAndCancels, const_cast<char*>("own")), 0);
  }
  EXPECT_EQ(reuseRan, (std::vector<std::string>{"own", "own", "own"}));
}

// Shelters `depth` deep, each with a record; the innermost cancels.
struct Nest {
  int depth;
  std::vector<std::string> names;
};
Nest* nest = nullptr;

SInt32 level(Ptr at) {
  const auto i = static_cast<int>(reinterpret_cast<intptr_t>(at));
  PushCancelProc(recordReuse, nest->names[static_cast<size_t>(i)].data());
  if (i + 1 == nest->depth) {
    DoCancelStack();
    return 9;
  }
  const SInt16 before = CancelProcList->count;
  EXPECT_EQ(ShelterProc(level, reinterpret_cast<Ptr>(static_cast<intptr_t>(i + 1))), i + 2 == nest->depth ? 0 : 7);
  EXPECT_EQ(CancelProcList->count, before) << "the enclosing stack comes back as it was, at level " << i;
  PopCancelProc();
  return 7;
}

// Placed before the other nesting test: lists it leaves behind would hide
// a kept list more.
TEST_F(ShelterReuseTest, DeepNestingKeepsNoMoreListsOnceClosed) {
  EXPECT_EQ(ShelterProc(leavesAReuseRecord, const_cast<char*>("warm up")), 1);
  const SInt16 lists = listAllocCount;
  for (const int depth : {2, 3, 5, 9}) {
    Nest n{depth, {}};
    for (int i = 0; i < depth; ++i) n.names.push_back("deep " + std::to_string(i));
    nest = &n;
    EXPECT_EQ(ShelterProc(level, nullptr), 7);
    nest = nullptr;
    EXPECT_EQ(listAllocCount, lists) << "closed shelters keep one emptied list, depth " << depth;
  }
}

TEST_F(ShelterReuseTest, NestingDeeperThanTheSparesKeepsEachStackApart) {
  for (const int depth : {2, 4, 9}) {
    Nest n{depth, {}};
    for (int i = 0; i < depth; ++i) n.names.push_back("level " + std::to_string(i));
    nest = &n;
    reuseRan.clear();
    EXPECT_EQ(ShelterProc(level, nullptr), depth == 1 ? 0 : 7) << depth;
    EXPECT_EQ(reuseRan, (std::vector<std::string>{n.names.back()})) << "only the innermost shelter unwinds, depth " << depth;
    nest = nullptr;
  }
}

// Counts live lists: a leak, not the reuse (the allocation count below).
TEST_F(ShelterReuseTest, ManySheltersInARowLeaveNoListBehind) {
  EXPECT_EQ(ShelterProc(leavesAReuseRecord, const_cast<char*>("warm up")), 1);
  const SInt16 lists = listAllocCount;
  for (int i = 0; i < 1000; ++i) {
    ASSERT_EQ(ShelterProc(leavesAReuseRecord, const_cast<char*>("again")), 1);
    ASSERT_EQ(ShelterProc(pushesAndCancels, const_cast<char*>("cancelled")), 0);
  }
  EXPECT_EQ(listAllocCount, lists);
  EXPECT_EQ(reuseRan.size(), 1000u);
}

// The list library's own record allocation, counted: the live count above
// stays level whether a closed shelter's list is freed or kept.
int reuseRecordAllocations = 0;
Ptr countReuseRecord(SInt32 size) {
  ++reuseRecordAllocations;
  return NewPtr(size);
}
OSErr freeReuseRecord(Ptr ptr) {
  DisposePtr(ptr);
  return LMGetMemErr();
}

TEST_F(ShelterReuseTest, SheltersAfterTheFirstAllocateNoCancelList) {
  SetListMemoryProcs(countReuseRecord, freeReuseRecord);
  EXPECT_EQ(ShelterProc(leavesAReuseRecord, const_cast<char*>("warm up")), 1);
  reuseRecordAllocations = 0;
  for (int i = 0; i < 50; ++i) {
    ASSERT_EQ(ShelterProc(leavesAReuseRecord, const_cast<char*>("again")), 1);
    ASSERT_EQ(ShelterProc(pushesAndCancels, const_cast<char*>("cancelled")), 0);
  }
  SetListMemoryProcs(nullptr, nullptr);
  EXPECT_EQ(reuseRecordAllocations, 0);
  EXPECT_EQ(reuseRan.size(), 50u);
}

}  // namespace
