// The object procedures of the experiment, group and block windows and their object procedures that the object-kind table reaches.
//
// Minimal form until those windows are built: each call is noted in the
// builder's record of object procedure calls and does nothing else; a
// connect procedure answers 1, a create procedure null.
#pragma once

#include "builder_core/hierarchy/Hierarchy.h"
#include "platform/base/Types.h"
#include "script/read/EntryRefs.h"

void OpenGroupWindow(EntryRef* experiment);
void OpenBlockListWindow(EntryRef* ref, HierRec* hrec, SInt32 type);
void OpenBlockWindow(EntryRef* ref, HierRec* hrec, SInt32 type);
void RenameGroup(EntryRef* ref, char* oldName, char* newName);
short ConnectToGroup(EntryRef* owner, EntryRef* item, char* type);
void DoGroupAttributes(EntryRef* ref, HierRec* hrec);
void ExtChangeBlockName(EntryRef* ref, char* oldName, char* newName);
void DoBlockAttributes(EntryRef* ref, HierRec* hrec);
void RenameExperiment(EntryRef* ref, char* oldName, char* newName);
short ConnectToExperiment(EntryRef* owner, EntryRef* item, char* type);
void DoExperimentAttributes(EntryRef* ref, HierRec* hrec);
void InitSuperBlock(EntryRef* ref);
void RenameSuperBlock(EntryRef* ref, char* oldName, char* newName);
