// 'CNTL' templates: a control made from the input in a window, drawn,
// set, highlighted and disposed of.
#include "platform/controls/Control.h"
#include "platform/windows/Window.h"
#include "support/FuzzSupport.h"

// Serves the input as resource 128 for GetNewControl to parse; input that yields no control goes
// straight to closing the window.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::UseDesktop();
  fuzz::OpenedResources file({{'CNTL', 128, data, size}});
  if (!file.IsOpen()) return 0;
  Rect bounds{40, 40, 200, 280};
  // A Pascal string: length byte 1, then one character.
  static const unsigned char kTitle[] = "\x01W";
  WindowPtr w = NewCWindow(nullptr, &bounds, kTitle, true, 0, kFirstWindowOfClass, false, 0);
  if (!w) return 0;
  SetPortWindowPort(w);
  if (ControlHandle c = GetNewControl(128, w)) {
    DrawControls(w);
    // The sum is an int: from 32767 it reaches 32768, which the cast wraps to -32768.
    SetControlValue(c, static_cast<int16_t>(GetControlValue(c) + 1));
    HiliteControl(c, 1);
    Draw1Control(c);
    HiliteControl(c, 0);
    Str255 title;
    GetControlTitle(c, title);
    SetControlTitle(c, title);
    DisposeControl(c);
  }
  DisposeWindow(w);
  return 0;
}
