// The trial-type window's icon list and info box: selecting events by
// click, rubber band and arrow keys, dragging icons, creating events from
// the palette, and the box that shows and edits the one selected event's
// start (offset, link kind, referenced event) and duration.
#pragma once

#include "builder_layout/trial/TrialWindow.h"

short ClickOnEventList(DialogPtr dial, Point mouse, SInt32 thisClick);
void KeySelectItem(WindowPtr wind, short direction);
void SelectAllEvents(DialogPtr dial);
short DropEventInPalette(Rect* box, DialogPtr dial, short tool, short release);
// Shows the info box for event `which` (0-based) when `show` is set, else
// refreshes the items that apply when the box shows that event.
void ShowAppropriateStuff(DialogPtr dial, short which, short refresh, short show);
void FillInTextData(TrialWindow* temp, short which);
void HandleInfoBox(DialogPtr dial, short item);
void DoReferenceMenu(WindowPtr wind, short item);
void ClickDurationMenu(DialogPtr dial);
void DoSelectedDuration(DialogPtr dial);
void DrawDialogStrings(DialogPtr dial, short which);
// Pops up menu 402 for `evt`: at the global point `mouse`, or on item 27
// when `mouse` is null; writes a changed kind and opens the duration editor
// for the input-conditions kind.
void DoDurationPopUp(DialogPtr dial, EntryRef* ref, EventItem* evt, Point* mouse, HierRec* hrec);
void DoEventDurationDialog(EntryRef* event, EntryRef* trial, HierRec* hrec);
// Item 4 of menu 402 ends in an ellipsis while this window shows the menu.
void SetUpDuration();
void RestoreDuration();
void ChangeLastChar(MenuHandle menu, short position, short newChar);
// The info box's pop-up, duration text or enabled field under the global
// point, 0 when none shows there: the box's frame lies over them all and
// would take their clicks.
short InfoBoxItemAt(DialogPtr dial, Point global);
// A click at the global point in the start or duration field: the caret
// goes there (`extend`: the selection grows to it).
void ClickInInfoField(DialogPtr dial, short item, Point global, short extend);
// Hides every item of the info box.
void HideInfoBox(DialogPtr dial);
