// The keyboard mask editor ("KeyState(KEYs)"): key names recorded by
// pressing keys in the modal dialog "Keyboard Mask". A key name is the
// prefixes of the modifiers held ("CMD-", "OPT-", "CTL-", "SHIFT-",
// "CAPS-", in that order) and the key's own name: "CODE-n" in key-code
// mode, else "RETURN", "SPACE", the printable character, or "ASCII-n".
#pragma once

#include <string>

#include "platform/base/Types.h"
#include "platform/dialogs/Dialog.h"
#include "platform/events/Events.h"
#include "platform/lists/List.h"
#include "runtime/extensions/DCODParams.h"

// Items of "Keyboard Mask".
enum : short {
  kKeyList = 1,
  kKeyNew = 2,
  kKeyDelete = 3,
  kKeyCancel = 4,
  kKeyOK = 5,
  kKeyEquivalents = 6,
  kKeyAny = 9,
  kKeyUp = 10,
  kKeyCodes = 11,
};

// One dialog at a time; `equivs` keeps its setting from run to run.
namespace keymask {
extern ListHandle keyList;
extern EntryRef* toksRef;
extern Handle kchr;
extern UInt32 KeyTransState;
extern short equivs;
extern short physical;
extern short over;  // 0 while running, then 4 Cancel or 5 OK
}  // namespace keymask

// The key name of a key event.
std::string KeyName(const EventRecord* event);
// Puts a key into the list and the attribute: `where` negative, into the
// first selected row (a new last row when none is selected); else that row.
void PutKeyInScript(const char* text, DialogPtr dial, short where);
// Key presses: recorded, unless an equivalent takes them (then `*hit`).
Boolean KeyboardKeyFilter(DialogPtr dial, EventRecord* event, int16_t* hit);
short KeyboardCommandHook(short key, WindowPtr window, SInt32 command, EventRecord* event);
void HandleClicks(DialogPtr dial, short hit);
void editProc(WindowPtr window, short message, intptr_t menu);
// The text, with its zero byte, on the clipboard as 'TEXT'.
void doScrap(const char* text);

namespace keymask_test {
// Runs as if the application had no keyboard layout resource.
void HideLayout(bool hidden);
}  // namespace keymask_test
