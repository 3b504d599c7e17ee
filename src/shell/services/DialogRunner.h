// The dialog runner: running the attribute-editor module that a script
// entry names, as one undoable unit of script changes, with the entry's
// before and after lists, its alerts and its condition; the dialog lists;
// the dialogs behind script-defined menu items.
//
// Files: DialogRunner.cpp (one call and its module), DialogLists.cpp (lists
// and menu items), AsyncEditors.cpp (modeless editors' records).
#pragma once

#include "platform/base/Types.h"
#include "script/model/ZYMxConfigStructure.h"

// Told a dialog's final result; a modeless editor's only when its window closes (then 1).
using DialogCallBack = void (*)(LogicalAddress data, SInt16 result);

// Runs module `dialog` on `ref` with `message` (null or empty for none):
// positive accepted, 0 cancelled or failed (the script is then as before
// the module was called), -1 or -2 a modeless window stays open.
SInt16 RunDCODCommandWithCallback(EntryRef* ref, const char* dialog, const char* message, DialogCallBack CallBack,
                                  LogicalAddress data);
SInt16 RunDCODCommand(EntryRef* ref, const char* dialog, const char* message);

// Sends the module its message with a `DCODParams` block inside a shelter
// and answers its `returnValue`; `*ID` gets the module's ID when loaded.
SInt16 CallTheDCOD(EntryRef* theEntry, const char* name, const char* msg, SInt32* ID);

// The dialog of the entry named by item `which` of the script menu `menuid`:
// the item text (less a final ellipsis), else "title.item"; 0 when neither names an entry.
SInt16 RunMenuDialog(SInt16 menuid, SInt16 which);

// The entry's dialog (or dialog list) has started and not ended: a list
// that reaches it again would run it inside itself.
bool DialogIsRunning(EntryRef* entry);
// Marks `entry` as running for the life of the mark.
struct RunningDialogMark {
  explicit RunningDialogMark(EntryRef* entry);
  ~RunningDialogMark();
  RunningDialogMark(const RunningDialogMark&) = delete;
  RunningDialogMark& operator=(const RunningDialogMark&) = delete;
};

// A switch attribute: present and its first token is neither the false word nor "0".
bool AttribIsTrue(EntryRef* ref, const char* keyword);
