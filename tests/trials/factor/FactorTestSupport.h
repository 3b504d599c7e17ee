// Shared set-up of the Factor builder's tests: the compiled-experiment
// fixture with the registry's built-in tables (so "Factor" is the real
// module), scripts held in memory, and helpers that load the builder and
// prepare a run through the builder manager.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/experiment/ExperimentTestSupport.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"
#include "trials/factor/design/BlockTree.h"
#include "trials/factor/module/FactorBuilder.h"
#include "trials/factor/engine/FactorEngine.h"
#include "trials/factor/design/FactorLevels.h"
#include "trials/factor/module/FactorScript.h"
#include "trials/factor/module/FactorState.h"
#include "trials/factor/engine/OldFactorEngine.h"
#include "trials/factor/design/TrialCounts.h"

class FactorTest : public ExperimentTest {
 protected:
  SInt16 prepared = 0;

  void SetUp() override {
    ExperimentTest::SetUp();
    Register({});
  }

  void TearDown() override {
    ReleaseSets();
    // A prepared run is given back with its reset, so its structure goes.
    while (prepared > 0 && IMSBInited > 0) {
      DeinitIMSBuilder(1);
      --prepared;
    }
    // A build set the test left open keeps its counts until its end, which
    // never comes: the next test would count on from them.
    factor::actually_ran = 0;
    factor::finished_ok = 0;
    factor::duration_extras = 0;
    factor::rerun_extras = 0;
    factor::skipped_block_count = 0;
    ExperimentTest::TearDown();
  }

  // The script with its experiment entry "Exp" first.
  static void Open(const std::vector<Slot>& entries) { Script(entries, "Exp"); }

  // Loads the builder for the current experiment (a run window's hold).
  static void Hold() { ASSERT_EQ(InitIMSBuilder(0, 0), 1); }

  // Prepares a run ('BPRE') in `mode`; false when a cancel stopped it.
  bool Prepare(SInt16 mode = 0) {
    SInt16 ok = 0;
    const bool completed = Completes([&] { ok = InitIMSBuilder(1, mode); });
    if (completed && ok) ++prepared;
    return completed && ok;
  }

  // The builder's count through its bound slot; `requested` < 0 for none.
  static SInt16 Count(SInt16 requested = -1, SInt16 mode = 0) {
    SInt16 n = requested;
    return CountTrials(requested < 0 ? nullptr : &n, mode, nullptr);
  }

  static EntryRef* Entry(const char* name) {
    std::string copy = name;
    return LocateEntry(copy.data());
  }

  static std::string NameOf(EntryRef* ref) {
    char buffer[256];
    return factor::NameOf(ref, buffer);
  }

  static std::vector<std::string> FactorNames(const factor::Factorization& rec) {
    std::vector<std::string> names;
    for (SInt16 i = 0; rec.factorNames && i < rec.factorNames->count; ++i)
      names.push_back(static_cast<const char*>(GetFromList(rec.factorNames, i)));
    return names;
  }

  static factor::PreCountFactorization PreCount(SInt16 i) {
    return *static_cast<factor::PreCountFactorization*>(GetFromList(factor::preCountFactors, i));
  }

  // Sets up the sets of `entry`'s "Factors" (or `attribute`); the records
  // go back to the engine with `Release`.
  struct Sets {
    factor::Factorization* recs = nullptr;
    SInt16 count = 0;
    factor::Factorization& operator[](SInt16 i) const { return recs[i]; }
  };
  Sets SetUp(const char* entry, const char* attribute = nullptr) {
    Sets sets;
    sets.recs = factor::OldSetUpFactors(Entry(entry), &sets.count, attribute,
                                        attribute ? factor::IndexedCreateTableCrossing : nullptr,
                                        attribute ? factor::CheckTableEmbedded : nullptr, nullptr);
    made.push_back(sets);
    return sets;
  }
  std::vector<Sets> made;
  void ReleaseSets() {
    for (const Sets& s : made) factor::OldFreeFactorInfo(s.recs, s.count);
    made.clear();
    factor::FreeEmbeddedFactors();
  }
};
