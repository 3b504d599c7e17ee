// The object procedures of the event and stimulus editors' object procedures that the object-kind table reaches.
//
// Minimal form until those windows are built: each call is noted in the
// builder's record of object procedure calls and does nothing else; a
// connect procedure answers 1, a create procedure null.
#pragma once

#include "builder_core/hierarchy/Hierarchy.h"
#include "platform/base/Types.h"
#include "script/read/EntryRefs.h"

void OpenStimulusAttribs(EntryRef* ref, HierRec* hrec, SInt32 data);
void DoEventNameChanged(EntryRef* ref, char* oldName, char* newName);
short ConnectToEvent(EntryRef* owner, EntryRef* item, char* type);
void DoStimulusNameChanged(EntryRef* ref, char* oldName, char* newName);
short ConnectToStimulus(EntryRef* owner, EntryRef* item, char* type);
