// The attributes window's rows and drawing: making the rows from the
// type descriptions or the user attribute list, the list's own drawing of
// a row (prompt, status pair, value box), the window's icons and pop-ups,
// and laying the items out after a size change.
#pragma once

#include "builder_core/attributes/AttributesWindow.h"

// Suppresses row and item drawing while the direct-edit field draws.
extern short attribsFastRedraw;
// The template's size, taken when a window opens: the least it grows to.
extern short attribsStdHeight, attribsStdWidth;

// Rebuilds `aw`'s rows (type, set, mode and markers read now); the list
// gets as many rows, scrolled to the top when the count or type changed.
void MakeItemsList(AttribWindow* aw);
// The set number shown: the current set's, kSetOwnAttributes without sets.
short CurrentSetNumber(const AttribWindow* aw);

// The list definition of the rows: draw and hilite only.
void AttribsListProc(int16_t lMessage, Boolean lSelect, Rect* lRect, Cell lCell, int32_t lDataOffset,
                     int16_t lDataLen, ListHandle lHandle);
// The drawing procedure of the bottom anchor (item 14, never hidden): the
// icons and the type and sets pop-ups.
void UpdateAttribsStuff(DialogPtr dial, int16_t item);
// Draws row `item`'s value box (item 7 moved there).
void DrawValueClickable(DialogPtr dial, short item);
// Redraws the whole dialog.
void UpdateAttribsWind(DialogPtr dial);
// The list row's rectangle in the dialog; false when the row is scrolled
// out of view or there is no such row.
bool AttribRowRect(const AttribWindow* aw, short row, Rect* cell);
// The value box of a row of `status` in cell `cell`.
void AttribValueBox(DialogPtr dial, const Rect* cell, short status, Rect* box);
// Moves items 17 and 18 to the row's cell (their tops 3 below its top).
void PlaceStatusPair(DialogPtr dial, const Rect* cell);

// Lays the items out after a size change.
void AttribsWindowResize(WindowPtr wind);
// Zoom or grow: the layout follows; growing stops at the template's size.
void AttribsZoom(WindowPtr wind, short part, Point where);

void MySetBox(Rect* box, short top, short left, short width, short height);
// Selects row `which` alone, unless it is the one selected already.
void SelectListItem(short which, ListHandle list);
