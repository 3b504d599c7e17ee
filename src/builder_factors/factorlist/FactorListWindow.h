// The factor-list window of an object.
//
// Minimal form until the factor-list window is built: opening is noted in
// the builder's record of object procedure calls and does nothing else.
#pragma once

#include "builder_core/hierarchy/Hierarchy.h"
#include "script/read/EntryRefs.h"

// Opens (or brings to the front) the factor-list window of `ref`; `hrec`
// is the caller's and stays so.
void OpenFactorList(EntryRef* ref, HierRec* hrec);
