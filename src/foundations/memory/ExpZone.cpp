// Memory zones: creation, best-fit allocation with splitting, freeing with
// merging, chaining, emptying, walking and listing.
//
// Free-list entries are 32-bit offsets of a free block's header from the
// zone record (never 0, since the record comes first), so the list keeps
// four bytes an entry on a 64-bit host; 0 marks an emptied entry.
//
// Reports may unwind (a cancel leaves through `FatalError`), so every
// operation puts the zone in order before it reports.
#include "foundations/memory/ExpZone.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "foundations/memory/MemoryLayer.h"
#include "foundations/messages/ErrorRecovery.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "platform/memory/Memory.h"
#include "shell/ShellGlobals.h"


ExpZoneRec* curExpZone = nullptr;
SInt16 expZoneCount = 0;

namespace {

constexpr SInt32 kPayloadAlign = 8;
constexpr SInt32 kMaxPayload = INT32_MAX - 64;
constexpr SInt16 kMaxFixedSize = 32760;  // the largest multiple of 8 in 16 bits
constexpr SInt16 kFreeListRoom = 40;     // ten entries before the list grows
constexpr SInt16 kCompactAbove = 20;     // emptied entries tolerated before compacting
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

SInt32 findEntry(ExpZoneRec* z, Ptr header) {
  SInt32 want = entryFor(z, header);
  SInt32* e = entries(z);
  for (SInt32 i = 0, n = entryCount(z); i < n; i++)
    if (e[i] == want) return i;
  return -1;
}

void compactFreeList(ExpZoneRec* z) {
  SInt32* e = entries(z);
  SInt32 kept = 0;
  for (SInt32 i = 0, n = entryCount(z); i < n; i++)
    if (e[i]) e[kept++] = e[i];
  (*z->freeList)->length = kept * 4;
  z->freeFreeItems = 0;
}

bool merges(ExpZoneRec* z) { return z->combineFreeBlocks && !z->fixedSize; }

// The header of the block handed out at `where` in zone `z`, or null when
// `where` cannot be such an address: below the first payload, at or above
// the used part, or off the block grid.
Ptr blockHeaderAt(ExpZoneRec* z, LogicalAddress where) {
  Ptr w = static_cast<Ptr>(where);
  if (w < z->start + 4 || w >= z->upperLimit) return nullptr;
  ptrdiff_t offset = (w - 4) - z->start;
  ptrdiff_t step = z->fixedSize ? z->fixedSize + kZoneBlockOverhead : kPayloadAlign;
  return offset % step == 0 ? w - 4 : nullptr;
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

// A candidate taken from the free list: its header, payload and entry.
struct Candidate {
  Ptr header = nullptr;
  SInt32 payload = 0;
  SInt32 entry = -1;
};

Candidate bestFit(ExpZoneRec* z, SInt32 s) {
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

// Takes the listed free block `c` for a request of `s` bytes. Answers
// whether a free neighbour was missing from the list.
bool takeListed(ExpZoneRec* z, const Candidate& c, SInt32 s) {
  SInt32* e = entries(z);
  if (c.payload <= s + 12) {  // too little left for a useful fragment
    markBlock(c.header, c.payload, c.payload);
    e[c.entry] = 0;
    z->freeFreeItems++;
    return false;
  }
  markBlock(c.header, s, s);
  Ptr rest = c.header + s + kZoneBlockOverhead;
  SInt32 restPayload = c.payload - s - kZoneBlockOverhead;
  markBlock(rest, restPayload, -restPayload);
  e[c.entry] = entryFor(z, rest);
  Ptr after = rest + restPayload + kZoneBlockOverhead;
  if (!merges(z) || after >= z->upperLimit || tag(after) >= 0) return false;
  SInt32 afterPayload = -tag(after);
  SInt32 afterEntry = findEntry(z, after);
  if (afterEntry >= 0) {
    e[afterEntry] = 0;
    z->freeFreeItems++;
  }
  tag(rest + 4 + restPayload) = 0;
  tag(after) = 0;
  SInt32 merged = restPayload + afterPayload + kZoneBlockOverhead;
  markBlock(rest, merged, -merged);
  return afterEntry < 0;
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
  z->upperLimit = z->start;
  z->lowerLimit = z->start;
  z->freeFreeItems = 0;
  z->fixedSize = static_cast<SInt16>(roundPayload(fixedSize));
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
  if (chained) CloseExpZone(chained);
}

ExpZoneRec* SetCurExpZone(ExpZoneRec* rec) {
  ExpZoneRec* old = curExpZone;
  curExpZone = rec;
  return old;
}

LogicalAddress ExpZoneMalloc(ExpZoneRec* thisZone, SInt32 size) {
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
    ExpZoneRec* last = thisZone;
    while (last->next) last = last->next;
    last->next = own;
    markBlock(own->start, s, s);
    own->upperLimit = own->start + s + kZoneBlockOverhead;
    return own->start + 4;
  }

  for (ExpZoneRec* z = thisZone;; z = z->next) {
    Ptr b = nullptr;
    bool missingMark = false;
    if (z->fixedSize) {
      for (Ptr p = z->lowerLimit; p < z->upperLimit; p += z->fixedSize + kZoneBlockOverhead) {
        if (tag(p) < 0) {
          b = p;
          markBlock(b, s, s);
          z->lowerLimit = b + s + kZoneBlockOverhead;
          break;
        }
      }
    } else if (entryCount(z) > z->freeFreeItems) {
      Candidate c = bestFit(z, s);
      if (c.header) {
        b = c.header;
        missingMark = takeListed(z, c, s);
      }
    }
    if (!b && zoneEnd(z) - z->upperLimit >= s + kZoneBlockOverhead) {
      b = z->upperLimit;
      markBlock(b, s, s);
      z->upperLimit += s + kZoneBlockOverhead;
      if (z->fixedSize) z->lowerLimit = z->upperLimit;
    }
    if (b) {
      if (missingMark) zoneError(kMissingFreeMark);
      return b + 4;
    }
    if (!z->next) {
      // A zone made for one large block does not set the kind of the chain.
      ExpZoneRec* model = z->size == thisZone->size ? z : thisZone;
      ExpZoneRec* more = CreateExpZone(thisZone->size, model->combineFreeBlocks, model->fixedSize);
      if (!more) return nullptr;
      z->next = more;
    }
  }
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
          entries(z)[nEntry] = 0;
          z->freeFreeItems++;
        } else {
          entries(z)[nEntry] = entryFor(z, h);
        }
      } else {
        missingMark = true;
      }
      merged = true;
    }
    if (merged) {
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
    return 1;
  }

  markBlock(h, s, -s);
  if (z->fixedSize) {
    if (h < z->lowerLimit) z->lowerLimit = h;
  } else {
    if (z->freeFreeItems > kCompactAbove) compactFreeList(z);
    infaddlong(z->freeList, entryFor(z, h));
  }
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
  Ptr w = static_cast<Ptr>(where);
  for (ExpZoneRec* z = thisZone ? thisZone : curExpZone; z; z = z->next)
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
