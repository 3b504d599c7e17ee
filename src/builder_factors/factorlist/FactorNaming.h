// Factors and levels by name: renaming a factor or a level together with
// every list, table column and partition that names it, linking levels to
// factors and factors to levels, a level's attributes window, and the
// attributes that make a new factor a list factor or a single list factor.
// These are the factor and level kinds' procedures of `objProcRecs`.
#pragma once

#include "builder_core/hierarchy/Hierarchy.h"
#include "platform/base/Types.h"
#include "platform/dialogs/Dialog.h"
#include "script/read/EntryRefs.h"

void RenameFactor(EntryRef* ref, char* oldName, char* newName);
// In every entry `ref_ref` lists, the external column `oldName` of its
// table `attribName` and its name in that column's Latin partitions take
// `newName`; `data` is not used.
void QualifiedMatchAndChangeInEntries(EntryRef* ref_ref, const char* attribName, const char* oldName,
                                      const char* newName, short data);
// Commits the name typed in `item` of `dialog` for factor `ref`: 1 when the
// factor took it (then `oldName`, 256 bytes, holds the new name), else 0
// with the field left as typed. `buffer` (256 bytes) gets the typed name.
short GeneralChangeFactorName(DialogPtr dialog, char* buffer, char* oldName, short item, EntryRef* ref);
// 1 when the level took the new name, 0 when the name was refused.
short ChangeLevelName(EntryRef* ref, char* oldName, char* newName);
// The level kind's rename procedure: ChangeLevelName without its answer.
void ChangeLevelNameProc(EntryRef* ref, char* oldName, char* newName);
// The attributes window of a level, with the fields its factor defines;
// `hrec` and `data` are not used.
void OpenLevelAttribs(EntryRef* level, HierRec* hrec, SInt32 data);
// -1 when `type` cannot be linked under the factor or level, else what
// StandardConnectObject answers.
short ConnectToFactor(EntryRef* ref, EntryRef* connect, char* type);
short ConnectToLevel(EntryRef* ref, EntryRef* connect, char* type);
void InitListFactor(EntryRef* ref);
// 1, or 0 when the user cancelled the field's type dialog.
short InitSingleListFactor(EntryRef* ref, short linkThis, short extra_flags);
short InitSingListFactor(EntryRef* ref);
