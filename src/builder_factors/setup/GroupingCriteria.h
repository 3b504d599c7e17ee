// The grouping-criteria window of a group.
//
// Minimal form until that window is built: opening is noted in the
// builder's record of object procedure calls and does nothing else.
#pragma once

#include "script/read/EntryRefs.h"

// Opens (or brings to the front) the grouping-criteria window of `group`.
void DoCriteriaDialog(EntryRef* group);
