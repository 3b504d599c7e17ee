// The arrow keys of dialogs, recognised by key code: 123 to 126, or on
// the earliest machine types (a negative machine type at start-up) the
// keypad's 70, 66, 72 and 77.
#pragma once

enum class Arrow { kNone, kLeft, kRight, kUp, kDown };

// Which arrow a key code is on this machine.
Arrow ArrowOfKeyCode(short keyCode);
// The key code of an arrow on this machine; 0 for none.
short KeyCodeOfArrow(Arrow arrow);
