// The factor windows' open procedures that the object-kind table reaches.
//
// Minimal form until those windows are built: each call is noted in the
// builder's record of object procedure calls and does nothing else.
#pragma once

#include "builder_core/hierarchy/Hierarchy.h"
#include "platform/base/Types.h"
#include "script/read/EntryRefs.h"

void OpenFactor(EntryRef* ref, HierRec* hrec, SInt32 data);
void OpenFileFactor(EntryRef* ref, HierRec* hrec, SInt32 data);
