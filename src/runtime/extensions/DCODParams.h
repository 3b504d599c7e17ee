// The call block of an attribute editor: what the shell's dialog runner
// (DialogRunner.h) hands a module with 'DCOD' (or a saved message code)
// and reads back. Its own header, so editors and the kernel's standard
// dialog set take the block without the runner. The caller owns it; an
// editor that forwards the call passes the same block on.
#pragma once

#include "platform/base/Types.h"
#include "script/model/ZYMxConfigStructure.h"

struct DCODParams {
  char* title;         // at most 255 characters: the editor window's title
  EntryRef* entry;     // the entry or attribute to edit
  // 0 on the call; the editor leaves a positive value when accepted, 0 when
  // cancelled, -1 when its modeless window stays open (-2: open, hidden).
  SInt16 returnValue;
};
