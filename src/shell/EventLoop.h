// One pass of the event loop and the dispatch of events to the registered
// windows' procedures.
//
// Early form: what the progress bar and the modal dialogs need (updates,
// activation, clicks, keys and idle time through the window registry, and
// the modal pass of the modal dialog loop). The shell's issue completes it
// (menus and their graying in modal passes, Apple events, autosave, purging
// of references, memory checks, the background sleep).
#pragma once

#include "platform/base/Types.h"
#include "platform/windows/Window.h"

// Ticks an idle pass may sleep.
constexpr UInt32 kBackgroundSleep = 10;
// Ticks a modal pass waits for an event, with the program in front.
constexpr UInt32 kModalSleep = 5;

// RealMainEvent(giveBackground, moveableModal, 0).
short MainEvent(short giveBackground, short moveableModal);
// Takes one event and dispatches it; answers the window procedure's answer
// (0 when none answered). `giveBackground`: sleep and give idle time.
//
// A nonzero `moveableModal` makes it a modal pass: every non-null event is
// offered to the running modal loop's filter first (ZYMModalFilter, with
// the window in front when the pass began) and is finished when claimed
// (answer 1); a click in another window than the front one beeps, and
// dragging another window needs Command held; a key with Command goes to
// the front window's EventProc when `moveableModal` is positive, and to
// its CommandHook (and then the menu bar) when negative; the front
// window's text idles, so its caret blinks.
short RealMainEvent(short giveBackground, short moveableModal, short fromMain);

// The window's port made current around a call of its procedures; `save`
// keeps the previous port for RestoreWindA4.
void PrepareWindA4(WindowPtr window, GrafPtr* save);
void RestoreWindA4(GrafPtr save);
