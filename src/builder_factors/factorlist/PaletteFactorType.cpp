// The palette's factor kind: menu 406 popped up at the mouse.
#include "builder_factors/factorlist/PaletteFactorType.h"

#include "builder_factors/factorlist/FactorListWindow.h"
#include "platform/events/Events.h"
#include "platform/graphics/port/Port.h"
#include "platform/menus/Menu.h"
#include "platform/menus/MenuBar.h"

// Borrows the factor-kind menu for a single pop-up: it marks the current kind, greys out the file
// kind, tracks the mouse, then takes the menu out again and undoes both changes, so that the kept
// menu is left unmarked for its next use.
short ChangePaletteFactorType(short oldtype) {
  if (!factorTypes) factorTypes = GetMenu(kFactorKindMenuID);
  if (!factorTypes) return 0;
  const short current = TranslateIconType(oldtype);
  const short items = CountMenuItems(factorTypes);
  for (short i = 1; i <= items; i++) CheckItem(factorTypes, i, i == current);
  DisableItem(factorTypes, ft_File);
  InsertMenu(factorTypes, -1);
  Point mouse{};
  GetMouse(&mouse);
  LocalToGlobal(&mouse);
  const SInt32 choice = PopUpMenuSelect(factorTypes, mouse.v, mouse.h, current);
  DeleteMenu(kFactorKindMenuID);
  EnableItem(factorTypes, ft_File);
  for (short i = 1; i <= items; i++) CheckItem(factorTypes, i, false);
  // The low word holds the item number; 0 means that nothing was chosen.
  const short item = static_cast<short>(choice & 0xFFFF);
  return item > 0 ? FigureIconType(item) : 0;
}
