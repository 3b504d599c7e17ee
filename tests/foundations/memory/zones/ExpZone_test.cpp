// Memory zones. Payloads are rounded to 8 bytes on this host (blocks that
// would take 2-byte rounding elsewhere), so the figures below are the
// host's: a request of 10 bytes gets a payload of 16 and takes 24 bytes.
#include "foundations/memory/ExpZone.h"
#include "foundations/messages/StringConstants.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "foundations/memory/CancelledAllocation.h"
#include "foundations/memory/MemoryLayer.h"
#include "foundations/memory/MessageCapture.h"
#include "foundations/messages/ErrorRecovery.h"
#include "platform/memory/Memory.h"

namespace {

// Checks an allocator that hands out blocks from a zone and chains further zones when it is full.
// The tests allocate, free and walk blocks, then read the zone record, size words and free list
// directly, so they depend on the layout: 4 bytes of header, the payload, 4 bytes of trailer. In a
// variable-size zone, freeing the top block lowers `upperLimit`, while one lower down gets a
// negative size and a list entry. Refusals arrive as captured messages. Tests must close the zones
// they open, since the fixture compares the global `expZoneCount` at the end.
Ptr P(LogicalAddress a) { return static_cast<Ptr>(a); }

// Reads the size word in the 4 bytes before a payload: positive for an allocated block, negative
// for a free one. It takes the payload address, not the header's.
SInt32 header(LogicalAddress block) {
  SInt32 v;
  std::memcpy(&v, P(block) - 4, 4);
  return v;
}

// The nonzero entries of a zone's free list, as header addresses.
std::vector<Ptr> listed(ExpZoneRec* z) {
  // Entries are 4-byte offsets from the zone record to a block's header, and 0 marks an emptied
  // entry. A fixed-size zone has a null `freeList`, so this is for variable-size zones.
  std::vector<Ptr> out;
  auto* e = reinterpret_cast<SInt32*>(inftext(z->freeList));
  for (SInt32 i = 0; i < inflength(z->freeList) / 4; i++)
    if (e[i]) out.push_back(reinterpret_cast<Ptr>(z) + e[i]);
  return out;
}

// Builds the expected alert text. `format` must have a single conversion that takes an unsigned
// long.
std::string addressText(const char* format, LogicalAddress where) {
  char buf[256];
  std::snprintf(buf, sizeof buf, format, static_cast<unsigned long>(reinterpret_cast<uintptr_t>(where)));
  return buf;
}

struct ZoneTest : ::testing::Test {
  MessageCapture messages;
  // Taken when the fixture is built, before the test body opens a zone.
  SInt16 zonesBefore = expZoneCount;
  void TearDown() override {
    memory_test::FailNthAllocation(0);
    EXPECT_EQ(expZoneCount, zonesBefore) << "a test left zones open";
  }
};

TEST_F(ZoneTest, RequestSizesAreRoundedToEightAndPayloadsAligned) {
  ExpZoneRec* z = NewExpZone(1000);
  struct Case {
    SInt32 request, payload;
  };
  // Requests go up to the next multiple of 8, and a request of 0 still gets a payload of 8. For
  // example, 9 becomes 16 and 93 becomes 96.
  const Case cases[] = {{0, 8}, {1, 8}, {7, 8}, {8, 8}, {9, 16}, {10, 16}, {93, 96}};
  for (const Case& c : cases) {
    LogicalAddress b = ExpZoneMalloc(z, c.request);
    ASSERT_NE(b, nullptr);
    // A payload starts 4 bytes past its header, and blocks are a multiple of 8 long (payload plus
    // 8), so once the first payload is aligned the following ones are too.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % 8, 0u) << c.request;
    EXPECT_EQ(CheckAllocInExpZone(z, b, 1), c.payload) << c.request;
  }
  EXPECT_EQ(messages.count(), 0u);
  CloseExpZone(z);
}

TEST_F(ZoneTest, FirstBlockOfAFreshZoneIsAPointerBump) {
  ExpZoneRec* z = NewExpZone(100);
  ASSERT_NE(z, nullptr);
  EXPECT_EQ(z->size, 100);
  EXPECT_EQ(z->upperLimit, z->start);
  // The first payload starts just past its 4-byte header.
  EXPECT_EQ(P(ExpZoneMalloc(z, 10)), z->start + 4);
  EXPECT_EQ(z->upperLimit, z->start + 24);  // 16 payload + header + trailer
  // The second header is at offset 24, so its payload is at 28.
  EXPECT_EQ(P(ExpZoneMalloc(z, 10)), z->start + 28);
  CloseExpZone(z);
}

TEST_F(ZoneTest, RequestLargerThanTheZoneGetsAZoneOfItsOwn) {
  ExpZoneRec* z = NewExpZone(100);
  LogicalAddress small = ExpZoneMalloc(z, 10);
  SInt16 zones = expZoneCount;
  LogicalAddress big = ExpZoneMalloc(z, 93);  // 96 + 8 = 104 > 100
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(expZoneCount, zones + 1);
  ASSERT_NE(z->next, nullptr);
  EXPECT_EQ(z->next->size, 104);
  EXPECT_EQ(P(big), z->next->start + 4);
  EXPECT_EQ(z->next->upperLimit, z->next->start + 104);
  // `small` is at start + 4, so + 20 passes its 16-byte payload and 4-byte trailer and gives start
  // + 24, the limit from before the large request.
  EXPECT_EQ(z->upperLimit, P(small) + 20) << "the first zone is untouched";
  // The check is given the first zone and still finds the block in the chained one.
  EXPECT_EQ(CheckAllocInExpZone(z, big, 1), 96);
  CloseExpZone(z);
}

TEST_F(ZoneTest, FullZoneChainsAZoneOfTheSameSizeAndKind) {
  // Each 16-byte request takes 24 bytes, so two fit in 64 and the third does not.
  ExpZoneRec* z = CreateExpZone(64, 0, 0);
  LogicalAddress a = ExpZoneMalloc(z, 16);
  LogicalAddress b = ExpZoneMalloc(z, 16);
  EXPECT_EQ(z->next, nullptr);
  LogicalAddress c = ExpZoneMalloc(z, 16);  // 48 used, 16 left: too little
  ASSERT_NE(z->next, nullptr);
  EXPECT_EQ(z->next->size, 64);
  EXPECT_EQ(z->next->combineFreeBlocks, 0);
  EXPECT_EQ(z->next->fixedSize, 0);
  EXPECT_EQ(P(c), z->next->start + 4);
  for (LogicalAddress p : {a, b, c}) EXPECT_EQ(CheckAllocInExpZone(z, p, 1), 16);
  CloseExpZone(z);
}

// A zone with one listed free block of `freePayload` bytes, kept from the
// top by a block after it.
struct ListedFree {
  ExpZoneRec* z;
  LogicalAddress freed;
};
ListedFree zoneWithListedFree(SInt32 freePayload, short combine) {
  ExpZoneRec* z = CreateExpZone(1000, combine, 0);
  LogicalAddress freed = ExpZoneMalloc(z, freePayload);
  // Without this block the freed one would be on top, and freeing it would lower the limit and
  // leave the list empty.
  ExpZoneMalloc(z, 8);
  ExpZoneFree(z, freed);
  return {z, freed};
}

TEST_F(ZoneTest, ListedFreeBlockIsSplitOnlyWhenTheRestIsUseful) {
  struct Case {
    SInt32 freePayload, request, payload, rest;  // rest 0: taken whole
  };
  // A block is split when its payload is above the rounded request + 12; the rest then loses 8
  // bytes to a new trailer and header. For 32 and 16: 32 > 28, so 32 - 16 - 8 = 8 is left. For 32
  // and 24: 32 is not above 36, so the caller gets all 32.
  const Case cases[] = {
      {24, 16, 24, 0},   // 24 is not above 16 + 12
      {24, 12, 24, 0},   // 12 rounds to 16
      {24, 8, 8, 8},     // split: 8 and a free 8
      {32, 16, 16, 8},
      {32, 24, 32, 0},
      {64, 8, 8, 48},
  };
  for (short combine : {0, 1}) {
    for (const Case& c : cases) {
      ListedFree f = zoneWithListedFree(c.freePayload, combine);
      ASSERT_EQ(listed(f.z).size(), 1u);
      Ptr limit = f.z->upperLimit;
      LogicalAddress got = ExpZoneMalloc(f.z, c.request);
      EXPECT_EQ(got, f.freed) << c.freePayload << "/" << c.request;
      EXPECT_EQ(header(got), c.payload);
      EXPECT_EQ(f.z->upperLimit, limit) << "served from the list, not the top";
      std::vector<Ptr> left = listed(f.z);
      if (c.rest == 0) {
        EXPECT_TRUE(left.empty());
        // The entry of a block taken whole is set to 0 and counted here; it is not removed from
        // the list.
        EXPECT_EQ(f.z->freeFreeItems, 1);
      } else {
        ASSERT_EQ(left.size(), 1u);
        // The rest's header follows the payload and trailer of the block handed out.
        EXPECT_EQ(left[0], P(got) + c.payload + 4) << "the rest takes over the entry";
        EXPECT_EQ(header(left[0] + 4), -c.rest);
        // The rest is a full free block: a request of exactly its size gets it.
        EXPECT_EQ(P(ExpZoneMalloc(f.z, c.rest)), left[0] + 4);
      }
      CloseExpZone(f.z);
    }
  }
  EXPECT_EQ(messages.count(), 0u);
}

TEST_F(ZoneTest, BestFitPrefersAnExactFitThenTheSmallestEarliestLarger) {
  struct Case {
    std::vector<SInt32> freePayloads;  // in list order
    SInt32 request;
    size_t chosen;  // index into freePayloads
  };
  // In order: an exact 24 beats the earlier 40; of two equal 32s the first wins; of two exact 16s
  // the first wins; 40 is the smallest that holds 24. A chosen block that is split still starts at
  // its old address, so comparing addresses works for these too.
  const Case cases[] = {
      {{40, 24, 32}, 24, 1},
      {{40, 32, 32}, 16, 1},
      {{16, 48, 16}, 16, 0},
      {{48, 40, 56}, 24, 1},
  };
  for (const Case& c : cases) {
    ExpZoneRec* z = CreateExpZone(2000, 0, 0);
    std::vector<LogicalAddress> blocks;
    for (SInt32 s : c.freePayloads) {
      blocks.push_back(ExpZoneMalloc(z, s));
      ExpZoneMalloc(z, 8);  // keeps the free blocks apart
    }
    // Freed in order of allocation, which makes list order match the order of `freePayloads`.
    for (LogicalAddress b : blocks) ExpZoneFree(z, b);
    EXPECT_EQ(ExpZoneMalloc(z, c.request), blocks[c.chosen]) << c.request;
    CloseExpZone(z);
  }
}

TEST_F(ZoneTest, FreeingTheTopBlockLowersTheLimitAndASecondFreeIsNotInTheZone) {
  ExpZoneRec* z = NewExpZone(1000);
  LogicalAddress first = ExpZoneMalloc(z, 16);
  LogicalAddress top = ExpZoneMalloc(z, 16);
  ExpZoneFree(z, top);
  // The limit drops to the header of the freed block, so that space is simply unused again.
  EXPECT_EQ(z->upperLimit, P(top) - 4);
  EXPECT_TRUE(listed(z).empty());
  EXPECT_EQ(messages.count(), 0u);

  // The address now lies above the limit, so the alert is the one for an address outside the zone,
  // not the bad-pointer one that a lower block gets.
  ExpZoneFree(z, top);
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().header, "Memory Error");
  EXPECT_EQ(messages.last().text,
            addressText(GlobalString(sc_CANT_FREE_NOT_IN_ZONE), top));
  EXPECT_EQ(CheckAllocInExpZone(z, first, 1), 16) << "nothing else changed";
  CloseExpZone(z);
}

TEST_F(ZoneTest, DoubleFreeOfAMiddleBlockIsReported) {
  for (short combine : {0, 1}) {
    ExpZoneRec* z = CreateExpZone(1000, combine, 0);
    ExpZoneMalloc(z, 16);
    // The allocated blocks on both sides keep it off the top and leave it no free neighbour to
    // merge with, so both kinds of zone must behave alike.
    LogicalAddress middle = ExpZoneMalloc(z, 16);
    ExpZoneMalloc(z, 16);
    EXPECT_EQ(ExpZoneFree(z, middle), 1);
    // The address is still below the limit, but its block is already free, so the call answers 0
    // and adds no second entry.
    EXPECT_EQ(ExpZoneFree(z, middle), 0);
    ASSERT_EQ(messages.count(), 1u);
    EXPECT_EQ(messages.last().text,
              addressText(GlobalString(sc_CANT_FREE_BAD_PTR), middle));
    EXPECT_EQ(listed(z).size(), 1u) << "listed once only";
    messages.clear();
    CloseExpZone(z);
  }
}

TEST_F(ZoneTest, MergingNeighboursLeavesOneFreeBlockWithOneEntry) {
  // The orders cover joining the block before, joining the block after, and, in {0, 2, 1}, closing
  // the gap between two listed blocks, where two entries must become one.
  const std::vector<std::vector<int>> orders = {{0, 1, 2}, {2, 1, 0}, {1, 0, 2}, {0, 2, 1}};
  for (const auto& order : orders) {
    ExpZoneRec* z = NewExpZone(1000);
    LogicalAddress b[3];
    for (auto& p : b) p = ExpZoneMalloc(z, 16);
    // Keeps the three blocks off the top, so that they are listed and merged instead of lowering
    // the limit.
    LogicalAddress keeper = ExpZoneMalloc(z, 16);
    for (int i : order) ExpZoneFree(z, b[i]);
    std::vector<Ptr> left = listed(z);
    ASSERT_EQ(left.size(), 1u) << order[0] << order[1] << order[2];
    EXPECT_EQ(left[0], P(b[0]) - 4);
    // The two inner trailer and header pairs become payload: 48 + 16 = 64, negative because the
    // block is free.
    EXPECT_EQ(header(b[0]), -(3 * 16 + 2 * 8));
    // A stale address inside the merged block is no block any more.
    EXPECT_EQ(ExpZoneFree(z, b[1]), 0);
    EXPECT_EQ(messages.count(), 1u);
    messages.clear();
    EXPECT_EQ(ExpZoneMalloc(z, 64), b[0]) << "the merged block fits exactly";
    EXPECT_EQ(CheckAllocInExpZone(z, keeper, 1), 16);
    CloseExpZone(z);
  }
}

TEST_F(ZoneTest, NonMergingZoneListsEachFreedBlock) {
  ExpZoneRec* z = CreateExpZone(1000, 0, 0);
  LogicalAddress b[3];
  for (auto& p : b) p = ExpZoneMalloc(z, 16);
  ExpZoneMalloc(z, 16);
  for (LogicalAddress p : b) ExpZoneFree(z, p);
  EXPECT_EQ(listed(z).size(), 3u);
  CloseExpZone(z);
}

TEST_F(ZoneTest, FixedSizeZoneServesOneSizeOnly) {
  // Merging is asked for with the 1, but a fixed size overrides it, as the checks below show. Such
  // a zone has no free list either.
  ExpZoneRec* z = CreateExpZone(400, 1, 26);
  ASSERT_NE(z, nullptr);
  EXPECT_EQ(z->fixedSize, 32);  // 26 rounded to the host's 8
  EXPECT_EQ(z->combineFreeBlocks, 0);
  EXPECT_EQ(z->freeList, nullptr);

  // 24 is already a multiple of 8 and differs from 32, so it is refused; 25 and 26 below round up
  // to 32 and are served.
  EXPECT_EQ(ExpZoneMalloc(z, 24), nullptr);
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().header, "Memory Error");
  EXPECT_EQ(messages.last().text, "Attempt to allocate block of wrong size in fixed-size zone: 24.");

  LogicalAddress a = ExpZoneMalloc(z, 25);
  LogicalAddress b = ExpZoneMalloc(z, 32);
  LogicalAddress c = ExpZoneMalloc(z, 26);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(P(b) - P(a), 40);
  // `lowerLimit` is where the search for a free slot starts. With no free slot below the top it
  // equals `upperLimit`.
  EXPECT_EQ(z->lowerLimit, z->upperLimit);
  ExpZoneFree(z, b);
  EXPECT_EQ(z->lowerLimit, P(b) - 4);
  EXPECT_EQ(ExpZoneMalloc(z, 32), b) << "the freed slot is found from the lower limit";
  // After b's slot is taken the limit moves on one slot, to c's header, although c is allocated.
  // It is a starting point for the search, not a sign of a free slot.
  EXPECT_EQ(z->lowerLimit, P(c) - 4);
  // A fixed-size zone never merges, even when asked to.
  ZoneCombineFreeBlocks(z, 1);
  ExpZoneFree(z, a);
  ExpZoneFree(z, b);
  // The two free neighbours keep a size of 32 each; merged they would be one block of 72.
  EXPECT_EQ(header(a), -32);
  EXPECT_EQ(header(b), -32);
  EXPECT_EQ(messages.count(), 1u);
  CloseExpZone(z);
}

TEST_F(ZoneTest, ChainedZoneIsClosedWhenItsOnlyBlockIsFreed) {
  // 48 bytes hold exactly two blocks of 16 + 8.
  ExpZoneRec* z = CreateExpZone(48, 0, 0);
  LogicalAddress a = ExpZoneMalloc(z, 16);
  LogicalAddress b = ExpZoneMalloc(z, 16);
  LogicalAddress c = ExpZoneMalloc(z, 16);  // chains a second zone
  ASSERT_NE(z->next, nullptr);
  SInt16 zones = expZoneCount;
  ExpZoneFree(z, c);
  EXPECT_EQ(z->next, nullptr);
  EXPECT_EQ(expZoneCount, zones - 1);
  // The first zone of a chain stays open when it empties.
  ExpZoneFree(z, b);
  ExpZoneFree(z, a);
  EXPECT_EQ(z->upperLimit, z->start);
  EXPECT_EQ(expZoneCount, zones - 1);
  EXPECT_EQ(messages.count(), 0u);
  CloseExpZone(z);
}

TEST_F(ZoneTest, GoodBlockOfAChainedZoneIsFreedAfterTheFirstZoneEmptied) {
  ExpZoneRec* z = CreateExpZone(48, 0, 0);
  LogicalAddress a = ExpZoneMalloc(z, 16);
  LogicalAddress b = ExpZoneMalloc(z, 16);
  LogicalAddress c = ExpZoneMalloc(z, 16);
  // Empties the first zone while c keeps the second one alive, so the free of c has to look past a
  // zone with nothing in it.
  ExpZoneFree(z, b);
  ExpZoneFree(z, a);
  ASSERT_EQ(z->upperLimit, z->start);
  EXPECT_EQ(ExpZoneFree(z, c), 1);
  EXPECT_EQ(messages.count(), 0u) << "no alert for a good block";
  EXPECT_EQ(z->next, nullptr);

  // An address that is no block of an empty chain meets the alert.
  EXPECT_EQ(ExpZoneFree(z, c), 0);
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().header, "EXp Zone Error");
  EXPECT_EQ(messages.last().text, "zero zone size");
  CloseExpZone(z);
}

TEST_F(ZoneTest, AddressesThatAreNoBlockAreRefused) {
  ExpZoneRec* z = CreateExpZone(1000, 0, 0);
  LogicalAddress a = ExpZoneMalloc(z, 32);
  LogicalAddress b = ExpZoneMalloc(z, 16);
  int outside = 0;
  // The call must refuse each address without touching the zone. `z->upperLimit + 4` is where the
  // next payload would start, and `z->start` is a's header, not its payload.
  const LogicalAddress bad[] = {
      P(a) + 1, P(a) + 2, P(a) + 4,  // off the block grid
      P(a) + 8,                      // on the grid but inside a payload
      z->upperLimit,                 // the limit itself
      z->upperLimit + 4,
      z->start,
      &outside,
  };
  for (LogicalAddress where : bad) {
    messages.clear();
    EXPECT_EQ(ExpZoneFree(z, where), 0);
    EXPECT_EQ(messages.count(), 1u);
    EXPECT_EQ(CheckAllocInExpZone(z, where, 0), 0);
  }
  EXPECT_EQ(CheckAllocInExpZone(z, a, 1), 32);
  EXPECT_EQ(CheckAllocInExpZone(z, b, 1), 16);
  EXPECT_TRUE(listed(z).empty());

  // A fixed-size zone's grid is its block size.
  ExpZoneRec* f = CreateExpZone(400, 0, 16);
  LogicalAddress f1 = ExpZoneMalloc(f, 16);
  ExpZoneMalloc(f, 16);
  messages.clear();
  // Blocks here are 16 + 8 = 24 bytes apart, so an offset of 8 is aligned but is no block's
  // address.
  EXPECT_EQ(ExpZoneFree(f, P(f1) + 8), 0);
  EXPECT_EQ(messages.count(), 1u);
  EXPECT_EQ(CheckAllocInExpZone(f, f1, 1), 16);
  CloseExpZone(f);
  CloseExpZone(z);
}

// Payloads that look like tags everywhere leave the grid as the only
// thing that tells a block's address from one inside a payload.
TEST_F(ZoneTest, FixedSizeZoneKnowsABlockOnlyOnItsGrid) {
  // 32760 is the largest multiple of 8 that a 16-bit signed size can hold.
  const SInt16 sizes[] = {8, 16, 24, 40, 56, 120, 1000, 32760};
  for (SInt16 fixed : sizes) {
    SCOPED_TRACE(fixed);
    constexpr int kBlocks = 5;
    // 32 bits are needed: 32760 + 8 = 32768 no longer fits in 16 signed bits.
    const SInt32 step = fixed + kZoneBlockOverhead;
    ExpZoneRec* f = CreateExpZone(step * kBlocks, 0, fixed);
    ASSERT_NE(f, nullptr);
    for (int i = 0; i < kBlocks; i++) {
      auto* words = static_cast<SInt32*>(ExpZoneMalloc(f, fixed));
      ASSERT_NE(words, nullptr);
      // Each payload word gets the value that an allocated block's size word would have.
      for (SInt32 w = 0; w < fixed / 4; w++) words[w] = fixed;
    }
    int found = 0;
    // Probes each 4-byte position and runs 8 bytes past the limit, to cover the place where a
    // sixth payload would start.
    for (Ptr p = f->start; p < f->upperLimit + 8; p += 4) {
      // Payloads lie 4 bytes past a multiple of `step`: for size 8 the step is 16 and the offsets
      // are 4, 20, 36, 52 and 68.
      bool onGrid = (p - f->start) % step == 4 && p < f->upperLimit;
      SInt32 got = CheckAllocInExpZone(f, p, 0);
      ASSERT_EQ(got, onGrid ? fixed : 0) << "offset " << (p - f->start);
      found += got != 0;
    }
    EXPECT_EQ(found, kBlocks);
    // 4 bytes into the second block's payload, so it is refused with one message; the next line
    // frees that same block by its real address.
    EXPECT_EQ(ExpZoneFree(f, f->start + step + 8), 0);
    EXPECT_EQ(ExpZoneFree(f, f->start + step + 4), 1);
    CloseExpZone(f);
  }
  // Messages are not cleared between sizes, so the one refused free per size adds up to the number
  // of sizes.
  EXPECT_EQ(messages.count(), std::size(sizes));
}

TEST_F(ZoneTest, CheckAllocReportsOnlyWhenAsked) {
  ExpZoneRec* z = NewExpZone(1000);
  LogicalAddress a = ExpZoneMalloc(z, 16);
  ExpZoneMalloc(z, 16);
  ExpZoneFree(z, a);
  // A freed block inside the zone answers 0 without a message even when reporting is asked for.
  EXPECT_EQ(CheckAllocInExpZone(z, a, 1), 0) << "a free block";
  EXPECT_EQ(messages.count(), 0u);
  int outside = 0;
  EXPECT_EQ(CheckAllocInExpZone(z, &outside, 0), 0);
  EXPECT_EQ(messages.count(), 0u);
  // This call takes no flag and reports an outside address.
  EXPECT_EQ(AllocInExpZone(z, &outside), 0);
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().text,
            addressText(GlobalString(sc_CANT_CHECK_NOT_IN_ZONE), &outside));
  CloseExpZone(z);
}

TEST_F(ZoneTest, EmptyingFreesEveryBlockAndClosesTheChain) {
  ExpZoneRec* z = CreateExpZone(64, 1, 0);
  SInt16 zones = expZoneCount;
  std::vector<LogicalAddress> blocks;
  // Two blocks fit in 64 bytes, so seven blocks spread over four zones.
  for (int i = 0; i < 7; i++) blocks.push_back(ExpZoneMalloc(z, 16));
  ExpZoneFree(z, blocks[0]);
  // Adds a zone of a different size, 200 + 8 bytes, to the chain that has to be closed.
  ExpZoneMalloc(z, 200);
  EXPECT_GT(expZoneCount, zones);
  // Empties the first zone and closes the chained ones. The zone record stays valid, and addresses
  // of its old blocks must not be used afterwards.
  InitExpZone(z);
  EXPECT_EQ(expZoneCount, zones);
  EXPECT_EQ(z->next, nullptr);
  EXPECT_EQ(z->upperLimit, z->start);
  EXPECT_EQ(z->freeFreeItems, 0);
  EXPECT_TRUE(listed(z).empty());
  EXPECT_EQ(P(ExpZoneMalloc(z, 16)), z->start + 4);

  ExpZoneRec* f = CreateExpZone(64, 0, 8);
  ExpZoneMalloc(f, 8);
  ExpZoneMalloc(f, 8);
  InitExpZone(f);
  EXPECT_EQ(f->lowerLimit, f->start);
  EXPECT_EQ(f->upperLimit, f->start);
  CloseExpZone(f);
  CloseExpZone(z);
}

TEST_F(ZoneTest, ClosingTheCurrentZoneLeavesNoCurrentZone) {
  // The current zone is global, so the old one is kept here and put back at the end.
  ExpZoneRec* before = SetCurExpZone(nullptr);
  ExpZoneRec* z = CreateExpZone(48, 0, 0);
  EXPECT_EQ(SetCurExpZone(z), nullptr);
  LogicalAddress a = ExpMalloc(16);
  ExpMalloc(16);
  ExpMalloc(16);  // chained
  EXPECT_EQ(AllocInExp(a), 16);
  SInt16 zones = expZoneCount;
  // Null stands for the current zone. Its chained zone closes with it, hence two fewer, and
  // `curExpZone` must not keep pointing at the closed zone.
  CloseExpZone(nullptr);
  EXPECT_EQ(expZoneCount, zones - 2);
  EXPECT_EQ(curExpZone, nullptr);
  SetCurExpZone(before);
}

TEST_F(ZoneTest, ReallocCopiesTheSmallerSizeAndFreesTheOld) {
  ExpZoneRec* z = NewExpZone(1000);
  ExpZoneRec* before = SetCurExpZone(z);
  auto* a = static_cast<char*>(ExpMalloc(16));
  std::memcpy(a, "0123456789abcdef", 16);
  // Keeps `a` off the top, so that it stays below the limit as a free block once the reallocation
  // releases it.
  ExpMalloc(8);
  auto* grown = static_cast<char*>(ExpRealloc(a, 40));
  ASSERT_NE(grown, nullptr);
  // Growing from 16 to 40 copies the old 16 bytes; what follows them is not checked.
  EXPECT_EQ(std::memcmp(grown, "0123456789abcdef", 16), 0);
  EXPECT_EQ(CheckAllocInExpZone(z, a, 0), 0) << "the old block is free";
  // Shrinking copies 4 bytes, the new request, not the old 40. The zone argument is null while `z`
  // is the current zone.
  auto* shrunk = static_cast<char*>(ExpZoneRealloc(nullptr, grown, 4));
  EXPECT_EQ(std::memcmp(shrunk, "0123", 4), 0);
  EXPECT_EQ(messages.count(), 0u);
  SetCurExpZone(before);
  CloseExpZone(z);
}

TEST_F(ZoneTest, FreeListIsCompactedOnceMoreThanTwentyEntriesAreEmpty) {
  ExpZoneRec* z = CreateExpZone(4000, 0, 0);
  std::vector<LogicalAddress> blocks;
  for (int i = 0; i < 23; i++) {
    blocks.push_back(ExpZoneMalloc(z, 16));
    ExpZoneMalloc(z, 8);
  }
  for (LogicalAddress b : blocks) ExpZoneFree(z, b);
  // Each request fits exactly and empties the first entry still in use, so the blocks come back in
  // order and `blocks[22]` stays listed.
  for (int i = 0; i < 22; i++) EXPECT_EQ(ExpZoneMalloc(z, 16), blocks[i]);
  EXPECT_EQ(z->freeFreeItems, 22);
  // Allocating does not shorten the list: 22 empty entries and one in use still take 92 bytes.
  EXPECT_EQ(inflength(z->freeList), 23 * 4);
  // With 22 empty entries, above the 20 allowed, this free also compacts the list, leaving one
  // kept entry and the new one.
  ExpZoneFree(z, blocks[5]);
  EXPECT_EQ(z->freeFreeItems, 0);
  std::vector<Ptr> left = listed(z);
  ASSERT_EQ(left.size(), 2u);
  EXPECT_EQ(inflength(z->freeList), 2 * 4);
  EXPECT_EQ(left[0], P(blocks[22]) - 4) << "kept entries keep their order";
  EXPECT_EQ(left[1], P(blocks[5]) - 4);
  CloseExpZone(z);
}

TEST_F(ZoneTest, WalkVisitsEveryBlockAndClosesEmptyChainedZones) {
  ExpZoneRec* z = CreateExpZone(48, 0, 0);
  LogicalAddress a1 = ExpZoneMalloc(z, 16), a2 = ExpZoneMalloc(z, 16);
  LogicalAddress b1 = ExpZoneMalloc(z, 16), b2 = ExpZoneMalloc(z, 16);
  LogicalAddress c1 = ExpZoneMalloc(z, 8);
  ExpZoneRec* second = z->next;
  ASSERT_NE(second, nullptr);
  ExpZoneRec* third = second->next;
  ASSERT_NE(third, nullptr);
  // Freed from the bottom up: b1 is listed and b2 then lowers the limit just to its own header, so
  // the zone stays open although nothing in it is allocated.
  ExpZoneFree(z, b1);
  ExpZoneFree(z, b2);  // the second zone now holds no allocated block
  ASSERT_EQ(z->next, second);
  SInt16 zones = expZoneCount;

  std::vector<LogicalAddress> seen;
  std::vector<SInt32> sizes;
  ExpZoneRec* at = z;
  SInt32 size = -1;
  // The walk moves `at` along the chain as it goes, and the next call needs both `at` and the
  // block last returned.
  for (LogicalAddress p = GetNextZoneItem(&at, nullptr, &size); p; p = GetNextZoneItem(&at, p, &size)) {
    seen.push_back(p);
    sizes.push_back(size);
  }
  EXPECT_EQ(seen, (std::vector<LogicalAddress>{a1, a2, c1}));
  EXPECT_EQ(sizes, (std::vector<SInt32>{16, 16, 8}));
  EXPECT_EQ(at, nullptr);
  EXPECT_EQ(size, 0);
  // The walk closed the second zone and relinked the chain around it. `second` is dangling from
  // here on, which is why `third` was saved beforehand.
  EXPECT_EQ(z->next, third);
  EXPECT_EQ(expZoneCount, zones - 1);
  CloseExpZone(z);
}

TEST_F(ZoneTest, ListingNamesEachAllocatedBlockThenTheCount) {
  ExpZoneRec* z = NewExpZone(1000);
  LogicalAddress a = ExpZoneMalloc(z, 16);
  LogicalAddress gone = ExpZoneMalloc(z, 8);
  LogicalAddress b = ExpZoneMalloc(z, 24);
  ExpZoneFree(z, gone);
  infstr inf = newinfstr(10);
  // The freed block in the middle gets no line and is not counted.
  DumpDebuggingInfoForZone(z, inf, 0, 0);
  char expected[200];
  std::snprintf(expected, sizeof expected, "%lx: 16 [0]\r%lx: 24 [0]\r Count: 2\r",
                static_cast<unsigned long>(reinterpret_cast<uintptr_t>(a)),
                static_cast<unsigned long>(reinterpret_cast<uintptr_t>(b)));
  EXPECT_STREQ(inftext(inf), expected);
  zeroinf(inf);
  // With 5 as the third argument neither block is listed, yet the count still covers both.
  DumpDebuggingInfoForZone(z, inf, 5, 0);
  EXPECT_STREQ(inftext(inf), " Count: 2\r");
  tossinfstr(inf);
  CloseExpZone(z);
}

TEST_F(ZoneTest, ZoneMemoryFailuresAreReportedAndGiveNull) {
  SInt16 zones = expZoneCount;
  // The first allocation is the zone's own block.
  memory_test::FailNthAllocation(1);
  EXPECT_EQ(NewExpZone(1000), nullptr);
  EXPECT_EQ(expZoneCount, zones);
  ASSERT_FALSE(messages.all().empty());
  EXPECT_EQ(messages.last().text, "Out of memory.");

  // Any later allocation of a variable-size zone (its free list among
  // them) refused: the zone's block is given back.
  // The cancel stack's own list is made once, on its first use.
  PushCancelProc(nullptr, nullptr);
  PopCancelProc();
  int refused = 0;
  for (int n = 2; n <= 4; n++) {
    messages.clear();
    long live = memory_test::LiveBlocks();
    memory_test::FailNthAllocation(n);
    ExpZoneRec* made = NewExpZone(1000);
    // Disarmed at once: if creation needs fewer than n allocations, the fault would otherwise
    // still be waiting when the zone is closed.
    memory_test::FailNthAllocation(0);
    if (made) {
      CloseExpZone(made);
      continue;
    }
    refused++;
    EXPECT_EQ(expZoneCount, zones) << n;
    EXPECT_EQ(memory_test::LiveBlocks(), live) << "the zone's block is given back, " << n;
    EXPECT_FALSE(messages.all().empty()) << n;
  }
  // At least one n must have hit an allocation, or the loop would have shown nothing.
  EXPECT_GT(refused, 0);

  // A full zone whose chained zone cannot be had answers null.
  ExpZoneRec* z = CreateExpZone(48, 0, 0);
  ExpZoneMalloc(z, 16);
  ExpZoneMalloc(z, 16);
  messages.clear();
  // The two blocks fill the 48 bytes, so the next request has to allocate a chained zone and meets
  // the fault.
  memory_test::FailNthAllocation(1);
  EXPECT_EQ(ExpZoneMalloc(z, 16), nullptr);
  EXPECT_EQ(z->next, nullptr);
  EXPECT_FALSE(messages.all().empty());
  CloseExpZone(z);
}

// A failure answered with Cancel leaves through the message: the zone's
// block, already had when its free list fails, must go with it.
TEST_F(ZoneTest, ZoneCreationCancelledAtAnyAllocationLeavesNothingBehind) {
  ShelterProc([](Ptr) -> SInt32 { return 1; }, nullptr);  // the shelter stack lives on
  // The first pass refuses the zone's block, the second the free list made after it.
  for (int failAt = 1; failAt <= 2; failAt++) {
    messages.clear();
    long live = memory_test::LiveBlocks();
    SInt16 zones = expZoneCount;
    ExpZoneRec* got = nullptr;
    EXPECT_FALSE(CompletesWithAllocationFailing(failAt, [&] { got = NewExpZone(1000); })) << failAt;
    // Control never returns to the assignment in the lambda, so the caller has no zone to close
    // and the clean-up must happen on the way out.
    EXPECT_EQ(got, nullptr) << failAt;
    ASSERT_GE(messages.count(), 1u) << failAt;
    EXPECT_EQ(messages.all()[0].defaultCode, MSG_CANCEL) << failAt;
    EXPECT_EQ(memory_test::LiveBlocks(), live) << "allocation " << failAt;
    EXPECT_EQ(expZoneCount, zones) << failAt;
  }
}

}  // namespace
