// Choosing events of the owner of an attribute and writing their names.
//
// Minimal form until the event windows' own work: nothing is offered, so
// the call answers 0, as a cancel does.
#pragma once

#include "script/model/ZYMxConfigStructure.h"

// 1 when names were written, 0 when cancelled. `msg` containing "list"
// rewrites the whole attribute, else it is the index of the token to write.
short WriteEventName(EntryRef* ref, char* msg);
