// The memory service: pointer blocks and relocatable handles.
//
// A handle is the address of a master pointer that stays put for the
// handle's life; the block it points at may move on a resize unless the
// handle is locked. Every call sets the last memory error (`MemError`), 0 on
// success. Tests can make the n-th allocation or resize fail with -108.
#pragma once

#include "platform/base/Types.h"

// Handle state bits, as `HGetState` reports them.
enum : SignedByte {
  kHandleLockedBit = static_cast<SignedByte>(0x80),
  kHandlePurgeableBit = 0x40,
  kHandleResourceBit = 0x20,
};

// The last memory error of the calling thread.
OSErr MemError();
OSErr LMGetMemErr();
void LMSetMemErr(OSErr err);

// Pointer blocks.
Ptr NewPtr(Size byteCount);
Ptr NewPtrClear(Size byteCount);
Ptr NewPtrSys(Size byteCount);
Ptr NewPtrSysClear(Size byteCount);
void DisposePtr(Ptr p);
Size GetPtrSize(Ptr p);
void SetPtrSize(Ptr p, Size newSize);  // in place only; -108 when it cannot grow there

// Handles.
Handle NewHandle(Size byteCount);
Handle NewHandleClear(Size byteCount);
Handle NewHandleSys(Size byteCount);
Handle NewHandleSysClear(Size byteCount);
Handle NewEmptyHandle();
void DisposeHandle(Handle h);
Size GetHandleSize(Handle h);
void SetHandleSize(Handle h, Size newSize);
void EmptyHandle(Handle h);
void ReallocateHandle(Handle h, Size byteCount);
Handle RecoverHandle(Ptr p);  // the handle whose block starts at p, or null

void HLock(Handle h);
void HUnlock(Handle h);
void HLockHi(Handle h);
void MoveHHi(Handle h);
void HPurge(Handle h);
void HNoPurge(Handle h);
void HSetRBit(Handle h);
void HClrRBit(Handle h);
SignedByte HGetState(Handle h);
void HSetState(Handle h, SignedByte flags);

// Copies and appends.
OSErr HandToHand(Handle* theHndl);
OSErr PtrToHand(const void* srcPtr, Handle* dstHndl, Size size);
OSErr PtrToXHand(const void* srcPtr, Handle dstHndl, Size size);
OSErr HandAndHand(Handle hand1, Handle hand2);
OSErr PtrAndHand(const void* ptr1, Handle hand2, Size size);
void BlockMove(const void* srcPtr, void* destPtr, Size byteCount);  // overlap allowed
void BlockMoveData(const void* srcPtr, void* destPtr, Size byteCount);
void BlockZero(void* destPtr, Size byteCount);

// Heap questions: this heap is the host's, so they report plenty.
Size FreeMem();
Size FreeMemSys();
Size MaxBlock();
Size MaxMem(Size* grow);
Size CompactMem(Size cbNeeded);
void PurgeMem(Size cbNeeded);
void PurgeSpace(Size* total, Size* contig);
Size StackSpace();
// The start of the application heap: no block of this layer lies below it.
Ptr ApplicationZoneStart();

// Temporary memory does not exist here: the calls fail with -108.
Handle TempNewHandle(Size logicalSize, OSErr* resultCode);
void TempHLock(Handle h, OSErr* resultCode);
void TempHUnlock(Handle h, OSErr* resultCode);
void TempDisposeHandle(Handle h, OSErr* resultCode);
Size TempFreeMem();
Size TempMaxMem(Size* grow);

// Test hooks.
namespace memory_test {
// The n-th allocation or resize from now (1 = the next) fails with -108;
// 0 turns the injection off.
void FailNthAllocation(int n);
// Whether unlocked blocks move on every resize (on by default in
// non-release builds).
void SetMoveOnResize(bool move);
bool MoveOnResize();
// Blocks currently allocated by this layer (handles and pointers).
long LiveBlocks();
// Blocks this layer has taken from the host since the process started
// (a handle's move on a resize included): the difference between two
// readings is what a stretch of code allocated.
long Allocations();
// Handles currently allocated, empty ones included.
long LiveHandles();
// MaxBlock and CompactMem answer `bytes` until set back to 0.
void SetLargestFreeBlock(Size bytes);
}  // namespace memory_test
