// The reference pool: blocks, owner counts that never wrap, reachability
// through links, purgeable frames, zone checks and validity.
#include "script/read/EntryRefs.h"

#include <gtest/gtest.h>

#include <vector>

#include "script/model/ZYMxConfigProto.h"
#include "script/read/EntryTable.h"
#include "script/read/entrytable/TableFixture.h"

namespace {

struct EntryRefsTest : TableTest {
  EntryType* entry = nullptr;
  void SetUp() override {
    TableTest::SetUp();
    entry = EntryAlloc("E");
  }
  // A new reference has an owner count of 0: until UntrashRef holds it, the next purge may reclaim
  // it.
  EntryRef* Make(EntryRef* owner = nullptr) { return MakeEntryRef(entry, kSelfRef, owner, REG_REFERENCE); }
  static int Blocks() {
    int n = 0;
    for (EntryRefZone* z = refZone; z; z = z->next) n++;
    return n;
  }
  // This reads the slot itself, which is allowed after a purge has reclaimed the reference but not
  // once its block is released.
  static bool Live(EntryRef* ref) { return !ref->b.free; }
};

// A block has 1000 slots. Releasing one takes two purges: the first reclaims its last reference
// and the next finds the block empty.
TEST_F(EntryRefsTest, TheThousandAndFirstReferenceOpensABlockThatAPurgeReleases) {
  EntryRefZone* first = refZone;
  std::vector<EntryRef*> refs;
  for (int i = 0; i < 1000; i++) refs.push_back(Make());
  EXPECT_EQ(Blocks(), 1);
  EntryRef* extra = Make();
  EXPECT_EQ(Blocks(), 2);
  UntrashRef(extra);
  // All 1001 are held, so that the first purge has nothing to reclaim and shows only what it does
  // with blocks.
  for (EntryRef* r : refs) UntrashRef(r);
  EXPECT_EQ(refAllocCount, 1001);

  PurgeRefs();
  EXPECT_EQ(Blocks(), 2) << "the second block still holds a kept reference";
  TrashRef(extra);
  PurgeRefs();  // reclaims the reference
  EXPECT_EQ(Blocks(), 2);
  PurgeRefs();  // finds the block empty
  EXPECT_EQ(Blocks(), 1);
  EXPECT_EQ(refZone, first);

  for (EntryRef* r : refs) TrashRef(r);
  PurgeRefs();
  PurgeRefs();
  EXPECT_EQ(Blocks(), 1) << "the first block is never released";
  EXPECT_EQ(refAllocCount, 0);
  EXPECT_EQ(Make(), &refZone->slots[0]) << "freed slots are taken again from the lowest";
}

TEST_F(EntryRefsTest, OwnerCountsDecideWhatAPurgeReclaims) {
  EntryRef* kept = Make();
  EntryRef* loose = Make();
  UntrashRef(kept);
  // Purging again and again does not wear down a held reference's count.
  for (int i = 0; i < 3; i++) PurgeRefs();
  EXPECT_TRUE(Live(kept));
  EXPECT_TRUE(ValidRef(kept));
  EXPECT_FALSE(Live(loose));
  EXPECT_FALSE(loose->b.valid);
  EXPECT_EQ(nontrashCounter, 1);
  TrashRef(kept);
  PurgeRefs();
  EXPECT_FALSE(Live(kept));
}

TEST_F(EntryRefsTest, OwnerCountsNeitherWrapBelowZeroNorAboveTheTop) {
  EntryRef* ref = Make();
  // The count is unsigned and has 16 bits. Going below 0 it would wrap to 65535, and the reference
  // would never be reclaimed.
  TrashRef(ref);
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().text, "LSTN");
  EXPECT_EQ(ref->keep, 0) << "an unheld reference stays unheld";
  PurgeRefs();
  EXPECT_FALSE(Live(ref));

  EntryRef* busy = Make();
  // The count is set directly to one below the top instead of being raised 65534 times.
  busy->keep = 65534;
  messages.clear();
  UntrashRef(busy);
  EXPECT_EQ(busy->keep, 65535);
  UntrashRef(busy);
  EXPECT_EQ(busy->keep, 65535) << "a full count does not wrap to unheld";
  EXPECT_EQ(messages.count(), 2u);
  // At the top the true number of owners is no longer known, so the count does not come down
  // again; the reference stays for good rather than being reclaimed while someone holds it.
  TrashRef(busy);
  EXPECT_EQ(busy->keep, 65535) << "a saturated count stays held";
  PurgeRefs();
  EXPECT_TRUE(Live(busy));
}

// Marking starts at held references and follows both links, owner and This. Only root is held
// here, and the other three live through it alone.
TEST_F(EntryRefsTest, ReferencesReachedFromAKeptOneSurvive) {
  EntryRef* root = Make();
  UntrashRef(root);
  // root -> owner a; a's This b; b's owner c: a chain of any length.
  EntryRef* c = Make();
  EntryRef* b = MakeEntryRef(entry, kSelfRef, c, REG_REFERENCE);
  EntryRef* a = MakeEntryRef(entry, b, nullptr, REG_REFERENCE);
  root->owner = a;
  EntryRef* stray = MakeEntryRef(entry, kSelfRef, c, REG_REFERENCE);
  PurgeRefs();
  for (EntryRef* r : {root, a, b, c}) EXPECT_TRUE(Live(r));
  EXPECT_FALSE(Live(stray)) << "naming a kept reference does not keep you";
  // Once root is let go, the links among the four do not keep one another alive.
  TrashRef(root);
  PurgeRefs();
  for (EntryRef* r : {root, a, b, c}) EXPECT_FALSE(Live(r));
}

TEST_F(EntryRefsTest, AChainLeadingBackThroughThePoolSurvivesWhole) {
  // Each reference is the owner of the one made after it, over several
  // blocks: the marking meets every link after the reference it reaches.
  std::vector<EntryRef*> chain{Make()};
  for (int i = 1; i < 2500; i++) chain.push_back(Make(chain.back()));
  // And one reached through a `This` link in the middle.
  EntryRef* beside = Make();
  chain[1200]->This = beside;
  EntryRef* stray = Make(chain.front());
  UntrashRef(chain.back());
  PurgeRefs();
  for (size_t i = 0; i < chain.size(); i++) ASSERT_TRUE(Live(chain[i])) << i;
  EXPECT_TRUE(Live(beside));
  EXPECT_FALSE(Live(stray));
  TrashRef(chain.back());
  // One purge only. It reclaims the references but leaves their blocks in place, so the slots can
  // still be read below; a further purge could release the blocks.
  PurgeRefs();
  for (size_t i = 0; i < chain.size(); i++) ASSERT_FALSE(Live(chain[i])) << i;
  EXPECT_FALSE(Live(beside));
}

TEST_F(EntryRefsTest, AFrameReclaimsOnlyTheUnheldReferencesMadeInsideIt) {
  // Made before any frame and held by nobody, this one must survive the frames' purges although an
  // ordinary purge would take it.
  EntryRef* before = Make();
  StartPurgeableRefFrame();
  EntryRef* inside = Make();
  EntryRef* held = Make();
  UntrashRef(held);
  StartPurgeableRefFrame();
  EntryRef* deeper = Make();
  StartPurgeableRefFrame();
  PurgeCurrentRefFrame();  // an empty frame: nothing of the outer ones goes
  EXPECT_TRUE(Live(deeper));
  EXPECT_TRUE(Live(inside));
  PurgeCurrentRefFrame();
  EXPECT_FALSE(Live(deeper));
  EXPECT_TRUE(Live(inside));
  PurgeCurrentRefFrame();
  EXPECT_FALSE(Live(inside));
  // Holding a reference carries it beyond the end of its frame.
  EXPECT_TRUE(Live(held));
  EXPECT_TRUE(Live(before));
  EXPECT_EQ(before->keep, 0) << "the frame's protection is taken back";
  EXPECT_EQ(currentTimeStamp, 0);
  EXPECT_EQ(realTimeStamp, 0);
  PurgeCurrentRefFrame();  // unbalanced: nothing happens
  EXPECT_EQ(realTimeStamp, 0);
  EXPECT_TRUE(Live(before));
  TrashRef(held);
}

// The stamp in use stops at 15 while the real depth goes on counting, 17 here. The two frames
// above the limit share the stamp of the 15th, so ending them must not purge, or it would take
// references of the 15th frame that is still open.
TEST_F(EntryRefsTest, FramesDeeperThanFifteenPurgeNothing) {
  for (int i = 0; i < 15; i++) StartPurgeableRefFrame();
  EXPECT_EQ(currentTimeStamp, 15);
  StartPurgeableRefFrame();
  StartPurgeableRefFrame();
  EXPECT_EQ(currentTimeStamp, 15);
  EXPECT_EQ(realTimeStamp, 17);
  EntryRef* deep = Make();
  PurgeCurrentRefFrame();
  PurgeCurrentRefFrame();
  EXPECT_TRUE(Live(deep));
  EXPECT_EQ(currentTimeStamp, 15);
  // The real depth is back at 15, so this end belongs to a frame with a stamp of its own, and
  // deep, made under that stamp, is reclaimed.
  PurgeCurrentRefFrame();  // the 15th frame purges again
  EXPECT_FALSE(Live(deep));
  EXPECT_EQ(currentTimeStamp, 14);
  for (int i = 0; i < 14; i++) PurgeCurrentRefFrame();
  EXPECT_EQ(currentTimeStamp, 0);
}

TEST_F(EntryRefsTest, ZoneCheckAcceptsAnyPointerIntoALiveSlot) {
  EntryRef* ref = Make();
  // Three bytes into the slot is no proper reference, but the check asks only which slot the
  // address falls in.
  auto* middle = reinterpret_cast<EntryRef*>(reinterpret_cast<char*>(ref) + 3);
  EXPECT_EQ(CheckRefInZone(middle), 1);
  EXPECT_EQ(messages.count(), 0u);

  struct Case {
    EntryRef* ref;
    const char* message;
  };
  EntryRef outside{};
  EntryRef* freed = Make();
  PurgeRefs();
  // The last slot of the block was not handed out in this test and gives the same message as a
  // reclaimed one: both count as free.
  const Case cases[] = {{nullptr, "NRF"}, {&outside, "RNIZ"}, {freed, "FRA"}, {&refZone->slots[999], "FRA"}};
  for (const Case& c : cases) {
    messages.clear();
    EXPECT_EQ(CheckRefInZone(c.ref), 0);
    ASSERT_EQ(messages.count(), 1u);
    EXPECT_EQ(messages.last().text, c.message);
    EXPECT_EQ(messages.last().header, "Program Error");
  }
}

TEST_F(EntryRefsTest, AReferenceFromBeforeAResetFailsTheZoneCheck) {
  EntryRef* ref = Make();
  UntrashRef(ref);
  // The reset does not look at owner counts, so a reference that is still held is dropped as well.
  InitConfigRefs();
  EXPECT_EQ(CheckRefInZone(ref), 0) << "its slot counts as unused again";
  EXPECT_EQ(messages.last().text, "FRA");
  // The zone check has to come before this, since slot 0 now holds a live reference again and an
  // old pointer to it would look good.
  EXPECT_EQ(Make(), &refZone->slots[0]);
}

// The count keeps the reference's slot but not its entry. ValidRef just answers 0; ValidateRef
// also sets ConfigErr and shows the message.
TEST_F(EntryRefsTest, ReferencesToAFreedEntryAreInvalid) {
  EntryType* other = EntryAlloc("F");
  EntryRef* ref = MakeEntryRef(other, kSelfRef, nullptr, REG_REFERENCE);
  UntrashRef(ref);
  FreeEntry(other, 1);
  EXPECT_EQ(ValidRef(ref), 0);
  EXPECT_EQ(messages.count(), 0u) << "ValidRef says nothing of its own";
  EXPECT_EQ(ValidateRef(ref), 0);
  EXPECT_EQ(ConfigErr, InvalidRef);
  ASSERT_EQ(messages.count(), 1u);
  EXPECT_EQ(messages.last().text, "BRE");
  TrashRef(ref);
}

TEST_F(EntryRefsTest, CreationCopiesFlagsFromTheEntryOrTheOwner) {
  EntryType* result = EntryAlloc("R");
  result->flags.o.result = 1;
  // 0x30 sets two bits above the lowest four, and these must not reach the stored kind.
  EntryRef* owner = MakeEntryRef(result, kSelfRef, nullptr, REG_REFERENCE | 0x30);
  EXPECT_EQ(owner->b.type, REG_REFERENCE) << "only four bits of the kind are kept";
  EXPECT_EQ(owner->This, owner);
  EXPECT_TRUE(owner->b.result);
  EntryRef* child = MakeEntryRef(entry, owner, owner, LIST_REFERENCE);
  // The entry E has no result flag, so the child can have it only from its owner.
  EXPECT_TRUE(child->b.result);
  EXPECT_FALSE(child->b.xres);
  EXPECT_EQ(child->This, owner);
  EXPECT_EQ(child->b.type, LIST_REFERENCE);
  // The copy takes over the owner but not the owner count, and kSelfRef makes it point to itself
  // instead of to the child's This.
  EntryRef* copy = DuplicateReference(child, kSelfRef);
  EXPECT_EQ(copy->This, copy);
  EXPECT_EQ(copy->owner, owner);
  EXPECT_EQ(copy->keep, 0);
}

TEST_F(EntryRefsTest, TheLastHiddenReferenceFreesItsHiddenEntry) {
  SInt16 before = hiddenAllocCount;
  EntryRef* hidden = MakeHiddenEntry("H");
  ASSERT_NE(hidden, nullptr);
  EntryRef* copy = DuplicateReference(hidden, kSelfRef);
  // The hidden entry has a count of its own for the references that share it, separate from the
  // owner count of each reference.
  EXPECT_EQ(reinterpret_cast<HiddenEntryType*>(hidden->entry)->keep, 2);
  UntrashRef(copy);
  // The first reference is unheld and goes; the entry's count drops to one and the copy keeps it.
  PurgeRefs();
  EXPECT_EQ(hiddenAllocCount, before + 1) << "one reference still shares it";
  EXPECT_TRUE(ValidRef(copy));
  TrashRef(copy);
  PurgeRefs();
  EXPECT_EQ(hiddenAllocCount, before);
}

TEST_F(EntryRefsTest, PurgeAllRefsEmptiesThePool) {
  for (int i = 0; i < 1500; i++) UntrashRef(Make());
  EXPECT_EQ(Blocks(), 2);
  // Owner counts do not matter here, unlike in PurgeRefs, and the second block is released in the
  // same call.
  PurgeAllRefs();
  EXPECT_EQ(Blocks(), 1);
  EXPECT_EQ(refAllocCount, 0);
  EXPECT_EQ(Make(), &refZone->slots[0]);
}

TEST_F(EntryRefsTest, AfterTheScriptsMemoryIsGonePurgesAndLookupsTouchNothingOfIt) {
  // The strings and entries get a zone of their own, so that closing it takes away everything the
  // references point to.
  ExpZoneRec* scriptZone = NewExpZone(100000);
  ExpZoneRec* saved = SetCurExpZone(scriptZone);
  Load({"h\r", "E:: 1\r", "F:: 2\r"});
  ASSERT_NE(Locate("E"), nullptr);
  ASSERT_NE(MakeHiddenEntry("H"), nullptr);
  // What closing a script does: the zone goes, then all references.
  SetCurExpZone(saved);
  CloseExpZone(scriptZone);
  ConfigStrings = nullptr;
  ConfigLocations = nullptr;
  ConfigUpdates = nullptr;
  NumConfigStrings = NumConfigLocations = scriptStringCount = 0;
  // The zone is already closed, so the references must be dropped without a look at their entries;
  // the hidden one is still counted off.
  PurgeAllRefs();
  EXPECT_EQ(hiddenAllocCount, 0);
  PurgeRefs();
  EXPECT_EQ(Locate("E"), nullptr);
}

TEST_F(EntryRefsTest, ListingNamesEveryLiveReference) {
  EntryRef* a = Make();
  // The second reference names the first as its owner and as its This, so one line of the list
  // shows links to another reference.
  MakeEntryRef(entry, a, a, REG_REFERENCE);
  infstr inf = newinfstr(100);
  MakeReferenceNameList(inf);
  std::string text(inftext(inf), static_cast<size_t>(inflength(inf)));
  tossinfstr(inf);
  // Searching backwards from position 0 can match only at the start, so this asks whether the list
  // begins with its title lines.
  EXPECT_EQ(text.rfind("\rReferences\rkeep.type _refid_[ref](entry) owner this c: carried\r", 0), 0u);
  // Owner count 0, kind r and number 1, in the order the title line gives. The next check reads
  // on: entry E, no owner, shown as number 0, and This as number 1, the reference itself.
  EXPECT_NE(text.find(" 0.r _1_["), std::string::npos) << text;
  EXPECT_NE(text.find("](E) _0_[0](<0>) _1_["), std::string::npos) << text;
  EXPECT_EQ(text.back(), '\r');
}

}  // namespace
