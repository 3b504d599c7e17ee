// The path of the deepest object of a generated experiment of 1,011
// builder objects (an experiment, 10 blocks, 100 trial types, 900 events,
// each event in two trial types) built and looked up once: an attribute the
// event inherits from the experiment, as an editor opening on the event
// does. Milliseconds per path with its lookup; goal under 50.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "BenchSupport.h"
#include "builder_core/hierarchy/Hierarchy.h"

namespace {

constexpr int kBlocks = 10;
constexpr int kTrialsPerBlock = 10;
constexpr int kEventsPerTrial = 9;

std::string Name(const char* kind, int i) { return std::string(kind) + std::to_string(i); }

// The experiment's entries and its builder data entry.
bool MakeExperiment(bench::BenchScript& script, std::string* deepest) {
  std::string data;
  auto record = [&](const std::string& name, const char* type, const std::string& owners) {
    data += "\r " + name + ":\r ObjectType:> " + type;
    if (!owners.empty()) data += "\r Links:> " + owners;
  };
  std::string blocks;
  for (int b = 0; b < kBlocks; b++) blocks += " " + Name("B", b);
  script.Add("Exp", "\r Blocks:" + blocks + "\r Color: grey");
  record("Exp", "Experiment", "");
  for (int b = 0; b < kBlocks; b++) {
    std::string trials;
    for (int t = 0; t < kTrialsPerBlock; t++) trials += " " + Name("T", b * kTrialsPerBlock + t);
    script.Add(Name("B", b), "\r TrialTypes:" + trials);
    record(Name("B", b), "Block", "Exp");
    for (int t = 0; t < kTrialsPerBlock; t++) {
      const int trial = b * kTrialsPerBlock + t;
      std::string events;
      for (int e = 0; e < kEventsPerTrial; e++) events += " " + Name("E", trial * kEventsPerTrial + e);
      // Each trial type also holds the first event of the next one.
      const int shared = ((trial + 1) % (kBlocks * kTrialsPerBlock)) * kEventsPerTrial;
      script.Add(Name("T", trial), "\r Events:" + events + " " + Name("E", shared));
      record(Name("T", trial), "TrialType", Name("B", b));
      for (int e = 0; e < kEventsPerTrial; e++) {
        const int event = trial * kEventsPerTrial + e;
        const int previous = (trial + kBlocks * kTrialsPerBlock - 1) % (kBlocks * kTrialsPerBlock);
        script.Add(Name("E", event), "\r Duration: 500");
        record(Name("E", event), "Event", e == 0 ? Name("T", trial) + " " + Name("T", previous) : Name("T", trial));
      }
    }
  }
  script.Add("BuilderData", data);
  *deepest = Name("E", kBlocks * kTrialsPerBlock * kEventsPerTrial - 1);
  return script.ok();
}

void BM_DeepestEventPath(benchmark::State& state) {
  bench::BenchScript script(4000);
  std::string deepest;
  if (!MakeExperiment(script, &deepest)) {
    state.SkipWithError("the generated script did not load");
    return;
  }
  EntryRef* event = LocateEntry(deepest.data());
  if (!event) {
    state.SkipWithError("no deepest event");
    return;
  }
  for (auto _ : state) {
    HierRec* hrec = GetHierarchy(event, nullptr, 0, nullptr);
    EntryRef* color = LocateHierAttrib(event, "Color", hrec, 0, nullptr, nullptr);
    benchmark::DoNotOptimize(color);
    if (!color || !hrec || !hrec->up || !hrec->up->next || !hrec->up->next->next) {
      state.SkipWithError("the path did not reach the experiment");
      TossHierarchy(hrec);
      return;
    }
    TossHierarchy(hrec);
  }
  state.counters["messages"] = bench::messageCount;
}
BENCHMARK(BM_DeepestEventPath)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
