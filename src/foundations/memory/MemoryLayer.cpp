// The memory layer: pointer blocks, handles, their failure reports, and the
// global pointer zone behind `Malloc`.
#include "foundations/memory/MemoryLayer.h"

#include "foundations/environment/LogFile.h"
#include "foundations/environment/RunEnvironment.h"
#include "foundations/messages/StringConstants.h"
#include "platform/time/Clock.h"

#include <cstdio>
#include <cstring>

#include "foundations/lists/ListUtils.h"
#include "foundations/memory/ExpZone.h"
#include "foundations/messages/ErrorRecovery.h"
#include "foundations/messages/Messages.h"
#include "foundations/system/ExpRandom.h"
#include "platform/memory/Memory.h"


// Routes each pointer request by its size and by whether the zone exists yet, and sends each
// release back to the allocator that owns the address. No tag is kept with a block: its origin is
// worked out from the address, so blocks made before the zone existed can still be freed after it.
// `Realloc` is built from `MsgMalloc`, a size lookup and `Free`; `ResizeHandle` falls back on
// `MallocHandle` and `FreeHandle`. The failure paths share the `err_msg` buffer and the system's
// memory error code.
ExpZoneRec* globalPtrZone = nullptr;
SInt16 allocationFailureOK = 0;
SInt16 MemFailCancelEnable = 0;
SInt16 memoryShortageFlag = 0;

namespace {

// The block handed out for every request of 0 bytes.
alignas(8) SInt32 zero_length;

// Null until the first address is noted; the count reads that as 0.
ZYMList segmentsToUnload = nullptr;

// The failure message of a release, which offers no extra flags.
void reportReleaseFailure(const char* text) {
  // Read before the message and written back after it, so that nothing the dialog does to the code
  // hides the cause from the caller.
  OSErr err = LMGetMemErr();
  if (MemFailCancelEnable)
    MsgPrint(GlobalString(sc_MEMORY_ERROR), 0, text, ALLOW_CANCEL + CANCEL_DEFAULT, LogFP);
  else
    MsgPrint(GlobalString(sc_MEMORY_ERROR), 10, text, ALLOW_EXIT + EXIT_DEFAULT, LogFP);
  LMSetMemErr(err);
}

// The byte size of a block from `Malloc` of any origin.
SInt32 blockSize(Ptr ptr) {
  if (globalPtrZone) {
    // Only a positive answer counts as a zone block; otherwise the system is asked.
    SInt32 inZone = CheckAllocInExpZone(globalPtrZone, ptr, 0);
    if (inZone > 0) return inZone;
  }
  // A temporary block is the contents of a handle, so its size comes from the handle. If none is
  // found the size is 0 and `Realloc` copies nothing.
  if (VelmarEnv.useTempMem && !AddrExactlyInApplZone(ptr)) {
    Handle h = RecoverHandle(ptr);
    return h ? GetHandleSize(h) : 0;
  }
  return GetPtrSize(ptr);
}

}  // namespace

void ReportMemoryFailure(const char* text) {
  OSErr err = LMGetMemErr();
  // Set first: a Cancel leaves through the message and never comes back.
  memoryShortageFlag = 1;
  if (MemFailCancelEnable)
    MsgPrint(GlobalString(sc_MEMORY_ERROR), 0, text, ALLOW_CANCEL + CANCEL_DEFAULT + MORE_MESSAGES,
             LogFP, 1);
  else
    MsgPrint(GlobalString(sc_MEMORY_ERROR), 10, text, ALLOW_EXIT + EXIT_DEFAULT + MORE_MESSAGES,
             LogFP, 1);
  LMSetMemErr(err);
}

void InitGlobalPtrZone() {
  // A second zone would replace the pointer through which blocks of the first are recognized and
  // freed.
  if (globalPtrZone) return;
  globalPtrZone = NewExpZone(kGlobalPtrZoneSize);
  globalRandom = ExpNewRandom(static_cast<SInt32>(TickCount()));
}

Ptr Malloc(SInt32 size) { return MsgMalloc(nullptr, size); }

Ptr MsgMalloc(const char* caller_msg, SInt32 size) {
  // Rounding comes before the size tests: 7 becomes 8, and 249,999 becomes 250,000, which is over
  // the limit and goes to the system. The largest request the zone gets is therefore 249,998.
  if (size & 1) size++;
  // A shared address that is not null, so that an empty request does not look like a failure. It
  // has no room of its own to write to, and `Free` and `Realloc` must recognize it.
  if (size == 0) return reinterpret_cast<Ptr>(&zero_length);
  // The zone's answer is returned as it is; the fallback and the report below serve only requests
  // that go to the system.
  if (globalPtrZone && size > 0 && size <= kGlobalZoneMaxRequest)
    return static_cast<Ptr>(ExpZoneMalloc(globalPtrZone, size));

  Ptr block = NewPtr(size);
  if (!block && MemError() == memFullErr && VelmarEnv.useTempMem) {
    OSErr err = noErr;
    Handle h = TempNewHandle(size, &err);
    if (h && err == noErr) {
      // The caller gets a bare pointer, so the handle must stay locked or the block could move.
      // `Free` later finds the handle again from that address.
      TempHLock(h, &err);
      if (err == noErr) {
        block = *h;
        if (VelmarEnv.useTempMem == 1) VelmarEnv.useTempMem = 2;
      } else {
        TempDisposeHandle(h, &err);
        // Disposing of the handle may have changed the error code; the report must show the lack
        // of memory.
        LMSetMemErr(memFullErr);
      }
    }
  }
  if (!block && !allocationFailureOK) {
    if (caller_msg)
      std::snprintf(err_msg, sizeof err_msg, GlobalString(cu_CALLER_MEM_MSG), caller_msg,
                    static_cast<long>(size));
    else
      std::snprintf(err_msg, sizeof err_msg, GlobalString(cu_GENERAL_MEM_MSG),
                    static_cast<long>(size));
    ReportMemoryFailure(err_msg);
  }
  return block;
}

Ptr Realloc(Ptr ptr, SInt32 size) {
  // Old and new block exist side by side until the copy is done, so growing needs room for both. A
  // size of 0 frees the old block and returns the shared empty one.
  Ptr fresh = MsgMalloc(nullptr, size);
  if (fresh && ptr && ptr != reinterpret_cast<Ptr>(&zero_length)) {
    SInt32 old = blockSize(ptr);
    // Copies the smaller size: from 100 to 40 bytes it copies 40, from 40 to 100 also 40, and the
    // other 60 are not set here.
    if (fresh != reinterpret_cast<Ptr>(&zero_length))
      std::memcpy(fresh, ptr, static_cast<size_t>(old < size ? old : size));
    Free(ptr);
  }
  return fresh;
}

OSErr Free(LogicalAddress ptr) {
  // A static variable that belongs to no allocator, so it must be caught before the zone or the
  // system sees it.
  if (ptr == &zero_length) return noErr;
  // Any address inside the zone's memory is the zone's to judge: a block
  // freed twice must be reported there, never handed to the system.
  if (globalPtrZone && ptr && ExpZoneContains(globalPtrZone, ptr)) {
    ExpZoneFree(globalPtrZone, ptr);
    return noErr;
  }
  if (!ptr) {
    MsgPrint(GlobalString(sc_MEMORY_ERROR), 11, "Attempt to free NULL pointer.",
             ALLOW_OK + ALLOW_CANCEL + OK_DEFAULT, LogFP);
    return noErr;
  }
  if (!VelmarEnv.useTempMem || AddrExactlyInApplZone(static_cast<Ptr>(ptr))) {
    DisposePtr(static_cast<Ptr>(ptr));
  } else {
    Handle h = RecoverHandle(static_cast<Ptr>(ptr));
    if (h) DisposeHandle(h);
  }
  OSErr err = MemError();
  if (err != noErr) {
    reportReleaseFailure(GlobalString(cu_UNABLE_TO_FREE));
    return err;
  }
  return noErr;
}

Handle MallocHandle(SInt32 size, short preferTemp) {
  if (!VelmarEnv.useTempMem && preferTemp && FreeMem() <= kGlobalZoneMaxRequest) preferTemp = 1;

  Handle h = nullptr;
  bool temporary = false;
  OSErr err = noErr;
  // With `useTempMem` at 0, only a request of -1 with `shortTermTempMem` set comes this way; a 1
  // then goes to the application heap.
  if (preferTemp && (VelmarEnv.useTempMem || (preferTemp == -1 && VelmarEnv.shortTermTempMem))) {
    h = TempNewHandle(size, &err);
    temporary = h != nullptr;
    if (!h) {
      h = NewHandle(size);
      err = MemError();
    }
  } else {
    h = NewHandle(size);
    err = MemError();
    // Temporary memory is the second choice only when the heap is full; another error would not be
    // cured by it.
    if (!h && err == memFullErr && VelmarEnv.useTempMem) {
      OSErr tempErr = noErr;
      h = TempNewHandle(size, &tempErr);
      if (h) {
        temporary = true;
        if (VelmarEnv.useTempMem == 1) VelmarEnv.useTempMem = 2;
      }
    }
  }
  if (!h) {
    if (!allocationFailureOK) {
      std::snprintf(err_msg, sizeof err_msg, "Error (%hd) creating handle: %ld", err,
                    static_cast<long>(size));
      ReportMemoryFailure(err_msg);
    }
    // The list library reads the code of a failed request.
    LMSetMemErr(err != noErr ? err : OSErr{memFullErr});
    return nullptr;
  }
  // Moves the block toward the top of the heap, where locking it later splits the free space less.
  // Temporary handles do not lie in that heap.
  if (!temporary) MoveHHi(h);
  // Clears the error of a failed first try, which would otherwise look like a failure of this
  // request.
  LMSetMemErr(noErr);
  return h;
}

OSErr FreeHandle(Handle hand) {
  DisposeHandle(hand);
  OSErr err = MemError();
  if (err != noErr) {
    std::snprintf(err_msg, sizeof err_msg, "Error freeing handle (%hd).", err);
    reportReleaseFailure(err_msg);
  }
  return err;
}

Handle ResizeHandle(Handle hand, SInt32 size) {
  SetHandleSize(hand, size);
  OSErr err = MemError();
  if (err == noErr) return hand;
  // A full heap with temporary memory enabled is not reported yet, since the new handle below may
  // still succeed.
  if (!(err == memFullErr && VelmarEnv.useTempMem)) {
    std::snprintf(err_msg, sizeof err_msg, "Error setting handle size (%hd).", err);
    FatalError(GlobalString(sc_MEMORY_ERROR), err_msg);
  }
  // Only a lack of room can be helped by a new block; a bad handle or size
  // would fail the same way again.
  if (err != memFullErr) {
    LMSetMemErr(err);
    return nullptr;
  }
  Handle fresh = MallocHandle(size, 1);
  if (!fresh) {
    LMSetMemErr(memFullErr);
    return nullptr;
  }
  SInt32 old = GetHandleSize(hand);
  std::memcpy(*fresh, *hand, static_cast<size_t>(old < size ? old : size));
  // The lock and purge state moves to the new handle while the old one can still be read. After
  // the release below, callers must use the returned handle.
  HSetState(fresh, HGetState(hand));
  FreeHandle(hand);
  LMSetMemErr(noErr);
  return fresh;
}

void PurgeMemory() {
  // Required by `MaxMem` but not used: the call is made for its effect of purging and compacting
  // the heap.
  Size grow = 0;
  MaxMem(&grow);
}

void SegmentToUnload(LogicalAddress proc) {
  if (!segmentsToUnload) segmentsToUnload = InitZYMList(sizeof(LogicalAddress), LIST_FLOATING, 10);
  if (segmentsToUnload) AddToZYMList(segmentsToUnload, &proc, 1);
}

void LoadCommonSegment() {}
void PurgeSegments() {}

short SegmentsToUnloadCount() { return segmentsToUnload ? segmentsToUnload->count : 0; }

void memory_test::ForgetSegmentsToUnload() {
  if (segmentsToUnload) KillList(segmentsToUnload);
  segmentsToUnload = nullptr;
}

