// The stimuli window of an event: the stimuli it presents.
//
// Minimal form until the stimuli window's own work: no window is opened
// and the attribute is left as it was.
#pragma once

#include "script/model/ZYMxConfigStructure.h"

// Opens the stimuli window on the event's stimuli attribute, without a
// hierarchy.
void DoStimuliDialog(EntryRef* attrib);
