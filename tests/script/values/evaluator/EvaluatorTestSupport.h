// Set-up of the evaluator tests: the application's own texts (true and
// false words, messages), the value pools of an open script, a zone, the
// captured messages, and entries compiled from text and read back.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundations/memory/ExpZone.h"
#include "foundations/memory/MemoryLayer.h"
#include "foundations/memory/MessageCapture.h"
#include "foundations/messages/StringConstants.h"
#include "foundations/messages/constants/AppStringLists.h"
#include "platform/files/ForkIO.h"
#include "platform/resources/Resources.h"
#include "script/ScriptTestSupport.h"
#include "script/model/ScriptErrors.h"
#include "script/model/ScriptStrings.h"
#include "script/read/EntryRefs.h"
#include "script/read/EntryTable.h"
#include "script/values/Evaluator.h"
#include "script/values/TokenRead.h"
#include "script/values/ValuePools.h"

struct EvaluatorTest : ::testing::Test {
  static inline SInt16 resFile = -1;
  static void SetUpTestSuite() { resFile = AppStringLists::Load(); }
  static void TearDownTestSuite() { AppStringLists::Unload(); }
  void SetUp() override {
    ASSERT_GT(resFile, 0) << "the application's resource file was not built";
    ResetErrors();
    shutUpTime = 0;
    flagMask[0] = flagMask[1] = 0;
    MakeEntryTable(0);
    InitMiscZones();
    InitConfigFlags();
  }
  void TearDown() override {
    // Entries first: their list information holds markers of the pools.
    for (EntryType* e : entries) FreeEntry(e, 1);
    entries.clear();
    CloseMiscZones();
  }

  // An entry `name` compiled from `text`, findable by name, and a
  // reference to it.
  EntryRef* Entry(const char* name, const std::string& text) {
    EntryType* entry = EntryAlloc(name);
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back(0);
    entry->line = -1;
    EXPECT_EQ(MakeEntry(entry, buffer.data(), -1, 0), entry) << text;
    if (EntryTableRec* rec = GetNewTablePos(name, 1)) rec->entry = entry;
    entries.push_back(entry);
    return MakeEntryRef(entry, kSelfRef, nullptr, REG_REFERENCE);
  }
  // Every value of `text` read as text.
  std::vector<std::string> Values(const std::string& text) { return ValuesOf(Entry("E", text)); }
  static std::vector<std::string> ValuesOf(EntryRef* ref) {
    SInt16 n = -1;
    TokenValue* values = GetToksWithVersions(ref, &n, nullptr);
    std::vector<std::string> out;
    for (SInt16 i = 0; i < n; i++)
      out.push_back(values[i].result.string ? values[i].result.string : "<null>");
    FreeToks(values, n);
    return out;
  }
  // The first value of `text`, or "<none>".
  std::string Value(const std::string& text) {
    char* v = GetATokWithInfoAndVersions(Entry("E", text), 0, nullptr, nullptr);
    return v ? std::string(v) : std::string("<none>");
  }
  std::string TrueWord() const { return ScriptGlobalString(sc_TRUE_WORD); }
  std::string FalseWord() const { return ScriptGlobalString(sc_FALSE_WORD); }

  CurrentZone zone{400000};
  MessageCapture messages;
  std::vector<EntryType*> entries;
};
