// Inherit records, the token-value pool with its C-heap mode, the mark
// phase of the reference purge, the saved request flags and the scratch
// list pool.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "MarkerTestSupport.h"
#include "platform/system/Beep.h"
#include "script/model/TokenValue.h"
#include "script/values/TokenRead.h"

namespace {

using InheritTest = PoolTest;
using PoolsTest = PoolTest;

// The expected counts follow who owns what: AppendInheritRecs takes over the caller's share of its
// first chain but adds a share of its own to the second. So `other` is never released here, while
// `chain` still has to be.
TEST_F(InheritTest, ChainsShareRecordsAndFreeEachOnce) {
  EntryRef* a = Entry("A");
  EntryRef* b = Entry("B");
  InheritRec* chain = PreceedInheritsWithRef(PreceedInheritsWithRef(nullptr, a), b);
  EXPECT_EQ(chain->ref, b);
  EXPECT_EQ(chain->next->ref, a);
  InheritRec* other = PreceedInheritsWithRef(nullptr, b);
  InheritRec* joined = AppendInheritRecs(other, chain);  // takes its own share of chain
  // A negative keep tells a join from a leaf, whose keep is its positive owner count.
  EXPECT_LT(joined->keep, 0);
  EXPECT_EQ(chain->keep, 2);
  // This drops only the test's share, so nothing goes back yet: two leaves in chain, one leaf in
  // other and the join itself make 4 live records.
  FreeInherit(chain);
  EXPECT_EQ(infoAllocCount, 4);
  // Releasing the join releases both sides, and chain's last share goes with it.
  FreeInherit(joined);
  EXPECT_EQ(infoAllocCount, 0);
  EXPECT_EQ(AppendInheritRecs(nullptr, nullptr), nullptr);
}

// Two chains are equal when they have the same structure and their leaves name the same entries in
// the same order. Which EntryRef names an entry does not matter.
TEST_F(InheritTest, EqualityComparesShapeAndEntries) {
  EntryRef* a = Entry("A");
  EntryRef* b = Entry("B");
  // A second reference to A's entry, so that a comparison of ref pointers would fail where a
  // comparison of entries succeeds.
  EntryRef* a2 = MakeEntryRef(a->entry, kSelfRef, nullptr, REG_REFERENCE);
  // Each call puts its leaf in front, so y is added first and the finished list reads x, then y.
  auto leafs = [](EntryRef* x, EntryRef* y) { return PreceedInheritsWithRef(PreceedInheritsWithRef(nullptr, y), x); };
  InheritRec* ab = leafs(a, b);
  InheritRec* a2b = leafs(a2, b);
  InheritRec* ba = leafs(b, a);
  InheritRec* justA = PreceedInheritsWithRef(nullptr, a);
  auto join = [](EntryRef* x, EntryRef* y) {
    InheritRec* second = PreceedInheritsWithRef(nullptr, y);
    InheritRec* joined = AppendInheritRecs(PreceedInheritsWithRef(nullptr, x), second);
    FreeInherit(second);  // the join holds a share of its own
    return joined;
  };
  InheritRec* joinA = join(a, b);
  InheritRec* joinA2 = join(a2, b);
  struct Case {
    InheritRec* one;
    InheritRec* two;
    SInt16 equal;
  };
  // Cases 0 and 5 differ only in the reference used for A. Case 1 swaps the order, cases 2 and 3
  // try a shorter chain from both sides, and cases 6 and 7 hold A and B in both chains but joined
  // in one and linked in the other.
  const Case cases[] = {
      {ab, a2b, 1},       {ab, ba, 0},         {ab, justA, 0}, {justA, ab, 0},     {nullptr, nullptr, 1},
      {joinA, joinA2, 1}, {joinA, ab, 0},      {ab, joinA, 0}, {nullptr, justA, 0},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; i++)
    EXPECT_EQ(EqualInheritRecs(cases[i].one, cases[i].two), cases[i].equal) << "case " << i;
  for (InheritRec* r : {ab, a2b, ba, justA, joinA, joinA2}) FreeInherit(r);
  EXPECT_EQ(infoAllocCount, 0);
}

// The stated 18-, 12-, 6- and 20-byte records assume 4-byte pointers and a
// 2-byte root word; on this host pointers take 8 bytes and the root word
// takes 8 so that the record behind it stays aligned. A marker has none:
// its root word only ever repeated its owner count.
TEST_F(PoolsTest, PoolBlocksHaveTheHostSizes) {
  EXPECT_EQ(sizeof(VersionMarker), 32u);
  EXPECT_EQ(sizeof(InheritRec), 24u);
  EXPECT_EQ(sizeof(TokAddrRec), 16u);
  EXPECT_EQ(sizeof(TokenValue), 48u);
  EXPECT_EQ(markZone->fixedSize, static_cast<SInt16>(sizeof(VersionMarker))) << "a marker has no root word";
  // With an 8-byte root word in front of the 24-byte record, a block is 32 bytes.
  EXPECT_EQ(infoZone->fixedSize, static_cast<SInt16>(kRootWordSize + sizeof(InheritRec)));
  EXPECT_EQ(addresses->fixedSize, static_cast<SInt16>(sizeof(TokAddrRec)));
  // The size is rounded up to a multiple of 8, so 41 bytes would become 48 and 48 would stay 48.
  EXPECT_EQ(inlineZone->fixedSize, static_cast<SInt16>((sizeof(InlineEntryType) + 7) / 8 * 8));
  EXPECT_EQ(tokenValues->fixedSize, 0) << "arrays of any length";
}

// TVAlloc takes a size in bytes, not a number of values, and g_bSkipTvAlloc chooses where the
// block comes from. The source decides how the array must be given back.
TEST_F(PoolsTest, ValueArraysComeFromThePoolOrTheCHeap) {
  TokenValue* pooled = TVAlloc(3 * sizeof(TokenValue));
  ASSERT_NE(pooled, nullptr);
  EXPECT_EQ(tvAlloc, 1);
  // A new array starts as a root, so the mark phase goes through it until SetTVNonRoot is called.
  EXPECT_EQ(RootWord(pooled), 1);
  // For a live array ValidateTV answers with its size in bytes, here 3 * 48 = 144.
  EXPECT_EQ(ValidateTV(pooled), static_cast<SInt32>(3 * sizeof(TokenValue)));
  TokenValue* empty = TVAlloc(0);
  ASSERT_NE(empty, nullptr) << "an empty array is still an array";
  FreeToks(empty, 0);
  // The three values were never filled in, so the array goes back through the call that takes no
  // value count.
  TVFree(pooled);
  EXPECT_EQ(tvAlloc, 0);

  // The flag is global, so it is set around this one allocation only; left on, it would send later
  // arrays to the C heap too.
  g_bSkipTvAlloc = 1;
  TokenValue* heap = TVAlloc(2 * sizeof(TokenValue));
  g_bSkipTvAlloc = 0;
  ASSERT_NE(heap, nullptr);
  // Heap arrays are not in the pool's count, so they must not be handed back to the pool either.
  EXPECT_EQ(tvAlloc, 0);
  EXPECT_FALSE(ExpZoneContains(tokenValues, heap));
  heap[1].result.number = 1.0f;  // the whole block is usable
  // The array pointer is not what free() expects; TVHeapBlock gives the start of the block.
  std::free(TVHeapBlock(heap));
}

// Each of four entries is held in one way only, so each mark can be put down to a single walk. The
// fourth hangs on an array that is no root and has to stay unmarked.
TEST_F(PoolsTest, MarkPhaseMarksReferencesHeldByValuesMarkersAndChains) {
  EntryRef* byValue = Entry("V");
  EntryRef* byMarker = Entry("M");
  EntryRef* byChain = Entry("C");
  EntryRef* byOwnedChain = Entry("O");
  TokenValue* owned = TVAlloc(2 * sizeof(TokenValue));
  // The arrays are zeroed first because the walks and FreeToks read fields that this test does not
  // set.
  std::memset(static_cast<void*>(owned), 0, 2 * sizeof(TokenValue));
  owned[0].flags = reference_tok_info;
  owned[0].result.ref = byValue;
  // This value has no reference of its own, which leaves its inherit chain as the only way to C.
  owned[1].flags = string_tok_info;
  owned[1].info.refs = PreceedInheritsWithRef(nullptr, byChain);
  TokenValue* structural = TVAlloc(sizeof(TokenValue));
  std::memset(static_cast<void*>(structural), 0, sizeof(TokenValue));
  structural[0].info.refs = PreceedInheritsWithRef(nullptr, byOwnedChain);
  // From here on the array is no root, so neither the value walk nor the inherit walk may mark
  // what it holds.
  SetTVNonRoot(structural);
  VersionMarker* vm = AppendOneVersion(nullptr, byMarker);
  // The marks are cleared after everything is built, so that a 1 below can only come from the
  // walks.
  for (EntryRef* r : {byValue, byMarker, byChain, byOwnedChain}) r->b.referenced = 0;

  InitInheritRootMarks();
  MarkVMRoots();
  DoTVRoots();
  DoInheritRoots();
  EXPECT_EQ(byValue->b.referenced, 1);
  EXPECT_EQ(byMarker->b.referenced, 1);
  EXPECT_EQ(byChain->b.referenced, 1);
  EXPECT_EQ(byOwnedChain->b.referenced, 0) << "a chain held only by a structure's array";

  FreeVersionMarkers(vm);
  FreeToks(owned, 2);
  FreeToks(structural, 1);
  EXPECT_EQ(infoAllocCount, 0);
  EXPECT_EQ(tvAlloc, 0);
}

TEST_F(PoolsTest, DumpListsArraysWithTheirValues) {
  TokenValue* tv = TVAlloc(2 * sizeof(TokenValue));
  std::memset(static_cast<void*>(tv), 0, 2 * sizeof(TokenValue));
  char text[] = "word";
  tv[0].result.string = text;
  tv[1].flags = number_tok_info;
  tv[1].result.number = 2.5f;
  infstr inf = newinfstr(100);
  DumpTVAllocation(inf);
  std::string dump(inftext(inf));
  // The dump gives the number of values after the colon, here 96 bytes / 48 = 2, then each value
  // by its kind, with numbers to six decimals.
  EXPECT_NE(dump.find(":2  s=\"word\" n=2.500000\r"), std::string::npos) << dump;
  tossinfstr(inf);
  // A count of 0 returns the array without visiting its values; the text is a local array and must
  // not be freed.
  FreeToks(tv, 0);
}

TEST_F(PoolsTest, ClosingDropsEveryPoolAndItsCounters) {
  // One block is left live in each of the five pools on purpose, so that closing has something to
  // drop and every counter something to reset.
  TVAlloc(sizeof(TokenValue));
  AppendOneVersion(nullptr, Entry("A"));
  PreceedInheritsWithRef(nullptr, Entry("B"));
  TokAddrMalloc();
  InlineEntryMalloc();
  CloseMiscZones();
  EXPECT_EQ(tokenValues, nullptr);
  EXPECT_EQ(markZone, nullptr);
  EXPECT_EQ(infoZone, nullptr);
  EXPECT_EQ(addresses, nullptr);
  EXPECT_EQ(inlineZone, nullptr);
  for (SInt16 n : {tvAlloc, markAllocCount, infoAllocCount, addrAllocCount, inlineAllocCount}) EXPECT_EQ(n, 0);
  EXPECT_EQ(TVAlloc(8), nullptr) << "no script, no pool";
  // The pools are opened again because the fixture's TearDown closes them once more.
  InitMiscZones();
  EXPECT_NE(scriptRandom, nullptr);
}

// SaveFlag pushes the current request flags and leaves a cleared set; RestFlag brings back the
// latest saved set. Each save therefore needs its own restore, in reverse order.
TEST_F(PoolsTest, SavedFlagsNestAndAnEmptyStackBeeps) {
  ssf->specFlag = kSpecReference;
  ssf->getNumber = 1;
  SaveFlag();
  EXPECT_EQ(ssf->specFlag, 0);
  EXPECT_EQ(ssf->getNumber, 0);
  ssf->getAllFlag = 1;
  SaveFlag();
  RestFlag();
  EXPECT_EQ(ssf->getAllFlag, 1);
  RestFlag();
  EXPECT_EQ(ssf->specFlag, kSpecReference);
  EXPECT_EQ(ssf->getNumber, 1);
  EXPECT_EQ(ssf->getAllFlag, 0);

  SaveFlag();
  // This drops the set saved just before, so the RestFlag below finds the stack empty.
  InitConfigFlags();
  EXPECT_EQ(ssf, &ssfRec);
  EXPECT_EQ(ssf->specFlag, 0);
  beep_test::ClearBeeps();
  ssf->getAddress = 1;
  RestFlag();
  EXPECT_EQ(beep_test::Beeps().size(), 1u);
  EXPECT_EQ(ssf->getAddress, 1) << "flags unchanged";
  // The flags are shared by all tests, so getAddress may not stay set.
  InitConfigFlags();
}

TEST_F(PoolsTest, ScratchListsAreLentFromSlotsAndAnExtraOneIsPrivate) {
  ListAvailStruct pool[kQuickAvailLists] = {};
  ZYMList lent[kQuickAvailLists];
  // Each call finds the first slot still unused, so list i ends up in slot i and the pool is full
  // after the loop.
  for (auto& l : lent) l = ZYM_InitOrUseAvailList(pool, kQuickAvailLists, sizeof(TokenValue), 0, 50);
  for (SInt16 i = 0; i < kQuickAvailLists; i++) {
    EXPECT_EQ(pool[i].used, 1);
    EXPECT_EQ(pool[i].list, lent[i]);
  }
  ZYMList extra = ZYM_InitOrUseAvailList(pool, kQuickAvailLists, sizeof(TokenValue), 0, 50);
  ASSERT_NE(extra, nullptr);
  for (auto& slot : pool) EXPECT_NE(slot.list, extra);
  ZYM_KillOrAvailList(pool, kQuickAvailLists, extra);  // destroyed: the sanitizer sees no leak

  // An item is added so that the count of 0 after the return shows that the list was emptied.
  NewItem(lent[3]);
  ZYM_KillOrAvailList(pool, kQuickAvailLists, lent[3]);
  EXPECT_EQ(pool[3].used, 0);
  EXPECT_EQ(lent[3]->count, 0) << "emptied for the next use";
  // Slot 3 is the only free one, so the same list must come out again instead of a new one.
  EXPECT_EQ(ZYM_InitOrUseAvailList(pool, kQuickAvailLists, sizeof(TokenValue), 0, 50), lent[3]);
  // Returned lists stay allocated in their slots, so the owner of the pool has to destroy them at
  // the end.
  for (auto& slot : pool) KillList(slot.list);
}

}  // namespace
