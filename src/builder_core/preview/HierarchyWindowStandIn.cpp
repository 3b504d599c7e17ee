// Stand-in until the hierarchy window lands: nothing is shown, so there is
// nothing to hide.
#include "builder_core/preview/HierarchyWindow.h"

void TemporarilyHideHierarchy() {}
