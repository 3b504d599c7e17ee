// By-value inline references: shared inline entries released with their
// last reference, the references their values name, and their source.
#include <gtest/gtest.h>

#include "script/read/EntryRefs.h"
#include "script/read/EntryTable.h"
#include "script/read/entrytable/TableFixture.h"
#include "script/values/ValuePools.h"

namespace {

// Builds a by-value inline entry with MakeInline, then holds, drops, purges or invalidates its
// references to see what lives on. Two counts work together: the entry's own keep has one for each
// reference sharing it, while the hold set by UntrashRef and dropped by TrashRef decides whether a
// purge takes a reference. The source is a separate entry which the inline one only names. SetUp
// opens the misc zones after the base fixture, and TearDown closes them before it.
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
  EntryRef* MakeInline(InlineEntryType** out) {
    InlineEntryType* inl = InlineEntryMalloc();
    inl->entry.types = inl->types;
    // The token array is the single pointer inside the inline entry itself, so it lives exactly as
    // long as that entry.
    inl->entry.tokens = &inl->tokensPtr;
    inl->entry.line = -2;
    inl->source = source;
    inl->keep = 1;
    EntryRef* ref = MakeEntryRef(&inl->entry, kSelfRef, nullptr, INLINE_REFERENCE);
    ref->dispose = 1;
    *out = inl;
    return ref;
  }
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

}  // namespace
