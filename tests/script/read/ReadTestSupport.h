// A script held as config strings, one entry per string, with the value
// pools open, for the tests of the token read interface.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "script/EntryTable.h"
#include "script/ScriptFiles.h"
#include "script/TokenRead.h"
#include "script/markers/MarkerTestSupport.h"

struct ReadTest : PoolTest {
  void TearDown() override {
    ConfigStrings = nullptr;
    ConfigLocations = nullptr;
    ConfigUpdates = nullptr;
    NumConfigStrings = NumConfigLocations = scriptStringCount = OpenEntries = OpenLocations = 0;
    MakeEntryTable(0);
    ScriptRunHook = nullptr;
    PoolTest::TearDown();
  }

  // Entry texts such as "E:: a b\rRate: 3\r", entry index k naming string
  // k - 1, and a fresh entry table over them.
  void Load(const std::vector<std::string>& texts) {
    auto n = static_cast<SInt16>(texts.size());
    ConfigStrings = static_cast<char**>(ExpMalloc(static_cast<SInt32>((n + 1) * sizeof(char*))));
    ConfigLocations = static_cast<SInt16*>(ExpMalloc(static_cast<SInt32>((n + 1) * sizeof(SInt16))));
    ConfigUpdates = static_cast<char*>(ExpMalloc(n + 1));
    for (SInt16 i = 0; i < n; i++) {
      auto* value = static_cast<char*>(ExpMalloc(static_cast<SInt32>(texts[i].size() + 1)));
      std::memcpy(value, texts[i].c_str(), texts[i].size() + 1);
      ConfigStrings[i] = value;
      ConfigLocations[i + 1] = i;
      ConfigUpdates[i + 1] = 0;
    }
    ConfigStrings[n] = nullptr;
    ConfigLocations[0] = -1;
    ConfigUpdates[0] = 0;
    NumConfigStrings = NumConfigLocations = scriptStringCount = n;
    OpenEntries = OpenLocations = 0;
    MakeEntryTable();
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
