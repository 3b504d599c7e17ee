// The port and point windows and the add dialogs (minimal form, see the
// header).
#include "attributes/ports/PortWindows.h"

#include "attributes/ports/PositionsEditor.h"

void OpenBoxWindow(GBBox* box) {
  ++positions_test::WindowsOpened();
  positions_test::LastWindowTarget() = box;
}

void OpenPointWindow(GBPoint* point) {
  ++positions_test::WindowsOpened();
  positions_test::LastWindowTarget() = point;
}

void UpdateBoxInfo(WindowPtr, GBBox*) {}
void CloseBoxWindow(WindowPtr) {}
void ClosePointWindow(WindowPtr) {}
void DoAddPortDialog() {}
short DoAddPointsDialog(GBBox*, short) { return 0; }

namespace positions_test {
int& WindowsOpened() {
  static int count = 0;
  return count;
}
void*& LastWindowTarget() {
  static void* target = nullptr;
  return target;
}
}  // namespace positions_test
