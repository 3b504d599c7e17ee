// Selection and clicks in the graphic layout.
//
// Minimal form until the selection work: a click selects the item under it
// alone (or nothing), the arrow keys change nothing, and selecting an item
// from elsewhere marks it selected. The pending Option-click is real: the
// window's idle procedure fires it.
#pragma once

#include "builder_layout/tree/LayoutTree.h"
#include "platform/events/Events.h"

void DoLayoutClick(Point where, short modifiers);
void DoLayoutArrowKey(short key, short modifiers);
void ExternSelectItem(EntryRef* ref, SInt32 icon);

// A pending Option-click: its tick count and item (-1 none). The idle
// procedure fires it once the double-click time has passed.
extern UInt32 option_click_time;
extern short option_click_which;
// Selects item `which` and everything it owns, and redraws.
void SelectItemAndOwned(short which);
