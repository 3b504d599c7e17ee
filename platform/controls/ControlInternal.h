// The control service's private helpers: calling a control's definition,
// drawing in the owner's port with the port's state put back afterwards,
// and the look shared by the standard definitions. Only platform/controls/
// and the dialog service include this.
#pragma once

#include "platform/controls/Control.h"
#include "platform/graphics/port/Port.h"

namespace controls_internal {

// The registered definition of an ID, or null.
ControlDefProcPtr LookupDefinition(int16_t defID);
void SetDefinition(int16_t defID, ControlDefProcPtr proc);

// The definition's answer to a message; 0 for a control without one.
int32_t CallDef(ControlHandle c, int16_t message, intptr_t param);

// Packs a local point as definitions receive it.
inline int32_t PackPoint(Point pt) {
  return static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint16_t>(pt.v)) << 16) |
                              static_cast<uint16_t>(pt.h));
}
inline Point UnpackPoint(intptr_t param) {
  Point pt;
  pt.v = static_cast<int16_t>(static_cast<uint32_t>(param) >> 16);
  pt.h = static_cast<int16_t>(param & 0xFFFF);
  return pt;
}

// Makes the owner's port current with normal pen and the control font;
// puts the previous port and the owner's pen, text and colours back when
// it goes out of scope.
class OwnerPortScope {
 public:
  explicit OwnerPortScope(ControlHandle c);
  ~OwnerPortScope();
  OwnerPortScope(const OwnerPortScope&) = delete;
  OwnerPortScope& operator=(const OwnerPortScope&) = delete;

 private:
  GrafPtr savedPort_ = nullptr;
  GrafPtr port_ = nullptr;
  PenState pen_{};
  int16_t font_ = 0, size_ = 0, mode_ = 0;
  Style face_ = 0;
  RGBColor fore_{}, back_{};
};

// Sets the font of the control's title: the system font, or the window's
// own with useWFont.
void UseTitleFont(ControlHandle c);

// Waits a tick, then answers whether the mouse button is still held and
// where the mouse is, in the current port's local coordinates.
bool TrackStep(Point* localMouse);

}  // namespace controls_internal
