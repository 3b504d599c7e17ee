// The builder's structure windows on large objects: the block-list window
// of a group of 1,000 blocks and the block window of a block of 1,000
// trial types, each read again after a version change and redrawn on a
// headless screen. Reports milliseconds per re-read; goal under 50.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "BenchDesktop.h"
#include "BenchSupport.h"
#include "builder_layout/structure/BlockListWindow.h"
#include "builder_layout/structure/BlockWindow.h"
#include "platform/graphics/pixels/GDevice.h"
#include "platform/screen/Screen.h"
#include "platform/windows/Window.h"
#include "script/edit/EditInterface.h"
#include "script/values/AttribLocation.h"
#include "shell/startup/ShellGlobals.h"

namespace {

constexpr int kRows = 1000;

// An owner of `kRows` objects named `prefix` + i under `attrib`, each with
// its bookkeeping.
void Fill(bench::BenchScript& script, const std::string& owner, const std::string& ownerType,
          const std::string& attrib, const std::string& prefix, const std::string& type, const std::string& extra) {
  std::string names, data = "x\r" + owner + ":\r\tObjectType:> " + ownerType;
  for (int i = 0; i < kRows; i++) {
    const std::string name = prefix + std::to_string(i);
    names += " " + name;
    script.Add(name, "x\r" + extra);
    data += "\r" + name + ":\r\tObjectType:> " + type + "\r\tLinks:> " + owner;
  }
  script.Add(owner, "x\r" + attrib + ":" + names + "\rBlockCount: 3");
  script.Add("BuilderData", data);
}

void BM_BlockListReread(benchmark::State& state) {
  bench::BenchScript script(kRows + 20);
  ApplicationResource = CurResFile();
  bench::HeadlessDesktop();
  Fill(script, "G", "Group", "Blocks", "B", "Block", "TrialTypes:\rFixedCycles: 2");
  char name[] = "G";
  EntryRef* group = LocateEntry(name);
  OpenBlockListWindow(group, nullptr, 180);
  WindowPtr w = FrontWindow();
  if (!script.ok() || !GetBlockListRecord(w)) {
    state.SkipWithError("the window did not open");
    return;
  }
  ShowWindow(w);
  char count[] = "4";
  for (auto _ : state) {
    SetATok(LocateAttrib(group, "BlockCount"), 0, count);
    RereadRelevantData(GetDialogFromWindow(w), 1, -2);
  }
  state.counters["rows"] = (**GetBlockListRecord(w)->expListH).dataBounds.bottom;
  CloseBlockListWindow(w);
}
BENCHMARK(BM_BlockListReread)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_BlockReread(benchmark::State& state) {
  bench::BenchScript script(kRows + 20);
  ApplicationResource = CurResFile();
  bench::HeadlessDesktop();
  Fill(script, "B", "Block", "TrialTypes", "T", "TrialType", "Events:");
  char name[] = "B";
  EntryRef* block = LocateEntry(name);
  OpenBlockWindow(block, nullptr, 181);
  WindowPtr w = FrontWindow();
  if (!script.ok() || !GetBlockWindowData(w)) {
    state.SkipWithError("the window did not open");
    return;
  }
  ShowWindow(w);
  char count[] = "4";
  for (auto _ : state) {
    SetATok(LocateAttrib(block, "BlockCount"), 0, count);
    RereadBlockData(w, 1);
  }
  state.counters["rows"] = (**GetBlockWindowData(w)->list).dataBounds.bottom;
  CloseBlockWindow(w);
}
BENCHMARK(BM_BlockReread)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
