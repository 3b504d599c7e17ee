// What the shell's menus ask of the builder: the Builder and builder
// objects menus, its script undo step, the Builder menu's enabling and the
// hierarchy and factor-table views.
//
// Minimal form until the builder core's own work: every call is recorded
// (tests read the record); there is never a script undo step.
#pragma once

#include <string>
#include <vector>

#include "platform/base/Types.h"
#include "platform/dialogs/Dialog.h"
#include "platform/menus/Menu.h"

// Nonzero when a script undo step exists; its menu text goes to `action`.
short CanScriptUndo(DialogPtr dialog, Str255 action);
void DoScriptUndo(DialogPtr dialog);
void DoBuild(SInt16 which);
void DoBuildObject(SInt16 which);
void SetBuildMenuEnable();
void ToggleHierarchyView();
void ToggleFactorTableView();

namespace builder_test {
// The calls made so far, oldest first.
std::vector<std::string>& MenuServiceCalls();
}  // namespace builder_test
