// Pop-up menus drawn and chosen from inside dialog items. `which` is the
// item, `current` the chosen menu item; a negative `current` dims the
// pop-up.
#pragma once

#include "platform/base/Types.h"
#include "platform/menus/Menu.h"
#include "platform/windows/Window.h"

// The `flag` of ClickPopUpMenu for a menu with submenus.
constexpr short kHierarchicalPopUp = -2;

// Draws the pop-up in the dialog: a grey frame with a shadow, the current
// item's text and the arrow; the item's rectangle is sized to the menu
// first. The port's font, size and face are put back.
void DrawPopUpMenu(DialogPtr dial, MenuHandle menu, short which, short current);
// Sizes the item's rectangle to the menu's widest item; leaves the
// dialog's face at the style of item `current`.
void SetUpPopUpMenu(DialogPtr dial, MenuHandle menu, short which, short current);
// Pops the menu up at the item with `current` under the mouse (the menu
// must be in the menu list) and answers the choice, menu ID in the high
// 16 bits and item in the low 16; 0 when nothing was chosen, the pop-up
// is dimmed or the menu is empty. With `flag` -2 the menu may be
// hierarchical: releasing on an item that opens a submenu chooses that
// item itself.
SInt32 ClickPopUpMenu(DialogPtr dial, MenuHandle menu, short which, short flag, short current);

// The number (from 1) of the first item of `menu` whose text equals the
// length-prefixed `item` without regard to case or accents; 0 when none
// (a pop-up's current item is found by its text).
SInt16 FindInMenu(MenuHandle menu, ConstStr255Param item);
