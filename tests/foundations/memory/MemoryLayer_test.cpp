// The memory layer: where blocks come from, how they go back, and how each
// failure is shown. Zone payloads are rounded to 8 bytes on this host.
#include "foundations/memory/MemoryLayer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "MessageCapture.h"
#include "foundations/memory/ExpZone.h"
#include "foundations/messages/ErrorRecovery.h"
#include "foundations/system/ExpRandom.h"
#include "platform/memory/Memory.h"

namespace {

// The zone outlives a single test, because InitGlobalPtrZone keeps an existing one. The flags and
// the armed fault are global too, so TearDown resets them or one test's settings would change how
// the next one's failures are shown.
struct MemoryLayerTest : ::testing::Test {
  MessageCapture messages;
  void SetUp() override {
    InitGlobalPtrZone();
    memoryShortageFlag = 0;
  }
  void TearDown() override {
    memory_test::ForgetSegmentsToUnload();
    memory_test::FailNthAllocation(0);
    allocationFailureOK = 0;
    MemFailCancelEnable = 0;
    memoryShortageFlag = 0;
  }
};

TEST_F(MemoryLayerTest, GlobalZoneAndGeneratorExistAfterStartUp) {
  ASSERT_NE(globalPtrZone, nullptr);
  EXPECT_EQ(globalPtrZone->size, 500000);
  EXPECT_EQ(globalPtrZone->fixedSize, 0);
  EXPECT_NE(globalPtrZone->combineFreeBlocks, 0);
  EXPECT_NE(globalRandom, nullptr);
  ExpZoneRec* zone = globalPtrZone;
  InitGlobalPtrZone();
  EXPECT_EQ(globalPtrZone, zone) << "a second call keeps the zone";
}

TEST_F(MemoryLayerTest, ZeroLengthBlockIsOneSharedAddress) {
  Ptr z = Malloc(0);
  ASSERT_NE(z, nullptr);
  EXPECT_EQ(Malloc(0), z);
  EXPECT_FALSE(ExpZoneContains(globalPtrZone, z));
  EXPECT_EQ(Free(z), noErr);
  EXPECT_EQ(Free(z), noErr);
  // The shared address has no block behind it, so growing it has to give a real block at another
  // address.
  Ptr grown = Realloc(z, 6);
  ASSERT_NE(grown, nullptr);
  EXPECT_NE(grown, z);
  EXPECT_EQ(Realloc(grown, 0), z) << "shrinking to nothing gives the shared address";
  EXPECT_EQ(CheckAllocInExpZone(globalPtrZone, grown, 0), 0) << "and frees the old block";
  EXPECT_EQ(messages.count(), 0u);
}

TEST_F(MemoryLayerTest, SmallBlocksComeFromTheZoneLargeOnesFromTheSystem) {
  struct Case {
    SInt32 size;
    bool inZone;
    SInt32 zonePayload;
  };
  const Case cases[] = {
      {3, true, 8},  // rounded to even, then to the zone's 8
      {1, true, 8},
      {100, true, 104},
      {249998, true, 250000},  // the largest request the zone takes
      {249999, false, 0},          // rounded to 250000 before the zone's limit
      {250000, false, 0},
      {600000, false, 0},
  };
  // The border lies at half of the zone's 500000 bytes: 249998 is even and stays below 250000,
  // while 249999 becomes 250000 and goes to the system.
  for (const Case& c : cases) {
    Ptr p = Malloc(c.size);
    ASSERT_NE(p, nullptr) << c.size;
    EXPECT_EQ(ExpZoneContains(globalPtrZone, p), c.inZone) << c.size;
    // The two kinds of block are measured differently: the zone answers for its own payload, and
    // GetPtrSize for a system block, which is rounded to even only.
    if (c.inZone)
      EXPECT_EQ(CheckAllocInExpZone(globalPtrZone, p, 0), c.zonePayload);
    else
      EXPECT_EQ(GetPtrSize(p), (c.size + 1) & ~1);
    std::memset(p, 0x5a, static_cast<size_t>(c.size));
    EXPECT_EQ(Free(p), noErr);
  }
  EXPECT_EQ(messages.count(), 0u);
}

TEST_F(MemoryLayerTest, BlockFromBeforeTheZoneIsReleasedAsASystemBlock) {
  ExpZoneRec* zone = globalPtrZone;
  // With no zone set, Malloc takes even 10 bytes from the system, as it would before start-up.
  globalPtrZone = nullptr;
  long live = memory_test::LiveBlocks();
  Ptr early = Malloc(10);
  // The zone is back before the Free, which therefore has to tell from the address, and not from
  // the zone's presence, where the block came from.
  globalPtrZone = zone;
  ASSERT_NE(early, nullptr);
  EXPECT_EQ(memory_test::LiveBlocks(), live + 1);
  EXPECT_FALSE(ExpZoneContains(globalPtrZone, early));
  EXPECT_EQ(Free(early), noErr);
  EXPECT_EQ(memory_test::LiveBlocks(), live);
  EXPECT_EQ(messages.count(), 0u);
}

TEST_F(MemoryLayerTest, FreeOfNullIsShownAndAnswersZero) {
  // The message is the only sign of the mistake; the result is the same as for a good free.
  EXPECT_EQ(Free(nullptr), noErr);
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().header, "Memory Error");
  EXPECT_EQ(messages.last().icon, 11);
  EXPECT_EQ(messages.last().text, "Attempt to free NULL pointer.");
  EXPECT_EQ(messages.last().defaultCode, MSG_OK);
}

TEST_F(MemoryLayerTest, ZoneBlockFreedTwiceIsReportedByTheZone) {
  Ptr a = Malloc(16);
  Ptr b = Malloc(16);
  EXPECT_EQ(Free(a), noErr);
  long live = memory_test::LiveBlocks();
  // The address still lies inside the zone, so the zone gets it again and finds no allocated block
  // there. As with null, the result stays noErr.
  EXPECT_EQ(Free(a), noErr);
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().header, "Memory Error");
  EXPECT_EQ(memory_test::LiveBlocks(), live) << "never handed to the system";
  Free(b);
}

// ShelterProc takes a plain function and one Ptr, so the action travels as the address of a
// std::function. Returning 1 marks a completed run, as a cancelled shelter answers 0.
SInt32 runAction(Ptr data) {
  (*reinterpret_cast<std::function<void()>*>(data))();
  return 1;
}

// Runs `action` in a shelter with the shell's cancel procedure installed, so
// a message can offer Cancel; answers 0 when the action was cancelled.
SInt32 inShelter(std::function<void()> action) {
  void (*saved)() = DoCancelProc;
  DoCancelProc = DoCancelStack;
  SInt32 result = ShelterProc(runAction, reinterpret_cast<Ptr>(&action));
  // Reached after a cancel as well, because the unwinding stops at ShelterProc, which then returns
  // here normally.
  DoCancelProc = saved;
  return result;
}

struct FailureCase {
  short cancelEnabled;
  short icon;
  short defaultCode;
  SInt32 shelterResult;  // 0: the default Cancel unwound to the shelter
};
// With cancelling off, the message defaults to Exit and the action still runs to its end, giving
// 1. With it on, the default is Cancel and the rest of the action is skipped, giving 0.
const FailureCase kFailureCases[] = {
    {0, 10, MSG_EXIT, 1},
    {1, 0, MSG_CANCEL, 0},
};

TEST_F(MemoryLayerTest, FailedBlockIsReportedWithExitOrCancel) {
  for (const FailureCase& c : kFailureCases) {
    MemFailCancelEnable = c.cancelEnabled;
    struct Request {
      const char* caller;
      const char* text;
    };
    // Without a caller name the text speaks of a block; with one, the name takes its place and the
    // size moves into brackets.
    const Request requests[] = {
        {nullptr, "Not enough memory for a block of 300000 bytes."},
        {"the trial list", "Not enough memory for the trial list (300000 bytes)."},
    };
    for (const Request& r : requests) {
      messages.clear();
      // Cleared for each request, or the 1 left by the previous one would hide a failure that did
      // not set it.
      memoryShortageFlag = 0;
      Ptr got = reinterpret_cast<Ptr>(&messages);  // not yet answered
      SInt32 result = inShelter([&] {
        // 300000 bytes is beyond what the zone takes, so the request goes to the system and meets
        // the armed fault.
        memory_test::FailNthAllocation(1);
        got = MsgMalloc(r.caller, 300000);
        EXPECT_EQ(LMGetMemErr(), memFullErr) << "the code survives the message";
      });
      EXPECT_EQ(result, c.shelterResult);
      // After a cancel MsgMalloc never returns, so got still holds its starting address and the
      // error code check inside the action is not reached. Only a completed run can be checked for
      // null.
      if (result) {
        EXPECT_EQ(got, nullptr);
      }
      ASSERT_EQ(messages.count(), 1u);
      EXPECT_EQ(messages.last().header, "Memory Error");
      EXPECT_EQ(messages.last().icon, c.icon);
      EXPECT_EQ(messages.last().defaultCode, c.defaultCode);
      EXPECT_EQ(messages.last().text, r.text);
      EXPECT_EQ(memoryShortageFlag, 1);
    }
  }
}

TEST_F(MemoryLayerTest, FailedHandleIsReportedWithExitOrCancel) {
  for (const FailureCase& c : kFailureCases) {
    MemFailCancelEnable = c.cancelEnabled;
    messages.clear();
    memoryShortageFlag = 0;
    SInt32 result = inShelter([] {
      // A handle of only 100 bytes meets the fault, whereas a Malloc of that size would be served
      // from the zone.
      memory_test::FailNthAllocation(1);
      EXPECT_EQ(MallocHandle(100, 0), nullptr);
      EXPECT_EQ(LMGetMemErr(), memFullErr);
    });
    EXPECT_EQ(result, c.shelterResult);
    ASSERT_EQ(messages.count(), 1u);
    EXPECT_EQ(messages.last().header, "Memory Error");
    EXPECT_EQ(messages.last().icon, c.icon);
    EXPECT_EQ(messages.last().defaultCode, c.defaultCode);
    EXPECT_EQ(messages.last().text, "Error (-108) creating handle: 100");
    EXPECT_EQ(memoryShortageFlag, 1);
  }
}

TEST_F(MemoryLayerTest, AllowedFailuresAreSilent) {
  // With this set the caller has to check for null itself: there is no message and the shortage
  // flag stays 0, though the error code is still left behind.
  allocationFailureOK = 1;
  memory_test::FailNthAllocation(1);
  EXPECT_EQ(Malloc(300000), nullptr);
  memory_test::FailNthAllocation(1);
  EXPECT_EQ(MallocHandle(10, 0), nullptr);
  EXPECT_EQ(LMGetMemErr(), memFullErr);
  EXPECT_EQ(messages.count(), 0u);
  EXPECT_EQ(memoryShortageFlag, 0);
}

TEST_F(MemoryLayerTest, ReallocCopiesTheSmallerOfTheTwoSizes) {
  struct Case {
    SInt32 from, to;
  };
  // The pairs cover a move within the zone in both directions, from zone to system, from system to
  // zone, and between two system blocks, as the old size has to be found in each kind.
  const Case cases[] = {{10, 40}, {40, 10}, {10, 300000}, {300000, 10}, {260000, 270000}};
  for (const Case& c : cases) {
    Ptr p = Malloc(c.from);
    // As 7 is odd, the pattern repeats only after 256 bytes, so data shifted by a few bytes would
    // not match.
    for (SInt32 i = 0; i < c.from; i++) p[i] = static_cast<char>(i * 7);
    Ptr q = Realloc(p, c.to);
    ASSERT_NE(q, nullptr);
    SInt32 kept = c.from < c.to ? c.from : c.to;
    // One flag gathers the result, since a separate check for each byte would run up to 260000
    // times for the last pair.
    bool same = true;
    for (SInt32 i = 0; i < kept; i++) same = same && q[i] == static_cast<char>(i * 7);
    EXPECT_TRUE(same) << c.from << " -> " << c.to;
    Free(q);
  }
  EXPECT_EQ(messages.count(), 0u);
}

TEST_F(MemoryLayerTest, FailedReallocKeepsTheOldBlock) {
  Ptr p = Malloc(300000);
  std::memcpy(p, "keep", 5);
  memory_test::FailNthAllocation(1);
  // As with the standard realloc, a null result leaves the old block valid and still the caller's
  // to free, so the result must not overwrite the only pointer to it.
  EXPECT_EQ(Realloc(p, 400000), nullptr);
  EXPECT_EQ(messages.count(), 1u);
  EXPECT_STREQ(p, "keep");
  EXPECT_EQ(GetPtrSize(p), 300000);
  EXPECT_EQ(Free(p), noErr);
}

TEST_F(MemoryLayerTest, HandlesAreMadeResizedAndFreed) {
  Handle h = MallocHandle(8, 0);
  ASSERT_NE(h, nullptr);
  std::memcpy(*h, "abcdefg", 8);
  Handle r = ResizeHandle(h, 5000);
  EXPECT_EQ(r, h) << "a resize in place keeps the handle";
  EXPECT_EQ(GetHandleSize(r), 5000);
  EXPECT_STREQ(*r, "abcdefg");
  EXPECT_EQ(FreeHandle(r), noErr);
  EXPECT_EQ(messages.count(), 0u);
}

TEST_F(MemoryLayerTest, FreeingABadHandleIsReported) {
  // Unlike Free with a null pointer, the error is returned as well as shown: nilHandleErr is the
  // -109 in the text.
  EXPECT_EQ(FreeHandle(nullptr), nilHandleErr);
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().text, "Error freeing handle (-109).");
  EXPECT_EQ(messages.last().icon, 10);
  EXPECT_EQ(messages.last().defaultCode, MSG_EXIT);
}

TEST_F(MemoryLayerTest, FailedResizeMovesTheDataIntoANewHandle) {
  Handle h = MallocHandle(8, 0);
  std::memcpy(*h, "payload", 8);
  // The fault hits the resize in place. The allocation for the replacement handle comes after it
  // and succeeds.
  memory_test::FailNthAllocation(1);
  Handle r = ResizeHandle(h, 64);
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().header, "Memory Error");
  EXPECT_EQ(messages.last().text, "Error setting handle size (-108).");
  // From here on only r may be used and freed; a caller that ignored the result would go on with
  // the old handle.
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(GetHandleSize(r), 64);
  EXPECT_STREQ(*r, "payload");
  // The code is cleared once the data has moved, so apart from the message the caller sees an
  // ordinary success.
  EXPECT_EQ(LMGetMemErr(), noErr);
  FreeHandle(r);
}

TEST_F(MemoryLayerTest, ResizeWithNoMemoryAnywhereKeepsTheOldHandle) {
  Handle h = MallocHandle(8, 0);
  std::memcpy(*h, "payload", 8);
  // A fault fires for one allocation only, so the second failure has to be armed from within the
  // message that reports the first.
  memory_test::FailNthAllocation(1);
  // The resize's report arms the failure of the replacement handle.
  messages.setOnMessage([] { memory_test::FailNthAllocation(1); });
  EXPECT_EQ(ResizeHandle(h, 64), nullptr);
  // Removed before the handle is used again, so that no later message arms another fault.
  messages.setOnMessage(nullptr);
  // One message is for the failed resize and one for the failed replacement. The null result means
  // that h was not replaced and still belongs to the caller.
  EXPECT_EQ(messages.count(), 2u);
  EXPECT_EQ(LMGetMemErr(), memFullErr);
  EXPECT_EQ(GetHandleSize(h), 8);
  EXPECT_STREQ(*h, "payload");
  FreeHandle(h);
}

TEST_F(MemoryLayerTest, ResizeOfANullHandleGivesNull) {
  EXPECT_EQ(ResizeHandle(nullptr, 10), nullptr);
  // A single message shows that no replacement was tried: there is no old data to move.
  EXPECT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().text, "Error setting handle size (-109).");
}

TEST_F(MemoryLayerTest, SegmentsAreRecordedOnce) {
  // The records are global, so the test counts from what is already there and expects two more for
  // three calls.
  short before = SegmentsToUnloadCount();
  // Only two distinct addresses are needed, as the records are told apart by address.
  int procA = 0, procB = 0;
  SegmentToUnload(&procA);
  SegmentToUnload(&procA);
  SegmentToUnload(&procB);
  EXPECT_EQ(SegmentsToUnloadCount(), before + 2);
  // None of these three calls drops or adds a record.
  LoadCommonSegment();
  PurgeSegments();
  PurgeMemory();
  EXPECT_EQ(SegmentsToUnloadCount(), before + 2);
}

}  // namespace
