// The block window (dialog 726): the trial types of one block (or of any
// object holding trial types directly) with their weights, the access
// type, and the run length as a fixed or scalable count or a duration in
// seconds. Everything it shows is read from the script and every change
// goes straight back into it.
#pragma once

#include "builder_core/hierarchy/Hierarchy.h"
#include "foundations/messages/WindowRegistry.h"
#include "platform/base/Types.h"
#include "platform/dialogs/Dialog.h"
#include "platform/lists/List.h"
#include "script/model/VersionMarkers.h"
#include "script/read/EntryRefs.h"
#include "toolkit/dialogs/DialogLists.h"

// The summary of one block; also the cell data of the block-list rows.
struct BlockInfoStruct {
  char name[256];
  short super;     // 1 when the block holds blocks
  short count;
  short scalable;  // 1 scalable, 0 fixed
  short byTable;   // not set here
  SInt32 duration; // seconds, or -1 when the block runs by count
};

struct BlockWindowData {
  WindowProcRec rec;
  EntryRef* ref;  // one share while the window is open
  short icon;     // the object's kind icon
  WindowPtr wind;
  SInt32 nameHasChanged;  // clock seconds of the last uncommitted name edit
  BlockInfoStruct info;
  ListHandle list;
  char active;
  char portEdit;  // row + 1 of the weight edited in place, or 0
  short condAccessOrder;
  VersionMarker* vm;
  SInt32 needsCountUpdate;  // clock seconds of the last uncommitted count edit
  HierRec* hrec;
  char oldName[256];
  ListDialogItemStruct listRec;
};

// Dialog 726's items.
enum : short {
  blk_Name = 2,
  blk_Open = 3,
  blk_ByCount = 5,
  blk_Count = 6,
  blk_Fixed = 7,
  blk_Scalable = 8,
  blk_List = 10,
  blk_Hidden = 11,
  blk_Attributes = 12,
  blk_Duration = 14,
  blk_Access = 15,
  blk_Icon = 16,
  blk_WeightFrame = 17,
  blk_Weight = 18,
  blk_Factors = 19,
  blk_New = 20,
  blk_Preview = 21,
  blk_ByDuration = 22,
  blk_Secs = 24,
  blk_GrayCount = 25,
  blk_GrayDuration = 26,
  blk_GraySecs = 27,
  blk_Criteria = 28,
};

constexpr short kBlockDialogID = 726;
// The weight column and the in-place editor start this far into a row.
constexpr short kWeightColumn = 166;

// The open procedure of the block and super-block kinds; `hrec` is taken
// over. A super-block goes to the block-list window, an object with events
// and no trial types to the trial window.
void OpenBlockWindow(EntryRef* ref, HierRec* hrec, SInt32 type);
short CloseBlockWindow(WindowPtr wind);
void BlockActivate(WindowPtr wind, short active);
short BlockEvent(WindowPtr wind, EventRecord* event);
void BlockEdit(WindowPtr wind, short code, intptr_t data);
void BlockBackground(WindowPtr wind);
// Reads the object again; 0 when it is no longer a valid entry.
short RereadBlockData(WindowPtr wind, short draw);
// The hierarchy window's change procedure.
void DoRereadBlockData(WindowPtr wind, HierRec* hrec);

// Fills `out` from `block`; with `actualBlock` 0 only the defaults.
void ReadBlockInformation(EntryRef* block, BlockInfoStruct* out, short actualBlock, VersionMarker** vm);
// The block's count for a preview run; 1 when it has none.
short TotalBlockTrialCount(EntryRef* block);
// Switches the block between running by count and by duration, keeping
// the last duration in its builder data.
void BlockToggleDurationExistence(EntryRef* block);

void CreateNewBlockTrial(WindowPtr wind, short create);
void DeleteSelectedTrial(WindowPtr wind);
void CopySelectedTrial(WindowPtr wind);
void RearrangeListItems(WindowPtr wind, short which, short where);
void DoSelectedTrial(WindowPtr wind);
void WriteNewWeights(WindowPtr wind);
void CheckForPortEdit(WindowPtr wind, BlockWindowData* data, EventRecord* event, short checkClick);
void EndPortEdit(WindowPtr wind, short acceptInput);
void ChangeBlockName(WindowPtr wind);
void ChangeBlockCount(WindowPtr wind);
void ChangeScalableness(WindowPtr wind, short scalable);
void CheckNeedCountUpdate(WindowPtr wind);
void DoTrialPopUpMenu(WindowPtr wind);

// The record of an open block window, or null.
BlockWindowData* GetBlockWindowData(WindowPtr wind);
