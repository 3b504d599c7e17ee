// What the Net Station module's tests share: an open compiled experiment
// with trials the test builds, experiment attributes the test sets, the
// LOG file in a scratch file, the module reached through the registry by
// its resource registration, and the EEG host on a pty.
//
// The module waits in ticks. A host that answers does so in real time, so
// those tests run on the real clock; a silent host is waited for on the
// virtual clock, where its ten seconds pass at once.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "EgiHost.h"
#include "hardware/egi/EGIDataBlocks.h"
#include "hardware/egi/NetStationMain.h"
#include "hardware/egi/NetstationLink.h"
#include "hardware/serial/SerialCommModule.h"
#include "runtime/data/DFILs.h"
#include "runtime/data/DataQueries.h"
#include "runtime/devices/DeviceTestSupport.h"
#include "runtime/experiment/RunControl.h"
#include "runtime/variables/EMVariables.h"
#include "shell/startup/ShellGlobals.h"

namespace egi_test {

inline std::map<std::string, std::string>& Attribs() {
  static std::map<std::string, std::string> attribs;
  return attribs;
}

inline SInt16 Attrib(ZYMList, SInt16, char* lookFor, char* buffer) {
  auto it = Attribs().find(lookFor);
  if (it == Attribs().end()) {
    buffer[0] = 0;
    return 0;
  }
  std::snprintf(buffer, kATokStrSize, "%s", it->second.c_str());
  return 1;
}

struct EventSpec {
  std::string name;
  std::string tag;
  SInt32 onset = 0;
  SInt32 duration = 0;
};

// A record made by the module, as the host reads it off the line.
inline Record Read(const tEGIBlock& b) {
  Command c;
  c.letter = static_cast<char>(b.bytes[0]);
  c.body.assign(b.bytes + 1, b.bytes + b.pos);
  return Decode(c);
}

// Messages shown, and the answers the next ones get (else the button they
// offer by default).
struct Shown {
  std::string header;
  short icon;
  std::string text;
};
inline std::vector<Shown>& ShownMessages() {
  static std::vector<Shown> shown;
  return shown;
}
inline std::vector<short>& Answers() {
  static std::vector<short> answers;
  return answers;
}
inline short AnswerMessage(short* result, char* header, short icon, char* text) {
  if (!result) return 1;
  ShownMessages().push_back({header ? header : "", icon, text ? text : ""});
  if (!Answers().empty()) {
    *result = Answers().front();
    Answers().erase(Answers().begin());
  }
  return 1;
}
inline std::vector<std::string> ShownTexts() {
  std::vector<std::string> out;
  for (const Shown& s : ShownMessages()) out.push_back(s.text);
  return out;
}

}  // namespace egi_test

class EgiTest : public DeviceTest {
 protected:
  SInt32 id = 0;
  int32_t records = 0;
  ZYMList trials = nullptr;
  FILE* log = nullptr;

  void SetUp() override {
    DeviceTest::SetUp();
    clock_test::UseRealClock();
    egi_test::Attribs().clear();
    GetEventAttrib = egi_test::Attrib;
    Register({});
    id = LoadQORX("NetStation", 0);
    ASSERT_NE(id, 0) << "the module is bound to its registration";
    ASSERT_EQ(SerialComm_Init(), 1);
    records = ObjList_GetSize(&OTTYs);
    log = std::tmpfile();
    LogFP = log;
    RLFieldValuePairsSep = CNDFieldValuePairsSep = '#';
    RLFieldValueSep = CNDFieldValueSep = '>';
    RLFieldValueSepToNS = CNDFieldValueSepToNS = '>';
    tr = 0;
    RunStartTrialNum = 0;
    egi_test::ShownMessages().clear();
    egi_test::Answers().clear();
    MsgPrintStartHook = egi_test::AnswerMessage;
    device_test::MakeInput<1>("In1");
    qorx_test::AddTestingQORX("In1(IN01:IDEV)", ModuleMain<1>);
  }

  // Answers the next alert (the platform's stop alert) with Return.
  void AnswerAlert() { input->PressKey(36, 0, TickCount() + 2, 0); }

  void TearDown() override {
    CloseSerialNetStationPort();
    EXPECT_EQ(ObjList_GetSize(&OTTYs), records) << "the line stayed open";
    LogFP = nullptr;
    if (log) std::fclose(log);
    if (trials) KillList(trials);
    TrialList = nullptr;
    DeviceTest::TearDown();
  }

  std::string LogText() const {
    std::fflush(log);
    std::rewind(log);
    std::string text;
    for (int c; (c = std::fgetc(log)) != EOF;) text += static_cast<char>(c);
    return text;
  }

  // Connects with the attributes set, the host's line named.
  OConnectParams Connect(const egi_test::EgiHost* host) {
    if (host) egi_test::Attribs()["EGISSerialDev"] = host->Path();
    OConnectParams p{nullptr, nullptr, 0};
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(SendQORXInGroup(id, 0, 1, kODEVConnect, 0, &p), id);
    ::testing::internal::GetCapturedStderr();
    return p;
  }
  void Send(SInt32 msg, SInt16 n = 0, void* data = nullptr) {
    ODisconnectParams none{0};
    EXPECT_EQ(SendQORXInGroup(id, 0, 1, msg, n, data ? data : &none), id) << CodeText(msg);
  }
  void Deliver(std::vector<DataRecord> data) {
    DFILParams p{};
    p.data = data.data();
    Send(kDFILData, static_cast<SInt16>(data.size()), &p);
  }

  // Appends a trial of these events after its start event; its number.
  SInt16 AddTrial(const char* condition, const std::vector<egi_test::EventSpec>& events, SInt32 start = 0) {
    if (!trials) trials = InitZYMList(sizeof(TrialType), structure, 4);
    TrialList = trials;
    const SInt16 cond = condition ? AddToZYMList(Experiment.ConditionNames, condition, 1) : SInt16{-1};
    const SInt16 first = Experiment.Events->count;
    Qor_EventType startEvent{};
    startEvent.ActualOnset = start;
    AddToZYMList(Experiment.Events, &startEvent, 0);
    for (size_t k = 0; k < events.size(); ++k) {
      EventRec rec{};
      rec.Name = AddToZYMList(Experiment.EventNames, events[k].name.c_str(), 1);
      rec.Tag = events[k].tag.empty() ? SInt16{-1} : AddToZYMList(Experiment.EventNames, events[k].tag.c_str(), 1);
      rec.Type = -1;
      rec.OnsetRef = rec.EndRef = rec.ClearTypeIndex = rec.DurationIndex = rec.ActionArrayIndex = -1;
      Qor_EventType e{};
      e.EventNumber = static_cast<SInt16>(k + 1);
      e.Rec = AddToZYMList(Experiment.EventRecs, &rec, 1);
      e.ActualOnset = events[k].onset;
      e.ActualDuration = events[k].duration;
      AddToZYMList(Experiment.Events, &e, 0);
    }
    TrialRec tr{static_cast<SInt16>(events.size() + 1), cond, 0, -1, {}};
    TrialType t{static_cast<SInt16>(trials->count + 1), AddToZYMList(Experiment.TrialRecs, &tr, 1), first, TRIAL_RAN};
    AddToZYMList(trials, &t, 0);
    return t.TrialNumber;
  }

  static SInt16 Label(const char* text) { return AddToZYMList(Experiment.ParamStrings, text, 0); }

  static void Variable(const char* name, SInt32 value) {
    const SInt16 slot = make_variable(EM_Variables, name, LONGINT, 0);
    ASSERT_GT(slot, 0);
    *static_cast<SInt32*>(EM_Variables[slot].value) = value;
  }
};
