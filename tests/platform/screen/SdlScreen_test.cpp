// The SDL2 back end without a display (SDL's dummy video driver) and,
// when an X server is there, on it: it presents the pixels the headless
// screen holds, and PC keys and clicks arrive as the original machine's
// events.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "ScreenTestSupport.h"
#include "platform/events/EventSource.h"
#include "platform/events/Events.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/screen/SdlKeyMap.h"
#include "platform/time/Clock.h"

// The session bus library SDL starts on X keeps a buffer to the end.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace {

// Drives the SDL back end in both directions. A small scene made with the drawing calls must read
// back unchanged after presentation, and SDL events pushed by hand must come out through
// GetNextEvent, GetKeys and Button. A screen test sets up its ScreenFixture first, then starts a
// driver and skips if that fails. The input tests also reset the event state and flush SDL's queue
// before pushing, and reset again at the end, since both outlive a single test. The key table at
// the end is checked without a screen.
void DrawSdlScene() {
  Rect all{0, 0, 40, 60};
  EraseRect(&all);
  RGBColor red{0xFFFF, 0, 0}, teal{0, 0x8000, 0x8000}, black{0, 0, 0};
  Rect a{3, 3, 20, 30}, b{15, 25, 38, 58};
  RGBForeColor(&red);
  PaintRect(&a);
  RGBForeColor(&teal);
  PaintOval(&b);
  RGBForeColor(&black);
  MoveTo(0, 39);
  LineTo(59, 0);
}

// Asks for the SDL back end outright and turns a failed start into false, so the caller can skip.
// The readBack option is set for ExpectPresentedEqualsDrawn, which reads the presented pixels.
bool StartSdl(const char* driver) {
  ScreenOptions options;
  options.videoDriver = driver;
  options.vsync = false;
  options.readBack = true;
  return StartScreen(ScreenBackendChoice::kSdl, options) == noErr;
}

// The pixels presented through SDL equal the screen as drawn.
void ExpectPresentedEqualsDrawn() {
  // Drawing, flushing and presenting must come in this order before either image is read, or the
  // two could show different moments.
  DrawSdlScene();
  FlushScreenRegion(nullptr);
  PresentScreen();
  const ScreenImage drawn = ReadScreenImage();
  const ScreenImage shown = ReadPresentedImage();
  ASSERT_EQ(shown.width, drawn.width);
  ASSERT_EQ(shown.height, drawn.height);
  EXPECT_EQ(shown.pixels, drawn.pixels);
  // Two blank images would also be equal, so one known pixel is checked. Column 10, row 10 lies
  // inside the red rectangle (3 to 30 across, 3 to 20 down), left of the oval and above the black
  // line, which is near row 32 there.
  EXPECT_EQ(shown.At(10, 10), 0xFF0000u);
}

TEST(SdlScreen, DummyDriverPresentsTheDrawnPixels) {
  // Rect takes top, left, bottom, right, so this screen is 60 wide and 40 high, 32 bits deep.
  ScreenFixture fx({VirtualScreen{Rect{0, 0, 40, 60}, 32}});
  if (!StartSdl("dummy")) GTEST_SKIP() << "SDL's dummy video driver did not start: " << SDL_GetError();
  EXPECT_EQ(CurrentScreenBackend(), ScreenBackendKind::kSdl);
  ExpectPresentedEqualsDrawn();
}

// Queues one key event as SDL would deliver it. SDL_PushEvent does not touch SDL's own keyboard
// state, so the modifiers reach the back end only through mod, which the caller must set to match
// the keys held. The key symbol stays zero, leaving the scancode as the only identity of the key.
void PushKey(SDL_Scancode code, bool down, Uint16 mod = KMOD_NONE) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.scancode = code;
  e.key.keysym.mod = mod;
  SDL_PushEvent(&e);
}

TEST(SdlScreen, CtrlPeriodArrivesAsCommandPeriod) {
  ScreenFixture fx({VirtualScreen{Rect{0, 0, 40, 60}, 32}});
  if (!StartSdl("dummy")) GTEST_SKIP() << "SDL's dummy video driver did not start";
  ResetEventState();
  // Pumping first brings what the system still holds into SDL's queue, so that the flush drops it
  // too and the test sees only its own keys.
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  PushKey(SDL_SCANCODE_LCTRL, true, KMOD_LCTRL);
  PushKey(SDL_SCANCODE_PERIOD, true, KMOD_LCTRL);

  EventRecord ev;
  ASSERT_TRUE(GetNextEvent(keyDownMask, &ev));
  EXPECT_EQ(ev.what, keyDown);
  // The low byte of message holds the character and the next one the key code: here 0x2E for the
  // period and 0x2F, which is 47.
  EXPECT_EQ(ev.message & 0xFF, static_cast<UInt32>('.'));
  EXPECT_EQ((ev.message >> 8) & 0xFF, 47u);
  EXPECT_TRUE(ev.modifiers & cmdKey);
  // Ctrl is turned into Command, not reported as both.
  EXPECT_FALSE(ev.modifiers & controlKey);
  KeyMap keys;
  GetKeys(keys);
  // 55 is the code that the key table below expects for both Ctrl keys, and 47 the one for the
  // period.
  EXPECT_TRUE(IsKeyDownInMap(keys, 55));
  EXPECT_TRUE(IsKeyDownInMap(keys, 47));

  PushKey(SDL_SCANCODE_PERIOD, false);
  PushKey(SDL_SCANCODE_LCTRL, false);
  EventAvail(everyEvent, &ev);  // lets the back end deliver
  GetKeys(keys);
  EXPECT_FALSE(IsKeyDownInMap(keys, 55));
  EXPECT_FALSE(IsKeyDownInMap(keys, 47));
  ResetEventState();
}

// A quick Ctrl-Q from a real keyboard is queued whole before the program
// looks: the press still carries Command, however the releases follow.
TEST(SdlScreen, QuickCtrlQueuedWholeArrivesAsCommandQ) {
  ScreenFixture fx({VirtualScreen{Rect{0, 0, 40, 60}, 32}});
  if (!StartSdl("dummy")) GTEST_SKIP() << "SDL's dummy video driver did not start";
  ResetEventState();
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  // All four events are in the queue before the first poll, and the last one releases Ctrl.
  // Modifiers taken from the state after the whole queue is read would lack cmdKey, so they must
  // belong to the moment of the press.
  PushKey(SDL_SCANCODE_LCTRL, true, KMOD_LCTRL);
  PushKey(SDL_SCANCODE_Q, true, KMOD_LCTRL);
  PushKey(SDL_SCANCODE_Q, false, KMOD_LCTRL);
  PushKey(SDL_SCANCODE_LCTRL, false);

  EventRecord ev;
  ASSERT_TRUE(GetNextEvent(keyDownMask, &ev));
  EXPECT_EQ(ev.message & 0xFF, static_cast<UInt32>('q'));
  EXPECT_EQ((ev.message >> 8) & 0xFF, 12u);
  EXPECT_TRUE(ev.modifiers & cmdKey);
  EXPECT_FALSE(GetNextEvent(keyDownMask, &ev)) << "one press, one event";
  KeyMap keys;
  GetKeys(keys);
  EXPECT_FALSE(IsKeyDownInMap(keys, 55)) << "Ctrl went up after";
  ResetEventState();
}

TEST(SdlScreen, ClickArrivesAtItsPoint) {
  ScreenFixture fx({VirtualScreen{Rect{0, 0, 40, 60}, 32}});
  if (!StartSdl("dummy")) GTEST_SKIP() << "SDL's dummy video driver did not start";
  ResetEventState();
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = SDL_PRESSED;
  e.button.x = 17;
  e.button.y = 9;
  SDL_PushEvent(&e);
  EventRecord ev;
  ASSERT_TRUE(GetNextEvent(mDownMask, &ev));
  // SDL gives x then y, while Point takes the vertical first: x 17, y 9 becomes {9, 17}.
  EXPECT_EQ(ev.where, (Point{9, 17}));
  // No release is pushed, so the button still counts as down after its event has been taken. The
  // reset below keeps that from reaching the next test.
  EXPECT_TRUE(Button());
  ResetEventState();
}

// Input is stamped on the microsecond counter as SDL queues it: a poll
// well after the push still reports the push's time.
TEST(SdlScreen, PushedInputCarriesTheMicrosecondItWasQueued) {
  ScreenFixture fx({VirtualScreen{Rect{0, 0, 40, 60}, 32}});
  if (!StartSdl("dummy")) GTEST_SKIP() << "SDL's dummy video driver did not start";
  ResetEventState();
  // The classic default mask leaves key-ups out, and this test waits for one.
  SetEventMask(everyEvent);
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);

  // Each push is bracketed by two clock readings, and its stamp must fall between them. The sleeps
  // push the poll at least 3 ms later, so a stamp taken while polling would land outside the
  // bracket.
  const UInt64 beforeDown = MicrosecondsNow();
  PushKey(SDL_SCANCODE_A, true);
  const UInt64 afterDown = MicrosecondsNow();
  // Built by hand because PushKey has no way to set repeat. It must arrive as an autoKey event,
  // not as a second keyDown.
  SDL_Event repeat{};
  repeat.type = SDL_KEYDOWN;
  repeat.key.state = SDL_PRESSED;
  repeat.key.repeat = 1;
  repeat.key.keysym.scancode = SDL_SCANCODE_A;
  SDL_PushEvent(&repeat);
  std::this_thread::sleep_for(std::chrono::milliseconds(3));
  const UInt64 beforeUp = MicrosecondsNow();
  PushKey(SDL_SCANCODE_A, false);
  const UInt64 afterUp = MicrosecondsNow();
  std::this_thread::sleep_for(std::chrono::milliseconds(3));
  const UInt64 polled = MicrosecondsNow();

  EventRecord ev;
  ASSERT_TRUE(GetNextEvent(keyDownMask, &ev));
  EXPECT_EQ((ev.message & keyCodeMask) >> 8, 0u) << "the A key's own code";
  EXPECT_EQ(ev.message & charCodeMask, static_cast<UInt32>('a'));
  EXPECT_GE(ev.whenMicros, beforeDown);
  EXPECT_LE(ev.whenMicros, afterDown);
  EXPECT_EQ(ev.when, TicksAtMicroseconds(ev.whenMicros));
  const UInt64 pressed = ev.whenMicros;
  ASSERT_TRUE(GetNextEvent(autoKeyMask, &ev));
  EXPECT_LT(ev.whenMicros, polled);
  ASSERT_TRUE(GetNextEvent(keyUpMask, &ev));
  EXPECT_GE(ev.whenMicros, beforeUp);
  EXPECT_LE(ev.whenMicros, afterUp);
  // The argument is a key code, and 0 is the A key.
  EXPECT_EQ(KeyTransitionMicros(0), ev.whenMicros) << "the repeat was no transition";
  EXPECT_LT(pressed, ev.whenMicros);

  const UInt64 beforeClick = MicrosecondsNow();
  SDL_Event click{};
  click.type = SDL_MOUSEBUTTONDOWN;
  click.button.button = SDL_BUTTON_LEFT;
  click.button.state = SDL_PRESSED;
  click.button.x = 17;
  click.button.y = 9;
  SDL_PushEvent(&click);
  const UInt64 afterClick = MicrosecondsNow();
  std::this_thread::sleep_for(std::chrono::milliseconds(3));
  ASSERT_TRUE(GetNextEvent(mDownMask, &ev));
  EXPECT_GE(ev.whenMicros, beforeClick);
  EXPECT_LE(ev.whenMicros, afterClick);
  EXPECT_EQ(ButtonChangeMicros(), ev.whenMicros);
  // No motion event is pushed: the click's own coordinates move the mouse, so the move carries the
  // click's time.
  EXPECT_EQ(MouseMoveMicros(), ev.whenMicros) << "pressed at a new point";
  ResetEventState();
}

TEST(SdlScreen, CapsLockStaysDownWhileLocked) {
  ScreenFixture fx({VirtualScreen{Rect{0, 0, 40, 60}, 32}});
  if (!StartSdl("dummy")) GTEST_SKIP() << "SDL's dummy video driver did not start";
  ResetEventState();
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  // SDL turns the lock over on the press and reports it in every event.
  struct {
    bool down;
    Uint16 mod;
    bool inMap;
  } steps[] = {{true, KMOD_CAPS, true}, {false, KMOD_CAPS, true}, {true, KMOD_NONE, false}, {false, KMOD_NONE, false}};
  // The steps are two full taps of the key. The map must follow the lock bit in mod and not the
  // key's position: in step two the key is released but still shown as down, and in step three it
  // is pressed but already shown as up.
  for (const auto& s : steps) {
    PushKey(SDL_SCANCODE_CAPSLOCK, s.down, s.mod);
    KeyMap keys;
    GetKeys(keys);  // delivers by itself
    EXPECT_EQ(IsKeyDownInMap(keys, kVKCapsLock), s.inMap);
  }
  ResetEventState();
}

// Last of the SDL tests: the X libraries SDL loads then stay loaded to the
// end of the program, as they expect.
TEST(SdlScreen, XServerPresentsTheDrawnPixels) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "no X server (DISPLAY unset)";
  ScreenFixture fx({VirtualScreen{Rect{0, 0, 40, 60}, 32}});
  // SDL's software renderer: the GL drivers keep memory past their unloading.
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  // The result is kept so that the second SDL_SetHint runs before the skip, which leaves the test
  // at once.
  const bool started = StartSdl("x11");
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "");
  if (!started) GTEST_SKIP() << "no X server: " << SDL_GetError();
  EXPECT_STREQ(SDL_GetCurrentVideoDriver(), "x11");
  ExpectPresentedEqualsDrawn();
}

// The key table: codes of the original keyboard and the characters typed.
TEST(SdlKeyMap, KeysMapToCodesAndCharacters) {
  struct Case {
    SDL_Scancode scancode;
    EventModifiers modifiers;
    int keyCode;
    bool modifier;
    // Not checked for modifier keys, whose rows hold 0 here.
    int character;
  };
  const Case table[] = {
      {SDL_SCANCODE_LCTRL, 0, 55, true, 0},
      {SDL_SCANCODE_RCTRL, 0, 55, true, 0},
      {SDL_SCANCODE_LSHIFT, 0, 56, true, 0},
      {SDL_SCANCODE_CAPSLOCK, 0, 57, true, 0},
      {SDL_SCANCODE_RALT, 0, 58, true, 0},
      {SDL_SCANCODE_LGUI, 0, 59, true, 0},
      {SDL_SCANCODE_A, 0, 0, false, 'a'},
      {SDL_SCANCODE_A, shiftKey, 0, false, 'A'},
      {SDL_SCANCODE_A, alphaLock, 0, false, 'A'},
      {SDL_SCANCODE_A, controlKey, 0, false, 0x01},
      {SDL_SCANCODE_Q, cmdKey, 12, false, 'q'},
      {SDL_SCANCODE_1, alphaLock, 18, false, '1'},
      {SDL_SCANCODE_1, shiftKey, 18, false, '!'},
      {SDL_SCANCODE_PERIOD, cmdKey, 47, false, '.'},
      {SDL_SCANCODE_RETURN, 0, 36, false, 0x0D},
      {SDL_SCANCODE_KP_ENTER, 0, 76, false, 0x03},
      {SDL_SCANCODE_TAB, 0, 48, false, 0x09},
      {SDL_SCANCODE_SPACE, 0, 49, false, ' '},
      {SDL_SCANCODE_BACKSPACE, 0, 51, false, 0x08},
      {SDL_SCANCODE_ESCAPE, 0, 53, false, 0x1B},
      {SDL_SCANCODE_LEFT, 0, 123, false, 0x1C},
      {SDL_SCANCODE_RIGHT, 0, 124, false, 0x1D},
      {SDL_SCANCODE_DOWN, 0, 125, false, 0x1F},
      {SDL_SCANCODE_UP, 0, 126, false, 0x1E},
      {SDL_SCANCODE_KP_5, 0, 87, false, '5'},
      {SDL_SCANCODE_F1, 0, 122, false, 0x10},
  };
  // The rows for A and 1 pin down the modifiers: Caps Lock changes letters only, so 1 stays '1',
  // while Shift turns it into '!'. Control with A gives 0x01.
  for (const Case& c : table) {
    SdlKeyInfo info{};
    ASSERT_TRUE(LookupSdlKey(c.scancode, &info)) << c.scancode;
    EXPECT_EQ(info.keyCode, c.keyCode) << c.scancode;
    EXPECT_EQ(info.modifier, c.modifier) << c.scancode;
    if (!c.modifier) {
      EXPECT_EQ(SdlKeyCharacter(c.scancode, c.modifiers), c.character) << c.scancode;
    }
  }
  // A key outside the table must be refused without writing a result, as the null pointer shows.
  EXPECT_FALSE(LookupSdlKey(SDL_SCANCODE_AUDIOPLAY, nullptr));
}

}  // namespace
