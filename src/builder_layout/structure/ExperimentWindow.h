// The experiment window (dialog 720): the groups of the current experiment
// with the current one in bold, adding, removing, copying and opening
// groups, the manual or automatic assignment of subjects to groups, and
// the experiment's name. There is at most one; every change goes straight
// into the script.
#pragma once

#include "platform/dialogs/Dialog.h"
#include "platform/events/Events.h"
#include "platform/lists/List.h"
#include "script/read/EntryRefs.h"

// Dialog 720's items.
enum : short {
  grp_Name = 1,
  grp_Icon = 2,
  grp_Attributes = 4,
  grp_Open = 6,
  grp_List = 7,
  grp_SetCurrent = 8,
  grp_New = 9,
  grp_Factors = 10,
  grp_Criteria = 11,
  grp_Manual = 12,
  grp_Automatic = 13,
  grp_Run = 14,
};

constexpr short kExperimentDialogID = 720;

// Opens the window on the current experiment (the argument is not used),
// or brings it to the front.
void OpenGroupWindow(EntryRef* experiment);
short CloseGroupWindow(DialogPtr dial);
short GroupEvent(WindowPtr wind, EventRecord* event);
void GroupEdit(WindowPtr wind, short code, intptr_t data);
void GroupBackground(WindowPtr wind);
void RereadGroupInfo(DialogPtr dial, short draw);
// Commits the experiment name typed in item `which` of `dial`: the current
// experiment is renamed and the window retitled from the name it then
// has. The last two arguments are not used.
void ChangeExperimentName(DialogPtr dial, short which, EntryRef* experiment, EntryRef* group);
void DoChangeGroupListName(DialogPtr dial);
void AddGroupToExperiment(short how);
void RemoveGroupFromExperiment(ListHandle list);
void CopySelectedGroup(ListHandle list);
short SetSelectedGroupCurrent(DialogPtr dial, ListHandle list);
short OpenSelectedGroupWindow(ListHandle list);
short SelectedGroupCriteria(ListHandle list);
// Flips the assignment between manual and automatic.
void TryChangeManualGroup();
void RunAutoGroupSelection(EntryRef* entry);

// The window, or null; its list; the mode as last read (1 manual, 0
// automatic, -1 no grouping entry); the current row as last read.
WindowPtr GroupWindow();
ListHandle GroupListHandle();
short GroupMode();
short CurrentGroupRow();
