// Box tracking: the mouse followed inside a box, and the two usual
// actions, inverting and drawing an icon's selected look.
#include "toolkit/dialogs/BoxTracking.h"

#include "platform/events/Events.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/time/Clock.h"
#include "toolkit/drawing/IconFamilies.h"
#include "toolkit/drawing/WindowRedraw.h"

namespace {

constexpr short kSmallIconSize = 16;

void InvertAction(const Rect* box, intptr_t, short) { InvertRect(box); }

}  // namespace

short TrackActionBox(const Rect* box, TrackBoxActionProc action, intptr_t data) {
  if (!box) return 0;
  short inside = 1;
  if (action) action(box, data, 1);
  const UInt32 start = TickCount();
  auto follow = [&](Point mouse) {
    const short now = PtInRect(mouse, box) ? 1 : 0;
    if (now != inside) {
      inside = now;
      if (action) action(box, data, inside);
    }
  };
  Point mouse;
  while (StillDown()) {
    GetMouse(&mouse);
    follow(mouse);
  }
  // Where the mouse was let go decides, also when the release came before
  // the first look. (A queued mouse-up may be an older click's, which
  // nobody took from the queue, so its place is not asked.)
  GetMouse(&mouse);
  follow(mouse);
  if (inside) {
    const UInt32 shown = TickCount() - start;
    if (shown < kTrackedClickTicks) Delay(kTrackedClickTicks - shown, nullptr);
    if (action) action(box, data, 0);
  }
  return inside;
}

short TrackInvertingBox(const Rect* box) { return TrackActionBox(box, InvertAction, 0); }

void DrawTrackedIcon(const Rect* box, intptr_t icon, short on) {
  if (!box) return;
  BeginWindowRedraw(box, 0);
  PlotIconInFamily(kSmallIconSize, static_cast<SInt32>(icon), box, on);
  EndWindowRedraw(0);
}
