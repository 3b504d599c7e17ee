// Hooks of the graphic layout (neutral form, see the header).
#include "builder_layout/window/LayoutHooks.h"

void RestorePaletteTraps() {}
void CloseGraphicLayoutWindow(WindowPtr) {}
void SuspendGhostWindows() {}
void ResumeGhostWindows() {}
