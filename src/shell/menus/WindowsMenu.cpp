// The Windows menu's window list (see the header).
#include "shell/menus/WindowsMenu.h"

#include "platform/menus/MenuBar.h"
#include "shell/menus/Menus.h"

// Keeps an ordered list of window pointers and mirrors it as items at the end of the Windows menu.
// List index and menu position go together: adding appends to both, removing deletes the same
// place from both, and a selected item number is turned back into an index. The list is kept even
// while the menu is not loaded, and SyncWindowItems rebuilds the items from it later.
ZYMList windowsInMenu = nullptr;

namespace {

SInt16 IndexOf(WindowPtr wind) {
  if (!windowsInMenu) return -1;
  for (SInt16 i = 0; i < windowsInMenu->count; ++i)
    if (*static_cast<WindowPtr*>(GetFromList(windowsInMenu, i)) == wind) return i;
  return -1;
}

void AppendTitle(MenuHandle menu, WindowPtr wind) {
  Str255 title;
  GetWTitle(wind, title);
  if (!title[0]) {
    title[0] = 1;
    title[1] = ' ';
  }
  AppendMenuItemText(menu, title);
}

void AppendSeparator(MenuHandle menu) {
  AppendMenu(menu, reinterpret_cast<ConstStr255Param>("\x02(-"));
  DisableMenuItem(menu, CountMenuItems(menu));
}

}  // namespace

void AddWindowToMenu(WindowPtr wind) {
  if (!wind || IndexOf(wind) >= 0) return;
  if (!windowsInMenu) windowsInMenu = InitZYMList(sizeof(WindowPtr), structure, 1);
  // The window is listed before the menu is looked up, so without a loaded menu it is still there
  // for SyncWindowItems to show.
  if (!windowsInMenu || AddToZYMList(windowsInMenu, &wind, 0) < 0) return;
  MenuHandle menu = GetMenuHandle(kWindowsMenu);
  if (!menu) return;
  if (windowsInMenu->count == 1) AppendSeparator(menu);
  AppendTitle(menu, wind);
}

void RemoveWindowFromMenu(WindowPtr wind) {
  const SInt16 index = IndexOf(wind);
  if (index < 0) return;
  RemoveListItem(windowsInMenu, index);
  MenuHandle menu = GetMenuHandle(kWindowsMenu);
  if (!menu) return;
  // With three windows listed, removing index 1 deletes item 17; the third window then moves from
  // item 18 to 17, just as its index goes from 2 to 1.
  DeleteMenuItem(menu, static_cast<SInt16>(kFirstListedWindow + index));
  if (windowsInMenu->count == 0) DeleteMenuItem(menu, kWindowSeparator);
}

void ChangeWindowMenuName(WindowPtr wind) {
  const SInt16 index = IndexOf(wind);
  MenuHandle menu = GetMenuHandle(kWindowsMenu);
  if (index < 0 || !menu) return;
  Str255 title;
  GetWTitle(wind, title);
  SetMenuItemText(menu, static_cast<SInt16>(kFirstListedWindow + index), title);
}

void WindowSelectedFromMenu(SInt16 item) {
  if (item < kFirstListedWindow || !windowsInMenu) return;
  const SInt16 index = static_cast<SInt16>(item - kFirstListedWindow);
  if (index >= windowsInMenu->count) return;
  SelectWindow(*static_cast<WindowPtr*>(GetFromList(windowsInMenu, index)));
}

void SyncWindowItems() {
  MenuHandle menu = GetMenuHandle(kWindowsMenu);
  if (!menu) return;
  while (CountMenuItems(menu) >= kWindowSeparator) DeleteMenuItem(menu, CountMenuItems(menu));
  if (!windowsInMenu || windowsInMenu->count == 0) return;
  AppendSeparator(menu);
  for (SInt16 i = 0; i < windowsInMenu->count; ++i)
    AppendTitle(menu, *static_cast<WindowPtr*>(GetFromList(windowsInMenu, i)));
}

namespace shell_test {

const std::vector<WindowPtr>& WindowsInMenu() {
  // One shared vector, refilled by each call: a reference kept from an earlier call shows the
  // newer contents.
  static std::vector<WindowPtr> copy;
  copy.clear();
  for (SInt16 i = 0; windowsInMenu && i < windowsInMenu->count; ++i)
    copy.push_back(*static_cast<WindowPtr*>(GetFromList(windowsInMenu, i)));
  return copy;
}

void ResetWindowsMenu() {
  if (windowsInMenu) KillList(windowsInMenu);
  windowsInMenu = nullptr;
}

}  // namespace shell_test
