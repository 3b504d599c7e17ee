// The system's Help menu.
#include "platform/menus/HelpMenu.h"

#include "platform/memory/Memory.h"
#include "platform/menus/MenuBar.h"

OSErr HMGetHelpMenu(MenuHandle* helpMenu, SInt16* firstCustomItem) {
  MenuHandle menu = GetMenuHandle(kHMHelpMenuID);
  if (!menu) {
    static const unsigned char kTitle[] = "\x04Help";
    menu = NewMenu(kHMHelpMenuID, kTitle);
    if (!menu) return MemError();
    InsertMenu(menu, 0);
  }
  if (helpMenu) *helpMenu = menu;
  // The system has no items of its own in it here.
  if (firstCustomItem) *firstCustomItem = 1;
  return noErr;
}
