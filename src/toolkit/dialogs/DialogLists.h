// Lists in dialogs: a list of the platform's list service placed over a
// user item and linked to it, so that it is drawn with its frame, can be
// the dialog's active item with a focus ring, and takes clicks, drags,
// arrow keys and type-ahead by this program's rules (ListClicks.h). This
// file holds the list record, the registry of links with each list's
// disabled cells, the drawing, and the list operations dialogs call.
//
// A handle shorter than any list record may be linked instead of a list:
// such a focus-only item takes part in the focus cycle and gets a focus
// ring, but no list handling.
#pragma once

#include "foundations/lists/ListUtils.h"
#include "foundations/memory/InfiniteString.h"
#include "platform/base/Types.h"
#include "platform/dialogs/Dialog.h"
#include "platform/lists/List.h"

constexpr int16_t kListRecordVerify = 42;
// Bits of `hitFlag`; callers test bits, since both may be raised.
enum : int16_t {
  kListHitOpened = 1,  // a double-click or Command-Down Arrow
  kListHitMoved = 2,   // a row was dragged to a new place
};
// The width of a list's vertical scroll bar strip inside its item.
constexpr short kListScrollStrip = 15;

// One list linked into a dialog, owned by the caller and found through the
// list's reference value.
struct ListDialogItemStruct {
  int16_t verify;  // kListRecordVerify
  // Type-ahead comparison (cell text, typed text, their lengths): 0 on a
  // match; none means StandardListCompare.
  ListSearchProcPtr CompareProc;
  int16_t hitFlag;  // raised by the key filter, cleared by the dialog
  uint16_t moveable : 1;  // rows can be dragged to a new place
  uint16_t linear : 1;    // one-dimensional: the cross arrows act along it
  uint16_t search : 1;    // typing selects by type-ahead
  uint16_t spareFlags : 4;
  uint16_t horiz : 1;     // one row of many columns
  uint16_t hilite : 8;    // nonzero: a focus ring when active
  // 16-bit, so drags work in lists longer than 127 rows.
  int16_t itemMoved;  // the row dragged
  int16_t toBefore;   // the row it was dropped before
  void* data;         // the caller's; InitListRecord puts the draw procedure here
};

// A row of the registry: one link.
struct ListDialogItem {
  ListHandle list;  // the list, or a focus-only handle
  DialogPtr dial;
  int16_t which;     // the user item it covers
  infstr disabled;   // 32-bit cell values (row high, column low); -1 a removed one
};

// The registry of links, made on first use; null until then.
extern ZYMList dialogLists;

// A new list over `box` less the scroll bar strip (the custom list of the
// builder and attribute windows too): `rows` x `cols` cells of
// `cellh` x `cellv` pixels, drawn by `proc` (null: the standard
// definition), with a vertical scroll bar only. `flags` has no effect.
ListHandle CreateList(WindowPtr wind, const Rect* box, short rows, short cols, short cellh, short cellv,
                      ListDefProcPtr proc, short flags);
// Fills `rec` with the usual settings (moveable, linear, search, hilite)
// and makes it the list's reference value.
void InitListRecord(ListDialogItemStruct* rec, ListHandle list, ProcPtr drawProc);
// Links the list (or a focus-only handle) to user item `which`.
void LinkListInDialog(DialogPtr dial, short which, ListHandle list);
// Unlinks the list before its dialog closes; an unknown list is reported.
void RemoveListLink(ListHandle list);

// The draw procedure of linked items; a negative `which` redraws only the
// focus ring of item -which.
void DialogListItemProc(DialogPtr dial, int16_t which);
// Redraws one linked item at once, off screen.
void UpdateDialogList(DialogPtr dial, short which);

// The cell at the view's top-left corner; (0, 0) when none is.
Cell TopLeftCell(ListHandle list);
// Scrolls the first selected cell into view: just inside the nearer edge
// when `justInside`, else to the middle.
void ListAutoScroll(ListHandle list, short justInside);
// Adds or removes rows and then columns at the end.
void SetListSize(ListHandle list, short height, short width);
// The same; when the list grew, its last cell alone is selected and
// scrolled to the middle.
void SetListSizeAndSelectNew(ListHandle list, short height, short width);

// The first selected row (column of a horizontal list) of item `which`,
// -1 without a selection or list.
short GetDialogListSelect(WindowPtr wind, short which);
// The number of selected cells of item `which`, 0 without a list.
short CountDialogListSelect(WindowPtr wind, short which);
// Disables or enables row `which` (column of a horizontal list); -1
// enables every cell. Nothing is redrawn.
void EnableListItem(short enable, short which, ListHandle list);
void EnableListCell(short enable, Cell cell, ListHandle list);
// Deselects every cell but `cell`, whose own state stays.
void DeselectExceptThisCell(Cell cell, ListHandle list);
// 0 when the cell's text `a` begins with the typed text `b`, ASCII letters
// compared without case.
int16_t StandardListCompare(Ptr a, Ptr b, int16_t lena, int16_t lenb);

// Lookups for the key filter and the focus. The pointers into the
// registry stay valid until the next link or unlink.
ListDialogItem* FindListLink(ListHandle list);
ListDialogItem* FindItemLink(DialogPtr dial, short which);
// Whether a linked handle is a focus-only item rather than a list.
bool IsFocusOnlyHandle(ListHandle list);
// The real list linked to item `which`, or null.
ListHandle GetDialogList(DialogPtr dial, short which);
// The list's record, or null when its reference value holds none.
ListDialogItemStruct* GetListDialogRecord(ListHandle list);
// Whether the cell is in the list's disabled set.
bool IsListCellDisabled(ListHandle list, Cell cell);
// Whether the dialog has any link left.
bool DialogHasListLinks(DialogPtr dial);
