// Dialog utilities: early form. Only what the message dialog, the progress
// bar and the window registry call so far; the toolkit's dialog work
// completes this file (remembered positions, list boxes).
#pragma once

#include "platform/base/Types.h"
#include "platform/dialogs/Dialog.h"
#include "platform/events/Events.h"

// The current dialog-key table of KeyFilter: (character, item) byte pairs
// ended by a zero character; null for none.
extern const unsigned char* keyMapping;

// Activates or deactivates the dialog's text field; answers 0.
short ActivateDialog(DialogPtr dialog, short on);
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

// The dialog key filter: Return and Enter press the default button; a key
// in `keyMapping` presses its item when that item is shown and active.
Boolean KeyFilter(DialogPtr dialog, EventRecord* event, int16_t* itemHit);
