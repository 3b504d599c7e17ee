// The easter eggs' screen window and their key test.
#include "shell/about/EggScreen.h"

#include "platform/events/Events.h"
#include "platform/graphics/pixels/GDevice.h"
#include "platform/graphics/port/Port.h"
#include "platform/menus/MenuBar.h"
#include "platform/time/Clock.h"

namespace eggs {

namespace {

// Command, Shift, Caps Lock, Option and their right-hand twins.
bool IsModifierKey(int code) {
  // Control is not listed, so it counts as a key and can end a show.
  return code == 55 || code == 56 || code == 57 || code == 58 || code == 60 || code == 61;
}

WindowPtr NewScreenWindow() {
  const Rect screen = (**GetMainDevice()).gdRect;
  const unsigned char title[] = "";
  return NewCWindow(nullptr, &screen, title, true, plainDBox, kFirstWindowOfClass, false, 0);
}

}  // namespace

WindowPtr OpenEggWindow() {
  WindowPtr window = NewScreenWindow();
  // On failure the port stays as it was, and the null result tells callers there is nothing to
  // close.
  if (window) SetPort(window);
  return window;
}

void CloseEggWindow(WindowPtr window) {
  if (!window) return;
  DisposeWindow(window);
  if (WindowPtr again = NewScreenWindow()) DisposeWindow(again);
}

bool AnyKeyDown() {
  KeyMap keys;
  GetKeys(keys);
  // A KeyMap holds 128 bits, one for each key code.
  for (int code = 0; code < 128; ++code)
    if (!IsModifierKey(code) && IsKeyDownInMap(keys, static_cast<UInt8>(code))) return true;
  return Button();
}

void WaitForKeysUp() {
  while (AnyKeyDown()) Delay(1, nullptr);
}

void EndShow() {
  // Callers close their window first, so the bar is drawn on the uncovered screen. The flush then
  // drops the key press or click that ended the show, before the program can act on it.
  DrawMenuBar();
  FlushEvents(everyEvent, 0);
}

}  // namespace eggs
