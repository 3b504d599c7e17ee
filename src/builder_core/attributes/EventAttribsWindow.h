// The attributes window of an event or a stimulus.
#pragma once

#include "builder_core/entry/ObjectKinds.h"
#include "builder_core/hierarchy/Hierarchy.h"
#include "platform/windows/Window.h"

// Opens the attributes window of the event or stimulus `ref` of designer
// type `type` (1-based), with its rename procedure, the set-list title and
// the hierarchy (taken over). The existing window, or null.
WindowPtr OpenEventAttribsWindow(EntryRef* ref, short type, short isStim, ObjChangeNameProc nameProc,
                                 const char* setList, HierRec* hrec);
