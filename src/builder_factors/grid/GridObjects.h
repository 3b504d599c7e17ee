// The table-template kind's procedures that the object-kind table reaches:
// a new template gets an empty factor table; opening shows the grid window
// (GridWindow.cpp).
#pragma once

#include "builder_core/hierarchy/Hierarchy.h"
#include "platform/base/Types.h"
#include "script/read/EntryRefs.h"

void InitGridTrial(EntryRef* ref);
void OpenGridDialog(EntryRef* ref, HierRec* hrec);
