// The builder's menu services (minimal form, see the header).
#include "builder_core/entry/MenuServices.h"

namespace {
void Note(const std::string& call) { builder_test::MenuServiceCalls().push_back(call); }
}  // namespace

short CanScriptUndo(DialogPtr, Str255 action) {
  if (action) action[0] = 0;
  return 0;
}
void DoScriptUndo(DialogPtr) { Note("DoScriptUndo"); }
void DoBuild(SInt16 which) { Note("DoBuild(" + std::to_string(which) + ")"); }
void DoBuildObject(SInt16 which) { Note("DoBuildObject(" + std::to_string(which) + ")"); }
void SetBuildMenuEnable() {}
void ToggleHierarchyView() { Note("ToggleHierarchyView"); }
void ToggleFactorTableView() { Note("ToggleFactorTableView"); }

namespace builder_test {
std::vector<std::string>& MenuServiceCalls() {
  static std::vector<std::string> calls;
  return calls;
}
}  // namespace builder_test
