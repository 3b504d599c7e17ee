// The system's Help menu: a menu of the system at the bar's end to which a
// program appends its own help items. Menus inserted at the end of the bar
// later still go before it.
#pragma once

#include "platform/base/Types.h"
#include "platform/menus/Menu.h"

enum : SInt16 { kHMHelpMenuID = -16490 };

// The Help menu, put at the bar's end when it is not in the bar yet; the
// number of the first item a program may add goes to `firstCustomItem`
// (either may be null); the system puts no items of its own there.
OSErr HMGetHelpMenu(MenuHandle* helpMenu, SInt16* firstCustomItem);
