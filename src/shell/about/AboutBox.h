// The about box's hooks that the shell's life cycle and the toolkit call.
//
// Minimal form until the splash and about box: no patches are installed,
// so there are none to remove, and the hidden extras show nothing.
#pragma once

// Removes the about box's patches; once, at exit.
void TovrandRemoveTraps();

// Runs the about box's hidden animation; returns when it ends.
void DoAboutEasterEggs();
