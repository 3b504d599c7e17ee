// The about box's hooks that the shell's life cycle calls.
//
// Minimal form until the splash and about box: no patches are installed,
// so there are none to remove.
#pragma once

// Removes the about box's patches; once, at exit.
void TovrandRemoveTraps();
