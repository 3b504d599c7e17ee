// The factor window reading a list factor of 32,767 levels (the lists'
// 16-bit row limit) and 10 level attributes again, as its idle pass does
// after a change, on a headless screen. Milliseconds per read; goal 200.
// Then one more level, which the full factor refuses with one message.
//   build/release/bench/factor_reread_bench
#include <benchmark/benchmark.h>

#include <string>

#include "BenchDesktop.h"
#include "BenchSupport.h"
#include "builder_core/config/DesignerConfiguration.h"
#include "builder_factors/factor/FactorEditing.h"
#include "builder_factors/factor/FactorWindow.h"
#include "builder_factors/factor/FactorWindowLists.h"
#include "platform/graphics/pixels/GDevice.h"
#include "platform/screen/Screen.h"
#include "platform/windows/Window.h"
#include "runtime/extensions/ExtensionRegistry.h"
#include "script/edit/EditInterface.h"
#include "script/values/AttribLocation.h"
#include "script/values/TokenRead.h"
#include "shell/startup/ShellGlobals.h"

namespace {

constexpr int kLevels = 32767;
constexpr int kAttributes = 10;

void BM_FactorReread(benchmark::State& state) {
  bench::BenchScript script(40, 64000000);
  bench::messageCount = 0;  // the library runs this more than once
  ApplicationResource = CurResFile();
  bench::HeadlessDesktop();
  ReadAvailableQorExtensions();
  ReadDesignerConfiguration();
  std::string levels = "x\rIsList: 1\rLevels:", defs;
  for (int i = 1; i <= kLevels; i++) levels += " Item" + std::to_string(i);
  levels += "\r\tWeights:>";
  for (int i = 1; i <= kLevels; i++) levels += " 1";
  for (int a = 0; a < kAttributes; a++) {
    const std::string name = "A" + std::to_string(a);
    levels += "\r" + name + ":";
    for (int i = 0; i < kLevels; i++) levels += " v" + std::to_string(i % 100);
    defs += name + " ; ";
  }
  script.Add("F", levels);
  script.Add("BuilderData", "x\rF:\r\tObjectType:> Factor\r\tFactorAttribs:> " + defs);
  char name[] = "F";
  EntryRef* factor = LocateEntry(name);
  OpenFactor(factor, nullptr, 0);
  WindowPtr w = FrontWindow();
  FactorWindowData* d = GetFactorWindowData(w);
  if (!script.ok() || !d) {
    state.SkipWithError("the window did not open (is Mentova.rsrc built?)");
    return;
  }
  ShowWindow(w);
  char value[] = "v7";
  for (auto _ : state) {
    SetATok(LocateAttrib(factor, "A0"), 0, value);
    RereadFactorData(w, 1);
  }
  state.counters["rows"] = factor_window::RowCount(d->levels);
  state.counters["columns"] = d->acount;
  state.counters["messages"] = bench::messageCount;
  const int before = bench::messageCount;
  CreateNewFactorLevel(w, 1);
  RereadFactorData(w, 1);
  state.counters["one more: messages"] = bench::messageCount - before;
  state.counters["one more: levels"] = CountTokens(LocateAttrib(factor, "Levels"));
  CloseFactorWindow(w);
  ForgetDesignerConfiguration();
}
BENCHMARK(BM_FactorReread)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
