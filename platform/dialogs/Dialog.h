// Dialogs: windows of kind 2 whose contents are a numbered list of items
// (controls, static and editable texts, icons, pictures and user items)
// built from item lists in the 'DITL' template format; the modal dialog
// call with its filter, modeless dialog events, parameter texts ^0 to ^3,
// default and cancel items, and alerts from 'ALRT' templates.
//
// Items are numbered from 1 in template order. Rectangles are local to the
// dialog's port. A hidden item keeps its place in the list with its left
// and right edges moved by 16384, so its rectangle reads back far off; it
// draws nothing and takes no click. Item texts are Pascal strings at the
// call boundary; an item's text handle holds the bytes without a length.
#pragma once

#include <string>
#include <vector>

#include "platform/base/Types.h"
#include "platform/controls/Control.h"
#include "platform/windows/Window.h"

struct EventRecord;
struct TERec;
using TEHandle = TERec**;

// Item type codes; itemDisable added means the item reports no clicks.
enum : int16_t {
  userItem = 0,
  ctrlItem = 4,
  btnCtrl = 0,
  chkCtrl = 1,
  radCtrl = 2,
  resCtrl = 3,
  helpItem = 1,
  statText = 8,
  editText = 16,
  iconItem = 32,
  picItem = 64,
  itemDisable = 128,
};

// Items of the standard alerts.
enum : int16_t { ok = 1, cancel = 2, kStdOkItemIndex = 1, kStdCancelItemIndex = 2 };

// How AppendDITL places the new items: over the old ones, to the right of
// them, below them; a negative method -n places them relative to item n.
using DITLMethod = int16_t;
enum : DITLMethod { overlayDITL = 0, appendDITLRight = 1, appendDITLBottom = 2 };

// Icons of the standard alerts (drawn by the alert calls).
enum : int16_t { kStopIcon = 0, kNoteIcon = 1, kCautionIcon = 2 };

// Hidden items' edges are moved by this much.
constexpr int16_t kHiddenItemOffset = 16384;
// The most bytes an edit field holds (its text is a Pascal string at the
// call boundary); typing or pasting beyond is refused with a beep.
constexpr int16_t kMaxFieldText = 255;

struct DialogRecord {
  WindowRecord window;
  Handle items;       // the item list in the template format, as it stands
  TEHandle textH;     // the one text-edit record of the dialog's edit fields
  int16_t editField;  // the edit field with the focus, as item number - 1; -1 none
  int16_t editOpen;
  int16_t aDefItem;   // the default item (1 unless set otherwise)
  // The dialog service's own state.
  struct DialogState* state;
};
using DialogPeek = DialogRecord*;

// Draw procedure of a user item; installed as the item's handle.
using UserItemProcPtr = void (*)(DialogPtr theDialog, int16_t itemNo);
using UserItemUPP = UserItemProcPtr;
// A filter sees every event of ModalDialog (and Alert) first; it answers
// true with *itemHit set to end the call.
using ModalFilterProcPtr = Boolean (*)(DialogPtr theDialog, EventRecord* theEvent,
                                       int16_t* itemHit);
using ModalFilterUPP = ModalFilterProcPtr;

// Converts a user item's draw procedure to and from the item handle.
inline Handle UserItemHandle(UserItemProcPtr proc) { return reinterpret_cast<Handle>(proc); }
inline UserItemProcPtr UserItemProc(Handle h) { return reinterpret_cast<UserItemProcPtr>(h); }

// ---------------------------------------------------------------------------
// Set-up, creation and disposal.

// Forgets the parameter texts and the alert stage; safe to call again.
void InitDialogs(void* resumeProc);

// `items` is an item list in the template format; the dialog takes it over
// and disposes of it with itself. `behind` as for NewWindow. A null result
// means memory was short or the item list was malformed (MemError()).
DialogPtr NewDialog(void* dStorage, const Rect* boundsRect, ConstStr255Param title,
                    Boolean visible, int16_t procID, WindowPtr behind, Boolean goAwayFlag,
                    int32_t refCon, Handle items);
DialogPtr NewColorDialog(void* dStorage, const Rect* boundsRect, ConstStr255Param title,
                         Boolean visible, int16_t procID, WindowPtr behind, Boolean goAwayFlag,
                         int32_t refCon, Handle items);
// The fields of a 'DLOG' template, read from its big-endian bytes.
struct DialogTemplate {
  Rect boundsRect;
  int16_t procID;
  Boolean visible;
  Boolean goAwayFlag;
  int32_t refCon;
  int16_t itemsID;  // the 'DITL'
  Str255 title;
  Boolean hasPosition;  // the optional position word follows the title
  uint16_t position;
};
// False when the handle is null, purged or too short for its fields.
Boolean ReadDialogTemplate(Handle dlog, DialogTemplate* out);
// From a 'DLOG' template and its 'DITL'; null when either is missing
// (resNotFound) or malformed.
DialogPtr GetNewDialog(int16_t dialogID, void* dStorage, WindowPtr behind);
// Disposes of the items, the text-edit record and the window.
void DisposeDialog(DialogPtr theDialog);
// The same for a dialog in the caller's storage: the record is left.
void CloseDialog(DialogPtr theDialog);

// Whether the window is a dialog made here (kind 2 and known).
Boolean IsDialogWindow(WindowPtr window);
DialogPtr GetDialogFromWindow(WindowPtr window);
WindowPtr GetDialogWindow(DialogPtr dialog);
TEHandle GetDialogTextEditHandle(DialogPtr dialog);
// The item number of the edit field with the focus, 0 when none.
int16_t GetDialogKeyboardFocusItem(DialogPtr dialog);

// ---------------------------------------------------------------------------
// Drawing.

// Draws every shown item and the default button's outline.
void DrawDialog(DialogPtr theDialog);
// Draws the shown items that intersect the region (local coordinates).
void UpdateDialog(DialogPtr theDialog, RgnHandle updateRgn);

// ---------------------------------------------------------------------------
// Items.

// Type (with itemDisable), handle and rectangle of an item; the fields of
// an item number outside 1..count are left alone. Any pointer may be null.
void GetDialogItem(DialogPtr theDialog, int16_t itemNo, int16_t* itemType, Handle* item,
                   Rect* box);
// Replaces the type, handle and rectangle; a user item's handle is its
// draw procedure (UserItemHandle).
void SetDialogItem(DialogPtr theDialog, int16_t itemNo, int16_t itemType, Handle item,
                   const Rect* box);
// Hiding moves the item's left and right edges by 16384 (nothing when
// already hidden), hides its control and erases it; showing moves them
// back and draws it.
void HideDialogItem(DialogPtr theDialog, int16_t itemNo);
void ShowDialogItem(DialogPtr theDialog, int16_t itemNo);
// The item under a local point as item number - 1, or -1 for none.
int16_t FindDialogItem(DialogPtr theDialog, Point thePt);

// Text of a static or edit item given by its handle; setting redraws the
// item in whichever dialog holds it.
void GetDialogItemText(Handle item, Str255 text);
void SetDialogItemText(Handle item, ConstStr255Param text);
// Gives the focus to edit field itemNo and selects strtSel..endSel
// (clipped to the text; 32767 for the end); item 0 takes the focus from
// every field, and any other item that is no edit field is left alone.
void SelectDialogItemText(DialogPtr theDialog, int16_t itemNo, int16_t strtSel, int16_t endSel);

// Item lists in the template format.
void AppendDITL(DialogPtr theDialog, Handle theHandle, DITLMethod method);

// Adds one item to an item list being built in the template format (the
// count in front is the caller's): its rectangle, type and data, padded.
void AppendTemplateItem(std::vector<uint8_t>* list, uint8_t type, const Rect& r, const std::string& data = "");
void ShortenDITL(DialogPtr theDialog, int16_t numberItems);
int16_t CountDITL(DialogPtr theDialog);

// The default item (answers Return and Enter; its button has the outline)
// and the cancel item (answers Escape and Command-period). 0 means none.
OSErr SetDialogDefaultItem(DialogPtr theDialog, int16_t newItem);
OSErr SetDialogCancelItem(DialogPtr theDialog, int16_t newItem);
int16_t GetDialogDefaultItem(DialogPtr theDialog);
int16_t GetDialogCancelItem(DialogPtr theDialog);
OSErr SetDialogTracksCursor(DialogPtr theDialog, Boolean tracks);

// ---------------------------------------------------------------------------
// Parameter texts: ^0 to ^3 in static and edit texts are replaced by them
// (null leaves one as it is).
void ParamText(ConstStr255Param param0, ConstStr255Param param1, ConstStr255Param param2,
               ConstStr255Param param3);
void GetParamText(StringPtr param0, StringPtr param1, StringPtr param2, StringPtr param3);

// ---------------------------------------------------------------------------
// Events.

// Runs the front dialog until an enabled item is hit or the filter ends
// the call: every event goes to the filter first (null events included);
// then Return and Enter press the default item, Escape and Command-period
// the cancel item (when one is set); clicks outside the dialog beep; update
// events of other windows that the filter leaves are answered so they do
// not come back.
void ModalDialog(ModalFilterUPP modalFilter, int16_t* itemHit);
// Whether the event belongs to a dialog (its window, or the front window
// for keys and null events).
Boolean IsDialogEvent(const EventRecord* theEvent);
// Handles a dialog's event: updates, activation, clicks in items, typing
// into the focused edit field, where Command-X, C and V cut, copy and paste
// through the private text scrap. True with the dialog and item number
// when an enabled item was hit (typing, cutting and pasting hit the field).
Boolean DialogSelect(const EventRecord* theEvent, DialogPtr* theDialog, int16_t* itemHit);
// The standard filter: Return and Enter to the default item, Escape and
// Command-period to the cancel item, each after flashing its button.
Boolean StdFilterProc(DialogPtr theDialog, EventRecord* event, int16_t* itemHit);
OSErr GetStdFilterProc(ModalFilterUPP* theProc);
// Cut, copy, paste and clear on the focused edit field.
void DialogCut(DialogPtr theDialog);
void DialogCopy(DialogPtr theDialog);
void DialogPaste(DialogPtr theDialog);
void DialogDelete(DialogPtr theDialog);

// ---------------------------------------------------------------------------
// Alerts from 'ALRT' templates (bounds, item list, stages). The stage
// moves on with each repeat of the same alert: it chooses the default
// item (1 or 2), whether the box shows, and how many beeps sound. An alert
// whose box does not show at this stage answers -1.
int16_t Alert(int16_t alertID, ModalFilterUPP modalFilter);
int16_t StopAlert(int16_t alertID, ModalFilterUPP modalFilter);
int16_t NoteAlert(int16_t alertID, ModalFilterUPP modalFilter);
int16_t CautionAlert(int16_t alertID, ModalFilterUPP modalFilter);
int16_t GetAlertStage();
void ResetAlertStage();

// ---------------------------------------------------------------------------
// Short names of the same calls.

inline void GetDItem(DialogPtr d, int16_t i, int16_t* t, Handle* h, Rect* r) {
  GetDialogItem(d, i, t, h, r);
}
inline void SetDItem(DialogPtr d, int16_t i, int16_t t, Handle h, const Rect* r) {
  SetDialogItem(d, i, t, h, r);
}
inline void HideDItem(DialogPtr d, int16_t i) { HideDialogItem(d, i); }
inline void ShowDItem(DialogPtr d, int16_t i) { ShowDialogItem(d, i); }
inline int16_t FindDItem(DialogPtr d, Point p) { return FindDialogItem(d, p); }
inline void GetIText(Handle h, Str255 t) { GetDialogItemText(h, t); }
inline void SetIText(Handle h, ConstStr255Param t) { SetDialogItemText(h, t); }
inline void SelIText(DialogPtr d, int16_t i, int16_t s, int16_t e) {
  SelectDialogItemText(d, i, s, e);
}
inline void DisposDialog(DialogPtr d) { DisposeDialog(d); }
inline void UpdtDialog(DialogPtr d, RgnHandle r) { UpdateDialog(d, r); }
inline void DlgCut(DialogPtr d) { DialogCut(d); }
inline void DlgCopy(DialogPtr d) { DialogCopy(d); }
inline void DlgPaste(DialogPtr d) { DialogPaste(d); }
inline void DlgDelete(DialogPtr d) { DialogDelete(d); }
