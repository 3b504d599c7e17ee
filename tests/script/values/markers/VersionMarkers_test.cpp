// Version markers: staleness of plain and expression markers, appending
// without copies, shared counts freeing each record once, the collection
// of a read, and the diagnostics of dead markers.
#include "script/model/VersionMarkers.h"

#include <gtest/gtest.h>

#include <string>

#include "MarkerTestSupport.h"
#include "script/model/ListInfo.h"
#include "script/model/TokenValue.h"
#include "script/read/ChangeRecording.h"

namespace {

using VersionMarkerTest = PoolTest;

// A tree without leaves has nothing that could go stale, so a holder need not test for null before
// asking.
TEST_F(VersionMarkerTest, NullTreeIsCurrent) { EXPECT_EQ(SameVersions(nullptr), 1); }

// A plain marker follows the entry's own counter, version[0], and an expression marker the tree
// counter, version[2]. EditEntry raises both, EditSubAttribute only version[2], which is why the
// last case leaves the plain marker current.
TEST_F(VersionMarkerTest, PlainAndExpressionMarkersNoticeTheirKindOfEdit) {
  struct Case {
    const char* what;
    void (*edit)(EntryRef*);
    SInt16 plainSame;
    SInt16 exprSame;
  };
  const Case cases[] = {
      {"no edit", [](EntryRef*) {}, 1, 1},
      {"edit of the entry", EditEntry, 0, 0},
      {"edit of a sub-attribute", EditSubAttribute, 1, 0},
  };
  for (const auto& c : cases) {
    EntryRef* ref = Entry("E");
    VersionMarker* plain = AppendOneVersion(nullptr, ref);
    VersionMarker* expr = AppendOneExprVersion(nullptr, ref);
    c.edit(ref);
    EXPECT_EQ(SameVersions(plain), c.plainSame) << c.what;
    EXPECT_EQ(SameVersions(expr), c.exprSame) << c.what;
    // Updating reads the counters again into the existing marker, so the marker is current without
    // a new record.
    EXPECT_EQ(UpdateVersionMarker(plain, ref), 1);
    EXPECT_EQ(SameVersions(plain), 1) << c.what << ": updated";
    FreeVersionMarkers(plain);
    FreeVersionMarkers(expr);
  }
  EXPECT_EQ(markAllocCount, 0);
}

// Each append to a non-empty tree puts a join on top, so the tree is join(join(A, B), C). A is the
// leaf furthest from the root, which a check of the top level alone would miss.
TEST_F(VersionMarkerTest, StaleLeafAnywhereInAJoinedTreeCounts) {
  EntryRef* a = Entry("A");
  EntryRef* b = Entry("B");
  EntryRef* c = Entry("C");
  VersionMarker* tree = AppendOneVersion(AppendOneVersion(AppendOneVersion(nullptr, a), b), c);
  EXPECT_EQ(SameVersions(tree), 1);
  EditEntry(a);  // the innermost leaf, behind two joins
  EXPECT_EQ(SameVersions(tree), 0);
  FreeVersionMarkers(tree);
  EXPECT_EQ(markAllocCount, 0);
}

TEST_F(VersionMarkerTest, MarkerOfAnInvalidReferenceStaysCurrentWhileItStaysInvalid) {
  EntryRef* ref = Entry("E");
  ref->b.valid = 0;
  VersionMarker* vm = AppendOneVersion(nullptr, ref);
  // An invalid reference has no version to read, so -1 is stored in its place. The marker stays
  // current as long as reading again gives -1 too.
  EXPECT_EQ(vm->version, -1);
  EXPECT_EQ(SameVersions(vm), 1);
  ref->b.valid = 1;
  // Once the reference is valid, its real version is compared with the stored -1 and differs.
  EXPECT_EQ(SameVersions(vm), 0);
  FreeVersionMarkers(vm);
}

TEST_F(VersionMarkerTest, AccessedMarkerAlsoWatchesTheListPosition) {
  EntryRef* ref = Entry("L", "a b c");
  ListInfoType info{};
  // The array is read through info, so the test moves the list position just by writing to it,
  // without touching the entry's counters.
  SInt16 last[3] = {0, 1, 1};  // one remembered selection: item 1
  info.last = last;
  ref->entry->listInfo = &info;
  VersionMarker* plain = AppendOneVersion(nullptr, ref);
  VersionMarker* accessed = AppendOneVersion(nullptr, ref);
  // The mark stores the list position of this moment, so it has to be made before the position
  // changes.
  ASSERT_EQ(VersionMarkerIsAccessed(accessed, ref), 1);
  EXPECT_EQ(SameVersions(accessed), 1);
  last[1] = 2;  // the list moved on
  EXPECT_EQ(SameVersions(accessed), 0);
  // The plain marker for the same entry was never marked as accessed, so only the counters matter
  // to it.
  EXPECT_EQ(SameVersions(plain), 1);
  EXPECT_EQ(AlreadyInVersionList(accessed, ref, 1, 0), 1);
  // info and last live on the stack, so the entry lets go of them before the fixture frees it.
  ref->entry->listInfo = nullptr;
  FreeVersionMarkers(plain);
  FreeVersionMarkers(accessed);
}

TEST_F(VersionMarkerTest, AppendingATreeToItselfReturnsItAndAllocatesNothing) {
  EntryRef* a = Entry("A");
  EntryRef* b = Entry("B");
  VersionMarker* t = AppendOneVersion(AppendOneVersion(nullptr, a), b);
  SInt16 before = markAllocCount;
  // Every leaf of the second tree is already in the first, so no join is made. The result is t
  // without an extra share: the single release below empties the pool.
  EXPECT_EQ(AppendVersionMarkers(t, t), t);
  EXPECT_EQ(AppendOneVersion(t, a), t) << "a leaf for the entry is there already";
  EXPECT_EQ(markAllocCount, before);
  FreeVersionMarkers(t);
  EXPECT_EQ(markAllocCount, 0);
}

// The first tree moves into the result, and the second is only read. So `one` must not be released
// on its own afterwards, while `other` still belongs to the caller.
TEST_F(VersionMarkerTest, AppendCopiesOnlyNewLeavesAndReleasesEachRecordOnce) {
  EntryRef* a = Entry("A");
  EntryRef* b = Entry("B");
  EntryRef* c = Entry("C");
  VersionMarker* one = AppendOneVersion(nullptr, a);
  VersionMarker* other = AppendOneVersion(AppendOneVersion(AppendOneVersion(nullptr, a), b), c);
  VersionMarker* both = AppendVersionMarkers(one, other);
  // Since there are new leaves to add, a join has to be made, and the caller must go on with the
  // returned tree.
  ASSERT_NE(both, one);
  EXPECT_LT(both->keep, 0) << "a join over the old tree and the copies";
  // A join keeps the old tree in next and the added leaves behind JoinSecond, so walking a whole
  // tree means following both.
  EXPECT_EQ(both->next, one);
  SInt16 leaves = 0;
  for (VersionMarker* m = JoinSecond(both); m; m = m->next) leaves++;
  EXPECT_EQ(leaves, 2) << "only B and C are copied";
  // The copies do not depend on their source, so it can go before the result is used.
  FreeVersionMarkers(other);
  EditEntry(c);
  EXPECT_EQ(SameVersions(both), 0) << "the copy of C still watches C";
  FreeVersionMarkers(both);
  EXPECT_EQ(markAllocCount, 0);
}

// With nothing on the left there is nothing to check for duplicates, so the right tree itself
// comes back with its count raised to 2, one share for each holder.
TEST_F(VersionMarkerTest, AppendToNothingSharesTheTree) {
  EntryRef* a = Entry("A");
  VersionMarker* t = AppendOneVersion(nullptr, a);
  EXPECT_EQ(AppendVersionMarkers(nullptr, t), t);
  EXPECT_EQ(t->keep, 2);
  // Appending nothing adds no share, so the two releases below are enough.
  EXPECT_EQ(AppendVersionMarkers(t, nullptr), t);
  FreeVersionMarkers(t);
  EXPECT_EQ(markAllocCount, 1);
  // This form takes the address of the holder and sets it to null, so a second release through the
  // same holder cannot free the tree twice.
  ReleaseVersionMarkers(&t);
  EXPECT_EQ(t, nullptr);
  EXPECT_EQ(markAllocCount, 0);
  ReleaseVersionMarkers(&t);  // nothing held: nothing happens
}

TEST_F(VersionMarkerTest, SharedSubtreeSurvivesTheReleaseOfOneHolder) {
  EntryRef* a = Entry("A");
  EntryRef* b = Entry("B");
  VersionMarker* shared = AppendOneVersion(nullptr, a);
  UntrashVersionMarkers(shared);  // a second holder
  VersionMarker* grown = AppendOneVersion(shared, b);  // the first holder's share moves in
  // The join and B's leaf go, but A's leaf loses only one of its two shares, so 3 records become
  // 1.
  FreeVersionMarkers(grown);
  EXPECT_EQ(markAllocCount, 1);
  EXPECT_EQ(ValidateMarker(shared), 1);
  FreeVersionMarkers(shared);
  EXPECT_EQ(markAllocCount, 0);
}

// 1500 leaves need 1499 joins, one inside the next. The first entry lies at the bottom, so
// noticing its edit takes a walk through all of them.
TEST_F(VersionMarkerTest, LongTreesAreWalkedAndReleasedWithoutDeepRecursion) {
  VersionMarker* tree = nullptr;
  EntryRef* first = Entry("E0");
  tree = AppendOneVersion(tree, first);
  EntryRef* last = first;
  for (int i = 1; i < 1500; i++) {
    // The repeated name does no harm: each call makes an entry of its own, and duplicates are
    // judged by entry.
    last = Entry("X");
    tree = AppendOneVersion(tree, last);
  }
  EXPECT_EQ(SameVersions(tree), 1);
  EditEntry(first);
  EXPECT_EQ(SameVersions(tree), 0);
  FreeVersionMarkers(tree);
  EXPECT_EQ(markAllocCount, 0);
}

// The third argument asks for a leaf marked as accessed, and 0 accepts any leaf. The fourth picks
// plain or expression markers, and there only the same kind matches.
TEST_F(VersionMarkerTest, AlreadyInVersionListMatchesKindAndAccess) {
  EntryRef* a = Entry("A");
  EntryRef* b = Entry("B");
  VersionMarker* vm = AppendOneVersion(nullptr, a);
  EXPECT_EQ(AlreadyInVersionList(vm, a, 0, 0), 1);
  EXPECT_EQ(AlreadyInVersionList(vm, a, 0, 1), 0) << "an expression marker is another kind";
  EXPECT_EQ(AlreadyInVersionList(vm, a, 1, 0), 0) << "not recorded with its list position";
  EXPECT_EQ(AlreadyInVersionList(vm, b, 0, 0), 0);
  EntryRef* again = MakeEntryRef(a->entry, kSelfRef, nullptr, REG_REFERENCE);
  EXPECT_EQ(AlreadyInVersionList(vm, again, 0, 0), 1) << "another reference to the same entry";
  FreeVersionMarkers(vm);
}

TEST_F(VersionMarkerTest, CollectionTakesEachEntryOnceAndComplainsWhenNoneRuns) {
  EntryRef* a = Entry("A");
  // Adding is allowed only while a collection runs. Outside one the call adds nothing and reports
  // it under the program error heading.
  gf.collectVersionMarkers = 0;
  EXPECT_EQ(AddVersionMarkerToCollection(a, 0), 0);
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().text, "No vm.");
  EXPECT_EQ(messages.last().header, "Program Error");
  EXPECT_EQ(messages.last().icon, 11);

  gf.collectVersionMarkers = 1;
  gf.versionMarkers = nullptr;
  EXPECT_EQ(AddVersionMarkerToCollection(a, 0), 1);
  EXPECT_EQ(AddVersionMarkerToCollection(a, 0), 0);
  // The caller owns the collected tree, so it is taken out before the global is cleared; otherwise
  // no pointer to it would be left.
  VersionMarker* got = gf.versionMarkers;
  gf.collectVersionMarkers = 0;
  gf.versionMarkers = nullptr;
  ASSERT_NE(got, nullptr);
  // A lone leaf shows that the refused second call left nothing behind.
  EXPECT_EQ(got->next, nullptr);
  FreeVersionMarkers(got);
}

TEST_F(VersionMarkerTest, DeadMarkersAndMissingEntriesAreReported) {
  EntryRef* a = Entry("A");
  EntryRef* b = Entry("B");
  VersionMarker* vm = AppendOneVersion(nullptr, a);
  EXPECT_EQ(VersionMarkerIsAccessed(vm, a), 1);
  EXPECT_EQ(vm->accessed, 1);
  EXPECT_EQ(messages.count(), 0u);
  EXPECT_EQ(VersionMarkerIsAccessed(vm, b), 0);
  EXPECT_EQ(messages.count(), 1u) << "an entry in no part of the tree is a consistency failure";
  EXPECT_EQ(UpdateVersionMarker(vm, b), 0);
  FreeVersionMarkers(vm);
  // The earlier failures have left messages, and the count below must be of the validity check
  // alone.
  messages.clear();
  EXPECT_EQ(ValidateMarker(vm), 0) << "freed";
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().text, "A version marker is not live.");
  int local = 0;
  // An address outside the marker pool must be turned down as well, here that of a plain int on
  // the stack.
  EXPECT_EQ(ValidateMarker(reinterpret_cast<VersionMarker*>(&local)), 0) << "outside the pool";
}

TEST_F(VersionMarkerTest, DoAppendOneVersionReplacesTheHeldTree) {
  EntryRef* a = Entry("A");
  VersionMarker* held = nullptr;
  DoAppendOneVersion(&held, a);
  ASSERT_NE(held, nullptr);
  // Without a holder there is nowhere to store a new tree, so nothing may be allocated; the count
  // stays at the one marker that `held` owns.
  DoAppendOneVersion(nullptr, a);  // no holder: nothing happens
  EXPECT_EQ(markAllocCount, 1);
  ReleaseVersionMarkers(&held);
}

TEST_F(VersionMarkerTest, DumpListsJoinsAndLeaves) {
  EntryRef* a = Entry("A");
  EntryRef* b = Entry("B");
  VersionMarker* vm = AppendOneVersion(AppendOneVersion(nullptr, a), b);
  infstr inf = newinfstr(100);
  DumpVMAlloc(inf);
  std::string text(inftext(inf));
  // rfind from position 0 tests for a prefix: the heading must open the dump.
  EXPECT_EQ(text.rfind("\rVersionMarkers\r", 0), 0u);
  EXPECT_NE(text.find(") >>"), std::string::npos);
  EXPECT_NE(text.find("] >>"), std::string::npos);
  tossinfstr(inf);
  FreeVersionMarkers(vm);
}

// The entry's counters are 8 bits: however many edits come between the
// reading and the check, even a whole turn of the counter (or of the tree
// counter, which steps over two values), the marker is no longer current;
// a marker read again after the edits is.
TEST_F(VersionMarkerTest, EditsThatTurnTheCounterRoundAreNoticed) {
  // A plain 8-bit counter is back at its start after 256 or 512 edits, and the tree counter,
  // having 254 values in use, after 254. Their neighbours 255 and 257 are tried too.
  for (int edits : {1, 254, 255, 256, 257, 512}) {
    for (SInt16 expression : {0, 1}) {
      SCOPED_TRACE(std::to_string(edits) + (expression ? " edits, expression marker" : " edits"));
      EntryRef* ref = Entry("E");
      VersionMarker* vm = expression ? AppendOneExprVersion(nullptr, ref) : AppendOneVersion(nullptr, ref);
      // The edits go through IncrementVersion and not through EditEntry, which only adds to the
      // raw bytes and would bring version[0] back to the same value after 256 edits.
      for (int i = 0; i < edits; i++) IncrementVersion(ref->entry);
      EXPECT_EQ(SameVersions(vm), 0);
      EXPECT_EQ(UpdateVersionMarker(vm, ref), 1);
      EXPECT_EQ(SameVersions(vm), 1) << "read again";
      FreeVersionMarkers(vm);
    }
  }
  EXPECT_EQ(markAllocCount, 0);
}

}  // namespace
