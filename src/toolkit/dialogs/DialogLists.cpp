// Lists in dialogs: the list record, the registry of links and their
// disabled cells, the frame, dimming and focus ring of linked items, and
// the sizing, scrolling, selection and enabling calls of dialogs.
#include "toolkit/dialogs/DialogLists.h"

#include <cstdlib>
#include <cstring>

#include "foundations/environment/LogFile.h"
#include "foundations/messages/InterfaceHelpers.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/pixels/TransferModes.h"
#include "platform/memory/Memory.h"
#include "toolkit/dialogs/DialogFocus.h"
#include "toolkit/dialogs/DialogItems.h"
#include "toolkit/drawing/ColorDepth.h"
#include "toolkit/drawing/WindowRedraw.h"

// Keeps a registry row for each handle linked to a dialog's user item and answers drawing, focus
// and enabling questions by scanning the rows. LinkListInDialog adds a row and installs
// DialogListItemProc, which later finds that row from the dialog and item number and draws the
// item. The caller's record, reached through the list's reference value, supplies choices such as
// horiz and hilite. Each row owns its set of disabled cells, which RemoveListLink frees. While
// dialogLists is null, the lookups see an empty registry.
ZYMList dialogLists = nullptr;

namespace {

constexpr SInt16 kRegistryGrowth = 4;
constexpr SInt16 kDisabledRoom = 16;
constexpr short kMessageIcon = 11;
// The ring lies 3 pixels outside the frame, which lies 1 outside the item.
constexpr short kRingOutset = 4;
constexpr short kRingWidth = 2;

ZYMList Registry() {
  if (!dialogLists) dialogLists = InitZYMList(sizeof(ListDialogItem), structure, kRegistryGrowth);
  return dialogLists;
}

SInt16 LinkCount() { return dialogLists ? dialogLists->count : 0; }

// The pointer aims into the registry's own storage, so code that removes a row and still needs its
// fields must copy it first, as RemoveListLink does.
ListDialogItem* LinkAt(SInt16 i) { return static_cast<ListDialogItem*>(GetFromList(dialogLists, i)); }

SInt16 IndexOfList(ListHandle list) {
  for (SInt16 i = 0; i < LinkCount(); ++i)
    if (LinkAt(i)->list == list) return i;
  return -1;
}

// The link of a real list; focus-only items have no cells to enable.
ListDialogItem* RealListLink(ListHandle list) {
  return IsFocusOnlyHandle(list) ? nullptr : FindListLink(list);
}

// The casts through uint16_t keep a negative column from spilling sign bits into the row half. Row
// 2, column 3 becomes 0x00020003, that is 131075.
int32_t CellValue(Cell c) {
  return static_cast<int32_t>((uint32_t{static_cast<uint16_t>(c.v)} << 16) | static_cast<uint16_t>(c.h));
}

// The disabled set as 32-bit values.
SInt32 DisabledCount(infstr set) { return set ? inflength(set) / 4 : 0; }
int32_t DisabledAt(infstr set, SInt32 i) {
  int32_t v;
  std::memcpy(&v, inftext(set) + 4 * i, sizeof v);
  return v;
}
void PutDisabledAt(infstr set, SInt32 i, int32_t v) { std::memcpy(inftext(set) + 4 * i, &v, sizeof v); }

Rect ItemBox(DialogPtr dial, short which) {
  Rect r{};
  GetDItemRect(dial, which, &r);
  return r;
}

void ReportUnlink(const char* text) {
  MsgPrint(GlobalString(sc_PROGRAM_ERROR), kMessageIcon, text, ALLOW_OK + OK_DEFAULT, LogFP);
}

// The 2-pixel ring around a linked item, drawn in mid grey or erased.
void DrawFocusRing(const Rect& itemBox, bool on) {
  Rect ring = itemBox;
  // For an item whose left edge is at 10, the frame takes column 9 and the ring columns 6 and 7,
  // since the pen draws inside the rectangle; column 8 stays clear.
  InsetRect(&ring, -kRingOutset, -kRingOutset);
  PenState saved;
  GetPenState(&saved);
  PenNormal();
  PenSize(kRingWidth, kRingWidth);
  if (on) {
    DrawImage(0, 0, &ring);
  } else {
    PenPat(&qd.white);
    FrameRect(&ring);
  }
  SetPenState(&saved);
}

// Whether the item's ring shows: it is the active item of an active dialog
// with more than one focusable item, and a focus-only item or a list that
// asks for a ring.
bool RingShows(DialogPtr dial, short which, const ListDialogItem& link) {
  ActiveItemRecord* rec = GetActiveItemRecord(dial);
  if (!rec || rec->onlyOne || !rec->on || rec->item != which) return false;
  if (IsFocusOnlyHandle(link.list)) return true;
  ListDialogItemStruct* lr = GetListDialogRecord(link.list);
  return lr && lr->hilite;
}

// A real list's frame, cells and dimming.
void DrawLinkedList(DialogPtr dial, short which, ListHandle list) {
  Rect box = ItemBox(dial, which);
  Rect frame = box;
  InsetRect(&frame, -1, -1);
  PenState saved;
  GetPenState(&saved);
  PenNormal();
  DrawImage(0, 0, &frame);
  const bool dimmed = (GetDItemType(dial, which) & itemDisable) != 0;
  short trueGrey = 0;
  // A grey colour has to be set before LUpdate so that the cells are drawn in it. A zero answer
  // selects the other way: the cells are drawn first and then thinned with a pattern, which leaves
  // out the 15-pixel scroll bar strip.
  if (dimmed) trueGrey = SetColorGrayForBox(&box);
  LUpdate(dial->visRgn, list);
  if (dimmed) {
    if (trueGrey) {
      ForeColor(blackColor);
    } else {
      Rect area = box;
      area.right = static_cast<short>(area.right - kListScrollStrip);
      InsetRect(&area, 1, 1);
      PenPat(&qd.gray);
      PenMode(patBic);
      PaintRect(&area);
    }
  }
  SetPenState(&saved);
}

}  // namespace

ListHandle CreateList(WindowPtr wind, const Rect* box, short rows, short cols, short cellh, short cellv,
                      ListDefProcPtr proc, short) {
  if (!box) return nullptr;
  Rect view = *box;
  // The list service puts the scroll bar outside the view rectangle, so the view gives up that
  // width: an item 200 pixels wide leaves 185 for cells.
  view.right = static_cast<short>(view.right - kListScrollStrip);
  const ListBounds data{0, 0, rows, cols};
  ListHandle list = LNew(&view, &data, Point{cellv, cellh}, 0, wind, true, false, false, true);
  if (list && proc) SetListDefinitionProc(list, proc);
  return list;
}

void InitListRecord(ListDialogItemStruct* rec, ListHandle list, ProcPtr drawProc) {
  if (!rec) return;
  rec->verify = kListRecordVerify;
  rec->CompareProc = nullptr;
  rec->hitFlag = 0;
  rec->moveable = 1;
  rec->linear = 1;
  rec->search = 1;
  rec->horiz = 0;
  rec->hilite = 1;
  rec->itemMoved = 0;
  rec->toBefore = 0;
  rec->data = reinterpret_cast<void*>(drawProc);
  // Only the pointer is stored, so the record must stay alive as long as GetListDialogRecord may
  // be asked about this list.
  if (list) SetListRefCon(list, reinterpret_cast<intptr_t>(rec));
}

void LinkListInDialog(DialogPtr dial, short which, ListHandle list) {
  if (!dial || !list || !Registry()) return;
  SetDItemProc(dial, which, DialogListItemProc);
  ListDialogItem link{list, dial, which, newinfstr(kDisabledRoom)};
  // On success the row takes over the new set. On failure the set is freed here, and the item's
  // draw procedure finds no row and draws nothing.
  if (!link.disabled || AddToZYMList(dialogLists, &link, 0) < 0) {
    if (link.disabled) tossinfstr(link.disabled);
    return;
  }
  NoteListLinked(dial);
}

void RemoveListLink(ListHandle list) {
  if (!dialogLists) return;
  const SInt16 at = IndexOfList(list);
  if (at < 0) {
    ReportUnlink("Unable to unlink missing list.");
    return;
  }
  // A copy, because the dialog and item number are still needed after the row is gone. Removing
  // the row before the DialogHasListLinks test makes that test count only the remaining links, so
  // the last one takes the dialog's active item record with it.
  const ListDialogItem link = *LinkAt(at);
  if (link.disabled) tossinfstr(link.disabled);
  RemoveListItem(dialogLists, at);
  ActiveItemRecord* rec = GetActiveItemRecord(link.dial);
  if (!rec) {
    ReportUnlink("Unable find dialog record in unlinking list.");
    return;
  }
  // Nothing left to take the focus leaves none rather than a stale item.
  if (rec->item == link.which && LookForNewActive(link.dial, link.which, 1, 0) == 0)
    SetActiveInDialog(link.dial, 0);
  if (!DialogHasListLinks(link.dial)) RemoveActiveItemRecord(link.dial);
}

void DialogListItemProc(DialogPtr dial, int16_t which) {
  const short item = static_cast<short>(std::abs(which));
  ListDialogItem* found = FindItemLink(dial, item);
  if (!found) return;
  const ListDialogItem link = *found;
  PortSwitch port(dial);
  const Rect box = ItemBox(dial, item);
  if (which < 0) {
    // A focus change: the ring follows whichever item holds the focus.
    ActiveItemRecord* rec = GetActiveItemRecord(dial);
    if (rec && !rec->onlyOne) DrawFocusRing(box, RingShows(dial, item, link));
  } else {
    const bool focusOnly = IsFocusOnlyHandle(link.list);
    if (!focusOnly) DrawLinkedList(dial, item, link.list);
    // A full redraw only adds the ring; erasing it is left to the call with a negative item
    // number. A disabled item gets no ring here, even when it is the active one.
    if (!(GetDItemType(dial, item) & itemDisable) && RingShows(dial, item, link)) DrawFocusRing(box, true);
  }
}

void UpdateDialogList(DialogPtr dial, short which) {
  PortSwitch port(dial);
  const Rect box = ItemBox(dial, which);
  BeginWindowRedraw(&box, 0);
  DialogListItemProc(dial, which);
  EndWindowRedraw(1);
}

Cell TopLeftCell(ListHandle list) {
  if (!list) return Cell{0, 0};
  // Cells lie on a grid, so only the first visible one can sit at the corner.
  const Cell first{(**list).visible.top, (**list).visible.left};
  Rect r{};
  LRect(&r, first, list);
  if (!EmptyRect(&r) && r.top == (**list).rView.top && r.left == (**list).rView.left) return first;
  return Cell{0, 0};
}

void ListAutoScroll(ListHandle list, short justInside) {
  if (!list) return;
  Cell sel{0, 0};
  if (!LGetSelect(true, &sel, list)) return;
  const ListRec& l = **list;
  // Only whole cells count, so a row cut off at the bottom is treated as out of view. A cell size
  // of zero gives 1 instead of a division by zero.
  const short rows = l.cellSize.v > 0 ? static_cast<short>((l.rView.bottom - l.rView.top) / l.cellSize.v) : 1;
  const short cols = l.cellSize.h > 0 ? static_cast<short>((l.rView.right - l.rView.left) / l.cellSize.h) : 1;
  const Cell top = TopLeftCell(list);
  // With 10 rows visible and row 0 on top, a selection in row 14 scrolls 5 rows when justInside is
  // set, which puts it on the last row, and 9 otherwise, which puts it in the middle. A selection
  // 3 rows above the top gives -3 or -8, and one already in view gives 0.
  auto steps = [&](int d, int visible) {
    if (d < 0) return d - (justInside ? 0 : visible / 2);
    if (d >= visible) return d - (justInside ? visible - 1 : visible / 2);
    return 0;
  };
  const auto dRows = static_cast<short>(steps(sel.v - top.v, rows));
  const auto dCols = static_cast<short>(steps(sel.h - top.h, cols));
  if (dRows || dCols) LScroll(dCols, dRows, list);
}

void SetListSize(ListHandle list, short height, short width) {
  if (!list) return;
  const ListBounds b = (**list).dataBounds;
  // CreateList starts the bounds at 0, so bottom is the row count. Going from 5 rows to 8 adds 3
  // at row 5; going back deletes 3 from row 5 on.
  if (height > b.bottom)
    LAddRow(static_cast<short>(height - b.bottom), b.bottom, list);
  else if (height < b.bottom)
    LDelRow(static_cast<short>(b.bottom - height), height, list);
  const short cols = (**list).dataBounds.right;
  if (width > cols)
    LAddColumn(static_cast<short>(width - cols), cols, list);
  else if (width < cols)
    LDelColumn(static_cast<short>(cols - width), width, list);
}

void SetListSizeAndSelectNew(ListHandle list, short height, short width) {
  if (!list) return;
  const ListBounds before = (**list).dataBounds;
  SetListSize(list, height, width);
  const ListBounds after = (**list).dataBounds;
  // Growth in one direction is enough to select the new last cell, even if the other direction
  // shrank.
  if (after.bottom <= before.bottom && after.right <= before.right) return;
  const Cell last{static_cast<short>(height - 1), static_cast<short>(width - 1)};
  DeselectExceptThisCell(last, list);
  LSetSelect(true, last, list);
  ListAutoScroll(list, 0);
}

short GetDialogListSelect(WindowPtr wind, short which) {
  ListHandle list = GetDialogList(GetDialogFromWindow(wind), which);
  if (!list) return -1;
  Cell c{0, 0};
  if (!LGetSelect(true, &c, list)) return -1;
  ListDialogItemStruct* rec = GetListDialogRecord(list);
  return rec && rec->horiz ? c.h : c.v;
}

short CountDialogListSelect(WindowPtr wind, short which) {
  ListHandle list = GetDialogList(GetDialogFromWindow(wind), which);
  if (!list) return 0;
  short n = 0;
  Cell c{0, 0};
  while (LGetSelect(true, &c, list)) {
    ++n;
    // LGetSelect searches from c onward, c included, so without this step past the found cell the
    // loop would count the same one for ever. LNextCell answers false after the last cell.
    if (!LNextCell(true, true, &c, list)) break;
  }
  return n;
}

void EnableListItem(short enable, short which, ListHandle list) {
  if (which == -1) {
    if (ListDialogItem* link = RealListLink(list)) zeroinf(link->disabled);
    return;
  }
  ListDialogItemStruct* rec = GetListDialogRecord(list);
  const Cell cell = rec && rec->horiz ? Cell{0, which} : Cell{which, 0};
  EnableListCell(enable, cell, list);
}

void EnableListCell(short enable, Cell cell, ListHandle list) {
  ListDialogItem* link = RealListLink(list);
  if (!link) return;
  const int32_t value = CellValue(cell);
  if (!enable) {
    infaddlong(link->disabled, value);
    return;
  }
  // A cell disabled twice has two entries, so the scan goes on past the first match. Enabling row
  // 3, column 0 turns each 196608 into -1, and the set keeps its length.
  for (SInt32 i = 0; i < DisabledCount(link->disabled); ++i)
    if (DisabledAt(link->disabled, i) == value) PutDisabledAt(link->disabled, i, -1);
}

void DeselectExceptThisCell(Cell cell, ListHandle list) {
  if (!list) return;
  Cell c{0, 0};
  while (LGetSelect(true, &c, list)) {
    if (!(c == cell)) LSetSelect(false, c, list);
    if (!LNextCell(true, true, &c, list)) break;
  }
}

int16_t StandardListCompare(Ptr a, Ptr b, int16_t lena, int16_t lenb) {
  // A cell text shorter than the typed text cannot begin with it, and this test also keeps the
  // loop inside a. "Network" matches "net", "Ne" does not, and an empty typed text matches any
  // cell. The 1 means no match, not an order.
  if (lena < lenb) return 1;
  auto lower = [](unsigned char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<unsigned char>(ch + 32) : ch; };
  for (int16_t i = 0; i < lenb; ++i)
    if (lower(static_cast<unsigned char>(a[i])) != lower(static_cast<unsigned char>(b[i]))) return 1;
  return 0;
}

ListDialogItem* FindListLink(ListHandle list) {
  const SInt16 at = list ? IndexOfList(list) : -1;
  return at < 0 ? nullptr : LinkAt(at);
}

ListDialogItem* FindItemLink(DialogPtr dial, short which) {
  for (SInt16 i = 0; i < LinkCount(); ++i) {
    ListDialogItem* link = LinkAt(i);
    if (link->dial == dial && link->which == which) return link;
  }
  return nullptr;
}

bool IsFocusOnlyHandle(ListHandle list) {
  return list && GetHandleSize(reinterpret_cast<Handle>(list)) < kListRecordMinBytes;
}

ListHandle GetDialogList(DialogPtr dial, short which) {
  ListDialogItem* link = dial ? FindItemLink(dial, which) : nullptr;
  return link && !IsFocusOnlyHandle(link->list) ? link->list : nullptr;
}

ListDialogItemStruct* GetListDialogRecord(ListHandle list) {
  // GetListRefCon needs a list record, which a focus-only handle is too short to hold, so that
  // case leaves first. The reference value must be 0 or point to readable memory, as verify is
  // read through it.
  if (!list || IsFocusOnlyHandle(list)) return nullptr;
  auto* rec = reinterpret_cast<ListDialogItemStruct*>(GetListRefCon(list));
  return rec && rec->verify == kListRecordVerify ? rec : nullptr;
}

bool IsListCellDisabled(ListHandle list, Cell cell) {
  ListDialogItem* link = RealListLink(list);
  if (!link) return false;
  const int32_t value = CellValue(cell);
  for (SInt32 i = 0; i < DisabledCount(link->disabled); ++i)
    if (DisabledAt(link->disabled, i) == value) return true;
  return false;
}

// Focus-only items count as well, so RemoveListLink keeps the active item record until the last
// link of either kind is gone.
bool DialogHasListLinks(DialogPtr dial) {
  for (SInt16 i = 0; i < LinkCount(); ++i)
    if (LinkAt(i)->dial == dial) return true;
  return false;
}
