// The whole-screen port: a colour port on the main screen with nothing
// taken out of its visible region for the windows.
#include "platform/graphics/port/ScreenPort.h"

#include "platform/graphics/pixels/GDevice.h"
#include "platform/graphics/shapes/Region.h"
#include "platform/screen/Screen.h"

void OpenScreenPort(CGrafPtr port) {
  if (!port) return;
  GDHandle saved = GetGDevice();
  GDHandle main = GetMainDevice();
  if (main) SetGDevice(main);
  OpenCPort(port);
  if (saved) SetGDevice(saved);
  RectRgn(port->visRgn, &port->portRect);
  ClipRect(&port->portRect);
}

void CloseScreenPort(CGrafPtr port) {
  if (!port) return;
  if (qd.thePort == port) SetPort(nullptr);
  CloseCPort(port);
}

void FlushScreenPort(CGrafPtr port) {
  if (!port) return;
  QDFlushPortBuffer(port, nullptr);
  PresentDrawn();
}
