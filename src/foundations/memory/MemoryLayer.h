// The memory layer: every allocation of the program goes through here.
//
// Small pointer blocks come from the global pointer zone (500,000 bytes),
// larger ones and every block asked for before the zone exists from the
// system; handles come from the system heap. Each failure is shown with
// the message dialog and logged, unless `allocationFailureOK` is set.
#pragma once

#include "platform/base/Types.h"

struct ExpZoneRec;

// Requests up to this size go to the global pointer zone.
constexpr SInt32 kGlobalZoneMaxRequest = 249999;
constexpr SInt32 kGlobalPtrZoneSize = 500000;

extern ExpZoneRec* globalPtrZone;     // null until `InitGlobalPtrZone`
extern SInt16 allocationFailureOK;    // nonzero: failed requests give null silently
extern SInt16 MemFailCancelEnable;    // nonzero: failures offer Cancel instead of Exit
extern SInt16 memoryShortageFlag;     // set by every reported allocation failure

// Creates the global pointer zone and `globalRandom`; once, at start-up.
void InitGlobalPtrZone();

Ptr Malloc(SInt32 size);
// `caller_msg` names the request in the failure message.
Ptr MsgMalloc(const char* caller_msg, SInt32 size);
// A new block holding the old contents; the old block is freed. On failure
// null, and the old block stays valid.
Ptr Realloc(Ptr ptr, SInt32 size);
// Releases a block from `Malloc` of any origin: 0 or the system's error.
OSErr Free(LogicalAddress ptr);

// `preferTemp`: 0 application heap first; 1 temporary memory first when
// available; -1 also when only short-term temporary memory is.
Handle MallocHandle(SInt32 size, short preferTemp);
OSErr FreeHandle(Handle hand);
// The resized handle; a different one when the block had to be moved into
// a new handle; null (the old one untouched) when no memory could be had.
Handle ResizeHandle(Handle hand, SInt32 size);

void PurgeMemory();
// Code segments do not exist here: only the record of the calls is kept.
void SegmentToUnload(LogicalAddress proc);
void LoadCommonSegment();
void PurgeSegments();
// The number of addresses in `segmentsToUnload` (the debug panel's "seg").
short SegmentsToUnloadCount();

namespace memory_test {
// Empties the segment record, so a test counts only the segments it notes.
void ForgetSegmentsToUnload();
}  // namespace memory_test

// Shows a memory failure under the memory-error header: icon 0 with
// Cancel as default while `MemFailCancelEnable` is set, else icon 10 with
// Exit; logged. The last memory error survives the message.
void ReportMemoryFailure(const char* text);

