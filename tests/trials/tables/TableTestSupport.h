// Shared set-up of the factor-table tests: the Factor builder loaded as
// "Factor2" for a script held in memory (so its texts and the table
// procedures of the registry are there), three test modules in the
// testing table (an order procedure that records what it receives, a
// deletion procedure, and a module of no table group), the script's
// random generator seeded, and tables read and freed again.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "../factor/FactorTestSupport.h"
#include "foundations/system/ExpRandom.h"
#include "script/values/ValuePools.h"
#include "trials/tables/Table.h"
#include "trials/tables/TableAccess.h"
#include "trials/tables/TableCells.h"
#include "trials/tables/TableLookups.h"
#include "trials/tables/TableReader.h"

constexpr SInt32 kRecorderID = 'Rrec';
constexpr SInt32 kDeleterID = 'Rdel';
constexpr SInt32 kPlainID = 'Rpln';

class TableTest : public FactorTest {
 protected:
  // The recorder's answer to 'Racc', when set: the cell it chooses.
  std::function<factor::CountT(factor::Table*)> recorderChoice;

  void SetUp() override {
    FactorTest::SetUp();
    qorx_test::AddTestingQORX("Recorder(Rrec:TORD)", ModuleMain<1>);
    qorx_test::AddTestingQORX("Deleter(Rdel:TDEL)", ModuleMain<2>);
    qorx_test::AddTestingQORX("Plain(Rpln)", ModuleMain<3>);
    Module(1).handles = {'Rini', 'Racc', 'Racr', 'Rdup', 'Rdin'};
    Module(1).onMessage = [this](SInt32 msg, void* data) {
      if (msg == 'Racc' && recorderChoice) {
        auto* t = static_cast<factor::Table*>(data);
        t->current = recorderChoice(t);
      }
    };
    Module(2).handles = {'Ddel'};
    ExpSeedRandom(scriptRandom, 7);
  }

  void TearDown() override {
    for (const Tables& t : made_) factor::FreeTables(t.recs, t.count);
    made_.clear();
    EXPECT_EQ(factor::pureTableReadStart, 0) << "every reading ended";
    EXPECT_TRUE(!factor::pureTables || factor::pureTables->count == 0) << "the cache is empty between readings";
    recorderChoice = nullptr;
    FactorTest::TearDown();
  }

  // The script: the experiment "Exp" (built by "Factor2") and `entries`;
  // the builder is loaded and no message is left.
  void OpenTables(std::vector<Slot> entries) {
    entries.insert(entries.begin(), Slot("Exp::\r Format: Factor2\r"));
    Open(entries);
    Hold();
    messages.clear();
  }

  struct Tables {
    factor::Table* recs = nullptr;
    SInt16 count = 0;
    factor::Table& operator[](SInt16 i) const { return recs[i]; }
  };
  // The tables of `entry`'s "Tables", freed when the test ends.
  Tables Read(const char* entry, VersionMarker** vm = nullptr) {
    Tables t;
    t.recs = factor::ReadTableStructure(Entry(entry), &t.count, 0, vm);
    made_.push_back(t);
    return t;
  }

  // The names of a cell's nested tables, in order.
  static std::vector<std::string> NestedNames(const factor::Table& t, factor::CountT cell) {
    std::vector<std::string> names;
    for (factor::SubT i = 0; t.nested && t.nested[cell] && i < t.nestedCounts[cell]; ++i)
      names.emplace_back(t.nested[cell][i].name);
    return names;
  }

  static std::vector<factor::WeightT> Weights(const factor::WeightT* w, factor::CountT n) {
    return w ? std::vector<factor::WeightT>(w, w + n) : std::vector<factor::WeightT>{};
  }

  // Puts the table on `cell`, its sub-tables following.
  static void SetCell(factor::Table& t, factor::CountT cell) {
    t.current = cell;
    factor::PropogateCurrentIndex(&t);
  }

 private:
  std::vector<Tables> made_;
};
