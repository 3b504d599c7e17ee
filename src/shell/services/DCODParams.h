// The call block of an attribute editor: what the shell's dialog runner
// hands a module with 'DCOD' (or a saved message code) and reads back.
//
// Minimal form until the dialog runner's own work: the block alone, as the
// editors read it.
#pragma once

#include "platform/base/Types.h"
#include "script/model/ZYMxConfigStructure.h"

struct DCODParams {
  char* title;         // at most 255 characters: the editor window's title
  EntryRef* entry;     // the entry or attribute to edit
  SInt16 returnValue;  // 0 on the call; the editor leaves 1 accepted, 0 cancelled, -1 stays open
};
