// The factor-list window's record: the object whose factors are listed and
// the window's per-set arrays, which the crossing writers rewrite "Sets",
// "Types" and "AccessTypes" from.
//
// Minimal form until the factor-list window is built: only the fields the
// crossing writers read; the window's procedure record, list, hierarchy and
// versions are added with the window.
#pragma once

#include "foundations/memory/InfiniteString.h"
#include "script/read/EntryRefs.h"

struct ListWindowData {
  EntryRef* ref = nullptr;   // the object whose factors are listed
  infstr sets = nullptr;     // shorts: factor count of each set
  infstr types = nullptr;    // shorts: crossing-type code of each set
  infstr accesses = nullptr; // shorts: access-type code of each set
  short active = 0;
};
