// Controls from 'CNTL' resources: rectangle, value, visibility, maximum,
// minimum, procID, reference value and title, big-endian. A template too
// short for its fields, or whose title runs past its end, makes no control.
#include "platform/controls/Control.h"
#include "platform/memory/Memory.h"
#include "platform/resources/Resources.h"

namespace {

constexpr Size kFixedPart = 22;  // everything before the title's length byte

int16_t Read16(const uint8_t* p) { return static_cast<int16_t>((p[0] << 8) | p[1]); }

int32_t Read32(const uint8_t* p) {
  return static_cast<int32_t>((uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) |
                              (uint32_t(p[2]) << 8) | p[3]);
}

}  // namespace

ControlHandle GetNewControl(int16_t controlID, WindowPtr owner) {
  Handle h = GetResource('CNTL', controlID);
  if (!h || !*h) {
    LMSetMemErr(resNotFound);
    return nullptr;
  }
  Size size = GetHandleSize(h);
  const auto* p = reinterpret_cast<const uint8_t*>(*h);
  if (size < kFixedPart + 1 || kFixedPart + 1 + p[kFixedPart] > size) {
    LMSetMemErr(resNotFound);
    return nullptr;
  }
  Rect r{Read16(p), Read16(p + 2), Read16(p + 4), Read16(p + 6)};
  int16_t value = Read16(p + 8);
  Boolean visible = p[10] != 0;
  int16_t max = Read16(p + 12);
  int16_t min = Read16(p + 14);
  int16_t procID = Read16(p + 16);
  int32_t refCon = Read32(p + 18);
  Str255 title;
  for (int i = 0; i <= p[kFixedPart]; ++i) title[i] = p[kFixedPart + i];
  // Create hidden so the value can be set from the template before drawing:
  // NewControl pins to the range it is given.
  ControlHandle c = NewControl(owner, &r, title, false, value, min, max, procID, refCon);
  if (c && visible) ShowControl(c);
  return c;
}
