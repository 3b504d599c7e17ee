// The set-information window of a factor table and connecting a factor to
// a table template.
//
// Minimal form until the set-information work: no factor can be connected
// to a table template yet.
#pragma once

#include "script/read/EntryRefs.h"

// Connects `factor` to the table template `table` through the set
// dialog; 1 connected, 0 cancelled, -1 not connectable.
short ConnectFactorToTable(EntryRef* table, EntryRef* factor);
