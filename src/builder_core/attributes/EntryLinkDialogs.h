// The builder's entry-name editor: choosing an entry and writing its name.
//
// Minimal form until the attributes window's own work: nothing is asked,
// so the call answers 0, as a cancel does, and writes nothing.
#pragma once

#include "script/model/ZYMxConfigStructure.h"

// Asks for an entry name, starting from token 0, and writes it as token
// 0 of `ref`: 1, or 0 when cancelled.
short GetAndWriteEntryName(EntryRef* ref);
