// What the shell's menus ask of the builder: the Builder and builder
// objects menus, its script undo step, the Builder menu's enabling, the
// hierarchy and factor-table views, and the keyword tables that fill the
// editor's keyword menus.
//
// Minimal form until the builder core's own work: every call is recorded
// (tests read the record); there is never a script undo step, and the
// keyword fills add nothing.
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
void SetUpForMenuFillIn();
void DoneWithMenuFillIn();
void FillInExperimentKeywords(MenuHandle menu);
void FillInActionKeywords(MenuHandle menu);
void FillInStateKeywords(MenuHandle menu);

namespace builder_test {
// The calls made so far, oldest first.
std::vector<std::string>& MenuServiceCalls();
}  // namespace builder_test
