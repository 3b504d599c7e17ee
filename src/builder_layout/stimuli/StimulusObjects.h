// The event and stimulus kinds' object procedures: connecting an object to
// an event as its stimulus, adding and removing an event's stimuli, and
// opening the attributes window of an event or stimulus. The rename
// procedures are declared here, where the object-kind table finds them, and
// defined with the reference walk they run (trial/EventReferences.cpp).
#pragma once

#include "builder_core/hierarchy/Hierarchy.h"
#include "platform/base/Types.h"
#include "platform/windows/Window.h"
#include "script/read/EntryRefs.h"

// Opens the attributes window of an event or stimulus; `hrec` (or null) is
// the window's.
void OpenStimulusAttribs(EntryRef* ref, HierRec* hrec);
// The stimuli list's open procedure: the attributes window in a copy of
// the list's hierarchy `realHrec`.
void DoOpenStimulusAttribs(EntryRef* ref, HierRec* ignore, HierRec* realHrec);
void DoEventNameChanged(EntryRef* ref, char* oldName, char* newName);
// Lists `item` among the stimuli of the event `owner`: 1, or -1 when
// refused (nothing is changed then).
short ConnectToEvent(EntryRef* owner, EntryRef* item, char* type);
void DoStimulusNameChanged(EntryRef* ref, char* oldName, char* newName);
// Nothing connects to a stimulus: -1.
short ConnectToStimulus(EntryRef* owner, EntryRef* item, char* type);
// A new stimulus's initialiser: its type is designer type `type` (1-based).
void InitStimulusType(EntryRef* ref, SInt32 type);
// Adds a new (`create` 1), pasted (-1) or imported (0) stimulus to the
// stimuli attribute `ref` of `event`, as one step of `wind`.
void AddNewStimulus(WindowPtr wind, EntryRef* ref, EntryRef* event, short create, HierRec* hrec);
// Removes the stimulus of the list's selected row from the event, or in a
// factor-table context switches it off in the edited cells and removes it
// once every cell has it off.
void DeleteSelectedStimulus(EntryRef* ref, EntryRef* attrib_in, DialogPtr dial, HierRec* hrec);
