// The area of a screen where windows may be placed: the device's rectangle
// less the menu bar on the main screen while it shows. No desktop here
// keeps a dock or panel inside the program's screen, so nothing else is
// taken off.
#pragma once

#include "platform/base/Types.h"
#include "platform/graphics/pixels/GDevice.h"

// The device's available area in global coordinates; null means the main
// screen. paramErr (and an empty rectangle) without a device.
OSErr GetAvailableWindowPositioningBounds(GDHandle device, Rect* availableRect);
