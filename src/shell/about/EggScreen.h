// What the easter eggs share: the window that covers the main screen, and
// the key test ("a key" is any key but Shift, Option and Command, or the
// mouse button).
#pragma once

#include "platform/windows/Window.h"

namespace eggs {

// A borderless window over the whole main screen, made current.
WindowPtr OpenEggWindow();
// Removes it; a second window of the same size made and removed at once
// makes every window underneath redraw.
void CloseEggWindow(WindowPtr window);
// Whether a key (or the mouse button) is down.
bool AnyKeyDown();
// Waits until no key is down.
void WaitForKeysUp();
// Ends a show: the menu bar drawn again and every pending event discarded.
void EndShow();

}  // namespace eggs
