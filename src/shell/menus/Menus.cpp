// The menu bar and command routing (minimal form, see the header).
#include "shell/menus/Menus.h"

#include "platform/menus/Menu.h"
#include "platform/menus/MenuBar.h"
#include "shell/startup/Options.h"
#include "shell/startup/ShellGlobals.h"

void SetUpMenus() {
  if (HomeResource >= 0) GetOptions(HomeResource, 0);
  for (SInt16 id : {kAppleMenu, kFileMenu, kEditMenu, kRunMenu, kBuilderMenu, kWindowsMenu, kUtilitiesMenu}) {
    if (id == kBuilderMenu && !options.designModeOn) continue;
    if (GetMenuHandle(id)) continue;
    if (MenuHandle menu = GetMenu(id)) InsertMenu(menu, 0);
  }
  DrawMenuBar();
}

SInt32 DoCommand(SInt32 mResult) {
  const auto menu = static_cast<SInt16>(mResult >> 16);
  const auto item = static_cast<SInt16>(mResult & 0xFFFF);
  HiliteMenu(0);
  if (menu == kFileMenu && item == Quit) return 0;
  return 1;
}
