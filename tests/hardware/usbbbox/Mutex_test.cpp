// The USB Button Box's named locks: result codes, one count per name, and
// the number of tries a take makes.
#include <gtest/gtest.h>

#include <thread>

#include "hardware/usbbbox/Mutex.h"

namespace {

// Exercises the locks by name alone, with no handle passed between calls, so state can outlast a
// test. Each test that takes a real lock therefore destroys or recreates its name first. A take
// returns 0 or -1, and SemLastTries tells how many attempts the latest one made.
TEST(USBMutex, AnEmptyNameExistsButCannotBeUsed) {
  EXPECT_TRUE(SemDoesExist(""));
  EXPECT_EQ(SemCreateNamed(""), BBOX_OSX_INVALID_PARAM);
  EXPECT_EQ(SemTryToLock("", 0), -1);
  EXPECT_EQ(SemUnlock(""), -1);
  EXPECT_EQ(SemDestroy(""), -1);
  EXPECT_EQ(SemCreateNamed(nullptr), BBOX_OSX_INVALID_PARAM);
}

TEST(USBMutex, ASecondCreateKeepsTheCount) {
  SemDestroy("TestLockA");
  EXPECT_FALSE(SemDoesExist("TestLockA"));
  ASSERT_EQ(SemCreateNamed("TestLockA"), BBOX_OSX_SEMOP_NEW);
  ASSERT_EQ(SemTryToLock("TestLockA", 0), 0);
  EXPECT_EQ(SemCreateNamed("TestLockA"), BBOX_OSX_SEMOP_EXISTS);
  EXPECT_EQ(SemTryToLock("TestLockA", 0), -1) << "the second create gave the count back";
  EXPECT_EQ(SemUnlock("TestLockA"), 0);
  EXPECT_EQ(SemTryToLock("TestLockA", 0), 0);
  // Re-creation never trusts a left-over count.
  SemRecreate("TestLockA");
  // The lock was still held when it was recreated, so this take succeeds only if the count was set
  // afresh.
  EXPECT_EQ(SemTryToLock("TestLockA", 0), 0);
  EXPECT_EQ(SemDestroy("TestLockA"), 0);
}

TEST(USBMutex, TriesAreCountedAndNothingBlocks) {
  SemRecreate("TestLockB");
  EXPECT_EQ(SemTryToLock("TestLockB", 0), 0);
  EXPECT_EQ(SemLastTries(), 1);
  EXPECT_EQ(SemTryToLock("TestLockB", 0), -1);
  EXPECT_EQ(SemLastTries(), 1) << "a time-out of 0 makes one try";
  EXPECT_EQ(SemTryToLock("TestLockB", 25), -1);
  EXPECT_EQ(SemLastTries(), 26) << "timeOut + 1 tries on a taken lock";
  EXPECT_EQ(SemTryToLock("NoSuchLock", 25), -1);
  EXPECT_EQ(SemLastTries(), 1) << "a missing lock is not tried again";
  EXPECT_EQ(SemUnlock("TestLockB"), 0);
  EXPECT_EQ(SemDestroy("TestLockB"), 0);
  EXPECT_EQ(SemUnlock("TestLockB"), -1) << "destroyed";
  EXPECT_EQ(SemDestroy("TestLockB"), -1);
}

// The three counters are plain ints guarded by the lock alone. If two threads were ever inside
// together, most could reach 2.
TEST(USBMutex, OneTakerAtATimeAcrossThreads) {
  SemRecreate("TestLockC");
  int inside = 0, most = 0, taken = 0;
  auto work = [&] {
    for (int i = 0; i < 2000; ++i) {
      // A take can run out of its 10001 tries under contention. That round is skipped without an
      // unlock, so taken has no exact expected value.
      if (SemTryToLock("TestLockC", 10000) != 0) continue;
      most = std::max(most, ++inside);
      ++taken;
      --inside;
      SemUnlock("TestLockC");
    }
  };
  std::thread a(work), b(work);
  a.join();
  b.join();
  EXPECT_EQ(most, 1);
  EXPECT_GT(taken, 0);
  SemDestroy("TestLockC");
}

}  // namespace
