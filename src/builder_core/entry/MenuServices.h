// What the shell's menus ask of the builder: the Build menu and its Objects
// submenu, the builder's undo step, and the hierarchy and factor-table
// views of the Windows menu.
//
// The two views are the hierarchy window's (builder_core/preview).
#pragma once

#include "builder_core/entry/BuilderUndo.h"
#include "builder_core/entry/ObjectKinds.h"
#include "builder_core/preview/HierarchyWindow.h"
