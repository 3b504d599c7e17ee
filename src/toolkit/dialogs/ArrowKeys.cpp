// Arrow key codes by machine type.
#include "foundations/environment/RunEnvironment.h"
#include "toolkit/dialogs/ArrowKeys.h"


namespace {

// Key codes and arrows are translated both ways through one table, picked by the sign of the
// machine type at each call, so the two directions agree. With a negative machine type 70 is kLeft
// and 123 is kNone; otherwise 123 is kLeft and 70 is kNone.
struct ArrowCodes {
  short left, right, down, up;
};
// The order is left, right, down, up, so 125 is down and 126 is up.
constexpr ArrowCodes kArrowCodes{123, 124, 125, 126};
constexpr ArrowCodes kKeypadArrowCodes{70, 66, 72, 77};

const ArrowCodes& Codes() { return VelmarEnv.theWorld.machineType < 0 ? kKeypadArrowCodes : kArrowCodes; }

}  // namespace

Arrow ArrowOfKeyCode(short keyCode) {
  const ArrowCodes& c = Codes();
  if (keyCode == c.left) return Arrow::kLeft;
  if (keyCode == c.right) return Arrow::kRight;
  if (keyCode == c.up) return Arrow::kUp;
  if (keyCode == c.down) return Arrow::kDown;
  return Arrow::kNone;
}

short KeyCodeOfArrow(Arrow arrow) {
  const ArrowCodes& c = Codes();
  switch (arrow) {
    case Arrow::kLeft: return c.left;
    case Arrow::kRight: return c.right;
    case Arrow::kUp: return c.up;
    case Arrow::kDown: return c.down;
    case Arrow::kNone: break;
  }
  return 0;
}
