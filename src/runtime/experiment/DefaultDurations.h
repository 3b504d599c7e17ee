// The builders' cache of condition-based default durations: per output
// device type, the script entry "DefaultDuration" made from the device's
// default duration text, so each type parses it once per compiled
// experiment.
//
// Minimal form until the builders' action services land: the cache is
// created, compared and freed; filling it (`AssignDefaultDuration`) comes
// with that work.
#pragma once

#include "foundations/lists/ListUtils.h"
#include "platform/base/Types.h"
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
