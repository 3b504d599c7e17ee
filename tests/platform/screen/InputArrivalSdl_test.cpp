// Input stamped on arrival through the SDL back end under an X server of
// the test's own: a key pressed while the loop does not look reaches the
// event queue stamped with the moment it came from the server (the raw
// input reader's), not with the look that took it from SDL.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <dlfcn.h>

#include <chrono>
#include <thread>

#include "ScreenTestSupport.h"
#include "XvfbServer.h"
#include "platform/events/Events.h"
#include "platform/time/Clock.h"

namespace {

// The few X calls that drive input as a person would, from the libraries
// of the system.
struct XTestCalls {
  void* (*OpenDisplay)(const char*) = nullptr;
  int (*CloseDisplay)(void*) = nullptr;
  int (*Sync)(void*, int) = nullptr;
  int (*FakeKey)(void*, unsigned, int, unsigned long) = nullptr;
  int (*FakeMotion)(void*, int, int, int, unsigned long) = nullptr;
  bool Load() {
    void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_GLOBAL);
    void* xtst = dlopen("libXtst.so.6", RTLD_NOW | RTLD_GLOBAL);
    if (!x11 || !xtst) return false;
    OpenDisplay = reinterpret_cast<decltype(OpenDisplay)>(dlsym(x11, "XOpenDisplay"));
    CloseDisplay = reinterpret_cast<decltype(CloseDisplay)>(dlsym(x11, "XCloseDisplay"));
    Sync = reinterpret_cast<decltype(Sync)>(dlsym(x11, "XSync"));
    FakeKey = reinterpret_cast<decltype(FakeKey)>(dlsym(xtst, "XTestFakeKeyEvent"));
    FakeMotion = reinterpret_cast<decltype(FakeMotion)>(dlsym(xtst, "XTestFakeMotionEvent"));
    return OpenDisplay && CloseDisplay && Sync && FakeKey && FakeMotion;
  }
};

constexpr unsigned kXKeyA = 38;  // KEY_A + 8
constexpr UInt64 kArrivalBoundMicros = 150000;

// The next event of `mask`, looking for up to half a second: the server
// hands the press and the release on in their own time.
bool NextEventWithin(EventMask mask, EventRecord* e) {
  for (int i = 0; i < 50; ++i) {
    if (GetNextEvent(mask, e)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

TEST(InputArrivalSdl, AKeyTakenLateCarriesTheTimeItArrived) {
  Xvfb server;
  if (!server.Start(320, 240)) GTEST_SKIP() << "no Xvfb to start";
  XTestCalls x;
  if (!x.Load()) GTEST_SKIP() << "libXtst is not there";
  clock_test::UseRealClock();
  ResetEventState();
  SetEventMask(everyEvent);
  ScreenFixture fx({{Rect{0, 0, 240, 320}, 32}});
  SoftwareRendering software;
  ScreenOptions options;
  options.videoDriver = "x11";
  if (StartScreen(ScreenBackendChoice::kSdl, options) != noErr) GTEST_SKIP() << "SDL did not start on Xvfb";
  void* display = x.OpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  // With no window manager the keys go to the window under the pointer.
  x.FakeMotion(display, -1, 160, 120, 0);
  x.Sync(display, 0);
  EventRecord e;
  for (int i = 0; i < 20; ++i) {
    GetNextEvent(everyEvent, &e);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  FlushEvents(everyEvent, 0);

  // Pressed and released at once; the loop looks 300 ms later. Half of
  // that allows for the X server and the reader woken late on a loaded
  // machine, and a stamp taken at the look still fails.
  const UInt64 before = MicrosecondsNow();
  x.FakeKey(display, kXKeyA, 1, 0);
  x.FakeKey(display, kXKeyA, 0, 0);
  x.Sync(display, 0);
  const UInt64 sent = MicrosecondsNow();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const UInt64 look = MicrosecondsNow();
  ASSERT_TRUE(NextEventWithin(keyDownMask, &e)) << "the key never reached the window";
  EXPECT_EQ((e.message & keyCodeMask) >> 8, 0u) << "the A key";
  EXPECT_GE(e.whenMicros, before);
  EXPECT_LE(e.whenMicros, sent + kArrivalBoundMicros) << "stamped as it came, " << static_cast<SInt64>(look - e.whenMicros) << " us before the look";
  ASSERT_TRUE(NextEventWithin(keyUpMask, &e)) << "the release never reached the window";
  EXPECT_GE(e.whenMicros, before);
  EXPECT_LE(e.whenMicros, sent + kArrivalBoundMicros) << "the release too";
  x.CloseDisplay(display);
  ResetEventState();
}

}  // namespace
