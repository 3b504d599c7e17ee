// A script held as config strings, one entry per string, with the value
// pools open, for the tests of the token read interface.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "script/HeldConfigStrings.h"
#include "script/read/EntryTable.h"
#include "script/read/ScriptFiles.h"
#include "script/values/TokenRead.h"
#include "script/values/markers/MarkerTestSupport.h"

struct ReadTest : PoolTest {
  void TearDown() override {
    ForgetConfigStrings();
    ScriptRunHook = nullptr;
    PoolTest::TearDown();
  }

  // Entry texts such as "E:: a b\rRate: 3\r", entry index k naming string
  // k - 1, and a fresh entry table over them.
  void Load(const std::vector<std::string>& texts) {
    std::vector<Slot> slots;
    for (const std::string& t : texts) slots.emplace_back(t.c_str());
    HoldConfigStrings(slots);
  }

  EntryRef* Locate(const char* name) {
    std::string copy(name);
    return LocateEntry(copy.data());
  }

  // The texts of all values of `ref`, released again.
  static std::vector<std::string> Texts(EntryRef* ref, VersionMarker** vm = nullptr) {
    SInt16 n = -1;
    TokenValue* values = GetToksWithVersions(ref, &n, vm);
    std::vector<std::string> out;
    for (SInt16 i = 0; i < n; i++)
      out.push_back(values[i].flags == string_tok_info && values[i].result.string ? values[i].result.string : "?");
    FreeToks(values, n);
    return out;
  }
};
