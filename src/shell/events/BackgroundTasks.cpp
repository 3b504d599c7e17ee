// The background-task list (see the header).
#include "shell/events/BackgroundTasks.h"

#include "foundations/lists/ListUtils.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "shell/startup/ShellGlobals.h"

namespace {

// Keeps the tasks in one list, made when the first is added, and names them by `refnum` because
// positions shift as tasks go. RunBackgroundTasks walks the list by position but looks each task
// up again after calling it, since the call may have changed the list.
ZYMList tasks = nullptr;
SInt32 nextRefnum = 0;

SInt16 TaskIndex(SInt32 refnum) {
  if (!tasks) return -1;
  for (SInt16 i = 0; i < tasks->count; ++i)
    if (static_cast<TaskRecord*>(GetFromList(tasks, i))->refnum == refnum) return i;
  return -1;
}

}  // namespace

SInt32 AddBackgroundTask(BackgroundTask btask, void* data1, void* data2, short priority) {
  if (!tasks) tasks = InitZYMList(sizeof(TaskRecord), structure, 10);
  const TaskRecord rec{nextRefnum, btask, data1, data2, priority};
  if (!tasks || AddToZYMList(tasks, &rec, 0) < 0) return -1;
  // The number advances only after a successful add; a failed one answers -1 and leaves the number
  // for the next task.
  return nextRefnum++;
}

void RemoveBackgroundTask(SInt32 refnum) {
  const SInt16 i = TaskIndex(refnum);
  if (i < 0) {
    MsgPrint(GlobalString(sc_PROGRAM_ERROR), 11,
             ConstantString(ZYM_SHELL_MESSAGES, __sgm_backnf, "No background task has that number."), 18, LogFP);
    return;
  }
  RemoveListItems(tasks, i, 1);
}

short GetBackgroundTaskInfo(SInt32 refnum, BackgroundTask* btask, void** data1, void** data2) {
  const SInt16 i = TaskIndex(refnum);
  if (i < 0) return 0;
  const auto* rec = static_cast<TaskRecord*>(GetFromList(tasks, i));
  if (btask) *btask = rec->task;
  if (data1) *data1 = rec->data1;
  if (data2) *data2 = rec->data2;
  return 1;
}

void RunBackgroundTasks(short early_tasks) {
  SInt16 i = 0;
  // The count is read anew each turn, so a task appended during the pass can still run in it.
  while (tasks && i < tasks->count) {
    // A copy: the task may add or remove tasks, which moves the list.
    const TaskRecord rec = *static_cast<TaskRecord*>(GetFromList(tasks, i));
    if ((rec.priority < 0) != (early_tasks != 0)) {
      ++i;
      continue;
    }
    // A record without a procedure counts as finished and is removed.
    const short keep = rec.task ? rec.task(rec.data1, rec.data2) : 0;
    const SInt16 now = TaskIndex(rec.refnum);
    if (now < 0) continue;  // it removed itself: the next one took its place
    if (keep) {
      // Counted from the new position: if the task at 3 removed the one at 1, it now sits at 2 and
      // the walk goes on at 3.
      i = now + 1;
    } else {
      RemoveListItems(tasks, now, 1);
      i = now;  // the task that moved into its place runs next
    }
  }
}

namespace shell_test {
void ResetBackgroundTasks() {
  if (tasks) KillList(tasks);
  tasks = nullptr;
  nextRefnum = 0;
}
}  // namespace shell_test
