// How fast the text engine keeps up with typing in a large script: a 1 MB
// text of CR-ended lines is laid out in CR-only mode (as the script
// window's text always is), then 10,000 characters are typed one by one at
// its middle with MTEKey, a backspace after every tenth, in a headless
// window. Reports the layout time and microseconds per keystroke (the
// mean, the median and the 99th percentile; the goal is under 100 at the
// median and under 1,000 at p99), and the same with wrapping on, where an
// edit lays out again only the lines it reaches: in a view that holds
// every line, and in one narrow enough that the longer lines wrap.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "foundations/messages/Messages.h"
#include "platform/events/Events.h"
#include "platform/graphics/pixels/GDevice.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/text/FontMap.h"
#include "platform/screen/Screen.h"
#include "platform/windows/Window.h"
#include "shell/startup/ShellGlobals.h"
#include "toolkit/text/MentovaTextEdit.h"

namespace {

constexpr size_t kTextBytes = 1 << 20;
constexpr int kTypedCR = 10000;
constexpr int kTypedWrapping = 10000;

int messageCount = 0;
short CountMessage(short* result, char*, short, char*) {
  ++messageCount;
  if (result) *result = MSG_OK;
  return 1;
}

// A headless screen and one window in the monospaced font at 9 points.
WindowPtr Desktop() {
  static WindowPtr window = nullptr;
  if (window) return window;
  StartScreen(ScreenBackendChoice::kHeadless);
  SetVirtualScreens(DefaultVirtualScreens());
  InitWindows();
  FillVelmarEnvFromSystem();
  MsgPrintStartHook = &CountMessage;
  Rect r{60, 40, 700, 900};
  Str255 title = {6, 'S', 'c', 'r', 'i', 'p', 't'};
  window = NewCWindow(nullptr, &r, title, true, documentProc, kFirstWindowOfClass, false, 0);
  SetPort(window);
  TextFont(kFontIDMonaco);
  TextSize(9);
  return window;
}

// Script-like lines of varied length, CR-ended, up to a megabyte.
const std::string& ScriptText() {
  static std::string text;
  if (!text.empty()) return text;
  const char* lines[] = {"Trial", "  Stimulus = \"fixation\"", "  Duration = 500 ms",
                         "  Response = Keyboard \"f\" \"j\"", "  # a comment that runs on for a while here",
                         "", "Event Target", "  Position = 120, -40"};
  for (size_t i = 0; text.size() < kTextBytes; ++i) {
    text += lines[i % 8];
    text += '\r';
  }
  return text;
}

// `width` 840 holds every line; 186 wraps the longer ones (30 characters
// a line).
MTEHandle MakeRecord(bool crOnly, int16_t width = 840) {
  Desktop();
  Rect dest{0, 0, 640, width};
  Rect view{0, 0, 640, width};
  MTEHandle h = MTENew(&dest, &view);
  MTESetNewline(h, crOnly ? 1 : 0);
  MTESetText(ScriptText().data(), static_cast<int32_t>(ScriptText().size()), h);
  return h;
}

// Whether the kept line table is that of a full layout.
bool LinesAsRelaid(MTEHandle h) {
  std::vector<int32_t> kept;
  for (int32_t i = 0; i <= MTENLines(h); ++i) kept.push_back(MTELineStarts(h, i));
  MTECalText(h);
  for (int32_t i = 0; i <= MTENLines(h); ++i)
    if (static_cast<size_t>(i) >= kept.size() || kept[static_cast<size_t>(i)] != MTELineStarts(h, i)) return false;
  return static_cast<size_t>(MTENLines(h)) + 1 == kept.size();
}

void Layout(benchmark::State& state, bool crOnly) {
  MTEHandle h = MakeRecord(crOnly);
  for (auto _ : state) MTECalText(h);
  state.counters["lines"] = MTENLines(h);
  MTEDispose(h);
}

void Typing(benchmark::State& state, bool crOnly, int characters, int16_t width = 840) {
  for (auto _ : state) {
    state.PauseTiming();
    MTEHandle h = MakeRecord(crOnly, width);
    const int32_t before = MTELength(h);
    MTESetSelect(before / 2, before / 2, h);
    MTEUpdate(&(**h).viewRect, h);
    messageCount = 0;
    state.ResumeTiming();

    std::vector<double> each;
    each.reserve(static_cast<size_t>(characters + characters / 10));
    auto timed = [&each](int16_t key, MTEHandle record) {
      const auto start = std::chrono::steady_clock::now();
      MTEKey(key, record);
      each.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    };
    for (int i = 1; i <= characters; ++i) {
      timed(static_cast<int16_t>('a' + i % 26), h);
      if (i % 10 == 0) timed(8, h);
    }

    state.PauseTiming();
    const auto keystrokes = static_cast<int>(each.size());
    double total = 0;
    for (double us : each) total += us;
    std::sort(each.begin(), each.end());
    state.counters["us_per_keystroke"] = total / keystrokes;
    state.counters["us_median"] = each[each.size() / 2];
    state.counters["us_p99"] = each[each.size() * 99 / 100];
    state.counters["keystrokes"] = keystrokes;
    state.counters["lines"] = MTENLines(h);
    if (MTELength(h) != before + characters - characters / 10 || messageCount != 0 || !LinesAsRelaid(h))
      state.SkipWithError("the typed text or its lines came out wrong");
    MTEDispose(h);
    state.ResumeTiming();
  }
}

void BM_LayoutCROnly(benchmark::State& state) { Layout(state, true); }
void BM_LayoutWrapping(benchmark::State& state) { Layout(state, false); }
void BM_TypingCROnly(benchmark::State& state) { Typing(state, true, kTypedCR); }
void BM_TypingWrapping(benchmark::State& state) { Typing(state, false, kTypedWrapping); }
void BM_TypingWrappingNarrow(benchmark::State& state) { Typing(state, false, kTypedWrapping, 186); }

BENCHMARK(BM_LayoutCROnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayoutWrapping)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypingCROnly)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TypingWrapping)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TypingWrappingNarrow)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
