// Memory zones: private heaps carved out of one locked block each.
//
// A zone hands out small blocks quickly, frees them one by one, and can be
// emptied or closed as a whole. Each block is a 32-bit header, the payload
// and a 32-bit trailer; both tags hold the payload size, positive while the
// block is allocated and negated while it is free. Payloads are multiples
// of 8 bytes and start 8-byte aligned. A full zone chains a further zone of
// the same kind and size; a request larger than the zone gets a zone of its
// own.
//
// Best fit over a long free list and the walk along a long chain are
// answered by an index kept beside the zone (ExpZone.cpp), so the cost of
// an allocation does not grow with the zone's history; the blocks chosen
// are those of the plain search.
#pragma once

#include "foundations/memory/InfiniteString.h"
#include "platform/base/Types.h"

// The fields every allocation and free reads come first, so that they
// share a cache line.
struct ExpZoneRec {
  Ptr start;                // first byte of block memory
  Ptr upperLimit;           // end of the used part
  SInt32 size;              // bytes of block memory
  SInt16 fixedSize;         // 0, or the one payload size of every block
  SInt16 combineFreeBlocks; // nonzero: a freed block merges with free neighbours
  // Kept on the first zone of an indexed chain, so that the usual request
  // reaches the zone it is cut from in one step: the chain's last zone, and
  // the largest request any zone serves before that zone's untouched rest.
  ExpZoneRec* chainLast;    // null on every other zone
  SInt32 chainServes;
  SInt16 freeFreeItems;     // empty (0) entries in `freeList`
  struct ExpZoneIndex* index;  // the search index, or null while the plain search is quick
  Ptr lowerLimit;           // fixed-size zones: no free block lies below
  ExpZoneRec* next;         // the next zone of the chain
  infstr freeList;          // variable-size zones: 32-bit entries, see ExpZone.cpp
  // Fixed-size zones: 2^64 / (fixedSize + kZoneBlockOverhead), rounded up,
  // which tells whether an offset lies on the block grid without dividing.
  UInt64 gridInverse;
  Handle hand;              // holds this record and the block memory; locked for life
};

// Header plus trailer of every block.
constexpr SInt32 kZoneBlockOverhead = 8;

extern ExpZoneRec* curExpZone;  // the zone of `ExpMalloc` and friends
extern SInt16 expZoneCount;     // zone records in existence, chained ones included

ExpZoneRec* CreateExpZone(SInt32 size, short combineFree, short fixedSize);
ExpZoneRec* NewExpZone(SInt32 size);
void CloseExpZone(ExpZoneRec* aZone);
void InitExpZone(ExpZoneRec* zone);
ExpZoneRec* SetCurExpZone(ExpZoneRec* rec);

LogicalAddress ExpZoneMalloc(ExpZoneRec* thisZone, SInt32 size);
// Answers 1 when the block was freed, 0 after a reported refusal.
short ExpZoneFree(ExpZoneRec* thisZone, LogicalAddress where);
LogicalAddress ExpZoneRealloc(ExpZoneRec* thisZone, LogicalAddress ptr, SInt32 size);
// The payload size of the allocated block at `where`, 0 for a free block or
// an address that is no block of the chain.
SInt32 CheckAllocInExpZone(ExpZoneRec* thisZone, LogicalAddress where, short giveError);
SInt32 AllocInExpZone(ExpZoneRec* thisZone, LogicalAddress where);
// Whether `where` lies inside the block memory of any zone of the chain.
bool ExpZoneContains(ExpZoneRec* thisZone, LogicalAddress where);

LogicalAddress ExpMalloc(SInt32 size);
short ExpFree(LogicalAddress where);
LogicalAddress ExpRealloc(LogicalAddress ptr, SInt32 size);
SInt32 AllocInExp(LogicalAddress where);

void ZoneCombineFreeBlocks(ExpZoneRec* zone, short value);
LogicalAddress GetNextZoneItem(ExpZoneRec** zone, LogicalAddress last, SInt32* size);
void DumpDebuggingInfoForZone(ExpZoneRec* thisZone, infstr inf, UInt32 startTime, UInt32 endTime);
