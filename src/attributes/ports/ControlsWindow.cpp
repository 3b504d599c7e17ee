// The controls window's up-to-date step (minimal form, see the header).
#include "attributes/ports/ControlsWindow.h"

void CorrectPortsAndPointsMenu() { ++positions_test::ListUpdates(); }

namespace positions_test {
int& ListUpdates() {
  static int count = 0;
  return count;
}
}  // namespace positions_test
