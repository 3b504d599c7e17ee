// The serial Button Box setup dialog: the attribute editor of a Button Box
// condition. It shows the three buttons, the voice key, the four input
// lines and the press and release choice, writes every change straight
// back into the attribute as the condition's words, keeps the
// experiment's port choice ("BBoxPort"), and offers a self-test that opens
// the box, lights its lamps and shows live which buttons are pressed.
//
// Edits are written at once, so leaving with Cancel relies on the dialog
// runner to take back the edits of an editor that answers 0.
#pragma once

#include "platform/base/Types.h"
#include "platform/dialogs/Dialog.h"
#include "script/model/ZYMxConfigStructure.h"

// The module's messages that are not its own: 'INIT' hands the block on,
// 'DINI' does nothing, 'DCOD' runs the dialog on the `DCODParams` block's
// entry (returnValue 1 when left with OK, else 0). 1 for those three, 0
// for any other.
SInt16 BBoxDCODMain(SInt32 mssg, SInt16 vers, void* params);

// The dialog's items.
enum : short {
  kBBoxCancelItem = 1,
  kBBoxOKItem = 2,
  kBBoxLight2Item = 3,
  kBBoxLight1Item = 4,
  kBBoxLight3Item = 5,
  kBBoxTitleItem = 6,
  kBBoxReleaseBox = 7,
  kBBoxReleaseIcon = 9,
  kBBoxPressIcon = 10,
  kBBoxPortAIcon = 11,
  kBBoxPortBIcon = 12,
  kBBoxVoiceIcon = 13,
  kBBoxButton2Icon = 14,
  kBBoxButton1Icon = 15,
  kBBoxButton3Icon = 16,
  kBBoxModemRadio = 17,
  kBBoxPrinterRadio = 18,
  kBBoxPressBox = 19,
  kBBoxTestButton = 20,
  kBBoxMessageItem = 21,
  kBBoxTestArea = 22,
  kBBoxLine4Box = 23,
  kBBoxLine5Box = 24,
  kBBoxLine6Box = 25,
  kBBoxLine8Box = 26,
  kBBoxWordsItem = 27,
  // Answers of the filters: a box change during the test, and the
  // attribute changed outside the dialog.
  kBBoxChangeHit = 211,
  kBBoxScriptChangedHit = 212,
};

// One row of the dialog's word table: a word, its lines, its transition
// (1 press, 2 release, 3 both).
struct BBoxWord {
  const char* word;
  UInt8 lines;
  UInt8 transition;
};
extern const BBoxWord kBBoxWords[];
extern const short kBBoxWordCount;

// Reads the attribute's tokens: the lines and transitions of every word
// of the table (case ignored) ORed into `*mask` and `*mode`; the
// experiment's port into `*port` ('B' for "Printer"). 1, or 0 when the
// attribute cannot be read.
SInt16 GetOurArgs(EntryRef* args, char* port, SInt16* mode, UInt8* mask);
// Writes the experiment's port and the attribute's words for the mask and
// transition; every later token goes.
void SetOurArgs(EntryRef* args, char port, SInt16 mode, UInt8 mask);
// Sets token `which`, adding it when the attribute is shorter.
void MySetTok(EntryRef* args, SInt16 which, char* value);

namespace bbox_dcod_test {
// Called with the dialog and each item it has handled (0 once it is set
// up, before the first wait), so a test can see and drive it.
using ItemHook = void (*)(DialogPtr dial, short item);
void SetItemHook(ItemHook hook);
// The colour icon item `item` shows now, 0 for none.
short IconOf(short item);
}  // namespace bbox_dcod_test
