// The dialog runner's modeless editor records (least form, see the header).
#include "shell/services/AsyncEditors.h"

#include <map>

namespace {

std::map<WindowPtr, SInt32>& Removals() {
  static std::map<WindowPtr, SInt32> calls;
  return calls;
}

}  // namespace

void RemoveWindowFromAsyncList(WindowPtr wind) { ++Removals()[wind]; }

namespace shell_test {

SInt32 AsyncRemovalCount(WindowPtr wind) {
  auto it = Removals().find(wind);
  return it == Removals().end() ? 0 : it->second;
}

void ResetAsyncRemovals() { Removals().clear(); }

}  // namespace shell_test
