// The entry reference pool: allocation in fixed blocks, owner counts,
// validity, the mark-and-sweep purge and purgeable frames.
#include "script/read/EntryRefs.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "foundations/environment/LogFile.h"
#include "foundations/environment/RunEnvironment.h"
#include "foundations/lists/ListUtils.h"
#include "foundations/lists/StringUtils.h"
#include "foundations/memory/ExpZone.h"
#include "foundations/memory/MemoryLayer.h"
#include "foundations/messages/Cursors.h"
#include "foundations/messages/Messages.h"
#include "platform/memory/Memory.h"
#include "script/model/ScriptErrors.h"
#include "script/model/ScriptStrings.h"
#include "script/model/VersionMarkers.h"
#include "script/read/ChangeRecording.h"
#include "script/read/EntryTable.h"
#include "script/read/ScriptFiles.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"
#include "script/values/ValuePools.h"

EntryRefZone* refZone = nullptr;
SInt32 refAllocCount = 0;
SInt32 lastRefAllocCount = 0;
SInt16 currentTimeStamp = 0;
SInt16 realTimeStamp = 0;
SInt32 nontrashCounter = 0;

// Only while a listing is built.
static ZYMList references = nullptr;
// Nonzero while a purgeable frame's purge runs: code outside the frame may
// still hold values read before it.
static SInt16 framePurges = 0;

namespace {

void ReportRefProblem(SInt16 slot, unsigned short flags) {
  MsgPrint(ScriptGlobalString(sc_PROGRAM_ERROR), 11, ScriptMessage(slot), flags, LogFP);
}

// The blocks by address, so that the zone check finds a reference's block
// without walking the list; off when it could not be kept.
std::map<uintptr_t, EntryRefZone*> blocksByAddress;
bool blocksIndexed = true;
// Every block before this one is full (null: none known), so that an
// allocation need not walk past them; purges, which free slots, reset it.
EntryRefZone* firstOpenBlock = nullptr;

void FileBlock(EntryRefZone* zone) {
  if (!blocksIndexed) return;
  try {
    blocksByAddress[reinterpret_cast<uintptr_t>(&zone->slots[0])] = zone;
  } catch (const std::bad_alloc&) {
    blocksByAddress.clear();
    blocksIndexed = false;
  }
}

// The blocks the last two checks found: most checks are of recent
// references, or of an entry's cached one and recent ones by turns.
EntryRefZone* lastHeld = nullptr;
EntryRefZone* earlierHeld = nullptr;

void UnfileBlock(EntryRefZone* zone) {
  if (lastHeld == zone) lastHeld = nullptr;
  if (earlierHeld == zone) earlierHeld = nullptr;
  if (blocksIndexed) blocksByAddress.erase(reinterpret_cast<uintptr_t>(&zone->slots[0]));
}

bool HoldsAddress(const EntryRefZone* zone, const char* addr) {
  return addr >= reinterpret_cast<const char*>(&zone->slots[0]) &&
         addr < reinterpret_cast<const char*>(&zone->slots[kRefsPerBlock]);
}

// The block whose slot area holds `addr`, or null.
EntryRefZone* BlockHolding(const char* addr) {
  if (blocksIndexed) {
    if (lastHeld && HoldsAddress(lastHeld, addr)) return lastHeld;
    if (earlierHeld && HoldsAddress(earlierHeld, addr)) {
      std::swap(lastHeld, earlierHeld);
      return lastHeld;
    }
    auto it = blocksByAddress.upper_bound(reinterpret_cast<uintptr_t>(addr));
    if (it == blocksByAddress.begin()) return nullptr;
    EntryRefZone* zone = (--it)->second;
    if (!HoldsAddress(zone, addr)) return nullptr;
    earlierHeld = lastHeld;
    lastHeld = zone;
    return zone;
  }
  for (EntryRefZone* zone = refZone; zone; zone = zone->next)
    if (HoldsAddress(zone, addr)) return zone;
  return nullptr;
}

void SetFreeBit(EntryRefZone* zone, SInt16 i, bool free) {
  uint64_t bit = uint64_t{1} << (i % 64);
  if (free)
    zone->freeBits[i / 64] |= bit;
  else
    zone->freeBits[i / 64] &= ~bit;
}

// The slot after `taken` that the next allocation takes: the first free one
// below `end`, else `end` itself (or the one after `taken` when that is
// past `end`).
SInt16 NextFreeSlot(const EntryRefZone* zone, SInt16 taken) {
  SInt16 from = static_cast<SInt16>(taken + 1);
  if (from >= zone->end) return from;
  for (SInt16 word = from / 64; word * 64 < zone->end; word++) {
    uint64_t bits = zone->freeBits[word];
    if (word == from / 64) bits &= ~uint64_t{0} << (from % 64);
    if (bits) {
      auto i = static_cast<SInt16>(word * 64 + __builtin_ctzll(bits));
      return i < zone->end ? i : zone->end;
    }
  }
  return zone->end;
}

// Slots at or above `end` hold whatever was there before the block was
// reset, so they count as free whatever their bits say.
bool SlotLive(const EntryRefZone* zone, SInt16 i) { return i < zone->end && !zone->slots[i].b.free; }

void ClearBounds(EntryRefZone* zone) {
  zone->low = UINTPTR_MAX;
  zone->high = 0;
}

void Widen(EntryRefZone* zone, const void* entry) {
  if (!entry) return;
  auto at = reinterpret_cast<uintptr_t>(entry);
  if (at < zone->low) zone->low = at;
  if (at > zone->high) zone->high = at;
}

InlineEntryType* InlineOf(EntryRef* ref) { return reinterpret_cast<InlineEntryType*>(ref->entry); }

// Widens `zone` onto every entry a move or an invalidation finds `ref` by.
void WidenFor(EntryRefZone* zone, EntryRef* ref) {
  Widen(zone, ref->entry);
  if (IsByValueInline(ref) && ref->entry) Widen(zone, InlineOf(ref)->source);
}

// The bounds of what the live slots of `zone` name, from scratch.
void Rebound(EntryRefZone* zone) {
  ClearBounds(zone);
  for (SInt16 i = 0; i < zone->end; i++)
    if (!zone->slots[i].b.free) WidenFor(zone, &zone->slots[i]);
}

// Whether a live slot of `zone` may name an entry in [low, high].
bool MayName(const EntryRefZone* zone, uintptr_t low, uintptr_t high) {
  return zone->low <= high && low <= zone->high;
}

EntryRefZone* NewRefBlock() {
  Handle h = MallocHandle(static_cast<SInt32>(sizeof(EntryRefZone)), 0);
  if (!h) return nullptr;
  MoveHHi(h);
  HLock(h);
  auto* zone = reinterpret_cast<EntryRefZone*>(*h);
  zone->next = nullptr;
  zone->start = 0;
  zone->end = 0;
  zone->live = 0;
  zone->block = h;
  ClearBounds(zone);
  FileBlock(zone);
  return zone;
}

void ReleaseRefBlock(EntryRefZone* zone) {
  UnfileBlock(zone);
  if (firstOpenBlock == zone) firstOpenBlock = nullptr;
  Handle h = zone->block;
  HUnlock(h);
  FreeHandle(h);
}

// Releases every block after the first and locks the first one high again.
void KeepOnlyFirstBlock() {
  if (!refZone) return;
  EntryRefZone* next = refZone->next;
  while (next) {
    EntryRefZone* after = next->next;
    ReleaseRefBlock(next);
    next = after;
  }
  refZone->next = nullptr;
  refZone->start = 0;
  refZone->end = 0;
  refZone->live = 0;
  ClearBounds(refZone);
  firstOpenBlock = nullptr;
  UnfileBlock(refZone);
  Handle h = refZone->block;
  HUnlock(h);
  MoveHHi(h);
  HLock(h);
  refZone = reinterpret_cast<EntryRefZone*>(*h);
  FileBlock(refZone);
}

template <typename Fn>
void ForEachLive(Fn fn) {
  for (EntryRefZone* zone = refZone; zone; zone = zone->next)
    for (SInt16 i = 0; i < zone->end; i++)
      if (!zone->slots[i].b.free) fn(&zone->slots[i]);
}

// The blocks in list order, so that the marking can walk them from the
// last: the version markers mark their references in the pool's order, so
// a walk from the end meets the part still in the cache, and the sweep,
// from the start, what the marking left there. Reused from purge to purge.
std::vector<EntryRefZone*> blockOrder;

template <typename Fn>
void ForEachLiveFromTheEnd(Fn fn) {
  try {
    blockOrder.clear();
    for (EntryRefZone* zone = refZone; zone; zone = zone->next) blockOrder.push_back(zone);
  } catch (const std::bad_alloc&) {
    return ForEachLive(fn);
  }
  for (auto it = blockOrder.rbegin(); it != blockOrder.rend(); ++it)
    for (SInt16 i = static_cast<SInt16>((*it)->end - 1); i >= 0; i--)
      if (!(*it)->slots[i].b.free) fn(&(*it)->slots[i]);
}

// Visits each live reference of the blocks that may name an entry in
// [low, high], with its block.
template <typename Fn>
void ForEachLiveNaming(uintptr_t low, uintptr_t high, Fn fn) {
  for (EntryRefZone* zone = refZone; zone; zone = zone->next) {
    if (!MayName(zone, low, high)) continue;
    for (SInt16 i = 0; i < zone->end; i++)
      if (!zone->slots[i].b.free) fn(zone, &zone->slots[i]);
  }
}

uintptr_t Address(const EntryType* entry) { return reinterpret_cast<uintptr_t>(entry); }

// References the purge's marking reached and has yet to follow, so that
// following them takes no further walk of the pool; off when it could not
// be kept (the walks then repeat until nothing changes).
std::vector<EntryRef*> toFollow;
bool following = false;

void Mark(EntryRef* ref) {
  if (!ref || ref == kSelfRef || ref->b.referenced) return;
  ref->b.referenced = 1;
  if (!following) return;
  try {
    toFollow.push_back(ref);
  } catch (const std::bad_alloc&) {
    following = false;
  }
}

// The values of a by-value inline entry hold references of their own.
void MarkInlineValues(EntryRef* ref) {
  if (!IsByValueInline(ref)) return;
  InlineEntryType* inl = InlineOf(ref);
  if (inl && inl->tokens) UseTVAsRoot(inl->tokens, inl->count);
}

void MarkLinks(EntryRef* ref) {
  Mark(ref->This);
  Mark(ref->owner);
  if (ref->b.type == INLINE_REFERENCE) Mark(ref->special.inline_entry.carry);
}

// An entry's cached reference lasts until a purge reclaims it, or until the
// frame it was made in ends, so that a script read again and again does not
// make a new one for every entry on every pass. A valid plain reference
// names a live entry, so its record can be read here.
void Uncache(EntryRef* ref) {
  if (ref->b.valid && ref->b.type == REG_REFERENCE && ref->entry && ref->entry->quickRef == ref)
    ref->entry->quickRef = nullptr;
}

// Reclaims one unreachable reference of `zone`; a by-value inline entry or
// hidden entry goes with the last reference sharing it.
void Reclaim(EntryRefZone* zone, EntryRef* ref) {
  Uncache(ref);
  zone->live--;
  SetFreeBit(zone, static_cast<SInt16>(ref - zone->slots), true);
  ref->b.valid = 0;
  refAllocCount--;
  if (IsByValueInline(ref)) {
    FreeInlineEntryData(InlineOf(ref));
    ref->keep = 0;
  } else if (ref->b.type == HIDDEN_REFERENCE && ref->entry) {
    auto* hidden = reinterpret_cast<HiddenEntryType*>(ref->entry);
    if (--hidden->keep <= 0) UnallocEntryByNameOrPtr(nullptr, ref->entry, nullptr, 1);
  }
  ref->b.free = 1;
}

}  // namespace

SInt16 CheckRefInZone(EntryRef* ref) {
  if (!ref) {
    ReportRefProblem(__cfs_NRF, 23);
    return 0;
  }
  auto addr = reinterpret_cast<const char*>(ref);
  if (EntryRefZone* zone = BlockHolding(addr)) {
    auto first = reinterpret_cast<const char*>(&zone->slots[0]);
    auto i = static_cast<SInt16>((addr - first) / static_cast<ptrdiff_t>(sizeof(EntryRef)));
    if (!SlotLive(zone, i)) {
      ReportRefProblem(__cfs_FRA, 23);
      return 0;
    }
    return 1;
  }
  ReportRefProblem(__cfs_RNIZ, 23);
  return 0;
}

namespace {

// `ValidRef` for a reference that has passed `CheckRefInZone`.
SInt16 ValidCheckedRef(EntryRef* ref) {
  if (!ref->b.valid) return 0;
  if (IsByValueInline(ref)) {
    InlineEntryType* inl = InlineOf(ref);
    if (inl->source && inl->entry.version[0] != inl->source->version[0]) {
      inl->entry.version[0] = inl->source->version[0];
      inl->entry.attribs = inl->source->attribs;
    }
  }
  if (!zym_turbo_mode) {
    // A reference without an entry is no error here: it is simply not stale.
    EntryType* top = ref->entry ? TopEntry(ref->entry) : nullptr;
    if (top && top->line >= 0 && top->line <= NumConfigLocations && ConfigUpdates &&
        ConfigUpdates[top->line] && top->name) {
      char name[256];
      nstrcpy(name, top->name, sizeof name);
      LocateEntry(name);
      if (!ref->b.valid) return 0;
    }
  }
  if (ref->b.type == INLINE_REFERENCE && ref->special.inline_entry.carry)
    return ValidRef(ref->special.inline_entry.carry);
  return 1;
}

}  // namespace

SInt16 ValidRef(EntryRef* ref) { return CheckRefInZone(ref) && ValidCheckedRef(ref) ? 1 : 0; }

// Every evaluation validates its context: the address is checked once.
SInt16 ValidateRef(EntryRef* ref) {
  if (!CheckRefInZone(ref)) return 0;
  if (ValidCheckedRef(ref)) return 1;
  ConfigErr = InvalidRef;
  ReportRefProblem(__cfs_BRE, 19);
  return 0;
}

namespace {

// A new live reference with nothing set, and its block.
EntryRef* AllocIn(EntryRefZone** in) {
  EntryRefZone* zone = firstOpenBlock ? firstOpenBlock : refZone;
  EntryRefZone* last = nullptr;
  while (zone && zone->start >= kRefsPerBlock) {
    last = zone;
    zone = zone->next;
  }
  if (!zone) {
    zone = NewRefBlock();
    if (!zone) return nullptr;
    if (last)
      last->next = zone;
    else
      refZone = zone;
  }
  firstOpenBlock = zone;
  SInt16 taken = zone->start;
  EntryRef* ref = &zone->slots[taken];
  SetFreeBit(zone, taken, false);
  zone->start = NextFreeSlot(zone, taken);
  if (zone->start > zone->end) zone->end = zone->start;
  zone->live++;
  std::memset(ref, 0, sizeof *ref);
  ref->b.timeStamp = static_cast<UInt16>(currentTimeStamp % 16);
  ref->b.valid = 1;
  refAllocCount++;
  *in = zone;
  return ref;
}

}  // namespace

EntryRef* MakeEntryRef(EntryType* entry, EntryRef* This, EntryRef* owner, SInt16 type) {
  if (!entry) return nullptr;
  EntryRefZone* zone = nullptr;
  EntryRef* ref = AllocIn(&zone);
  if (!ref) return nullptr;
  ref->b.type = static_cast<UInt16>(type & 0xF);
  ref->entry = entry;
  Widen(zone, entry);
  ref->owner = owner;
  ref->b.result = entry->flags.o.result || (owner && owner->b.result);
  ref->b.xres = entry->flags.o.xres || (owner && owner->b.xres);
  ref->b.labels = entry->flags.o.labels || (owner && owner->b.labels);
  ref->b.carried = 0;
  ref->This = This == kSelfRef ? ref : This;
  return ref;
}

EntryRef* DuplicateReference(EntryRef* in, EntryRef* newThis) {
  EntryRefZone* zone = nullptr;
  EntryRef* ref = AllocIn(&zone);
  if (!ref) return nullptr;
  *ref = *in;
  ref->keep = 0;
  WidenFor(zone, ref);
  if (IsByValueInline(in)) {
    InlineOf(in)->keep++;
    if (in->special.inline_entry.carry)
      ref->special.inline_entry.carry = DuplicateReference(in->special.inline_entry.carry, newThis);
  } else if (in->b.type == HIDDEN_REFERENCE) {
    reinterpret_cast<HiddenEntryType*>(in->entry)->keep++;
  }
  ref->This = newThis == kSelfRef ? ref : newThis;
  return ref;
}

void GiveInlineSource(EntryRef* ref, EntryType* source) {
  InlineOf(ref)->source = source;
  if (EntryRefZone* zone = BlockHolding(reinterpret_cast<const char*>(ref))) Widen(zone, source);
}

void FreeRef(EntryRef*) {}

void UntrashRef(EntryRef* ref) {
  if (!CheckRefInZone(ref)) return;
  if (ref->keep == kKeepSaturated) {
    ReportRefProblem(__cfs_LSTB, 19);
    return;
  }
  if (++ref->keep == kKeepSaturated) ReportRefProblem(__cfs_LSTB, 19);
}

void TrashRef(EntryRef* ref) {
  if (!CheckRefInZone(ref)) return;
  if (ref->keep == 0) {
    ReportRefProblem(__cfs_LSTN, 19);
    return;
  }
  // A saturated count no longer knows its holders: it stays held.
  if (ref->keep != kKeepSaturated) ref->keep--;
}

void ChangeEntryReferences(EntryType* oldEntry, EntryType* newEntry) {
  ForgetVersionMarkerIndex();
  ForEachLiveNaming(Address(oldEntry), Address(oldEntry), [&](EntryRefZone* zone, EntryRef* ref) {
    if (ref->entry == oldEntry) {
      ref->entry = newEntry;
      ref->b.valid = 1;
      Widen(zone, newEntry);
    }
  });
}

namespace {

// The entries of one tree whose references change or go invalid, held
// until the outermost batch ends so that the pool is walked once for the
// tree rather than once for each of its entries. Each list is sorted when
// applied, and a reference is looked up only when its entry lies within
// the list's bounds.
struct RefBatch {
  int depth = 0;
  bool failed = false;  // out of memory: every step walks the pool at once
  std::vector<std::pair<const EntryType*, EntryType*>> moves;
  std::vector<const EntryType*> invalid;
};

RefBatch refBatch;

bool Batching() { return refBatch.depth > 0 && !refBatch.failed; }

template <typename T>
struct Sorted {
  explicit Sorted(std::vector<T>& items) : items(items) {
    std::sort(items.begin(), items.end());
    if (!items.empty()) {
      low = Key(items.front());
      high = Key(items.back());
    }
  }
  static const EntryType* Key(const T& item) {
    if constexpr (std::is_pointer_v<T>)
      return item;
    else
      return item.first;
  }
  // The item filed for `entry`, or null.
  const T* Find(const EntryType* entry) const {
    if (items.empty() || entry < low || entry > high) return nullptr;
    auto it = std::lower_bound(items.begin(), items.end(), entry,
                               [](const T& item, const EntryType* e) { return Key(item) < e; });
    return it != items.end() && Key(*it) == entry ? &*it : nullptr;
  }
  std::vector<T>& items;
  const EntryType* low = nullptr;
  const EntryType* high = nullptr;
};

// Walks the blocks that may hold what the batch names once: every move,
// then every invalidation, as the steps came.
void ApplyRefBatch() {
  if (refBatch.moves.empty() && refBatch.invalid.empty()) return;
  if (!refBatch.moves.empty()) ForgetVersionMarkerIndex();
  Sorted moves(refBatch.moves);
  Sorted invalid(refBatch.invalid);
  bool moving = !refBatch.moves.empty();
  bool invalidating = !refBatch.invalid.empty();
  for (EntryRefZone* zone = refZone; zone; zone = zone->next) {
    // A block walked for its moves is looked at for the invalidations too:
    // a reference moved onto an entry the batch invalidates goes invalid.
    bool moveHere = moving && MayName(zone, Address(moves.low), Address(moves.high));
    if (!moveHere && !(invalidating && MayName(zone, Address(invalid.low), Address(invalid.high)))) continue;
    for (SInt16 i = 0; i < zone->end; i++) {
      EntryRef* ref = &zone->slots[i];
      if (ref->b.free) continue;
      if (auto* move = moveHere ? moves.Find(ref->entry) : nullptr) {
        ref->entry = move->second;
        ref->b.valid = 1;
        Widen(zone, move->second);
      }
      if (!invalidating || !ref->b.valid) continue;
      if (invalid.Find(ref->entry) || (IsByValueInline(ref) && ref->entry && invalid.Find(InlineOf(ref)->source)))
        ref->b.valid = 0;
    }
  }
  refBatch.moves.clear();
  refBatch.invalid.clear();
}

}  // namespace

RefBatchScope::RefBatchScope() { refBatch.depth++; }

RefBatchScope::~RefBatchScope() {
  if (--refBatch.depth > 0) return;
  if (!refBatch.failed) ApplyRefBatch();
  refBatch.failed = false;
}

void ChangeEntryReferencesInBatch(EntryType* oldEntry, EntryType* newEntry) {
  if (Batching()) {
    // A move after an invalidation must not undo it.
    if (!refBatch.invalid.empty()) ApplyRefBatch();
    try {
      // A step of the batch meets the references as the steps before it
      // left them, so a move onto an entry that moves on later follows it.
      bool known = false;
      for (auto& [from, to] : refBatch.moves) {
        if (to == oldEntry) to = newEntry;
        if (from == oldEntry) known = true;
      }
      if (!known) refBatch.moves.emplace_back(oldEntry, newEntry);
      return;
    } catch (const std::bad_alloc&) {
      // What is held so far is applied now; the rest goes step by step.
      ApplyRefBatch();
      refBatch.failed = true;
    }
  }
  ChangeEntryReferences(oldEntry, newEntry);
}

void InvalidateEntryReferencesInBatch(EntryType* oldEntry) {
  if (Batching()) {
    try {
      refBatch.invalid.push_back(oldEntry);
      return;
    } catch (const std::bad_alloc&) {
      ApplyRefBatch();
      refBatch.failed = true;
    }
  }
  InvalidateEntryReferences(oldEntry);
}

SInt16 InvalidateEntryReferences(EntryType* oldEntry) {
  SInt16 n = 0;
  ForEachLiveNaming(Address(oldEntry), Address(oldEntry), [&](EntryRefZone*, EntryRef* ref) {
    if (!ref->b.valid) return;
    if (ref->entry == oldEntry || (IsByValueInline(ref) && ref->entry && InlineOf(ref)->source == oldEntry)) {
      ref->b.valid = 0;
      n++;
    }
  });
  return n;
}

void InitConfigRefs() {
  refAllocCount = 0;
  if (refZone)
    KeepOnlyFirstBlock();
  else
    refZone = NewRefBlock();
}

void FreeInlineEntryData(InlineEntryType* inl) {
  if (!inl || inl->keep == 0 || --inl->keep > 0) return;
  // Its memory may come back as another inline copy of another source.
  ForgetVersionMarkerIndex();
  InvalidateEntryReferences(&inl->entry);
  if (inl->tokens) {
    TokenValue* values = inl->tokens;
    inl->tokens = nullptr;
    FreeToks(values, inl->count);
    inl->count = 0;
  }
  if (!inl->source && inl->entry.listInfo) FreeListInfoForEntry(&inl->entry);
  if (inl->entry.types != inl->types) FreeEntry(&inl->entry, -1);
  InlineEntryFree(inl);
}

namespace {

// Whether a purge keeps `ref` though nothing holds it: a frame's purge keeps
// what was made outside the frame, those stamped before `framesBelow`.
bool Held(const EntryRef* ref, SInt16 framesBelow) { return ref->keep || ref->b.timeStamp < framesBelow; }

// Whether every live reference's marks are clear: the last purge's sweep
// clears them on what it keeps, so the next purge need not walk the pool
// to clear them first. False from the start of a purge until its sweep is
// done, so that a purge cut short leaves the walk to the next one.
bool marksClear = false;

// Unlinks and releases every block but the first that holds no live slot.
void ReleaseEmptyBlocks() {
  EntryRefZone* prev = refZone;
  for (EntryRefZone* zone = refZone ? refZone->next : nullptr; zone;) {
    EntryRefZone* next = zone->next;
    if (zone->live == 0) {
      prev->next = next;
      ReleaseRefBlock(zone);
    } else {
      prev = zone;
    }
    zone = next;
  }
}

void ClearMarks() {
  ForEachLive([](EntryRef* ref) {
    ref->b.referenced = 0;
    ref->b.refset = 0;
  });
}

// Marks what the roots reach: the value pools, version markers and inherit
// records, the held references, and what those name.
void MarkReachable(SInt16 framesBelow) {
  InitInheritRootMarks();
  MarkVMRoots();
  // The value pools mark their roots first: nothing they do depends on the
  // held references, so one walk can then start from those and follow what
  // is marked as it goes.
  DoTVRoots();
  DoInheritRoots();
  toFollow.clear();
  following = true;
  nontrashCounter = 0;

  // Marks made through the pool's own links are followed from the list;
  // the values of a by-value inline entry mark as the value pools do, and
  // only a walk finds those.
  bool walkAgain = false;
  bool followed = false;
  auto follow = [&](EntryRef* ref) {
    if (!ref->b.referenced || ref->b.refset || Held(ref, framesBelow)) return;
    ref->b.refset = 1;
    followed = true;
    MarkLinks(ref);
    if (IsByValueInline(ref)) {
      MarkInlineValues(ref);
      walkAgain = true;
    }
  };
  auto rootOrFollow = [&](EntryRef* ref) {
    if (!Held(ref, framesBelow)) return follow(ref);
    nontrashCounter++;
    followed = true;
    MarkLinks(ref);
    // A held by-value inline reference keeps what its values name.
    if (IsByValueInline(ref)) {
      MarkInlineValues(ref);
      walkAgain = true;
    }
  };
  for (bool first = true, again = true; again; first = false) {
    walkAgain = false;
    followed = false;
    if (first)
      ForEachLiveFromTheEnd(rootOrFollow);
    else
      ForEachLive(follow);
    while (following && !toFollow.empty()) {
      EntryRef* ref = toFollow.back();
      toFollow.pop_back();
      follow(ref);
    }
    again = walkAgain || (!following && followed);
  }
  following = false;
  toFollow.clear();
}

// Reclaims every unheld reference the marking did not reach and clears the
// marks of the rest. Answers whether a by-value inline or hidden entry went:
// that gives back the shares its values held, so more may be unreachable
// now, which only a new marking can tell (the marks are gone).
bool Sweep(SInt16 framesBelow) {
  bool released = false;
  for (EntryRefZone* zone = refZone; zone; zone = zone->next) {
    SInt16 firstFreed = -1;
    for (SInt16 i = 0; i < zone->end; i++) {
      EntryRef* ref = &zone->slots[i];
      if (ref->b.free) continue;
      if (ref->b.referenced || Held(ref, framesBelow)) {
        if (ref->b.referenced || ref->b.refset) {
          ref->b.referenced = 0;
          ref->b.refset = 0;
        }
        continue;
      }
      if (IsByValueInline(ref) || ref->b.type == HIDDEN_REFERENCE) released = true;
      Reclaim(zone, ref);
      if (firstFreed < 0) firstFreed = i;
    }
    if (firstFreed < 0) continue;
    if (firstFreed < zone->start) zone->start = firstFreed;
    // The block may name less now (as after moves, which leave its bounds
    // loose until then); it is still in the cache from the walk above.
    Rebound(zone);
  }
  return released;
}

// The purge; references stamped before `framesBelow` count as held. A
// frame's purge asks this of each reference as it goes, rather than
// holding every older one for the purge and letting go after: that was
// two more walks of the whole pool, and a list of it, for every frame.
void PurgeRefsHolding(SInt16 framesBelow) {
  bool watch = refAllocCount - lastRefAllocCount > 1000 && VelmarEnv.suspendSys;
  if (watch) SetUpWatchCursor();
  // A reference the batch still has to move or invalidate may name an entry
  // already freed, which the sweep must not read.
  ApplyRefBatch();
  // Freed slots may open any block again.
  firstOpenBlock = nullptr;
  ReleaseEmptyBlocks();

  bool clear = marksClear;
  marksClear = false;
  if (!clear) ClearMarks();
  do MarkReachable(framesBelow);
  while (Sweep(framesBelow));
  marksClear = true;

  // No value read before now is held any more, unless a frame purges.
  if (!framePurges) ReleaseRetiredTokens();

  if (watch) EndWatchCursor();
  lastRefAllocCount = refAllocCount;
}

}  // namespace

void PurgeRefs() { PurgeRefsHolding(0); }

void StartPurgeableRefFrame() {
  realTimeStamp++;
  if (realTimeStamp <= kMaxCountedFrames) currentTimeStamp++;
}

void PurgeCurrentRefFrame() {
  if (realTimeStamp <= 0) return;  // no frame is open
  realTimeStamp--;
  if (realTimeStamp >= kMaxCountedFrames) return;
  // References made outside this frame are protected for this purge.
  framePurges++;
  struct FramePurgeEnd {
    ~FramePurgeEnd() { framePurges--; }
  } end;
  PurgeRefsHolding(currentTimeStamp);
  // What the frame made and something still reaches would not be held by
  // the next purge of a frame out there: it must not be handed out there.
  ForEachLive([](EntryRef* ref) {
    if (ref->b.timeStamp >= currentTimeStamp) Uncache(ref);
  });
  if (currentTimeStamp > 0) currentTimeStamp--;
}

void PurgeAllRefs() {
  ForEachLive([](EntryRef* ref) {
    ref->b.free = 1;
    refAllocCount--;
  });
  KeepOnlyFirstBlock();
  // The table's records live in the memory being released: no lookup may
  // reach them afterwards.
  ForgetEntryTableRecords();
  hiddenAllocCount = 0;
  // Their zone has been released with the script.
  ForgetRetiredTokens();
}

char* BuildRefExtName(char* buffer, EntryRef* ref) {
  if (!ref) {
    std::snprintf(buffer, 256, "_%hd_[%lx](%s)", static_cast<short>(0), 0UL, "<0>");
    return buffer;
  }
  SInt16 number = -1;
  if (references) {
    number = AddToZYMList(references, &ref, 1);
  }
  char name[kErrNameSize];
  if (!ref->b.valid)
    std::snprintf(name, sizeof name, "<X:%lx>", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(ref->entry)));
  else if (ref->entry && ref->entry->name)
    nstrcpy(name, BuildExtendedName(ref), sizeof name);
  else
    nstrcpy(name, ScriptGlobalString(sc_EMPTY_STRING), sizeof name);
  std::snprintf(buffer, 256, "_%hd_[%lx](%s)", static_cast<short>(number + 1),
                static_cast<unsigned long>(reinterpret_cast<uintptr_t>(ref)), name);
  return buffer;
}

void MakeReferenceNameList(infstr inf) {
  static const char kKinds[] = "rilfh";
  references = InitZYMList(static_cast<SInt16>(sizeof(EntryRef*)), structure, 20);
  if (references) references->compare = [](const void* a, const void* b) -> SInt16 {
    return std::memcmp(a, b, sizeof(EntryRef*)) != 0;
  };
  infstrcat(inf, "\rReferences\rkeep.type _refid_[ref](entry) owner this c: carried\r");
  ForEachLive([&](EntryRef* ref) {
    char self[256], owner[256], This[256], line[800];
    char kind = ref->b.type < 5 ? kKinds[ref->b.type] : '?';
    BuildRefExtName(self, ref);
    BuildRefExtName(owner, ref->owner);
    BuildRefExtName(This, ref->This);
    std::snprintf(line, sizeof line, "%2hd.%c %s %s %s", static_cast<short>(ref->keep), kind, self, owner, This);
    infstrcat(inf, line);
    if (ref->b.type == INLINE_REFERENCE && ref->special.inline_entry.carry) {
      BuildRefExtName(self, ref->special.inline_entry.carry);
      infstrcat(inf, " c: ");
      infstrcat(inf, self);
    }
    infstrcat(inf, "\r");
  });
  infstrcat(inf, "\r");
  KillList(references);
  references = nullptr;
}

EntryType* TopEntry(EntryType* entry) {
  if (!entry) {
    MsgPrint(ScriptGlobalString(sc_PROGRAM_ERROR), 11, ScriptMessage(__cfs_NITW), 0, LogFP);
    return nullptr;
  }
  while (entry->owner) entry = entry->owner;
  return entry;
}

EntryRef* TopReference(EntryRef* ref) {
  EntryRef* top = ref;
  for (EntryRef* owner = GetOwnerForReference(top); owner; owner = GetOwnerForReference(top)) top = owner;
  return top;
}
