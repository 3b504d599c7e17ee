// Dialog windows: creation from item lists and 'DLOG' templates, disposal,
// the set of open dialogs, the default and cancel items and the accessors.
#include <new>
#include <set>

#include "platform/dialogs/Dialog.h"
#include "platform/dialogs/DialogState.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/memory/Memory.h"
#include "platform/resources/Resources.h"
#include "platform/windows/Window.h"

namespace dialogs_internal {

namespace {

// Turns an item list or a stored template into a window record with a separately allocated
// DialogState, and later takes both apart. GetNewDialog decodes the template, copies its list and
// goes through NewColorDialog to MakeDialog, which enters the pointer in this set; CloseDialog
// takes it out again. Apart from GetDialogWindow, the public calls on an existing dialog test the
// set first, and refuse or do nothing for a pointer outside it. The item list passes to the dialog
// only on success, so after a null result MakeDialog's caller still has to free it.
std::set<DialogPtr>& OpenDialogs() {
  static std::set<DialogPtr> open;
  return open;
}

}  // namespace

// Compares the pointer without reading through it, so a disposed dialog gives false until its
// address is used again.
bool IsKnownDialog(DialogPtr d) { return d && OpenDialogs().count(d) != 0; }

// Scans the items of every open dialog and stops at the first match. The base type is compared, so
// disabled text items are found too; on false the outputs are left unset.
bool FindTextOwner(Handle text, DialogPtr* d, int16_t* itemNo) {
  for (DialogPtr dialog : OpenDialogs()) {
    auto& items = Peek(dialog)->state->items;
    for (size_t i = 0; i < items.size(); ++i) {
      int16_t base = BaseType(items[i].type);
      if (items[i].handle == text && (base == statText || base == editText)) {
        *d = dialog;
        *itemNo = static_cast<int16_t>(i + 1);
        return true;
      }
    }
  }
  return false;
}

int16_t NextEditField(DialogPtr d, int16_t itemNo, int direction) {
  if (!IsKnownDialog(d)) return 0;
  auto& items = Peek(d)->state->items;
  int n = static_cast<int>(items.size());
  for (int k = 1; k <= n; ++k) {
    // The second modulo brings a negative remainder back into range: with 3 items, itemNo 1 and
    // direction -1, the first step gives -1, then 2, which is item 3. The last step, k == n,
    // returns to itemNo itself, so a lone edit field is its own successor.
    int i = ((itemNo - 1 + direction * k) % n + n) % n;
    // Compares the full type, so an edit field with itemDisable set is passed over.
    if (items[i].type == editText && !IsHidden(items[i])) return static_cast<int16_t>(i + 1);
  }
  return 0;
}

namespace {

void Register(DialogPtr d) { OpenDialogs().insert(d); }
void Forget(DialogPtr d) { OpenDialogs().erase(d); }

DialogPtr MakeDialog(bool color, void* dStorage, const Rect* boundsRect, ConstStr255Param title,
                     Boolean visible, int16_t procID, WindowPtr behind, Boolean goAwayFlag,
                     int32_t refCon, Handle items) {
  if (!boundsRect || !items) {
    LMSetMemErr(paramErr);
    return nullptr;
  }
  auto* record = static_cast<DialogPeek>(dStorage);
  bool owns = record == nullptr;
  if (owns) {
    record = reinterpret_cast<DialogPeek>(NewPtrClear(sizeof(DialogRecord)));
    if (!record) return nullptr;
  }
  auto* state = new (std::nothrow) DialogState;
  if (!state) {
    if (owns) DisposePtr(reinterpret_cast<Ptr>(record));
    LMSetMemErr(memFullErr);
    return nullptr;
  }
  // Built hidden, so the items are complete before anything shows. Every
  // screen here is a colour screen, so both kinds get a colour port.
  (void)color;
  WindowPtr w = NewCWindow(record, boundsRect, title, false, procID, behind, goAwayFlag, refCon);
  if (!w) {
    // Read before the cleanup, since DisposePtr may replace the memory error.
    OSErr err = MemError();
    delete state;
    if (owns) DisposePtr(reinterpret_cast<Ptr>(record));
    LMSetMemErr(err ? err : OSErr{memFullErr});
    return nullptr;
  }
  SetWindowKind(w, dialogKind);
  record->items = items;
  record->textH = nullptr;
  // Zero-based, with -1 for no focus. FocusField adds one to get the old item, so a 0 here would
  // make it take item 1 as already focused.
  record->editField = -1;
  record->editOpen = 0;
  record->aDefItem = ok;
  record->state = state;
  state->ownsStorage = owns;
  // Must come before BuildItems and FocusField: FocusField and CloseDialog ignore a dialog that is
  // not in the set, so the failure path below would free nothing.
  Register(w);
  if (!BuildItems(w, items, 0, 0)) {
    OSErr err = MemError();
    record->items = nullptr;  // the caller keeps a list that could not be used
    // Releases the items built, the state and the window, but not the record's own memory, which
    // is freed next if it was allocated here.
    CloseDialog(w);
    if (owns) DisposePtr(reinterpret_cast<Ptr>(record));
    LMSetMemErr(err);
    return nullptr;
  }
  // Starting from 0 makes item 1 the first candidate; without an edit field the result is 0 and
  // nothing gets the focus.
  FocusField(w, NextEditField(w, 0, 1), true);
  if (visible) ShowWindow(w);
  LMSetMemErr(noErr);
  return w;
}

// Big-endian and signed: bytes FF FE give -2.
int16_t Read16(const uint8_t* p) { return static_cast<int16_t>((p[0] << 8) | p[1]); }

int32_t Read32(const uint8_t* p) {
  return static_cast<int32_t>((uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) |
                              (uint32_t(p[2]) << 8) | p[3]);
}

}  // namespace

// Places a window by a template's position word: centred on the main
// screen, or in the alert position (a third of the way down).
void PlaceByPosition(Rect* bounds, uint16_t position) {
  uint16_t how = position & 0xF800;
  if (how != 0x2800 && how != 0x3000 && how != 0x3800) return;
  Rect screen = qd.screenBits.bounds;
  int16_t top = static_cast<int16_t>(screen.top + GetMBarHeight());
  int16_t w = static_cast<int16_t>(bounds->right - bounds->left);
  int16_t h = static_cast<int16_t>(bounds->bottom - bounds->top);
  int16_t left = static_cast<int16_t>(screen.left + (screen.right - screen.left - w) / 2);
  int16_t room = static_cast<int16_t>(screen.bottom - top - h);
  // On a 640 by 480 screen with a 20-pixel menu bar, a 300 by 160 window has 300 pixels of room:
  // 0x3000 puts its top at 120, the other two words at 170. The left edge is 170 in each case.
  int16_t newTop = static_cast<int16_t>(top + (how == 0x3000 ? room / 3 : room / 2));
  OffsetRect(bounds, static_cast<int16_t>(left - bounds->left), static_cast<int16_t>(newTop - bounds->top));
}

}  // namespace dialogs_internal

using namespace dialogs_internal;

void InitDialogs(void* resumeProc) {
  (void)resumeProc;
  for (auto& p : ParamTexts()) p.clear();
  ResetAlertStage();
}

DialogPtr NewDialog(void* dStorage, const Rect* boundsRect, ConstStr255Param title,
                    Boolean visible, int16_t procID, WindowPtr behind, Boolean goAwayFlag,
                    int32_t refCon, Handle items) {
  return MakeDialog(false, dStorage, boundsRect, title, visible, procID, behind, goAwayFlag, refCon,
                    items);
}

DialogPtr NewColorDialog(void* dStorage, const Rect* boundsRect, ConstStr255Param title,
                         Boolean visible, int16_t procID, WindowPtr behind, Boolean goAwayFlag,
                         int32_t refCon, Handle items) {
  return MakeDialog(true, dStorage, boundsRect, title, visible, procID, behind, goAwayFlag, refCon,
                    items);
}

Boolean ReadDialogTemplate(Handle dlog, DialogTemplate* out) {
  if (!dlog || !*dlog || !out) return false;
  // bounds 8, procID 2, visible 1, pad 1, goAway 1, pad 1, refCon 4,
  // item list ID 2, title; then an optional position word at an even offset.
  constexpr Size kFixed = 20;
  const Size size = GetHandleSize(dlog);
  const auto* p = reinterpret_cast<const uint8_t*>(*dlog);
  // Checks the fixed part and its length byte before reading that byte, then the whole title.
  // Nothing has been written to the output when this fails.
  if (size < kFixed + 1 || kFixed + 1 + p[kFixed] > size) return false;
  out->boundsRect = Rect{Read16(p), Read16(p + 2), Read16(p + 4), Read16(p + 6)};
  out->procID = Read16(p + 8);
  out->visible = p[10] != 0;
  out->goAwayFlag = p[12] != 0;
  out->refCon = Read32(p + 14);
  out->itemsID = Read16(p + 18);
  // Copies the length byte along with the characters, hence the <= bound.
  for (int i = 0; i <= p[kFixed]; ++i) out->title[i] = p[kFixed + i];
  Size at = kFixed + 1 + p[kFixed];
  // A 4-character title ends at offset 25, so the position word is looked for at 26 and needs a
  // size of at least 28.
  if (at & 1) ++at;
  out->hasPosition = at + 2 <= size;
  out->position = out->hasPosition ? static_cast<uint16_t>(Read16(p + at)) : 0;
  return true;
}

DialogPtr GetNewDialog(int16_t dialogID, void* dStorage, WindowPtr behind) {
  DialogTemplate t{};
  if (!ReadDialogTemplate(GetResource('DLOG', dialogID), &t)) {
    LMSetMemErr(resNotFound);
    return nullptr;
  }
  if (t.hasPosition) PlaceByPosition(&t.boundsRect, t.position);

  Handle ditl = GetResource('DITL', t.itemsID);
  if (!ditl || !*ditl) {
    LMSetMemErr(resNotFound);
    return nullptr;
  }
  // The dialog owns its list; the resource stays the resource service's.
  Handle items = ditl;
  // Replaces the handle in items with a copy. Without it, CloseDialog would dispose the resource's
  // own handle.
  if (HandToHand(&items) != noErr) return nullptr;
  DialogPtr d = NewColorDialog(dStorage, &t.boundsRect, t.title, t.visible, t.procID, behind, t.goAwayFlag,
                               t.refCon, items);
  if (!d) DisposeHandle(items);
  return d;
}

// Leaves the record's memory allocated, for callers that supplied their own storage; DisposeDialog
// also frees memory allocated here.
void CloseDialog(DialogPtr theDialog) {
  if (!IsKnownDialog(theDialog)) return;
  DialogPeek p = Peek(theDialog);
  // Comes first because dropping the focus copies the text back and redraws the old field, which
  // needs the items, the state and the window still in place.
  FocusField(theDialog, 0, false);
  DisposeText(theDialog);
  DisposeItemsFrom(theDialog, 0);
  if (p->items) DisposeHandle(p->items);
  p->items = nullptr;
  // Leaves the set before the state is deleted, because FindTextOwner reads the state of every
  // dialog in it.
  Forget(theDialog);
  delete p->state;
  p->state = nullptr;
  CloseWindow(theDialog);
}

void DisposeDialog(DialogPtr theDialog) {
  if (!IsKnownDialog(theDialog)) return;
  // Read now, because CloseDialog deletes the state that holds it.
  bool owns = Peek(theDialog)->state->ownsStorage;
  CloseDialog(theDialog);
  if (owns) DisposePtr(reinterpret_cast<Ptr>(theDialog));
}

Boolean IsDialogWindow(WindowPtr window) {
  // Also needs the window kind unchanged; GetDialogFromWindow goes by the set alone.
  return IsKnownDialog(window) && reinterpret_cast<WindowPeek>(window)->windowKind == dialogKind;
}

DialogPtr GetDialogFromWindow(WindowPtr window) { return IsKnownDialog(window) ? window : nullptr; }

WindowPtr GetDialogWindow(DialogPtr dialog) { return dialog; }

TEHandle GetDialogTextEditHandle(DialogPtr dialog) {
  return IsKnownDialog(dialog) ? Peek(dialog)->textH : nullptr;
}

int16_t GetDialogKeyboardFocusItem(DialogPtr dialog) {
  if (!IsKnownDialog(dialog)) return 0;
  return static_cast<int16_t>(Peek(dialog)->editField + 1);
}

OSErr SetDialogDefaultItem(DialogPtr theDialog, int16_t newItem) {
  if (!IsKnownDialog(theDialog)) return paramErr;
  DialogPeek p = Peek(theDialog);
  int16_t old = p->aDefItem;
  if (old == newItem) return noErr;
  // Stored before the drawing below, so a redraw that consults it sees the new default. The number
  // is not range-checked: one without an item is kept and simply draws nothing.
  p->aDefItem = newItem;
  // The old button's outline goes; the new one gets its outline.
  if (DialogItem* it = ItemAt(theDialog, old); it && !IsHidden(*it)) {
    EraseItemArea(theDialog, *it);
    DrawItem(theDialog, old);
  }
  if (ItemAt(theDialog, newItem)) DrawItem(theDialog, newItem);
  return noErr;
}

OSErr SetDialogCancelItem(DialogPtr theDialog, int16_t newItem) {
  if (!IsKnownDialog(theDialog)) return paramErr;
  Peek(theDialog)->state->cancelItem = newItem;
  return noErr;
}

int16_t GetDialogDefaultItem(DialogPtr theDialog) {
  return IsKnownDialog(theDialog) ? Peek(theDialog)->aDefItem : 0;
}

int16_t GetDialogCancelItem(DialogPtr theDialog) {
  return IsKnownDialog(theDialog) ? Peek(theDialog)->state->cancelItem : 0;
}

OSErr SetDialogTracksCursor(DialogPtr theDialog, Boolean tracks) {
  if (!IsKnownDialog(theDialog)) return paramErr;
  Peek(theDialog)->state->tracksCursor = tracks != 0;
  return noErr;
}
