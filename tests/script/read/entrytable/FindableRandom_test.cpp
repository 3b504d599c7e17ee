// The entry table's lookup by name against a walk of its chains, through
// random filings, removals and renames (names differing only in case, names
// filed under one hash, and two records of one name after a rename, among
// them).
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "foundations/lists/StringUtils.h"
#include "script/read/EntryTable.h"
#include "script/read/entrytable/TableFixture.h"

namespace {

using FindableRandomTest = TableTest;

// The first findable record of `name` in its chain: what the lookup must
// answer.
EntryType* ChainAnswer(const char* name) {
  for (EntryTableRec* rec = EntryTable[Hash(name)]; rec; rec = rec->next)
    if (rec->findable && rec->entry && rec->entry->name && stricmp_2(rec->entry->name, name) == 0) return rec->entry;
  return nullptr;
}

char* ZoneName(const std::string& name) {
  auto* copy = static_cast<char*>(ExpMalloc(static_cast<SInt32>(name.size() + 1)));
  std::memcpy(copy, name.c_str(), name.size() + 1);
  return copy;
}

TEST_F(FindableRandomTest, LookupsAgreeWithTheChainsThroughFilingsRemovalsAndRenames) {
  std::vector<std::string> pool;
  for (int i = 0; i < 150; i++) pool.push_back((i % 3 ? "Entry" : "entry") + std::to_string(i / 3));
  // Names of one prefix whose last characters agree in their low bits, which
  // the filing groups by: each group files them under one hash.
  for (const char* name : {"Stim1", "StimA", "Stimq", "Stima", "A", "Q", "1"}) pool.push_back(name);
  std::mt19937 rng{1228};
  auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
  std::vector<EntryType*> live;
  for (int step = 0; step < 1500; step++) {
    SCOPED_TRACE(step);
    size_t what = pick(4);
    if (what < 2 || live.empty()) {
      const std::string& name = pool[pick(pool.size())];
      if (EntryTableRec* rec = GetNewTablePos(name.c_str(), 1)) {
        rec->entry = EntryAlloc(name.c_str());
        live.push_back(rec->entry);
      }
    } else if (what == 2) {
      size_t i = pick(live.size());
      SInt16 line = 0;
      UnallocEntryByNameOrPtr(nullptr, live[i], &line, 1);
      live.erase(live.begin() + static_cast<long>(i));
    } else {
      EntryType* entry = live[pick(live.size())];
      char* oldName = entry->name;
      entry->name = ZoneName(pool[pick(pool.size())]);
      CorrctHash(entry, oldName);
      ExpFree(oldName);
    }
    for (const std::string& name : pool) {
      EntryRef* ref = Locate(name.c_str());
      ASSERT_EQ(ref ? ref->entry : nullptr, ChainAnswer(name.c_str())) << name;
    }
    if (step % 100 == 99) PurgeRefs();
  }
}

}  // namespace
