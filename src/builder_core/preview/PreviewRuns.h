// Preview runs: a practice run of the current experiment through the path
// installed in the hierarchy window.
#pragma once

#include "script/read/EntryRefs.h"

// 1 when there is a current experiment and it contains `ref`.
short ObjectCanBePreviewed(EntryRef* ref);
// A preview run of `count` trials through the installed path. Minimal
// form until the preview run is built: nothing runs.
void DoRunWithHierarchy(short count, short fixGroup, short fixBlock, short fixTrial, short fixFactors);
