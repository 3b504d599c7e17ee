// The experiment window (the groups of an experiment) as the object-kind
// table opens it.
//
// Minimal form until that window is built: opening is noted in the
// builder's record of object procedure calls and does nothing else.
#pragma once

#include "builder_core/hierarchy/Hierarchy.h"
#include "platform/base/Types.h"
#include "script/read/EntryRefs.h"

void OpenGroupWindow(EntryRef* experiment);


