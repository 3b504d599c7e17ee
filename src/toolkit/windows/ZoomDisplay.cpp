// Zoom clients and the zoom animation: the registry `zooms`, the search
// for the entry's box front to back, and the XOR trail drawn through a
// port over the whole screen.
#include "toolkit/windows/ZoomDisplay.h"

#include "foundations/environment/LogFile.h"
#include "foundations/lists/ListUtils.h"
#include "foundations/messages/InterfaceHelpers.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/graphics/shapes/Region.h"
#include "platform/graphics/port/ScreenPort.h"
#include "platform/graphics/pixels/TransferModes.h"
#include "platform/screen/Screen.h"
#include "platform/time/Clock.h"
#include "toolkit/drawing/DrawingHelpers.h"

ZYMListStruct* zooms = nullptr;

namespace {

void (*waitProc)(short wait) = nullptr;

constexpr short kZoomSteps = 7;

SInt16 SameWindow(const void* item, const void* stored) {
  return static_cast<const ZoomRecord*>(item)->wind == static_cast<const ZoomRecord*>(stored)->wind ? 0 : 1;
}

const ZoomRecord* ClientOf(WindowPtr wind) {
  if (!zooms) return nullptr;
  ZoomRecord key{wind, nullptr};
  return static_cast<const ZoomRecord*>(FindInList(zooms, &key));
}

// The entry's box in global coordinates from the frontmost visible client
// that shows it, or false. A client that has the entry scrolled out of view
// ends the search: a window further back is not asked.
bool FindEntryBox(WindowPtr wind, EntryRef* ref, SInt32 tag, Rect* box) {
  for (WindowPtr w = GetWindowList(); w; w = GetNextWindow(w)) {
    // A hidden client shows nothing, so it neither answers nor ends the search.
    if (w == wind || !IsWindowVisible(w)) continue;
    const ZoomRecord* client = ClientOf(w);
    if (!client || !client->Proc) continue;
    ZoomClientProc proc = client->Proc;
    Rect local{};
    if (!proc(w, &local, ref, tag)) continue;
    // The visible region is local to the client's port, as the box is.
    RgnHandle seen = NewRgn();
    RectRgn(seen, &local);
    SectRgn(seen, w->visRgn, seen);
    bool shown = !EmptyRgn(seen);
    DisposeRgn(seen);
    if (!shown) return false;
    short left = 0, top = 0;
    GetWindTopLeft(w, &left, &top);
    *box = local;
    OffsetRect(box, static_cast<short>(left - w->portRect.left), static_cast<short>(top - w->portRect.top));
    return true;
  }
  return false;
}

Rect WindowRect(WindowPtr wind) {
  short left = 0, top = 0;
  GetWindTopLeft(wind, &left, &top);
  const Rect& port = wind->portRect;
  return Rect{top, left, static_cast<short>(top + (port.bottom - port.top)),
              static_cast<short>(left + (port.right - port.left))};
}

short Between(short from, short to, short k) {
  return static_cast<short>(from + (to - from) * k / kZoomSteps);
}

Rect Step(const Rect& from, const Rect& to, short k) {
  return Rect{Between(from.top, to.top, k), Between(from.left, to.left, k), Between(from.bottom, to.bottom, k),
              Between(from.right, to.right, k)};
}

// Only the frame drawn is flushed: the whole screen, a dozen times a zoom,
// was most of what opening or closing a window cost.
void DrawStep(CGrafPtr port, const Rect& r) {
  DrawImage(0, 0, &r);
  RgnHandle drawn = NewRgn();
  RectRgn(drawn, &r);
  QDFlushPortBuffer(port, drawn);
  DisposeRgn(drawn);
  PresentDrawn();
}

}  // namespace

void InstallZoomClient(WindowPtr wind, ZoomClientProc proc) {
  if (!zooms) {
    zooms = InitZYMList(sizeof(ZoomRecord), structure, 4);
    if (!zooms) return;
    zooms->compare = SameWindow;
  }
  ZoomRecord rec{wind, proc};
  AddToZYMList(zooms, &rec, 0);
}

void RemoveZoomClient(WindowPtr wind) {
  ZoomRecord key{wind, nullptr};
  SInt16 at = zooms ? IsInList(zooms, &key) : -1;
  if (at < 0) {
    MsgPrint(GlobalString(sc_PROGRAM_ERROR), 11,
             ConstantString(ZYM_SHELL_MESSAGES, __sgm_zoomcli, "The window has no zoom record."),
             ALLOW_OK | OK_DEFAULT, LogFP);
    return;
  }
  RemoveListItem(zooms, at);
}

void ZoomDisplay(short showOrHide, WindowPtr wind, EntryRef* ref, SInt32 tag) {
  if (!IsValidWindowPtr(wind)) return;
  Rect box{0, 0, 0, 0};
  if (!FindEntryBox(wind, ref, tag, &box)) box = Rect{0, 0, 0, 0};
  const Rect windRect = WindowRect(wind);
  if (showOrHide == ZOOM_AND_SHOW) {
    ZoomRect(&windRect, &box);
    ShowWindow(wind);
    return;
  }
  if (showOrHide == HIDE_AND_ZOOM) HideWindow(wind);
  ZoomRect(&box, &windRect);
}

void ZoomRect(const Rect* to, const Rect* from) {
  if (!to || !from) return;
  PortSwitch scope;
  CGrafPort port{};
  OpenScreenPort(&port);
  PenMode(patXor);
  PenPat(&qd.gray);
  Rect trail[kZoomSteps + 1];
  for (short k = 0; k <= kZoomSteps; ++k) trail[k] = Step(*from, *to, k);
  DrawStep(&port, trail[0]);
  short wait = 0;
  for (short i = -3; i <= kZoomSteps; ++i) {
    Delay(1, nullptr);
    if (waitProc) waitProc(++wait);
    if (i >= 0) DrawStep(&port, trail[i]);
    if (i + 4 <= kZoomSteps) DrawStep(&port, trail[i + 4]);
  }
  CloseScreenPort(&port);
}

namespace toolkit_test {
void SetZoomWaitProc(void (*proc)(short wait)) { waitProc = proc; }
}  // namespace toolkit_test
