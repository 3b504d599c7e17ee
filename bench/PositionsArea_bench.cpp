// The Positions editor's area redrawn whole, as after every change: 50
// ports of 10 points each (every fifth port selected, one current) on a
// 1920 x 1080 32-bit screen, headless, through the off-screen redraw.
// Reports milliseconds per `DrawArea(1)` (median of the repetitions; the
// goal is under 50).
#include <benchmark/benchmark.h>

#include <cstdio>

#include "attributes/ports/PortDrawing.h"
#include "attributes/ports/PortRead.h"
#include "foundations/lists/StringUtils.h"
#include "platform/graphics/port/Port.h"
#include "platform/screen/Screen.h"

namespace {

constexpr short kWidth = 1920;
constexpr short kHeight = 1080;

void Name(char* field, const char* text) {
  std::snprintf(field, kPortNameSize, "%s", text);
  CtoPstr(field);
}

// The ports, laid out on a grid, with points spread over each port.
GBBox* MakePorts() {
  GBBox* list = LocateOrCreateScreenPort(nullptr, nullptr);
  GBBox* last = list;
  for (short i = 0; i < 50; i++) {
    GBBox* b = LocateOrCreateScreenPort(nullptr, nullptr);
    char text[32];
    std::snprintf(text, sizeof text, "Port %hd", i);
    std::snprintf(b->entryName, sizeof b->entryName, "%s", text);
    Name(b->name, text);
    b->widthPer = b->heightPer = 0;
    b->width = 300;
    b->height = 160;
    b->horiz_p = b->vert_p = pa_none;
    b->where = Point{static_cast<short>(120 + (i / 10) * 190), static_cast<short>(180 + (i % 10) * 170)};
    b->thickness = static_cast<short>(i % 3);
    b->shape = static_cast<short>(rect_shape + i % 3);
    b->selected = i % 5 == 0;
    b->cur = i == 7;
    GBPoint* tail = b->points;
    for (short k = 0; k < 10; k++) {
      GBPoint* p = NewGBPoint(b);
      std::snprintf(text, sizeof text, "P%hd.%hd", i, k);
      Name(p->name, text);
      p->horiz_p = p->vert_p = percentage;
      p->where = Point{static_cast<short>(10 + 8 * k), static_cast<short>(95 - 9 * k)};
      p->horiz_a = static_cast<short>(1 + k % 3);
      p->vert_a = static_cast<short>(1 + (k / 3) % 3);
      p->selected = k == 3;
      tail->next = p;
      tail = p;
    }
    last->next = b;
    last = b;
  }
  return list;
}

void BM_DrawArea(benchmark::State& state) {
  InitGraf(&qd.thePort);
  SetVirtualScreens({VirtualScreen{Rect{0, 0, kHeight, kWidth}, 32}});
  StartScreen(ScreenBackendChoice::kHeadless);
  CGrafPort port{};
  OpenCPort(&port);
  SetPort(reinterpret_cast<GrafPtr>(&port));
  area = reinterpret_cast<WindowPtr>(&port);
  swidth = kWidth;
  sheight = kHeight;
  useColor = 1;
  boxes = MakePorts();
  screenPort = boxes;
  curBox = boxes;
  for (GBBox* b = boxes; b; b = b->next)
    if (b->cur) curBox = b;
  for (auto _ : state) DrawArea(1);
  KillStructure(boxes);
  boxes = screenPort = curBox = nullptr;
  area = nullptr;
  CloseCPort(&port);
  StopScreen();
}
BENCHMARK(BM_DrawArea)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
