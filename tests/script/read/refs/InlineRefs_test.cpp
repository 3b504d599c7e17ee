// By-value inline references: shared inline entries released with their
// last reference, the references their values name, and their source.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "script/read/EntryRefs.h"
#include "script/read/EntryTable.h"
#include "script/read/entrytable/TableFixture.h"
#include "script/read/refs/InlineCopy.h"
#include "script/values/ValuePools.h"

namespace {

struct InlineRefsTest : TableTest {
  EntryType* source = nullptr;
  void SetUp() override {
    TableTest::SetUp();
    InitMiscZones();
    source = EntryAlloc("Src");
  }
  void TearDown() override {
    CloseMiscZones();
    TableTest::TearDown();
  }
  // A by-value inline entry made from `source`, with one reference.
  EntryRef* MakeInline(InlineEntryType** out) { return MakeInlineCopy(source, out); }
};

TEST_F(InlineRefsTest, TheInlineEntryGoesWithTheLastReferenceSharingIt) {
  SInt16 before = inlineAllocCount;
  InlineEntryType* inl = nullptr;
  EntryRef* ref = MakeInline(&inl);
  EntryRef* copy = DuplicateReference(ref, kSelfRef);
  EXPECT_EQ(inl->keep, 2);
  EXPECT_EQ(copy->This, copy);
  // Only the copy is held, so the purge takes ref and the shared count drops from 2 to 1 without
  // freeing the entry.
  UntrashRef(copy);
  PurgeRefs();
  EXPECT_TRUE(ref->b.free);
  EXPECT_EQ(inl->keep, 1);
  EXPECT_EQ(inlineAllocCount, before + 1);
  EXPECT_TRUE(ValidRef(copy));
  TrashRef(copy);
  PurgeRefs();
  EXPECT_TRUE(copy->b.free);
  EXPECT_EQ(inlineAllocCount, before);
}

TEST_F(InlineRefsTest, AHeldInlineReferenceKeepsWhatItsValuesName) {
  InlineEntryType* inl = nullptr;
  EntryRef* ref = MakeInline(&inl);
  EntryRef* target = MakeEntryRef(source, kSelfRef, nullptr, REG_REFERENCE);
  TokenValue* values = TVAlloc(sizeof(TokenValue));
  SetTVNonRoot(values);
  values[0] = TokenValue{};
  values[0].flags = reference_tok_info;
  // No hold is put on the target, so its survival below shows that a purge follows this value.
  values[0].result.ref = target;
  inl->tokens = values;
  inl->count = 1;
  UntrashRef(ref);
  PurgeRefs();
  EXPECT_FALSE(target->b.free) << "named by the values of a held inline entry";
  TrashRef(ref);
  PurgeRefs();
  EXPECT_TRUE(ref->b.free);
  // The target is expected gone only after this second purge, since the first is the one that
  // takes the reference whose value names it.
  PurgeRefs();
  EXPECT_TRUE(target->b.free);
}

TEST_F(InlineRefsTest, FreeingTheSourceInvalidatesTheInlineReferences) {
  InlineEntryType* inl = nullptr;
  EntryRef* ref = MakeInline(&inl);
  UntrashRef(ref);
  source->version[0] = 4;
  EXPECT_TRUE(ValidRef(ref));
  EXPECT_EQ(inl->entry.version[0], 4) << "a by-value inline entry follows its source's version";
  // The call is given the source although ref points at the inline entry, so it has to reach ref
  // through the source link.
  EXPECT_EQ(InvalidateEntryReferences(source), 1);
  EXPECT_FALSE(ValidRef(ref));
  TrashRef(ref);
}

// A copy among references that all name one other entry, after a purge
// that freed some of them: invalidating the source must still reach it.
TEST_F(InlineRefsTest, InvalidatingTheSourceReachesACopyAmongReferencesToAnotherEntry) {
  EntryType* before = EntryAlloc("Before");
  source = EntryAlloc("Source");
  EntryType* after = EntryAlloc("After");
  auto at = [](const void* p) { return reinterpret_cast<uintptr_t>(p); };
  for (bool batched : {false, true}) {
    SCOPED_TRACE(batched ? "in a batch" : "one at a time");
    std::vector<EntryRef*> held;
    EntryRef* gone = MakeEntryRef(before, kSelfRef, nullptr, REG_REFERENCE);
    InlineEntryType* inl = nullptr;
    EntryRef* copy = MakeInline(&inl);
    // The others name the entry on the copy's side of the source, so that
    // the source lies outside all that the copy's neighbours name.
    EntryType* other = (at(&inl->entry) > at(source)) == (at(after) > at(source)) ? after : before;
    ASSERT_FALSE(std::min(at(other), at(&inl->entry)) < at(source) && at(source) < std::max(at(other), at(&inl->entry)))
        << "the entries were not allocated in order";
    for (int i = 0; i < 50; i++) held.push_back(MakeEntryRef(other, kSelfRef, nullptr, REG_REFERENCE));
    held.push_back(copy);
    for (EntryRef* r : held) UntrashRef(r);
    PurgeRefs();
    ASSERT_TRUE(gone->b.free);

    if (batched) {
      RefBatchScope batch;
      InvalidateEntryReferencesInBatch(source);
    } else {
      EXPECT_EQ(InvalidateEntryReferences(source), 1);
    }
    EXPECT_FALSE(ValidRef(copy));
    EXPECT_TRUE(ValidRef(held.front())) << "the others name another entry";
    for (EntryRef* r : held) TrashRef(r);
    PurgeRefs();
  }
}

}  // namespace
