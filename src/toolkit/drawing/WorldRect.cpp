// The world rectangle and its one computation.
#include "toolkit/drawing/WorldRect.h"

#include <algorithm>

#include "foundations/environment/RunEnvironment.h"
#include "platform/graphics/pixels/GDevice.h"
#include "platform/graphics/port/Port.h"
#include "platform/windows/Window.h"

namespace {

Rect worldRect{};
bool worldRectKnown = false;

// Grows `into` to hold `r`. The kept rectangle starts all zero and is not
// treated as empty, so the world always holds global (0, 0).
void Unite(Rect* into, const Rect& r) {
  into->top = std::min(into->top, r.top);
  into->left = std::min(into->left, r.left);
  into->bottom = std::max(into->bottom, r.bottom);
  into->right = std::max(into->right, r.right);
}

void ComputeWorldRect() {
  worldRect = Rect{};
  if (VelmarEnv.theWorld.hasColorQD) {
    for (GDHandle gd = GetDeviceList(); gd; gd = GetNextDevice(gd)) {
      if (TestDeviceAttribute(gd, screenDevice) && TestDeviceAttribute(gd, screenActive))
        Unite(&worldRect, (**gd).gdRect);
    }
  } else {
    worldRect = qd.screenBits.bounds;
    worldRect.top = static_cast<short>(worldRect.top - GetMBarHeight());
  }
  worldRectKnown = true;
}

}  // namespace

Rect* GetWorldRect(Rect* box) {
  if (!worldRectKnown) ComputeWorldRect();
  if (box) *box = worldRect;
  return &worldRect;
}

namespace toolkit_test {
void ForgetWorldRect() {
  worldRect = Rect{};
  worldRectKnown = false;
}
}  // namespace toolkit_test
