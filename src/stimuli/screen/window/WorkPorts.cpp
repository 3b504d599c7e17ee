// The work ports and the one-slot swaps of a port's image and clip.
#include "stimuli/screen/window/WorkPorts.h"

#include "foundations/environment/LogFile.h"
#include "foundations/environment/RunEnvironment.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "platform/graphics/pixels/GDevice.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/graphics/port/Port.h"
#include "runtime/devices/SysEnvirons.h"
#include "stimuli/screen/window/ExperimentWindow.h"
#include "stimuli/screen/device/ScreenKeywords.h"

namespace {

// Off-screen drawing borrows a work port: the caller's port and device are saved, a buffer takes
// the place of the port's image, and after drawing both are undone in reverse order. WorkPortMgr
// drives the port states held in wp, while the image and clip swaps act on whatever port is
// current and keep one saved value each. Calls made in the wrong state are reported through
// AssertFailure. ClipSwap ties a clip swap to a scope so that it is undone in the port it began
// in.
constexpr const char* kSource = "ScreenUtils.Misc";

struct WorkPortState {
  SInt16 status = NOT_INITED;
  Rect World{};
  GrafPort workPort{};
  CGrafPort workCPort{};
  // Kept apart from status because the colour port is opened only on a machine with Color
  // QuickDraw.
  bool colorOpen = false;
  GrafPtr savedPort = nullptr;
  GDHandle savedDevice = nullptr;
};
WorkPortState wp;

// What SwapPortBits took out of the port.
struct SavedImage {
  bool valid = false;
  bool color = false;  // the port drew into its pixel map
  PixMapHandle pixMap = nullptr;
  BitMap bits{};
};
SavedImage savedMap;
RgnHandle savedRgn = nullptr;

bool Check(bool ok, const char* code, SInt32 line) {
  if (!ok) AssertFailure(code, line, kSource);
  return ok;
}

bool HasColor() {
  SysEnvRec env;
  SysEnvirons(1, &env);
  return env.hasColorQD != 0;
}

// Sizes the current port to World and gives it the experiment window's
// coordinates, unclipped.
void ShapeWorkPort() {
  const Rect& w = wp.World;
  PortSize(static_cast<SInt16>(w.right - w.left), static_cast<SInt16>(w.bottom - w.top));
  MovePortTo(w.left, w.top);
  // Local coordinates become global ones minus the window's origin. With World.left at -800 and an
  // origin of 100, the left edge is -900, so global 100 falls on local 0.
  SetOrigin(static_cast<SInt16>(w.left - ExperimentWindow.origin.h),
            static_cast<SInt16>(w.top - ExperimentWindow.origin.v));
  Rect plane{kPlaneMin, kPlaneMin, kPlaneMax, kPlaneMax};
  ClipRect(&plane);
  // QuickDraw limits drawing to both regions, so opening the clip alone would still leave drawing
  // cut to the old visRgn.
  CopyRgn(qd.thePort->clipRgn, qd.thePort->visRgn);
}

void OpenWorkPorts(bool color) {
  if (wp.status > NOT_INITED) return;
  getWorldRect(&wp.World);
  // OpenPort and OpenCPort make the new port current, so the caller's port has to be put back when
  // this method ends.
  PortSwitch port;
  OpenPort(&wp.workPort);
  ShapeWorkPort();
  if (color) {
    GDHandle device = GetGDevice();
    // A new colour port takes its pixel map from the current device, so the deepest one is made
    // current before OpenCPort and the old one set again after.
    if (GDHandle deepest = GetMaxDevice(&wp.World)) SetGDevice(deepest);
    OpenCPort(&wp.workCPort);
    ShapeWorkPort();
    wp.colorOpen = true;
    SetGDevice(device);
  }
  wp.status = PORTS_OPEN;
}

void RestoreOldPort(bool color) {
  if (!Check(wp.status == WORK_PORT_SET, "status==WORK_PORT_SET", __LINE__)) return;
  if (!Check(wp.savedPort != nullptr, "savedPort", __LINE__)) return;
  SetPort(wp.savedPort);
  if (color && wp.savedDevice) SetGDevice(wp.savedDevice);
  wp.savedPort = nullptr;
  wp.savedDevice = nullptr;
  wp.status = PORTS_OPEN;
}

void CloseWorkPorts(bool color) {
  // Closing a port still current would leave drawing to a freed port, so
  // a set work port is given back first.
  if (!Check(wp.status < WORK_PORT_SET, "status<WORK_PORT_SET", __LINE__)) RestoreOldPort(color);
  if (wp.status == NOT_INITED) return;
  ClosePort(&wp.workPort);
  if (wp.colorOpen) CloseCPort(&wp.workCPort);
  wp.colorOpen = false;
  // From PORTS_OPEN, 1, this gives NOT_INITED, 0, and the ports can be opened again.
  wp.status = static_cast<SInt16>(wp.status - 1);
}

void SetWorkPort(bool hasColor, SInt16 color) {
  // A second set would save the work port as the caller's port, and the real one would be lost.
  if (!Check(wp.status == PORTS_OPEN, "status==PORTS_OPEN", __LINE__)) return;
  GetPort(&wp.savedPort);
  if (hasColor) {
    wp.savedDevice = GetGDevice();
    if (GDHandle deepest = GetMaxDevice(&wp.World)) SetGDevice(deepest);
  }
  // A request for colour falls back to the black-and-white port when no colour port was opened.
  SetPort(color && wp.colorOpen ? &wp.workCPort : &wp.workPort);
  wp.status = WORK_PORT_SET;
}

}  // namespace

void WorkPortMgr(SInt16 action, SInt16 color) {
  const bool hasColor = HasColor();
  // This check only reports; the action below is still carried out.
  Check(hasColor || !color, "env.hasColorQD || !color", __LINE__);
  switch (action) {
    case OPEN_WORK_PORTS: OpenWorkPorts(hasColor); break;
    case CLOSE_WORK_PORTS: CloseWorkPorts(hasColor); break;
    case SET_WORK_PORT: SetWorkPort(hasColor, color); break;
    case RESTORE_OLD_PORT: RestoreOldPort(hasColor); break;
    default:
      MsgPrint(GlobalString(sc_PROGRAM_ERROR), 11, screen_internal::ScreenMessage(SUUWMM),
               ALLOW_OK + ALLOW_CANCEL + OK_DEFAULT, LogFP);
      break;
  }
}

void putOrigin(Point corner) {
  GlobalToLocal(&corner);
  const Rect& r = qd.thePort->portRect;
  // If the corner is at local 30 and the port's left edge at 0, the origin becomes -30 and the
  // corner moves to 0.
  SetOrigin(static_cast<SInt16>(r.left - corner.h), static_cast<SInt16>(r.top - corner.v));
}

void SwapPortBits(const OffscrBitMap* newMap) {
  GrafPtr port = qd.thePort;
  if (!port) return;
  if (newMap) {
    savedMap.valid = true;
    savedMap.color = (port->portBits.rowBytes & kPixMapHandleFlags) != 0 && IsColorPort(port);
    savedMap.pixMap = port->portPixMap;
    savedMap.bits = port->portBits;
    // The buffer goes in as a pixel map only when port and buffer both use one; every other
    // pairing goes through a plain bitmap.
    if (savedMap.color && IsPixMapBuffer(*newMap)) {
      SetPortPix(BufferPixMap(*newMap));
    } else {
      const BitMap bits = BufferAsBitMap(*newMap);
      SetPortBits(&bits);
    }
    return;
  }
  if (!savedMap.valid) return;
  if (savedMap.color)
    SetPortPix(savedMap.pixMap);
  else
    port->portBits = savedMap.bits;
  savedMap = SavedImage{};
}

void SwapClipRgn(RgnHandle newRgn) {
  if (newRgn) {
    // The slot holds one clip, so a second swap is refused and the first saved clip stays intact.
    if (!Check(savedRgn == nullptr, "!savedRgn", __LINE__)) return;
    savedRgn = NewRgn();
    if (!savedRgn) return;
    GetClip(savedRgn);
    SetClip(newRgn);
    return;
  }
  if (!Check(savedRgn != nullptr, "savedRgn", __LINE__)) return;
  SetClip(savedRgn);
  DisposeRgn(savedRgn);
  savedRgn = nullptr;
}

ClipSwap::ClipSwap(RgnHandle rgn) : port_(qd.thePort) {
  const bool held = savedRgn != nullptr;
  SwapClipRgn(rgn);
  // SwapClipRgn returns no result, so success is read from the slot: empty before and filled after
  // means this guard owns the swap.
  swapped_ = !held && savedRgn != nullptr;
}

// The clip goes back into the port it was taken from, whichever port an
// unwinding left current; a port closed meanwhile keeps nothing.
ClipSwap::~ClipSwap() {
  if (!swapped_ || !savedRgn) return;
  if (!IsPortOpen(port_)) {
    DisposeRgn(savedRgn);
    savedRgn = nullptr;
    return;
  }
  // SwapClipRgn acts on the current port, so the original port is made current just for the
  // restore.
  PortSwitch in(port_);
  SwapClipRgn(nullptr);
}

namespace screen_test {
SInt16 WorkPortStatus() { return wp.status; }
void ResetWorkPorts() {
  // The saved port is made current first, so that no closed work port is left as the drawing
  // target.
  if (wp.status == WORK_PORT_SET && wp.savedPort) SetPort(wp.savedPort);
  if (wp.status > NOT_INITED) {
    ClosePort(&wp.workPort);
    if (wp.colorOpen) CloseCPort(&wp.workCPort);
  }
  wp = WorkPortState{};
  savedMap = SavedImage{};
  if (savedRgn) DisposeRgn(savedRgn);
  savedRgn = nullptr;
}
}  // namespace screen_test
