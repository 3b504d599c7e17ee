// The condition/action pairs window of an actions attribute: triples of a
// condition, "=>" and an action list, shown in two columns (conditions
// left, action calls right), with an until menu and an Instances count for
// the selected call. The window keeps no model: every change goes into the
// script and is read back.
#pragma once

#include "builder_core/codecs/TimingCodecs.h"
#include "foundations/lists/ListUtils.h"
#include "foundations/messages/WindowRegistry.h"
#include "platform/dialogs/Dialog.h"
#include "platform/events/Events.h"
#include "platform/lists/List.h"
#include "platform/menus/Menu.h"
#include "script/model/VersionMarkers.h"
#include "script/model/ZYMxConfigStructure.h"
#include "toolkit/dialogs/DialogLists.h"

constexpr short kActionsDialogID = 732;
constexpr short kEventUntilMenuID = 412;
constexpr short kTrialUntilMenuID = 413;
constexpr short kUntilEventsMenuID = 245;
constexpr short kPairArrowIcon = 900;
constexpr short kActionsWindowIcon = 141;
// Shared with the action list window: one window per attribute either way.
constexpr SInt32 kActionWindowCodeOfPairs = '!act';

// Dialog 732's items.
enum : short {
  kCaOpen = 1,
  kCaList = 2,
  kCaDivider = 3,
  kCaNew = 4,
  kCaDefault = 5,
  kCaStatusLeft = 7,
  kCaStatusLabel = 8,
  kCaStatusRight = 9,
  kCaNewPair = 10,
  kCaBottom = 11,
  kCaRight = 12,
  kCaUntil = 13,
  kCaUntilEvent = 14,
  kCaUntilLabel = 15,
  kCaInstances = 16,
  kCaInstancesLabel = 17,
};

// Until menu items and event submenu items.
enum : short {
  C_DEFAULT = 1,
  C_FORCE_ONE = 2,
  C_FORCE_ALL = 3,
  C_LINE_SOMETIMES = 4,
  C_END_OF = 5,
  C_TRIAL_END = 1,
  C_LINE_HERE = 2,
  C_FIRST_EVENT = 3,
};

struct ConditionDesc {
  SInt32 maxDur;
  short durDef;
  short curDurMenu;
  short durationType;
  short durListCount;
  char durationString[51];  // the codec writes up to 50 characters and a NUL
  InDevMaskListRec* durInputList;
  VersionMarker* vm;
};

struct ActionDesc {
  EntryRef* ref;  // the call; one share
  short id;       // catalogue index, names compared case-insensitively; -1 none
  VersionMarker* vm;
  unsigned char value[256];  // length-prefixed parameter text
};

struct ConditionActionPair {
  short startPos;   // the triple's first token
  EntryRef* cref;   // one share
  ZYMList conditions;  // ConditionDesc, literal conditions only
  short ccount;
  EntryRef* aref;   // one share
  ZYMList actions;  // ActionDesc, literal action lists only
  short acount;
  short cset;
  short aset;
  unsigned char cval[256];
  unsigned char aval[256];
};

struct ActionWindow {
  WindowProcRec procs;
  EntryRef* ref;  // the actions attribute; one share while open
  WindowPtr wind;
  VersionMarker* vm;
  DialogPtr dial;  // left empty
  ListHandle list;
  ListDialogItemStruct listRec;
  ZYMList pairs;  // ConditionActionPair
  short active;
  short curSettingMenu;
  MenuHandle c1menu;
  MenuHandle c2menu;
  short curC1menu;
  short curC2menu;
  short c1ID;
  short instfor;  // the row whose call the until and Instances items show, -1 none
  short trial;
  VersionMarker* instvm;
  EntryRef* editRef;  // that call; one share
  unsigned long instEdit;  // seconds of the last Instances keystroke, 0 none pending
};

// -1 when the window was opened; 0 when one was already open for `ref`
// or the attribute was refused while being read.
short DoActionsDialog(EntryRef* ref, char* msg);

void ActionActivate(WindowPtr wind, short on);
short ActionsEvent(WindowPtr wind, EventRecord* event);
void ActionEdit(WindowPtr wind, short code, intptr_t data);
short CloseActionsDialog(WindowPtr wind);
void ActionsBackground(WindowPtr wind);
void ActionsZoom(WindowPtr wind, short part, Point where);

void OpenSelectedCell(ActionWindow* w);
void AddNewAction(ActionWindow* w, short do_pull_down);
void CopySelectedActions(ActionWindow* w);
void PasteAnAction(ActionWindow* w);
void RemoveSelectedActions(ActionWindow* w);

// Reads the pairs again (with `draw`, redrawn at once); 0 when the user
// refused a damaged attribute.
short ReadActionsData(ActionWindow* w, short draw);
// Appends a new pair as one step "New Pair".
void AddConditionActionSet(ActionWindow* w);
// Moves the cell `from` to row `toRow` (a drop past the end is on the last row).
void MoveActionCell(ActionWindow* w, Cell from, short toRow);
// The pair shown on `row` and the row offset inside it; null when none.
ConditionActionPair* GetPair(ActionWindow* w, short row, short* offset);
// Items 7 and 9: a new status for the selected side, its value asked for
// at once (a cancelled editor leaves the side as it was and no step); the
// shown status again opens the selected cells.
void DoSettingMenuClick(ActionWindow* w, short item);
// Updates the items that follow the selection.
void DoActionVisibles(ActionWindow* w);

// The window's record, or null for another window.
ActionWindow* GetActionsWindow(WindowPtr wind);
