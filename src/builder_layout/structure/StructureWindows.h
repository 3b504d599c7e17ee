// The experiment and group (block-list) windows as the object-kind
// table opens them.
//
// Minimal form until those windows are built: each open is noted in the
// builder's record of object procedure calls and does nothing else.
#pragma once

#include "builder_core/hierarchy/Hierarchy.h"
#include "platform/base/Types.h"
#include "script/read/EntryRefs.h"

void OpenGroupWindow(EntryRef* experiment);
void OpenBlockListWindow(EntryRef* ref, HierRec* hrec, SInt32 type);

