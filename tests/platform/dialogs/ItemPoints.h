// Where a dialog's points and items are on the screen, for clicks the
// tests script through the input driver. The current port is kept.
#pragma once

#include "platform/dialogs/Dialog.h"
#include "platform/graphics/port/Port.h"

// `local`, a point of the dialog, in global coordinates.
inline Point GlobalPoint(DialogPtr dialog, Point local) {
  PortSwitch port(GetDialogWindow(dialog));
  LocalToGlobal(&local);
  return local;
}

// The middle of item `item`, in global coordinates.
inline Point ItemCentre(DialogPtr dialog, short item) {
  int16_t type = 0;
  Handle handle = nullptr;
  Rect r{};
  GetDialogItem(dialog, item, &type, &handle, &r);
  return GlobalPoint(dialog,
                     Point{static_cast<short>((r.top + r.bottom) / 2), static_cast<short>((r.left + r.right) / 2)});
}
