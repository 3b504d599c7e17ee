// Lines that follow the mouse inside a stimulus port.
#include "stimuli/screen/window/MouseLines.h"

#include <algorithm>

#include "platform/events/Events.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/port/Port.h"
#include "stimuli/screen/window/ExperimentWindow.h"
#include "stimuli/screen/window/ScreenColors.h"
#include "stimuli/screen/window/StimPorts.h"
#include "stimuli/screen/window/WorkPorts.h"

namespace {

// A line as drawn last: its start and its length along the line.
struct TrackLine {
  SInt16 x = 0, y = 0, length = 0;
};
TrackLine vertical;    // of HTrackMouse
TrackLine horizontal;  // of VTrackMouse

void Stroke(const TrackLine& l, bool down, const RGBColor& color) {
  MyRGBForeColor(&color);
  MoveTo(l.x, l.y);
  if (down)
    LineTo(l.x, static_cast<SInt16>(l.y + l.length - 1));
  else
    LineTo(static_cast<SInt16>(l.x + l.length - 1), l.y);
}

// Moves the remembered line to `now` inside the port: the old one goes
// in the background colour, the new one comes in the default colour.
void Track(SInt16 port_num, bool down) {
  const StimPortType* port = StimPort(port_num);
  if (!port || !ExperimentWindow.window) return;
  PortSwitch scope(ExperimentWindow.window);
  const Rect r = port->rect;
  ClipSwap clipped(port->clipRgn);
  PenState pen;
  GetPenState(&pen);
  PenSize(1, 1);
  Point mouse;
  GetMouse(&mouse);
  TrackLine& last = down ? vertical : horizontal;
  TrackLine now;
  if (down) {
    now.x = std::clamp<SInt16>(mouse.h, r.left, static_cast<SInt16>(r.right - 1));
    now.y = r.top;
    now.length = static_cast<SInt16>(r.bottom - r.top);
  } else {
    now.y = std::clamp<SInt16>(mouse.v, r.top, static_cast<SInt16>(r.bottom - 1));
    now.x = r.left;
    now.length = static_cast<SInt16>(r.right - r.left);
  }
  if (now.x != last.x || now.y != last.y) Stroke(last, down, ExperimentWindow.backColor);
  Stroke(now, down, ExperimentWindow.defaultColor);
  last = now;
  SetPenState(&pen);
}

}  // namespace

void HTrackMouse(SInt16 port_num) { Track(port_num, true); }

void VTrackMouse(SInt16 port_num) { Track(port_num, false); }

namespace screen_test {
void ForgetMouseLines() { vertical = horizontal = TrackLine{}; }
}  // namespace screen_test
