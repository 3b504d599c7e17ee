// What the factor window and the file factor window do alike with their
// frame and their access pop-up: growing or zooming, then laying the items
// out for the new size; choosing the levels' access order.
#pragma once

#include "platform/windows/Window.h"
#include "script/read/EntryRefs.h"

namespace factor_window {

// Zooms the window (`part` a zoom part) or grows it from `where`, no
// smaller than `minHeight` by `minWidth`, then lets `relayout` move the
// items and draws the whole window off screen.
void GrowOrZoom(WindowPtr wind, short part, Point where, short minHeight, short minWidth,
                void (*relayout)(WindowPtr));

// Pops up the access menu under dialog item `item`, `*current` checked;
// a new choice is written into the factor's Levels and kept in `*current`.
// True when the choice changed.
bool ChooseLevelAccess(WindowPtr wind, EntryRef* factor, short item, short* current);

}  // namespace factor_window
