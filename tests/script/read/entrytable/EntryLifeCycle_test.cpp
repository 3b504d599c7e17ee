// Entries created in and deleted from the script text, the change report
// behind them, cached references, and the registry of lists.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "script/edit/ChangeRecords.h"
#include "script/lists/Lists.h"
#include "script/model/ZYMxConfigProto.h"
#include "script/read/EntryRefs.h"
#include "script/read/EntryStrings.h"
#include "script/read/EntryTable.h"
#include "script/read/ScriptFiles.h"
#include "script/read/entrytable/TableFixture.h"
#include "script/values/ValuePools.h"

namespace {

// Each test loads a small script into the config strings, acts on it through the entry calls, then
// checks the slots, the table and the counters against values worked out by hand. The numbering is
// shared by all of them: the header "h" fills slot 0, so the first entry is in slot 1, while entry
// indexes run one ahead of slots until something is inserted or removed. References found by
// Locate last only until a purge unless UntrashRef holds them, so tests that look at one after a
// purge or deletion hold it first or check its free flag.
struct EntryLifeCycleTest : TableTest {
  void SetUp() override {
    TableTest::SetUp();
    // Set up after the base fixture has made its zone current, and closed before the base closes
    // that zone.
    InitMiscZones();
  }
  void TearDown() override {
    CloseMiscZones();
    TableTest::TearDown();
  }
  // Gives a marker for a slot without text, since building a std::string from a null pointer is
  // undefined.
  static std::string SlotText(SInt16 slot) {
    return IsConfigString(ConfigStrings[slot]) ? ConfigStrings[slot] : std::string("<none>");
  }
};

TEST_F(EntryLifeCycleTest, NewEntriesGetTheirTextAndAreFoundAtOnce) {
  Load({"h\r", "#> First\r", "A:: 1\r", "#> Second\r", "B:: 2\r"});
  SInt16 version = scriptGeneralVersion;
  configDirty = 0;
  char plain[] = "Plain";
  EntryRef* ref = AllocNewEntry(plain, 1);
  ASSERT_NE(ref, nullptr);
  // Slots 0 to 4 are loaded, so the appended text lands in slot 5 and its entry index is 6.
  EXPECT_EQ(SlotText(5), "Plain::\r\r");
  EXPECT_EQ(ref->entry->line, 6);
  // Indexed by entry index, not by slot.
  EXPECT_EQ(ConfigUpdates[6], 0) << "parsed by the lookup";
  EXPECT_GT(scriptGeneralVersion, version);
  EXPECT_EQ(configDirty, 1);

  char name[] = "Inner";
  char block[] = "first";
  char def[] = "7 8";
  EntryRef* inner = AllocNewEntryInBlockWithDef(name, 0, block, def);
  ASSERT_NE(inner, nullptr);
  // The insertion goes before "#> Second", pushing that line from slot 3 to slot 4. The block is
  // found although "first" and "First" differ in case.
  EXPECT_EQ(SlotText(3), "Inner::7 8\r\r") << "at the end of the named block";
  EXPECT_EQ(contentlen(inner->entry->types), 2);
  EXPECT_EQ(SlotText(4), "#> Second\r");
  EXPECT_EQ(messages.count(), 0u);
}

TEST_F(EntryLifeCycleTest, DeleteRemovesTheTextOfParsedAndUnparsedEntries) {
  Load({"h\r", "A:: 1\r", "B:: 2\r", "C:: 3\r"});
  EntryRef* b = Locate("B");
  ASSERT_NE(b, nullptr);
  // Held so that the record can still be examined once its entry is deleted.
  UntrashRef(b);
  char nameB[] = "B";
  DeleteEntry(nameB);
  EXPECT_FALSE(ValidRef(b));
  EXPECT_EQ(Locate("B"), nullptr);
  // Four strings less one; C moves down from slot 3 to slot 2.
  EXPECT_EQ(NumConfigStrings, 3);
  EXPECT_EQ(SlotText(2), "C:: 3\r");
  TrashRef(b);

  char nameA[] = "a";
  DeleteEntry(nameA);  // never looked up
  EXPECT_EQ(Locate("A"), nullptr);
  EXPECT_EQ(NumConfigStrings, 2);
  EXPECT_EQ(SlotText(1), "C:: 3\r");
  EXPECT_NE(Locate("C"), nullptr);

  // Cleared first, so that RefFailed below can only come from deleting the missing name.
  ConfigErr = 0;
  char missing[] = "Missing";
  DeleteEntry(missing);
  EXPECT_EQ(ConfigErr, RefFailed);
  EXPECT_EQ(NumConfigStrings, 2);
  EXPECT_EQ(messages.count(), 0u);
}

TEST_F(EntryLifeCycleTest, ChangeReportsRaiseVersionsAndReleaseWhatTheyAreHanded) {
  Load({"h\r", "E:: 1\r A: 2\r  S:> 3\r"});
  EntryRef* s = Locate("E>>A>>S");
  ASSERT_NE(s, nullptr);
  EntryType* a = s->entry->owner;
  EntryType* e = a->owner;
  SInt16 version = scriptGeneralVersion;
  TokAddrRec addr{s, 0};
  // A literal token taken out of an entry: the report owns it now.
  auto* token = static_cast<char*>(ExpMalloc(4));
  // Three characters and the terminator fill the four bytes exactly. The token comes from
  // ExpMalloc because the report releases it.
  std::strcpy(token, "old");
  configDirty = 0;
  RecordChange(&addr, changeSetTok, token, tLit);
  // Element 0 counts changes to the record itself, element 2 changes to it or anything below it.
  // Changing S therefore raises element 2 in S, A and E, but element 0 in S alone.
  EXPECT_EQ(s->entry->version[0], 1);
  EXPECT_EQ(s->entry->version[2], 1);
  EXPECT_EQ(a->version[2], 1);
  EXPECT_EQ(e->version[2], 1);
  EXPECT_EQ(a->version[0], 0) << "only the changed record's own version";
  EXPECT_EQ(scriptGeneralVersion, version + 1);
  EXPECT_EQ(configDirty, 1);

  // With the flag set, a change still raises the general version but leaves the script unmarked as
  // dirty. The flag is global, so it is put back below.
  disableConfigDirty = 1;
  configDirty = 0;
  // No address is given, so there is no record whose own version could rise.
  RecordChange(nullptr, changeKillEntry, nullptr, 1);
  EXPECT_EQ(scriptGeneralVersion, version + 2);
  EXPECT_EQ(configDirty, 0);
  disableConfigDirty = 0;
}

TEST_F(EntryLifeCycleTest, ACachedReferenceGoesWhenNobodyHoldsIt) {
  Load({"h\r", "E:: 1\r", "F:: 2\r"});
  EntryRef* e = Locate("E");
  EntryRef* f = Locate("F");
  ASSERT_NE(e, nullptr);
  ASSERT_NE(f, nullptr);
  // F is held and E is not, so the purge below separates the two cases.
  UntrashRef(f);
  PurgeRefs();
  EXPECT_TRUE(e->b.free);
  EntryRef* again = Locate("E");
  ASSERT_NE(again, nullptr);
  EXPECT_FALSE(again->b.free);
  EXPECT_EQ(Locate("F"), f) << "a held cached reference stays cached";
  TrashRef(f);
}

TEST_F(EntryLifeCycleTest, ACachedReferenceThatSomethingReachesStaysCachedAcrossPurges) {
  Load({"h\r", "E:: 1\r", "F:: 2\r"});
  EntryRef* e = Locate("E");
  ASSERT_NE(e, nullptr);
  // A kept reference whose owner is the cached one, as an attribute's is.
  EntryRef* holder = MakeEntryRef(Locate("F")->entry, kSelfRef, e, REG_REFERENCE);
  // Only the holder is held; E survives through being its owner.
  UntrashRef(holder);
  // The second purge shows that surviving the first did not use up E's protection.
  for (int i = 0; i < 2; i++) PurgeRefs();
  EXPECT_EQ(Locate("E"), e);
  TrashRef(holder);
  PurgeRefs();
  EXPECT_TRUE(e->b.free);
  EntryRef* again = Locate("E");
  ASSERT_NE(again, nullptr);
  EXPECT_FALSE(again->b.free) << "the purge that reclaimed it dropped it from the cache";
  EXPECT_TRUE(ValidRef(again));
}

TEST_F(EntryLifeCycleTest, ACachedReferenceMadeInAnEndedFrameIsNotHandedOutAfterIt) {
  // What keeps the frame's reference alive through the frame's purge.
  for (bool keptItself : {false, true}) {
    SCOPED_TRACE(keptItself ? "kept itself" : "reached through a kept holder");
    Load({"h\r", "E:: 1\r", "F:: 2\r"});
    StartPurgeableRefFrame();
    EntryRef* inner = Locate("E");
    ASSERT_NE(inner, nullptr);
    // In the second case the held reference is inner itself; in the first it is a reference to F
    // that has inner as its owner.
    EntryRef* keeper = keptItself ? inner : MakeEntryRef(Locate("F")->entry, kSelfRef, inner, REG_REFERENCE);
    UntrashRef(keeper);
    PurgeCurrentRefFrame();
    ASSERT_FALSE(inner->b.free);
    TrashRef(keeper);

    // Made out here, a reference is held by any frame's purge; one of the
    // ended frame would go with the next.
    EntryRef* outer = Locate("E");
    ASSERT_NE(outer, nullptr);
    // Inner is still allocated at this point, so a differing pointer shows that the cache was not
    // simply answering with it.
    EXPECT_NE(outer, inner);
    // An empty frame is opened and purged to show that outer does not belong to it.
    StartPurgeableRefFrame();
    PurgeCurrentRefFrame();
    EXPECT_FALSE(outer->b.free);
    EXPECT_TRUE(ValidRef(outer));
    EXPECT_EQ(Locate("E"), outer);
  }
}

TEST_F(EntryLifeCycleTest, APurgeWithinABatchFirstInvalidatesWhatTheBatchFreed) {
  Load({"h\r", "E:: 1\r", "F:: 2\r"});
  EntryRef* e = Locate("E");
  ASSERT_NE(e, nullptr);
  // Without this hold the purge inside the batch could reclaim the reference before its valid flag
  // is read.
  UntrashRef(e);
  {
    RefBatchScope batch;
    char name[] = "E";
    UnallocEntry(name, nullptr, 1);
    // The sweep must not take the freed record for a live one.
    PurgeRefs();
    // Checked inside the scope, because once the batch has ended the flag would no longer show
    // that the purge did the invalidating.
    EXPECT_FALSE(e->b.valid);
  }
  EXPECT_FALSE(e->b.valid);
  TrashRef(e);
  PurgeRefs();
  EXPECT_EQ(messages.count(), 0u);
}

TEST_F(EntryLifeCycleTest, ListsAreRegisteredResetAndDroppedWithTheirEntry) {
  Load({"h\r", "L:: a b c\r", "M:: x y\r"});
  EntryRef* l = Locate("L");
  EntryRef* m = Locate("M");
  ASSERT_NE(l, nullptr);
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(InitializeList(l, 1), 1);
  ASSERT_EQ(InitializeList(m, 1), 1);
  ASSERT_NE(ListOfLists, nullptr);
  EXPECT_EQ(ListOfLists->count, 2);
  EXPECT_EQ(l->keep, 1) << "the registry holds a share";
  ListInfoType* info = l->entry->listInfo;
  ASSERT_NE(info, nullptr);
  // Values that differ from the reset state, so that the reset shows: 2 must become -1, and 1 must
  // become 0.
  info->last[1] = 2;
  info->mapping[0] = 1;

  ResetAllLists();
  // Read again through the entry, not through the earlier pointer, so the test holds even if the
  // reset replaces the record.
  ASSERT_NE(l->entry->listInfo, nullptr);
  EXPECT_EQ(l->entry->listInfo->last[1], -1);
  EXPECT_EQ(l->entry->listInfo->mapping[0], 0);
  EXPECT_EQ(ListOfLists->count, 2);

  char name[] = "M";
  DeleteEntry(name);
  EXPECT_EQ(ListOfLists->count, 1) << "freeing the entry's list information unregisters it";
  // The registry's share in M was given back when the list was dropped.
  EXPECT_EQ(m->keep, 0);
  EXPECT_EQ(messages.count(), 0u);
  // The carry-over copy of a list lives outside the zone: free it.
  char other[] = "L";
  DeleteEntry(other);
  EXPECT_EQ(ListOfLists->count, 0);
}

}  // namespace
