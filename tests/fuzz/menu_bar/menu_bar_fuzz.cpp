// 'MBAR' resources with the 'MENU' resources they name, in a resource file
// taken from the input: every menu bar read, made current and drawn.
#include <algorithm>
#include <vector>

#include "platform/memory/Memory.h"
#include "platform/menus/Menu.h"
#include "platform/menus/MenuBar.h"
#include "platform/resources/Resources.h"
#include "support/FuzzSupport.h"

namespace {

// The menu IDs the file's 'MENU' resources give their menus (a menu's own
// ID need not be its resource's).
std::vector<SInt16> MenuIDs(const fuzz::OpenedResources& file) {
  std::vector<SInt16> ids;
  for (SInt16 res : file.IDs('MENU')) {
    Handle h = Get1Resource('MENU', res);
    if (h && *h && GetHandleSize(h) >= 2) ids.push_back(static_cast<SInt16>((UInt8((*h)[0]) << 8) | UInt8((*h)[1])));
  }
  return ids;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::UseDesktop();
  fuzz::OpenedResources file(data, size);
  if (!file.IsOpen()) return 0;
  const std::vector<SInt16> menuIDs = MenuIDs(file);
  int seen = 0;
  for (SInt16 id : file.IDs('MBAR')) {
    if (++seen > 8) break;
    Handle list = GetNewMBar(id);
    if (!list) continue;
    SetMenuBar(list);
    DrawMenuBar();
    (void)MenuKey('N');
    // The menus read belong to the caller: take each out of the bar and
    // dispose of it once.
    std::vector<MenuHandle> menus;
    for (SInt16 mid : menuIDs)
      while (MenuHandle m = GetMenuHandle(mid)) {
        DeleteMenu(mid);
        if (std::find(menus.begin(), menus.end(), m) == menus.end()) menus.push_back(m);
      }
    ClearMenuBar();
    for (MenuHandle m : menus) DisposeMenu(m);
    DisposeMenuBar(list);
  }
  return 0;
}
