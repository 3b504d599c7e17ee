// The Button Box event ring: one producer, one consumer, atomic positions.
#include "hardware/bbox/BBoxRing.h"

#include <new>

namespace {

UInt64 Pack(bbox_states e) { return static_cast<UInt64>(static_cast<UInt16>(e.state)) << 32 | e.time; }

bbox_states Unpack(UInt64 word) {
  bbox_states e;
  e.state = static_cast<SInt16>(static_cast<UInt16>(word >> 32));
  e.time = static_cast<UInt32>(word);
  return e;
}

std::atomic<UInt64>& Slot(BBoxRing* ring, UInt64 position) {
  return ring->bbox_state_table[position % static_cast<UInt64>(ring->bbox_ringsize)];
}

}  // namespace

SInt16 BBoxRingMake(BBoxRing* ring, SInt32 entries) {
  if (ring->bbox_state_table || entries < 2) return -1;
  ring->bbox_state_table = new (std::nothrow) std::atomic<UInt64>[static_cast<size_t>(entries)];
  if (!ring->bbox_state_table) return -1;
  for (SInt32 i = 0; i < entries; ++i) ring->bbox_state_table[i].store(0, std::memory_order_relaxed);
  ring->bbox_ringsize = entries;
  ring->bbox_write_ptr.store(0);
  ring->bbox_read_ptr.store(0);
  ring->bbox_overflow.store(0);
  return 0;
}

void BBoxRingRelease(BBoxRing* ring) {
  delete[] ring->bbox_state_table;
  ring->bbox_state_table = nullptr;
  ring->bbox_write_ptr.store(0);
  ring->bbox_read_ptr.store(0);
}

void BBoxRingPut(BBoxRing* ring, bbox_states event) {
  if (!ring->bbox_state_table) return;
  const UInt64 w = ring->bbox_write_ptr.load(std::memory_order_relaxed);
  // Before this store at most size - 1 entries are unread, so the slot is
  // none the consumer may still take; a consumer that read it on a stale
  // position fails its compare-and-swap below and tries again.
  Slot(ring, w).store(Pack(event), std::memory_order_relaxed);
  UInt64 r = ring->bbox_read_ptr.load(std::memory_order_acquire);
  if (w + 1 - r >= static_cast<UInt64>(ring->bbox_ringsize)) {
    // Full: the oldest goes, unless the consumer took it meanwhile.
    if (ring->bbox_read_ptr.compare_exchange_strong(r, r + 1, std::memory_order_acq_rel, std::memory_order_acquire))
      ring->bbox_overflow.fetch_add(1, std::memory_order_relaxed);
  }
  ring->bbox_write_ptr.store(w + 1, std::memory_order_release);
}

bool BBoxRingGet(BBoxRing* ring, bool peek, bbox_states* event) {
  if (!ring->bbox_state_table) return false;
  UInt64 r = ring->bbox_read_ptr.load(std::memory_order_acquire);
  for (;;) {
    if (r == ring->bbox_write_ptr.load(std::memory_order_acquire)) return false;
    const UInt64 word = Slot(ring, r).load(std::memory_order_relaxed);
    if (peek) {
      // Still the oldest when the position has not moved meanwhile.
      const UInt64 now = ring->bbox_read_ptr.load(std::memory_order_acquire);
      if (now == r) {
        *event = Unpack(word);
        return true;
      }
      r = now;
      continue;
    }
    if (ring->bbox_read_ptr.compare_exchange_weak(r, r + 1, std::memory_order_acq_rel, std::memory_order_acquire)) {
      *event = Unpack(word);
      return true;
    }
    // The producer dropped it (or a spurious failure): `r` holds the new position.
  }
}

void BBoxRingFlush(BBoxRing* ring) {
  UInt64 r = ring->bbox_read_ptr.load(std::memory_order_acquire);
  while (!ring->bbox_read_ptr.compare_exchange_weak(r, ring->bbox_write_ptr.load(std::memory_order_acquire),
                                                    std::memory_order_acq_rel, std::memory_order_acquire)) {
  }
  ring->bbox_overflow.store(0, std::memory_order_relaxed);
}

SInt32 BBoxRingUnread(const BBoxRing* ring) {
  const UInt64 r = ring->bbox_read_ptr.load(std::memory_order_acquire);
  const UInt64 w = ring->bbox_write_ptr.load(std::memory_order_acquire);
  return w > r ? static_cast<SInt32>(w - r) : 0;
}
