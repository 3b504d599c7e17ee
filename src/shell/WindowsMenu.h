// The Windows menu: the modeless windows the user can bring to the front.
//
// Least form until the shell's menus: the windows are kept in a list in the
// order they came, and tests read it; no menu is drawn.
#pragma once

#include <vector>

#include "platform/base/Types.h"
#include "platform/windows/Window.h"

// Lists the window (once) and takes it out again.
void AddWindowToMenu(WindowPtr wind);
void RemoveWindowFromMenu(WindowPtr wind);

namespace shell_test {
// The windows listed now, first added first.
const std::vector<WindowPtr>& WindowsInMenu();
}  // namespace shell_test
