// The Factor builder's cost for a run: 1,000 trials crossing four factors
// (2 x 5 x 10 x 10 levels, the old engine, direct mode), three events each
// on an output device that only hands out stimulus numbers, built from the
// run's preparation ('BPRE') to the last 'BB1T'. Reports the time of that
// and the peak resident memory it added.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "foundations/memory/ExpZone.h"
#include "foundations/messages/ErrorRecovery.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "platform/files/ForkIO.h"
#include "platform/resources/Resources.h"
#include "runtime/devices/ODEVManager.h"
#include "runtime/experiment/BuilderManager.h"
#include "runtime/experiment/CompiledExperiment.h"
#include "runtime/extensions/ExtensionRegistry.h"
#include "runtime/extensions/QORX.h"
#include "script/read/EntryRefs.h"
#include "script/read/EntryTable.h"
#include "script/values/ValuePools.h"
#include "shell/startup/ShellGlobals.h"
#include "shell/services/ShellServices.h"

namespace {

constexpr SInt16 kTrials = 1000;

// The output device: stimulus numbers only.
void Play(OPlayParams*) {}
void Clear(OClearParams*) {}
CodeFuncPair deviceRows[] = {{'Oply', reinterpret_cast<QORXProc>(Play)},
                             {'Oclr', reinterpret_cast<QORXProc>(Clear)},
                             {0, nullptr}};
SInt32 nextStimulus = 1;
SInt16 DeviceMain(SInt32 msg, SInt16, void* data, SInt32) {
  switch (msg) {
    case kQORXFunc:
      *static_cast<CodeFuncPair**>(data) = deviceRows;
      return 1;
    case 'Oall':
      static_cast<OAllocParams*>(data)->refNum = nextStimulus++;
      return 1;
    default:
      return 1;
  }
}

// Resident memory in kB: the current size or its peak.
long MemoryKB(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const size_t n = std::strlen(field);
  while (std::getline(status, line))
    if (line.compare(0, n, field) == 0) return std::atol(line.c_str() + n + 1);
  return -1;
}

// Four crossed factors and three events, and "Exp" the experiment the run
// window shows.
void AddExperiment(bench::BenchScript& script) {
  script.Add("Exp", "\r Factors: A B C D\r Events: E1 E2 E3\r");
  const char* names[] = {"A", "B", "C", "D"};
  const int levels[] = {2, 5, 10, 10};
  for (int f = 0; f < 4; ++f) {
    std::string list = "\r Levels:";
    for (int l = 0; l < levels[f]; ++l) list += " " + std::string(names[f]) + std::to_string(l);
    script.Add(names[f], list + "\r");
  }
  for (int e = 1; e <= 3; ++e)
    script.Add("E" + std::to_string(e), "\r EventType: Out\r Stimulus: word" + std::to_string(e) + "\r Duration: 500\r");
  std::snprintf(currentExperimentName, sizeof currentExperimentName, "Exp");
  CurrentInChange = 1;
}

void BM_BuildFactorRun(benchmark::State& state) {
  bench::BenchScript script(40);
  AddExperiment(script);
  if (!script.ok()) {
    state.SkipWithError("the script could not be built (is Mentova.rsrc built?)");
    return;
  }
  qorx_test::AddTestingQORX("Out(OUTB:ODEV)", DeviceMain);
  ReadAvailableQorExtensions();
  long peakAdded = 0;
  for (auto _ : state) {
    Init_ZYM_IMS();
    IMS = InitZYMList(sizeof(TrialType), structure, kTrials);
    const long before = MemoryKB("VmRSS:");
    const auto start = std::chrono::steady_clock::now();
    bool built = false;
    InitShelter();
    try {
      if (InitIMSBuilder(1, 0)) {
        SInt16 n = kTrials;
        CountTrials(&n, 0, nullptr);
        // Trial by trial as the run's build does, without its progress display.
        built = true;
        for (SInt16 i = 0; i < kTrials && built; ++i) {
          TrialType trial{};
          trial.TrialNumber = static_cast<SInt16>(i + 1);
          built = BuildOneTrial(&trial, &Experiment, 1) != 0 && AddToZYMList(IMS, &trial, 0) >= 0;
        }
      }
      KillShelter(SHELTER_COMPLETED);
    } catch (const ShelterEscape&) {
      KillShelter(SHELTER_CANCELED);
    }
    const auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    peakAdded = std::max(peakAdded, MemoryKB("VmHWM:") - before);
    if (!built || IMS->count != kTrials) {
      state.SkipWithError("the trials were not built");
      break;
    }
    DeinitIMSBuilder(1);
    DisconnectODEVs();
    IMSCleanUp();
  }
  state.counters["peak_added_MB"] = static_cast<double>(peakAdded) / 1024.0;
  state.counters["messages"] = bench::messageCount;
}
BENCHMARK(BM_BuildFactorRun)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
