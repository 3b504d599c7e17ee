// Handle-based lists: the hash index of the duplicate search.
//
// Lists that are searched for an equal item (every add with duplicates
// refused) would compare against each stored item. A list whose equality
// can be hashed keeps, once a search finds it long enough, an index beside
// it: per item its hash and the next item of the same bucket. The search
// then compares only the items of one bucket and answers the lowest equal
// index at or after the start, exactly as the linear scan does.
//
// Items change in place through the addresses the list hands out, so those
// items are marked and hashed again by the next search. An address is good
// only until the next add (the list's own rule), so an add clears the
// marks. An address of item 0 may serve as the base of the whole array,
// so handing it out marks every item. Reshaping calls drop the index or
// its tail; it is built again, lazily, when next needed. An index that
// cannot get memory is dropped and the plain scan answers.
#include <algorithm>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "foundations/lists/ListUtils.h"

using namespace list_internal;

struct ZYMListIndex {
  ZYMHashProc HashFor(ZYMCompareProc compare) const {
    for (const auto& pair : owned)
      if (pair.first == compare) return pair.second;
    return nullptr;
  }

  // The owner's hashes, each with the compare procedure it agrees with.
  std::vector<std::pair<ZYMCompareProc, ZYMHashProc>> owned;
  std::vector<SInt16> buckets;      // first item of each bucket, -1 for none; a power of two long
  std::vector<SInt16> next;         // per indexed item: the next item of its bucket
  std::vector<UInt32> hashes;       // per indexed item: its hash when it was indexed
  std::vector<UInt8> marked;        // per slot: handed out since the last add
  std::vector<SInt16> marks;        // the marked items, with room for all of them
  bool allMarked = false;           // every item is to be hashed again
  // What the hashes were made under; a change drops them.
  ZYMCompareProc compare = nullptr;
  UInt16 flags = 0;
  SInt16 size = 0;
};

namespace {

// Shorter lists are scanned; their index would cost more than it saves.
constexpr SInt16 kIndexFrom = 8;

constexpr UInt32 kFnvBasis = 2166136261u;
constexpr UInt32 kFnvPrime = 16777619u;

UInt32 HashBytes(const void* data, SInt32 n, UInt32 h = kFnvBasis) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (SInt32 i = 0; i < n; ++i) h = (h ^ p[i]) * kFnvPrime;
  return h;
}

// A hash that agrees with the list's equality, or false when it has none.
bool HashOf(ZYMList list, const ZYMListIndex* x, const void* item, UInt32* out) {
  if (list->compare == IndexArrayCompare) {
    // Equal length words and the same 16-bit values.
    SInt32 length = BlockLength(item);
    SInt32 bytes = length > 0 ? (length / 2) * 2 : 0;
    *out = HashBytes(static_cast<const char*>(item) + 2, bytes, HashBytes(item, 2));
    return true;
  }
  if (list->compare) {
    ZYMHashProc hash = x ? x->HashFor(list->compare) : nullptr;
    if (!hash) return false;
    *out = hash(item);
    return true;
  }
  if (IsStringList(list)) {
    UInt32 h = kFnvBasis;
    const bool exact = (list->flags & LIST_FLAG_CASE_SENSITIVE) != 0;
    for (const char* s = static_cast<const char*>(item); *s; ++s) {
      unsigned char c = static_cast<unsigned char>(*s);
      if (!exact && c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 32);
      h = (h ^ c) * kFnvPrime;
    }
    *out = h;
    return true;
  }
  if (IsBlockList(list)) {
    SInt32 length = BlockLength(item);
    *out = HashBytes(item, 2 + (length > 0 ? length : 0));
    return true;
  }
  *out = HashBytes(item, list->size);
  return true;
}

bool Hashable(ZYMList list) {
  if (!list->compare || list->compare == IndexArrayCompare) return true;
  return list->index && list->index->HashFor(list->compare);
}

// Drops the hashes; the marks stay, since the addresses they stand for do.
void Clear(ZYMListIndex* x) {
  x->buckets.clear();
  x->next.clear();
  x->hashes.clear();
}

void ClearMarks(ZYMListIndex* x) {
  for (SInt16 i : x->marks) x->marked[static_cast<size_t>(i)] = 0;
  x->marks.clear();
  x->allMarked = false;
}

size_t Bucket(const ZYMListIndex* x, UInt32 h) { return h & (x->buckets.size() - 1); }

void Link(ZYMListIndex* x, SInt16 i) {
  size_t b = Bucket(x, x->hashes[static_cast<size_t>(i)]);
  x->next[static_cast<size_t>(i)] = x->buckets[b];
  x->buckets[b] = i;
}

void Unlink(ZYMListIndex* x, SInt16 i) {
  SInt16* at = &x->buckets[Bucket(x, x->hashes[static_cast<size_t>(i)])];
  while (*at >= 0 && *at != i) at = &x->next[static_cast<size_t>(*at)];
  if (*at == i) *at = x->next[static_cast<size_t>(i)];
}

// Makes the buckets fit `count` items and links every indexed item again.
void Rebucket(ZYMListIndex* x, size_t count) {
  size_t n = 16;
  while (n < 2 * count) n *= 2;
  if (n <= x->buckets.size()) return;
  x->buckets.assign(n, -1);
  for (size_t i = 0; i < x->hashes.size(); ++i) Link(x, static_cast<SInt16>(i));
}

// Brings the index up to the list: hashes made under other rules are
// dropped, marked items are hashed again, new items are added. False when
// the list cannot be hashed; the caller then drops the index.
bool Refresh(ZYMList list, ZYMListIndex* x) {
  if (x->allMarked || x->compare != list->compare || x->flags != list->flags || x->size != list->size ||
      x->hashes.size() > static_cast<size_t>(list->count)) {
    Clear(x);
    x->compare = list->compare;
    x->flags = list->flags;
    x->size = list->size;
  } else {
    for (SInt16 i : x->marks) {
      if (static_cast<size_t>(i) >= x->hashes.size()) continue;
      UInt32 h = 0;
      if (!HashOf(list, x, ItemAddress(list, i), &h)) return false;
      if (h != x->hashes[static_cast<size_t>(i)]) {
        Unlink(x, i);
        x->hashes[static_cast<size_t>(i)] = h;
        Link(x, i);
      }
    }
  }
  const auto count = static_cast<size_t>(list->count);
  // Room for every slot up front, so that marking never allocates.
  const size_t room = count + static_cast<size_t>(list->open > 0 ? list->open : 0);
  if (x->marked.size() < room) x->marked.resize(room, 0);
  x->marks.reserve(x->marked.size());
  if (x->hashes.size() < count) {
    x->hashes.reserve(room);
    x->next.reserve(room);
    Rebucket(x, count);
    while (x->hashes.size() < count) {
      auto i = static_cast<SInt16>(x->hashes.size());
      UInt32 h = 0;
      if (!HashOf(list, x, ItemAddress(list, i), &h)) return false;
      x->hashes.push_back(h);
      x->next.push_back(-1);
      Link(x, i);
    }
  }
  return true;
}

}  // namespace

void SetListHashProc(ZYMList list, ZYMCompareProc compare, ZYMHashProc hash) {
  if (!list || !compare) return;
  if (!list->index) {
    if (!hash) return;
    list->index = new (std::nothrow) ZYMListIndex;
    if (!list->index) return;
    list->index->allMarked = true;
  }
  auto& owned = list->index->owned;
  owned.erase(std::remove_if(owned.begin(), owned.end(), [compare](const auto& pair) { return pair.first == compare; }),
              owned.end());
  try {
    if (hash) owned.emplace_back(compare, hash);
  } catch (const std::bad_alloc&) {
    // Without it the list is scanned, as before.
  }
  Clear(list->index);
}

namespace list_internal {

SInt16 IndexedSearch(ZYMList list, const void* item, SInt16 startPos, bool* answered) {
  *answered = false;
  if (list->count - startPos < kIndexFrom || !Hashable(list)) return -1;
  try {
    if (!list->index) {
      list->index = new ZYMListIndex;
      // Addresses handed out before the index existed are still good.
      list->index->allMarked = true;
    }
    ZYMListIndex* x = list->index;
    UInt32 h = 0;
    if (!Refresh(list, x) || !HashOf(list, x, item, &h)) {
      Clear(x);
      return -1;
    }
    // The lowest equal item of the bucket at or after the start.
    SInt16 found = -1;
    for (SInt16 i = x->buckets[Bucket(x, h)]; i >= 0; i = x->next[static_cast<size_t>(i)]) {
      if (i < startPos || (found >= 0 && i > found) || x->hashes[static_cast<size_t>(i)] != h) continue;
      if (ItemsEqual(list, item, ItemAddress(list, i))) found = i;
    }
    *answered = true;
    return found;
  } catch (const std::bad_alloc&) {
    if (list->index) Clear(list->index);
    return -1;
  }
}

void IndexNoteHandedOut(ZYMList list, SInt16 which) {
  ZYMListIndex* x = list->index;
  if (!x || x->allMarked) return;
  // Item 0's address may serve as the array's; an item beyond the room
  // made for marks is counted the same way rather than allocate here.
  if (which <= 0 || static_cast<size_t>(which) >= x->marked.size()) {
    x->allMarked = true;
    return;
  }
  if (x->marked[static_cast<size_t>(which)]) return;
  if (x->marks.size() == x->marks.capacity()) {
    x->allMarked = true;  // never allocate (or throw) from a read
    return;
  }
  x->marked[static_cast<size_t>(which)] = 1;
  x->marks.push_back(which);
}

void IndexNoteAdd(ZYMList list) {
  ZYMListIndex* x = list->index;
  if (!x || (x->marks.empty() && !x->allMarked)) return;
  // Items changed through the old addresses are hashed before their marks
  // go; when all may have changed the next search hashes them all.
  if (x->allMarked) {
    Clear(x);
  } else if (!x->hashes.empty()) {
    try {
      if (!Refresh(list, x)) Clear(x);
    } catch (const std::bad_alloc&) {
      Clear(x);
    }
  }
  ClearMarks(x);
}

void IndexForget(ZYMList list, bool itemsMoved) {
  ZYMListIndex* x = list->index;
  if (!x) return;
  Clear(x);
  // Addresses handed out before now show other items.
  if (itemsMoved) x->allMarked = true;
}

void IndexTruncate(ZYMList list, SInt16 count) {
  ZYMListIndex* x = list->index;
  if (!x) return;
  const auto keep = static_cast<size_t>(count < 0 ? 0 : count);
  if (keep < x->hashes.size()) {
    for (size_t i = x->hashes.size(); i-- > keep;) Unlink(x, static_cast<SInt16>(i));
    x->hashes.resize(keep);
    x->next.resize(keep);
  }
  size_t kept = 0;
  for (SInt16 i : x->marks) {
    if (static_cast<size_t>(i) < keep) {
      x->marks[kept++] = i;
    } else {
      x->marked[static_cast<size_t>(i)] = 0;
    }
  }
  x->marks.resize(kept);
}

void IndexFree(ZYMList list) {
  delete list->index;
  list->index = nullptr;
}

}  // namespace list_internal
