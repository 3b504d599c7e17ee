// Status menu pairs: the first pop-up says how a builder value is given
// (menu 404), the second, for the kinds that have one, where it comes from
// (242 vary by, 243 external). Owns the three menus, loaded once and kept
// for the life of the program, and the mapping between status codes and
// their items. A caller may put k items of its own ahead of the status
// items (the offset); status s then travels as k + s.
#pragma once

#include "platform/base/Types.h"
#include "platform/dialogs/Dialog.h"
#include "platform/menus/Menu.h"

enum : short { kStatusMenuID = 404, kVaryByMenuID = 242, kExternalMenuID = 243 };

enum : short { sm_assigned = 1, sm_default, sm_varyby, sm_external, sm_various, sm_other };
enum : short { vary_factor = 1, vary_group, vary_block, vary_condition, vary_runmode };
enum : short { ext_linked = 1, ext_access, ext_current };

extern MenuHandle statusMenu;
extern MenuHandle varyByMenu;
extern MenuHandle externalMenu;

// Loads menu 404 when it is not yet; the windows showing pairs call it at
// open. False when the resource is missing.
bool LoadStatusMenu();
// Appends "(-" and the status items from item 2 (useDef set) or 3 on; with
// useDef a menu of k items gets the offset k.
void AppendAttributeStuffToMenu(MenuHandle menu, short useDef);
// Appends item `pos` of `src` with its text, mark, style and key, so a
// hierarchical item opens the same submenu.
void CopyMenuItemTo(MenuHandle src, short pos, MenuHandle dest);
// The first item (offset added), the second item and menu (null: none).
// A value at or below the offset is the caller's own item.
void StatusToMenuNumbers(short status, short offset, short* one, short* two, MenuHandle* twomenu);
short MenuNumbersToStatus(short one, short offset, short two);

void SpecialDrawStatusMenuPair(DialogPtr dial, MenuHandle sMenu, short offset, short oneitem, short twoitem,
                               short status);
void DrawStatusMenuPair(DialogPtr dial, short oneitem, short twoitem, short status);
// Tracks a click in the first or second pop-up: the new value (the pair is
// redrawn), the old one when the choice changes nothing, 0 when nothing
// was chosen. `sMenu` must carry the ID 404.
short SpecialClickStatusPair(DialogPtr dial, MenuHandle sMenu, short offset, short oneitem, short twoitem,
                             short clickInFirst, short status);
short ClickStatusPair(DialogPtr dial, short oneitem, short twoitem, short clickInFirst, short status);
