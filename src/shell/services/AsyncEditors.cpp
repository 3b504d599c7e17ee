// The dialog runner's modeless editor records (`dialRecs`).
#include "shell/services/AsyncEditors.h"

#include <map>
#include <vector>

#include "runtime/extensions/ExtensionRegistry.h"

namespace {

// A record holds its module secured from `AddAsyncDialog` until `RemoveWindowFromAsyncList` takes
// it out again.
std::vector<ScriptDialogRec> dialRecs;

// Counts every removal call, including those for windows that have no record.
std::map<WindowPtr, SInt32>& Removals() {
  static std::map<WindowPtr, SInt32> calls;
  return calls;
}

}  // namespace

void AddAsyncDialog(WindowPtr wind, SInt32 dialID, DialogCallBack CallBack, LogicalAddress cbData) {
  dialRecs.push_back({wind, dialID, CallBack, cbData});
  // Zero means there is no module to hold; the removal makes the same test, so secure and release
  // stay paired.
  if (dialID) SecureQORX(dialID);
}

void RemoveWindowFromAsyncList(WindowPtr wind) {
  ++Removals()[wind];
  for (size_t i = 0; i < dialRecs.size(); ++i) {
    if (dialRecs[i].wind != wind) continue;
    // A copy, because the erase destroys the element while its callback and module are still
    // needed.
    const ScriptDialogRec rec = dialRecs[i];
    // Gone before the callback runs, which may open or close other editors.
    dialRecs.erase(dialRecs.begin() + static_cast<std::ptrdiff_t>(i));
    if (rec.CallBack) rec.CallBack(rec.cbData, 1);
    // Released only after the callback, so the module is still secured while that runs.
    if (rec.dialID) ReleaseQORX(rec.dialID);
    return;
  }
}

namespace shell_test {

SInt32 AsyncRemovalCount(WindowPtr wind) {
  auto it = Removals().find(wind);
  return it == Removals().end() ? 0 : it->second;
}

size_t AsyncDialogCount() { return dialRecs.size(); }

void ResetAsyncRemovals() {
  Removals().clear();
  dialRecs.clear();
}

}  // namespace shell_test
