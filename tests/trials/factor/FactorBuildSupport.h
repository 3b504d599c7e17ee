// Shared set-up of the tests that build factor trials: the Factor builder
// with a fake output device "Text" (module 4, ID 'TEXT') that records the
// stimulus texts it is asked to allocate and reads the attribute "Color"
// of each through the devices' interface, and helpers that build trials
// onto the open experiment's trial list and read back what they compiled.
#pragma once

#include <string>
#include <vector>

#include "FactorTestSupport.h"
#include "runtime/devices/DeviceTestSupport.h"
#include "runtime/devices/ODEVManager.h"
#include "script/read/ChangeRecording.h"
#include "trials/factor/design/BuildFactorTrial.h"

namespace factor_build {

// What the fake device saw at each 'Oall': the texts, and the "Color" of
// each stimulus as the builder served it ("-" when it had none).
struct Allocation {
  std::vector<std::string> texts;
  std::vector<std::string> colors;
};
inline std::vector<Allocation>& Allocations() {
  static std::vector<Allocation> a;
  return a;
}

// While set, each 'Oall' acts as a device whose attribute read took a
// list's current item.
inline bool& ReadsAListItem() {
  static bool reads = false;
  return reads;
}

inline void OnOutput(SInt32 msg, void* data) {
  if (msg == 'Oall') {
    if (ReadsAListItem()) scriptOperationsFlag = 1;  // a current item was read
    auto* p = static_cast<OAllocParams*>(data);
    Allocation a;
    for (SInt16 i = 0; i < p->count; ++i) {
      const char* text = get_stim_value(p->values, i);
      a.texts.push_back(text ? text : "?");
      char color[256] = "";
      a.colors.push_back(get_attribs(p->attribs, i, const_cast<char*>("Color"), color) ? color : "-");
    }
    Allocations().push_back(a);
  }
  device_test::AnswerOutput(4, msg, data);
}

}  // namespace factor_build

class FactorBuildTest : public FactorTest {
 protected:
  void SetUp() override {
    ExperimentTest::SetUp();
    device_test::Log().clear();
    for (int i = 0; i < 8; ++i) device_test::Output(i) = {};
    factor_build::Allocations().clear();
    factor_build::ReadsAListItem() = false;
    device_test::MakeOutput<4>("Text");
    Module(4).onMessage = factor_build::OnOutput;
    Register({{"Text(TEXT:ODEV)", ModuleMain<4>}});
    IMS = InitZYMList(sizeof(TrialType), structure, 10);
  }

  void TearDown() override {
    DisconnectODEVs();
    device_test::Log().clear();
    factor_build::Allocations().clear();
    FactorTest::TearDown();
  }

  // Prepares a run and builds trials 1 .. n onto `IMS`; false when the
  // build stopped or was cancelled.
  bool Build(SInt16 n, SInt16 from = 0) {
    bool built = false;
    const bool completed = Completes([&] { built = BuildTrials(n, from, 0, IMS, nullptr, nullptr) != nullptr; });
    return completed && built;
  }

  static const TrialType& TrialAt(SInt16 i) { return *static_cast<TrialType*>(GetFromList(IMS, i)); }
  static const TrialRec& TrialRecOf(SInt16 i) {
    return *static_cast<TrialRec*>(GetFromList(Experiment.TrialRecs, TrialAt(i).Rec));
  }
  static const Qor_EventType& EventOf(SInt16 trial, SInt16 k) {
    return *static_cast<Qor_EventType*>(GetFromList(Experiment.Events, TrialAt(trial).FirstEvent + k));
  }
  static const EventRec& EventRecOf(SInt16 trial, SInt16 k) {
    return *static_cast<EventRec*>(GetFromList(Experiment.EventRecs, EventOf(trial, k).Rec));
  }
  static std::string Text(ZYMList list, SInt16 index) {
    if (index < 0) return "<none>";
    return static_cast<const char*>(GetFromList(list, index));
  }
  static std::string ConditionOf(SInt16 trial) { return Text(Experiment.ConditionNames, TrialRecOf(trial).Condition); }
  static std::vector<std::string> Conditions() {
    std::vector<std::string> names;
    for (SInt16 i = 0; i < IMS->count; ++i) names.push_back(ConditionOf(i));
    return names;
  }
  static std::string EventName(SInt16 trial, SInt16 k) { return Text(Experiment.EventNames, EventRecOf(trial, k).Name); }
  static std::string Duration(SInt16 trial, SInt16 k) {
    return Text(Experiment.EventRefStrings, EventRecOf(trial, k).DurationIndex);
  }
  static std::string Onset(SInt16 trial, SInt16 k) {
    return Text(Experiment.EventRefStrings, EventRecOf(trial, k).OnsetRef);
  }
  // The fake device's messages of one kind, in order.
  static std::vector<std::string> DeviceLog(const std::string& code) {
    std::vector<std::string> out;
    for (const std::string& line : device_test::Log())
      if (line.rfind("Text " + code, 0) == 0) out.push_back(line.substr(5));
    return out;
  }
};
