// Pop-up menu items of dialogs: the state of a dialog's pop-up, its draw
// procedure and the click that chooses from it.
#pragma once

#include "platform/base/Types.h"
#include "platform/dialogs/Dialog.h"
#include "platform/menus/Menu.h"

// The pop-up of a dialog that uses the two procedures below.
struct DialogPopupRec {
  MenuHandle menu;
  int16_t current;  // the chosen menu item
};

// The window's 32-bit reference value cannot hold a host pointer, so a
// dialog's pop-up record is registered here instead; null forgets it. The
// record stays the caller's.
void SetDialogPopupRec(DialogPtr dial, DialogPopupRec* rec);
DialogPopupRec* GetDialogPopupRec(DialogPtr dial);

// User-item draw procedure: draws the registered pop-up at item `which`.
void DialogPopupDrawProc(DialogPtr dial, int16_t which);
// The new choice of the registered pop-up, or 0.
short DialogPopupClick(DialogPtr dial, short which);
// Pops `menu` up at item `which` starting at `*current`; a choice other
// than `*current` is stored there, drawn and answered, else 0.
short StandardPopupClick(DialogPtr dial, MenuHandle menu, short which, int16_t* current);
