// The Windows menu (the modeless windows the user can bring to the front)
// and the enabling of the menus, which the event loop keeps up to date.
//
// Minimal form until the menus get their own work: the windows are kept in
// a list in the order they came, and tests read it; no menu is drawn. The
// modal graying is only a flag; the enabling calls change nothing, and the
// Clear and Delete keys are never taken.
#pragma once

#include <vector>

#include "platform/base/Types.h"
#include "platform/windows/Window.h"

// Lists the window (once) and takes it out again.
void AddWindowToMenu(WindowPtr wind);
void RemoveWindowFromMenu(WindowPtr wind);

extern short menusGrayed;  // the menu bar is grayed for a modal dialog
extern short editEnabled;  // the Edit menu's state under the graying

// Grays (1) or restores (0) the menu bar for a modal dialog.
void ModalizeMenus(short gray);
// The Edit menu for the front dialog of a modal pass.
void SetEditMenuModalEnabled();
// Whether the Edit menu's modal state still matches the front dialog.
short EditMenuModalMatches();
// Brings the menus up to date for the current state.
void CheckMenusEnabled();
// The Edit menu for `window` (its record `rec`), `active` or not.
void CheckEditMenuEnables(WindowPtr window, void* rec, short active);
// The Clear (0) or Delete (1) key: nonzero when a menu command took it.
short HandleClearKey(short isDelete);

namespace shell_test {
// The windows listed now, first added first.
const std::vector<WindowPtr>& WindowsInMenu();
}  // namespace shell_test
