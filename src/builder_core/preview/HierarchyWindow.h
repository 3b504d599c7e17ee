// The hierarchy window: the path of the active builder editor, shown in a
// floating window and handed to the factor trials builder so that preview
// runs follow the chosen path.
//
// Minimal form until the hierarchy window is built: the calls keep count
// of the editors that use the window and of the one installed, and show
// nothing.
#pragma once

#include "builder_core/hierarchy/Hierarchy.h"
#include "platform/windows/Window.h"
#include "script/read/EntryRefs.h"

// Called after the user changed the path shown for `dial`.
using HierarchyChangeProc = void (*)(WindowPtr dial, HierRec* hrec);

// An editor that uses the window has opened / closed.
void SetUpHierarchy();
void CloseHierarchy();
// The editor `dial`, being activated, shows `ref`'s path `hrec`.
void InstallHierarchy(EntryRef* ref, HierRec* hrec, WindowPtr dial, HierarchyChangeProc ChangeProc);
// The editor `dial` is deactivated.
void RemoveHierarchy(WindowPtr dial);

namespace builder_test {
// The editor whose path is installed, or null; the editors counted.
WindowPtr HierarchyOwner();
short HierarchyUsers();
}  // namespace builder_test
