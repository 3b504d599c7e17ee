// References between events of a trial: renaming an event rewrites the
// places that name it.
//
// Least form until the trial-type window's work: only onsets are
// rewritten; the other event references come with that work.
#pragma once

struct EntryRef;

// In every event below `startRef` (itself, its groups, blocks, trial types
// and events), onsets anchored at `oldName` are anchored at `newName`.
void UpdateEventnameReferences(EntryRef* startRef, const char* oldName, const char* newName);
