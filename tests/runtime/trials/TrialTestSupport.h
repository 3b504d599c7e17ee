// Shared set-up of the trial tests: an open compiled experiment with a
// fake input device "Keys" (module 1, ID 'KEYT'), fake output devices
// "Out" and "Out2" (modules 4 and 5, 'OUTD' and 'OUT2'), and a test builder "Tester" (module 0) that
// compiles each trial from script entries with the run-time's action and
// duration services, as the real builders do.
//
// The builder's script form: a trial entry (named by `Design()`, one per
// trial number, the last one repeating) with "Events" (references to the
// event entries), "Actions" (triples) and "MinLoadTime"; an event entry
// with "Onset", "Duration" (a text, or references to conditions), "Type"
// (an output device), "Clear" and "Actions". An event's name is its "Name",
// else its entry's.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundations/lists/StringUtils.h"
#include "runtime/devices/DeviceTestSupport.h"
#include "runtime/experiment/DefaultDurations.h"
#include "runtime/experiment/ExperimentLifeCycle.h"
#include "runtime/experiment/RunControl.h"
#include "runtime/trials/ActionLists.h"
#include "runtime/trials/EventActions.h"
#include "runtime/trials/EventLookup.h"
#include "runtime/trials/FunctionTable.h"
#include "runtime/trials/Scheduler.h"
#include "runtime/trials/TrialPreparation.h"
#include "script/read/EntryTable.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"
#include "script/values/ValuesToText.h"

namespace trial_test {

// The trial entry of each trial number; the last one serves the rest.
inline std::vector<std::string>& Design() {
  static std::vector<std::string> design;
  return design;
}
// The names of the trial being built, "START" first.
inline std::vector<std::string>& BuildingNames() {
  static std::vector<std::string> names;
  return names;
}

inline EntryRef* Locate(const std::string& name) {
  std::string copy = name;
  return LocateEntry(copy.data());
}

// The attribute's values as one text, or empty when it is missing.
inline std::string AttribText(EntryRef* ref, const char* name) {
  EntryRef* attr = LocateAttrib(ref, name);
  if (!attr) return "";
  infstr inf = newinfstr(64);
  EntriesToStringWithVersions(attr, inf, -1, nullptr);
  std::string text = inftext(inf);
  tossinfstr(inf);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

inline SInt16 AddString(ZYMList list, const std::string& text) {
  return text.empty() ? SInt16{-1} : AddToZYMList(list, text.c_str(), 1);
}

// "Actions" of `ref` read with the run-time's service, appended to `indices`;
// false after a reported failure.
inline bool ReadActions(EntryRef* ref, std::vector<SInt16>* indices) {
  EntryRef* attr = LocateAttrib(ref, "Actions");
  if (!attr) return true;
  SInt16 n = 0;
  TokenValue* toks = GetToksAndRefsWithVersions(attr, &n, nullptr);
  // Released also when a cancel unwinds the build.
  std::unique_ptr<InfStrRec*, void (*)(infstr)> dest(newinfstr(20), tossinfstr);
  std::unique_ptr<TokenValue, std::function<void(TokenValue*)>> held(toks, [n](TokenValue* t) { FreeToks(t, n); });
  const SInt16 result = ReadStdActions(attr, toks, n, dest.get(), nullptr, 0);
  const auto* values = reinterpret_cast<const SInt16*>(inftext(dest.get()));
  for (SInt32 i = 0; i < inflength(dest.get()) / 2; ++i) indices->push_back(values[i]);
  return result != 0 || n == 0;
}

inline SInt16 AddIndices(ZYMList list, const std::vector<SInt16>& indices) {
  if (indices.empty()) return -1;
  return AddBlockToZYMList(list, indices.data(), static_cast<SInt16>(indices.size() * 2), 1);
}

// The duration of an event: its text into `rec->DurationIndex`, and the
// end action of a condition-based one appended to `actions`.
inline void ReadDuration(EntryRef* event, EventRec* rec, std::vector<SInt16>* actions) {
  Action act{};
  EntryRef* attr = LocateAttrib(event, "Duration");
  if (!attr) {
    if (rec->Type == -1)
      rec->DurationIndex = AddString(Experiment.EventRefStrings, "0");
    else if (AssignDefaultDuration(rec, &act))
      actions->push_back(AddToZYMList(Experiment.Actions, &act, 1));
    return;
  }
  SInt16 n = 0;
  TokenValue* toks = GetToksAndRefsWithVersions(attr, &n, nullptr);
  if (n > 0 && toks[0].flags == reference_tok_info) {
    rec->DurationIndex = GetDurationString(toks, n);
    if (BuildDurationAction(attr, toks, n, rec->DurationIndex, &act, nullptr))
      actions->push_back(AddToZYMList(Experiment.Actions, &act, 1));
  } else {
    rec->DurationIndex = AddString(Experiment.EventRefStrings, AttribText(event, "Duration"));
  }
  FreeToks(toks, n);
}

inline SInt16 BuildOne(TrialType* trial, ExperimentType*) {
  if (Design().empty()) return 0;
  const size_t which = std::min(Design().size(), static_cast<size_t>(trial->TrialNumber)) - 1;
  EntryRef* tref = Locate(Design()[which]);
  if (!tref) return 0;
  SInt16 n = 0;
  EntryRef* eventsAttr = LocateAttrib(tref, "Events");
  TokenValue* toks = eventsAttr ? GetRefsWithVersions(eventsAttr, &n, nullptr) : nullptr;
  std::vector<EntryRef*> events;
  for (SInt16 i = 0; i < n; ++i) events.push_back(toks[i].result.ref);
  BuildingNames() = {"START"};
  for (EntryRef* e : events) {
    char name[kEntryNameBufferSize];
    const std::string given = AttribText(e, "Name");
    BuildingNames().push_back(!given.empty() ? given : GetEntryName(name, e) ? name : "");
  }

  std::vector<SInt16> trialActions;
  if (!ReadActions(tref, &trialActions)) return 0;
  TrialRec trec{};
  trec.NumEvents = static_cast<SInt16>(events.size() + 1);
  trec.Condition = -1;
  trec.MinLoadTime = static_cast<SInt32>(std::atol(AttribText(tref, "MinLoadTime").c_str()));
  trec.ActionArrayIndex = AddIndices(Experiment.ActionIndexArrays, trialActions);

  trial->FirstEvent = Experiment.Events->count;
  Qor_EventType start{};
  AddToZYMList(Experiment.Events, &start, 0);
  for (size_t i = 0; i < events.size(); ++i) {
    EntryRef* e = events[i];
    EventRec rec{};
    rec.Name = AddString(Experiment.EventNames, BuildingNames()[i + 1]);
    rec.Tag = -1;
    const std::string type = AttribText(e, "Type");
    rec.Type = type.empty() ? -1 : ODEVNameToRef(type.c_str());
    rec.OnsetRef = AddString(Experiment.EventRefStrings, AttribText(e, "Onset"));
    rec.EndRef = -1;
    rec.ClearTypeIndex = AddString(Experiment.FlagStrings, AttribText(e, "Clear"));
    std::vector<SInt16> actions;
    if (!ReadActions(e, &actions)) {
      FreeToks(toks, n);
      return 0;
    }
    ReadDuration(e, &rec, &actions);
    rec.ActionArrayIndex = AddIndices(Experiment.ActionIndexArrays, actions);
    Qor_EventType event{};
    event.EventNumber = static_cast<SInt16>(i + 1);
    event.Rec = AddToZYMList(Experiment.EventRecs, &rec, 1);
    AddToZYMList(Experiment.Events, &event, 0);
  }
  FreeToks(toks, n);
  trial->Rec = AddToZYMList(Experiment.TrialRecs, &trec, 1);
  return 1;
}

// The builder's 'BETL': the event number of a name in the trial being built.
inline SInt16 Match(char* name) {
  for (size_t i = 0; i < BuildingNames().size(); ++i)
    if (!stricmp_2(BuildingNames()[i].c_str(), name)) return static_cast<SInt16>(i);
  return -1;
}

}  // namespace trial_test

// While alive, every message is answered with `answer` instead of its
// default, and kept in `seen`.
class Answering {
 public:
  explicit Answering(short answer) : saved_(MsgPrintStartHook) {
    Answer() = answer;
    Seen().clear();
    MsgPrintStartHook = &Hook;
  }
  ~Answering() { MsgPrintStartHook = saved_; }
  Answering(const Answering&) = delete;
  Answering& operator=(const Answering&) = delete;
  static std::vector<CapturedMessage>& Seen() {
    static std::vector<CapturedMessage> seen;
    return seen;
  }

 private:
  static short& Answer() {
    static short answer = MSG_OK;
    return answer;
  }
  static short Hook(short* result, char* header, short icon, char* text) {
    if (!result) return 1;
    Seen().push_back({header ? header : "", icon, text ? text : "", *result});
    *result = Answer();
    return 1;
  }
  MsgPrintHook saved_;
};

class TrialTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    auto rows = builder_test::SlotRows();
    for (CodeFuncPair& row : rows) {
      if (row.msgCode == 'BB1T') row.Func = builder_test::P(trial_test::BuildOne);
      if (row.msgCode == 'BETL') row.Func = builder_test::P(trial_test::Match);
    }
    Module(0).rows = rows;
    Module(0).handles = {'BINT', 'BPRE', 'BSTA', 'BEND', 'BRES', 'BDIN'};
    device_test::MakeInput<1>("Keys");
    device_test::MakeOutput<4>("Out");
    device_test::MakeOutput<5>("Out2");
    Register({{"Tester(TBLD)", ModuleMain<0>},
              {"Keys(KEYT:IDEV)", ModuleMain<1>},
              {"Out(OUTD:ODEV)", ModuleMain<4>},
              {"Out2(OUT2:ODEV)", ModuleMain<5>}});
    trial_test::Design() = {"Trial"};
    RunStartTrialNum = 0;
    tr = 0;
    InitTrialZone();
  }

  void TearDown() override {
    purge_all_queues();
    CloseTrialZone();
    TrialList = nullptr;
    RunStartTrialNum = 0;
    tr = 0;
    trial_test::Design().clear();
    trial_test::BuildingNames().clear();
    DeviceTest::TearDown();
  }

  // The experiment "Exp" built by the tester plus `entries`, with the
  // input device connected; the builder stays bound for the test.
  void Open(const std::vector<Slot>& entries) {
    std::vector<Slot> all{"Exp::\r Format: Tester\r"};
    all.insert(all.end(), entries.begin(), entries.end());
    Script(all, "Exp");
    ASSERT_EQ(InitIMSBuilder(0, 0), 1);
    ASSERT_EQ(ConnectIDEV("Keys", WARN), SInt32('KEYT'));
    Experiment.Flags = kExpFlagClearByDefault;
  }

  // Builds and prepares `count` trials into `IMS`, which becomes the
  // trial list; false when building stopped.
  bool Build(SInt16 count) {
    ZYMList built = nullptr;
    if (!Completes([&] { built = BuildTrials(count, IMS ? IMS->count : 0, 1, IMS, nullptr, nullptr); })) return false;
    if (!built) return false;
    IMS = built;
    TrialList = IMS;
    return true;
  }

  static TrialType* Trial(SInt16 position) { return static_cast<TrialType*>(GetFromList(TrialList, position)); }
  static Qor_EventType* Event(SInt16 position, SInt16 k) {
    return static_cast<Qor_EventType*>(GetFromList(Experiment.Events, static_cast<SInt16>(Trial(position)->FirstEvent + k)));
  }
  static EventRec* RecOf(SInt16 position, SInt16 k) {
    return static_cast<EventRec*>(GetFromList(Experiment.EventRecs, Event(position, k)->Rec));
  }
  static TrialRec* TrialRecOf(SInt16 position) {
    return static_cast<TrialRec*>(GetFromList(Experiment.TrialRecs, Trial(position)->Rec));
  }
  // The actions of event k of the trial at `position` (k 0: the trial's own).
  static std::vector<Action*> Actions(SInt16 position, SInt16 k) {
    const SInt16 array = k ? RecOf(position, k)->ActionArrayIndex : TrialRecOf(position)->ActionArrayIndex;
    std::vector<Action*> out;
    if (array < 0) return out;
    SInt16 n = 0;
    const SInt16* indices = GetIndexArrayFromList(Experiment.ActionIndexArrays, array, &n);
    for (SInt16 i = 0; i < n; ++i) out.push_back(static_cast<Action*>(GetFromList(Experiment.Actions, indices[i])));
    return out;
  }
  static std::string ParamString(SInt16 index) {
    const char* s = GetParamString(index);
    return s ? s : "<none>";
  }
  static std::string Keyword(short slot) { return ConstantString(EM_KEYWORDS, slot, ""); }
  // A slot's text filled with the arguments.
  template <typename... A>
  static std::string Text(short list, short slot, A... args) {
    char text[512];
    std::snprintf(text, sizeof text, ConstantString(list, slot, ""), args...);
    return text;
  }
};
