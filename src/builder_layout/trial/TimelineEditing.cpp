// Clicks on the time-lines (minimal form, see the header).
#include "builder_layout/trial/TimelineEditing.h"

#include "builder_layout/trial/TimelineDrawing.h"
#include "platform/events/Events.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/shapes/Region.h"
#include "toolkit/dialogs/DialogItems.h"

namespace {

UInt32 lastTimelineClick = 0;
short lastTimelineHit = -1;

}  // namespace

short ClickOnTimeline(DialogPtr dial, Point mouse, SInt32 time) {
  TrialWindow* temp = GetTrialWindow(dial);
  if (!temp) return 0;
  Point where = mouse;
  GlobalToLocal(&where);
  RgnHandle line = NewRgn(), icons = NewRgn();
  short hit = -1;
  for (short i = 0; i < temp->count; i++) {
    MakeIconDragRgn(nullptr, line, nullptr, icons, nullptr, nullptr, temp, i, 0, 0, 0);
    if (!PtInRgn(where, line) && !PtInRgn(where, icons)) continue;
    if (hit < 0) hit = i;
    if (temp->event[i].selected) {
      hit = i;
      break;
    }
  }
  DisposeRgn(line);
  DisposeRgn(icons);
  const bool again = hit >= 0 && hit == lastTimelineHit && temp->event[hit].selected &&
                     static_cast<UInt32>(time) - lastTimelineClick < GetDblTime();
  bool changed = false;
  for (short i = 0; i < temp->count; i++) {
    const unsigned want = i == hit ? 1u : 0u;
    changed = changed || (temp->event[i].selected != 0) != (want != 0);
    temp->event[i].selected = want;
  }
  if (changed) DrawIconList(1, 1, dial, 1, nullptr);
  lastTimelineClick = static_cast<UInt32>(time);
  lastTimelineHit = hit;
  return again && !changed ? 1 : 0;
}

void ChangeIconAreaWidth(DialogPtr, Point) {}

void EndLinkMode(WindowPtr wind) {
  TrialWindow* temp = GetTrialWindow(wind);
  if (!temp || !temp->p) return;
  temp->p->palette_active = 1;
  DrawTrialTools(wind, -1);
}

int OKToLink(TrialWindow*, short, short) { return 1; }
