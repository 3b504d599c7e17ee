// The event duration and condition window.
//
// Minimal form until the event windows' own work: no window is built, so
// the call answers 0, as a refusal does.
#pragma once

#include "script/model/ZYMxConfigStructure.h"

// -1 when the window was opened, 1 when one was already open, 0 refused.
short DoDurationDialog(EntryRef* evtRef, char* msg);
