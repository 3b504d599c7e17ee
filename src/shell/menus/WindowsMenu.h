// The Windows menu's list of open windows: windows that want a line there
// add themselves when they open, rename it when their title changes and
// take it out when they close. Item 15 is a separator while any window is
// listed; listed window i (from 0) is item 16 + i.
#pragma once

#include <vector>

#include "foundations/lists/ListUtils.h"
#include "platform/base/Types.h"
#include "platform/windows/Window.h"

extern ZYMList windowsInMenu;  // of WindowPtr, in the order they came; null until the first

// Lists the window (once) with its title.
void AddWindowToMenu(WindowPtr wind);
// A window that is not listed is ignored.
void RemoveWindowFromMenu(WindowPtr wind);
void ChangeWindowMenuName(WindowPtr wind);
// Brings listed window `item` - 16 to the front; lower items do nothing.
void WindowSelectedFromMenu(SInt16 item);
// Makes the Windows menu's window items match the list (a menu loaded
// after windows were listed).
void SyncWindowItems();

namespace shell_test {
// The windows listed now, first added first.
const std::vector<WindowPtr>& WindowsInMenu();
// Forgets every listed window.
void ResetWindowsMenu();
}  // namespace shell_test
