// The map from PC keys (SDL scan codes) to the original machine's virtual
// key codes and the characters a US keyboard types with them. Command is
// Ctrl, Option is Alt and the original Control key is the Super key; keys
// of both sides report under the left-hand codes.
#pragma once

#include "platform/base/Types.h"
#include "platform/events/Events.h"

struct SdlKeyInfo {
  UInt8 keyCode;
  bool modifier;  // a modifier key: changes the key map, posts no event
};

// The row of a scan code; false for keys the original keyboard lacked.
bool LookupSdlKey(int scancode, SdlKeyInfo* info);
// The character a key types with the modifiers held: Shift and Caps Lock
// (letters only) as on the US layout, Control making control characters;
// Command and Option leave it as typed.
UInt8 SdlKeyCharacter(int scancode, EventModifiers modifiers);
