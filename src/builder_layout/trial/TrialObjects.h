// The procedures of both trial-type kinds that the object-kind table
// reaches: open, trash, rename, connect and attributes.
#pragma once

#include "builder_core/hierarchy/Hierarchy.h"
#include "platform/base/Types.h"
#include "script/read/EntryRefs.h"

// Opens (or brings back) the trial type's window; takes `hrec` over.
void DoTrialDialog(EntryRef* trialType, HierRec* hrec);
// Takes the trial type out of `owner`, or out of every owner when null.
void RemoveTrial(EntryRef* ref, EntryRef* owner);
// Renames the trial type in its owners, its events' links and positions and
// its own table cells.
void RenameTrial(EntryRef* ref, char* oldName, char* newName);
void DoTrialAttributes(EntryRef* ref, HierRec* hrec);

// Connects `object` under the trial type `owner`: an event (`type` the event
// word) into its events, a factor added to it; the callee's answer, -1 for
// any other type.
short ConnectToTrial(EntryRef* owner, EntryRef* object, char* type);
