// Growable strings, in both storages: pointer blocks behind a master block
// and real handles (which move on every unlocked resize in test builds).
#include "foundations/memory/InfiniteString.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundations/memory/CancelledAllocation.h"
#include "foundations/memory/MemoryLayer.h"
#include "foundations/memory/MessageCapture.h"
#include "foundations/messages/ErrorRecovery.h"
#include "platform/memory/Memory.h"

namespace {

// Runs the growable-string calls once per storage kind, the test parameter choosing pointer blocks
// or a real handle, and checks text, length, capacity, flags and lock state after them. The
// message capture is a member, so its hook is in place before set-up and is removed after
// tear-down, and a refused allocation shows up as a recorded message. Tests toss the strings they
// make; tear-down disarms fault injection, puts the zone back and compares `infAllocCount` with
// the count taken at the start. Tests that inject faults call `useSystemBlocks` before making a
// string.
struct InfStrTest : ::testing::TestWithParam<SInt16> {
  MessageCapture messages;
  SInt16 countBefore = 0;
  ExpZoneRec* zone = nullptr;
  void SetUp() override {
    InitGlobalPtrZone();
    countBefore = infAllocCount;
  }
  // Pointer strings from the system rather than the zone, so that fault
  // injection reaches them.
  void useSystemBlocks() {
    // Keeps the zone for `TearDown` to put back. Call this before the first `make`, so that a
    // string is made and tossed under the same setting of `globalPtrZone`.
    zone = globalPtrZone;
    globalPtrZone = nullptr;
  }
  void TearDown() override {
    // Disarmed first, so that a fault the test armed but never reached cannot strike a later test.
    memory_test::FailNthAllocation(0);
    if (zone) globalPtrZone = zone;
    EXPECT_EQ(infAllocCount, countBefore) << "a test left strings alive";
  }
  infstr make(SInt16 room) { return newtypedinfstr(room, GetParam()); }
};

// The value goes straight to `newtypedinfstr` as the storage kind: 0 for pointer blocks, 1 for a
// handle.
INSTANTIATE_TEST_SUITE_P(Storage, InfStrTest, ::testing::Values(SInt16{0}, SInt16{1}),
                         [](const auto& info) { return info.param ? "Handle" : "Pointer"; });

TEST_P(InfStrTest, NewStringHasItsRoomAndIsEmpty) {
  struct Case {
    SInt16 initsize, room;
  };
  // Sizes below 2, negative ones included, are raised to a room of 2; larger ones are taken as
  // given.
  const Case cases[] = {{-5, 2}, {0, 2}, {1, 2}, {2, 2}, {40, 40}};
  for (const Case& c : cases) {
    infstr s = make(c.initsize);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ((*s)->capacity, c.room) << c.initsize;
    EXPECT_EQ(inflength(s), 0);
    EXPECT_STREQ(inftext(s), "");
    EXPECT_EQ((*s)->flags, GetParam() ? INF_IS_HANDLE : 0);
    EXPECT_EQ(infAllocCount, countBefore + 1);
    tossinfstr(s);
  }
  infstr p = newinfstr(0);
  EXPECT_EQ((*p)->flags & INF_IS_HANDLE, 0) << "newinfstr takes pointer storage";
  tossinfstr(p);
}

// Capacities after each call, from the growth table.
TEST_P(InfStrTest, GrowthFollowsTheTable) {
  infstr s = make(2);
  std::vector<SInt32> caps;
  // A character needs room for itself and a terminator, and growth doubles the capacity and adds
  // 2. At capacity 2, 'a' needs 2 and fits, 'b' needs 3 and gives 2 * 2 + 2 = 6, and 'c' needs 4.
  for (char c : std::string("abc")) {
    infaddchar(s, c);
    caps.push_back((*s)->capacity);
  }
  EXPECT_EQ(caps, (std::vector<SInt32>{2, 6, 6}));
  EXPECT_EQ(inflength(s), 3);
  EXPECT_STREQ(inftext(s), "abc");

  zeroinf(s);
  EXPECT_EQ((*s)->capacity, 6) << "emptying keeps the room";
  caps.clear();
  // Longs reserve no terminator, and growth is twice the capacity plus 4. The second long needs 8
  // where there are 6, giving 2 * 6 + 4 = 16; the fourth ends exactly at 16.
  for (SInt32 v : {11, 22, 33, 44}) {
    infaddlong(s, v);
    caps.push_back((*s)->capacity);
  }
  EXPECT_EQ(caps, (std::vector<SInt32>{6, 16, 16, 16}));
  EXPECT_EQ(inflength(s), 16);
  tossinfstr(s);

  infstr l = make(2);
  caps.clear();
  // From room 2 the first long gives 2 * 2 + 4 = 8, which holds two; the third needs 12 and gives
  // 2 * 8 + 4 = 20.
  for (SInt32 v : {1, 2, 3}) {
    infaddlong(l, v);
    caps.push_back((*l)->capacity);
  }
  EXPECT_EQ(caps, (std::vector<SInt32>{8, 8, 20}));
  EXPECT_EQ(inflength(l), 12);
  SInt32 back[3];
  std::memcpy(back, inftext(l), sizeof back);
  EXPECT_EQ(back[0], 1);
  EXPECT_EQ(back[2], 3);
  tossinfstr(l);

  infstr c = make(4);
  infstrcpy(c, "hello world");  // 11 bytes: room 12
  EXPECT_EQ((*c)->capacity, 12);
  infstrcpy(c, "hi");
  EXPECT_EQ((*c)->capacity, 12) << "a shorter copy keeps the room";
  infstrcat(c, "123456789");  // L 2 + n 9 + 1 = 12: fits exactly
  EXPECT_EQ((*c)->capacity, 12);
  // Appending a string grows to just what it needs, 11 + 2 + 1 = 14, without the doubling of the
  // single-value calls.
  infstrcat(c, "ab");  // needs 14
  EXPECT_EQ((*c)->capacity, 14);
  EXPECT_STREQ(inftext(c), "hi123456789ab");
  EXPECT_EQ(inflength(c), 13);
  infaddchar(c, 'x');  // 14 < 13 + 2: doubles from the capacity
  EXPECT_EQ((*c)->capacity, 30);
  EXPECT_STREQ(inftext(c), "hi123456789abx");
  tossinfstr(c);
}

TEST_P(InfStrTest, SixteenBitValuesGoToEvenPositions) {
  infstr s = make(2);
  infaddint(s, 0x1234);
  EXPECT_EQ(inflength(s), 2);
  // The second value needs 4 bytes where there are 2, so the capacity becomes 2 * 2 + 2 = 6.
  infaddint(s, -2);
  EXPECT_EQ(inflength(s), 4);
  EXPECT_EQ((*s)->capacity, 6);
  SInt16 v[2];
  std::memcpy(v, inftext(s), sizeof v);
  EXPECT_EQ(v[0], 0x1234);
  EXPECT_EQ(v[1], -2);
  tossinfstr(s);
}

TEST_P(InfStrTest, CopyRemoveAndExport) {
  infstr s = make(10);
  infstrcpy(s, "abcdef");
  // A count of 0 gives an empty, terminated text; it does not mean the whole source.
  infstrcpycnt(s, "xyz123", 0);
  EXPECT_EQ(inflength(s), 0);
  EXPECT_STREQ(inftext(s), "");
  infstrcpycnt(s, "xyz123", 4);
  EXPECT_STREQ(inftext(s), "xyz1");

  infstrcpy(s, "0123456789");
  // The arguments are a start and a count: three bytes from offset 2, "234", go.
  infrmveseg(s, 2, 3);
  EXPECT_STREQ(inftext(s), "0156789");
  EXPECT_EQ(inflength(s), 7);
  infrmveseg(s, 0, inflength(s));
  EXPECT_EQ(inflength(s), 0);
  EXPECT_STREQ(inftext(s), "");

  Ptr empty = infstr2str(s, Malloc);
  // An empty string exports as a block holding just the terminator, not as null.
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty[0], '\0');
  Free(empty);
  infstrcpy(s, "copied");
  Ptr copy = infstr2str(s, Malloc);
  EXPECT_STREQ(copy, "copied");
  Free(copy);
  tossinfstr(s);
}

TEST_P(InfStrTest, FullValueArrayCanBeExportedAndCut) {
  // Four longs into room 16 fill the area to its last byte.
  infstr s = make(16);
  for (SInt32 v : {1, 2, 3, 4}) infaddlong(s, v);
  // No byte is left for a terminator, so the export has to add its own behind the 16 bytes of
  // values.
  ASSERT_EQ(inflength(s), (*s)->capacity);
  Ptr copy = infstr2str(s, Malloc);
  SInt32 values[4];
  std::memcpy(values, copy, sizeof values);
  EXPECT_EQ(values[3], 4);
  EXPECT_EQ(copy[16], '\0');
  Free(copy);
  // Removing the first long moves the other 12 bytes to the front, so value 2 is now first.
  infrmveseg(s, 0, 4);
  EXPECT_EQ(inflength(s), 12);
  std::memcpy(values, inftext(s), 12);
  EXPECT_EQ(values[0], 2);
  EXPECT_EQ(values[2], 4);
  tossinfstr(s);
}

TEST_P(InfStrTest, AppendingItsOwnTextSurvivesTheMove) {
  infstr s = make(2);
  infstrcpy(s, "abc");
  // The source lies inside the string that grows: 3 + 3 + 1 = 7 exceeds the room of 4, so the text
  // can move while the argument still holds its old address.
  infstrcat(s, inftext(s));
  EXPECT_STREQ(inftext(s), "abcabc");
  // Here source and target overlap within one text: copying "abcabc" from offset 2 must give
  // "cabc".
  infstrcpy(s, inftext(s) + 2);
  EXPECT_STREQ(inftext(s), "cabc");
  tossinfstr(s);
}

TEST_P(InfStrTest, FailedGrowthKeepsTheOldContent) {
  useSystemBlocks();
  infstr s = make(4);
  infstrcpy(s, "abc");
  memory_test::FailNthAllocation(1);
  // The append needs 3 + 9 + 1 = 13 bytes against a capacity of 4, so it must allocate and meets
  // the fault.
  EXPECT_EQ(infstrcat(s, "defghijkl"), 0);
  EXPECT_STREQ(inftext(s), "abc");
  EXPECT_EQ(inflength(s), 3);
  EXPECT_EQ((*s)->capacity, 4);
  ASSERT_GE(messages.count(), 1u);
  EXPECT_EQ(messages.last().header, "Memory Error");

  messages.clear();
  memory_test::FailNthAllocation(1);
  // 3 + 4 = 7 bytes exceed the capacity of 4, so this call has to allocate too.
  EXPECT_EQ(infaddlong(s, 7), 0);
  EXPECT_EQ(inflength(s), 3);
  EXPECT_GE(messages.count(), 1u);

  // The fault strikes once, so this growth to 5 bytes succeeds and shows that the string is still
  // usable after two refusals.
  EXPECT_EQ(infstrcat(s, "d"), 1);
  EXPECT_STREQ(inftext(s), "abcd");
  tossinfstr(s);
}

TEST_P(InfStrTest, FailedCreationIsReportedAndLeavesNothingBehind) {
  useSystemBlocks();
  // A pointer string takes two blocks (master and text), a handle string one.
  int allocations = GetParam() ? 1 : 2;
  // Each allocation is refused in turn. With n = 2 a pointer string already owns its first block,
  // which must be given back.
  for (int n = 1; n <= allocations; n++) {
    messages.clear();
    long live = memory_test::LiveBlocks();
    memory_test::FailNthAllocation(n);
    EXPECT_EQ(make(10), nullptr) << n;
    EXPECT_EQ(memory_test::LiveBlocks(), live) << n;
    ASSERT_GE(messages.count(), 1u);
    EXPECT_EQ(messages.last().header, "Memory Error");
    EXPECT_EQ(messages.last().icon, 10);
    EXPECT_EQ(messages.last().text, "Out of memory.");
    EXPECT_EQ(messages.last().defaultCode, MSG_EXIT);
    EXPECT_EQ(infAllocCount, countBefore);
  }
}

// A failure answered with Cancel leaves through the message; whatever the
// creation already had must not stay behind.
TEST_P(InfStrTest, CreationCancelledAtAnyAllocationLeavesNothingBehind) {
  useSystemBlocks();
  const SInt16 storage = GetParam();
  int allocations = GetParam() ? 1 : 2;
  // Called before live blocks are first counted, so that storage the stack keeps is not taken for
  // a leak of the creation.
  ShelterProc([](Ptr) -> SInt32 { return 1; }, nullptr);  // the shelter stack lives on
  for (int failAt = 1; failAt <= allocations; failAt++) {
    messages.clear();
    long live = memory_test::LiveBlocks();
    infstr got = nullptr;
    EXPECT_FALSE(CompletesWithAllocationFailing(failAt, [&] { got = newtypedinfstr(10, storage); })) << failAt;
    // Control leaves through the message before the assignment in the lambda, so `got` keeps its
    // null.
    EXPECT_EQ(got, nullptr) << failAt;
    ASSERT_GE(messages.count(), 1u) << failAt;
    EXPECT_EQ(messages.all()[0].defaultCode, MSG_CANCEL) << failAt;
    EXPECT_EQ(memory_test::LiveBlocks(), live) << "allocation " << failAt;
    EXPECT_EQ(infAllocCount, countBefore) << failAt;
  }
}

TEST_P(InfStrTest, StayPutAndLocking) {
  infstr s = make(2);
  bool handle = GetParam() != 0;
  EXPECT_EQ(getinflockstate(s), 0) << "unlocked after creation";
  infsetflags(s, 0);
  EXPECT_EQ((*s)->flags & INF_STAY_PUT, 0);

  infsetflags(s, INF_STAY_PUT);
  EXPECT_EQ((*s)->flags & INF_STAY_PUT, INF_STAY_PUT);
  EXPECT_EQ(getinflockstate(s) & kHandleLockedBit, handle ? kHandleLockedBit : 0);
  // A string that must stay put is locked again after it grows.
  for (int i = 0; i < 40; i++) infaddchar(s, 'a' + i % 26);
  EXPECT_EQ(inflength(s), 40);
  EXPECT_EQ(getinflockstate(s) & kHandleLockedBit, handle ? kHandleLockedBit : 0);
  infsetflags(s, INF_STAY_PUT | INF_IS_HANDLE);  // only the stay-put bit counts
  EXPECT_EQ(getinflockstate(s) & kHandleLockedBit, handle ? kHandleLockedBit : 0);

  infcanmove(s);
  EXPECT_EQ((*s)->flags & INF_STAY_PUT, 0);
  EXPECT_EQ(getinflockstate(s), 0);
  lockinf(s);
  // 40 + 36 + 1 = 77 bytes exceed the capacity of 62. The lock now comes from `lockinf` and not
  // from the stay-put flag, so growth must restore the state it found.
  infstrcat(s, "and a longer tail that forces growth");
  EXPECT_EQ(getinflockstate(s) & kHandleLockedBit, handle ? kHandleLockedBit : 0)
      << "a locked string stays locked through growth";
  unlockinf(s);
  EXPECT_EQ(getinflockstate(s), 0);
  EXPECT_EQ(std::string(inftext(s)).substr(0, 3), "abc");
  tossinfstr(s);
}

}  // namespace
