// The keyboard layout: characters by virtual key code for a US keyboard,
// in one table, and KeyTranslate over it or over a layout resource
// ('KCHR' layout).
//
// The key codes are those of the original machine's keyboards: a=0, s=1,
// d=2, ..., Return 36, period 47, Tab 48, Space 49, Delete 51, Escape 53,
// the modifiers 55 to 59, the keypad from 65 to 92 (Enter 76), the function
// keys from 96 up, arrows 123 left, 124 right, 125 down, 126 up.
//
// The built-in layout has four tables: plain, Shift, Caps Lock (letters in
// capitals) and Control (letters and [ \ ] as control characters). Option
// and Command choose no table of their own, and there are no dead keys;
// a layout resource may have them.
#pragma once

#include <vector>

#include "platform/base/Types.h"

enum : UInt8 {
  kVKReturn = 36,
  kVKTab = 48,
  kVKSpace = 49,
  kVKDelete = 51,
  kVKEscape = 53,
  kVKPeriod = 47,
  kVKKeypadEnter = 76,
  kVKLeftArrow = 123,
  kVKRightArrow = 124,
  kVKDownArrow = 125,
  kVKUpArrow = 126,
};

// The character of a key code under the event modifiers (cmdKey...); 0 when
// the key gives none (modifiers, unassigned codes).
UInt8 USLayoutCharacter(UInt8 keyCode, UInt16 modifiers);

// The key and the modifiers (0 or shiftKey) that type a character on the US
// layout; false when no key types it. The main keys win over the keypad.
bool USLayoutKeyForCharacter(UInt8 ch, UInt8* keyCode, UInt16* modifiers);

// Translates `keycode` (bits 0-6 the virtual key code, bit 7 set on key-up,
// bits 8-15 the modifier bits of an event record) into a character in the
// low byte of the answer. `transData` is null for the built-in layout or the
// block of a handle holding a layout resource (the size of the handle
// bounds every read; a damaged layout gives 0).
//
// `state` is the dead-key state, 0 to start with and carried from call to
// call: a press of a dead key answers 0 and keeps the accent in the state;
// the next press answers the accented character when the layout completes
// it, else the accent alone in bits 16-23 and the key's character in bits
// 0-7, and the state is 0 again. A release leaves the state as it was.
// With no state a dead key answers its accent at once. The built-in layout
// has no dead keys.
UInt32 KeyTranslate(const void* transData, UInt16 keycode, UInt32* state);

// The same over layout bytes of a known size.
UInt32 KeyTranslateBytes(const UInt8* data, size_t size, UInt16 keycode, UInt32* state);

// The built-in layout as the bytes of a layout resource, big-endian: a
// version word, 256 bytes that map the modifier byte to a table, the table
// count, 128 bytes per table, and a dead-key count of 0. (A dead-key record
// is the table and the key code, a byte each, a word count of completion
// pairs, the pairs of the next key's character and the result, and a pair
// whose second byte is typed when none completes.)
std::vector<UInt8> USLayoutResourceBytes();
