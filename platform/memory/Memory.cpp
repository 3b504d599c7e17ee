// Pointer blocks and handles over the host heap.
//
// Every block (pointer or handle data) carries a small header in front of
// it: its logical size, its capacity and, for handle data, the master
// pointer record it belongs to. A master pointer record lives on its own
// and never moves, so a handle stays valid while its block moves.
#include "platform/memory/Memory.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

namespace {

constexpr uint32_t kPtrMagic = 0x50545221;     // "PTR!"
constexpr uint32_t kHandleMagic = 0x484e4421;  // "HND!"
constexpr uint32_t kDeadMagic = 0xdeadbeef;

struct MasterRecord;

// Header placed in front of every data block; 32 bytes keeps the data
// 16-byte aligned as the host's allocator would.
struct alignas(16) BlockHeader {
  uint32_t magic;
  Size size;
  Size capacity;
  uint32_t pad;
  MasterRecord* master;  // null for pointer blocks
  uint64_t pad2;
};
static_assert(sizeof(BlockHeader) == 32);

// The master pointer must be the first member: a Handle is its address.
struct MasterRecord {
  char* data;
  uint32_t magic;
  SignedByte state;
};

thread_local OSErr g_memErr = noErr;
std::atomic<int> g_failCountdown{0};
std::atomic<long> g_liveBlocks{0};
std::atomic<long> g_allocations{0};
std::atomic<long> g_liveHandles{0};
#ifdef MENTOVA_MOVE_HANDLES_ON_RESIZE
std::atomic<bool> g_moveOnResize{true};
#else
std::atomic<bool> g_moveOnResize{false};
#endif

// Freed memory up to this much stays with the process. Handed back to the
// system at every close, a big script's memory had to be faulted in page by
// page at the next open: a quarter of reading a 30,000-entry script.
constexpr int kKeptFreeBytes = 64 << 20;
[[maybe_unused]] const bool g_keepsFreedMemory = mallopt(M_TRIM_THRESHOLD, kKeptFreeBytes) == 1;

char* const kApplicationZoneStart = reinterpret_cast<char*>(0x1000);

OSErr setErr(OSErr e) {
  g_memErr = e;
  return e;
}

// Counts down the injected failure; true when this request must fail.
bool injectedFailure() {
  int n = g_failCountdown.load();
  while (n > 0) {
    if (g_failCountdown.compare_exchange_weak(n, n - 1)) return n == 1;
  }
  return false;
}

BlockHeader* headerOf(const void* data) {
  return reinterpret_cast<BlockHeader*>(const_cast<char*>(static_cast<const char*>(data)) -
                                        sizeof(BlockHeader));
}

Size roundCapacity(Size size) { return (size + 15) & ~15; }

constexpr Size kMaxSize = std::numeric_limits<Size>::max() - 64;

// Allocates a raw block of `size` bytes with room for at least `reserve`
// (no failure injection here).
char* allocBlock(Size size, uint32_t magic, MasterRecord* master, bool clear, Size reserve = 0) {
  if (size < 0) return nullptr;
  Size cap = roundCapacity(size > reserve ? size : reserve);
  // An empty block still gets bytes of its own: its data pointer then lies
  // inside the allocation, so the leak checker sees a held empty handle as
  // reachable and not lost.
  Size room = cap > 0 ? cap : 16;
  auto* hdr = static_cast<BlockHeader*>(std::malloc(sizeof(BlockHeader) + static_cast<size_t>(room)));
  if (!hdr) return nullptr;
  hdr->magic = magic;
  hdr->size = size;
  hdr->capacity = cap;
  hdr->pad = 0;
  hdr->master = master;
  hdr->pad2 = 0;
  char* data = reinterpret_cast<char*>(hdr + 1);
  if (clear) std::memset(data, 0, static_cast<size_t>(cap));
  ++g_liveBlocks;
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  return data;
}

void freeBlock(char* data) {
  BlockHeader* hdr = headerOf(data);
  hdr->magic = kDeadMagic;
  std::free(hdr);
  --g_liveBlocks;
}

MasterRecord* masterOf(Handle h) {
  auto* m = reinterpret_cast<MasterRecord*>(h);
  return (m && m->magic == kHandleMagic) ? m : nullptr;
}

Ptr newPtr(Size byteCount, bool clear) {
  if (byteCount < 0) {
    setErr(paramErr);
    return nullptr;
  }
  if (injectedFailure()) {
    setErr(memFullErr);
    return nullptr;
  }
  char* p = allocBlock(byteCount, kPtrMagic, nullptr, clear);
  setErr(p ? noErr : memFullErr);
  return p;
}

Handle newHandle(Size byteCount, bool clear) {
  if (byteCount < 0) {
    setErr(paramErr);
    return nullptr;
  }
  if (injectedFailure()) {
    setErr(memFullErr);
    return nullptr;
  }
  auto* m = new (std::nothrow) MasterRecord{nullptr, kHandleMagic, 0};
  if (!m) {
    setErr(memFullErr);
    return nullptr;
  }
  m->data = allocBlock(byteCount, kHandleMagic, m, clear);
  if (!m->data) {
    delete m;
    setErr(memFullErr);
    return nullptr;
  }
  ++g_liveHandles;
  setErr(noErr);
  return &m->data;
}

// Moves a handle's block to a new place of `newSize` bytes, keeping data.
// A block outgrowing its place gets half as much again as room, so a
// handle grown step by step (a list's slots) is copied only now and then.
bool moveBlock(MasterRecord* m, Size newSize) {
  const BlockHeader* hdr = headerOf(m->data);
  Size old = hdr->size;
  Size reserve = 0;
  if (newSize > hdr->capacity && hdr->capacity <= kMaxSize / 2) reserve = hdr->capacity + hdr->capacity / 2;
  char* fresh = allocBlock(newSize, kHandleMagic, m, false, reserve);
  if (!fresh) return false;
  std::memcpy(fresh, m->data, static_cast<size_t>(old < newSize ? old : newSize));
  freeBlock(m->data);
  m->data = fresh;
  return true;
}

}  // namespace

OSErr MemError() { return g_memErr; }
OSErr LMGetMemErr() { return g_memErr; }
void LMSetMemErr(OSErr err) { g_memErr = err; }

Ptr NewPtr(Size byteCount) { return newPtr(byteCount, false); }
Ptr NewPtrClear(Size byteCount) { return newPtr(byteCount, true); }
Ptr NewPtrSys(Size byteCount) { return newPtr(byteCount, false); }
Ptr NewPtrSysClear(Size byteCount) { return newPtr(byteCount, true); }

void DisposePtr(Ptr p) {
  if (!p) {
    setErr(noErr);
    return;
  }
  if (headerOf(p)->magic != kPtrMagic) {
    setErr(memWZErr);
    return;
  }
  freeBlock(p);
  setErr(noErr);
}

Size GetPtrSize(Ptr p) {
  if (!p || headerOf(p)->magic != kPtrMagic) {
    setErr(memWZErr);
    return 0;
  }
  setErr(noErr);
  return headerOf(p)->size;
}

void SetPtrSize(Ptr p, Size newSize) {
  if (!p || headerOf(p)->magic != kPtrMagic || newSize < 0) {
    setErr(p ? paramErr : memWZErr);
    return;
  }
  if (injectedFailure()) {
    setErr(memFullErr);
    return;
  }
  BlockHeader* hdr = headerOf(p);
  if (newSize > hdr->capacity) {
    setErr(memFullErr);
    return;
  }
  hdr->size = newSize;
  setErr(noErr);
}

Handle NewHandle(Size byteCount) { return newHandle(byteCount, false); }
Handle NewHandleClear(Size byteCount) { return newHandle(byteCount, true); }
Handle NewHandleSys(Size byteCount) { return newHandle(byteCount, false); }
Handle NewHandleSysClear(Size byteCount) { return newHandle(byteCount, true); }

Handle NewEmptyHandle() {
  auto* m = new (std::nothrow) MasterRecord{nullptr, kHandleMagic, 0};
  if (!m) {
    setErr(memFullErr);
    return nullptr;
  }
  ++g_liveHandles;
  setErr(noErr);
  return &m->data;
}

void DisposeHandle(Handle h) {
  MasterRecord* m = masterOf(h);
  if (!m) {
    setErr(h ? memWZErr : nilHandleErr);
    return;
  }
  if (m->data) freeBlock(m->data);
  m->magic = kDeadMagic;
  m->data = nullptr;
  delete m;
  --g_liveHandles;
  setErr(noErr);
}

Size GetHandleSize(Handle h) {
  MasterRecord* m = masterOf(h);
  if (!m) {
    setErr(h ? memWZErr : nilHandleErr);
    return 0;
  }
  setErr(noErr);
  return m->data ? headerOf(m->data)->size : 0;
}

void SetHandleSize(Handle h, Size newSize) {
  MasterRecord* m = masterOf(h);
  if (!m || !m->data) {
    setErr(nilHandleErr);
    return;
  }
  if (newSize < 0) {
    setErr(paramErr);
    return;
  }
  if (injectedFailure()) {
    setErr(memFullErr);
    return;
  }
  BlockHeader* hdr = headerOf(m->data);
  bool locked = (m->state & kHandleLockedBit) != 0;
  if (locked) {
    // A locked block never moves: it can only change within its place.
    if (newSize > hdr->capacity) {
      setErr(memFullErr);
      return;
    }
    hdr->size = newSize;
    setErr(noErr);
    return;
  }
  if (newSize <= hdr->capacity && !g_moveOnResize.load()) {
    hdr->size = newSize;
    setErr(noErr);
    return;
  }
  setErr(moveBlock(m, newSize) ? noErr : memFullErr);
}

void EmptyHandle(Handle h) {
  MasterRecord* m = masterOf(h);
  if (!m) {
    setErr(nilHandleErr);
    return;
  }
  if (m->state & kHandleLockedBit) {
    setErr(memLockedErr);
    return;
  }
  if (m->data) freeBlock(m->data);
  m->data = nullptr;
  setErr(noErr);
}

void ReallocateHandle(Handle h, Size byteCount) {
  MasterRecord* m = masterOf(h);
  if (!m) {
    setErr(nilHandleErr);
    return;
  }
  if (m->state & kHandleLockedBit) {
    setErr(memLockedErr);
    return;
  }
  if (injectedFailure()) {
    setErr(memFullErr);
    return;
  }
  char* fresh = allocBlock(byteCount, kHandleMagic, m, false);
  if (!fresh) {
    setErr(memFullErr);
    return;
  }
  if (m->data) freeBlock(m->data);
  m->data = fresh;
  setErr(noErr);
}

Handle RecoverHandle(Ptr p) {
  if (!p || headerOf(p)->magic != kHandleMagic || !headerOf(p)->master) {
    setErr(memWZErr);
    return nullptr;
  }
  setErr(noErr);
  return &headerOf(p)->master->data;
}

static void setStateBits(Handle h, SignedByte set, SignedByte clear) {
  MasterRecord* m = masterOf(h);
  if (!m) {
    setErr(nilHandleErr);
    return;
  }
  m->state = static_cast<SignedByte>((m->state & ~clear) | set);
  setErr(noErr);
}

void HLock(Handle h) { setStateBits(h, kHandleLockedBit, 0); }
void HUnlock(Handle h) { setStateBits(h, 0, kHandleLockedBit); }
void HLockHi(Handle h) { setStateBits(h, kHandleLockedBit, 0); }
void MoveHHi(Handle h) { setStateBits(h, 0, 0); }
void HPurge(Handle h) { setStateBits(h, kHandlePurgeableBit, 0); }
void HNoPurge(Handle h) { setStateBits(h, 0, kHandlePurgeableBit); }
void HSetRBit(Handle h) { setStateBits(h, kHandleResourceBit, 0); }
void HClrRBit(Handle h) { setStateBits(h, 0, kHandleResourceBit); }

SignedByte HGetState(Handle h) {
  MasterRecord* m = masterOf(h);
  if (!m) {
    setErr(nilHandleErr);
    return 0;
  }
  setErr(noErr);
  return m->state;
}

void HSetState(Handle h, SignedByte flags) {
  MasterRecord* m = masterOf(h);
  if (!m) {
    setErr(nilHandleErr);
    return;
  }
  m->state = flags;
  setErr(noErr);
}

OSErr HandToHand(Handle* theHndl) {
  if (!theHndl || !masterOf(*theHndl)) return setErr(nilHandleErr);
  Handle src = *theHndl;
  Size n = GetHandleSize(src);
  Handle copy = NewHandle(n);
  if (!copy) return MemError();
  std::memcpy(*copy, *src, static_cast<size_t>(n));
  *theHndl = copy;
  return setErr(noErr);
}

OSErr PtrToHand(const void* srcPtr, Handle* dstHndl, Size size) {
  Handle h = NewHandle(size);
  if (!h) {
    *dstHndl = nullptr;
    return MemError();
  }
  if (size > 0) std::memcpy(*h, srcPtr, static_cast<size_t>(size));
  *dstHndl = h;
  return setErr(noErr);
}

OSErr PtrToXHand(const void* srcPtr, Handle dstHndl, Size size) {
  SetHandleSize(dstHndl, size);
  if (MemError() != noErr) return MemError();
  if (size > 0) std::memmove(*dstHndl, srcPtr, static_cast<size_t>(size));
  return setErr(noErr);
}

OSErr HandAndHand(Handle hand1, Handle hand2) {
  if (!masterOf(hand1) || !masterOf(hand2)) return setErr(nilHandleErr);
  Size n1 = GetHandleSize(hand1);
  Size n2 = GetHandleSize(hand2);
  SetHandleSize(hand2, n1 + n2);
  if (MemError() != noErr) return MemError();
  // hand1 may be hand2 itself; its block may have moved with the resize.
  std::memmove(*hand2 + n2, *hand1, static_cast<size_t>(n1));
  return setErr(noErr);
}

OSErr PtrAndHand(const void* ptr1, Handle hand2, Size size) {
  if (!masterOf(hand2)) return setErr(nilHandleErr);
  Size n2 = GetHandleSize(hand2);
  SetHandleSize(hand2, n2 + size);
  if (MemError() != noErr) return MemError();
  if (size > 0) std::memmove(*hand2 + n2, ptr1, static_cast<size_t>(size));
  return setErr(noErr);
}

void BlockMove(const void* srcPtr, void* destPtr, Size byteCount) {
  if (byteCount > 0) std::memmove(destPtr, srcPtr, static_cast<size_t>(byteCount));
}
void BlockMoveData(const void* srcPtr, void* destPtr, Size byteCount) {
  BlockMove(srcPtr, destPtr, byteCount);
}
void BlockZero(void* destPtr, Size byteCount) {
  if (byteCount > 0) std::memset(destPtr, 0, static_cast<size_t>(byteCount));
}

namespace {
constexpr Size kPlenty = 0x40000000;  // 1 GiB: the host heap is not the limit
}
Size FreeMem() { return kPlenty; }
Size FreeMemSys() { return kPlenty; }
// A test may pretend the heap is short, so low-memory paths can be shown.
static std::atomic<Size> g_maxBlockOverride{0};
Size MaxBlock() {
  const Size forced = g_maxBlockOverride.load();
  return forced > 0 ? forced : kPlenty;
}
Size MaxMem(Size* grow) {
  if (grow) *grow = 0;
  return kPlenty;
}
Size CompactMem(Size) { return MaxBlock(); }
void PurgeMem(Size) { setErr(noErr); }
void PurgeSpace(Size* total, Size* contig) {
  if (total) *total = kPlenty;
  if (contig) *contig = kPlenty;
}
Size StackSpace() { return 1 << 20; }
Ptr ApplicationZoneStart() { return kApplicationZoneStart; }

Handle TempNewHandle(Size, OSErr* resultCode) {
  if (resultCode) *resultCode = memFullErr;
  setErr(memFullErr);
  return nullptr;
}
void TempHLock(Handle h, OSErr* resultCode) {
  HLock(h);
  if (resultCode) *resultCode = MemError();
}
void TempHUnlock(Handle h, OSErr* resultCode) {
  HUnlock(h);
  if (resultCode) *resultCode = MemError();
}
void TempDisposeHandle(Handle h, OSErr* resultCode) {
  DisposeHandle(h);
  if (resultCode) *resultCode = MemError();
}
Size TempFreeMem() { return 0; }
Size TempMaxMem(Size* grow) {
  if (grow) *grow = 0;
  return 0;
}

namespace memory_test {
void FailNthAllocation(int n) { g_failCountdown.store(n > 0 ? n : 0); }
void SetMoveOnResize(bool move) { g_moveOnResize.store(move); }
bool MoveOnResize() { return g_moveOnResize.load(); }
long LiveBlocks() { return g_liveBlocks.load(); }
long Allocations() { return g_allocations.load(); }
long LiveHandles() { return g_liveHandles.load(); }
void SetLargestFreeBlock(Size bytes) { g_maxBlockOverride.store(bytes > 0 ? bytes : 0); }
}  // namespace memory_test
