// Background tasks: work other subsystems run in the idle time of the event
// loop without a window of their own. Negative priorities run before the
// windows' idle procedures, the others after them; within a group in the
// order they were added. A task that answers 0 is removed.
#pragma once

#include "platform/base/Types.h"

using BackgroundTask = short (*)(void* data1, void* data2);

struct TaskRecord {
  SInt32 refnum;  // unique for the life of the program, from 0
  BackgroundTask task;
  void* data1;
  void* data2;
  short priority;
};

// Appends a task; answers its `refnum`.
SInt32 AddBackgroundTask(BackgroundTask btask, void* data1, void* data2, short priority);
// Removes the task; an unknown `refnum` is reported (`__sgm_backnf`).
void RemoveBackgroundTask(SInt32 refnum);
// 1 and the task's procedure and data (each only if asked for), or 0.
short GetBackgroundTaskInfo(SInt32 refnum, BackgroundTask* btask, void** data1, void** data2);
// Runs the early group (nonzero: negative priorities) or the late one.
void RunBackgroundTasks(short early_tasks);

namespace shell_test {
// Drops every task and starts the reference numbers again from 0.
void ResetBackgroundTasks();
}  // namespace shell_test
