// Naming a grid selection: a set of eight two-level factors (256 cells, four
// across the top) with every other cell selected as a checkerboard, so no
// cell shares a name with another and each group carries all its
// generalisations. Reports milliseconds per naming (goal: under 100).
#include <benchmark/benchmark.h>

#include <string>

#include "BenchDesktop.h"
#include "BenchSupport.h"
#include "builder_core/hierarchy/Hierarchy.h"
#include "builder_factors/forms/TableAttributes.h"
#include "builder_factors/grid/GridCellNames.h"
#include "builder_factors/grid/GridDrawing.h"
#include "builder_factors/grid/GridObjects.h"
#include "builder_factors/grid/GridWindow.h"
#include "platform/graphics/pixels/GDevice.h"
#include "platform/screen/Screen.h"
#include "platform/windows/Window.h"
#include "shell/startup/ShellGlobals.h"
#include "toolkit/windows/RefWindows.h"

namespace {

constexpr int kFactors = 8;

void BM_NameCheckerboard(benchmark::State& state) {
  bench::BenchScript script(40, 2000000);
  ApplicationResource = CurResFile();
  bench::HeadlessDesktop({VirtualScreen{Rect{0, 0, 1200, 2000}, 32}});
  std::string text = "x\r FactorTable:";
  for (int f = 0; f < kFactors; f++) text += " F" + std::to_string(f);
  for (int f = 0; f < kFactors; f++) text += "\r  F" + std::to_string(f) + ":> l" + std::to_string(f) + "a l" +
                                              std::to_string(f) + "b";
  script.Add("BuilderData", "");
  EntryRef* templ = script.Add("T", text);
  SetTopCount(templ, 0, kFactors / 2);
  OpenGridDialog(templ, nullptr);
  WindowPtr w = GetRefWindow(templ, kGridWindowCode, 0);
  GridRec* rec = w ? GetGridWindowRec(w) : nullptr;
  if (!rec) {
    state.SkipWithError("the window did not open");
    return;
  }
  ShowWindow(w);
  PlotGrid(w, rec);
  const auto cols = static_cast<SInt32>(rec->graph->widths.size());
  for (SInt32 pos = 0; pos < rec->grid->grid_size; pos++) {
    // Even sums of the level bits of row and column: a checkerboard of all eight factors.
    const int bits = __builtin_popcount(static_cast<unsigned>(pos / cols)) + __builtin_popcount(static_cast<unsigned>(pos % cols));
    rec->grid->selected[static_cast<size_t>(pos)] = bits % 2 == 0 ? 1 : 0;
  }
  SInt32 groups = 0, names = 0;
  for (auto _ : state) {
    EntryRef* attrib = nullptr;
    ZYMList n = nullptr, c = nullptr;
    GetGridCellSelection(rec, &attrib, &n, &c);
    groups = c ? c->count : 0;
    names = n ? n->count : 0;
    if (n) KillList(n);
    if (c) KillList(c);
  }
  state.counters["cells"] = rec->grid->grid_size;
  state.counters["groups"] = groups;
  state.counters["names"] = names;
  CloseGridDialog(w);
}
BENCHMARK(BM_NameCheckerboard)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
