// The builder's attributes windows: the general window of an experiment,
// group, block, trial type, table template or level.
#pragma once

#include "builder_core/entry/ObjectKinds.h"
#include "builder_core/hierarchy/Hierarchy.h"
#include "platform/graphics/port/Port.h"
#include "script/read/EntryRefs.h"

// Opens (or brings to the front) the attributes window of `ref`: the
// object's `icon`, its rename procedure or null, Add and Delete allowed
// when `canAddAttribs` is nonzero (negative also adds to all), the user
// attribute list `attribList`, the set list `setList` and the hierarchy
// `hrec` (taken over). The existing window, or null after opening one.
WindowPtr OpenGeneralAttribsWindow(EntryRef* ref, short icon, ObjChangeNameProc nameProc, short canAddAttribs,
                                   EntryRef* attribList, const char* setList, HierRec* hrec);
