// Selection and clicks in the graphic layout.
//
// Minimal form until the selection work: a click selects the item under it
// alone (or nothing), the arrow keys change nothing, and selecting an item
// from elsewhere marks it selected.
#pragma once

#include "builder_layout/tree/LayoutTree.h"
#include "platform/events/Events.h"

void DoLayoutClick(Point where, short modifiers);
void DoLayoutArrowKey(short key, short modifiers);
void ExternSelectItem(EntryRef* ref, SInt32 icon);
