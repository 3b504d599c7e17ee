// The program's own rules for linked lists: which cell a click selects,
// dragging a row to a new place, and moving the selection with the arrow
// keys past disabled cells. The key filter applies them to the events of
// dialogs; dialogs also call DoListClick and DoListArrow directly.
#pragma once

#include "platform/base/Types.h"
#include "platform/events/Events.h"
#include "platform/lists/List.h"

// A click with the rules' answer for a disabled cell.
constexpr Cell kDisabledCellClicked{-2, -2};
constexpr Cell kNoCellClicked{-1, -1};
// A dragged row scrolls the list at most once in this many ticks.
constexpr UInt32 kDragScrollTicks = 60;

// The visible cell whose rectangle holds `mouse` (local), or (-1, -1).
Cell FindCellClicked(Point mouse, ListHandle list);

// The click rules, for a click at `where` (local) with `modifiers`: the
// cell clicked, (-1, -1) for none (or one deselected by Command) and
// (-2, -2) for a disabled cell. `*selected` tells whether the cell was
// selected already; `*cellRect` gets its rectangle. Either may be null.
Cell ApplyListClick(ListHandle list, Point where, EventModifiers modifiers, Boolean* selected, Rect* cellRect);
// The same for the linked list of item `which` of window `wind`; (-1, -1)
// without one.
Cell DoListClick(WindowPtr wind, short which, Point mouse, EventModifiers modifiers, Boolean* selected);

// Drags the row of `cell` (its rectangle `cellRect`) while the button is
// down, scrolling when the mouse is above or below `itemBox`; answers the
// row it was dropped before. A row other than the dragged one is reported
// in the list's record (itemMoved, toBefore, hitFlag + 2).
short DragListRow(ListHandle list, const Rect* itemBox, Cell cell, const Rect* cellRect);

// Moves the selection as the arrow key `keyCode` does (Shift in
// `modifiers` grows it). With `keep`, a selected cell that may be selected
// stays; otherwise the nearest such cell is taken, first in the arrow's
// direction.
void MoveListSelection(ListHandle list, short keyCode, EventModifiers modifiers, bool keep);
// For the linked list of item `which`: the arrow characters 28 to 31 (left,
// right, up, down) move the selection; the negated characters keep a
// selected cell that may be selected. Other keys move nothing.
void DoListArrow(WindowPtr wind, short which, short key, EventModifiers modifiers);
