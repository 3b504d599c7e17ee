// One pass of the event loop: the pending shell request, the modal graying
// of the menus, one event dispatched to its window's procedures, idle time
// for windows and background tasks, the menus brought up to date, autosave
// and the automatic opening of a file handed in. `main` repeats it; every
// modal loop re-enters it through `MainEvent`. Compiled experiment files
// handed in are not queued to run yet.
#pragma once

#include "foundations/files/FileRec.h"
#include "platform/base/Types.h"
#include "platform/events/Events.h"
#include "platform/windows/Window.h"

// Ticks a pass waits for an event, in the background and in front.
constexpr UInt32 kBackgroundSleep = 120;
constexpr UInt32 kForegroundSleep = 5;
constexpr UInt32 kModalSleep = kForegroundSleep;

// Key codes the loop handles itself.
constexpr UInt8 kHelpKeyCode = 0x72;
constexpr UInt8 kF15KeyCode = 0x71;
constexpr UInt8 kF14KeyCode = 0x6B;
constexpr UInt8 kClearKeyCode = 0x47;
constexpr UInt8 kDeleteKeyCode = 0x33;

extern WindowPtr EventPending;  // a back window whose click waits for the next null event
extern EventRecord saveEvent;   // that click, its message set to 1
extern FileRec autoOpenFile;    // a file to open at the end of the next plain pass ("" none)
extern short autoOpenIsGeneral;
extern short autoOpenAsk;
extern UInt32 editorTypeTimeout;  // seconds of the last edit of the current script, 0 none

// Set by the command line's `--quit-when-idle`: the main loop's first idle
// pass after the start-up work posts 'quit'.
extern short quitWhenIdle;

// RealMainEvent(giveBackground, moveableModal, 0).
short MainEvent(short giveBackground, short moveableModal);
// One pass: the handler's result for the events that answer at once (a
// menu choice, a click or key the front window took), else 1; a 0 from
// the main loop's pass ends it. `giveBackground` gives idle time;
// `moveableModal` 0 is a plain pass, other values modal ones, negative
// ones letting Command-keys through to the menus.
short RealMainEvent(short giveBackground, short moveableModal, short fromMain);

// The window's port made current around a call of its procedures; `save`
// keeps the previous port for RestoreWindA4, which puts it back while it
// is still open.
void PrepareWindA4(WindowPtr window, GrafPtr* save);
void RestoreWindA4(GrafPtr save);

// An autosave that failed is not tried again until the script changes or
// the user saves; the user's Save calls this.
void ResetAutosave();
