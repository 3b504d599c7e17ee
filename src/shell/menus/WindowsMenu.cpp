// The Windows menu (least form, see the header).
#include "shell/menus/WindowsMenu.h"

#include <algorithm>

namespace {

std::vector<WindowPtr>& Listed() {
  static std::vector<WindowPtr> windows;
  return windows;
}

}  // namespace

void AddWindowToMenu(WindowPtr wind) {
  if (wind && std::find(Listed().begin(), Listed().end(), wind) == Listed().end()) Listed().push_back(wind);
}

void RemoveWindowFromMenu(WindowPtr wind) { std::erase(Listed(), wind); }

short menusGrayed = 0;
short editEnabled = 0;

void ModalizeMenus(short gray) { menusGrayed = gray ? 1 : 0; }
void SetEditMenuModalEnabled() {}
short EditMenuModalMatches() { return 1; }
void CheckMenusEnabled() {}
void CheckEditMenuEnables(WindowPtr, void*, short) {}
short HandleClearKey(short) { return 0; }

namespace shell_test {

const std::vector<WindowPtr>& WindowsInMenu() { return Listed(); }

}  // namespace shell_test
