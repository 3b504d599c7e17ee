// Drawing, erasing and emptying stimulus ports.
#include "platform/graphics/pixels/GWorld.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/port/Port.h"
#include "stimuli/screen/window/ExperimentWindow.h"
#include "stimuli/screen/window/ScreenColors.h"
#include "stimuli/screen/window/StimPorts.h"
#include "stimuli/screen/window/WorkPorts.h"

namespace {

// Frames the port's shape grown by its border width, so the border lies
// just outside the shape, in the current foreground colour.
void FrameBorder(const StimPortType& port) {
  if (!port.clipRgn || port.line_width <= 0) return;
  RgnHandle grown = NewRgn();
  if (!grown) return;
  CopyRgn(port.clipRgn, grown);
  // Negative insets move every edge outwards. FrameRgn draws inside the outline, so with a
  // line_width of 3 the region grows by 3 and the 3-pixel pen fills just that added band.
  InsetRgn(grown, static_cast<SInt16>(-port.line_width), static_cast<SInt16>(-port.line_width));
  PenState pen;
  GetPenState(&pen);
  PenNormal();
  PenSize(port.line_width, port.line_width);
  FrameRgn(grown);
  SetPenState(&pen);
  DisposeRgn(grown);
}

void DrawPort(SInt16 index, bool intoWindow) {
  StimPortType* port = StimPort(index);
  if (!port) return;
  MyRGBForeColor(&ExperimentWindow.defaultColor);
  FrameBorder(*port);
  // Only a draw into the window counts as present. Off-screen draws leave the status alone, so
  // EraseStimPort does not act on a port that was merely prepared in a buffer.
  if (intoWindow) port->status = STIM_PORT_PRESENT;
  if (port->bgPict) DrawPicture(port->bgPict, &port->rect);
  MyRGBForeColor(&ExperimentWindow.defaultColor);
}

}  // namespace

void DrawStimPort(SInt16 stim_port_ref, OffscrBitMap* bm) {
  if (!StimPort(stim_port_ref)) return;
  if (!bm) {
    DrawPort(stim_port_ref, true);
    return;
  }
  if (!bm->baseAddr) return;
  // SwapPortBits works on the current port, so the work port must be set first and must still be
  // current when its own image is put back. Only then is the caller's port restored.
  WorkPortMgr(SET_WORK_PORT, IsPixMapBuffer(*bm));
  SwapPortBits(bm);
  DrawPort(stim_port_ref, false);
  SwapPortBits(nullptr);
  WorkPortMgr(RESTORE_OLD_PORT, 0);
}

void DrawStimPortToGWorld(SInt16 stim_port_ref, GWorldPtr gw) {
  if (!StimPort(stim_port_ref)) return;
  if (!gw) {
    DrawPort(stim_port_ref, true);
    return;
  }
  GWorldSwitch into(gw);
  DrawPort(stim_port_ref, false);
}

void EraseStimPort(SInt16 stim_port_ref) {
  StimPortType* port = StimPort(stim_port_ref);
  // An emptied port passes this test, because its border may still be on the screen.
  if (!port || port->status == STIM_PORT_ABSENT) return;
  MyRGBForeColor(&ExperimentWindow.backColor);
  FrameBorder(*port);
  if (port->bgPict) DrawPicture(port->bgPict, &port->rect);
  port->status = STIM_PORT_ABSENT;
}

void EmptyStimPort(SInt16 stim_port_ref) {
  StimPortType* port = StimPort(stim_port_ref);
  if (!port) return;
  // The border lies outside clipRgn and so survives. The status becomes empty rather than absent,
  // which lets a later EraseStimPort remove it.
  if (port->clipRgn) EraseRgn(port->clipRgn);
  port->status = STIM_PORT_EMPTY;
}
