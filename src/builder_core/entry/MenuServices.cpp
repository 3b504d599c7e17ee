// The Windows menu's builder views (minimal form, see the header).
#include "builder_core/entry/MenuServices.h"

namespace {
void Note(const std::string& call) { builder_test::MenuServiceCalls().push_back(call); }
}  // namespace

void ToggleHierarchyView() { Note("ToggleHierarchyView"); }
void ToggleFactorTableView() { Note("ToggleFactorTableView"); }

namespace builder_test {
std::vector<std::string>& MenuServiceCalls() {
  static std::vector<std::string> calls;
  return calls;
}
}  // namespace builder_test
