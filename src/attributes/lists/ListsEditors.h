// What the file lists, variables and entry list editors keep between
// calls, and the hook through which tests drive their dialogs.
#pragma once

#include <functional>

#include "platform/base/Types.h"
#include "platform/dialogs/Dialog.h"

// The file lists editor's state for the program run: the option text of
// the call, the settings of the set read last, and the full-name display.
extern char runMods[256];
extern SInt16 curType;        // kOneFile, kFolder or kSeveralFiles
extern SInt16 curDirec;       // 0 the open dialog, 1 the save dialog
extern SInt16 splitName;
extern SInt16 reverseNote;
extern SInt16 file_position;  // where "JustOne" writes
extern SInt16 fullName;
extern SInt16 g_ForSoundfile;
enum : SInt16 { kOneFile = 0, kFolder = 1, kSeveralFiles = 2 };

// The type pop-up's item kept between calls of the variables editor;
// negative: the pop-up is disabled showing item -n.
extern SInt16 typeMenuCurrent;

namespace lists_test {
// Called with item 0 once a dialog is shown, then after each item it
// handled; null for none.
void SetItemHook(std::function<void(DialogPtr, short)> hook);
// Back to the state at program start.
void ResetState();
}  // namespace lists_test

namespace lists_detail {
void NoteItem(DialogPtr dial, short item);
}  // namespace lists_detail
