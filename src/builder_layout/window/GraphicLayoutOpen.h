// Opening the builder's graphic layout window from the Windows menu.
//
// Minimal form until the layout's own work: the call is counted and opens
// nothing.
#pragma once

void OpenGraphicLayout();

namespace builder_test {
int OpenGraphicLayoutCount();
}  // namespace builder_test
