// Linking builder objects, and the desk and the trash.
#pragma once

#include "script/read/EntryRefs.h"

// Takes the object off the desk: its name leaves "Desk" and its "OnDesk"
// flag becomes false.
void RemoveFromDesk(EntryRef* ref);
