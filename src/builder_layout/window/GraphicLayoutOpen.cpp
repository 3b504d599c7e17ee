// Opening the graphic layout (minimal form, see the header).
#include "builder_layout/window/GraphicLayoutOpen.h"

namespace {
int opened = 0;
}  // namespace

void OpenGraphicLayout() { ++opened; }

namespace builder_test {
int OpenGraphicLayoutCount() { return opened; }
}  // namespace builder_test
