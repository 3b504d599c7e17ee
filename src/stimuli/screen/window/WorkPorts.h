// The two work ports that cover every screen (black-and-white and colour),
// in the experiment window's coordinates, through which off-screen buffers
// and stimulus ports are drawn; and one-slot swapping of the current
// port's image and clip region.
//
// The ports go NOT_INITED -> PORTS_OPEN -> WORK_PORT_SET -> PORTS_OPEN ...
// -> NOT_INITED. Setting does not nest, nor do the two swaps: each call
// with a value is followed by its call without one.
#pragma once

#include "platform/base/Types.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/shapes/Region.h"
#include "stimuli/screen/window/OffscreenBuffers.h"

enum : SInt16 { OPEN_WORK_PORTS = 0, CLOSE_WORK_PORTS = 1, SET_WORK_PORT = 2, RESTORE_OLD_PORT = 3 };
enum : SInt16 { NOT_INITED = 0, PORTS_OPEN = 1, WORK_PORT_SET = 2 };

// `color` nonzero asks for the colour work port.
void WorkPortMgr(SInt16 action, SInt16 color);
// Moves the current port's origin so that the global point becomes local (0, 0).
void putOrigin(Point corner);
// With a buffer, remembers the current port's image and draws into the
// buffer; with none, gives the port its remembered image back.
void SwapPortBits(const OffscrBitMap* newMap);
// With a region, remembers the current clip and clips to `newRgn`; with
// none, restores the remembered clip.
void SwapClipRgn(RgnHandle newRgn);
// A clip swap for the guard's span: the port clipped to `rgn` at the start
// and given its own clip back on every return and when a cancel unwinds
// past it, so a cancelled draw leaves the slot free for the next swap. A
// swap refused (the slot already held) is not undone.
class ClipSwap {
 public:
  explicit ClipSwap(RgnHandle rgn);
  ~ClipSwap();
  ClipSwap(const ClipSwap&) = delete;
  ClipSwap& operator=(const ClipSwap&) = delete;

 private:
  GrafPtr port_ = nullptr;
  bool swapped_ = false;
};

namespace screen_test {
SInt16 WorkPortStatus();
// Closes the ports whatever their state and forgets the swaps.
void ResetWorkPorts();
}  // namespace screen_test
