// The cost of a trial before it runs: a trial of 50 events, each with an
// onset, a duration (a number, or input conditions with a time-out) and an
// action definition of two actions on a "When" condition, compiled into the
// compiled experiment with the run-time's action and duration services, as
// a trials builder does, and then prepared (durations read, actions bound).
// Reports microseconds per trial over 100 trials: the first (every string
// and record new) and the median and maximum of all, by the clock and by
// the thread's own time.
//
// Then the run: a compiled trial of 50 events, event k starting 10 k ms
// after the trial start for 5 ms on a bench output device whose 'Oply'
// reads the microsecond counter, run twenty times on the real clock, at
// normal and real-time priority, idle and loaded. Reports each event's
// lateness (its 'Oply' minus its scheduled onset, in microseconds) as
// median, p99 and maximum, and the compile time per trial.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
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
#include "runtime/devices/ODEVManager.h"
#include "runtime/extensions/ExtensionMessages.h"
#include "runtime/extensions/ExtensionRegistry.h"
#include "runtime/timer/MillisecondTimer.h"
#include "runtime/timer/Timer.h"
#include "runtime/trials/ActionLists.h"
#include "runtime/trials/TrialLoop.h"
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
constexpr int kSpacingMs = 10;
constexpr int kShowMs = 5;
constexpr int kRuns = 20;

// The script of the benchmark: one trial entry, its events, and the
// condition and action entries they share; answers the trial's entry.
// `timed`: the run's trial "Run" of events R0 .. R49 on the bench device.
EntryRef* AddTrial(bench::BenchScript& script, bool timed) {
  if (timed) {
    std::string events;
    for (int i = 0; i < kEvents; ++i) events += "^R" + std::to_string(i) + " ";
    EntryRef* trial = script.Add("Run", events);
    for (int i = 0; i < kEvents; ++i)
      script.Add("R" + std::to_string(i), "\r Onset: " + std::to_string(kSpacingMs * i) + " after start\r Duration: " +
                                              std::to_string(kShowMs) + "\r Type: BenchOut\r");
    return trial;
  }
  std::string events;
  for (int i = 0; i < kEvents; ++i) events += "^E" + std::to_string(i) + " ";
  EntryRef* trial = script.Add("Trial", events);
  for (int i = 0; i < kEvents; ++i) {
    const std::string onset = i ? "100 after end of E" + std::to_string(i - 1) : "start";
    const std::string duration = i % 2 ? "When[\"TrialNum > " + std::to_string(i) + "\"] TIME[1000]" : "500";
    script.Add("E" + std::to_string(i), "\r Onset: " + onset + "\r Duration: " + duration +
                                            "\r Actions: ^Cond" + std::to_string(i % 5) + " => ^Acts\r");
  }
  for (int i = 0; i < 5; ++i)
    script.Add("Cond" + std::to_string(i), "When[\"TrialNum == " + std::to_string(i) + "\"] START");
  script.Add("START", "");
  script.Add("Acts", "RT Feedback");
  script.Add("RT", "Resp E1 TrialNum\r ActiveUntil: E3\r instances: 2");
  script.Add("Feedback", "Correct");
  return trial;
}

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
    EntryRef* type = LocateAttrib(e, "Type");
    rec.Type = type ? ODEVNameToRef(Text(type).c_str()) : -1;
    rec.OnsetRef = AddToZYMList(Experiment.EventRefStrings, Text(LocateAttrib(e, "Onset")).c_str(), 1);

    zeroinf(indices);
    EntryRef* actions = LocateAttrib(e, "Actions");
    SInt16 count = 0;
    TokenValue* toks = nullptr;
    if (actions) {
      toks = GetToksAndRefsWithVersions(actions, &count, nullptr);
      ok = ReadStdActions(actions, toks, count, indices, nullptr, 0) != 0;
      FreeToks(toks, count);
    }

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
    rec.ActionArrayIndex = inflength(indices) ? AddBlockToZYMList(Experiment.ActionIndexArrays, inftext(indices),
                                                                  static_cast<SInt16>(inflength(indices)), 1)
                                              : SInt16{-1};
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
  bench::BenchScript script(kEvents + 10);
  EntryRef* trialEntry = AddTrial(script, false);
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
  std::vector<double> micros, cpuMicros;
  // The thread's own time beside the clock's: on a loaded machine the
  // clock's maximum is mostly time the thread was not running.
  auto threadMicros = [] {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
  };
  bool ok = true;
  for (auto _ : state) {
    const double cpuBegin = threadMicros();
    const UInt64 begin = MicrosecondsNow();
    TrialType* trial = static_cast<TrialType*>(NewItem(IMS));
    trial->TrialNumber = IMS->count;
    const SInt16 position = static_cast<SInt16>(IMS->count - 1);
    TrialType built = *trial;
    ok = CompileTrial(trialEntry, &built) && ok;
    *static_cast<TrialType*>(GetFromList(IMS, position)) = built;
    ZYM_Init_Trials(IMS, position, 1);
    micros.push_back(static_cast<double>(MicrosecondsNow() - begin));
    cpuMicros.push_back(threadMicros() - cpuBegin);
  }
  if (!ok || bench::messageCount) state.SkipWithError("the trial did not compile cleanly");
  state.counters["first_us"] = micros.empty() ? 0 : micros.front();
  std::sort(micros.begin(), micros.end());
  state.counters["median_us"] = micros.empty() ? 0 : micros[micros.size() / 2];
  state.counters["max_us"] = micros.empty() ? 0 : micros.back();
  state.counters["cpu_first_us"] = cpuMicros.empty() ? 0 : cpuMicros.front();
  std::sort(cpuMicros.begin(), cpuMicros.end());
  state.counters["cpu_median_us"] = cpuMicros.empty() ? 0 : cpuMicros[cpuMicros.size() / 2];
  state.counters["cpu_max_us"] = cpuMicros.empty() ? 0 : cpuMicros.back();
  DisconnectIDEVs();
  UnbindBuilderSlots();
  TrialList = nullptr;
  IMSCleanUp();
}
BENCHMARK(BM_CompileAndPrepareTrial)->Iterations(kTrials)->Unit(benchmark::kMicrosecond);

// ---- The run ----------------------------------------------------------------------------

// The microsecond counter at each 'Oply' of the run, by event number.
std::vector<UInt64> onsetMicros;

void BenchPlay(OPlayParams* p) {
  const UInt64 now = MicrosecondsNow();
  if (p->refNum >= 1 && p->refNum <= kEvents) onsetMicros[static_cast<size_t>(p->refNum)] = now;
  *p->onset = static_cast<SInt32>(GetMillisecs());
}
void BenchClear(OClearParams* p) { *p->time = static_cast<SInt32>(GetMillisecs()); }

// The bench output device: its stimulus reference is the event's number,
// everything else is answered and ignored.
SInt16 BenchOutMain(SInt32 msg, SInt16, void* params, SInt32) {
  static CodeFuncPair table[] = {{kODEVPlay, reinterpret_cast<QORXProc>(BenchPlay)},
                                 {kODEVClear, reinterpret_cast<QORXProc>(BenchClear)},
                                 {0, nullptr}};
  static SInt32 nextRef = 1;
  switch (msg) {
    case kQORXFunc:
      *static_cast<CodeFuncPair**>(params) = table;
      return 1;
    case kQORXInit:
      InitAllTables(params);
      return 1;
    case kODEVAlloc:
      static_cast<OAllocParams*>(params)->refNum = nextRef++;
      return 1;
    case kQORXStringMessage:
    case kQORXParseParams:
      return 0;
    default:
      return 1;
  }
}

double At(const std::vector<double>& sorted, double fraction) {
  if (sorted.empty()) return 0;
  const size_t i = std::min(sorted.size() - 1, static_cast<size_t>(fraction * static_cast<double>(sorted.size())));
  return sorted[i];
}

void BM_RunTrial(benchmark::State& state) {
  bench::BenchScript script(kEvents + 10);
  EntryRef* trialEntry = AddTrial(script, true);
  if (!script.ok()) {
    state.SkipWithError("the script could not be built (is Mentova.rsrc built?)");
    return;
  }
  static bool registered = false;
  if (!registered) qorx_test::AddTestingQORX("BenchOut(BOUT:ODEV)", BenchOutMain);
  registered = true;
  Init_ZYM_IMS();
  ReadAvailableQorExtensions();
  Experiment.Flags = 1;
  ConnectIDEV("When", DONT_WARN);
  IMS = InitZYMList(sizeof(TrialType), structure, 1);
  TrialType* trial = static_cast<TrialType*>(NewItem(IMS));
  trial->TrialNumber = 1;
  TrialType built = *trial;
  const UInt64 compileStart = MicrosecondsNow();
  bool ok = CompileTrial(trialEntry, &built);
  *static_cast<TrialType*>(GetFromList(IMS, 0)) = built;
  ZYM_Init_Trials(IMS, 0, 1);
  const double compileMicros = static_cast<double>(MicrosecondsNow() - compileStart);
  TrialList = IMS;
  for (SInt16 k = 1; k < kEvents + 1; ++k) {
    auto* e = static_cast<Qor_EventType*>(GetFromList(Experiment.Events, static_cast<SInt16>(built.FirstEvent + k)));
    e->Stimulus = k;
  }
  InitODEVs();

  bench::Load load(state.range(1) != 0);
  bench::RunPriority priority(state.range(0) != 0);
  std::vector<double> lateness;
  lateness.reserve(kRuns * kEvents);
  for (auto _ : state) {
    for (int run = 0; run < kRuns && ok; ++run) {
      ZYM_Init_Trials(IMS, 0, 1);
      onsetMicros.assign(kEvents + 1, 0);
      tr = 0;
      SInt32 t = static_cast<SInt32>(GetMillisecs());
      run_trial(0, &t);
      const auto* e0 = static_cast<Qor_EventType*>(GetFromList(Experiment.Events, built.FirstEvent));
      const UInt32 start = static_cast<UInt32>(e0->ActualOnset + e0->ActualDuration);
      for (int k = 0; k < kEvents; ++k) {
        const UInt64 due = MillisecsToMicroseconds(start + static_cast<UInt32>(kSpacingMs * k));
        const UInt64 at = onsetMicros[static_cast<size_t>(k + 1)];
        if (!at) ok = false;
        lateness.push_back(at > due ? static_cast<double>(at - due) : 0.0);
      }
    }
  }
  if (!ok || bench::messageCount) state.SkipWithError("the trial did not run cleanly");
  std::sort(lateness.begin(), lateness.end());
  state.counters["median_us"] = At(lateness, 0.5);
  state.counters["p99_us"] = At(lateness, 0.99);
  state.counters["max_us"] = lateness.empty() ? 0 : lateness.back();
  state.counters["compile_us"] = compileMicros;
  state.counters["realtime"] = priority.granted() ? 1 : 0;
  CloseODEVs();
  DisconnectODEVs();
  DisconnectIDEVs();
  UnbindBuilderSlots();
  CloseTrialZone();
  TrialList = nullptr;
  IMSCleanUp();
}
BENCHMARK(BM_RunTrial)
    ->ArgNames({"realtime", "loaded"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
