// Opening the builder's graphic layout window, from the shell (a script or
// project opened, the experiment changed, the Windows menu, the builder
// options). The calls the shell makes into the layout are counted for its
// tests.
#pragma once

void OpenGraphicLayout();

namespace builder_test {
int OpenGraphicLayoutCount();
int ExternReadLayoutCount();
int TogglePaletteStateCount();
void NoteOpenGraphicLayout();
void NoteExternReadLayout();
void NoteTogglePaletteState();
}  // namespace builder_test
