// The event ring of a Button Box: time-stamped line states that the box's
// reading thread puts in and the trial loop takes out. The serial and the
// USB Button Box each keep one.
//
// One producer, one consumer, no lock. The positions are counters that
// only grow (the entry of a position is the position modulo the size), so
// a position is never mistaken for an older one; each entry is one atomic
// word, so an entry read while the producer overwrites it is never torn.
// The producer's drop of the oldest entry (a full ring) and the consumer's
// take both move the read position by compare-and-swap: an entry is never
// lost to that race nor taken twice. Events leave by value.
#pragma once

#include <atomic>

#include "platform/base/Types.h"

// One event: the line state and its time in milliseconds. Packed, as the
// device's data template lays out its fields one after another.
struct __attribute__((packed)) bbox_states {
  SInt16 state;
  UInt32 time;
};
static_assert(sizeof(bbox_states) == 6);

constexpr SInt32 kBBoxStandardRingSize = 256;

struct BBoxRing {
  // The entries, null while no ring exists. Each holds one event packed
  // into the word (state in bits 32-47, time in bits 0-31).
  std::atomic<UInt64>* bbox_state_table = nullptr;
  SInt32 bbox_ringsize = 0;
  std::atomic<UInt64> bbox_write_ptr{0};  // the next entry to fill
  std::atomic<UInt64> bbox_read_ptr{0};   // the next entry to take
  std::atomic<SInt16> bbox_overflow{0};   // entries dropped since the last flush
};

// Makes room for `entries` (2 or more) and empties the ring; -1 when the
// memory cannot be had (the ring then has no entries). The ring must have
// none before; its size is set by the caller.
SInt16 BBoxRingMake(BBoxRing* ring, SInt32 entries);
// Releases the entries; the positions start again at 0.
void BBoxRingRelease(BBoxRing* ring);

// The producer's side: puts the event in. A full ring drops its oldest
// unread event first and counts it, so the ring holds at most size - 1.
void BBoxRingPut(BBoxRing* ring, bbox_states event);

// The consumer's side: the oldest unread event into `*event`, taken out
// unless `peek`; false when the ring is empty or has no entries.
bool BBoxRingGet(BBoxRing* ring, bool peek, bbox_states* event);
// Drops every unread event and clears the overflow count.
void BBoxRingFlush(BBoxRing* ring);
// Events waiting to be taken.
SInt32 BBoxRingUnread(const BBoxRing* ring);
