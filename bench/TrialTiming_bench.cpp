// The cost of a trial before it runs: a trial of 50 events, each with an
// onset, a duration (a number, or input conditions with a time-out) and an
// action definition of two actions on a "When" condition, compiled into the
// compiled experiment with the run-time's action and duration services, as
// a trials builder does, and then prepared (durations read, actions bound).
// Reports microseconds per trial over 100 trials: the first (every string
// and record new) and the median, p99 and maximum of all, by the clock and
// by the thread's own time; at normal priority and at the run's.
//
// Then what a run does, each at normal priority and at the run's own
// priority (the program's run settings, platform/system/RunPriority.h:
// least timer slack, locked memory, and SCHED_FIFO for the second), idle
// and with every core kept busy by the benchmark's own threads; lateness
// after the due time in microseconds as median, p99, p99.9 and maximum:
// - device: a compiled trial of 50 events, event k due 10 k ms after the
//   trial start on an output device whose 'Oply' reads the counter, run
//   twenty times through the trial loop (the first event, due with the
//   start's end, also apart);
// - screen: 20 events 25 ms apart whose 'Oply' copies a full-screen image
//   with the timed copy, as a screen stimulus does; the draw (the counter
//   as the copy starts) and the presentation of the frame showing it, on
//   the headless back end, or with SDL on the X server DISPLAY names;
// - reference: in the same process, a plain sleep to 1 ms before each of
//   1,000 deadlines 5 ms apart and a spin on the counter, the limit of
//   what the loop can reach;
// - the spin margin of the platform's deadline wait: the lateness of a
//   sleep to a margin before each deadline and a spin, for margins from
//   20 µs to 1 ms, idle and loaded;
// - for comparison, Psychtoolbox-3's WaitSecs('UntilTime') with GetSecs on
//   the next line (bench/PsychtoolboxWait.m in octave-cli, Debian's
//   octave-psychtoolbox-3, not a dependency of the program) under the same
//   load, when MENTOVA_COMPARE_PSYCHTOOLBOX is set.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchSupport.h"
#include "foundations/memory/MemoryLayer.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "platform/events/Events.h"
#include "platform/files/ForkIO.h"
#include "BenchDesktop.h"
#include "platform/graphics/pixels/CopyBits.h"
#include "platform/graphics/pixels/GDevice.h"
#include "platform/graphics/pixels/GWorld.h"
#include "platform/graphics/pixels/TransferModes.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/resources/Resources.h"
#include "platform/screen/Screen.h"
#include "platform/system/RunPriority.h"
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
#include "stimuli/screen/drawing/TimedCopy.h"

namespace {

constexpr int kEvents = 50;
constexpr int kTrials = 100;
constexpr int kSpacingMs = 10;
constexpr int kShowMs = 5;
constexpr int kRuns = 20;
constexpr SInt32 kLoadMs = 20;
constexpr int kScreenEvents = 20;
constexpr int kScreenSpacingMs = 25;
constexpr int kScreenRuns = 10;
constexpr SInt16 kScreenWidth = 1920;
constexpr SInt16 kScreenHeight = 1080;

// The run's trial "Run" of `events` events R0 .., event k due
// `spacing` k ms after the start, on output device `device`.
EntryRef* AddRunTrial(bench::BenchScript& script, const char* device, int events, int spacing) {
  std::string list;
  for (int i = 0; i < events; ++i) list += "^R" + std::to_string(i) + " ";
  EntryRef* trial = script.Add("Run", list);
  for (int i = 0; i < events; ++i)
    script.Add("R" + std::to_string(i), "\r Onset: " + std::to_string(spacing * i) + " after start\r Duration: " +
                                            std::to_string(kShowMs) + "\r Type: " + device + "\r");
  return trial;
}

// The script of the compile benchmark: one trial entry, its events, and
// the condition and action entries they share; answers the trial's entry.
EntryRef* AddTrial(bench::BenchScript& script) {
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
  EntryRef* trialEntry = AddTrial(script);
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
  // At the run's priority (argument 1) the clock's figures are the
  // compile's own: a busy machine cannot take the processor away.
  std::optional<RunPriority> priority;
  if (state.range(0)) priority.emplace();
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
  priority.reset();
  if (!ok || bench::messageCount) state.SkipWithError("the trial did not compile cleanly");
  state.counters["first_us"] = micros.empty() ? 0 : micros.front();
  std::sort(micros.begin(), micros.end());
  state.counters["median_us"] = micros.empty() ? 0 : micros[micros.size() / 2];
  state.counters["p99_us"] = micros.empty() ? 0 : micros[(micros.size() * 99 + 99) / 100 - 1];
  state.counters["max_us"] = micros.empty() ? 0 : micros.back();
  state.counters["cpu_first_us"] = cpuMicros.empty() ? 0 : cpuMicros.front();
  std::sort(cpuMicros.begin(), cpuMicros.end());
  state.counters["cpu_median_us"] = cpuMicros.empty() ? 0 : cpuMicros[cpuMicros.size() / 2];
  state.counters["cpu_p99_us"] = cpuMicros.empty() ? 0 : cpuMicros[(cpuMicros.size() * 99 + 99) / 100 - 1];
  state.counters["cpu_max_us"] = cpuMicros.empty() ? 0 : cpuMicros.back();
  DisconnectIDEVs();
  UnbindBuilderSlots();
  TrialList = nullptr;
  IMSCleanUp();
}
BENCHMARK(BM_CompileAndPrepareTrial)
    ->ArgName("run_priority")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(kTrials)
    ->Unit(benchmark::kMicrosecond);

// ---- The run ----------------------------------------------------------------------------

// The counter at each 'Oply' of the run, by event number.
std::vector<UInt64> onsetMicros;

void BenchPlay(OPlayParams* p) {
  const UInt64 now = MicrosecondsNow();
  if (p->refNum >= 1 && p->refNum < static_cast<SInt32>(onsetMicros.size()))
    onsetMicros[static_cast<size_t>(p->refNum)] = now;
  *p->onset = static_cast<SInt32>(GetMillisecs());
}
void BenchClear(OClearParams* p) { *p->time = static_cast<SInt32>(GetMillisecs()); }

// The screen device's port and its two full-screen images, shown in turn.
struct BenchScreenState {
  CGrafPort port{};
  GWorldPtr pictures[2] = {nullptr, nullptr};
};
BenchScreenState screen;

void BenchScreenPlay(OPlayParams* p) {
  const Rect all{0, 0, kScreenHeight, kScreenWidth};
  if (p->refNum >= 1 && p->refNum < static_cast<SInt32>(onsetMicros.size()))
    onsetMicros[static_cast<size_t>(p->refNum)] = MicrosecondsNow();
  GWorldPtr picture = screen.pictures[p->refNum % 2];
  SCopyBits(GetPortBitMapForCopyBits(picture), GetPortBitMapForCopyBits(&screen.port), &all, &all, srcCopy, nullptr,
            p->onset);
}

// The bench output devices: a stimulus reference is its event's number,
// everything else is answered and ignored.
template <void (*Play)(OPlayParams*)>
SInt16 BenchDeviceMain(SInt32 msg, SInt16, void* params, SInt32) {
  static CodeFuncPair table[] = {{kODEVPlay, reinterpret_cast<QORXProc>(Play)},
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

// Median, p99, p99.9 and maximum of `lateness` as counters `name`_....
void Report(benchmark::State& state, const std::string& name, std::vector<double> lateness) {
  std::sort(lateness.begin(), lateness.end());
  state.counters[name + "_median_us"] = At(lateness, 0.5);
  state.counters[name + "_p99_us"] = At(lateness, 0.99);
  state.counters[name + "_p999_us"] = At(lateness, 0.999);
  state.counters[name + "_max_us"] = lateness.empty() ? 0 : lateness.back();
}

double Late(UInt64 at, UInt64 due) { return at > due ? static_cast<double>(at - due) : 0.0; }

// The compiled trial "Run" on `device` in a run's state, its events'
// stimuli their numbers; `run` runs it `runs` times under the benchmark's
// condition, and `each(k, due)` sees every event k after each run with its
// due time on the counter. False when something did not run cleanly.
class TimedRun {
 public:
  TimedRun(const char* device, int events, int spacing) : events_(events), spacing_(spacing) {
    trialEntry_ = AddRunTrial(script_, device, events, spacing);
    static bool registered = false;
    if (!registered) {
      qorx_test::AddTestingQORX("BenchOut(BOUT:ODEV)", BenchDeviceMain<BenchPlay>);
      qorx_test::AddTestingQORX("BenchScreen(BSCR:ODEV)", BenchDeviceMain<BenchScreenPlay>);
    }
    registered = true;
    Init_ZYM_IMS();
    ReadAvailableQorExtensions();
    Experiment.Flags = 1;
    ConnectIDEV("When", DONT_WARN);
    IMS = InitZYMList(sizeof(TrialType), structure, 1);
    auto* trial = static_cast<TrialType*>(NewItem(IMS));
    trial->TrialNumber = 1;
    built_ = *trial;
    ok_ = script_.ok() && CompileTrial(trialEntry_, &built_);
    // The start ends on a millisecond of its own, after the loop has set
    // out, as a run's does after its load time: a start due at once would
    // end some way into its millisecond and make its dependents look late.
    if (auto* rec = static_cast<TrialRec*>(GetFromList(Experiment.TrialRecs, built_.Rec))) rec->MinLoadTime = kLoadMs;
    *static_cast<TrialType*>(GetFromList(IMS, 0)) = built_;
    ZYM_Init_Trials(IMS, 0, 1);
    TrialList = IMS;
    for (SInt16 k = 1; k < events + 1; ++k) Event(k)->Stimulus = k;
    InitODEVs();
  }
  ~TimedRun() {
    CloseODEVs();
    DisconnectODEVs();
    DisconnectIDEVs();
    UnbindBuilderSlots();
    CloseTrialZone();
    TrialList = nullptr;
    IMSCleanUp();
  }
  TimedRun(const TimedRun&) = delete;
  TimedRun& operator=(const TimedRun&) = delete;

  Qor_EventType* Event(SInt16 k) {
    return static_cast<Qor_EventType*>(GetFromList(Experiment.Events, static_cast<SInt16>(built_.FirstEvent + k)));
  }

  template <typename Each>
  bool Run(int runs, Each each) {
    for (int run = 0; run < runs && ok_; ++run) {
      ZYM_Init_Trials(IMS, 0, 1);
      onsetMicros.assign(static_cast<size_t>(events_ + 1), 0);
      tr = 0;
      SInt32 t = static_cast<SInt32>(GetMillisecs());
      run_trial(0, &t);
      const Qor_EventType* e0 = Event(0);
      const UInt32 start = static_cast<UInt32>(e0->ActualOnset + e0->ActualDuration);
      for (int k = 0; k < events_; ++k) {
        if (!onsetMicros[static_cast<size_t>(k + 1)]) ok_ = false;
        each(static_cast<SInt16>(k + 1), MillisecsToMicroseconds(start + static_cast<UInt32>(spacing_ * k)));
      }
    }
    return ok_ && !bench::messageCount;
  }

 private:
  bench::BenchScript script_{static_cast<SInt16>(kEvents + 10)};
  EntryRef* trialEntry_ = nullptr;
  TrialType built_{};
  int events_;
  int spacing_;
  bool ok_ = false;
};

void BM_DevicePlay(benchmark::State& state) {
  TimedRun run("BenchOut", kEvents, kSpacingMs);
  bench::Load load(state.range(1) != 0);
  RunPriority priority(state.range(0) != 0);
  std::vector<double> lateness, first;
  bool ok = true;
  for (auto _ : state)
    ok = run.Run(kRuns, [&](SInt16 k, UInt64 due) {
      lateness.push_back(Late(onsetMicros[static_cast<size_t>(k)], due));
      if (k == 1) first.push_back(lateness.back());
    });
  if (!ok) state.SkipWithError("the trial did not run cleanly");
  Report(state, "play", lateness);
  // The first event is due with the start's end and runs in the turn after
  // it: one in fifty of the samples, apart so the rest can be told.
  std::sort(first.begin(), first.end());
  state.counters["first_median_us"] = At(first, 0.5);
  state.counters["realtime"] = priority.realTime() ? 1 : 0;
}

// Pumps the events for `ms`, so every frame drawn is shown and stamped.
void Settle(int ms) {
  const UInt64 end = MicrosecondsNow() + static_cast<UInt64>(ms) * 1000;
  EventRecord ignored;
  while (MicrosecondsNow() < end) {
    WaitNextEvent(0, &ignored, 0, nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void BM_ScreenOnset(benchmark::State& state) {
  InitGraf(&qd.thePort);
  SetVirtualScreens({VirtualScreen{Rect{0, 0, kScreenHeight, kScreenWidth}, 32}});
  ScreenOptions options;
  const bool sdl = std::getenv("DISPLAY") != nullptr;
  options.videoDriver = "x11";
  if (StartScreen(sdl ? ScreenBackendChoice::kSdl : ScreenBackendChoice::kHeadless, options) != noErr) {
    state.SkipWithError("the screen did not start");
    return;
  }
  OpenCPort(&screen.port);
  SetPort(reinterpret_cast<GrafPtr>(&screen.port));
  screen.pictures[0] = bench::SolidPicture(kScreenWidth, kScreenHeight, RGBColor{60000, 20000, 20000});
  screen.pictures[1] = bench::SolidPicture(kScreenWidth, kScreenHeight, RGBColor{20000, 20000, 60000});
  std::vector<double> drawn, shown;
  bool ok = screen.pictures[0] && screen.pictures[1];
  {
    TimedRun run("BenchScreen", kScreenEvents, kScreenSpacingMs);
    bench::Load load(state.range(1) != 0);
    RunPriority priority(state.range(0) != 0);
    int missing = 0;
    for (auto _ : state) {
      for (int r = 0; r < kScreenRuns && ok; ++r) {
        std::vector<std::pair<SInt16, UInt64>> dues;
        ok = run.Run(1, [&](SInt16 k, UInt64 due) {
          drawn.push_back(Late(onsetMicros[static_cast<size_t>(k)], due));
          dues.emplace_back(k, due);
        });
        Settle(100);
        for (const auto& [k, due] : dues) {
          const UInt64 at = StimPresentationMicros(&run.Event(k)->ActualOnset);
          if (at)
            shown.push_back(Late(at, due));
          else
            ++missing;
        }
      }
    }
    if (!ok) state.SkipWithError("the trial did not run cleanly");
    state.counters["realtime"] = priority.realTime() ? 1 : 0;
    state.counters["not_shown"] = missing;
    state.counters["sdl"] = sdl ? 1 : 0;
  }
  Report(state, "draw", drawn);
  Report(state, "shown", shown);
  DisposeGWorld(screen.pictures[0]);
  DisposeGWorld(screen.pictures[1]);
  screen.pictures[0] = screen.pictures[1] = nullptr;
  CloseCPort(&screen.port);
  StopScreen();
}

// The limit: a plain sleep to a millisecond before each deadline, then a
// spin on the counter, under the same settings.
void BM_SleepThenSpin(benchmark::State& state) {
  constexpr int kDeadlines = 1000;
  constexpr UInt64 kApartMicros = 5000;
  bench::Load load(state.range(1) != 0);
  RunPriority priority(state.range(0) != 0);
  std::vector<double> lateness;
  for (auto _ : state) {
    UInt64 due = MicrosecondsNow() + kApartMicros;
    for (int i = 0; i < kDeadlines; ++i, due += kApartMicros) {
      const UInt64 now = MicrosecondsNow();
      if (now + 1000 < due) std::this_thread::sleep_for(std::chrono::microseconds(due - 1000 - now));
      UInt64 at = MicrosecondsNow();
      while (at < due) at = MicrosecondsNow();
      lateness.push_back(Late(at, due));
    }
  }
  Report(state, "reference", lateness);
  state.counters["realtime"] = priority.realTime() ? 1 : 0;
}

// The spin margin: a sleep to `margin` µs before each of 1,000 deadlines
// 3 ms apart and a spin for the rest, with the run's settings at normal
// and at run priority, idle and loaded; the wait's margin is the shortest
// whose p99 stays under 20 µs on an idle machine. Loaded at normal
// priority a longer margin only lengthens the tail: the longer spin spends
// the thread's share of the processor, so the scheduler takes it away
// before the deadline more often.
void BM_SpinMargin(benchmark::State& state) {
  const auto margin = static_cast<UInt64>(state.range(0));
  bench::Load load(state.range(2) != 0);
  RunPriority priority(state.range(1) != 0);
  std::vector<double> lateness;
  for (auto _ : state) {
    UInt64 due = MicrosecondsNow() + 3000;
    for (int i = 0; i < 1000; ++i, due += 3000) {
      const UInt64 now = MicrosecondsNow();
      if (now + margin < due) std::this_thread::sleep_for(std::chrono::microseconds(due - margin - now));
      UInt64 at = MicrosecondsNow();
      while (at < due) at = MicrosecondsNow();
      lateness.push_back(Late(at, due));
    }
  }
  Report(state, "wait", lateness);
  state.counters["realtime"] = priority.realTime() ? 1 : 0;
}
BENCHMARK(BM_SpinMargin)
    ->ArgNames({"margin", "realtime", "loaded"})
    ->ArgsProduct({{20, 50, 100, 200, 500, 1000}, {0, 1}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Psychtoolbox-3's wait under the same conditions, for comparison, when
// MENTOVA_COMPARE_PSYCHTOOLBOX is set and octave-cli is installed: the
// script beside this file runs as a child while the load runs here, and
// its line of figures becomes the counters. Its real-time priority needs
// an X display (Psychtoolbox asks its Screen module for it).
std::string PsychtoolboxScript() { return std::string(MENTOVA_BENCH_SOURCE_DIR) + "/PsychtoolboxWait.m"; }

// The child's standard output, or "" when it could not run.
std::string RunOctave(bool realTime) {
  const std::string eval = std::string("realtime = ") + (realTime ? "1" : "0") + "; run('" + PsychtoolboxScript() + "')";
  int out[2];
  if (pipe(out) != 0) return "";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::vector<std::string> args = {"octave-cli", "--no-window-system", "--eval", eval};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  const int spawned = posix_spawnp(&child, "octave-cli", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  std::string text;
  char buffer[1024];
  for (ssize_t n; spawned == 0 && (n = read(out[0], buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<size_t>(n));
  close(out[0]);
  if (spawned == 0) waitpid(child, nullptr, 0);
  return text;
}

void BM_Psychtoolbox(benchmark::State& state) {
  const bool realTime = state.range(0) != 0;
  if (!std::getenv("MENTOVA_COMPARE_PSYCHTOOLBOX")) {
    state.SkipWithError("set MENTOVA_COMPARE_PSYCHTOOLBOX to compare with Psychtoolbox-3");
    return;
  }
  if (realTime && !std::getenv("DISPLAY")) {
    state.SkipWithError("Psychtoolbox's real-time priority needs DISPLAY");
    return;
  }
  bench::Load load(state.range(1) != 0);
  std::string text;
  for (auto _ : state) text = RunOctave(realTime);
  const size_t line = text.find("psychtoolbox ");
  if (line == std::string::npos) {
    state.SkipWithError("octave-cli with Psychtoolbox-3 did not run");
    return;
  }
  for (const char* name : {"median_us", "p99_us", "p999_us", "max_us"}) {
    const size_t at = text.find(std::string(name) + "=", line);
    if (at != std::string::npos) state.counters[std::string("ptb_") + name] = std::atof(text.c_str() + at + std::strlen(name) + 1);
  }
}

// Normal and run priority, idle and loaded.
void Conditions(benchmark::internal::Benchmark* b) {
  b->ArgNames({"realtime", "loaded"})->Args({0, 0})->Args({1, 0})->Args({0, 1})->Args({1, 1});
  b->Iterations(1)->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_DevicePlay)->Apply(Conditions);
BENCHMARK(BM_ScreenOnset)->Apply(Conditions);
BENCHMARK(BM_SleepThenSpin)->Apply(Conditions);
BENCHMARK(BM_Psychtoolbox)->Apply(Conditions);

}  // namespace

BENCHMARK_MAIN();
