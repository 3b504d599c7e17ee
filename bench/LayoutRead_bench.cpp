// The graphic layout's read of the current experiment: an experiment with
// groups of 100 trial types each, every object typed and linked in the
// builder data as the builder keeps it. Reports milliseconds per read for
// 1,000, 8,000 and 32,765 objects (goals 50 ms and 1 s at the ends). The
// builder data entry holds one attribute per object besides its trash and
// desk lists, and an entry holds at most 32,767 attributes, so 32,765
// objects is the most a script can hold for the builder.
#include <benchmark/benchmark.h>

#include <cstring>
#include <cstdio>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "builder_core/entry/DataEntry.h"
#include "builder_layout/tree/LayoutTree.h"
#include "script/edit/EditInterface.h"
#include "shell/services/ShellServices.h"
#include "shell/startup/ShellGlobals.h"

namespace {

// The messages of the first read, printed once each so a run shows them.
std::vector<std::string> texts;
short KeepMessage(short* result, char*, short, char* text) {
  if (!result) return 1;
  if (texts.size() < 10) texts.emplace_back(text ? text : "");
  *result = MSG_OK;
  return 1;
}

void Data(EntryRef* ref, const char* attrib, const std::string& token) {
  EntryRef* attr = LocateOrCreateDataAttrib(ref, attrib);
  std::string copy = token;
  if (attr) AddATok(attr, -1, 0, copy.data());
}

// An experiment of `objects` objects (itself, its groups, their trial types).
void BuildExperiment(bench::BenchScript& script, int objects) {
  script.Add("BuilderData", "");
  const int perGroup = 100;
  const int groups = (objects - 1 + perGroup) / (perGroup + 1);
  int trials = objects - 1 - groups;
  std::string groupList;
  for (int g = 0; g < groups; g++) groupList += " G" + std::to_string(g);
  EntryRef* exp = script.Add("E", "\r Groups:" + groupList);
  Data(exp, "ObjectType", "Experiment");
  for (int g = 0; g < groups; g++) {
    const int here = std::min(perGroup, trials);
    std::string list;
    for (int t = 0; t < here; t++) list += " T" + std::to_string(g) + "_" + std::to_string(t);
    trials -= here;
    EntryRef* group = script.Add("G" + std::to_string(g), here ? "\r TrialTypes:" + list : " 1");
    Data(group, "ObjectType", "Group");
    Data(group, "Links", "E");
    for (int t = 0; t < here; t++) {
      EntryRef* trial = script.Add("T" + std::to_string(g) + "_" + std::to_string(t), " 1");
      Data(trial, "ObjectType", "TrialType");
      Data(trial, "Links", "G" + std::to_string(g));
    }
  }
}

void BM_LayoutRead(benchmark::State& state) {
  const int objects = static_cast<int>(state.range(0));
  bench::BenchScript script(32767, 200000000);
  BuildExperiment(script, objects);
  CurrentInChange = 1;
  std::strcpy(currentExperimentName, "E");
  texts.clear();
  MsgPrintStartHook = &KeepMessage;
  ReadLayoutInformation(1, 0, 0);  // writes the positions once
  const int firstMessages = static_cast<int>(texts.size());
  for (const std::string& t : texts) std::fprintf(stderr, "%d objects: %s\n", objects, t.c_str());
  for (auto _ : state) ReadLayoutInformation(0, 0, 0);
  state.counters["items"] = layout ? layout->count() : 0;
  state.counters["messages"] = firstMessages;
  FreeLayout(1);
  ReleaseVersionMarkers(&layout_vm);
  ReleaseVersionMarkers(&attrib_vm);
  ReleaseVersionMarkers(&trash_vm);
  CurrentInChange = 0;
}

}  // namespace

BENCHMARK(BM_LayoutRead)->Arg(1000)->Arg(8000)->Arg(32765)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();
