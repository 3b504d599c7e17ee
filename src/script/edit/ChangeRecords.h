// Undo records: a closed change record can be undone (with or without a
// redo record of the inverse changes), handed to the enclosing record, or
// discarded. The records themselves and their recording are reading's
// (script/read/ChangeRecording.h), since reading records changes too.
//
// Files: UndoRecords.cpp (undoing, simplifying, forgetting).
#pragma once

#include "foundations/memory/InfiniteString.h"
#include "platform/base/Types.h"
#include "script/read/ChangeRecording.h"

void UndoChanges(ChangesRecord changes);
ChangesRecord UndoChangesWithRedo(ChangesRecord changes);
void ForgetChanges(ChangesRecord changes);
void DisposeChanges(ChangesRecord changes);
// The entry name at the start of a definition text into `inf`: 1 when
// found, 0 otherwise (`inf` then unchanged).
SInt16 GetEntryNameFromString(infstr inf, char* string);
