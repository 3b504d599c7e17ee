// Dialog utilities: early form. Only what the message dialog, the progress
// bar and the window registry call so far; the toolkit's own work
// completes this file (remembered positions, list boxes, off-screen
// redraws).
#pragma once

#include "platform/base/Types.h"
#include "platform/dialogs/Dialog.h"
#include "platform/events/Events.h"

// The current dialog-key table of KeyFilter: (character, item) byte pairs
// ended by a zero character; null for none.
extern const unsigned char* keyMapping;
// Whether ActivateFrontWindow also highlights the window.
extern short activateFrontWindowHilite;

// Activates or deactivates the dialog's text field; answers 0.
short ActivateDialog(DialogPtr dialog, short on);
// Tells the front window it is (de)activated, through its registered
// procedures.
void ActivateFrontWindow(short active);
// Moves the dialog to (h, v), centring it on the main screen's free area
// in each direction whose coordinate is -1 or off that area.
void CenterDial(DialogPtr dialog, short h, short v);
// The system draws the default button's outline: nothing to do.
void OutlineDefault(DialogPtr dialog);
void GetDItemRect(DialogPtr dialog, short item, Rect* rect);
Handle GetDItemCtl(DialogPtr dialog, short item);
// Installs a user item's drawing procedure, keeping its type and place.
void SetDItemProc(DialogPtr dialog, short item, UserItemProcPtr proc);
// Dialog `id` of the application's resource file; a missing template is a
// fatal error.
DialogPtr OpenADialog(short id, short flags);
// `id` not negative: the dialog's place may be remembered under it.
void CloseADialog(DialogPtr dialog, short id);

// The grey of the shallowest screen under `rect` (the port's bounds when
// null) as the foreground colour, answering 1; where no grey exists, the
// grey pattern, answering 0. ResetColor takes that answer back.
short SetColorGrayForBox(const Rect* rect);
void ResetColor(short flag);

// The colour icon with the low 16 bits of `id`, from the resource file in
// its high 16 bits (the current chain when 0), or found by `name`; nothing
// when it is missing.
void PlotColorIcon(SInt32 id, const char* name, const Rect* rect);

// Switches an off-screen redraw in progress between buffer and screen.
void SuspendOrResumeWindowRedraw();

// The dialog key filter: Return and Enter press the default button; a key
// in `keyMapping` presses its item when that item is shown and active.
Boolean KeyFilter(DialogPtr dialog, EventRecord* event, int16_t* itemHit);
