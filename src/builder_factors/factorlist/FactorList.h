// An object's list of factors.
//
// Minimal form until the factor-list window is built: adding a factor
// links it under the object's factors attribute and nothing more.
#pragma once

#include "script/read/EntryRefs.h"

// Adds `factor` to the factors of `ref` and connects it; 1.
short AddFactorToObject(EntryRef* ref, EntryRef* factor);
