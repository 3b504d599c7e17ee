// The condition/action pairs window of an attribute.
//
// Minimal form until the action windows' own work: no window is built, so
// the call answers 0 and the attribute is left as it was.
#pragma once

#include "script/model/ZYMxConfigStructure.h"

// -1 when the window was opened; 0 when one was already open for `ref`
// or it was not built.
short DoActionsDialog(EntryRef* ref, char* msg);
