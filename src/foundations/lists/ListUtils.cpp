// Handle-based lists: library state, memory procedures, creation and
// destruction, adding, reading, removing, reshaping and freezing.
// Searching and sorting live in ListUtilsSearch.cpp, archives in
// ListUtilsArchive.cpp.
#include "foundations/lists/ListUtils.h"

#include <cstring>
#include <new>

#include "foundations/lists/StringUtils.h"
#include "platform/memory/Memory.h"

// Keeps growable lists in relocatable blocks: equal-sized slots in one and, for strings and byte
// blocks, the bytes in a second that the slots address by offset. An add looks for a duplicate
// when asked, makes room in both blocks, and only then writes the slot and moves the counts,
// because a resize can move memory and invalidate raw addresses. The memory procedures, error
// handler and scratch block are shared by all lists, so the procedures that release a block must
// match those that allocated it. Freezes nest, and a floating list's blocks unlock at the last
// thaw.
SInt32 listAllocCount = 0;

namespace {

// Step numbers passed as `line` with memory failures: one per call site.
enum : SInt16 {
  // Each later name takes the next number, so inserting one in the middle renumbers the failures
  // reported for those after it. Starting at 1 keeps them apart from the -1 of usage errors.
  kStepInitText = 1,
  kStepInitItems,
  kStepGrowItems,
  kStepGrowText,
  kStepScratchFree,
  kStepScratchAlloc,
  kStepMinimizeText,
  kStepMinimizeItems,
  kStepKillText,
  kStepKillItems,
  kStepKillRecord,
  kStepAppendText,
  kStepAppendItems,
  kStepDuplicateRecord,
  kStepDuplicateItems,
  kStepDuplicateText,
  kStepArrayAlloc,
};

Ptr DefaultAllocate(SInt32 size) { return NewPtr(size); }
// DisposePtr answers nothing itself, so the outcome is read from the memory manager's last error.
OSErr DefaultDeallocate(Ptr ptr) {
  DisposePtr(ptr);
  return LMGetMemErr();
}
Handle DefaultAllocHandle(SInt32 size) { return NewHandle(size); }
OSErr DefaultDeallocHandle(Handle hand) {
  DisposeHandle(hand);
  return LMGetMemErr();
}
Handle DefaultResizeHandle(Handle hand, SInt32 size) {
  SetHandleSize(hand, size);
  return hand;
}

ListAllocateProc AllocateProc = DefaultAllocate;
ListDeallocateProc DeallocateProc = DefaultDeallocate;
ListAllocHandleProc AllocHandleProc = DefaultAllocHandle;
ListDeallocHandleProc DeallocHandleProc = DefaultDeallocHandle;
ListResizeHandleProc ResizeHandleProc = DefaultResizeHandle;
ListCheckMemoryProc CheckPtrProc = nullptr;
ListUtilsErrorReporter appl_error_handler = nullptr;

// Scratch block for blocks given as data and length: a length word and the
// data, kept between calls.
Handle block_add_handle = nullptr;
// Counts the two bytes of the length word as well: a block of 10 bytes needs 12 here.
SInt32 block_add_size = 0;

bool IsFloating(ZYMList list) { return (list->flags & LIST_FLAG_FLOATING) != 0; }

// Covers used and free slots together. `count` + `open` stays within `kListMaxCount`, so the
// product with a 16-bit slot size fits in 32 bits.
SInt32 ItemsBytes(ZYMList list) { return (static_cast<SInt32>(list->count) + list->open) * list->size; }

// An error set by the procedure wins; an empty answer without one becomes `memFullErr`, so callers
// can test the code alone.
OSErr Checked(bool gotNothing) {
  OSErr err = LMGetMemErr();
  if (err == noErr && gotNothing) err = memFullErr;
  return err;
}

// Clears `bytes` bytes at `from` of a block, so that free slots and spare
// text never carry stale heap bytes into an archive.
void ClearTail(Handle hand, SInt32 from, SInt32 to) {
  // `to` is an end offset, not a length: 24 and 48 clear 24 bytes. When the block did not grow,
  // nothing is touched.
  if (to > from) std::memset(*hand + from, 0, static_cast<size_t>(to - from));
}

// Frees a half-built list after a failed creation step.
void DiscardParts(Ptr record, Handle items, Handle text) {
  if (text) list_internal::CallDeallocHandle(text);
  if (items) list_internal::CallDeallocHandle(items);
  if (record) list_internal::CallDeallocate(record);
}

}  // namespace

// Copies `block` behind a big-endian length word into the scratch block,
// growing it when too small, and locks it; null after a reported failure.
Handle list_internal::FillScratch(const void* block, SInt16 length) {
  // Widened before the addition, since a length of 32767 needs 32769 bytes, more than 16 bits can
  // hold.
  SInt32 need = static_cast<SInt32>(length) + 2;
  if (!block_add_handle || block_add_size < need) {
    // The old block is freed before the new one is allocated, as its content need not survive.
    // Handle and size are reset first, so a failure on either step leaves an empty scratch that
    // the next call fills afresh.
    if (block_add_handle) {
      OSErr err = list_internal::CallDeallocHandle(block_add_handle);
      block_add_handle = nullptr;
      block_add_size = 0;
      if (err) {
        list_internal::Report(err, kStepScratchFree, nullptr);
        return nullptr;
      }
    }
    Handle fresh = nullptr;
    OSErr err = list_internal::CallAllocHandle(need, &fresh);
    if (err) {
      list_internal::Report(err, kStepScratchAlloc, nullptr);
      return nullptr;
    }
    block_add_handle = fresh;
    block_add_size = need;
  }
  HLock(block_add_handle);
  list_internal::PutBlockLength(*block_add_handle, length);
  if (length > 0) std::memcpy(*block_add_handle + 2, block, static_cast<size_t>(length));
  return block_add_handle;
}

namespace {

// Where a caller's item lies inside one of the list's own blocks, so it can
// be found again after that block moves.
struct InnerSource {
  // Points at the list's own handle field rather than holding a copy of the handle, because a
  // resize procedure may answer a different handle and the field then carries the new one.
  Handle* block = nullptr;
  SInt32 offset = 0;
};

// Must run before any growth, while the item's address is still valid. The whole handle size is
// searched, free space included; an item outside both blocks leaves `block` null.
InnerSource LocateInside(ZYMList list, const void* item) {
  InnerSource src;
  auto inside = [item](Handle h) {
    if (!h || !*h) return false;
    const char* p = static_cast<const char*>(item);
    return p >= *h && p < *h + GetHandleSize(h);
  };
  if (inside(list->items)) {
    src.block = &list->items;
  } else if (inside(list->text)) {
    src.block = &list->text;
  }
  if (src.block) src.offset = static_cast<SInt32>(static_cast<const char*>(item) - **src.block);
  return src;
}

// Dereferences twice to reach the block's present address, then adds the saved offset. An item
// from outside the list comes back unchanged.
const void* Relocated(const InnerSource& src, const void* item) {
  return src.block ? **src.block + src.offset : item;
}

// Makes room for one more slot; 0 or the memory error, reported.
OSErr GrowSlots(ZYMList list) {
  // A positive `allocAmt` is a fixed step; otherwise the list grows by its own count. With
  // `allocAmt` -8 and 8 items it adds 8 slots, then 16, then 32.
  SInt32 add = list->allocAmt > 0 ? list->allocAmt : list->count;
  if (add < 1) add = 1;  // an empty minimised list must still grow
  // Keeps every index within 16 bits: at 20000 items, doubling is cut to 12767 new slots. The
  // caller has already refused a full list, so at least one slot remains to add.
  if (add > kListMaxCount - list->count) add = kListMaxCount - list->count;
  SInt32 oldBytes = ItemsBytes(list);
  SInt32 newBytes = oldBytes + add * list->size;
  OSErr err = list_internal::ResizeListBlock(list, &list->items, newBytes);
  if (err) {
    list_internal::Report(err, kStepGrowItems, nullptr);
    return err;
  }
  ClearTail(list->items, oldBytes, newBytes);
  // Assigned rather than added to, because this is reached only when no free slot is left.
  list->open = static_cast<SInt16>(add);
  return noErr;
}

// Makes the text store hold `needed` bytes in use; 0 or the memory error.
OSErr GrowText(ZYMList list, SInt32 entryBytes, SInt32 needed) {
  SInt32 have = GetHandleSize(list->text);
  // An exact fit also grows the store; only a strict surplus returns early.
  if (needed < have) return noErr;
  // Doubling the larger of the present size and the entry covers the request, because the bytes in
  // use never exceed the present size. With 24 bytes held, 20 used and an entry of 6, the need is
  // 26 and the store becomes 48. After minimising to 0 bytes, the entry's size alone sets the new
  // size. The sum is taken in 64 bits so that doubling cannot overflow.
  SInt64 doubled = 2 * static_cast<SInt64>(have > entryBytes ? have : entryBytes);
  if (doubled > INT32_MAX) doubled = INT32_MAX;
  SInt32 newSize = static_cast<SInt32>(doubled);
  OSErr err = list_internal::ResizeListBlock(list, &list->text, newSize);
  if (err) {
    list_internal::Report(err, kStepGrowText, nullptr);
    return err;
  }
  ClearTail(list->text, have, newSize);
  return noErr;
}

}  // namespace

namespace list_internal {

void Report(OSErr err, SInt16 line, const char* where) {
  if (appl_error_handler) appl_error_handler(err, line, where);
}

OSErr CallAllocate(SInt32 size, Ptr* out) {
  // Cleared first so that an error left by some earlier memory call is not taken for a failure of
  // this one.
  LMSetMemErr(noErr);
  *out = AllocateProc(size);
  OSErr err = Checked(*out == nullptr);
  if (err) *out = nullptr;
  return err;
}

OSErr CallDeallocate(Ptr ptr) {
  LMSetMemErr(noErr);
  OSErr err = DeallocateProc(ptr);
  // A procedure may report failure by its result or through the last memory error; either one
  // counts.
  return err ? err : LMGetMemErr();
}

OSErr CallAllocHandle(SInt32 size, Handle* out) {
  LMSetMemErr(noErr);
  *out = AllocHandleProc(size);
  OSErr err = Checked(*out == nullptr);
  if (err) *out = nullptr;
  return err;
}

OSErr CallDeallocHandle(Handle hand) {
  LMSetMemErr(noErr);
  OSErr err = DeallocHandleProc(hand);
  return err ? err : LMGetMemErr();
}

OSErr ResizeListBlock(ZYMList list, Handle* hand, SInt32 size) {
  // A frozen floating list stays locked: its block may only change in place,
  // or, with a procedure that moves it to a new handle, the new one is locked.
  if (!IsFloating(list)) HUnlock(*hand);
  LMSetMemErr(noErr);
  Handle resized = ResizeHandleProc(*hand, size);
  OSErr err = Checked(resized == nullptr);
  // On failure the old handle stays in place, and it is locked again below in either case, so a
  // fixed list never comes back with an unlocked block.
  if (!err) *hand = resized;
  LockIfNeeded(list, *hand);
  return err;
}

void LockIfNeeded(ZYMList list, Handle hand) {
  // Fixed lists hold their blocks locked all the time, floating ones only while the freeze count
  // is above 0.
  if (!IsFloating(list) || list->lock > 0) HLock(hand);
}

SInt32 BlockLength(const void* lengthWord) {
  const auto* b = static_cast<const unsigned char*>(lengthWord);
  // Built from single bytes, so the result does not depend on the machine's byte order or on
  // alignment: 0x01 0x02 gives 258. The cast keeps the sign, so a first byte of 0x80 or more gives
  // a negative length, which an add refuses.
  return static_cast<SInt16>((b[0] << 8) | b[1]);
}

void PutBlockLength(void* lengthWord, SInt32 length) {
  auto* b = static_cast<unsigned char*>(lengthWord);
  b[0] = static_cast<unsigned char>((length >> 8) & 0xFF);
  b[1] = static_cast<unsigned char>(length & 0xFF);
}

SInt32 EntryBytes(ZYMList list, const void* entry) {
  // A string counts its NUL and a block its length word, then the sum is rounded up to even: "ab"
  // takes 3 bytes and occupies 4, a block of 5 takes 7 and occupies 8. Offsets made by adding
  // therefore stay even. The work is done in 64 bits and capped, so a huge string cannot wrap to a
  // small size.
  SInt64 length = IsStringList(list) ? static_cast<SInt64>(std::strlen(static_cast<const char*>(entry))) + 1
                                     : static_cast<SInt64>(BlockLength(entry)) + 2;
  SInt64 even = (length + 1) & ~static_cast<SInt64>(1);
  return even > INT32_MAX ? INT32_MAX : static_cast<SInt32>(even);
}

}  // namespace list_internal

using namespace list_internal;

void SetListMemoryProcs(ListAllocateProc alloc, ListDeallocateProc dealloc) {
  // Each null falls back on its own, so passing one procedure and one null pairs a custom routine
  // with a default one.
  AllocateProc = alloc ? alloc : DefaultAllocate;
  DeallocateProc = dealloc ? dealloc : DefaultDeallocate;
}

void SetListHandleProcs(ListAllocHandleProc alloc, ListDeallocHandleProc dealloc, ListResizeHandleProc resize) {
  AllocHandleProc = alloc ? alloc : DefaultAllocHandle;
  DeallocHandleProc = dealloc ? dealloc : DefaultDeallocHandle;
  ResizeHandleProc = resize ? resize : DefaultResizeHandle;
}

void SetCheckMemoryProc(ListCheckMemoryProc check) { CheckPtrProc = check; }

void SetListErrorHandler(ListUtilsErrorReporter handler) { appl_error_handler = handler; }

// Creates an empty list of the given kind; null after a reported failure.
ZYMList InitZYMList(SInt16 itemSize, SInt16 type, SInt16 inAllocAtATime) {
  // The two low bits hold the kind and the options lie above them; the value 3 names no kind and
  // is refused.
  SInt16 kind = type & 3;
  if (kind == 3 || (kind == structure && itemSize < 0)) {
    Report(1, -1, "InitZYMList");
    return nullptr;
  }
  // The caller's size is ignored for strings and blocks, whose slots each hold a 32-bit offset.
  if (kind != structure) itemSize = 4;

  Ptr record = nullptr;
  if (CallAllocate(static_cast<SInt32>(sizeof(ZYMListStruct)), &record)) {
    Report(1, -1, "InitZYMList");
    return nullptr;
  }
  // The procedure delivers raw memory; constructing the record here zeroes each field, so the
  // count, lock, index and compare procedure start empty.
  ZYMList list = new (record) ZYMListStruct{};
  // The sign only selects the way of growing, so the magnitude is the first slot count: -8 opens 8
  // slots. Widening first lets -32768 be negated to 32768, which is then capped at 32767.
  SInt32 open = inAllocAtATime < 0 ? -static_cast<SInt32>(inAllocAtATime) : inAllocAtATime;
  if (open == 0) open = 1;
  if (open > kListMaxCount) open = kListMaxCount;
  list->open = static_cast<SInt16>(open);

  UInt16 flags = 0;
  if (type & LIST_ZERO_NEW) flags |= LIST_FLAG_ZERO_NEW;
  if (type & LIST_CASE_SENSITIVE) flags |= LIST_FLAG_CASE_SENSITIVE;
  if (type & LIST_FLOATING) {
    flags |= LIST_FLAG_FLOATING;
    if (type & LIST_MOVE_HIGH) flags |= LIST_FLAG_MOVE_HIGH;
  }
  if (kind != structure) flags |= LIST_FLAG_TEXT_STORE;
  if (kind == Cstring) flags |= LIST_FLAG_CSTRINGS;
  list->flags = flags & 0x3F;
  list->size = itemSize;
  list->allocAmt = inAllocAtATime;

  if (kind != structure) {
    // A starting guess of 12 bytes per slot; longer text makes the store grow during adding,
    // independently of the slots.
    OSErr err = CallAllocHandle(12 * open, &list->text);
    if (err) {
      Report(err, kStepInitText, nullptr);
      DiscardParts(record, nullptr, nullptr);
      return nullptr;
    }
    ClearTail(list->text, 0, 12 * open);
    LockIfNeeded(list, list->text);
  }
  SInt32 itemBytes = open * itemSize;
  OSErr err = CallAllocHandle(itemBytes, &list->items);
  if (err) {
    Report(err, kStepInitItems, nullptr);
    DiscardParts(record, nullptr, list->text);
    return nullptr;
  }
  ClearTail(list->items, 0, itemBytes);
  LockIfNeeded(list, list->items);
  ++listAllocCount;
  return list;
}

ZYMList InitIndexList(SInt16 allocAtATime) {
  ZYMList list = InitZYMList(0, blocks, allocAtATime);
  // Set after creation because `InitZYMList` leaves the procedure null.
  if (list) list->compare = IndexArrayCompare;
  return list;
}

// Frees the text store, the items block and the record, in this order.
void KillList(ZYMList list) {
  if (!list) {
    Report(0, -1, "KillList");
    return;
  }
  // Only reported: a list that is still frozen is freed all the same, and addresses taken from it
  // become invalid.
  if (list->lock) Report(1, -1, "KillList");
  if (list->text) {
    if (OSErr err = CallDeallocHandle(list->text)) {
      Report(err, kStepKillText, nullptr);
      return;
    }
    list->text = nullptr;
  }
  if (OSErr err = CallDeallocHandle(list->items)) {
    Report(err, kStepKillItems, nullptr);
    return;
  }
  list->items = nullptr;
  // Must come before the record is released, since the index is reached through it.
  IndexFree(list);
  if (OSErr err = CallDeallocate(reinterpret_cast<Ptr>(list))) {
    Report(err, kStepKillRecord, nullptr);
    return;
  }
  --listAllocCount;
}

ZYMList DuplicateList(ZYMList list) {
  if (!list) return nullptr;
  Ptr record = nullptr;
  if (OSErr err = CallAllocate(static_cast<SInt32>(sizeof(ZYMListStruct)), &record)) {
    Report(err, kStepDuplicateRecord, nullptr);
    return nullptr;
  }
  ZYMList copy = new (record) ZYMListStruct(*list);
  copy->lock = 0;
  // The record copy still carries the original's handles. They are cleared before anything can
  // fail, so `DiscardParts` cannot free blocks belonging to the source list.
  copy->items = nullptr;
  copy->text = nullptr;
  copy->index = nullptr;  // the copy builds its own when searched
  auto clone = [copy](Handle from, Handle* to, SInt16 step) {
    // The whole block is copied, free space included, because the copied `open` count promises
    // those slots.
    SInt32 bytes = GetHandleSize(from);
    if (OSErr err = CallAllocHandle(bytes, to)) {
      Report(err, step, nullptr);
      return false;
    }
    // Both handles are dereferenced only after the allocation, which may have moved the source
    // block.
    if (bytes > 0) std::memcpy(**to, *from, static_cast<size_t>(bytes));
    LockIfNeeded(copy, *to);
    return true;
  };
  if (!clone(list->items, &copy->items, kStepDuplicateItems) ||
      (IsTextList(list) && !clone(list->text, &copy->text, kStepDuplicateText))) {
    DiscardParts(record, copy->items, copy->text);
    return nullptr;
  }
  return copy;
}

void EndowList(ZYMList list, SInt16 attribs, SInt16 apply) {
  if (!list) return;
  UInt16 bits = 0;
  if (attribs & LIST_FLOATING) bits |= LIST_FLAG_FLOATING;
  if (attribs & LIST_ZERO_NEW) bits |= LIST_FLAG_ZERO_NEW;
  if (attribs & LIST_CASE_SENSITIVE) bits |= LIST_FLAG_CASE_SENSITIVE;
  if (apply) {
    list->flags = (list->flags | bits) & 0x3F;
  } else {
    list->flags = list->flags & ~bits & 0x3F;
  }
  // Brings the locks in line with the new flag. While the list is frozen they stay as they are, so
  // addresses in use remain valid.
  if ((attribs & LIST_FLOATING) && list->lock == 0) {
    HUnlock(list->items);
    if (list->text) HUnlock(list->text);
    if (!IsFloating(list)) {
      HLock(list->items);
      if (list->text) HLock(list->text);
    }
  }
}

// Adds one item and answers its index; -1 when refused or memory failed,
// and then the list holds what it held before.
SInt16 AddToZYMList(ZYMList list, const void* newItem, SInt16 noDup) {
  if (!list) return -1;
  if (list->lock) Report(0, -1, "AddToList");
  bool text = IsTextList(list);
  if (text && !newItem) {
    Report(1, -1, "AddToList");
    return -1;
  }
  if (list->index) IndexNoteAdd(list);
  if (noDup) {
    // A found duplicate is answered, never overwritten.
    SInt16 found = IsInList(list, newItem);
    if (found >= 0) return found;
  }
  SInt32 entryBytes = text ? EntryBytes(list, newItem) : 0;
  // The rounded entry must not exceed 32767 bytes, and a block whose length word reads as negative
  // is refused before that length could be used for copying.
  if (entryBytes > kListMaxCount || (text && IsBlockList(list) && BlockLength(newItem) < 0)) {
    Report(1, -1, "AddToList");  // the item does not fit a 16-bit size
    return -1;
  }
  if (list->open == 0 && list->count >= kListMaxCount) {
    Report(1, -1, "AddToList");  // no 16-bit index is left
    return -1;
  }

  // Noted before the growth below, which may move the very block the item lies in.
  InnerSource src = newItem ? LocateInside(list, newItem) : InnerSource{};
  // Both growths come before any write. If the text grows and the slots then fail, the list merely
  // has more spare text; its items and counts are unchanged.
  if (text) {
    if (GrowText(list, entryBytes, list->longVal + entryBytes)) return -1;
  }
  if (list->open == 0 && GrowSlots(list)) return -1;
  newItem = Relocated(src, newItem);

  SInt16 index = list->count;
  char* slot = *list->items + static_cast<SInt32>(index) * list->size;
  if (!text) {
    if (newItem) {
      std::memcpy(slot, newItem, static_cast<size_t>(list->size));
    } else {
      std::memset(slot, 0, static_cast<size_t>(list->size));
    }
  } else {
    SInt32 offset = list->longVal;
    // Copied as bytes, which places no alignment demand on the slot.
    std::memcpy(slot, &offset, 4);
    SInt32 length = IsStringList(list) ? static_cast<SInt32>(std::strlen(static_cast<const char*>(newItem))) + 1
                                       : BlockLength(newItem) + 2;
    std::memcpy(*list->text + offset, newItem, static_cast<size_t>(length));
    if (length < entryBytes) (*list->text)[offset + length] = 0;  // the pad byte
    list->longVal += entryBytes;
  }
  --list->open;
  ++list->count;
  return index;
}

SInt16 AddBlockToZYMList(ZYMList list, const void* block, SInt16 length, SInt16 noDup) {
  if (!list) return -1;
  // The largest length accepted is 32764: with its length word it takes 32766 bytes. One more
  // would make 32767, rounded up to 32768 and too large for an add.
  if (length < 0 || length > kListMaxCount - 3) {
    Report(1, -1, "AddToList");
    return -1;
  }
  // The data is copied out before the list can grow, so `block` may itself point into this list.
  Handle scratch = FillScratch(block, length);
  if (!scratch) return -1;
  SInt16 index = AddToZYMList(list, *scratch, noDup);
  HUnlock(scratch);
  return index;
}

void* NewItem(ZYMList list) {
  if (!list || IsTextList(list)) return nullptr;
  SInt16 index = AddToZYMList(list, nullptr, 0);
  if (index < 0) return nullptr;
  if (list->index) IndexNoteHandedOut(list, index);
  return ItemAddress(list, index);
}

void* InsertItem(ZYMList list, SInt16 before) {
  if (!list || IsTextList(list)) return nullptr;
  SInt16 oldCount = list->count;
  SInt16 index = AddToZYMList(list, nullptr, 0);
  if (index < 0) return nullptr;
  // The record was already added at the end, so an out-of-range place needs no shifting.
  // `oldCount` is taken before the add; equal to it means append.
  if (before < 0 || before >= oldCount) {
    if (list->index) IndexNoteHandedOut(list, index);
    return ItemAddress(list, index);
  }
  if (list->index) {
    // Records from `before` on change their index, so the hash index is dropped before the new
    // slot is noted as handed out.
    IndexForget(list, true);
    IndexNoteHandedOut(list, before);
  }
  char* at = *list->items + static_cast<SInt32>(before) * list->size;
  // With 5 records and `before` 2, records 2 to 4 move to 3 to 5, over the slot just added. Place
  // 2 still holds its old bytes, which is why clearing it is a separate step.
  std::memmove(at + list->size, at, static_cast<size_t>(oldCount - before) * static_cast<size_t>(list->size));
  if (list->flags & LIST_FLAG_ZERO_NEW) std::memset(at, 0, static_cast<size_t>(list->size));
  return at;
}

void* GetFromList(ZYMList list, SInt16 which) {
  // The "not found" answer of a search can be passed straight in without raising an error.
  if (which == -1) return nullptr;
  if (!list || which < 0 || which >= list->count) {
    Report(1, -1, "GetFromList");
    return nullptr;
  }
  if (list->index) IndexNoteHandedOut(list, which);
  return ItemAddress(list, which);
}

void* GetBlockFromListWithLength(ZYMList list, SInt16 which, SInt16* length) {
  // Set first, so each failing path leaves a length of 0.
  if (length) *length = 0;
  if (which == -1) return nullptr;
  if (!list || !IsBlockList(list) || which < 0 || which >= list->count) {
    Report(1, -1, "GetFromListWithLength");
    return nullptr;
  }
  if (list->index) IndexNoteHandedOut(list, which);
  char* word = static_cast<char*>(ItemAddress(list, which));
  if (length) *length = static_cast<SInt16>(BlockLength(word));
  return word + 2;
}

SInt16* GetIndexArrayFromList(ZYMList list, SInt16 which, SInt16* length) {
  void* data = GetBlockFromListWithLength(list, which, length);
  // Turns bytes into 16-bit values: 6 bytes give 3. After a failure it halves 0.
  if (length) *length = static_cast<SInt16>(*length / 2);
  return static_cast<SInt16*>(data);
}

void* ListToArray(ZYMList list, ListMallocProc mallocProc) {
  if (!list) return nullptr;
  // Holds a floating list's blocks still while the caller's allocator runs and the copy is made.
  FreezeList(list);
  void* result = nullptr;
  if (IsTextList(list)) {
    SInt32 pointerBytes = list->count * static_cast<SInt32>(sizeof(char*));
    LMSetMemErr(noErr);
    // Pointers come first and the text follows: 3 strings with 8-byte pointers put the text at
    // offset 24. The store is copied as a whole, so each slot's offset also holds within the copy.
    Ptr block = mallocProc(pointerBytes + list->longVal);
    if (OSErr err = Checked(block == nullptr)) {
      Report(err, kStepArrayAlloc, nullptr);
    } else {
      char* copy = block + pointerBytes;
      if (list->longVal > 0) std::memcpy(copy, *list->text, static_cast<size_t>(list->longVal));
      auto** pointers = reinterpret_cast<char**>(block);
      for (SInt16 i = 0; i < list->count; ++i) pointers[i] = copy + ItemOffset(list, i);
      result = block;
    }
  } else {
    SInt32 bytes = static_cast<SInt32>(list->count) * list->size;
    LMSetMemErr(noErr);
    Ptr block = mallocProc(bytes);
    if (OSErr err = Checked(block == nullptr)) {
      Report(err, kStepArrayAlloc, nullptr);
    } else {
      if (bytes > 0) std::memcpy(block, *list->items, static_cast<size_t>(bytes));
      result = block;
    }
  }
  ThawList(list);
  return result;
}

void RemoveListItem(ZYMList list, SInt16 which) { RemoveListItems(list, which, 1); }

void RemoveListItems(ZYMList list, SInt16 start, SInt16 count) {
  if (!list) return;
  if (list->lock) Report(0, -1, "RemoveListItems");
  if (start == -1 || count == 0) return;
  if (count < 0 || start < 0 || static_cast<SInt32>(start) + count > list->count) {
    Report(1, -1, "RemoveListItems");
    return;
  }
  if (list->index) {
    // Cutting from the end leaves the remaining indexes valid, so the hash index is only
    // shortened. A removal in the middle shifts later items and voids it.
    if (static_cast<SInt32>(start) + count == list->count) {
      IndexTruncate(list, start);
    } else {
      IndexForget(list, true);
    }
  }
  char* at = *list->items + static_cast<SInt32>(start) * list->size;
  SInt32 after = list->count - start - count;
  // Closes the gap in the slots only. The bytes of removed strings or blocks stay in the text
  // store and `longVal` does not shrink, because other offsets would otherwise have to change.
  std::memmove(at, at + static_cast<SInt32>(count) * list->size, static_cast<size_t>(after) * list->size);
  list->open = static_cast<SInt16>(list->open + count);
  list->count = static_cast<SInt16>(list->count - count);
}

void ZeroList(ZYMList list) {
  if (!list) return;
  if (list->lock) Report(0, -1, "ZeroList");
  if (list->index) IndexTruncate(list, 0);
  // All slots become free and both blocks keep their size, so refilling needs no allocation until
  // the old capacity is used up.
  list->open = static_cast<SInt16>(list->open + list->count);
  list->count = 0;
  if (IsTextList(list)) list->longVal = 0;
}

void MinimizeList(ZYMList list) {
  if (!list) return;
  if (list->lock) Report(0, -1, "MinimizeList");
  if (list->index) IndexNoteAdd(list);
  if (IsTextList(list)) {
    if (OSErr err = ResizeListBlock(list, &list->text, list->longVal)) {
      Report(err, kStepMinimizeText, nullptr);
      return;
    }
  }
  if (OSErr err = ResizeListBlock(list, &list->items, static_cast<SInt32>(list->count) * list->size)) {
    Report(err, kStepMinimizeItems, nullptr);
    return;
  }
  // Set only after both resizes succeed; until then the free slots are still there and still
  // counted.
  list->open = 0;
}

// Appends `two` to `one`. Memory is obtained before anything changes, so a
// failure leaves both lists as they were; `two` itself is never modified.
ZYMList AppendLists(ZYMList one, ZYMList two) {
  if (!one || !two || one == two) return nullptr;
  if (one->lock) Report(0, -1, "AppendLists");
  if (one->index) IndexNoteAdd(one);
  if (((one->flags ^ two->flags) & (LIST_FLAG_CSTRINGS | LIST_FLAG_TEXT_STORE)) || one->size != two->size) {
    return nullptr;
  }
  // The first list's free slots are dropped and the second's are taken over. With 3 used and 5
  // free plus 4 used and 2 free, the result has 9 slots: 7 used and 2 free.
  SInt32 slots = static_cast<SInt32>(one->count) + two->count + two->open;
  if (slots > kListMaxCount) {
    Report(1, -1, "AppendLists");
    return nullptr;
  }
  bool text = IsTextList(one);
  SInt32 twoText = text ? GetHandleSize(two->text) : 0;
  if (text) {
    if (static_cast<SInt64>(one->longVal) + twoText > INT32_MAX) {
      Report(1, -1, "AppendLists");
      return nullptr;
    }
    if (OSErr err = ResizeListBlock(one, &one->text, one->longVal + twoText)) {
      Report(err, kStepAppendText, nullptr);
      return nullptr;
    }
  }
  SInt32 oneBytes = static_cast<SInt32>(one->count) * one->size;
  if (OSErr err = ResizeListBlock(one, &one->items, slots * one->size)) {
    Report(err, kStepAppendItems, nullptr);
    return nullptr;
  }
  SInt32 twoBytes = (static_cast<SInt32>(two->count) + two->open) * two->size;
  // Written from the end of the used slots, over the first list's free ones. Addresses are taken
  // from the handles only now, after both resizes.
  if (twoBytes > 0) std::memcpy(*one->items + oneBytes, *two->items, static_cast<size_t>(twoBytes));
  if (text) {
    if (twoText > 0) std::memcpy(*one->text + one->longVal, *two->text, static_cast<size_t>(twoText));
    for (SInt32 i = 0; i < static_cast<SInt32>(two->count) + two->open; ++i) {
      char* slot = *one->items + oneBytes + i * 4;
      // Free slots hold whatever was left there: shifted in wrapping
      // arithmetic, so no value can overflow.
      UInt32 offset;
      std::memcpy(&offset, slot, 4);
      // Offsets are relative to their own store, so each moves up by the bytes already used: with
      // 20 in use, offset 6 becomes 26. `longVal` must therefore be raised only after this loop.
      offset += static_cast<UInt32>(one->longVal);
      std::memcpy(slot, &offset, 4);
    }
    one->longVal += two->longVal;
  }
  one->count = static_cast<SInt16>(one->count + two->count);
  one->open = two->open;
  return one;
}

ZYMList CombineLists(ZYMList one, ZYMList two) {
  ZYMList result = AppendLists(one, two);
  if (result) KillList(two);
  return result;
}

void FreezeList(ZYMList list) {
  if (!list || !IsFloating(list)) return;
  // The count has 10 bits and would wrap to 0 past 1023, so it stops there and the call is
  // reported.
  if (list->lock >= kListMaxLock - 1) {
    list->lock = kListMaxLock;
    Report(1, -1, "FreezeList");
    return;
  }
  // Only the first freeze touches the blocks; nested ones just count. Moving the items block high
  // has to come before locking, since a locked block cannot move.
  if (++list->lock == 1) {
    if (list->flags & LIST_FLAG_MOVE_HIGH) MoveHHi(list->items);
    HLock(list->items);
    if (list->text) HLock(list->text);
  }
}

void ThawList(ZYMList list) {
  if (!list || !IsFloating(list)) return;
  if (list->lock == 0) {
    Report(1, -1, "ThawList");
    return;
  }
  // The blocks unlock only when the outermost freeze is undone, so an inner pair cannot release an
  // outer caller's addresses.
  if (--list->lock == 0) {
    HUnlock(list->items);
    if (list->text) HUnlock(list->text);
  }
}
