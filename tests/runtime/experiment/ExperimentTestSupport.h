// Shared set-up of the compiled-experiment and builder-manager tests: the
// desktop with the application's resources, a script held in memory with
// a current experiment, an empty registry with scriptable test modules, an
// open compiled experiment, captured messages and a cancel stack.
//
// `FakeBuilder` is a test module (module 0 of the registry's test
// support) answering the builder protocol: its fifteen slot procedures
// record what reaches them, and it answers the builder messages a test
// leaves in `answers`.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "foundations/memory/MessageCapture.h"
#include "foundations/messages/messages/AppFixture.h"
#include "runtime/experiment/BuilderManager.h"
#include "runtime/experiment/CompiledExperiment.h"
#include "runtime/experiment/ExperimentLifeCycle.h"
#include "runtime/extensions/ExtensionTestSupport.h"
#include "script/HeldConfigStrings.h"
#include "script/model/ScriptErrors.h"
#include "script/read/EntryRefs.h"
#include "script/values/ValuePools.h"
#include "shell/services/ShellServices.h"

namespace builder_test {

// What the fake builder's slot procedures saw and answer.
struct Calls {
  std::vector<SInt16> built;      // trial numbers given to 'BB1T', in order
  std::set<SInt16> failOn;        // 'BB1T' fails for these trial numbers
  std::function<void()> duringBuild;  // runs inside 'BB1T'
  std::vector<std::string> attribsAsked;  // lookFor of 'BATR'
  Ptr lastSource = nullptr;
};
inline Calls& calls() {
  static Calls c;
  return c;
}

inline SInt16 BuildOne(TrialType* trial, ExperimentType*) {
  calls().built.push_back(trial->TrialNumber);
  if (calls().duringBuild) calls().duringBuild();
  if (calls().failOn.count(trial->TrialNumber)) return 0;
  trial->Rec = 1;
  trial->FirstEvent = static_cast<SInt16>(trial->TrialNumber * 10);
  return 1;
}
inline SInt16 Count(SInt16*, SInt16, VersionMarker**) { return 0; }
inline char* Value(ZYMList, SInt16) { return nullptr; }
inline SInt16 Attrib(ZYMList sources, SInt16, char* lookFor, char* buffer) {
  calls().attribsAsked.push_back(lookFor);
  calls().lastSource = reinterpret_cast<Ptr>(sources);
  std::strcpy(buffer, "found");
  return 1;
}
inline SInt16 AttribList(ZYMList, SInt16, char*, ZYMList*, ZYMList*) { return 0; }
inline SInt16 RefList(ZYMList, SInt16, char*, TokenValue**) { return 0; }
inline SInt16 RefToSource(TokenValue*, SInt16, ZYMList*) { return 0; }
inline void ClosestName(ZYMList, SInt16, char* buffer) { std::strcpy(buffer, "Block1"); }
inline void DoneList(ZYMList) {}
inline void DoneRefs(TokenValue*) {}
inline Ptr Append(ZYMList, SInt16, ZYMList newList) { return reinterpret_cast<Ptr>(newList); }
inline Ptr Defaults() { return nullptr; }
inline SInt16 Match(char*) { return 2; }

template <typename F>
QORXProc P(F f) {
  return reinterpret_cast<QORXProc>(f);
}

// The fifteen slot rows in code order.
inline std::vector<CodeFuncPair> SlotRows() {
  return {{'BB1T', P(BuildOne)},   {'BCNT', P(Count)},       {'BVAL', P(Value)},       {'BATR', P(Attrib)},
          {'BLST', P(AttribList)}, {'BREF', P(RefList)},     {'BR2S', P(RefToSource)}, {'BDEN', P(ClosestName)},
          {'BDWV', P(DoneList)},   {'BDWS', P(DoneList)},    {'BDWR', P(DoneRefs)},    {'BAVL', P(Append)},
          {'BASR', P(Append)},     {'BS4D', P(Defaults)},    {'BETL', P(Match)}};
}

// Makes module `n` a builder answering the given main messages.
inline void MakeBuilder(int n, std::vector<SInt32> answers = {'BINT', 'BPRE', 'BSTA', 'BEND', 'BRES', 'BDIN'}) {
  Module(n).rows = SlotRows();
  Module(n).handles = std::move(answers);
}

}  // namespace builder_test

class ExperimentTest : public AppFixture {
 protected:
  MessageCapture messages;
  ExpZoneRec* scriptZone = nullptr;
  ExpZoneRec* savedZone = nullptr;

  void SetUp() override {
    AppFixture::SetUp();
    scriptZone = NewExpZone(400000);
    savedZone = SetCurExpZone(scriptZone);
    ResetErrors();
    shutUpTime = 0;
    HoldConfigStrings({});
    InitMiscZones();
    qorx_test::ResetQORXs();
    for (int i = 0; i < 8; ++i) Module(i) = TestModule{};
    builder_test::calls() = {};
    shell_test::ResetShellServices();
    options = OptionRecord{};
    VelmarEnv.expMode = 0;
    DoCancelProc = DoCancelStack;
    Init_ZYM_IMS();
    messages.clear();
  }

  void TearDown() override {
    while (IMSBInited > 0) DeinitIMSBuilder(0);
    IMSCleanUp();
    TrialList = nullptr;
    qorx_test::ResetQORXs();
    for (int i = 0; i < 8; ++i) Module(i) = TestModule{};
    builder_test::calls() = {};
    shell_test::ResetShellServices();
    interId = 0;
    IMSBInited = 0;
    countDownToPurge = 5;
    numberOfCompiles = 0;
    UnbindBuilderSlots();
    PurgeAllRefs();
    CloseMiscZones();
    ForgetConfigStrings();
    SetCurExpZone(savedZone);
    CloseExpZone(scriptZone);
    EXPECT_EQ(g_sArgCount, 0);
    AppFixture::TearDown();
  }

  // The registry with these test rows first, then the built-in tables.
  static void Register(const std::vector<std::pair<const char*, QORXMain>>& rows) {
    for (const auto& row : rows) qorx_test::AddTestingQORX(row.first, row.second);
    ReadAvailableQorExtensions();
  }

  // A script of the given entries (each "Name::\r attributes..."), with
  // `current` the experiment the menu shows.
  static void Script(const std::vector<Slot>& entries, const char* current) {
    std::vector<Slot> slots{"h\r"};
    slots.insert(slots.end(), entries.begin(), entries.end());
    HoldConfigStrings(slots);
    std::snprintf(currentExperimentName, sizeof currentExperimentName, "%s", current ? current : "");
    CurrentInChange = current ? 1 : 0;
  }

  // True when `work` ran to its end, false when a cancel unwound it.
  static bool Completes(const std::function<void()>& work) {
    return ShelterProc(
               [](Ptr data) -> SInt32 {
                 (*reinterpret_cast<const std::function<void()>*>(data))();
                 return 1;
               },
               reinterpret_cast<Ptr>(const_cast<std::function<void()>*>(&work))) != 0;
  }

  static SInt16 CancelDepth() { return CancelProcList ? CancelProcList->count : 0; }

  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    for (const CapturedMessage& m : messages.all()) out.push_back(m.text);
    return out;
  }
};
