// The object procedures of the trial-type window and its object procedures that the object-kind table reaches.
//
// Minimal form until those windows are built: each call is noted in the
// builder's record of object procedure calls and does nothing else.
#pragma once

#include "builder_core/hierarchy/Hierarchy.h"
#include "platform/base/Types.h"
#include "script/read/EntryRefs.h"

void DoTrialDialog(EntryRef* trialType, HierRec* hrec);
void RemoveTrial(EntryRef* ref, EntryRef* owner);
void RenameTrial(EntryRef* ref, char* oldName, char* newName);
void DoTrialAttributes(EntryRef* ref, HierRec* hrec);

// Connects `object` under the trial type `owner`: an event (`type` the event
// word) into its events, a factor added to it; 1 when linked, -1 for any
// other type.
short ConnectToTrial(EntryRef* owner, EntryRef* object, char* type);
