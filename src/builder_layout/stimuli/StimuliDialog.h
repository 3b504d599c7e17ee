// The stimuli editor of an event, opened from an attribute's value.
//
// Minimal form until the stimuli editor is built: nothing opens, and the
// call is noted in builder_test::ObjectProcCalls().
#pragma once

#include "builder_core/hierarchy/Hierarchy.h"
#include "script/read/EntryRefs.h"

// Opens the stimuli editor of the event owning `attrib`, in `hrec` (or
// none); the hierarchy is the editor's to toss.
void DoStimuliDialogWithHier(EntryRef* attrib, HierRec* hrec);
