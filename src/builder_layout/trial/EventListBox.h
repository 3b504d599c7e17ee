// The trial-type window's icon list and info box: selecting events by
// click and key, the palette's drop on the list, and the box that shows
// the one selected event's start and duration.
//
// Minimal form until the event-editing work: a click selects the icon under
// it (Shift adds), the arrow keys step the selection, and the info box shows
// and takes the start and duration in milliseconds; the link pop-ups and
// rubber bands are not offered yet. The duration pop-up, the duration
// editor and the ellipsis of menu 402 are complete.
#pragma once

#include "builder_layout/trial/TrialWindow.h"

short ClickOnEventList(DialogPtr dial, Point mouse, SInt32 thisClick);
void KeySelectItem(WindowPtr wind, short direction);
void SelectAllEvents(DialogPtr dial);
short DropEventInPalette(Rect* box, DialogPtr dial, short tool, short release);
// Shows the info box for event `which` (0-based) or refreshes it when shown.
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
// Hides every item of the info box.
void HideInfoBox(DialogPtr dial);
