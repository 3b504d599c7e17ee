// The one table of PC keys.
#include "platform/screen/SdlKeyMap.h"

#include <SDL2/SDL_scancode.h>

#include "platform/events/EventSource.h"

namespace {

// Turns an SDL scan code into a key code, a modifier flag and the character typed, all from one
// constant table. LookupSdlKey and SdlKeyCharacter both go through Find, so a key without a row is
// unknown to both, and adding a row serves both at once. Nothing here changes at run time, so the
// two can be called in any order and neither depends on an earlier call.
struct Row {
  SDL_Scancode scancode;
  UInt8 keyCode;
  // LookupSdlKey takes 0 here as its modifier test, so a row for an ordinary key needs a nonzero
  // character even if it prints nothing.
  UInt8 plain;    // character without Shift; 0 for a modifier
  // Keys that Shift does not alter repeat their plain character; a 0 here would make them type
  // nothing with Shift held.
  UInt8 shifted;  // character with Shift
};

// Characters of the keys that type no printing character.
enum : UInt8 {
  // These values all lie below 0x40 or at 0x7F, outside the range SdlKeyCharacter folds for
  // Control, so Control leaves them as they are.
  kHomeChar = 0x01,
  // Also what Control-C gives ('c' 0x63 & 0x1F = 0x03); only the key code, 76 against 8, tells the
  // two apart.
  kEnterChar = 0x03,
  kEndChar = 0x04,
  kHelpChar = 0x05,
  kBackspaceChar = 0x08,
  kTabChar = 0x09,
  kPageUpChar = 0x0B,
  kPageDownChar = 0x0C,
  kReturnChar = 0x0D,
  // Shared by F1 to F15, which differ only in their key codes.
  kFunctionKeyChar = 0x10,
  kEscapeChar = 0x1B,
  kLeftArrowChar = 0x1C,
  kRightArrowChar = 0x1D,
  kUpArrowChar = 0x1E,
  kDownArrowChar = 0x1F,
  kDeleteChar = 0x7F,
};

// Each scan code has one row, so the order of rows does not affect the result. Key codes do
// repeat, for left and right modifiers, so a key code cannot always be turned back into one scan
// code.
constexpr Row kRows[] = {
    // Modifiers.
    {SDL_SCANCODE_LCTRL, kVKCommand, 0, 0},
    {SDL_SCANCODE_RCTRL, kVKCommand, 0, 0},
    {SDL_SCANCODE_LALT, kVKOption, 0, 0},
    {SDL_SCANCODE_RALT, kVKOption, 0, 0},
    {SDL_SCANCODE_LGUI, kVKControl, 0, 0},
    {SDL_SCANCODE_RGUI, kVKControl, 0, 0},
    {SDL_SCANCODE_LSHIFT, kVKShift, 0, 0},
    {SDL_SCANCODE_RSHIFT, kVKShift, 0, 0},
    {SDL_SCANCODE_CAPSLOCK, kVKCapsLock, 0, 0},
    // Letters.
    {SDL_SCANCODE_A, 0, 'a', 'A'},
    {SDL_SCANCODE_S, 1, 's', 'S'},
    {SDL_SCANCODE_D, 2, 'd', 'D'},
    {SDL_SCANCODE_F, 3, 'f', 'F'},
    {SDL_SCANCODE_H, 4, 'h', 'H'},
    {SDL_SCANCODE_G, 5, 'g', 'G'},
    {SDL_SCANCODE_Z, 6, 'z', 'Z'},
    {SDL_SCANCODE_X, 7, 'x', 'X'},
    {SDL_SCANCODE_C, 8, 'c', 'C'},
    {SDL_SCANCODE_V, 9, 'v', 'V'},
    {SDL_SCANCODE_B, 11, 'b', 'B'},
    {SDL_SCANCODE_Q, 12, 'q', 'Q'},
    {SDL_SCANCODE_W, 13, 'w', 'W'},
    {SDL_SCANCODE_E, 14, 'e', 'E'},
    {SDL_SCANCODE_R, 15, 'r', 'R'},
    {SDL_SCANCODE_Y, 16, 'y', 'Y'},
    {SDL_SCANCODE_T, 17, 't', 'T'},
    {SDL_SCANCODE_O, 31, 'o', 'O'},
    {SDL_SCANCODE_U, 32, 'u', 'U'},
    {SDL_SCANCODE_I, 34, 'i', 'I'},
    {SDL_SCANCODE_P, 35, 'p', 'P'},
    {SDL_SCANCODE_L, 37, 'l', 'L'},
    {SDL_SCANCODE_J, 38, 'j', 'J'},
    {SDL_SCANCODE_K, 40, 'k', 'K'},
    {SDL_SCANCODE_N, 45, 'n', 'N'},
    {SDL_SCANCODE_M, 46, 'm', 'M'},
    // Digits and punctuation.
    {SDL_SCANCODE_1, 18, '1', '!'},
    {SDL_SCANCODE_2, 19, '2', '@'},
    {SDL_SCANCODE_3, 20, '3', '#'},
    {SDL_SCANCODE_4, 21, '4', '$'},
    {SDL_SCANCODE_6, 22, '6', '^'},
    {SDL_SCANCODE_5, 23, '5', '%'},
    {SDL_SCANCODE_EQUALS, 24, '=', '+'},
    {SDL_SCANCODE_9, 25, '9', '('},
    {SDL_SCANCODE_7, 26, '7', '&'},
    {SDL_SCANCODE_MINUS, 27, '-', '_'},
    {SDL_SCANCODE_8, 28, '8', '*'},
    {SDL_SCANCODE_0, 29, '0', ')'},
    {SDL_SCANCODE_RIGHTBRACKET, 30, ']', '}'},
    {SDL_SCANCODE_LEFTBRACKET, 33, '[', '{'},
    {SDL_SCANCODE_APOSTROPHE, 39, '\'', '"'},
    {SDL_SCANCODE_SEMICOLON, 41, ';', ':'},
    {SDL_SCANCODE_BACKSLASH, 42, '\\', '|'},
    {SDL_SCANCODE_COMMA, 43, ',', '<'},
    {SDL_SCANCODE_SLASH, 44, '/', '?'},
    {SDL_SCANCODE_PERIOD, 47, '.', '>'},
    {SDL_SCANCODE_GRAVE, 50, '`', '~'},
    // Editing and movement.
    {SDL_SCANCODE_RETURN, 36, kReturnChar, kReturnChar},
    {SDL_SCANCODE_TAB, 48, kTabChar, kTabChar},
    {SDL_SCANCODE_SPACE, 49, ' ', ' '},
    {SDL_SCANCODE_BACKSPACE, 51, kBackspaceChar, kBackspaceChar},
    {SDL_SCANCODE_ESCAPE, 53, kEscapeChar, kEscapeChar},
    {SDL_SCANCODE_INSERT, 114, kHelpChar, kHelpChar},
    {SDL_SCANCODE_HOME, 115, kHomeChar, kHomeChar},
    {SDL_SCANCODE_PAGEUP, 116, kPageUpChar, kPageUpChar},
    {SDL_SCANCODE_DELETE, 117, kDeleteChar, kDeleteChar},
    {SDL_SCANCODE_END, 119, kEndChar, kEndChar},
    {SDL_SCANCODE_PAGEDOWN, 121, kPageDownChar, kPageDownChar},
    {SDL_SCANCODE_LEFT, 123, kLeftArrowChar, kLeftArrowChar},
    {SDL_SCANCODE_RIGHT, 124, kRightArrowChar, kRightArrowChar},
    {SDL_SCANCODE_DOWN, 125, kDownArrowChar, kDownArrowChar},
    {SDL_SCANCODE_UP, 126, kUpArrowChar, kUpArrowChar},
    // Keypad.
    {SDL_SCANCODE_KP_PERIOD, 65, '.', '.'},
    {SDL_SCANCODE_KP_MULTIPLY, 67, '*', '*'},
    {SDL_SCANCODE_KP_PLUS, 69, '+', '+'},
    {SDL_SCANCODE_NUMLOCKCLEAR, 71, kEscapeChar, kEscapeChar},
    {SDL_SCANCODE_KP_DIVIDE, 75, '/', '/'},
    {SDL_SCANCODE_KP_ENTER, 76, kEnterChar, kEnterChar},
    {SDL_SCANCODE_KP_MINUS, 78, '-', '-'},
    {SDL_SCANCODE_KP_EQUALS, 81, '=', '='},
    {SDL_SCANCODE_KP_0, 82, '0', '0'},
    {SDL_SCANCODE_KP_1, 83, '1', '1'},
    {SDL_SCANCODE_KP_2, 84, '2', '2'},
    {SDL_SCANCODE_KP_3, 85, '3', '3'},
    {SDL_SCANCODE_KP_4, 86, '4', '4'},
    {SDL_SCANCODE_KP_5, 87, '5', '5'},
    {SDL_SCANCODE_KP_6, 88, '6', '6'},
    {SDL_SCANCODE_KP_7, 89, '7', '7'},
    {SDL_SCANCODE_KP_8, 91, '8', '8'},
    {SDL_SCANCODE_KP_9, 92, '9', '9'},
    // Function keys.
    {SDL_SCANCODE_F1, 122, kFunctionKeyChar, kFunctionKeyChar},
    {SDL_SCANCODE_F2, 120, kFunctionKeyChar, kFunctionKeyChar},
    {SDL_SCANCODE_F3, 99, kFunctionKeyChar, kFunctionKeyChar},
    {SDL_SCANCODE_F4, 118, kFunctionKeyChar, kFunctionKeyChar},
    {SDL_SCANCODE_F5, 96, kFunctionKeyChar, kFunctionKeyChar},
    {SDL_SCANCODE_F6, 97, kFunctionKeyChar, kFunctionKeyChar},
    {SDL_SCANCODE_F7, 98, kFunctionKeyChar, kFunctionKeyChar},
    {SDL_SCANCODE_F8, 100, kFunctionKeyChar, kFunctionKeyChar},
    {SDL_SCANCODE_F9, 101, kFunctionKeyChar, kFunctionKeyChar},
    {SDL_SCANCODE_F10, 109, kFunctionKeyChar, kFunctionKeyChar},
    {SDL_SCANCODE_F11, 103, kFunctionKeyChar, kFunctionKeyChar},
    {SDL_SCANCODE_F12, 111, kFunctionKeyChar, kFunctionKeyChar},
    {SDL_SCANCODE_F13, 105, kFunctionKeyChar, kFunctionKeyChar},
    {SDL_SCANCODE_F14, 107, kFunctionKeyChar, kFunctionKeyChar},
    {SDL_SCANCODE_F15, 113, kFunctionKeyChar, kFunctionKeyChar},
};

// The pointer is into the constant table, so it stays valid and nobody frees it. Any int may be
// passed; one that matches no row gives null, which both callers check before reading the row.
const Row* Find(int scancode) {
  for (const Row& r : kRows)
    if (r.scancode == scancode) return &r;
  return nullptr;
}

}  // namespace

// On false, info is left untouched. A null info is allowed and just asks whether the key is known.
bool LookupSdlKey(int scancode, SdlKeyInfo* info) {
  const Row* r = Find(scancode);
  if (!r) return false;
  // The flag comes from the character and not the key code: A has key code 0 but types 'a', so it
  // is no modifier, while left Shift types 0 and is one.
  if (info) *info = SdlKeyInfo{r->keyCode, r->plain == 0};
  return true;
}

// A result of 0 does not by itself mean an unknown key: modifiers give 0, and so does Control with
// '@' or '`'. LookupSdlKey tells these cases apart.
UInt8 SdlKeyCharacter(int scancode, EventModifiers modifiers) {
  const Row* r = Find(scancode);
  if (!r) return 0;
  // Judged by the unshifted character, so Caps Lock turns 'a' into 'A' but leaves '1' alone, where
  // Shift gives '!'.
  const bool letter = r->plain >= 'a' && r->plain <= 'z';
  // Shift and Caps Lock together still give the capital; one does not cancel the other.
  UInt8 c = (modifiers & shiftKey) || (letter && (modifiers & alphaLock)) ? r->shifted : r->plain;
  // Runs after Shift is applied, since the shifted character decides whether it is in range: '2'
  // (0x32) stays '2', but with Shift it is '@' (0x40) and becomes 0. Both 'a' (0x61) and 'A'
  // (0x41) become 0x01, and '[' (0x5B) becomes 0x1B, the same as Escape.
  if ((modifiers & controlKey) && c >= 0x40 && c < 0x7F) c &= 0x1F;
  return c;
}
