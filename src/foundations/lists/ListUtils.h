// Handle-based lists: the one container of the program.
//
// A `ZYMList` is a growable array of fixed-size records (structure list),
// of NUL-terminated strings (string list) or of length-prefixed byte blocks
// (block list). Item slots live in one relocatable handle; strings and
// blocks live in a second handle, the text store, and the slots hold 32-bit
// offsets into it. Indexes are 16-bit from 0; -1 means no item everywhere.
//
// Memory comes through replaceable procedures and errors go to one
// replaceable hook, so the application decides where list memory lives and
// what an error does. Addresses into a floating list are valid only between
// `FreezeList` and `ThawList`; addresses into any list only until the next
// call that may resize a block.
#pragma once

#include <cstring>

#include "platform/base/Types.h"

// Compares a searched item or key with the address of a stored item (the
// record, the string, or the block's length word): 0 for equal; for sorting,
// negative when `item` sorts before `stored`.
using ZYMCompareProc = SInt16 (*)(const void* item, const void* stored);
// A hash of an item or key that agrees with a compare procedure: items it
// calls equal hash alike.
using ZYMHashProc = UInt32 (*)(const void* item);

struct ZYMListStruct {
  SInt16 count;           // items in use
  UInt16 flags : 6;       // LIST_FLAG_* bits
  UInt16 lock : 10;       // freeze count of a floating list
  Handle items;           // `count` used slots then `open` free slots
  SInt16 size;            // bytes per slot; 4 for string and block lists
  SInt32 longVal;         // bytes of the text store in use
  ZYMCompareProc compare; // null when none
  Handle text;            // text store of string and block lists, else null
  SInt16 allocAmt;        // growth step; 0 or negative doubles
  SInt16 open;            // free slots left in `items`
  struct ZYMListIndex* index;  // the duplicate search's hash index, or null while a scan is quick
};
using ZYMList = ZYMListStruct*;

// Plain constants, not enumerators, so that "Cstring + LIST_CASE_SENSITIVE"
// stays ordinary arithmetic between values of one type.
using ListTypeValue = SInt16;
// The kind of list, passed to `InitZYMList` with any of the LIST_* options.
constexpr SInt16 structure = 0;
constexpr SInt16 Cstring = 1;
constexpr SInt16 blocks = 2;

// Options of `InitZYMList` (added to the kind) and of `EndowList`.
constexpr SInt16 LIST_CASE_SENSITIVE = 4;
constexpr SInt16 LIST_ZERO_NEW = 8;
constexpr SInt16 LIST_MOVE_HIGH = 0x20;  // honoured only together with LIST_FLOATING
constexpr SInt16 LIST_FLOATING = 0x40;

// Bits of `ZYMListStruct::flags`; these are also what archives store.
enum : UInt16 {
  LIST_FLAG_MOVE_HIGH = 1,
  LIST_FLAG_FLOATING = 2,
  LIST_FLAG_CASE_SENSITIVE = 4,
  LIST_FLAG_TEXT_STORE = 8,
  LIST_FLAG_ZERO_NEW = 0x10,
  LIST_FLAG_CSTRINGS = 0x20,
};

// The deepest freeze; reaching it is reported.
constexpr UInt16 kListMaxLock = 1023;
// Largest item count a list can hold (indexes are 16-bit).
constexpr SInt16 kListMaxCount = 32767;
// Header length at the start of every archive.
constexpr SInt32 kListArchiveHeaderLength = 26;

// Library procedures. Each memory procedure must leave the last memory
// error (`LMGetMemErr`) nonzero when it fails; the library checks it after
// every call.
using ListAllocateProc = Ptr (*)(SInt32 size);
using ListDeallocateProc = OSErr (*)(Ptr ptr);
using ListAllocHandleProc = Handle (*)(SInt32 size);
using ListDeallocHandleProc = OSErr (*)(Handle hand);
using ListResizeHandleProc = Handle (*)(Handle hand, SInt32 size);  // the possibly new handle
using ListCheckMemoryProc = SInt16 (*)(Ptr ptr);
// (error code, line, place): `line` is -1 for a usage error and a positive
// step number for a memory failure, whose `err` is the memory error.
using ListUtilsErrorReporter = void (*)(OSErr err, SInt16 line, const char* where);
// Allocator handed to `ListToArray`.
using ListMallocProc = Ptr (*)(SInt32 size);

// Lists made by `InitZYMList` and not yet killed (the debug panel's "lst").
extern SInt32 listAllocCount;

// Set-up, once at start-up before any list exists. A null procedure puts
// the default back (the platform's pointer and handle calls; no hook).
void SetListMemoryProcs(ListAllocateProc alloc, ListDeallocateProc dealloc);
void SetListHandleProcs(ListAllocHandleProc alloc, ListDeallocHandleProc dealloc,
                        ListResizeHandleProc resize);
void SetCheckMemoryProc(ListCheckMemoryProc check);
void SetListErrorHandler(ListUtilsErrorReporter handler);

// Creation and destruction.
ZYMList InitZYMList(SInt16 itemSize, SInt16 type, SInt16 inAllocAtATime);
// A block list of arrays of 16-bit values compared with `IndexArrayCompare`.
ZYMList InitIndexList(SInt16 allocAtATime);
void KillList(ZYMList list);
// An independent copy, unfrozen, with the same compare procedure.
ZYMList DuplicateList(ZYMList list);
// Sets (`apply` nonzero) or clears LIST_FLOATING, LIST_ZERO_NEW and
// LIST_CASE_SENSITIVE; other bits are ignored.
void EndowList(ZYMList list, SInt16 attribs, SInt16 apply);

// Adding. `newItem` is a record of `size` bytes (null adds a cleared one), a
// C string, or a block as its big-endian 16-bit length followed by the
// data. An item inside the list itself may be added. With
// `noDup` nonzero an equal item's index is answered and nothing is added.
// A refused or failed add answers -1.
SInt16 AddToZYMList(ZYMList list, const void* newItem, SInt16 noDup);
SInt16 AddBlockToZYMList(ZYMList list, const void* block, SInt16 length, SInt16 noDup);
// Structure lists only: a cleared new record at the end, or null.
void* NewItem(ZYMList list);
// Structure lists only: a slot opened at `before` (appends when `before` is
// out of range); cleared only with LIST_ZERO_NEW.
void* InsertItem(ZYMList list, SInt16 before);

// Reading. The address of item `which` (record, string, or block length
// word); null for -1 and, reported, for an index out of range.
void* GetFromList(ZYMList list, SInt16 which);
// The block's data and, in `*length` when given, its byte length.
void* GetBlockFromListWithLength(ZYMList list, SInt16 which, SInt16* length);
// The same with `*length` as the number of 16-bit values.
SInt16* GetIndexArrayFromList(ZYMList list, SInt16 which, SInt16* length);
// One new block from `mallocProc` with copies of all items in order. For
// string and block lists it holds `count` pointers followed by the copied
// text they point into, so freeing the block frees everything.
void* ListToArray(ZYMList list, ListMallocProc mallocProc);

// Searching; -1 or null when nothing matches.
SInt16 IsInListAfter(ZYMList list, const void* item, SInt16 startPos);
SInt16 IsInList(ZYMList list, const void* item);
void* FindInList(ZYMList list, const void* item);
SInt16 IsBlockInListAfter(ZYMList list, const void* block, SInt16 length, SInt16 after);
// 0 when both blocks (length word then 16-bit values) are the same, else 1.
SInt16 IndexArrayCompare(const void* one, const void* two);
// Lists without a compare procedure, and index lists, hash their items for
// the duplicate search by themselves; a list with a procedure of its own
// is scanned unless its owner gives here a hash that agrees with it, used
// while `compare` is the list's procedure (a null hash takes it back).
void SetListHashProc(ZYMList list, ZYMCompareProc compare, ZYMHashProc hash);

// Removing and reshaping.
void RemoveListItem(ZYMList list, SInt16 which);
void RemoveListItems(ZYMList list, SInt16 start, SInt16 count);
void ZeroList(ZYMList list);
void MinimizeList(ZYMList list);
// Appends all items of `two` to `one` and answers `one`; null when the
// lists are of different kinds or memory fails, leaving both unchanged.
// `two` must then be emptied or killed by the caller.
ZYMList AppendLists(ZYMList one, ZYMList two);
// Appends and kills `two`; on failure `two` is left alive and null answered.
ZYMList CombineLists(ZYMList one, ZYMList two);
void SortList(ZYMList list);

// Freezing a floating list keeps its blocks from moving.
void FreezeList(ZYMList list);
void ThawList(ZYMList list);

// Archives: a new handle with the list in the stored byte format.
Handle ArchiveList(ZYMList list);
// Rebuilds a list from an archive in memory. The archive's own sizes,
// counts and offsets must agree, else it is refused (null, reported).
ZYMList RestoreList(Ptr archive);
// The same, also refusing an archive that claims more than `length` bytes;
// use it for bytes read from a file.
ZYMList RestoreListWithLength(const void* archive, SInt32 length);

// Shared by the library's own source files; not for callers.
// Inline, since every read and search of an item goes through them.
namespace list_internal {
inline bool IsTextList(ZYMList list) { return (list->flags & LIST_FLAG_TEXT_STORE) != 0; }
inline bool IsStringList(ZYMList list) { return IsTextList(list) && (list->flags & LIST_FLAG_CSTRINGS); }
inline bool IsBlockList(ZYMList list) { return IsTextList(list) && !(list->flags & LIST_FLAG_CSTRINGS); }
void Report(OSErr err, SInt16 line, const char* where);
// The memory procedures, each checked: 0 or the failure's code (a null
// answer with no error set counts as memFullErr).
OSErr CallAllocate(SInt32 size, Ptr* out);
OSErr CallDeallocate(Ptr ptr);
OSErr CallAllocHandle(SInt32 size, Handle* out);
OSErr CallDeallocHandle(Handle hand);
// Resizes a block of `list`, unlocking it around the call when the list
// is fixed; `*hand` is replaced only on success.
OSErr ResizeListBlock(ZYMList list, Handle* hand, SInt32 size);
// Locks a new block of `list` when the list is fixed or frozen.
void LockIfNeeded(ZYMList list, Handle hand);
// The text-store offset of a slot.
inline SInt32 ItemOffset(ZYMList list, SInt16 which) {
  SInt32 offset;
  std::memcpy(&offset, *list->items + static_cast<SInt32>(which) * 4, 4);
  return offset;
}
// No range check.
inline void* ItemAddress(ZYMList list, SInt16 which) {
  if (IsTextList(list)) return *list->text + ItemOffset(list, which);
  return *list->items + static_cast<SInt32>(which) * list->size;
}
SInt32 BlockLength(const void* lengthWord);        // big-endian length word
void PutBlockLength(void* lengthWord, SInt32 length);
// The text-store bytes an entry of `length` takes (rounded to even).
SInt32 EntryBytes(ZYMList list, const void* entry);
// The shared scratch block holding `block` behind its length word, locked;
// the caller unlocks it. Null after a reported failure.
Handle FillScratch(const void* block, SInt16 length);
// The search's equality of an item or key with a stored item.
bool ItemsEqual(ZYMList list, const void* item, const void* stored);
// The hash index (ListUtilsIndex.cpp). `IndexedSearch` sets `*answered`
// when the index gave the answer; otherwise the caller scans.
SInt16 IndexedSearch(ZYMList list, const void* item, SInt16 startPos, bool* answered);
void IndexNoteHandedOut(ZYMList list, SInt16 which);  // an item's address went out
void IndexNoteAdd(ZYMList list);                      // addresses handed out are void now
void IndexForget(ZYMList list, bool itemsMoved);      // the items were reshaped
void IndexTruncate(ZYMList list, SInt16 count);       // items from `count` on are gone
void IndexFree(ZYMList list);
}  // namespace list_internal
