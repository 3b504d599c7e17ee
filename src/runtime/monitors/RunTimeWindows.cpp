// The run-time windows and which of them lies furthest back.

#include "foundations/messages/Messages.h"
#include "runtime/monitors/RunTimeWindows.h"

ZYMList RunTimeWindowList = nullptr;

namespace {

constexpr SInt16 kRunTimeWindowListType = structure + LIST_FLOATING;

SInt16 comparePtrs(const void* item, const void* stored) {
  return *static_cast<const WindowPtr*>(item) == *static_cast<const WindowPtr*>(stored) ? 0 : 1;
}

bool Listed(WindowPtr w) { return IsInList(RunTimeWindowList, &w) >= 0; }

WindowPtr const kNoWindow = reinterpret_cast<WindowPtr>(-1);

}  // namespace

void AddRunTimeWindow(WindowPtr w) {
  if (!RunTimeWindowList) {
    RunTimeWindowList = InitZYMList(static_cast<SInt16>(sizeof(WindowPtr)), kRunTimeWindowListType, 5);
    if (!RunTimeWindowList) return;
    RunTimeWindowList->compare = comparePtrs;
  }
  AddToZYMList(RunTimeWindowList, &w, 0);
}

void RemoveRunTimeWindow(WindowPtr w) {
  if (!RunTimeWindowList) {
    AssertFailure("RunTimeWindowList", __LINE__, "ScreenUtils.Misc");
    return;
  }
  const SInt16 at = IsInList(RunTimeWindowList, &w);
  if (at >= 0) RemoveListItem(RunTimeWindowList, at);
}

WindowPtr RearmostRunTimeWindow() {
  if (!RunTimeWindowList || RunTimeWindowList->count == 0) return kNoWindow;
  // A listed window that was closed without being taken out is no place
  // to put a new window behind, even when it is the only one.
  WindowPtr rearmost = kNoWindow;
  for (WindowPtr w = GetWindowList(); w; w = GetNextWindow(w))
    if (Listed(w)) rearmost = w;
  return rearmost;
}

namespace screen_test {
void ForgetRunTimeWindows() {
  if (RunTimeWindowList) KillList(RunTimeWindowList);
  RunTimeWindowList = nullptr;
}
}  // namespace screen_test
