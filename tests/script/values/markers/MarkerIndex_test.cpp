// The duplicate check of version markers against a plain walk of the
// leaves, over trees grown, shared, freed and rebuilt at random: the check
// remembers the tree it was last asked about, so each of those has to
// leave it answering as the walk does.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "MarkerTestSupport.h"
#include "script/model/VersionMarkers.h"
#include "script/values/AttribLocation.h"

namespace {

// Every leaf of `vm`, walked without the engine's help.
bool WalkFinds(VersionMarker* vm, EntryRef* ref, SInt16 accessed, SInt16 expr) {
  std::vector<VersionMarker*> pending{vm};
  while (!pending.empty()) {
    VersionMarker* rec = pending.back();
    pending.pop_back();
    for (; rec; rec = rec->next) {
      if (rec->keep < 0) {
        pending.push_back(JoinSecond(rec));
        continue;
      }
      if (rec->expression == expr && (accessed == 0 || rec->accessed) && ReferenceSameEntry(rec->ref, ref))
        return true;
    }
  }
  return false;
}

int LeafCount(VersionMarker* vm) {
  int n = 0;
  std::vector<VersionMarker*> pending{vm};
  while (!pending.empty()) {
    VersionMarker* rec = pending.back();
    pending.pop_back();
    for (; rec; rec = rec->next) {
      if (rec->keep < 0)
        pending.push_back(JoinSecond(rec));
      else
        n++;
    }
  }
  return n;
}

using MarkerIndexTest = PoolTest;

TEST_F(MarkerIndexTest, DuplicateCheckAgreesWithAWalkOverRandomGrowth) {
  constexpr int kEntries = 100;
  std::vector<EntryRef*> refs;
  for (int i = 0; i < kEntries; i++) refs.push_back(Entry(("E" + std::to_string(i)).c_str()));
  // Second references to some entries: the check is by entry, not by reference.
  for (int i = 0; i < kEntries; i += 4) refs.push_back(MakeEntryRef(refs[i]->entry, kSelfRef, nullptr, REG_REFERENCE));

  std::mt19937 random(104);
  auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
  VersionMarker* trees[2] = {nullptr, nullptr};
  for (int step = 0; step < 1500; step++) {
    VersionMarker*& tree = trees[pick(2)];
    EntryRef* ref = refs[pick(refs.size())];
    const int op = static_cast<int>(pick(100));
    std::string what;
    if (op < 40) {
      what = "appended";
      tree = AppendOneVersion(tree, ref);
    } else if (op < 65) {
      // A collection's way: a fresh leaf in front of the list.
      what = "prepended";
      if (!AlreadyInVersionList(tree, ref, 0, 0)) {
        VersionMarker* leaf = AppendOneVersion(nullptr, ref);
        leaf->next = tree;
        tree = leaf;
      }
    } else if (op < 75) {
      what = "expression appended";
      tree = AppendOneExprVersion(tree, ref);
    } else if (op < 82) {
      what = "accessed";
      if (WalkFinds(tree, ref, 0, 0)) VersionMarkerIsAccessed(tree, ref);
    } else if (op < 87) {
      what = "the other tree appended";
      VersionMarker* other = trees[0] == tree ? trees[1] : trees[0];
      if (other != tree) tree = AppendVersionMarkers(tree, other);
    } else if (op < 91) {
      // The records come back from the pool for the next tree; large trees
      // only, so that trees grow past the size the check starts indexing at.
      what = "freed";
      if (LeafCount(tree) > 30) ReleaseVersionMarkers(&tree);
    } else if (op < 99) {
      what = "nothing";
    } else {
      // References move to another entry, as when an entry is parsed anew.
      what = "references moved";
      EntryRef* to = refs[pick(kEntries)];
      if (to->entry != ref->entry) ChangeEntryReferences(ref->entry, to->entry);
    }
    // Mostly the tree just changed, so that what the check remembers of it
    // carries from step to step; now and then the other one too.
    for (VersionMarker* t : trees) {
      if (t != tree && step % 50 != 0) continue;
      for (EntryRef* r : refs)
        for (SInt16 accessed : {0, 1})
          for (SInt16 expr : {0, 1})
            ASSERT_EQ(AlreadyInVersionList(t, r, accessed, expr) != 0, WalkFinds(t, r, accessed, expr))
                << "step " << step << " after " << what << ", accessed " << accessed << ", expression " << expr;
    }
  }
  // The trees may share records: the last release frees them.
  ReleaseVersionMarkers(&trees[0]);
  ReleaseVersionMarkers(&trees[1]);
  EXPECT_EQ(markAllocCount, 0);
}

}  // namespace
