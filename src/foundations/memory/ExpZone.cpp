// Memory zones: creation, best-fit allocation with splitting, freeing with
// merging, chaining, emptying, walking and listing; and the index that keeps
// the searches quick in long-lived zones.
//
// Free-list entries are 32-bit offsets of a free block's header from the
// zone record (never 0, since the record comes first), so the list keeps
// four bytes an entry on a 64-bit host; 0 marks an emptied entry.
//
// The index mirrors the free list and the chain, it decides nothing: a long
// free list is ordered by payload and list order (the best fit is its first
// block of at least the request), and the zones of a chain are ordered by
// their place in it with the largest request each can serve (the zone that
// serves a request is the first one that can). A zone without an index, or
// whose index could not be had, is searched plainly with the same result.
// The first zone of an indexed chain also keeps the chain's last zone and
// the tree's root in its own record, so that most requests are answered
// from two records and the block memory.
//
// Reports may unwind (a cancel leaves through `FatalError`), so every
// operation puts the zone and its index in order before it reports.
#include "foundations/memory/ExpZone.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <new>
#include <unordered_map>
#include <utility>
#include <vector>

#include "foundations/environment/LogFile.h"
#include "foundations/memory/MemoryLayer.h"
#include "foundations/messages/ErrorRecovery.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "platform/memory/Memory.h"

ExpZoneRec* curExpZone = nullptr;
SInt16 expZoneCount = 0;

struct ChainIndex;

// A listed free block as the index knows it.
struct ListedBlock {
  SInt32 payload;
  UInt64 order;     // rises with the list position, kept through compaction
  SInt32 position;  // the entry's place in the free list
};

struct ExpZoneIndex {
  ChainIndex* chain = nullptr;  // the chain this zone is ordered in, or null
  size_t slot = 0;              // its place there
  SInt32 fixedFree = 0;         // fixed-size zones in a chain: free blocks below `upperLimit`
  bool listed = false;          // the free list is mirrored below
  UInt64 nextOrder = 0;
  std::map<std::pair<SInt32, UInt64>, SInt32> bySize;  // (payload, order) -> entry
  std::unordered_map<SInt32, ListedBlock> byEntry;
};

// The zones of a chain from the one it was made for, in chain order.
struct ChainIndex {
  std::vector<ExpZoneRec*> zones;  // by slot; null once closed
  std::vector<SInt32> largest;     // a tree over the slots: the largest request a range serves
  size_t leaves = 0;
  size_t live = 0;
  size_t last = 0;  // the slot of the chain's last zone
  std::vector<std::pair<uintptr_t, ExpZoneRec*>> byStart;  // sorted by the zones' block memory
  ExpZoneRec* lastFound = nullptr;                          // the zone the last address search found
};

namespace {

constexpr SInt32 kPayloadAlign = 8;
constexpr SInt32 kMaxPayload = INT32_MAX - 64;
constexpr SInt16 kMaxFixedSize = 32760;  // the largest multiple of 8 in 16 bits
constexpr SInt16 kFreeListRoom = 40;     // ten entries before the list grows
constexpr SInt16 kCompactAbove = 20;     // emptied entries tolerated before compacting
constexpr SInt32 kIndexListAbove = 16;   // entries a free list holds before it is indexed
constexpr SInt32 kServesNothing = -1;
constexpr const char* kMissingFreeMark = "Unable to find free mark in list for compacting.\r{M98}";

// The record, padded so that every payload (header + 4) is 8-byte aligned.
constexpr SInt32 kRecordArea =
    static_cast<SInt32>((sizeof(ExpZoneRec) + kPayloadAlign - 1) & ~(kPayloadAlign - 1)) + 4;

SInt32 roundPayload(SInt32 s) { return (s + kPayloadAlign - 1) & ~(kPayloadAlign - 1); }

SInt32& tag(Ptr p) { return *reinterpret_cast<SInt32*>(p); }

void markBlock(Ptr header, SInt32 payload, SInt32 value) {
  tag(header) = value;
  tag(header + 4 + payload) = value;
}

Ptr zoneEnd(ExpZoneRec* z) { return z->start + z->size; }

void zoneError(const char* text) { FatalError(GlobalString(sc_MEMORY_ERROR), text); }

void zoneErrorAt(short format, const void* where) {
  std::snprintf(err_msg, sizeof err_msg, GlobalString(format),
                static_cast<unsigned long>(reinterpret_cast<uintptr_t>(where)));
  zoneError(err_msg);
}

SInt32 entryFor(ExpZoneRec* z, Ptr header) {
  return static_cast<SInt32>(header - reinterpret_cast<Ptr>(z));
}

Ptr headerFor(ExpZoneRec* z, SInt32 entry) { return reinterpret_cast<Ptr>(z) + entry; }

SInt32* entries(ExpZoneRec* z) { return reinterpret_cast<SInt32*>(inftext(z->freeList)); }

SInt32 entryCount(ExpZoneRec* z) { return z->freeList ? inflength(z->freeList) / 4 : 0; }

bool merges(ExpZoneRec* z) { return z->combineFreeBlocks && !z->fixedSize; }

// ---- The free-list index ----

bool listIndexed(ExpZoneRec* z) { return z->index && z->index->listed; }

void forgetList(ExpZoneIndex* x) {
  x->listed = false;
  x->bySize.clear();
  x->byEntry.clear();
}

void addListed(ExpZoneRec* z, SInt32 entry, SInt32 position, UInt64 order) {
  ExpZoneIndex* x = z->index;
  SInt32 payload = -tag(headerFor(z, entry));
  x->byEntry[entry] = ListedBlock{payload, order, position};
  x->bySize.emplace(std::make_pair(payload, order), entry);
}

void removeListed(ExpZoneRec* z, SInt32 entry) {
  ExpZoneIndex* x = z->index;
  auto it = x->byEntry.find(entry);
  if (it == x->byEntry.end()) return;
  x->bySize.erase(std::make_pair(it->second.payload, it->second.order));
  x->byEntry.erase(it);
}

// Runs an update of the free-list index; an index that cannot be had is
// dropped, and the plain search takes over.
template <typename Update>
void updateList(ExpZoneRec* z, Update update) {
  if (!listIndexed(z)) return;
  try {
    update(z->index);
  } catch (const std::bad_alloc&) {
    forgetList(z->index);
  }
}

void indexListNow(ExpZoneRec* z) {
  ExpZoneIndex* x = z->index;
  try {
    x->listed = true;
    SInt32* e = entries(z);
    SInt32 n = entryCount(z);
    for (SInt32 i = 0; i < n; i++)
      if (e[i]) addListed(z, e[i], i, static_cast<UInt64>(i));
    x->nextOrder = static_cast<UInt64>(n);
  } catch (const std::bad_alloc&) {
    forgetList(x);
  }
}

// The list grew by the entry at `position`.
void noteAppended(ExpZoneRec* z, SInt32 position) {
  if (!z->index) {
    if (entryCount(z) <= kIndexListAbove) return;
    z->index = new (std::nothrow) ExpZoneIndex;
    if (!z->index) return;
  }
  if (!z->index->listed) {
    if (entryCount(z) > kIndexListAbove) indexListNow(z);
    return;
  }
  updateList(z, [&](ExpZoneIndex* x) { addListed(z, entries(z)[position], position, x->nextOrder++); });
}

void noteEmptied(ExpZoneRec* z, SInt32 entry) {
  updateList(z, [&](ExpZoneIndex*) { removeListed(z, entry); });
}

// The entry at `position` now names `header` (the block it named was split
// or merged into it); it keeps its place in the list order.
void noteReplaced(ExpZoneRec* z, SInt32 position, SInt32 oldEntry, Ptr header) {
  updateList(z, [&](ExpZoneIndex* x) {
    auto it = x->byEntry.find(oldEntry);
    UInt64 order = it != x->byEntry.end() ? it->second.order : x->nextOrder++;
    removeListed(z, oldEntry);
    addListed(z, entryFor(z, header), position, order);
  });
}

// A listed block's payload changed in place.
void noteResized(ExpZoneRec* z, Ptr header) {
  updateList(z, [&](ExpZoneIndex*) {
    SInt32 entry = entryFor(z, header);
    auto it = z->index->byEntry.find(entry);
    if (it == z->index->byEntry.end()) return;
    ListedBlock b = it->second;
    removeListed(z, entry);
    addListed(z, entry, b.position, b.order);
  });
}

SInt32 findEntry(ExpZoneRec* z, Ptr header) {
  SInt32 want = entryFor(z, header);
  if (listIndexed(z)) {
    auto it = z->index->byEntry.find(want);
    return it == z->index->byEntry.end() ? -1 : it->second.position;
  }
  SInt32* e = entries(z);
  for (SInt32 i = 0, n = entryCount(z); i < n; i++)
    if (e[i] == want) return i;
  return -1;
}

void emptyEntry(ExpZoneRec* z, SInt32 position) {
  SInt32 entry = entries(z)[position];
  entries(z)[position] = 0;
  z->freeFreeItems++;
  noteEmptied(z, entry);
}

void replaceEntry(ExpZoneRec* z, SInt32 position, Ptr header) {
  SInt32 old = entries(z)[position];
  entries(z)[position] = entryFor(z, header);
  noteReplaced(z, position, old, header);
}

void compactFreeList(ExpZoneRec* z) {
  SInt32* e = entries(z);
  SInt32 kept = 0;
  for (SInt32 i = 0, n = entryCount(z); i < n; i++)
    if (e[i]) e[kept++] = e[i];
  (*z->freeList)->length = kept * 4;
  z->freeFreeItems = 0;
  updateList(z, [&](ExpZoneIndex* x) {
    for (SInt32 i = 0; i < kept; i++) {
      auto it = x->byEntry.find(e[i]);
      if (it != x->byEntry.end()) it->second.position = i;
    }
  });
}

void listFreed(ExpZoneRec* z, Ptr header) {
  if (z->freeFreeItems > kCompactAbove) compactFreeList(z);
  SInt32 before = entryCount(z);
  infaddlong(z->freeList, entryFor(z, header));
  if (entryCount(z) > before) noteAppended(z, before);
}

// A candidate taken from the free list: its header, payload and entry.
struct Candidate {
  Ptr header = nullptr;
  SInt32 payload = 0;
  SInt32 entry = -1;
};

// The first exact fit in list order, else the smallest larger block, the
// earliest among equals: together the smallest (payload, list order) of at
// least `s`.
Candidate bestFit(ExpZoneRec* z, SInt32 s) {
  if (listIndexed(z)) {
    auto it = z->index->bySize.lower_bound(std::make_pair(s, UInt64{0}));
    if (it == z->index->bySize.end()) return {};
    const ListedBlock& b = z->index->byEntry.at(it->second);
    return {headerFor(z, it->second), b.payload, b.position};
  }
  Candidate best;
  SInt32* e = entries(z);
  for (SInt32 i = 0, n = entryCount(z); i < n; i++) {
    if (!e[i]) continue;
    Ptr h = headerFor(z, e[i]);
    SInt32 f = -tag(h);
    if (f == s) return {h, f, i};
    if (f > s && (!best.header || f < best.payload)) best = {h, f, i};
  }
  return best;
}

// ---- The chain index ----

// The largest request zone `z` serves without moving on: a listed block or
// (`withRest`) the untouched rest; a fixed-size zone with a free block
// serves any.
SInt32 largestRequest(ExpZoneRec* z, bool withRest) {
  SInt32 rest = static_cast<SInt32>(zoneEnd(z) - z->upperLimit) - kZoneBlockOverhead;
  SInt32 largest = withRest && rest >= 0 ? rest : kServesNothing;
  if (z->fixedSize) return z->index->fixedFree > 0 ? INT32_MAX : largest;
  if (entryCount(z) <= z->freeFreeItems) return largest;
  if (listIndexed(z)) {
    auto& bySize = z->index->bySize;
    if (!bySize.empty() && bySize.rbegin()->first.first > largest) largest = bySize.rbegin()->first.first;
    return largest;
  }
  SInt32* e = entries(z);
  for (SInt32 i = 0, n = entryCount(z); i < n; i++)
    if (e[i] && -tag(headerFor(z, e[i])) > largest) largest = -tag(headerFor(z, e[i]));
  return largest;
}

ChainIndex* chainOf(ExpZoneRec* z) { return z && z->index ? z->index->chain : nullptr; }

// What the tree holds for zone `z`: the rest of the chain's last zone,
// where most blocks are cut, is left out (the search ends there anyway), so
// that cutting them changes nothing in the tree.
SInt32 leafValue(ChainIndex* c, ExpZoneRec* z) { return largestRequest(z, z->index->slot != c->last); }

// Copies the chain's last zone and the tree's root to the record of the
// zone in slot 0, where the quick cut reads them; after every change of
// either.
void mirrorHead(ChainIndex* c) {
  if (c->zones.empty() || !c->zones[0]) return;
  ExpZoneRec* head = c->zones[0];
  head->chainLast = c->zones[c->last];
  head->chainServes = c->largest[1];
}

void setLargest(ChainIndex* c, size_t slot, SInt32 value) {
  size_t i = c->leaves + slot;
  if (c->largest[i] == value) return;
  c->largest[i] = value;
  for (i /= 2; i >= 1; i /= 2) {
    SInt32 a = c->largest[2 * i], b = c->largest[2 * i + 1];
    SInt32 m = a > b ? a : b;
    if (c->largest[i] == m) return;  // nothing above changes
    c->largest[i] = m;
  }
  mirrorHead(c);
}

// Lays the live zones out again from slot 0, with room for twice as many.
void rebuildChain(ChainIndex* c) {
  std::vector<ExpZoneRec*> zones;
  zones.reserve(c->live * 2 + 2);
  for (ExpZoneRec* z : c->zones)
    if (z) zones.push_back(z);
  size_t leaves = 1;
  while (leaves < zones.size() * 2 + 2) leaves *= 2;
  std::vector<SInt32> largest(2 * leaves, kServesNothing);
  for (size_t i = 0; i < zones.size(); i++) {
    zones[i]->index->slot = i;
    largest[leaves + i] = largestRequest(zones[i], i + 1 != zones.size());
  }
  for (size_t i = leaves - 1; i >= 1; i--) largest[i] = std::max(largest[2 * i], largest[2 * i + 1]);
  c->zones.swap(zones);
  c->largest.swap(largest);
  c->leaves = leaves;
  c->last = c->zones.empty() ? 0 : c->zones.size() - 1;
  mirrorHead(c);
}

// Forgets the chain index of `c`'s zones; they are searched plainly from
// now on.
void dropChain(ChainIndex* c) {
  for (ExpZoneRec* z : c->zones)
    if (z) {
      z->index->chain = nullptr;
      z->chainLast = nullptr;
    }
  delete c;
}

template <typename Update>
void updateChain(ChainIndex* c, Update update) {
  if (!c) return;
  try {
    update();
  } catch (const std::bad_alloc&) {
    dropChain(c);
  }
}

void addToChain(ChainIndex* c, ExpZoneRec* z) {
  ExpZoneRec* wasLast = c->live ? c->zones[c->last] : nullptr;
  z->index->chain = c;
  z->index->slot = c->zones.size();
  c->zones.push_back(z);
  c->live++;
  c->last = z->index->slot;
  auto key = std::make_pair(reinterpret_cast<uintptr_t>(z->start), z);
  c->byStart.insert(std::lower_bound(c->byStart.begin(), c->byStart.end(), key), key);
  if (c->zones.size() > c->leaves) {
    rebuildChain(c);
    return;
  }
  setLargest(c, z->index->slot, leafValue(c, z));
  if (wasLast) setLargest(c, wasLast->index->slot, leafValue(c, wasLast));
  mirrorHead(c);
}

// The free blocks of a fixed-size zone, counted once when it joins a chain.
SInt32 countFixedFree(ExpZoneRec* z) {
  SInt32 n = 0;
  for (Ptr p = z->start; p < z->upperLimit; p += z->fixedSize + kZoneBlockOverhead)
    if (tag(p) < 0) n++;
  return n;
}

bool giveIndex(ExpZoneRec* z) {
  if (!z->index) z->index = new (std::nothrow) ExpZoneIndex;
  if (!z->index) return false;
  if (z->fixedSize) z->index->fixedFree = countFixedFree(z);
  return true;
}

// `fresh` was just linked after `last`, the end of the chain that
// `thisZone` starts: it joins the index of that chain, made now when the
// chain has none.
void chainGrew(ExpZoneRec* thisZone, ExpZoneRec* last, ExpZoneRec* fresh) {
  ChainIndex* c = chainOf(last);
  if (!c) {
    c = new (std::nothrow) ChainIndex;
    if (!c) return;
    try {
      for (ExpZoneRec* z = thisZone; z != fresh; z = z->next) {
        if (!giveIndex(z)) throw std::bad_alloc();
        addToChain(c, z);
      }
    } catch (const std::bad_alloc&) {
      dropChain(c);
      return;
    }
  }
  updateChain(c, [&] {
    if (!giveIndex(fresh)) throw std::bad_alloc();
    addToChain(c, fresh);
  });
}

void chainChanged(ExpZoneRec* z) {
  ChainIndex* c = chainOf(z);
  updateChain(c, [&] { setLargest(c, z->index->slot, leafValue(c, z)); });
}

void leaveChain(ExpZoneRec* z) {
  ChainIndex* c = chainOf(z);
  if (!c) return;
  setLargest(c, z->index->slot, kServesNothing);
  c->zones[z->index->slot] = nullptr;
  bool wasLast = z->index->slot == c->last;
  while (c->last > 0 && !c->zones[c->last]) c->last--;
  auto key = std::make_pair(reinterpret_cast<uintptr_t>(z->start), z);
  auto at = std::lower_bound(c->byStart.begin(), c->byStart.end(), key);
  if (at != c->byStart.end() && at->second == z) c->byStart.erase(at);
  if (c->lastFound == z) c->lastFound = nullptr;
  z->index->chain = nullptr;
  if (--c->live == 0) {
    delete c;
    return;
  }
  if (wasLast && c->zones[c->last]) setLargest(c, c->last, leafValue(c, c->zones[c->last]));
  mirrorHead(c);
  if (c->zones.size() > 32 && c->live * 4 < c->zones.size()) updateChain(c, [&] { rebuildChain(c); });
}

// The first slot from `from` on whose zone serves `s`, or -1: up from the
// leaf until a subtree to the right serves, then down its leftmost way.
long firstServing(ChainIndex* c, size_t from, SInt32 s) {
  size_t i = c->leaves + from;
  if (c->largest[i] >= s) return static_cast<long>(from);
  if (from == 0) {
    // From the first slot: straight down from the root.
    if (c->largest[1] < s) return -1;
    i = 1;
  } else {
    while (i > 1 && ((i & 1) || c->largest[i + 1] < s)) i /= 2;
    if (i <= 1) return -1;
    i++;
  }
  while (i < c->leaves) i = c->largest[2 * i] >= s ? 2 * i : 2 * i + 1;
  return static_cast<long>(i - c->leaves);
}

// The zone from `z` on that serves `s` (null for none), and in `last` the
// chain's last zone.
ExpZoneRec* zoneServing(ExpZoneRec* z, SInt32 s, ExpZoneRec** last) {
  ChainIndex* c = chainOf(z);
  if (!c) return nullptr;
  *last = c->zones[c->last];
  long slot = firstServing(c, z->index->slot, s);
  return slot >= 0 ? c->zones[static_cast<size_t>(slot)] : nullptr;
}

// The zone of `c` at or after `first` whose block memory holds `where`.
ExpZoneRec* zoneByAddress(ChainIndex* c, ExpZoneRec* first, LogicalAddress where) {
  auto w = static_cast<Ptr>(where);
  ExpZoneRec* z = c->lastFound;
  if (!z || w < z->start || w >= zoneEnd(z)) {
    auto key = reinterpret_cast<uintptr_t>(where);
    auto it = std::upper_bound(c->byStart.begin(), c->byStart.end(), key,
                               [](uintptr_t k, const std::pair<uintptr_t, ExpZoneRec*>& e) { return k < e.first; });
    if (it == c->byStart.begin()) return nullptr;
    z = (--it)->second;
    if (w >= zoneEnd(z)) return nullptr;
    c->lastFound = z;
  }
  return z->index->slot >= first->index->slot ? z : nullptr;
}

// ---- Blocks ----

// The header of the block handed out at `where` in zone `z`, or null when
// `where` cannot be such an address: below the first payload, at or above
// the used part, or off the block grid.
Ptr blockHeaderAt(ExpZoneRec* z, LogicalAddress where) {
  Ptr w = static_cast<Ptr>(where);
  if (w < z->start + 4 || w >= z->upperLimit) return nullptr;
  // A zone is under 2 GB, so the offset fits 32 bits, and for 32-bit
  // numbers a multiple of the step times its inverse wraps to below it.
  auto offset = static_cast<UInt32>((w - 4) - z->start);
  if (!z->fixedSize) return offset % kPayloadAlign == 0 ? w - 4 : nullptr;
  return offset * z->gridInverse <= z->gridInverse - 1 ? w - 4 : nullptr;
}

// Header and trailer agree and the block lies within the used part.
bool tagsAgree(ExpZoneRec* z, Ptr header) {
  SInt32 s = tag(header);
  if (s == 0 || s == INT32_MIN) return false;
  SInt32 payload = s < 0 ? -s : s;
  if (payload > z->upperLimit - header - kZoneBlockOverhead) return false;
  return tag(header + 4 + payload) == s;
}

ExpZoneRec* zoneHolding(ExpZoneRec* chain, LogicalAddress where, ExpZoneRec** previous) {
  if (ChainIndex* c = chainOf(chain)) {
    ExpZoneRec* z = zoneByAddress(c, chain, where);
    if (!z || !blockHeaderAt(z, where)) return nullptr;
    if (previous) {
      *previous = nullptr;
      for (size_t i = z->index->slot; i-- > chain->index->slot;)
        if (c->zones[i]) {
          *previous = c->zones[i];
          break;
        }
    }
    return z;
  }
  ExpZoneRec* prev = nullptr;
  for (ExpZoneRec* z = chain; z; prev = z, z = z->next) {
    if (blockHeaderAt(z, where)) {
      if (previous) *previous = prev;
      return z;
    }
  }
  return nullptr;
}

// Releases a zone record that was never completed.
void discardZone(Handle h) {
  HUnlock(h);
  FreeHandle(h);
  expZoneCount--;
}

void discardOnCancel(LogicalAddress h) { discardZone(static_cast<Handle>(h)); }

// Takes the listed free block `c` for a request of `s` bytes. Answers
// whether a free neighbour was missing from the list.
bool takeListed(ExpZoneRec* z, const Candidate& c, SInt32 s) {
  if (c.payload <= s + 12) {  // too little left for a useful fragment
    markBlock(c.header, c.payload, c.payload);
    emptyEntry(z, c.entry);
    return false;
  }
  markBlock(c.header, s, s);
  Ptr rest = c.header + s + kZoneBlockOverhead;
  SInt32 restPayload = c.payload - s - kZoneBlockOverhead;
  markBlock(rest, restPayload, -restPayload);
  replaceEntry(z, c.entry, rest);
  Ptr after = rest + restPayload + kZoneBlockOverhead;
  if (!merges(z) || after >= z->upperLimit || tag(after) >= 0) return false;
  SInt32 afterPayload = -tag(after);
  SInt32 afterEntry = findEntry(z, after);
  if (afterEntry >= 0) emptyEntry(z, afterEntry);
  tag(rest + 4 + restPayload) = 0;
  tag(after) = 0;
  SInt32 merged = restPayload + afterPayload + kZoneBlockOverhead;
  markBlock(rest, merged, -merged);
  noteResized(z, rest);
  return afterEntry < 0;
}

// Serves `s` bytes from zone `z` when it can, as the walk along the chain
// asks each zone in turn: the block's header, or null.
Ptr serveFrom(ExpZoneRec* z, SInt32 s, bool* missingMark) {
  Ptr b = nullptr;
  if (z->fixedSize) {
    bool counted = z->index && z->index->chain;
    if (!counted || z->index->fixedFree > 0) {
      for (Ptr p = z->lowerLimit; p < z->upperLimit; p += z->fixedSize + kZoneBlockOverhead) {
        if (tag(p) < 0) {
          b = p;
          markBlock(b, s, s);
          z->lowerLimit = b + s + kZoneBlockOverhead;
          if (counted) z->index->fixedFree--;
          break;
        }
      }
    }
  } else if (entryCount(z) > z->freeFreeItems) {
    Candidate c = bestFit(z, s);
    if (c.header) {
      b = c.header;
      *missingMark = takeListed(z, c, s);
    }
  }
  bool fromRest = false;
  if (!b && zoneEnd(z) - z->upperLimit >= s + kZoneBlockOverhead) {
    b = z->upperLimit;
    markBlock(b, s, s);
    z->upperLimit += s + kZoneBlockOverhead;
    if (z->fixedSize) z->lowerLimit = z->upperLimit;
    fromRest = true;
  }
  // The rest of the chain's last zone is not in the tree.
  ChainIndex* c = chainOf(z);
  if (b && c && !(fromRest && z->index->slot == c->last)) chainChanged(z);
  return b;
}

// A lone fixed-size zone (a pool) serves the lowest free block, which the
// search finds at its lower limit when there is one there, else its rest:
// the block's header, or null when the search must run.
Ptr servePool(ExpZoneRec* z, SInt32 s) {
  Ptr b = z->lowerLimit;
  if (b < z->upperLimit) {
    if (tag(b) >= 0) return nullptr;
    markBlock(b, s, s);
    z->lowerLimit = b + s + kZoneBlockOverhead;
    return b;
  }
  if (zoneEnd(z) - z->upperLimit < s + kZoneBlockOverhead) return nullptr;
  b = z->upperLimit;
  markBlock(b, s, s);
  z->upperLimit += s + kZoneBlockOverhead;
  z->lowerLimit = z->upperLimit;
  return b;
}

// Most blocks of a long-lived zone are cut from the untouched rest of its
// chain's last zone: when no listed or free block anywhere and no earlier
// zone serves `s` (the chain index knows), or a lone variable-size zone has
// no listed block, that is where the search would end. A chain of pools
// ends the same way, in a last zone of its own kind. The block's header,
// or null when the search must run.
// Inlined: it is most of the work of most requests.
[[gnu::always_inline]] inline Ptr cutFromLastRest(ExpZoneRec* thisZone, SInt32 s) {
  ExpZoneRec* z = thisZone;
  if (thisZone->chainLast) {
    // The chain's first zone: its record holds the root and the last zone.
    if (thisZone->chainServes >= s) return nullptr;
    z = thisZone->chainLast;
  } else if (ChainIndex* c = chainOf(thisZone)) {
    // From the first zone nothing serves when the tree's root says so.
    size_t slot = thisZone->index->slot;
    if (slot == 0 ? c->largest[1] >= s : firstServing(c, slot, s) >= 0) return nullptr;
    z = c->zones[c->last];
  } else if (thisZone->fixedSize || thisZone->next || entryCount(thisZone) > thisZone->freeFreeItems) {
    return nullptr;
  }
  // A zone made for one large block ends a chain of another kind.
  if (z->fixedSize != thisZone->fixedSize || zoneEnd(z) - z->upperLimit < s + kZoneBlockOverhead)
    return nullptr;
  Ptr b = z->upperLimit;
  markBlock(b, s, s);
  z->upperLimit += s + kZoneBlockOverhead;
  if (z->fixedSize) z->lowerLimit = z->upperLimit;
  // Blocks are cut one after another: ask for the memory ahead early.
  __builtin_prefetch(z->upperLimit + 256, 1);
  return b;
}

void releaseIndex(ExpZoneRec* z) {
  if (!z->index) return;
  leaveChain(z);
  delete z->index;
  z->index = nullptr;
}

}  // namespace

ExpZoneRec* CreateExpZone(SInt32 size, short combineFree, short fixedSize) {
  if (size < 0 || size > INT32_MAX - kRecordArea) {
    zoneError(GlobalString(sc_OutOfMemory));
    return nullptr;
  }
  Handle h = MallocHandle(kRecordArea + size, 0);
  if (!h) {
    zoneError(GlobalString(sc_OutOfMemory));
    return nullptr;
  }
  expZoneCount++;
  MoveHHi(h);
  OSErr err = MemError();
  if (err == noErr) {
    HLock(h);
    err = MemError();
  }
  if (err != noErr || fixedSize < 0 || fixedSize > kMaxFixedSize) {
    discardZone(h);
    zoneError("Unknown memory error.");
    return nullptr;
  }
  auto* z = reinterpret_cast<ExpZoneRec*>(*h);
  z->hand = h;
  z->size = size;
  z->start = *h + kRecordArea;
  z->next = nullptr;
  z->index = nullptr;
  z->chainLast = nullptr;
  z->chainServes = kServesNothing;
  z->upperLimit = z->start;
  z->lowerLimit = z->start;
  z->freeFreeItems = 0;
  z->fixedSize = static_cast<SInt16>(roundPayload(fixedSize));
  z->gridInverse = z->fixedSize ? UINT64_MAX / static_cast<UInt64>(z->fixedSize + kZoneBlockOverhead) + 1 : 0;
  if (z->fixedSize) {
    z->freeList = nullptr;
    z->combineFreeBlocks = 0;
  } else {
    // Its failure may be answered with Cancel, which never comes back
    // here: the zone's block must go with it.
    PushCancelProc(discardOnCancel, h);
    z->freeList = newtypedinfstr(kFreeListRoom, 1);
    PopCancelProc();
    if (!z->freeList) {  // already reported
      discardZone(h);
      return nullptr;
    }
    z->combineFreeBlocks = combineFree;
  }
  return z;
}

ExpZoneRec* NewExpZone(SInt32 size) { return CreateExpZone(size, 1, 0); }

void CloseExpZone(ExpZoneRec* aZone) {
  ExpZoneRec* z = aZone ? aZone : curExpZone;
  while (z) {
    ExpZoneRec* next = z->next;
    expZoneCount--;
    releaseIndex(z);
    if (z->freeList) tossinfstr(z->freeList);
    // A closed zone must not stay current.
    if (curExpZone == z) curExpZone = nullptr;
    Handle h = z->hand;
    HUnlock(h);
    FreeHandle(h);
    z = next;
  }
}

void InitExpZone(ExpZoneRec* zone) {
  ExpZoneRec* z = zone ? zone : curExpZone;
  if (!z) return;
  ExpZoneRec* chained = z->next;
  z->next = nullptr;
  z->upperLimit = z->start;
  z->freeFreeItems = 0;
  if (z->fixedSize)
    z->lowerLimit = z->start;
  else
    zeroinf(z->freeList);
  if (z->index) {
    forgetList(z->index);
    z->index->fixedFree = 0;
  }
  if (chained) CloseExpZone(chained);
  chainChanged(z);
}

ExpZoneRec* SetCurExpZone(ExpZoneRec* rec) {
  ExpZoneRec* old = curExpZone;
  curExpZone = rec;
  return old;
}

namespace {

// The whole search, with every check and report.
[[gnu::noinline]] LogicalAddress mallocSearching(ExpZoneRec* thisZone, SInt32 size) {
  if (!thisZone) {
    zoneError("No memory zone to allocate from.");
    LMSetMemErr(memFullErr);
    return nullptr;
  }
  if (size < 0 || size > kMaxPayload) {
    std::snprintf(err_msg, sizeof err_msg, GlobalString(cu_GENERAL_MEM_MSG),
                  static_cast<long>(size));
    zoneError(err_msg);
    LMSetMemErr(memFullErr);
    return nullptr;
  }
  SInt32 s = size == 0 ? kPayloadAlign : roundPayload(size);
  if (thisZone->fixedSize && s != thisZone->fixedSize) {
    std::snprintf(err_msg, sizeof err_msg,
                  "Attempt to allocate block of wrong size in fixed-size zone: %ld.",
                  static_cast<long>(s));
    zoneError(err_msg);
    LMSetMemErr(paramErr);
    return nullptr;
  }

  if (s + kZoneBlockOverhead > thisZone->size) {
    ExpZoneRec* own = NewExpZone(s + kZoneBlockOverhead);
    if (!own) return nullptr;
    ExpZoneRec* last = nullptr;
    zoneServing(thisZone, s, &last);
    if (!last)
      for (last = thisZone; last->next;) last = last->next;
    last->next = own;
    markBlock(own->start, s, s);
    own->upperLimit = own->start + s + kZoneBlockOverhead;
    chainGrew(thisZone, last, own);
    return own->start + 4;
  }

  for (ExpZoneRec* z = thisZone;;) {
    ExpZoneRec* last = nullptr;
    if (chainOf(z)) {
      // The zones before the one that serves would all have moved on.
      ExpZoneRec* serving = zoneServing(z, s, &last);
      z = serving ? serving : last;
    }
    bool missingMark = false;
    if (Ptr b = serveFrom(z, s, &missingMark)) {
      if (missingMark) zoneError(kMissingFreeMark);
      return b + 4;
    }
    if (!z->next) {
      // A zone made for one large block does not set the kind of the chain.
      ExpZoneRec* model = z->size == thisZone->size ? z : thisZone;
      ExpZoneRec* more = CreateExpZone(thisZone->size, model->combineFreeBlocks, model->fixedSize);
      if (!more) return nullptr;
      z->next = more;
      chainGrew(thisZone, z, more);
    }
    z = z->next;
  }
}

}  // namespace

// Most requests are served from the rest of the last zone, or from a
// pool's lowest free block; they take the short way, every other request
// the search.
LogicalAddress ExpZoneMalloc(ExpZoneRec* thisZone, SInt32 size) {
  if (thisZone && size > 0 && size <= kMaxPayload) {
    SInt32 s = roundPayload(size);
    if (s + kZoneBlockOverhead <= thisZone->size) {
      Ptr b = nullptr;
      if (!thisZone->fixedSize)
        b = cutFromLastRest(thisZone, s);
      else if (s == thisZone->fixedSize)
        b = thisZone->next || chainOf(thisZone) ? cutFromLastRest(thisZone, s) : servePool(thisZone, s);
      if (b) return b + 4;
    }
  }
  return mallocSearching(thisZone, size);
}

short ExpZoneFree(ExpZoneRec* thisZone, LogicalAddress where) {
  ExpZoneRec* first = thisZone ? thisZone : curExpZone;
  if (!first) {
    zoneErrorAt(sc_CANT_FREE_NOT_IN_ZONE, where);
    return 0;
  }
  ExpZoneRec* prev = nullptr;
  ExpZoneRec* z = zoneHolding(first, where, &prev);
  if (!z) {
    // A good block of a chained zone is freed even when the first zone is
    // empty; only an address that is no block meets the alert.
    if (first->start == first->upperLimit)
      MsgPrint("EXp Zone Error", 0, "zero zone size", ALLOW_OK + OK_DEFAULT, LogFP);
    else
      zoneErrorAt(sc_CANT_FREE_NOT_IN_ZONE, where);
    return 0;
  }
  Ptr h = static_cast<Ptr>(where) - 4;
  if (tag(h) <= 0 || !tagsAgree(z, h)) {
    zoneErrorAt(sc_CANT_FREE_BAD_PTR, where);
    return 0;
  }
  SInt32 s = tag(h);

  if (merges(z)) {
    bool merged = false;
    bool missingMark = false;
    if (h > z->start && tag(h - 4) < 0) {
      SInt32 p = -tag(h - 4);
      Ptr ph = h - kZoneBlockOverhead - p;
      if (ph >= z->start && tag(ph) == -p) {
        SInt32 total = p + s + kZoneBlockOverhead;
        // Clear the inner tags so a stale address reads as no block.
        tag(h - 4) = 0;
        tag(h) = 0;
        markBlock(ph, total, -total);
        noteResized(z, ph);
        h = ph;
        s = total;
        merged = true;
      }
    }
    Ptr nh = h + s + kZoneBlockOverhead;
    if (nh < z->upperLimit && tag(nh) < 0) {
      SInt32 n = -tag(nh);
      SInt32 nEntry = findEntry(z, nh);
      SInt32 total = s + n + kZoneBlockOverhead;
      tag(h + 4 + s) = 0;
      tag(nh) = 0;
      markBlock(h, total, -total);
      if (nEntry >= 0) {
        if (merged) {
          emptyEntry(z, nEntry);
          noteResized(z, h);
        } else {
          replaceEntry(z, nEntry, h);
        }
      } else {
        if (merged) noteResized(z, h);
        missingMark = true;
      }
      merged = true;
    }
    if (merged) {
      chainChanged(z);
      if (missingMark) zoneError(kMissingFreeMark);
      return 1;
    }
  }

  if (h + s + kZoneBlockOverhead == z->upperLimit) {
    if (h == z->start && z != first) {
      prev->next = z->next;
      z->next = nullptr;
      CloseExpZone(z);
      return 1;
    }
    z->upperLimit = h;
    if (z->fixedSize && h < z->lowerLimit) z->lowerLimit = h;
    // The rest of the chain's last zone is not in the tree.
    ChainIndex* c = chainOf(z);
    if (c && z->index->slot != c->last) chainChanged(z);
    return 1;
  }

  markBlock(h, s, -s);
  if (z->fixedSize) {
    if (h < z->lowerLimit) z->lowerLimit = h;
    if (z->index && z->index->chain) z->index->fixedFree++;
  } else {
    listFreed(z, h);
  }
  chainChanged(z);
  return 1;
}

LogicalAddress ExpZoneRealloc(ExpZoneRec* thisZone, LogicalAddress ptr, SInt32 size) {
  ExpZoneRec* z = thisZone ? thisZone : curExpZone;
  LogicalAddress fresh = ExpZoneMalloc(z, size);
  if (fresh && ptr) {
    SInt32 old = CheckAllocInExpZone(z, ptr, 0);
    std::memcpy(fresh, ptr, static_cast<size_t>(old < size ? old : size));
    ExpZoneFree(z, ptr);
  }
  return fresh;
}

SInt32 CheckAllocInExpZone(ExpZoneRec* thisZone, LogicalAddress where, short giveError) {
  ExpZoneRec* first = thisZone ? thisZone : curExpZone;
  ExpZoneRec* z = first ? zoneHolding(first, where, nullptr) : nullptr;
  if (!z) {
    if (giveError) zoneErrorAt(sc_CANT_CHECK_NOT_IN_ZONE, where);
    return 0;
  }
  Ptr h = static_cast<Ptr>(where) - 4;
  return tag(h) > 0 && tagsAgree(z, h) ? tag(h) : 0;
}

SInt32 AllocInExpZone(ExpZoneRec* thisZone, LogicalAddress where) {
  return CheckAllocInExpZone(thisZone, where, 1);
}

bool ExpZoneContains(ExpZoneRec* thisZone, LogicalAddress where) {
  ExpZoneRec* first = thisZone ? thisZone : curExpZone;
  if (ChainIndex* c = chainOf(first)) return zoneByAddress(c, first, where) != nullptr;
  Ptr w = static_cast<Ptr>(where);
  for (ExpZoneRec* z = first; z; z = z->next)
    if (w >= z->start && w < zoneEnd(z)) return true;
  return false;
}

LogicalAddress ExpMalloc(SInt32 size) { return ExpZoneMalloc(curExpZone, size); }
short ExpFree(LogicalAddress where) { return ExpZoneFree(curExpZone, where); }
LogicalAddress ExpRealloc(LogicalAddress ptr, SInt32 size) {
  return ExpZoneRealloc(curExpZone, ptr, size);
}
SInt32 AllocInExp(LogicalAddress where) { return AllocInExpZone(curExpZone, where); }

void ZoneCombineFreeBlocks(ExpZoneRec* zone, short value) {
  ExpZoneRec* z = zone ? zone : curExpZone;
  if (z) z->combineFreeBlocks = value;
}

LogicalAddress GetNextZoneItem(ExpZoneRec** zone, LogicalAddress last, SInt32* size) {
  ExpZoneRec* z = *zone;
  ExpZoneRec* kept = nullptr;  // the zone before `z` that stays in the chain
  Ptr p = nullptr;
  if (z) {
    if (last) {
      Ptr lh = static_cast<Ptr>(last) - 4;
      SInt32 s = tag(lh);
      p = lh + (s < 0 ? -s : s) + kZoneBlockOverhead;
    } else {
      p = z->start;
    }
  }
  while (z) {
    while (p < z->upperLimit) {
      SInt32 s = tag(p);
      if (s > 0) {
        *zone = z;
        if (size) *size = s;
        return p + 4;
      }
      if (s == 0) break;  // a broken tag: stop rather than loop
      p += -s + kZoneBlockOverhead;
    }
    ExpZoneRec* next = z->next;
    if (kept) {  // not the first zone of this walk: it holds nothing more
      kept->next = next;
      z->next = nullptr;
      CloseExpZone(z);
    } else {
      kept = z;
    }
    z = next;
    if (z) p = z->start;
  }
  *zone = nullptr;
  if (size) *size = 0;
  return nullptr;
}

void DumpDebuggingInfoForZone(ExpZoneRec* thisZone, infstr inf, UInt32 startTime, UInt32) {
  long count = 0;
  char line[64];
  for (ExpZoneRec* z = thisZone ? thisZone : curExpZone; z; z = z->next) {
    for (Ptr p = z->start; p < z->upperLimit;) {
      SInt32 s = tag(p);
      if (s == 0) break;
      if (s > 0) {
        count++;
        if (startTime == 0) {
          std::snprintf(line, sizeof line, "%lx: %ld [%lu]\r",
                        static_cast<unsigned long>(reinterpret_cast<uintptr_t>(p + 4)),
                        static_cast<long>(s), 0ul);
          infstrcat(inf, line);
        }
      }
      p += (z->fixedSize ? z->fixedSize : (s < 0 ? -s : s)) + kZoneBlockOverhead;
    }
  }
  std::snprintf(line, sizeof line, " Count: %ld\r", count);
  infstrcat(inf, line);
}
