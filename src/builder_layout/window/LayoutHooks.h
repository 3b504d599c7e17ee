// The graphic layout's calls that the shell makes at start-up, around runs
// and at exit: the palette patches (none), closing the layout window, and
// the suspension of the builder's floating windows.
#pragma once

#include "builder_layout/palette/ToolPalette.h"
#include "platform/windows/Window.h"

// Closes the graphic layout window; 1.
short CloseGraphicLayoutWindow(WindowPtr window);
