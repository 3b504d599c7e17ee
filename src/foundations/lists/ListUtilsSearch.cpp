// Handle-based lists: searching and sorting.
//
// Searches are linear scans under a freeze, or ask the list's hash index
// (ListUtilsIndex.cpp) when it has one. Sorting orders 16-bit indexes
// with a merge sort and then rebuilds the items block in that order; the
// text store is never touched.
#include <cstring>
#include <utility>

#include "foundations/lists/ListUtils.h"
#include "foundations/lists/StringUtils.h"
#include "platform/memory/Memory.h"

using namespace list_internal;

namespace {

enum : SInt16 {
  kStepSortIndex = 40,
  kStepSortItems,
  kStepSortFreeIndex,
  kStepSortFreeItems,
};

// Blocks without a compare procedure compare by length, then data bytes.
int CompareBlocksBytewise(const void* one, const void* two) {
  SInt32 len1 = BlockLength(one);
  SInt32 len2 = BlockLength(two);
  SInt32 shorter = len1 < len2 ? len1 : len2;
  int diff = shorter > 0 ? std::memcmp(static_cast<const char*>(one) + 2, static_cast<const char*>(two) + 2,
                                       static_cast<size_t>(shorter))
                         : 0;
  if (diff) return diff;
  return len1 - len2;
}

}  // namespace

bool list_internal::ItemsEqual(ZYMList list, const void* item, const void* stored) {
  if (list->compare) return list->compare(item, stored) == 0;
  if (IsStringList(list)) {
    const char* a = static_cast<const char*>(item);
    const char* b = static_cast<const char*>(stored);
    return (list->flags & LIST_FLAG_CASE_SENSITIVE) ? std::strcmp(a, b) == 0 : stricmp_2(a, b) == 0;
  }
  if (IsBlockList(list)) return CompareBlocksBytewise(item, stored) == 0;
  return std::memcmp(item, stored, static_cast<size_t>(list->size)) == 0;
}

namespace {

// Negative when `item` sorts before `other`.
int Order(ZYMList list, const void* item, const void* other) {
  if (list->compare) return static_cast<SInt16>(list->compare(item, other));
  if (IsStringList(list)) {
    bool exact = (list->flags & LIST_FLAG_CASE_SENSITIVE) != 0;
    const auto* a = static_cast<const char*>(item);
    const auto* b = static_cast<const char*>(other);
    for (;; ++a, ++b) {
      int ca = static_cast<signed char>(*a);
      int cb = static_cast<signed char>(*b);
      if (!exact) {
        if (ca >= 'a' && ca <= 'z') ca -= 32;
        if (cb >= 'a' && cb <= 'z') cb -= 32;
      }
      if (ca != cb) return static_cast<SInt16>(ca - cb);
      if (ca == 0) return 0;
    }
  }
  // Records and blocks without a procedure: byte order, so a sort is at
  // least deterministic instead of calling through a null procedure.
  if (IsBlockList(list)) return CompareBlocksBytewise(item, other);
  return std::memcmp(item, other, static_cast<size_t>(list->size));
}

// Sorts the n indexes at v into ascending order of their items, `tmp`
// being room for n more. A bottom-up merge, so equal or already ordered
// items (a quicksort's worst case) still take n log n compares; equal
// items keep their order. It reads only inside v and tmp whatever a
// compare procedure answers.
void MergeSort(ZYMList list, SInt16* v, SInt16* tmp, SInt32 n) {
  SInt16* from = v;
  SInt16* to = tmp;
  for (SInt32 width = 1; width < n; width *= 2) {
    for (SInt32 lo = 0; lo < n; lo += 2 * width) {
      SInt32 mid = lo + width < n ? lo + width : n;
      SInt32 hi = lo + 2 * width < n ? lo + 2 * width : n;
      SInt32 a = lo, b = mid, k = lo;
      while (a < mid && b < hi) {
        // The right-hand item goes first only when strictly less.
        if (Order(list, ItemAddress(list, from[b]), ItemAddress(list, from[a])) < 0) {
          to[k++] = from[b++];
        } else {
          to[k++] = from[a++];
        }
      }
      while (a < mid) to[k++] = from[a++];
      while (b < hi) to[k++] = from[b++];
    }
    std::swap(from, to);
  }
  if (from != v) std::memcpy(v, from, static_cast<size_t>(n) * sizeof(SInt16));
}

}  // namespace

SInt16 IsInListAfter(ZYMList list, const void* item, SInt16 startPos) {
  if (!list) return -1;
  if (startPos < 0) startPos = 0;
  SInt16 found = -1;
  FreezeList(list);
  bool answered = false;
  found = IndexedSearch(list, item, startPos, &answered);
  if (!answered && list->compare && !IsTextList(list)) {
    // Records with their owner's procedure: the common scan, kept tight.
    const ZYMCompareProc compare = list->compare;
    const char* at = *list->items + static_cast<SInt32>(startPos) * list->size;
    for (SInt16 i = startPos; i < list->count; ++i, at += list->size) {
      if (compare(item, at) == 0) {
        found = i;
        break;
      }
    }
    answered = true;
  }
  for (SInt16 i = startPos; !answered && i < list->count; ++i) {
    if (ItemsEqual(list, item, ItemAddress(list, i))) {
      found = i;
      break;
    }
  }
  ThawList(list);
  return found;
}

SInt16 IsInList(ZYMList list, const void* item) { return IsInListAfter(list, item, 0); }

void* FindInList(ZYMList list, const void* item) {
  SInt16 index = IsInList(list, item);
  if (index < 0) return nullptr;
  IndexNoteHandedOut(list, index);
  return ItemAddress(list, index);
}

SInt16 IsBlockInListAfter(ZYMList list, const void* block, SInt16 length, SInt16 after) {
  if (!list || length < 0) return -1;
  Handle scratch = FillScratch(block, length);
  if (!scratch) return -1;
  SInt16 found = IsInListAfter(list, *scratch, after);
  HUnlock(scratch);
  return found;
}

SInt16 IndexArrayCompare(const void* one, const void* two) {
  SInt32 len1 = BlockLength(one);
  if (len1 != BlockLength(two)) return 1;
  SInt32 values = len1 / 2;
  if (values <= 0) return 0;
  return std::memcmp(static_cast<const char*>(one) + 2, static_cast<const char*>(two) + 2,
                     static_cast<size_t>(values) * 2) == 0
             ? 0
             : 1;
}

void SortList(ZYMList list) {
  if (!list) return;
  if (list->lock) Report(0, -1, "SortList");
  if (list->count == 0) return;

  SInt32 n = list->count;
  Handle index = nullptr;  // the index array, then the merge's room
  if (OSErr err = CallAllocHandle(n * 4, &index)) {
    Report(err, kStepSortIndex, nullptr);
    return;
  }
  HLock(index);
  IndexForget(list, true);
  auto* v = reinterpret_cast<SInt16*>(*index);
  for (SInt32 k = 0; k < n; ++k) v[k] = static_cast<SInt16>(k);
  FreezeList(list);
  MergeSort(list, v, v + n, n);
  ThawList(list);

  SInt32 bytes = GetHandleSize(list->items);
  Handle sorted = nullptr;
  if (OSErr err = CallAllocHandle(bytes, &sorted)) {
    Report(err, kStepSortItems, nullptr);
    CallDeallocHandle(index);
    return;
  }
  LockIfNeeded(list, sorted);
  SInt32 size = list->size;
  for (SInt32 k = 0; k < n; ++k) {
    std::memcpy(*sorted + k * size, *list->items + static_cast<SInt32>(v[k]) * size, static_cast<size_t>(size));
  }
  // The free slots keep their bytes, so an archive of the list stays stable.
  if (bytes > n * size) std::memcpy(*sorted + n * size, *list->items + n * size, static_cast<size_t>(bytes - n * size));
  if (OSErr err = CallDeallocHandle(index)) Report(err, kStepSortFreeIndex, nullptr);
  Handle old = list->items;
  list->items = sorted;
  if (OSErr err = CallDeallocHandle(old)) Report(err, kStepSortFreeItems, nullptr);
}
