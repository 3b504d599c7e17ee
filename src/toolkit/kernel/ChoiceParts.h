// The choice kinds of the script-described dialogs: radio buttons, check
// boxes, a pop-up menu and a scrolling list. Each offers the fixed choices
// named in the part's entry, shows which of them the value holds and writes
// the user's choice back at once.
//
// Values: buttons and pop-ups hold one token at `local_position`, padded
// with "NULL" tokens up to it; check boxes a run of names and off values
// among other tokens; a list the values of its selected rows.
//
// Files: ChoiceParts.cpp (what the four share: names, "NULL" padding, the
// row or column of controls, the missing-names message), ButtonParts.cpp,
// CheckboxParts.cpp, PopUpParts.cpp, ListParts.cpp.
#pragma once

#include "foundations/lists/ListUtils.h"
#include "platform/base/Types.h"
#include "platform/dialogs/Dialog.h"
#include "platform/lists/List.h"
#include "platform/menus/Menu.h"
#include "toolkit/dialogs/DialogLists.h"
#include "toolkit/kernel/DialogKernal.h"

// The ID every pop-up of these dialogs uses while it is in the menu list.
constexpr SInt16 kChoicePopUpMenuID = 20;

struct ButtonSetInfo {
  SInt16 current;  // the chosen button, -1 none
  ZYMList names;
};

struct CheckboxesSetInfo {
  ZYMList names;
  ZYMList invNames;  // the off values, or null
  SInt16 leaveOthers;
};

struct PopUpSetInfo {
  SInt16 current;  // chosen item from 1, 0 none; negative while disabled
  SInt16 menuID;
  MenuHandle menu;
};

struct ListSetInfo {
  SInt16 single;  // at most one row selected
  SInt16 disabled;
  SInt16 count;
  ListHandle list;
  ZYMList values;
  ListDialogItemStruct* record;  // the list's record, owned with the part
};

// Buttons.
SInt16 PreSetUpButtons(ItemSet* set, KernalTemplate* dial);
SInt16 MakeButtonItems(ItemSet* set, KernalTemplate* dial);
SInt16 ButtonAcceptToken(ItemSet* set, const char* text);
void SetUpButtons(ItemSet* set, DialogPtr dial);
void RereadButtonData(ItemSet* set, DialogPtr dial);
void OutputButtonData(ItemSet* set, DialogPtr dial, SInt16 index);
void CheckButtonData(ItemSet* set, DialogPtr dial);
void DoButtonDefaults(ItemSet* set, DialogPtr dial);
void FreeButtonMemory(ItemSet* set);

// Check boxes.
SInt16 PreSetUpChecks(ItemSet* set, KernalTemplate* dial);
SInt16 MakeCheckItems(ItemSet* set, KernalTemplate* dial);
SInt16 CheckAcceptToken(ItemSet* set, const char* text);
void SetUpChecks(ItemSet* set, DialogPtr dial);
void RereadCheckData(ItemSet* set, DialogPtr dial);
void OutputCheckData(ItemSet* set, DialogPtr dial, SInt16 index);
void CheckCheckData(ItemSet* set, DialogPtr dial);
void DoCheckDefaults(ItemSet* set, DialogPtr dial);
void FreeCheckMemory(ItemSet* set);
// Writes the boxes' tokens into the value (see CheckboxParts.cpp).
void WriteOutCheckData(ItemSet* set, DialogPtr dial);
// From token `p` on, removes every token that is a box name or off value.
void SkipOthers(ItemSet* set, SInt16 p);

// Pop-ups.
SInt16 PreSetUpPopUps(ItemSet* set, KernalTemplate* dial);
SInt16 MakePopUpItems(ItemSet* set, KernalTemplate* dial);
SInt16 PopUpAcceptToken(ItemSet* set, const char* text);
void SetUpPopUps(ItemSet* set, DialogPtr dial);
void RereadPopUpData(ItemSet* set, DialogPtr dial);
void OutputPopUpData(ItemSet* set, DialogPtr dial, SInt16 index);
void CheckPopUpData(ItemSet* set, DialogPtr dial);
void DoPopUpDefaults(ItemSet* set, DialogPtr dial);
void FreePopUpMemory(ItemSet* set);
// User-item draw procedure of a pop-up part.
void DrawPopUpItem(DialogPtr dial, int16_t item);

// Lists.
SInt16 PreSetUpLists(ItemSet* set, KernalTemplate* dial);
SInt16 MakeListItems(ItemSet* set, KernalTemplate* dial);
SInt16 ListAcceptToken(ItemSet* set, const char* text);
void SetUpLists(ItemSet* set, DialogPtr dial);
void RereadListData(ItemSet* set, DialogPtr dial);
void OutputListData(ItemSet* set, DialogPtr dial, SInt16 index);
void CheckListData(ItemSet* set, DialogPtr dial);
void DoListDefaults(ItemSet* set, DialogPtr dial);
void FreeListMemory(ItemSet* set);

// ---- Shared by the four ----------------------------------------------------------

// A list of the texts of attribute `name` of `read`, or null when the
// attribute is missing (or memory is short).
ZYMList ReadChoiceNames(EntryRef* read, const char* name);
// The index of `text` in `names` (exact), -1 when it is none of them.
SInt16 IndexOfChoice(ZYMList names, const char* text);
// Text `i` of `names`, "" beyond its end.
const char* ChoiceAt(ZYMList names, SInt16 i);
// Writes `text` to token `position`, padding with "NULL" tokens first.
void WriteChoiceToken(EntryRef* entry, SInt16 position, const char* text);
// Stops the build: the message in the dialog's message box, logged; 0.
SInt16 MissingChoiceNames(const char* message);
// Appends one control item (radio button or check box) per name, laid out
// in a column or a row ("Direction", "Compact"), and fills `itemIds`.
SInt16 MakeControlItems(ItemSet* set, KernalTemplate* dial, SInt16 itemType, ZYMList names);
// "EnableParts" token i enables or disables control i of the part.
void EnableChoiceControls(ItemSet* set, DialogPtr dial);
// Frees the version markers, and the list when there is one.
void FreeChoiceVersions(ItemSet* set);
void KillChoiceList(ZYMList* list);
