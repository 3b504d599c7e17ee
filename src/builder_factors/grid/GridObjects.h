// The object procedures of the factor-table grid's object procedures that the object-kind table reaches.
//
// Minimal form until those windows are built: each call is noted in the
// builder's record of object procedure calls and does nothing else.
#pragma once

#include "builder_core/hierarchy/Hierarchy.h"
#include "platform/base/Types.h"
#include "script/read/EntryRefs.h"

void InitGridTrial(EntryRef* ref);
void OpenGridDialog(EntryRef* trialType, HierRec* hrec);
