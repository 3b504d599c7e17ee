// Entry references: the pool of owner-counted `EntryRef` records through
// which everything holds on to a script entry or attribute, their validity
// when entries are freed or parsed again, and the mark-and-sweep purge that
// reclaims the references nobody holds and nothing reachable names.
//
// References live in fixed blocks of `kRefsPerBlock` slots that never move,
// so a reference is a plain pointer. Allocation is a cursor step inside a
// block; nothing is freed explicitly. A holder takes a share with
// `UntrashRef` and gives it back with `TrashRef`.
#pragma once

#include <cstdint>

#include "foundations/memory/InfiniteString.h"
#include "platform/base/Types.h"
#include "script/model/ZYMxConfigStructure.h"

constexpr SInt16 kRefsPerBlock = 1000;
// Frames deeper than this purge nothing when they close.
constexpr SInt16 kMaxCountedFrames = 15;
// The marker passed for `This` that makes a reference designate itself.
inline EntryRef* const kSelfRef = reinterpret_cast<EntryRef*>(intptr_t{-1});
// An owner count that reached this stays there: the reference is held for
// good rather than wrapping to an unheld count.
constexpr UInt16 kKeepSaturated = 65535;

// One block of the pool: the header, then the slots.
struct EntryRefZone {
  EntryRefZone* next;
  SInt16 start;   // lowest slot that may be free
  SInt16 end;     // slots at `end` and above are unused since the last reset
  SInt16 live;    // live slots, so that finding an empty block walks no slots
  Handle block;   // the locked memory block holding this record
  // Every entry a live slot names, and every source of a by-value inline
  // entry one holds, lies in [low, high] (none while `low` is above
  // `high`), so that moving or invalidating an entry's references passes
  // over the blocks that cannot hold one. Widened as slots are made or
  // moved; made again by a purge that frees any of the block's slots.
  uintptr_t low;
  uintptr_t high;
  // One bit a slot below `end`, set when the slot is free, so that an
  // allocation finds the next free slot without reading the live ones.
  uint64_t freeBits[(kRefsPerBlock + 63) / 64];
  EntryRef slots[kRefsPerBlock];
};

extern EntryRefZone* refZone;
// Live references, and their number at the end of the last purge; kept
// wide so that no number of blocks wraps them.
extern SInt32 refAllocCount;
extern SInt32 lastRefAllocCount;
extern SInt16 currentTimeStamp;  // counted frame depth, 0 to 15
extern SInt16 realTimeStamp;     // real frame depth
extern SInt32 nontrashCounter;   // kept references seen by the last purge

// 1 when `ref` points into the slot area of a block (anywhere inside a
// slot) and that slot is live; otherwise reports and answers 0.
SInt16 CheckRefInZone(EntryRef* ref);
// 1 when the reference is live and valid, after rebuilding an entry whose
// text changed; 0 otherwise (only the zone check reports).
SInt16 ValidRef(EntryRef* ref);
// Like `ValidRef`, but an invalid reference is reported and `ConfigErr`
// becomes `InvalidRef`.
SInt16 ValidateRef(EntryRef* ref);

// A new live reference; `This` may be `kSelfRef`. Only the low four bits
// of `type` are kept.
EntryRef* MakeEntryRef(EntryType* entry, EntryRef* This, EntryRef* owner, SInt16 type);
// A copy without owners whose `This` is `newThis`.
EntryRef* DuplicateReference(EntryRef* in, EntryRef* newThis);
// Gives the by-value inline entry of `ref` the entry it was copied from,
// so that invalidating `source` reaches `ref`: whoever sets a source sets
// it here.
void GiveInlineSource(EntryRef* ref, EntryType* source);
// Does nothing: the purge reclaims references.
void FreeRef(EntryRef* ref);

void UntrashRef(EntryRef* ref);
void TrashRef(EntryRef* ref);

// Moves every live reference of `oldEntry` onto `newEntry`, valid again.
void ChangeEntryReferences(EntryType* oldEntry, EntryType* newEntry);
// Clears `valid` on the references to `oldEntry` and on by-value inline
// references made from it; answers how many.
SInt16 InvalidateEntryReferences(EntryType* oldEntry);

// While one of these is open (outermost), the two steps below only note
// what they change; its end walks the blocks that may hold what they name
// once for all of them. For the many entries of one tree that is parsed
// again or freed. Nothing may read the references' validity, nor allocate
// entries, while it is open.
class RefBatchScope {
 public:
  RefBatchScope();
  ~RefBatchScope();
  RefBatchScope(const RefBatchScope&) = delete;
  RefBatchScope& operator=(const RefBatchScope&) = delete;
};
void ChangeEntryReferencesInBatch(EntryType* oldEntry, EntryType* newEntry);
void InvalidateEntryReferencesInBatch(EntryType* oldEntry);

// Prepares the pool for a newly built entry table.
void InitConfigRefs();
void StartPurgeableRefFrame();
void PurgeCurrentRefFrame();
void PurgeRefs();
// Frees every reference at once, when the script's memory goes wholesale;
// the entry table forgets its records, which go with that memory.
void PurgeAllRefs();

// Gives back one share of a by-value inline entry; the last one frees it.
void FreeInlineEntryData(InlineEntryType* inl);

// "_%hd_[%lx](%s)" for listings; numbers come from the listing in progress.
char* BuildRefExtName(char* buffer, EntryRef* ref);
void MakeReferenceNameList(infstr inf);

// The outermost entry that owns `entry` (itself at the top level); null
// is reported.
EntryType* TopEntry(EntryType* entry);
// The reference of the outermost entry that `ref` was reached through.
EntryRef* TopReference(EntryRef* ref);
