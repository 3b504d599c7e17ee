// Dialog utilities: what most dialogs of the program include. Opening,
// placing and closing dialogs (OpenDialogs, WindowPosition), the key
// filters (KeyFilter), the modal loop (ModalLoop), item operations
// (DialogItems) and the keyboard focus (DialogFocus) each live in their
// own files.
#pragma once

#include "toolkit/dialogs/DialogFocus.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/dialogs/KeyFilter.h"
#include "toolkit/dialogs/ModalLoop.h"
#include "toolkit/dialogs/OpenDialogs.h"
#include "toolkit/dialogs/WindowPosition.h"
