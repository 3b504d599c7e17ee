// Opening a factor in the window of its kind, and the first field of a
// new file list factor (FileFactorWindow.h), for the builder core.
#pragma once

#include "builder_core/hierarchy/Hierarchy.h"
#include "builder_factors/factor/FileFactorWindow.h"
#include "script/read/EntryRefs.h"

// The file factor window for a file list factor, the factor window for
// every other kind.
void OpenTypedFactor(EntryRef* factor, HierRec* hrec);
