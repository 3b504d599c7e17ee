// Preview runs: a practice run of the current experiment through the path
// installed in the hierarchy window.
#pragma once

#include "script/read/EntryRefs.h"

// 1 when there is a current experiment and it contains `ref`.
short ObjectCanBePreviewed(EntryRef* ref);
// A practice run of `count` trials of the current experiment through the
// installed path; the switches say which choices of the path it keeps.
// Refused with a message when more than one table cell is chosen.
void DoRunWithHierarchy(short count, short fixGroup, short fixBlock, short fixTrial, short fixFactors);
