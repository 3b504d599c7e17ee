// Hooks of the builder's graphic layout that the shell calls.
//
// Neutral form until the layout's own work: no palette patches are
// installed, so none are removed; there is no layout window to close and
// no ghost window to suspend.
#pragma once

#include "platform/windows/Window.h"

// Removes the palette patches of the builder's drawing; once, at exit.
void RestorePaletteTraps();
// Closes the graphic layout window (null: the open one).
void CloseGraphicLayoutWindow(WindowPtr window);
// Hides the builder's ghost windows for the time of a run, and shows them
// again; calls nest.
void SuspendGhostWindows();
void ResumeGhostWindows();
