// The splash: dialog 506, shown while the program starts, with the intro
// movie played in it. The start-up events open it before the start-up
// work; the start-up work closes it at its end. Messages shown meanwhile
// redraw it (the message dialog's end hook).
#pragma once

#include "platform/dialogs/Dialog.h"

// The splash while it is showing, else null.
extern DialogPtr splash;

// Shows the splash with the watch cursor and plays the intro movie in it;
// returns when the movie is over.
void OpenSplash();
// Closes the splash when it is up, but not while its movie plays: the
// start-up events served meanwhile leave it to the one that opened it.
void CloseSplashIfShown();
// Closes the splash, or the about box (its close procedure too); answers 1.
short CloseSplash(WindowPtr window);
// Redraws the splash inside an update of its window.
void UpdateSplash(DialogPtr dialog, short mode);
