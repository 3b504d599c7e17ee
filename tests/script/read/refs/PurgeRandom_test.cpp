// The purge against a plain reachability search, over random pools that
// grow, link, hold and let go through many purges and purgeable frames: a
// purge keeps exactly the held references and what they reach, whatever
// earlier purges left behind in the marks and the blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

#include "script/read/EntryRefs.h"
#include "script/read/EntryTable.h"
#include "script/read/entrytable/TableFixture.h"
#include "script/values/ValuePools.h"

namespace {

struct PurgeRandomTest : TableTest {
  std::mt19937 rng{20261228};
  EntryType* entry = nullptr;
  // Every reference made and not yet reclaimed, with the frame depth it was
  // made at and the values of its by-value inline entry, if any.
  struct Made {
    EntryRef* ref;
    SInt16 stamp;
    EntryRef* named;  // named by the inline entry's values; null: none
  };
  std::vector<Made> live;

  void SetUp() override {
    TableTest::SetUp();
    InitMiscZones();
    entry = EntryAlloc("E");
  }
  void TearDown() override {
    for (Made& m : live)
      while (m.ref->keep) TrashRef(m.ref);
    PurgeRefs();
    CloseMiscZones();
    TableTest::TearDown();
  }

  int Below(int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); }
  EntryRef* Any() { return live.empty() ? nullptr : live[static_cast<size_t>(Below(static_cast<int>(live.size())))].ref; }

  void MakeOne() {
    EntryRef* named = nullptr;
    EntryRef* ref = nullptr;
    if (Below(12) == 0 && !live.empty()) {
      // A by-value inline entry whose one value names another reference.
      InlineEntryType* inl = InlineEntryMalloc();
      ASSERT_NE(inl, nullptr);
      inl->entry.types = inl->types;
      inl->entry.tokens = &inl->tokensPtr;
      inl->entry.line = -2;
      inl->keep = 1;
      named = Any();
      TokenValue* values = TVAlloc(sizeof(TokenValue));
      SetTVNonRoot(values);
      values[0] = TokenValue{};
      values[0].flags = reference_tok_info;
      values[0].result.ref = named;
      inl->tokens = values;
      inl->count = 1;
      ref = MakeEntryRef(&inl->entry, kSelfRef, nullptr, INLINE_REFERENCE);
      ref->dispose = 1;
    } else {
      ref = MakeEntryRef(entry, Below(3) ? kSelfRef : Any(), Below(2) ? Any() : nullptr, REG_REFERENCE);
    }
    ASSERT_NE(ref, nullptr);
    live.push_back({ref, currentTimeStamp, named});
  }

  // What a purge holding the references stamped before `framesBelow` keeps.
  std::set<EntryRef*> Survivors(SInt16 framesBelow) const {
    std::set<EntryRef*> marked;
    std::vector<EntryRef*> work;
    auto mark = [&](EntryRef* r) {
      if (r && r != kSelfRef && marked.insert(r).second) work.push_back(r);
    };
    auto links = [&](const Made& m) {
      mark(m.ref->This);
      mark(m.ref->owner);
      mark(m.named);
    };
    std::vector<const Made*> byRef;
    for (const Made& m : live) {
      byRef.push_back(&m);
      if (m.ref->keep || m.stamp < framesBelow) links(m);
    }
    std::sort(byRef.begin(), byRef.end(), [](const Made* a, const Made* b) { return a->ref < b->ref; });
    while (!work.empty()) {
      EntryRef* r = work.back();
      work.pop_back();
      auto it = std::lower_bound(byRef.begin(), byRef.end(), r, [](const Made* m, EntryRef* x) { return m->ref < x; });
      if (it != byRef.end() && (*it)->ref == r) links(**it);
    }
    std::set<EntryRef*> keep;
    for (const Made& m : live)
      if (m.ref->keep || m.stamp < framesBelow || marked.count(m.ref)) keep.insert(m.ref);
    return keep;
  }

  void PurgeAndCheck(bool frame, int step) {
    std::set<EntryRef*> distinct;
    for (const Made& m : live) distinct.insert(m.ref);
    ASSERT_EQ(distinct.size(), live.size()) << "a live slot handed out again, step " << step;
    SInt16 framesBelow = frame ? currentTimeStamp : 0;
    std::set<EntryRef*> expected = Survivors(framesBelow);
    if (frame)
      PurgeCurrentRefFrame();
    else
      PurgeRefs();
    std::vector<Made> kept;
    for (const Made& m : live) {
      bool alive = CheckRefInZone(m.ref) == 1;
      ASSERT_EQ(alive, expected.count(m.ref) == 1) << "step " << step << (frame ? " frame" : " full");
      if (alive) kept.push_back(m);
    }
    live.swap(kept);
    messages.clear();  // the zone checks of what went
    EXPECT_EQ(refAllocCount, static_cast<SInt32>(live.size())) << "step " << step;
    for (EntryRefZone* z = refZone; z; z = z->next)
      for (SInt16 i = 0; i < z->end; i++) {
        const EntryRef& r = z->slots[i];
        ASSERT_FALSE(!r.b.free && (r.b.referenced || r.b.refset)) << "marks left behind, step " << step;
      }
  }
};

TEST_F(PurgeRandomTest, PurgesKeepWhatAPlainReachabilitySearchKeeps) {
  std::vector<EntryRef*> held;
  int frames = 0;
  for (int step = 0; step < 400; step++) {
    int n = Below(120);
    for (int i = 0; i < n; i++) {
      ASSERT_NO_FATAL_FAILURE(MakeOne());
      if (Below(3) == 0) {
        UntrashRef(live.back().ref);
        held.push_back(live.back().ref);
      }
    }
    // Hold some, let go of some, and relink a few.
    for (int i = Below(4); i > 0 && !live.empty(); i--) {
      EntryRef* r = Any();
      UntrashRef(r);
      held.push_back(r);
    }
    for (int i = Below(6); i > 0 && !held.empty(); i--) {
      size_t at = static_cast<size_t>(Below(static_cast<int>(held.size())));
      TrashRef(held[at]);
      held.erase(held.begin() + static_cast<ptrdiff_t>(at));
    }
    for (int i = Below(3); i > 0 && !live.empty(); i--) {
      EntryRef* r = Any();
      if (r->b.type == REG_REFERENCE) r->owner = Any();
    }
    switch (Below(6)) {
      case 0:
        if (frames < 4) {
          StartPurgeableRefFrame();
          frames++;
        }
        break;
      case 1:
        if (frames > 0) {
          frames--;
          ASSERT_NO_FATAL_FAILURE(PurgeAndCheck(true, step));
        }
        break;
      default:
        ASSERT_NO_FATAL_FAILURE(PurgeAndCheck(false, step));
    }
    // Once in a while all but a few held ones go, leaving blocks empty or
    // nearly so.
    if (step % 97 == 96) {
      std::vector<EntryRef*> few;
      for (EntryRef* r : held)
        if (Below(40) == 0)
          few.push_back(r);
        else
          TrashRef(r);
      held.swap(few);
      for (Made& m : live)
        if (m.ref->b.type == REG_REFERENCE && !m.ref->keep) m.ref->owner = nullptr, m.ref->This = m.ref;
      ASSERT_NO_FATAL_FAILURE(PurgeAndCheck(false, step));
    }
  }
  while (frames-- > 0) ASSERT_NO_FATAL_FAILURE(PurgeAndCheck(true, 400));
  for (EntryRef* r : held) TrashRef(r);
}

}  // namespace
