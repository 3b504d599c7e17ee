// The factor-table grid on the largest set the cell bytes allow: two
// factors of 181 levels (32,761 cells), every cell selected, in a 1920 x
// 1080 window scrolled to the far corner. Reports milliseconds per reading
// of the set and per redraw at scales 32 and 150 (goal for a redraw: under
// 16 ms, one frame), and per reading that carries the whole selection over.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "BenchDesktop.h"
#include "BenchSupport.h"
#include "builder_factors/grid/GridDrawing.h"
#include "builder_factors/grid/GridObjects.h"
#include "builder_factors/grid/GridWindow.h"
#include "platform/graphics/pixels/GDevice.h"
#include "platform/screen/Screen.h"
#include "platform/windows/Window.h"
#include "script/values/AttribLocation.h"
#include "shell/startup/ShellGlobals.h"
#include "toolkit/windows/RefWindows.h"

namespace {

constexpr int kLevels = 181;

// The grid window of a 181 by 181 table, sized to 1920 x 1080.
GridRec* OpenLargest(bench::BenchScript& script) {
  ApplicationResource = CurResFile();
  bench::HeadlessDesktop({VirtualScreen{Rect{0, 0, 1200, 2000}, 32}});
  std::string a = "x\r FactorTable: A B\r  A:>", b = "\r  B:>";
  for (int i = 1; i <= kLevels; i++) {
    a += " a" + std::to_string(i);
    b += " b" + std::to_string(i);
  }
  script.Add("BuilderData", "");
  EntryRef* templ = script.Add("T", a + b);
  OpenGridDialog(templ, nullptr);
  WindowPtr w = GetRefWindow(templ, kGridWindowCode, 0);
  GridRec* rec = w ? GetGridWindowRec(w) : nullptr;
  if (!rec) return nullptr;
  MoveWindow(w, 20, 60, true);
  SizeWindow(w, 1920, 1080, true);
  ResizeGridWindow(w);
  ShowWindow(w);
  return rec;
}

void ToFarCorner(GridRec* rec, short scale) {
  SetGridMeasures(rec->graph, scale);
  rec->graph->scrolls_need_reset = 1;
  rec->graph->use_old_offsets = 0;
  PlotGrid(rec->wind, rec);
  SetControlValue(rec->hscroll, GetControlMaximum(rec->hscroll));
  SetControlValue(rec->vscroll, GetControlMaximum(rec->vscroll));
}

void BM_GridRead(benchmark::State& state) {
  bench::BenchScript script(40, 20000000);
  GridRec* rec = OpenLargest(script);
  if (!rec) {
    state.SkipWithError("the window did not open");
    return;
  }
  for (auto _ : state) ReadInGrid(rec->grid->ref, rec);
  PlotGrid(rec->wind, rec);
  state.counters["cells"] = rec->grid->grid_size;
  CloseGridDialog(rec->wind);
}
BENCHMARK(BM_GridRead)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_GridRedraw(benchmark::State& state) {
  bench::BenchScript script(40, 20000000);
  GridRec* rec = OpenLargest(script);
  if (!rec) {
    state.SkipWithError("the window did not open");
    return;
  }
  ToFarCorner(rec, static_cast<short>(state.range(0)));
  std::fill(rec->grid->selected.begin(), rec->grid->selected.end(), 1);
  for (auto _ : state) PlotGrid(rec->wind, rec);
  state.counters["cells"] = rec->grid->grid_size;
  state.counters["scale"] = rec->graph->scale;
  CloseGridDialog(rec->wind);
}
BENCHMARK(BM_GridRedraw)->Arg(32)->Arg(150)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A reading with every cell selected: the selection is saved by crossing
// spec and found again cell by cell at the next drawing.
void BM_GridRereadSelected(benchmark::State& state) {
  bench::BenchScript script(40, 20000000);
  GridRec* rec = OpenLargest(script);
  if (!rec) {
    state.SkipWithError("the window did not open");
    return;
  }
  PlotGrid(rec->wind, rec);
  for (auto _ : state) {
    std::fill(rec->grid->selected.begin(), rec->grid->selected.end(), 1);
    ReadInGrid(rec->grid->ref, rec);
    PlotGrid(rec->wind, rec);
  }
  state.counters["kept"] = static_cast<double>(std::count(rec->grid->selected.begin(), rec->grid->selected.end(), 1));
  CloseGridDialog(rec->wind);
}
BENCHMARK(BM_GridRereadSelected)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
