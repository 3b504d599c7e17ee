// Stand-in until the hierarchy window's area lands: pops up nothing and
// opens nothing.
#include "builder_core/preview/HierarchicalSelection.h"

void DoHierachicalSelection(WindowPtr, HierRec*) {}
