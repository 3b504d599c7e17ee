// The automatic data-file name dialog "Datafile" of the subject information
// window: the name parts (item references and separator texts) kept in the
// "Strings" of the entry "AutoDatafile", the initials of each item, the
// folder, the fixed-name mode and the moment at which the name is computed.
// The name itself is computed by the attribute editor "MakeFileName".
//
// The whole dialog is one undoable step of the subject information window:
// OK keeps every change as that step, Cancel takes them all back.
#pragma once

#include "platform/dialogs/Dialog.h"
#include "platform/events/Events.h"
#include "platform/lists/List.h"
#include "platform/windows/Window.h"
#include "script/read/EntryRefs.h"

constexpr short kDatafileMomentsMenuID = 769;

// Runs the dialog for the subject-information window `wind`: 1 after OK,
// 0 after Cancel.
short DoDatafileDialog(WindowPtr wind);
// The entry "AutoDatafile" (found under either spelling), created in
// "OtherConfiguration" when missing, with "MakeFileName" in its "Dialog"
// when that has no token; null when it cannot be made.
EntryRef* GetAutoDataFileEntry();

// The name parts; `list` (may be null) is the dialog's list of parts.
void AddToAutoDatafile(EntryRef* autoData, char* itemName, ListHandle list);
void DeleteFromAutoDatafile(EntryRef* autoData, short which, ListHandle list);
// 1 when a separator was asked for and appended.
short AddTextToAutoDataFile(EntryRef* autoData, ListHandle list);
// 1 when the separator part `selected` was edited; item references are not.
short EditSeparator(EntryRef* strings, ListHandle list, short selected);
// Moves part `which` to before row `where`.
void RearrangeExpOrder(EntryRef* stringAttrib, short which, short where);
// Toggles "UseInitials" of the item of part `which` after a click at
// `where` (tracked unless `notrack`).
void DealWithListClick(DialogPtr dial, short which, Point where, short notrack, ListHandle list);
// The entry an item-reference part names; null for a separator.
EntryRef* GetItemEntryFromAtThing(EntryRef* strings, short which);
Boolean DatafileKeyFilter(DialogPtr dial, EventRecord* event, int16_t* hit);

// Drawing procedures and small helpers of the dialog.
void DatafileListProc(int16_t lMessage, Boolean lSelect, Rect* lRect, Cell lCell, int32_t dataOffset,
                      int16_t dataLen, ListHandle lHandle);
void DrawDatafileLabels(DialogPtr dial, int16_t item);
void OutputFolderName(DialogPtr dial, int16_t item);
void OutlineGrayBox(const Rect* box);
void DrawDataFileWhenPopup(DialogPtr dial, int16_t item);
void DFCheckDelEnabled(DialogPtr dial);
// The first selected row of `list`, -1 when none.
short GetSelectedCell(ListHandle list);
// The "Strings", "Folder" and "UseDir" attributes of `autoData`, created
// when missing.
void GetDatafileEntries(EntryRef* autoData, EntryRef** strings, EntryRef** folder, EntryRef** useDir);
