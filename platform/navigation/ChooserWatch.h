// Lets tests see the file dialogs while they are up: a watcher called on
// every idle pass of a chooser dialog or of its replace question, with the
// dialog, so a test can look at it (or save its picture) and post the
// clicks it needs where the items are; the message a dialog shows; and a
// fresh start without the folder the last dialog ended in.
#pragma once

#include <functional>
#include <string>

#include "platform/dialogs/Dialog.h"

namespace navigation_test {
// Null: no watcher.
void SetWatcher(std::function<void(DialogPtr dialog)> watcher);
// The message (why a name was refused) of that chooser dialog; Mac Roman.
std::string ShownMessage(DialogPtr dialog);
// The folder shown by that chooser dialog, by name.
std::string ShownFolder(DialogPtr dialog);
void ForgetLastFolder();
}  // namespace navigation_test

namespace navigation_internal {
// Tells the watcher about an idle pass of `dialog`.
void WatchIdle(DialogPtr dialog);
// A modal filter that only tells the watcher about idle passes.
Boolean WatchingFilter(DialogPtr dialog, EventRecord* event, int16_t* itemHit);
}  // namespace navigation_internal
