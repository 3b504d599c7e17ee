// The counts of the shell's calls into the graphic layout (see the header).
#include "builder_layout/window/GraphicLayoutOpen.h"

namespace {
int opened = 0, reads = 0, toggles = 0;
}  // namespace

namespace builder_test {
int OpenGraphicLayoutCount() { return opened; }
int ExternReadLayoutCount() { return reads; }
int TogglePaletteStateCount() { return toggles; }
void NoteOpenGraphicLayout() { ++opened; }
void NoteExternReadLayout() { ++reads; }
void NoteTogglePaletteState() { ++toggles; }
}  // namespace builder_test
