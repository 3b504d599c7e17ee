// The action-list window: one modeless window per action-list attribute,
// a row per action call (an inline entry named by an action type whose
// tokens are the call's parameters), with calls added from the action
// types, opened in their attributes window, and cut, copied, pasted,
// duplicated and cleared through the '!act' flavor. Also the lookup of an
// action type by name.
#pragma once

#include "builder_core/config/DesignerConfiguration.h"
#include "foundations/messages/WindowRegistry.h"
#include "platform/dialogs/Dialog.h"
#include "platform/events/Events.h"
#include "platform/lists/List.h"
#include "script/model/VersionMarkers.h"
#include "script/model/ZYMxConfigStructure.h"
#include "toolkit/dialogs/DialogLists.h"

constexpr short kActionListDialogID = 739;
constexpr SInt32 kActionWindowCode = '!act';

// Dialog 739's items.
enum : short { kAlOpen = 1, kAlList = 2, kAlNew = 4, kAlDefault = 5 };

// The condition/action window has a record of the same name; this one
// lives apart.
namespace action_list {

struct ActionWindow {
  WindowProcRec procs;
  EntryRef* ref;  // the action-list attribute; one share while open
  WindowPtr wind;
  VersionMarker* vm;
  DialogPtr dial;  // left empty
  ListHandle list;
  ListDialogItemStruct listRec;
};

// Reads the rows again; with `draw` the dialog is redrawn at once.
void ReadActionsData(ActionWindow* w, short draw);
// Appends a call of a chosen type: from item 4's pull-down, or the modal
// form inside the undo step "New".
void AddNewAction(ActionWindow* w, short do_pull_down);

}  // namespace action_list

// -1 when the window was opened; 0 when one was already open for `ref`.
short DoActionsListDialog(EntryRef* ref, char* msg);

// The catalogue's action type named exactly `name`, the first in order.
TypeDesc* GetActionRecord(char* name);
// That type's icon, or 179 without one.
SInt32 GetIconForAction(char* name);

void ActionListActivate(WindowPtr wind, short on);
short ActionsListEvent(WindowPtr wind, EventRecord* event);
void ActionListEdit(WindowPtr wind, short code, intptr_t data);
short CloseActionsListDialog(WindowPtr wind);
void ActionsListBackground(DialogPtr dial);

// The window's record, or null for another window.
action_list::ActionWindow* GetActionListWindow(WindowPtr wind);
