// The object procedures of the experiment, the group, the block and the
// super-block that the object-kind table reaches: renaming with every link
// and back-link kept consistent, connecting an object where it fits in the
// experiment tree (moving a level down when a new level is inserted), the
// attributes windows, and making a block a super-block.
//
// Every edit goes straight into the script; the caller brackets it as an
// undo step where it wants one.
#pragma once

#include "builder_core/hierarchy/Hierarchy.h"
#include "platform/base/Types.h"
#include "script/read/EntryRefs.h"

// Renames, each called with the object still under its old name.
void RenameExperiment(EntryRef* ref, char* oldName, char* newName);
void RenameGroup(EntryRef* ref, char* oldName, char* newName);
void RenameSuperBlock(EntryRef* ref, char* oldName, char* newName);
void ExtChangeBlockName(EntryRef* ref, char* oldName, char* newName);
// The back-links of what `object` holds below the block level.
void DoChangeBlockNameStuff(EntryRef* object, char* oldName, char* newName);

// Connects `item` (of kind word `type`) under `owner`: 1 linked, -1 when
// this owner cannot take it (nothing changed), else the value of the step
// that stopped.
short ConnectToExperiment(EntryRef* owner, EntryRef* item, char* type);
short ConnectToGroup(EntryRef* owner, EntryRef* item, char* type);
short ConnectToBlock(EntryRef* owner, EntryRef* item, char* type);
// The level-insertion steps: the owner's trial types, or its events, move
// down into `object` before it is linked.
short CheckSuperBlockInsertion(EntryRef* owner, EntryRef* object);
short CheckBlockInsertion(EntryRef* owner, EntryRef* object);
// 1 when the owner's attribute `name` has tokens; an empty one is deleted
// and 0 returned, as it is when there is none.
short UsingAttrib(EntryRef* owner, char* name);

// The attributes windows with the kind's attribute list.
void DoExperimentAttributes(EntryRef* ref, HierRec* hrec);
void DoGroupAttributes(EntryRef* ref, HierRec* hrec);
void DoBlockAttributes(EntryRef* ref, HierRec* hrec);

// An empty blocks attribute makes a block a super-block.
void InitSuperBlock(EntryRef* ref);
