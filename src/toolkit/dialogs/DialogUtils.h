// Dialog utilities: early form. Opening, centring and closing dialogs and
// the key filter of modal dialogs; the toolkit's work on opening, placing
// and the key filter completes this file (remembered positions, the
// universal filter). Item operations and the keyboard focus live in their
// own files and are included here for the callers of this header.
#pragma once

#include "platform/base/Types.h"
#include "platform/dialogs/Dialog.h"
#include "platform/events/Events.h"
#include "toolkit/dialogs/DialogFocus.h"
#include "toolkit/dialogs/DialogItems.h"

// The current dialog-key table of KeyFilter: (character, item) byte pairs
// ended by a zero character; null for none.
extern const unsigned char* keyMapping;

// Moves the dialog to (h, v), centring it on the main screen's free area
// in each direction whose coordinate is -1 or off that area.
void CenterDial(DialogPtr dialog, short h, short v);
// Dialog `id` of the application's resource file; a missing template is a
// fatal error.
DialogPtr OpenADialog(short id, short flags);
// `id` not negative: the dialog's place may be remembered under it.
void CloseADialog(DialogPtr dialog, short id);

// The dialog key filter: Return and Enter press the default button; a key
// in `keyMapping` presses its item when that item is shown and active.
Boolean KeyFilter(DialogPtr dialog, EventRecord* event, int16_t* itemHit);
