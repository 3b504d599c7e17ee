// Renaming events and stimuli, and keeping every place that names an event
// in step: other events' onsets, event-typed parameters of actions, user
// attributes whose values are event names, and the cells of factor tables.
//
// The rename procedures of the event and stimulus kinds, `DoEventNameChanged`
// and `DoStimulusNameChanged`, are declared where the object-kind table
// finds them (builder_layout/stimuli/StimulusObjects.h) and defined here.
#pragma once

#include "platform/base/Types.h"
#include "script/model/VersionMarkers.h"
#include "script/read/EntryRefs.h"

// Renames the event (`isEvent` 1) or stimulus `aref` from `oldName` to
// `newName`, with its owners' lists and, for an event, every reference in
// the current experiment. 1 when done or nothing to do, 0 when the name is
// refused (reported; the script is untouched).
short ChangeEventOrStimulusName(EntryRef* aref, char* oldName, char* newName, short isEvent);

// Rewrites the references to the event `oldName` in `startRef` and
// everything below it (a pasted trial type, group or block whose events
// took new names).
void UpdateEventnameReferences(EntryRef* startRef, const char* oldName, const char* newName);

// Visitors of the link walk: check `ref` (an object, a factor with its
// levels, or a level passed over because its factor checked it), then walk
// on below it at level `next`.
short CheckForEventReferences(EntryRef* source, EntryRef* ref, short next, char* nextType, VersionMarker** vm);
short FactorCheckForEventReferences(EntryRef* source, EntryRef* ref, short next, char* nextType, VersionMarker** vm);
short SkipCheckLevels(EntryRef* source, EntryRef* ref, short next, char* nextType, VersionMarker** vm);
