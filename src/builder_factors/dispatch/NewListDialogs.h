// The list-of-items editor ('ITMS': the items of one attribute of an entry,
// the first becoming the entry's "Default") and the number-type editor
// ('DNTD': the entry's "Type" and optional "VRange").
#pragma once

#include "platform/base/Types.h"
#include "platform/dialogs/Dialog.h"
#include "platform/lists/List.h"
#include "script/model/VersionMarkers.h"
#include "script/model/ZYMxConfigStructure.h"
#include "toolkit/dialogs/DialogLists.h"

// The list dialog's state.
struct NewListWindow {
  EntryRef* ref;  // the entry
  VersionMarker* vm;
  void* actions;
  DialogPtr dial;
  ListHandle list;
  ListDialogItemStruct listRec;
  EntryRef* itemRef;  // the edited list attribute
};

// The number-type dialog's state.
struct NumTypeWindow {
  EntryRef* ref;  // the entry
  VersionMarker* vm;
  void* actions;
  DialogPtr dial;
  short numType;  // the chosen button: 4 integer, 5 rational, 6 real number
  Boolean range;  // the range box
  char lowRange[256];
  char highRange[256];
};

// 1 accepted, 0 cancelled. `msg` names the entry's list attribute; without
// one nothing is edited and the answer is 0.
short DoNewListDialog(EntryRef* attrib, char* msg);
// 1 accepted, 0 cancelled; `msg` is not used.
short DoNumberTypeDialog(EntryRef* attrib, char* msg);
// The entry's type and range into `data`.
void GetNumType(EntryRef* attrib, char* listType, NumTypeWindow* data);
// Writes the state: "Type" always, "VRange" while the range box is ticked.
// An unticked range is removed when the dialog is accepted.
void MegaSaveRoutine(NumTypeWindow* data);
