// The frame every builder object window shares: opening and closing with
// the zoom from and to the object's place, the one-window-per-entry and
// Windows-menu registrations, the window's geometry kept in the script
// (display data), titles made from the object's name, and the pull-down
// items the windows draw in their dialogs.
#pragma once

#include "platform/base/Types.h"
#include "platform/dialogs/Dialog.h"
#include "platform/menus/Menu.h"
#include "platform/windows/Window.h"

struct EntryRef;

// Opening flags (bits).
enum : short {
  co_UntrashRef = 1,    // take an owner share of the entry
  co_NoMenu = 2,        // not in the Windows menu
  co_NoRegister = 4,    // not the entry's registered window
  co_NoShowWindow = 8,  // not shown with the zoom
};

// Closing flags (bits); the values differ from the opening ones.
enum : short {
  cc_TrashRef = 1,   // give the owner share back
  cc_FreeData = 2,   // free the record in the reference constant
  cc_NoMenu = 4,     // not listed in the Windows menu
  cc_NoRegister = 8, // not registered as the entry's window
};

// The zoom tag of the builder's windows.
constexpr SInt32 kDesignZoomTag = 'DESI';

// Finishes opening a window whose reference constant already holds its
// WindowProcRec; `type` is its window code for the entry.
void CommonOpenWindow(WindowPtr wind, EntryRef* ref, SInt32 type, short flags);
// Undoes CommonOpenWindow and closes the dialog.
void CommonCloseWindow(WindowPtr wind, EntryRef* ref, short flags);

// Stores the window's left, top (global), width, height and "Zoomed" in
// attribute `attrib` of `ref` (a builder data attribute when `dataAttr`);
// only left and top with `posOnly`. The script is not marked changed.
// Null when the attribute cannot be had.
EntryRef* WriteOutDisplayData(WindowPtr dial, EntryRef* ref, const char* attrib, short posOnly, short dataAttr);
// Places the window from that attribute (created when missing); without
// data it is centred. `posOnly` keeps the present size.
EntryRef* ReadInDisplayData(WindowPtr dial, EntryRef* ref, const char* attrib, short posOnly, short dataAttr);

// Titles the window `tag` + name, or `tag` + `tstr` + ": " + name when the
// name does not already hold `tstr`; unless `first` the Windows menu
// follows; with `textID` that item gets the name, all selected.
void StandardUpdateWindowName(WindowPtr wind, EntryRef* ref, const char* tstr, short first, short textID,
                              const char* tag);
// The present title's "%s" replaced by `str`, as the new title.
void SetWindowTitle(WindowPtr wind, const char* str);

// Sizes item `which` to the title's width + 24 by 16 and draws it as a
// pull-down: title, frame, grey shadow and a down triangle.
void DrawPullDownItem(DialogPtr dial, short which, const char* title);
// Hilites the item and pops `menu` up below it; the item chosen, 0 for
// none (without a menu, after the button is released).
short DoPullDownMenu(DialogPtr dial, MenuHandle menu, short which);

SInt32 WindWidth(WindowPtr wind);
SInt32 WindHeight(WindowPtr wind);

// A builder flag token: set when present and neither the false word (any
// case) nor exactly "0".
bool FlagTokenSet(const char* token);
