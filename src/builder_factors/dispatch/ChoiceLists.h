// The choice-list editors: a check-box list of input devices, settings
// flags or data filters ('INPD') and a radio-button list of timers
// ('TMRS'), both taken from the designer catalogue and written into the
// edited attribute at every change. The trackers and marks drawn inside
// their rows are CheckMarkTracking's.
#pragma once

#include "foundations/lists/ListUtils.h"
#include "platform/base/Types.h"
#include "platform/lists/List.h"
#include "script/model/VersionMarkers.h"
#include "script/model/ZYMxConfigStructure.h"
#include "toolkit/dialogs/DialogLists.h"

// The placeholder icon of a name the catalogue lacks.
constexpr short kUnknownItemIcon = 179;

// One row of the check-box list.
struct IdevForDialog {
  char name[256];    // the word written to the script
  char prompt[256];  // length-prefixed label
  SInt32 icon;       // resource file in the high half, icon ID in the low
  short on;          // 1 when ticked
};

// The check-box dialog's state, one dialog at a time.
struct IdevWindow {
  EntryRef* ref;  // the attribute
  ListHandle list;
  ZYMList Idevs;  // of IdevForDialog
  ListDialogItemStruct listRec;
};

// The timer dialog's state: its window's reference constant.
struct TimerWindow {
  EntryRef* ref;
  VersionMarker* vm;
  void* actions;
  DialogPtr dial;
  short list_count;     // rows shown
  ListHandle list;
  short Timer_enabled;  // the row marked, -1 none
  char extra[256];      // a timer name that is not in the catalogue
  ListDialogItemStruct listRec;
};

// One click tracking: the feedback rectangle and the pixels under it.
struct DrawRec {
  Rect draw;
  void* pixels;
};

// 1 accepted, 0 cancelled. `msg` containing "Flags" (any case) lists the
// settings flags, else containing "DFILs" the data filters, else the input
// devices that can be enabled.
short DoIdevChoiceDialog(EntryRef* attrib, char* msg);
short DoTimersChoiceDialog(EntryRef* attrib);

// The rows of the check-box list for `msg`, ticked by the attribute's tokens.
ZYMList GetIdevList(EntryRef* attrib, const char* msg);
// The ticked rows' names as the attribute's tokens, in row order.
void MagicSaveRoutine(EntryRef* attrib, ZYMList rows);
// The timer row marked by the attribute (-1 none); `extra` gets a name the
// catalogue lacks.
short GetEnabledTimers(EntryRef* attrib, TimerWindow* data);
// Token 0 of the attribute from the marked row.
void TimerSaveRoutine(TimerWindow* data);
