// The graphic layout's tools (minimal form, see the header).
#include "builder_layout/edit/LayoutTools.h"

void LayoutToolCursorOff() {}
