// The pop-up of a builder window's hierarchy at its title.
#pragma once

#include "builder_core/hierarchy/Hierarchy.h"
#include "platform/windows/Window.h"

// Pops up the objects of `hrec` at the title of `wind` and opens the one
// chosen.
void DoHierachicalSelection(WindowPtr wind, HierRec* hrec);
