// The cost of a trial before it runs: a trial of 50 events, each with an
// onset, a duration (a number, or input conditions with a time-out) and an
// action definition of two actions on a "When" condition, compiled into the
// compiled experiment with the run-time's action and duration services, as
// a trials builder does, and then prepared (durations read, actions bound).
// Reports microseconds per trial over 100 trials: the first (every string
// and record new) and the median and maximum of all.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundations/memory/ExpZone.h"
#include "foundations/memory/MemoryLayer.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "platform/files/ForkIO.h"
#include "platform/resources/Resources.h"
#include "platform/time/Clock.h"
#include "foundations/lists/StringUtils.h"
#include "runtime/devices/IDEVManager.h"
#include "runtime/experiment/BuilderManager.h"
#include "runtime/experiment/CompiledExperiment.h"
#include "runtime/experiment/ExperimentLifeCycle.h"
#include "runtime/extensions/ExtensionRegistry.h"
#include "runtime/trials/ActionLists.h"
#include "runtime/trials/TrialPreparation.h"
#include "script/model/ScriptErrors.h"
#include "script/read/EntryRefs.h"
#include "script/read/EntryTable.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"
#include "script/values/ValuePools.h"
#include "script/values/ValuesToText.h"

namespace {

constexpr int kEvents = 50;
constexpr int kTrials = 100;

int messageCount = 0;
short CountMessage(short* result, char*, short, char*) {
  if (!result) return 1;
  messageCount++;
  *result = MSG_OK;
  return 1;
}

// The script of the benchmark: one trial entry, its events, and the
// condition and action entries they share.
class BenchScript {
 public:
  BenchScript() {
    const std::string path = std::string(MENTOVA_BUILD_DIR) + "/Mentova.rsrc";
    resFile_ = OpenResFilePath(path.c_str(), fsRdPerm);
    if (resFile_ > 0) LoadStringConstants();
    MsgPrintStartHook = &CountMessage;
    zone_ = NewExpZone(4000000);
    saved_ = SetCurExpZone(zone_);
    MakeEntryTable(kEvents + 10);
    InitMiscZones();
    InitConfigFlags();

    std::string events;
    for (int i = 0; i < kEvents; ++i) events += "^E" + std::to_string(i) + " ";
    Add("Trial", events);
    for (int i = 0; i < kEvents; ++i) {
      const std::string onset = i ? "100 after end of E" + std::to_string(i - 1) : "start";
      const std::string duration = i % 2 ? "When[\"TrialNum > " + std::to_string(i) + "\"] TIME[1000]" : "500";
      Add("E" + std::to_string(i), "\r Onset: " + onset + "\r Duration: " + duration +
                                       "\r Actions: ^Cond" + std::to_string(i % 5) + " => ^Acts\r");
    }
    for (int i = 0; i < 5; ++i) Add("Cond" + std::to_string(i), "When[\"TrialNum == " + std::to_string(i) + "\"] START");
    Add("START", "");
    Add("Acts", "RT Feedback");
    Add("RT", "Resp E1 TrialNum\r ActiveUntil: E3\r instances: 2");
    Add("Feedback", "Correct");
  }
  ~BenchScript() {
    CloseMiscZones();
    SetCurExpZone(saved_);
    CloseExpZone(zone_);
    MsgPrintStartHook = nullptr;
    if (resFile_ > 0) CloseResFile(resFile_);
  }
  BenchScript(const BenchScript&) = delete;
  BenchScript& operator=(const BenchScript&) = delete;

  bool ok() const { return resFile_ > 0 && ok_; }
  EntryRef* trial() const { return trial_; }

 private:
  void Add(const std::string& name, const std::string& text) {
    EntryType* entry = EntryAlloc(name.c_str());
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back(0);
    entry->line = -1;
    if (!MakeEntry(entry, buffer.data(), -1, 0)) {
      ok_ = false;
      return;
    }
    if (EntryTableRec* rec = GetNewTablePos(name.c_str(), 1)) rec->entry = entry;
    EntryRef* ref = MakeEntryRef(entry, kSelfRef, nullptr, REG_REFERENCE);
    UntrashRef(ref);
    if (name == "Trial") trial_ = ref;
  }

  SInt16 resFile_ = -1;
  bool ok_ = true;
  ExpZoneRec* zone_ = nullptr;
  ExpZoneRec* saved_ = nullptr;
  EntryRef* trial_ = nullptr;
};

std::string Text(EntryRef* attr) {
  infstr inf = newinfstr(64);
  EntriesToStringWithVersions(attr, inf, -1, nullptr);
  std::string text = inftext(inf);
  tossinfstr(inf);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The builder's event matching: "E<k>" is event k + 1.
SInt16 MatchEvent(char* name) {
  if (!name || name[0] != 'E' || !isint(name + 1)) return -1;
  const int k = std::atoi(name + 1);
  return k >= 0 && k < kEvents ? static_cast<SInt16>(k + 1) : SInt16{-1};
}

// Compiles one trial as a builder does: records, strings, actions and
// durations through the run-time's services.
bool CompileTrial(EntryRef* trialEntry, TrialType* trial) {
  SInt16 n = 0;
  TokenValue* events = GetRefsWithVersions(trialEntry, &n, nullptr);
  TrialRec trec{};
  trec.NumEvents = static_cast<SInt16>(n + 1);
  trec.Condition = -1;
  trec.ActionArrayIndex = -1;
  trial->FirstEvent = Experiment.Events->count;
  Qor_EventType start{};
  AddToZYMList(Experiment.Events, &start, 0);
  infstr indices = newinfstr(20);
  bool ok = true;
  for (SInt16 i = 0; i < n && ok; ++i) {
    EntryRef* e = events[i].result.ref;
    char name[kEntryNameBufferSize];
    EventRec rec{};
    rec.Name = AddToZYMList(Experiment.EventNames, GetEntryName(name, e), 1);
    rec.Tag = rec.EndRef = rec.ClearTypeIndex = -1;
    rec.Type = -1;
    rec.OnsetRef = AddToZYMList(Experiment.EventRefStrings, Text(LocateAttrib(e, "Onset")).c_str(), 1);

    zeroinf(indices);
    EntryRef* actions = LocateAttrib(e, "Actions");
    SInt16 count = 0;
    TokenValue* toks = GetToksAndRefsWithVersions(actions, &count, nullptr);
    ok = ReadStdActions(actions, toks, count, indices, nullptr, 0) != 0;
    FreeToks(toks, count);

    EntryRef* duration = LocateAttrib(e, "Duration");
    toks = GetToksAndRefsWithVersions(duration, &count, nullptr);
    if (count > 0 && toks[0].flags == reference_tok_info) {
      rec.DurationIndex = GetDurationString(toks, count);
      Action end{};
      if (BuildDurationAction(duration, toks, count, rec.DurationIndex, &end, nullptr))
        infaddint(indices, AddToZYMList(Experiment.Actions, &end, 1));
    } else {
      rec.DurationIndex = AddToZYMList(Experiment.EventRefStrings, Text(duration).c_str(), 1);
    }
    FreeToks(toks, count);
    rec.ActionArrayIndex = AddBlockToZYMList(Experiment.ActionIndexArrays, inftext(indices),
                                             static_cast<SInt16>(inflength(indices)), 1);
    Qor_EventType event{};
    event.EventNumber = static_cast<SInt16>(i + 1);
    event.Rec = AddToZYMList(Experiment.EventRecs, &rec, 1);
    AddToZYMList(Experiment.Events, &event, 0);
  }
  tossinfstr(indices);
  FreeToks(events, n);
  trial->Rec = AddToZYMList(Experiment.TrialRecs, &trec, 1);
  return ok;
}

void BM_CompileAndPrepareTrial(benchmark::State& state) {
  BenchScript script;
  if (!script.ok()) {
    state.SkipWithError("the script could not be built (is Mentova.rsrc built?)");
    return;
  }
  Init_ZYM_IMS();
  ReadAvailableQorExtensions();
  MatchEventList = MatchEvent;
  Experiment.Flags = 1;
  if (ConnectIDEV("When", DONT_WARN) == kQORXFirstTaker) {
    state.SkipWithError("the variable-condition device did not connect");
    IMSCleanUp();
    return;
  }
  IMS = InitZYMList(sizeof(TrialType), structure, kTrials);
  std::vector<double> micros;
  bool ok = true;
  for (auto _ : state) {
    const UInt64 begin = MicrosecondsNow();
    TrialType* trial = static_cast<TrialType*>(NewItem(IMS));
    trial->TrialNumber = IMS->count;
    const SInt16 position = static_cast<SInt16>(IMS->count - 1);
    TrialType built = *trial;
    ok = CompileTrial(script.trial(), &built) && ok;
    *static_cast<TrialType*>(GetFromList(IMS, position)) = built;
    ZYM_Init_Trials(IMS, position, 1);
    micros.push_back(static_cast<double>(MicrosecondsNow() - begin));
  }
  if (!ok || messageCount) state.SkipWithError("the trial did not compile cleanly");
  state.counters["first_us"] = micros.empty() ? 0 : micros.front();
  std::sort(micros.begin(), micros.end());
  state.counters["median_us"] = micros.empty() ? 0 : micros[micros.size() / 2];
  state.counters["max_us"] = micros.empty() ? 0 : micros.back();
  DisconnectIDEVs();
  UnbindBuilderSlots();
  TrialList = nullptr;
  IMSCleanUp();
}
BENCHMARK(BM_CompileAndPrepareTrial)->Iterations(kTrials)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
