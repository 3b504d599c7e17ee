// The factor-list window of an object and its record: the object whose
// factors are listed and the window's per-set arrays, which the crossing
// writers rewrite "Sets", "Types" and "AccessTypes" from.
//
// Minimal form until the factor-list window is built: opening is noted in
// the builder's record of object procedure calls and does nothing else; the
// record has only the fields the crossing writers read.
#pragma once

#include "builder_core/hierarchy/Hierarchy.h"
#include "foundations/memory/InfiniteString.h"
#include "script/read/EntryRefs.h"

// Opens (or brings to the front) the factor-list window of `ref`; `hrec`
// is the caller's and stays so.
void OpenFactorList(EntryRef* ref, HierRec* hrec);

struct ListWindowData {
  EntryRef* ref = nullptr;   // the object whose factors are listed
  infstr sets = nullptr;     // shorts: factor count of each set
  infstr types = nullptr;    // shorts: crossing-type code of each set
  infstr accesses = nullptr; // shorts: access-type code of each set
  short active = 0;
};
