// What the shell's menus ask of the builder: the Build menu and its Objects
// submenu, the builder's undo step, and the hierarchy and factor-table
// views of the Windows menu.
//
// The two views are minimal forms until the hierarchy window's work: each
// call is recorded (tests read the record).
#pragma once

#include <string>
#include <vector>

#include "builder_core/entry/BuilderUndo.h"
#include "builder_core/entry/ObjectKinds.h"

void ToggleHierarchyView();
void ToggleFactorTableView();

namespace builder_test {
// The view calls made so far, oldest first.
std::vector<std::string>& MenuServiceCalls();
}  // namespace builder_test
