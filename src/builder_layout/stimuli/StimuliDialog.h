// The stimuli editor of an event, opened from an attribute's value, and
// which stimulus types an event accepts.
//
// Minimal form until the stimuli editor is built: nothing opens, and the
// call is noted in builder_test::ObjectProcCalls(); every type is accepted.
#pragma once

#include "builder_core/hierarchy/Hierarchy.h"
#include "platform/menus/Menu.h"
#include "script/read/EntryRefs.h"

// Opens the stimuli editor of the event owning `attrib`, in `hrec` (or
// none); the hierarchy is the editor's to toss.
void DoStimuliDialogWithHier(EntryRef* attrib, HierRec* hrec);
// Disables in the event-type menu `menu` the types that may not be
// sub-stimuli of `event`: the first item left enabled, 0 when none.
short GrayOutNotSubstim(EntryRef* event, MenuHandle menu);
