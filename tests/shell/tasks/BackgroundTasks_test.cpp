// Background tasks and the free-memory check.
#include "shell/events/BackgroundTasks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundations/memory/MessageCapture.h"
#include "foundations/messages/constants/AppStringLists.h"
#include "platform/memory/Memory.h"
#include "shell/events/MemoryCheck.h"

namespace {

// Drives the background task list and the free-memory check, judging them by which tasks ran and
// which messages appeared. The recording task gets a name and a keep flag as its two data pointers
// and appends the name here, so the vector holds the exact running order. It lives outside the
// fixture because a task is a plain function with no access to one, so it has to be emptied before
// each test. The memory tests instead set the largest free block, run a check and look at the
// captured message.
std::vector<std::string> ran;

// The return value decides whether the list keeps the task: 0 drops it after this run. `name` has
// to point to a C string whenever the task really runs; InfoAndRemoval passes the address of an
// int, which works only because it never runs the list.
short Record(void* name, void* keep) {
  ran.push_back(static_cast<const char*>(name));
  return static_cast<short>(reinterpret_cast<intptr_t>(keep));
}

void* Keep(bool keep) { return reinterpret_cast<void*>(static_cast<intptr_t>(keep ? 1 : 0)); }

struct TasksTest : ::testing::Test {
  MessageCapture messages;
  void SetUp() override {
    // Also starts the numbering over, which the first test relies on when it expects 0 and 1.
    shell_test::ResetBackgroundTasks();
    ran.clear();
  }
  void TearDown() override { shell_test::ResetBackgroundTasks(); }
};

TEST_F(TasksTest, GroupsRunInTheOrderAddedAndAFinishedTaskRunsOnce) {
  const SInt32 late = AddBackgroundTask(Record, const_cast<char*>("late"), Keep(true), 0);
  const SInt32 once = AddBackgroundTask(Record, const_cast<char*>("once"), Keep(false), -1);
  AddBackgroundTask(Record, const_cast<char*>("early"), Keep(true), -5);
  EXPECT_EQ(late, 0);
  EXPECT_EQ(once, 1);
  for (int pass = 0; pass < 2; ++pass) {
    // A nonzero argument runs the tasks added with a negative last argument, zero runs the others.
    // Pass one gives once, early, then late; pass two gives early, then late, since "once"
    // returned 0 and was dropped. "once" (-1) comes before "early" (-5), so the values do not sort
    // the group.
    RunBackgroundTasks(1);
    ran.push_back("|");
    RunBackgroundTasks(0);
  }
  EXPECT_EQ(ran, (std::vector<std::string>{"once", "early", "|", "late", "early", "|", "late"}));
  EXPECT_EQ(GetBackgroundTaskInfo(once, nullptr, nullptr, nullptr), 0);
}

TEST_F(TasksTest, InfoAndRemoval) {
  int data = 0;
  const SInt32 ref = AddBackgroundTask(Record, &data, Keep(true), 3);
  BackgroundTask task = nullptr;
  void* d1 = nullptr;
  EXPECT_EQ(GetBackgroundTaskInfo(ref, &task, &d1, nullptr), 1);
  EXPECT_EQ(task, &Record);
  EXPECT_EQ(d1, &data);
  RemoveBackgroundTask(ref);
  EXPECT_EQ(GetBackgroundTaskInfo(ref, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(messages.count(), 0u);
  // Numbers are never reused.
  EXPECT_EQ(AddBackgroundTask(Record, &data, Keep(true), 3), ref + 1);
}

TEST_F(TasksTest, UnknownNumberIsReported) {
  const SInt16 app = AppStringLists::Load();
  ASSERT_GT(app, 0);
  AddBackgroundTask(Record, const_cast<char*>("kept"), Keep(true), 0);
  // Only number 0 has been handed out since the reset, so 42 matches no task. The run below shows
  // that the failed removal left the real one in place.
  RemoveBackgroundTask(42);
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().text, ConstantString(ZYM_SHELL_MESSAGES, __sgm_backnf, "?"));
  EXPECT_EQ(messages.last().icon, 11);
  RunBackgroundTasks(0);
  EXPECT_EQ(ran, (std::vector<std::string>{"kept"}));
  AppStringLists::Unload();
}

// A task that removes itself while running, and one added meanwhile.
SInt32 selfRef = -1;
// Changes the list in the middle of a walk. It still returns 1, "keep", after removing itself, and
// that must neither bring it back nor raise a message.
short RemovesItself(void*, void*) {
  ran.push_back("self");
  RemoveBackgroundTask(selfRef);
  AddBackgroundTask(Record, const_cast<char*>("added"), Keep(false), 0);
  return 1;
}

TEST_F(TasksTest, TasksChangedDuringTheWalk) {
  selfRef = AddBackgroundTask(RemovesItself, nullptr, nullptr, 0);
  AddBackgroundTask(Record, const_cast<char*>("next"), Keep(true), 0);
  RunBackgroundTasks(0);
  // The removal must not make the walk skip "next", and "added", appended during the walk, is
  // still reached in the same one.
  EXPECT_EQ(ran, (std::vector<std::string>{"self", "next", "added"}));
  EXPECT_EQ(messages.count(), 0u);
}

struct MemoryCheckTest : ::testing::Test {
  MessageCapture messages;
  SInt16 app = -1;
  void SetUp() override {
    app = AppStringLists::Load();
    ASSERT_GT(app, 0);
    shell_test::ResetMemoryCheckCalls();
  }
  void TearDown() override {
    memory_test::SetLargestFreeBlock(0);
    shell_test::ResetMemoryCheckCalls();
    AppStringLists::Unload();
  }
  std::string Text(short slot) { return ConstantString(ZYM_SHELL_MESSAGES, slot, "?"); }
};

TEST_F(MemoryCheckTest, CriticalWarningOnceAndLowOnlyWhenModal) {
  struct Step {
    Size free;
    SInt16 nonmodal;
    const char* expected;  // slot text, or null for no message
    short slot;
  };
  // The steps share the checker's memory of what it last told, so their order matters. 60000 after
  // the critical warning gives "better but low", while the same 60000 after "ok" gives "low".
  const Step steps[] = {
      {60000, -1, nullptr, 0},
      {30000, -1, "critical", __sgm_wcrit},
      {30000, -1, nullptr, 0},  // once
      {30000, 0, nullptr, 0},
      {60000, 0, "better", __sgm_wbetlow},
      {60000, 0, nullptr, 0},
      {200000, 0, "ok", __sgm_wok},
      {60000, 0, "low", __sgm_wlow},
  };
  for (const Step& s : steps) {
    messages.clear();
    memory_test::SetLargestFreeBlock(s.free);
    CheckMemoryUsage(s.nonmodal);
    if (!s.expected) {
      EXPECT_EQ(messages.count(), 0u) << s.free << " " << s.nonmodal;
      continue;
    }
    ASSERT_EQ(messages.count(), 1u) << s.expected;
    EXPECT_EQ(messages.last().text, Text(s.slot)) << s.expected;
  }
}

TEST_F(MemoryCheckTest, ShutUpSilencesTheLaterWarnings) {
  memory_test::SetLargestFreeBlock(30000);
  CheckMemoryUsage(0);
  memory_test::SetLargestFreeBlock(60000);
  // The fourth button of "better but low".
  messages.setOnMessage(nullptr);
  // Answers the message with MSG_EXTRA in place of a user, so the check sees that button pressed.
  MsgPrintStartHook = [](short* result, char*, short, char*) -> short {
    if (result) *result = MSG_EXTRA;
    return 1;
  };
  CheckMemoryUsage(0);
  MsgPrintStartHook = nullptr;
  // A fresh capture, so that the count covers the last check alone.
  MessageCapture after;
  memory_test::SetLargestFreeBlock(30000);
  CheckMemoryUsage(-1);
  EXPECT_EQ(after.count(), 0u);
}

}  // namespace
