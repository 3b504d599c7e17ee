/*
 * Exercises the handle and pointer calls of the memory service, checking after each step the
 * result code, the size and the bytes or address of the block. The tests lean on two switches that
 * outlive a single test, the allocation failure countdown and moving on resize, so the fixture
 * resets both afterwards. Under AddressSanitizer one more test asks the leak checker about blocks
 * of size zero.
 */
#include "platform/memory/Memory.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct MemoryTest : ::testing::Test {
  // Runs even when a failed ASSERT leaves the test body early, so a countdown still pending cannot
  // fail an allocation in a later test.
  void TearDown() override {
    memory_test::FailNthAllocation(0);
    memory_test::SetMoveOnResize(true);
  }
};

TEST_F(MemoryTest, LockedHandleNeverMoves) {
  Handle h = NewHandle(10);
  ASSERT_NE(h, nullptr);
  HLock(h);
  char* before = *h;
  SetHandleSize(h, 12);  // within its place
  EXPECT_EQ(MemError(), noErr);
  EXPECT_EQ(*h, before);
  SetHandleSize(h, 100000);  // cannot grow in place
  EXPECT_EQ(MemError(), memFullErr);
  EXPECT_EQ(*h, before);
  EXPECT_EQ(GetHandleSize(h), 12);
  EXPECT_EQ(HGetState(h) & kHandleLockedBit, kHandleLockedBit);
  HUnlock(h);
  DisposeHandle(h);
}

TEST_F(MemoryTest, UnlockedHandleKeepsDataThroughGrowthAndShrink) {
  Handle h = NewHandle(4);
  std::memcpy(*h, "abcd", 4);
  // Kept only for comparison: once the block moves this address is stale, so the bytes are read
  // through *h again.
  char* before = *h;
  SetHandleSize(h, 5000);
  ASSERT_EQ(MemError(), noErr);
  EXPECT_NE(*h, before) << "test builds move unlocked blocks on every resize";
  EXPECT_EQ(std::memcmp(*h, "abcd", 4), 0);
  SetHandleSize(h, 2);
  EXPECT_EQ(GetHandleSize(h), 2);
  EXPECT_EQ(std::memcmp(*h, "ab", 2), 0);
  DisposeHandle(h);
}

TEST_F(MemoryTest, InjectedFailureHitsTheNthRequest) {
  // The count starts here, and a new handle counts as one request: NewHandle is 1, NewPtr 2, the
  // resize 3.
  memory_test::FailNthAllocation(3);
  Handle a = NewHandle(8);
  EXPECT_EQ(MemError(), noErr);
  Ptr b = NewPtr(8);
  EXPECT_EQ(MemError(), noErr);
  SetHandleSize(a, 16);  // the third request
  EXPECT_EQ(MemError(), memFullErr);
  EXPECT_EQ(GetHandleSize(a), 8);
  SetHandleSize(a, 16);  // injection is over
  EXPECT_EQ(MemError(), noErr);
  DisposePtr(b);
  DisposeHandle(a);
}

TEST_F(MemoryTest, StateBitsAndRecoverHandle) {
  Handle h = NewHandleClear(6);
  EXPECT_EQ((*h)[5], 0);
  HPurge(h);
  HSetRBit(h);
  EXPECT_EQ(HGetState(h), kHandlePurgeableBit | kHandleResourceBit);
  // Replaces the whole state instead of adding to it, so the purgeable and resource bits are gone
  // afterwards.
  HSetState(h, kHandleLockedBit);
  EXPECT_EQ(HGetState(h), kHandleLockedBit);
  EXPECT_EQ(RecoverHandle(*h), h);
  Ptr plain = NewPtr(1);
  EXPECT_EQ(RecoverHandle(plain), nullptr);
  DisposePtr(plain);
  HSetState(h, 0);
  DisposeHandle(h);
  DisposeHandle(nullptr);
  EXPECT_EQ(MemError(), nilHandleErr);
}

TEST_F(MemoryTest, CopiesAndAppends) {
  Handle h = nullptr;
  ASSERT_EQ(PtrToHand("hello", &h, 5), noErr);
  ASSERT_EQ(PtrAndHand(" world", h, 6), noErr);
  // Until HandToHand replaces it with a new handle, copy is the same handle as h, and disposing
  // both would free one block twice.
  Handle copy = h;
  ASSERT_EQ(HandToHand(&copy), noErr);
  ASSERT_EQ(HandAndHand(copy, h), noErr);  // h = "hello worldhello world"
  EXPECT_EQ(GetHandleSize(h), 22);
  EXPECT_EQ(std::memcmp(*h, "hello worldhello world", 22), 0);
  // Growing the destination can move the source too, and only the first 22 bytes may be appended,
  // giving 44.
  ASSERT_EQ(HandAndHand(h, h), noErr);  // appending a handle to itself
  EXPECT_EQ(GetHandleSize(h), 44);
  EXPECT_EQ(std::memcmp(*h + 22, "hello worldhello world", 22), 0);
  char buf[8] = "abcdefg";
  // A plain forward byte copy would smear the first letter and give "aaaaaag".
  BlockMove(buf, buf + 1, 5);  // overlapping
  EXPECT_STREQ(buf, "aabcdeg");
  DisposeHandle(copy);
  DisposeHandle(h);
}

TEST_F(MemoryTest, PointerBlocksAndTemporaryMemory) {
  Ptr p = NewPtr(3);
  EXPECT_EQ(GetPtrSize(p), 3);
  // The caller holds the block's address itself, so growth from 3 bytes to 1048576 must be refused
  // if it needs a move.
  SetPtrSize(p, 1 << 20);
  EXPECT_EQ(MemError(), memFullErr);
  DisposePtr(p);
  OSErr err = noErr;
  EXPECT_EQ(TempNewHandle(10, &err), nullptr);
  EXPECT_EQ(err, memFullErr);
  EXPECT_GT(FreeMem(), 250000);
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>

// Empty blocks held by a long-lived owner (a private scrap emptied by a
// copy of a caret, say) must not read as lost to the leak checker.
TEST_F(MemoryTest, EmptyBlocksHeldByAGlobalAreNotReportedAsLeaks) {
  // Static storage is among the places the leak checker searches for pointers.
  static Handle emptied = nullptr;
  static Handle fresh = nullptr;
  static Ptr empty = nullptr;
  emptied = NewHandle(8);
  SetHandleSize(emptied, 0);
  fresh = NewHandle(0);
  empty = NewPtr(0);
  ASSERT_TRUE(emptied && fresh && empty);
  // Checks while the blocks are still held; a nonzero result means leaks were found, and the
  // process carries on.
  EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
  DisposeHandle(emptied);
  DisposeHandle(fresh);
  DisposePtr(empty);
}
#endif
