// One pass of the event loop and the dispatch of events to the registered
// windows' procedures.
//
// Early form: what the progress bar and the modal dialogs need (updates,
// activation, clicks, keys and idle time through the window registry). The
// shell's issue completes it (menus, Apple events, autosave, purging of
// references, memory checks).
#pragma once

#include "platform/base/Types.h"
#include "platform/windows/Window.h"

// Ticks an idle pass may sleep.
constexpr UInt32 kBackgroundSleep = 10;

// RealMainEvent(giveBackground, moveableModal, 0).
short MainEvent(short giveBackground, short moveableModal);
// Takes one event and dispatches it; answers the window procedure's answer
// (0 when none answered). `giveBackground`: sleep and give idle time.
short RealMainEvent(short giveBackground, short moveableModal, short fromMain);

// The window's port made current around a call of its procedures; `save`
// keeps the previous port for RestoreWindA4.
void PrepareWindA4(WindowPtr window, GrafPtr* save);
void RestoreWindA4(GrafPtr save);
