// The builders' default durations: each output device proposes a
// duration for its events. A plain one becomes the event's duration text;
// one that ends on input conditions (its text holds '[') becomes a script
// entry "DefaultDuration" compiled into the event's end action. Those
// entries are cached per device type, so each type parses its default
// once per compiled experiment.
#pragma once

#include "foundations/lists/ListUtils.h"
#include "platform/base/Types.h"
#include "runtime/experiment/CompiledExperiment.h"
#include "script/model/ZYMxConfigStructure.h"

// One cached default: the event type and a counted reference to its entry.
struct DefaultDurationRec {
  SInt32 type;
  EntryRef* ref;
};

extern ZYMList defaultDurations;

// Creates the cache; nothing while it exists.
void InitDefaultDurations();
// Gives every entry reference back, destroys the cache and clears it.
void FreeDefaultDurations();
// 0 when both items are for the same event type.
SInt16 CompareDefaultDurations(const void* one, const void* two);

// Gives `event` its device's default duration: sets its `DurationIndex`,
// and for a condition-based default compiles the end action into
// `actionStartStruct` and answers it; null when there is no end action
// (also when compiling it failed, after the report).
Action* AssignDefaultDuration(EventRec* event, Action* actionStartStruct);
