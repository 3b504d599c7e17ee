// Calls into a window's procedures: the port saved and the window's made
// current around each, the front window activated through its procedures,
// and the leftovers of code segments that keep their callers' order.
#pragma once

#include "platform/base/Types.h"
#include "platform/graphics/port/Port.h"
#include "platform/windows/Window.h"

// One bracketed call's saved port, on the caller's stack.
struct PrepareStruct {
  SInt32 saveA4;  // not used
  GrafPtr port;   // the port to give back, or null
};

// When set (as it is at first), `ActivateFrontWindow` also highlights or
// unhighlights the front window's frame.
extern short activateFrontWindowHilite;

// Makes the window's port current, keeping the caller's in `rec` (null in
// it when the window's port was current already).
void PrepareWindA4(WindowPtr wind, PrepareStruct* rec);
void RestoreWindA4(const PrepareStruct* rec);

// Tells the front window (none: nothing) that it is activated or
// deactivated: through its ActivateProc, else as an activate event to its
// EventProc. `menuid` and `which` are not used.
void ActivateFrontWindow(short active, short menuid = 0, short which = 0);

// Notes the window's procedures as a segment that could be unloaded.
void WindowSetSegUnload(WindowPtr wind);
void LoadExpUtilsSegment();
// Frees what can be freed: purges segments and asks the memory-freeing
// procedures to give memory back.
void CleanApplZone();
