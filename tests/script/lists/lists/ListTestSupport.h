// Lists built by hand for the selection tests: an entry with a list
// information record in the test's zone and a list reference viewing it.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundations/memory/ExpZone.h"
#include "foundations/system/ExpRandom.h"
#include "script/lists/Lists.h"
#include "script/model/ListInfo.h"
#include "script/read/EntryRefs.h"
#include "script/values/markers/MarkerTestSupport.h"

struct ListShape {
  SInt16 size = 3;
  SInt8 access = aSeq;
  SInt16 step = 1;
  SInt16 block = 1;
  SInt16 grip = 1;
  std::vector<SInt16> weights = {};
  SInt16 history = 1;
  SInt16 offset = 0;
  bool carryCopy = false;  // with the smallest-list copy of the usage
};

struct ListTest : PoolTest {
  // A plain reference to an entry "L<n>" whose list information has `shape`.
  EntryRef* HandList(const ListShape& shape) {
    char name[16];
    std::snprintf(name, sizeof name, "L%zu", made_.size());
    EntryRef* ref = Entry(name, "a");
    auto* li = static_cast<ListInfoType*>(ExpMalloc(sizeof(ListInfoType)));
    std::memset(li, 0, sizeof *li);
    li->access = shape.access;
    li->accessData = shape.step;
    li->size = shape.size;
    li->mapping = static_cast<UInt8*>(ExpMalloc(shape.size + 1));
    std::memset(li->mapping, 0, shape.size + 1);
    li->last = static_cast<SInt16*>(ExpMalloc(sizeof(SInt16) * (shape.history + 2)));
    li->last[0] = static_cast<SInt16>(shape.history - 1);
    for (SInt16 i = 1; i <= shape.history + 1; i++) li->last[i] = -1;
    li->last[shape.history + 1] = 1;
    if (!shape.weights.empty()) {
      li->weights = static_cast<SInt16*>(ExpMalloc(sizeof(SInt16) * shape.size));
      for (SInt16 i = 0; i < shape.size; i++) li->weights[i] = shape.weights[i];
    }
    li->block = static_cast<SInt16>(shape.block * shape.grip);
    li->grip = shape.grip;
    li->offset = shape.offset;
    if (shape.carryCopy) li->f_CopyMapping = static_cast<UInt8*>(std::calloc(shape.size + 1, 1));
    ref->entry->listInfo = li;
    made_.push_back(ref->entry);
    return ref;
  }
  // The plain view of a list, as the list functions see it.
  static EntryRef* View(EntryRef* ref) {
    ListInfoType* li = ref->entry->listInfo;
    EntryRef* view = MakeEntryRef(ref->entry, ref, nullptr, LIST_REFERENCE);
    view->special.listDef = {li->size, li->offset, li->access, li->accessMod, li->accessData};
    return view;
  }
  EntryRef* ViewOf(const ListShape& shape) { return View(HandList(shape)); }
  // The 1-based items of `n` selections.
  static std::vector<int> Walk(EntryRef* view, int n) {
    std::vector<int> items;
    for (int i = 0; i < n; i++) {
      EXPECT_EQ(SelectNew(view, nullptr), 1);
      items.push_back(view->entry->listInfo->last[1] + 1);
    }
    return items;
  }
  void TearDown() override {
    for (EntryType* e : made_) {
      std::free(e->listInfo->f_CopyMapping);
      e->listInfo = nullptr;  // the zone takes the records
    }
    PoolTest::TearDown();
  }
  static void Seed(SInt32 seed) { ExpSeedRandom(scriptRandom, seed); }

 private:
  std::vector<EntryType*> made_;
};
