// The tests' watcher of the file dialogs.
#include "platform/navigation/ChooserWatch.h"

#include "platform/events/Events.h"

namespace {

std::function<void(DialogPtr)>& Watcher() {
  // Built on the first call, so it is ready even if a watcher is set during static initialization.
  static std::function<void(DialogPtr)> watcher;
  return watcher;
}

}  // namespace

namespace navigation_test {
void SetWatcher(std::function<void(DialogPtr dialog)> watcher) { Watcher() = std::move(watcher); }
}  // namespace navigation_test

namespace navigation_internal {

void WatchIdle(DialogPtr dialog) {
  // Calling an empty std::function would throw, so no watcher means nothing happens.
  if (Watcher()) Watcher()(dialog);
}

Boolean WatchingFilter(DialogPtr dialog, EventRecord* event, int16_t*) {
  if (event && event->what == nullEvent) WatchIdle(dialog);
  // False leaves the event, idle or not, to the dialog's normal handling.
  return false;
}

}  // namespace navigation_internal
