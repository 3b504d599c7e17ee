// Small operations on the items of a dialog, called from nearly every
// dialog of the program: an item's rectangle, type, handle, text and
// control value; showing, enabling and moving items; the flash of a button
// pressed by key; the default-button hooks; the dimmed double of a field;
// and whether an event belongs to a window. None of them keeps state.
//
// Items are numbered from 1 with the platform's type codes (128 the
// disable flag). A hidden item has its left edge moved by 16384, so a left
// edge beyond 8191 means hidden.
#pragma once

#include "platform/base/Types.h"
#include "platform/dialogs/Dialog.h"
#include "platform/events/Events.h"

// A left edge beyond this is a hidden item's.
constexpr short kHiddenLeftEdge = 8191;
// The highlight of an inactive control.
constexpr short kInactiveHilite = 255;
// How long a button pressed by key shows pressed.
constexpr UInt32 kButtonFlashTicks = 7;

// Accessors: each reads the item's type, handle and rectangle and writes
// back only what it changes.
void GetDItemRect(DialogPtr dial, short which, Rect* box);
// Marks the item's rectangle for the dialog's next update.
void InvalDItem(DialogPtr dial, short which);
void SetDItemRect(DialogPtr dial, short which, const Rect* box);
// The type code, disable flag included; 0 for an item that is not there.
short GetDItemType(DialogPtr dial, short which);
// The control of a control item, the text of a text item.
Handle GetDItemCtl(DialogPtr dial, short which);
// Makes `proc` the item's handle, keeping its type and place.
void SetDItemProc(DialogPtr dial, short which, UserItemProcPtr proc);
// The text calls touch only static and edit texts; another item reads as
// empty and is not written.
void SetDItemText(DialogPtr dial, short which, ConstStr255Param text);
// Sets the text only when it differs, so an unchanged field does not flicker.
void SetDItemNewText(DialogPtr dial, short which, ConstStr255Param text);
// `text` has room for 256 bytes.
void GetDItemText(DialogPtr dial, short which, Str255 text);
// The same with C strings: at most 255 characters are set; `out` has room
// for 256 bytes.
void SetDItemCText(DialogPtr dial, short which, const char* text);
void GetDItemCText(DialogPtr dial, short which, char* out);
// Values above 1 are stored as 1.
void SetDItemValue(DialogPtr dial, short which, short value);
void VisDItem(DialogPtr dial, short which, short show);
// Whether the item's left edge is on this side of the hidden ones'.
Boolean IsShownDItem(DialogPtr dial, short which);

// Enables or disables an item's control; the disabled state lives in the
// control, so a disabled control item carries no disable flag. Item
// numbers beyond the list and items without a control are left alone.
void EnableDItem(DialogPtr dial, short which, short enable);
// 1 when a control item's control is not inactive, or another item's
// disable flag is clear; else 0.
short IsEnabledDItem(DialogPtr dial, short which);

// Moves the item of window `wind` by (dh, dv) with `extend` 0; otherwise
// resizes it: a positive `extend` moves the bottom-right corner, a negative
// one with negative deltas the top-left. Its control, or the text of the
// field with the focus, follows.
void OffsetDItem(WindowPtr wind, short which, short dh, short dv, short extend);

// Flashes a push button as if clicked, unless its control is inactive.
void FakeClick(DialogPtr dial, short which);

// The platform draws the default button's ring: both do nothing, but
// callers still call the first after drawing and install the second as
// the draw procedure of the user item that once held the ring.
void OutlineDefault(DialogPtr dial);
void OutlineDefaultItemProc(DialogPtr dial, int16_t which);

// Draws the text of item `real` dimmed in the rectangle of item `which`
// (the double of a disabled field), framed when `real` is an edit text.
void DrawGrayTextBox(DialogPtr dial, short which, short real);

// 1 when the event belongs elsewhere than `wind`: a click is the window's
// only in its content, a key always is, an update or activation when it
// names the window; every other event belongs elsewhere.
short EventOutsideWindow(WindowPtr wind, const EventRecord* event);
