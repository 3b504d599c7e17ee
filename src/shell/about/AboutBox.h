// The about box's hooks that the shell's life cycle and the toolkit call.
//
// Minimal form until the splash and about box: no patches are installed,
// so there are none to remove, the hidden extras show nothing and no
// splash is ever showing.
#pragma once

#include "platform/dialogs/Dialog.h"

// Removes the about box's patches; once, at exit.
void TovrandRemoveTraps();

// Runs the about box's hidden animation; returns when it ends.
void DoAboutEasterEggs();

// The splash while it is showing, else null.
extern DialogPtr splash;

// Redraws the splash inside an update of its window.
void UpdateSplash(DialogPtr dialog, short mode);
