// The set information window of a factor table (dialog 748, window code
// 'tsin'): one set's name, crossing type, access type and base cell weight,
// each written into the table's per-set lists as it changes, names and
// weights after a typing pause. One window per table at a time. Connecting
// a factor to a table template is in TableConnect.h, included here for its
// callers.
#pragma once

#include "builder_factors/grid/TableConnect.h"
#include "foundations/messages/WindowRegistry.h"
#include "platform/dialogs/Dialog.h"
#include "platform/events/Events.h"
#include "script/model/VersionMarkers.h"
#include "script/read/EntryRefs.h"

constexpr short kSetInfoDialogID = 748;
constexpr SInt32 kSetInfoWindowCode = 'tsin';
constexpr short kSetInfoWindowIcon = 188;
// The position memory's attribute is the set's name followed by this.
constexpr const char* kSetInfoDisplayData = "SetInfoDisdlayData";

// Items of dialog 748.
enum : short {
  tsi_Stuff = 3,   // draws the pop-ups and the icon
  tsi_Name = 4,
  tsi_Access = 7,
  tsi_Crossing = 8,
  tsi_Weight = 10,
};

struct SetInfoData {
  WindowProcRec rec;
  EntryRef* ref;        // the template's "FactorTable"; one share
  char setName[256];    // the set is found again by it
  short setPos;
  short crossingType;
  short accessType;
  short cellWeight;
  SInt32 iconID;        // the small icon "TableSet", 0 when absent
  VersionMarker* vm;
  UInt32 nameEdit;      // seconds of the last typing, 0 when none is pending
  UInt32 weightEdit;
};

// The window's record, or null for any other window.
SetInfoData* GetSetInfoData(WindowPtr wind);

// Opens (or brings forward) the set information window of the table `ref`
// for the set `setName`; a set that cannot be found beeps.
void OpenSetInfoDialog(EntryRef* ref, char* setName);

short SetInfoEvent(WindowPtr wind, EventRecord* event);
void SetInfoEdit(WindowPtr wind, short code, intptr_t data);
void ActivateSetInfo(WindowPtr wind, short active);
void SetInfoBackground(WindowPtr wind);
short CloseSetInfoDialog(WindowPtr wind);

// Reads the set again by name; 0 when it is gone (the window then closes
// when `canDie`).
short ReadSetInformation(WindowPtr dial, short canDie);
void SetSetInfoWindName(DialogPtr dial, short first);
void DrawSetInfoStuff(DialogPtr dial, int16_t which);
void DoCrossingMenu(WindowPtr wind);
void DoAccessMenu(WindowPtr wind);
// Commits pending typing when forced, after the pause, or when `hit` is
// another item than the field typed in.
void CheckInfoEditting(WindowPtr wind, short hit, short force);
