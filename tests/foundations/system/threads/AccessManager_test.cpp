/*
 * Exercises a flag kept under a lock. LockGet and LockWait return 0 with the lock held, SetUnlock
 * stores a new value and releases, and Unlock releases without storing, so the tests pair each
 * successful lock with one of the two releases. A second thread shows the wait blocking until the
 * flag takes the wanted value.
 */
#include "foundations/system/AccessManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

TEST(AccessManagerTest, NullObjectAnswersMinusOne) {
  Boolean flag = 0;
  EXPECT_EQ(AccessManager_LockGet(nullptr, &flag), -1);
  EXPECT_EQ(AccessManager_SetUnlock(nullptr, true), -1);
  EXPECT_EQ(AccessManager_LockWait(nullptr, true), -1);
  EXPECT_EQ(AccessManager_Unlock(nullptr), -1);
  AccessManager_Delete(nullptr);
}

TEST(AccessManagerTest, FlagStartsFalseAndIsStoredUnderTheLock) {
  pAccessManager am = AccessManager_New();
  ASSERT_NE(am, nullptr);
  // 7 is neither flag value, so reading back 0 proves that the call wrote it.
  Boolean flag = 7;
  ASSERT_EQ(AccessManager_LockGet(am, &flag), 0);
  EXPECT_EQ(flag, 0);
  ASSERT_EQ(AccessManager_SetUnlock(am, true), 0);
  ASSERT_EQ(AccessManager_LockGet(am, nullptr), 0);
  EXPECT_EQ(am->Accessible, 1);
  ASSERT_EQ(AccessManager_Unlock(am), 0);
  AccessManager_Delete(am);
}

TEST(AccessManagerTest, LockWaitReturnsLockedOnceAnotherThreadSetsTheFlag) {
  pAccessManager am = AccessManager_New();
  std::atomic<bool> woke{false};
  std::thread waiter([&] {
    ASSERT_EQ(AccessManager_LockWait(am, true), 0);
    woke = true;
    EXPECT_EQ(am->Accessible, 1);
    // Still locked: hand the flag back before unlocking.
    AccessManager_SetUnlock(am, false);
  });
  // Gives the waiter time to block; the flag starts at 0, so it must not wake yet.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(woke.load());
  AccessManager_LockGet(am, nullptr);
  AccessManager_SetUnlock(am, true);
  waiter.join();
  EXPECT_TRUE(woke.load());
  ASSERT_EQ(AccessManager_LockWait(am, false), 0) << "the waiter stored false";
  AccessManager_Unlock(am);
  AccessManager_Delete(am);
}

}  // namespace
