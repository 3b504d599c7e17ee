// The windows that must stay in front of the experiment window during a
// run (monitors, the instruction document, the positions editor).
#pragma once

#include "foundations/lists/ListUtils.h"
#include "platform/windows/Window.h"

extern ZYMList RunTimeWindowList;

void AddRunTimeWindow(WindowPtr w);
// Removes the first entry for `w`; an unlisted window changes nothing.
void RemoveRunTimeWindow(WindowPtr w);
// The listed window furthest back in the window stack, or (WindowPtr)-1
// when there is none, so that a new window behind it goes in front of all.
WindowPtr RearmostRunTimeWindow();

namespace screen_test {
void ForgetRunTimeWindows();
}  // namespace screen_test
