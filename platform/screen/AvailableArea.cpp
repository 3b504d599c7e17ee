// The available area of a screen for placing windows.
#include "platform/screen/AvailableArea.h"

#include "platform/windows/Window.h"

// Answers a device's rectangle, its top lowered by GetMBarHeight when the device, given or
// defaulted, is the main one; a null result pointer is refused first.
OSErr GetAvailableWindowPositioningBounds(GDHandle device, Rect* availableRect) {
  if (!availableRect) return paramErr;
  GDHandle main = GetMainDevice();
  if (!device) device = main;
  if (!device) {
    *availableRect = Rect{};
    return paramErr;
  }
  Rect area = (**device).gdRect;
  if (device == main) area.top = static_cast<int16_t>(area.top + GetMBarHeight());
  *availableRect = area;
  return noErr;
}
