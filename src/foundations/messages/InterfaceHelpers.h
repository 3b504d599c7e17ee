// Small interface and resource helpers used all over the interface code:
// arrow keys, menu item enabling, resources across the application's
// several resource files, window sizes, a grey frame or line, and the name
// of the computer (written into data and LOG files).
#pragma once

#include <optional>
#include <string>

#include "platform/base/Types.h"
#include "platform/graphics/port/Port.h"
#include "platform/menus/Menu.h"

// The resource file that was current before SetUpMentovaResFile; 0 while
// no set-up is in force.
extern short oldFrontResFile;

// The modifier keys held now, read from the key map (not from an event),
// in event-record form: Command 0x0100, Shift 0x0200, Option 0x0800,
// Control 0x1000; Caps Lock and the mouse button are not reported.
short GetModifiers();
// 1 when any of Command, Shift, Caps Lock, Option or Control is down.
short QuickCheckForAction();

// 1 for the arrow keys' codes 123 to 126 (left, right, down, up), else 0.
short IsArrowKeyCode(short code);

void EnableMenuItem_2(MenuHandle menu, short which, short on);

// Width and height of the window's port rectangle.
short windWidth(WindowPtr in_Wind);
short windHeight(WindowPtr in_Wind);

// The extended ID (file reference number in the high 16 bits, resource ID
// in the low 16) of the resource of that type and name in the open
// resource files, found without loading its data; 0 when there is none.
SInt32 GetExtendedID(ResType type, const char* name);
// The resource with the low 16 bits of `ext_id` as its ID, taken from the
// one file in the high 16 bits (the current file when they are 0); the
// current file is restored. Null when missing.
Handle GetExtResource(ResType type, SInt32 ext_id);

// The named 'MENU', loaded from the file that holds it; null (after a
// report) when there is none.
MenuHandle GetNamedMenu(const char* str);

// Makes the application's resource file current until TakeDownResFile;
// the argument is not used. A nested set-up is reported and changes
// nothing.
void SetUpMentovaResFile(short id);
void TakeDownResFile();

// In mid grey: the frame of `in_pRect` when given, else a line from the pen
// to (in_sRight, in_sBottom). The foreground colour is restored.
void DrawImage(short in_sRight, short in_sBottom, const Rect* in_pRect);

// The computer's name (UTF-8), or nothing when the machine gives none.
std::optional<std::string> GetMachineName();
// The computer's name as Mac Roman, worked out on the first call and then
// answered from a cache.
const char* GetCurMacName();

namespace interface_test {
// Empties the name cache, so a test can work it out again.
void ForgetMacName();
}  // namespace interface_test
