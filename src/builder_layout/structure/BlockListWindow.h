// The block-list window (dialog 723): the blocks of a group, a super-block
// or an experiment without groups, in order with each block's count, the
// owner's access type, count (fixed or scalable) and scale. Everything is
// read from the script and every change goes straight back into it.
#pragma once

#include "builder_core/hierarchy/Hierarchy.h"
#include "foundations/lists/ListUtils.h"
#include "foundations/messages/WindowRegistry.h"
#include "platform/base/Types.h"
#include "platform/dialogs/Dialog.h"
#include "platform/lists/List.h"
#include "script/model/VersionMarkers.h"
#include "script/read/EntryRefs.h"
#include "toolkit/dialogs/DialogLists.h"

struct BlockListRecord {
  WindowProcRec procs;
  EntryRef* ref;          // one share while open
  EntryRef* nonBlockRef;  // the owner as its own single row (one share), or null
  short type;             // 129 experiment, 180 group, else super-block
  short cycles;
  short scale;
  short fixedCycles;
  ZYMList blocks;  // EntryRef*, one share each; null without blocks
  short blockAccessType;
  short active;
  UInt32 nameChanged, cyclesChanged, scaleChanged;  // clock seconds; 0 none pending
  VersionMarker* vm;
  ListHandle expListH;
  ListDialogItemStruct expListRec;
  char oldName[256];
};

// Dialog 723's items.
enum : short {
  bl_Name = 3,
  bl_List = 4,
  bl_AccessLabel = 5,
  bl_Access = 6,
  bl_Open = 10,
  bl_Icon = 12,
  bl_Attributes = 15,
  bl_Count = 17,
  bl_Fixed = 18,
  bl_Scalable = 19,
  bl_Scale = 21,
  bl_New = 22,
  bl_Factors = 23,
  bl_Criteria = 24,
};

constexpr short kBlockListDialogID = 723;

// Opens the owner's window (or brings it to the front); an owner without
// a blocks attribute opens the block window, which takes `hrec`.
void OpenBlockListWindow(EntryRef* ref, HierRec* hrec, SInt32 type);
short CloseBlockListWindow(WindowPtr wind);
void ActivateBlockWindow(WindowPtr wind, short active);
short BlockListEvent(WindowPtr wind, EventRecord* event);
void BlockListEdit(WindowPtr wind, short code, intptr_t data);
void BlockListBackground(DialogPtr dial);
// Reads the owner again: `newCellSelect` -2 keeps the selection, -1
// clears it, a row number selects that row. 0 when the window closed.
short RereadRelevantData(DialogPtr dial, short draw, short newCellSelect);

void AddBlockToBlockList(WindowPtr wind, EntryRef* ref, short create, short super);
void RemoveSelectedBlocks(EntryRef* ref, ListHandle list);
void CopySelectedBlocks(EntryRef* ref, ListHandle list);
void RearrangeBlockOrder(DialogPtr dial, short which, short where);
void OpenSelectedBlockWindow(DialogPtr dial);
void ChangeBlockListName(DialogPtr dial);
void ChangeBlockListCycles(DialogPtr dial);
void ChangeBlockListScale(DialogPtr dial);
void ChangeBlScalableness(DialogPtr dial);
void MakeBlockListString(short position, EntryRef* block, short actualBlock, ListHandle list, VersionMarker** vm);
void FreeExpBlocks(ZYMList blocks);

// The record of an open block-list window, or null.
BlockListRecord* GetBlockListRecord(WindowPtr wind);
