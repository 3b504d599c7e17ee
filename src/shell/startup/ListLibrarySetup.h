// The shell's set-up of the list library: list records come from a
// fixed-size zone of their own, item and text stores are handles of the
// memory layer, and every list error ends in `FatalError`.
#pragma once

#include "platform/base/Types.h"

struct ExpZoneRec;

constexpr SInt32 kListZoneSize = 52000;

extern ExpZoneRec* listZone;  // the zone of list records

// Creates the list-record zone and installs the procedures below into the
// list library; called once at start-up, before any list is made.
void InstallListLibrary();

Ptr ListAlloc(SInt32 size);
OSErr ListDealloc(Ptr ptr);
SInt16 ListAllocSize(Ptr ptr);
Handle MallocListHandle(SInt32 size);
void HandleListErrors(OSErr err, SInt16 line, const char* where);
