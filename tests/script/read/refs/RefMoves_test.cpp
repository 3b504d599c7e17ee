// Moving and invalidating the references of entries against a plain model,
// over random pools spread across many blocks, purged now and then, with
// moves one at a time and in batches: every live reference ends on the
// entry, and with the validity, that applying each step in turn to every
// reference gives. By-value inline copies among them go invalid with their
// source, wherever their block's other references point.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "script/read/EntryRefs.h"
#include "script/read/EntryTable.h"
#include "script/read/entrytable/TableFixture.h"
#include "script/read/refs/InlineCopy.h"
#include "script/values/ValuePools.h"

namespace {

struct RefMovesRandomTest : TableTest {
  std::mt19937 rng{20261228};
  std::vector<EntryType*> entries;
  // Every held reference with the entry and validity the model gives it.
  struct Expected {
    EntryRef* ref;
    EntryType* entry;
    bool valid;
    EntryType* source = nullptr;  // of a by-value inline copy
  };
  std::vector<Expected> held;
  // Entries that references were last moved onto: moving those on again
  // moves references that earlier moves wrote.
  std::vector<EntryType*> targets;

  void SetUp() override {
    TableTest::SetUp();
    InitMiscZones();
  }
  void TearDown() override {
    for (Expected& e : held) TrashRef(e.ref);
    PurgeRefs();
    CloseMiscZones();
    TableTest::TearDown();
  }

  int Below(int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); }
  EntryType* AnyEntry() { return entries[static_cast<size_t>(Below(static_cast<int>(entries.size())))]; }
  EntryType* AnySource() {
    return targets.empty() || Below(2) ? AnyEntry() : targets[static_cast<size_t>(Below(static_cast<int>(targets.size())))];
  }

  // Unheld references go with the next purge; each step also makes some,
  // so the held ones share blocks with slots that come and go. A step's
  // references name a few neighbouring entries, as a read of a script's
  // entries one after another does.
  void MakeSome() {
    auto first = static_cast<size_t>(Below(static_cast<int>(entries.size())));
    std::vector<EntryRef*> made;
    for (int i = Below(2500); i > 0; i--) {
      EntryRef* ref = nullptr;
      EntryType* entry = entries[std::min(entries.size() - 1, first + static_cast<size_t>(Below(3)))];
      EntryType* source = nullptr;
      if (Below(40) == 0) {
        // Its source lies anywhere, away from what the block's others name.
        source = AnySource();
        ref = MakeInlineCopy(source);
        ASSERT_NE(ref, nullptr);
        entry = ref->entry;
      } else if (Below(8) == 0 && !made.empty()) {
        // A copy of one made now, or of one held from an earlier step: that
        // names an entry its new block may name nothing near.
        EntryRef* from = made[static_cast<size_t>(Below(static_cast<int>(made.size())))];
        if (!held.empty() && Below(2)) from = held[static_cast<size_t>(Below(static_cast<int>(held.size())))].ref;
        entry = from->entry;
        if (IsByValueInline(from)) source = reinterpret_cast<InlineEntryType*>(from->entry)->source;
        ref = DuplicateReference(from, kSelfRef);
      } else {
        ref = MakeEntryRef(entry, kSelfRef, nullptr, REG_REFERENCE);
      }
      ASSERT_NE(ref, nullptr);
      made.push_back(ref);
      if (Below(4) == 0) {
        UntrashRef(ref);
        held.push_back({ref, entry, ref->b.valid == 1, source});
      }
    }
  }

  void Move(EntryType* from, EntryType* to, bool batched) {
    if (batched)
      ChangeEntryReferencesInBatch(from, to);
    else
      ChangeEntryReferences(from, to);
    for (Expected& e : held)
      if (e.entry == from) e.entry = to, e.valid = true;
    targets.push_back(to);
    if (targets.size() > 4) targets.erase(targets.begin());
  }

  void Invalidate(EntryType* entry) {
    InvalidateEntryReferencesInBatch(entry);
    for (Expected& e : held)
      if (e.entry == entry || e.source == entry) e.valid = false;
  }

  void Check(int step) {
    for (const Expected& e : held) {
      ASSERT_EQ(e.ref->entry, e.entry) << "step " << step;
      ASSERT_EQ(e.ref->b.valid == 1, e.valid) << "step " << step;
    }
  }
};

TEST_F(RefMovesRandomTest, MovesAndInvalidationsReachEveryReferenceAPlainWalkReaches) {
  for (int i = 0; i < 60; i++) entries.push_back(EntryAlloc(("E" + std::to_string(i)).c_str()));
  int blocks = 0;
  for (int step = 0; step < 200; step++) {
    ASSERT_NO_FATAL_FAILURE(MakeSome());
    // A new entry now and then, as a parse again makes a fresh tree.
    if (Below(3) == 0) entries.push_back(EntryAlloc(("New" + std::to_string(step)).c_str()));
    switch (Below(8)) {
      case 0:
      case 1:
      case 2:
        Move(AnySource(), AnyEntry(), false);
        break;
      case 3:
      case 4: {
        // Chains of moves in one batch, as the entries of a tree parsed
        // again, sometimes with an invalidation among them.
        RefBatchScope batch;
        for (int n = Below(5) + 1; n > 0; n--) {
          if (Below(6) == 0)
            Invalidate(AnySource());
          else
            Move(AnySource(), AnyEntry(), true);
        }
        break;
      }
      case 5:
      case 6: {
        RefBatchScope batch;
        EntryType* a = AnySource();
        EntryType* b = AnyEntry();
        Move(a, b, true);
        Move(b, AnyEntry(), true);
        break;
      }
      default:
        PurgeRefs();
    }
    // Some let go, so that purges shrink what blocks hold.
    for (int i = Below(20); i > 0 && !held.empty(); i--) {
      size_t at = static_cast<size_t>(Below(static_cast<int>(held.size())));
      TrashRef(held[at].ref);
      held.erase(held.begin() + static_cast<ptrdiff_t>(at));
    }
    ASSERT_NO_FATAL_FAILURE(Check(step));
    int n = 0;
    for (EntryRefZone* z = refZone; z; z = z->next) n++;
    if (n > blocks) blocks = n;
  }
  EXPECT_GE(blocks, 3) << "the pool should span several blocks";
  EXPECT_EQ(messages.count(), 0u);
}

}  // namespace
