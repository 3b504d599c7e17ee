// The object procedures of the factor and level windows' object procedures that the object-kind table reaches.
//
// The factor windows' open procedures are theirs (FactorWindow.h,
// FileFactorWindow.h). Minimal form of the rest until the naming and
// factor-list work is built: each call is noted in the
// builder's record of object procedure calls and does nothing else; a
// connect procedure answers 1, a create procedure null.
#pragma once

#include "builder_core/hierarchy/Hierarchy.h"
#include "builder_factors/factor/FactorWindow.h"
#include "builder_factors/factor/FileFactorWindow.h"
#include "platform/base/Types.h"
#include "script/read/EntryRefs.h"

EntryRef* CreateFactorObject(short kind);
void RemoveFactor(EntryRef* ref, EntryRef* owner);
void RenameFactor(EntryRef* ref, char* oldName, char* newName);
short ConnectToFactor(EntryRef* owner, EntryRef* item, char* type);
void OpenLevelAttribs(EntryRef* ref, HierRec* hrec, SInt32 data);
void ChangeLevelName(EntryRef* ref, char* oldName, char* newName);
short ConnectToLevel(EntryRef* owner, EntryRef* item, char* type);
