// The experiment window's record, globals and life cycle.
#include "stimuli/screen/window/ExperimentWindow.h"

#include <cstdio>

#include "foundations/environment/LogFile.h"
#include "foundations/memory/MemoryLayer.h"
#include "foundations/messages/Messages.h"
#include "foundations/messages/StringConstants.h"
#include "platform/graphics/pixels/CopyBits.h"
#include "platform/graphics/pixels/TransferModes.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/screen/Screen.h"
#include "runtime/monitors/RunTimeWindows.h"
#include "stimuli/screen/device/ScreenKeywords.h"
#include "stimuli/screen/window/ScreenColors.h"
#include "stimuli/screen/window/StimPorts.h"
#include "stimuli/screen/window/WorkPorts.h"
#include "toolkit/drawing/WorldRect.h"

using screen_internal::ScreenMessage;

// Keeps one window and its record through a run. Set-up reads the attributes and makes the lists
// and work ports, opening creates the window from them, and suspending and resuming take its
// picture away and bring it back. Closing disposes of the window but leaves the lists, so it can
// be opened again until shut-down frees them. The status bits guard these steps, so a repeated
// call returns early. SetupExpWindow must run before InitExpWindow, which relies on the rectangle,
// origin and colours it fills in.
ExperimentWindowType ExperimentWindow{};
SInt16 Qor_colorDepth = 1;
SInt16 screen_debug = 0;
SInt16 forceOneMonitor = 0;
GDHandle forced_device = nullptr;
Rect screenWorldRect{};
Rect* (*getWorldRect)(Rect* rect) = GetWorldRect;
SInt16* monitorOrder = nullptr;
SInt16 monitorOrderType = MONITOR_ORDER_RANDOM;
SInt16 totMonitors = 1;
EntryRef* experimentEntry = nullptr;
ZYMList Screen_StringList = nullptr;
Boolean g_bVBLTaskFailed = false;

namespace {

constexpr unsigned short kCancelOnly = ALLOW_CANCEL + CANCEL_DEFAULT;
WindowPtr const kInFrontOfAll = reinterpret_cast<WindowPtr>(-1);

// The first monitor is the only one the window ever uses.
void SetUpMonitors() {
  // A list naming several monitors is reported and only the count drops: with three entries
  // totMonitors goes from 3 to 1 while the array stays as read. Otherwise the array is made or
  // resized to the single entry 1.
  if (monitorOrderType == MONITOR_ORDER_LIST && totMonitors != 1) {
    MsgPrint(ScreenMessage(SUSE), 0, ScreenMessage(SUWNMM), kCancelOnly, LogFP);
    totMonitors = 1;
    return;
  }
  totMonitors = 1;
  Ptr one = monitorOrder ? Realloc(reinterpret_cast<Ptr>(monitorOrder), sizeof(SInt16))
                         : Malloc(sizeof(SInt16));
  // The result is held in `one` first, so a failed allocation leaves monitorOrder pointing where
  // it did.
  if (!one) return;
  monitorOrder = reinterpret_cast<SInt16*>(one);
  monitorOrder[0] = 1;
}

void CopyImage(const BitMap* from, const BitMap* to, const Rect* r, RgnHandle mask) {
  // CopyBits colours what it copies with the port's foreground and background, so the copy needs
  // black on white to come out unchanged.
  BlackOnWhite colours;
  CopyBits(from, to, r, r, srcCopy, mask);
}

const Rect& DefaultPortRect() {
  // Lets a reference be returned even when port 0 does not exist; a copy over this empty rectangle
  // moves no pixels.
  static const Rect none{};
  const StimPortType* port = StimPort(0);
  return port ? port->rect : none;
}

}  // namespace

void SetupExpWindow(Ptr attribRef) {
  if (ExperimentWindow.status.set_up) return;
  // These defaults must be in place before the attributes are read, because an attribute missing
  // from the script leaves its field alone.
  forceOneMonitor = 0;
  forced_device = nullptr;
  fb_bw_level = 0;
  ExperimentWindow.defaultPort = 0;
  ExperimentWindow.defaultColor = RGBColor{0, 0, 0};
  ExperimentWindow.backColor = RGBColor{65535, 65535, 65535};
  // get_screen_params fills `rect` with the full world again, so the debug inset has to be due
  // again at the next opening.
  ExperimentWindow.status.shrunk = 0;
  screen_internal::get_screen_attribs(attribRef);
  // Must follow get_screen_attribs, which chooses getWorldRect and the origin used here.
  screen_internal::get_screen_params();
  WorkPortMgr(OPEN_WORK_PORTS, 0);
  if (!StimPortList) {
    StimPortList = InitZYMList(static_cast<SInt16>(sizeof(StimPortType)), structure, 10);
    if (StimPortList) {
      StimPortList->compare = compare_stim_ports;
      add_default_port();
    }
  }
  if (!Screen_StringList) Screen_StringList = InitZYMList(0, Cstring + LIST_CASE_SENSITIVE, 5);
  ExperimentWindow.status.set_up = 1;
}

void InitExpWindow(SInt16) {
  ExperimentWindowType& ew = ExperimentWindow;
  if (ew.status.inited) return;
  SetUpMonitors();
  // In debug mode a world of top 0, left 0, bottom 600, right 800 becomes 100, 50, 550, 750. The
  // `shrunk` bit stops a reopening after a close from insetting the same rectangle twice.
  if (screen_debug && !ew.status.shrunk) {
    ew.rect.top = static_cast<SInt16>(ew.rect.top + 100);
    ew.rect.left = static_cast<SInt16>(ew.rect.left + 50);
    ew.rect.bottom = static_cast<SInt16>(ew.rect.bottom - 50);
    ew.rect.right = static_cast<SInt16>(ew.rect.right - 50);
    ew.status.shrunk = 1;
  }
  static const unsigned char kNoTitle[] = {0};
  WindowPtr behind = RearmostRunTimeWindow();
  ew.window = Qor_colorDepth > 1 ? NewCWindow(nullptr, &ew.rect, kNoTitle, false, plainDBox, behind, false, 0)
                                 : NewWindow(nullptr, &ew.rect, kNoTitle, false, plainDBox, behind, false, 0);
  // `inited` is still 0 here, so a later call tries again and CloseExpWindow has nothing to undo.
  if (!ew.window) {
    ReportMemoryFailure(ScreenMessage(SUNMTSSM));
    return;
  }
  SetPort(ew.window);
  putOrigin(Point{0, 0});
  // Read before the menu bar is hidden; suspending and closing use this height to decide whether
  // to show the bar again.
  ew.oldMBarHeight = GetMBarHeight();
  if (!screen_debug) {
    HideMenuBar();
    ew.addedScreenRgn = NewRgn();
    if (ew.addedScreenRgn) {
      RgnHandle desktop = GetGrayRgn();
      RectRgn(ew.addedScreenRgn, &ew.rect);
      // Keeps just the part of the window outside the desktop. If the desktop began at row 20 and
      // the window at row 0, this would be the 20-row strip above it. CloseExpWindow takes the
      // same region out again.
      DiffRgn(ew.addedScreenRgn, desktop, ew.addedScreenRgn);
      UnionRgn(desktop, ew.addedScreenRgn, desktop);
      InvalRgn(ew.addedScreenRgn);
    }
    // With a display, each screen the window covers is shown full screen.
    BeginFullScreenPresentation(&ew.rect);
  }
  MyRGBForeColor(&ew.defaultColor);
  MyRGBBackColor(&ew.backColor);
  SetWindowContentColor(ew.window, &ew.backColor);
  ShowWindow(ew.window);
  // ClearExpWindow erases `localCoords`, which is in experiment coordinates, so the origin must be
  // set first.
  putOrigin(ew.origin);
  ClearExpWindow();
  init_fonts();
  FreeOffscrBuf(&ew.savedBitMap);
  ew.status.saved = 0;
  ew.status.inited = 1;
  ew.status.suspended = 0;
}

void SuspendExpWindow() {
  ExperimentWindowType& ew = ExperimentWindow;
  if (ew.status.suspended || !ew.window) return;
  ew.status.suspended = 1;
  PortSwitch scope(ExperimentWindow.window);
  // An image is taken only when the flag asks for it and none is held. If the buffer cannot be
  // made, `saved` stays 0 and ResumeExpWindow clears the window instead of restoring it.
  if (ew.flags.save_screen && !ew.status.saved) {
    AllocOffscrBuf(0, &ew.savedBitMap, Qor_colorDepth, 0, ScreenMessage(SUNMTSSM));
    if (ew.savedBitMap.baseAddr) {
      const BitMap saved = BufferAsBitMap(ew.savedBitMap);
      const Rect r = DefaultPortRect();
      CopyImage(GetPortBitMapForCopyBits(ew.window), &saved, &r, ew.window->visRgn);
      ew.status.saved = 1;
    }
  }
  EraseRect(&ew.window->portRect);
  if (ew.oldMBarHeight > 0)
    ShowMenuBar();
  else
    HideMenuBar();
}

void ResumeExpWindow() {
  ExperimentWindowType& ew = ExperimentWindow;
  if (!ew.status.suspended || !ew.window) return;
  ew.status.suspended = 0;
  WindowPtr rearmost = RearmostRunTimeWindow();
  if (rearmost == kInFrontOfAll)
    SelectWindow(ew.window);
  else
    SendBehind(ew.window, rearmost);
  // Returning here keeps a saved image in the record; CloseExpWindow frees it.
  if (g_bVBLTaskFailed) return;
  PortSwitch scope(ExperimentWindow.window);
  MyRGBBackColor(&ew.backColor);
  if (ew.status.saved) {
    const BitMap saved = BufferAsBitMap(ew.savedBitMap);
    const Rect r = DefaultPortRect();
    CopyImage(&saved, GetPortBitMapForCopyBits(ew.window), &r, nullptr);
    FreeOffscrBuf(&ew.savedBitMap);
    ew.status.saved = 0;
  } else {
    ClearExpWindow();
  }
  HideMenuBar();
}

void CloseExpWindow() {
  ExperimentWindowType& ew = ExperimentWindow;
  if (!ew.status.inited) return;
  ew.status.inited = 0;
  FreeOffscrBuf(&ew.savedBitMap);
  ew.status.saved = 0;
  if (ew.oldMBarHeight != 0)
    ShowMenuBar();
  else
    HideMenuBar();
  GrafPtr caller;
  GetPort(&caller);
  SetPort(ew.window);
  // `addedScreenRgn` was built from `rect` while the origin was zero, so the origin goes back to
  // zero before the region is painted.
  putOrigin(Point{0, 0});
  if (!screen_debug && ew.addedScreenRgn) {
    PenState pen;
    GetPenState(&pen);
    PenNormal();
    const RGBColor black{0, 0, 0};
    RGBForeColor(&black);
    PaintRgn(ew.addedScreenRgn);
    SetPenState(&pen);
  }
  // Nothing may draw into the window once it is gone.
  if (caller == ew.window) GetWMgrPort(&caller);
  SetPort(caller);
  DisposeWindow(ew.window);
  ew.window = nullptr;
  // `screen_debug` must still hold its value from the opening, or the desktop region and the
  // full-screen presentation would not be undone to match.
  if (!screen_debug) {
    if (ew.addedScreenRgn) {
      DiffRgn(GetGrayRgn(), ew.addedScreenRgn, GetGrayRgn());
      DisposeRgn(ew.addedScreenRgn);
    }
    ew.addedScreenRgn = nullptr;
    EndFullScreenPresentation();
  }
}

void ShutDownExpWindow() {
  // The window itself is not touched here, so CloseExpWindow has to come first.
  if (!ExperimentWindow.status.set_up) return;
  if (Screen_StringList) KillList(Screen_StringList);
  Screen_StringList = nullptr;
  // The ports hold clip regions, so these are released while the port list still exists.
  free_clipRgns();
  WorkPortMgr(CLOSE_WORK_PORTS, 0);
  if (StimPortList) KillList(StimPortList);
  StimPortList = nullptr;
  if (monitorOrder) Free(monitorOrder);
  monitorOrder = nullptr;
  ExperimentWindow.status.set_up = 0;
}

void ClearExpWindow() {
  // EraseRect draws in the current port, so the caller must have made the window current.
  EraseRect(&ExperimentWindow.localCoords);
  if (!StimPortList) return;
  for (SInt16 i = 0; i < StimPortList->count; ++i) StimPort(i)->status = STIM_PORT_ABSENT;
}

Rect* screenGetWorldRect(Rect* rect) {
  if (rect) *rect = screenWorldRect;
  // Hands out the global itself, not a copy, so a write through the pointer changes the forced
  // world for every user.
  return &screenWorldRect;
}

void RefreshPort() {
  GrafPtr port = qd.thePort;
  if (!port) return;
  RgnHandle clip = NewRgn();
  if (!clip) return;
  // The flush gets a copy, which leaves the port's own clip region out of the call.
  CopyRgn(port->clipRgn, clip);
  QDFlushPortBuffer(port, clip);
  DisposeRgn(clip);
  PresentDrawn();
}

namespace screen_test {
void ResetExperimentWindow() {
  ExperimentWindowType& ew = ExperimentWindow;
  // Works from the pointers rather than the status bits, so it can clean up after any step of the
  // life cycle. The record is zeroed only after everything it points to has been released.
  if (ew.window && IsValidWindowPtr(ew.window)) {
    GrafPtr port;
    GetPort(&port);
    if (port == ew.window) {
      GetWMgrPort(&port);
      SetPort(port);
    }
    DisposeWindow(ew.window);
  }
  if (ew.addedScreenRgn) DisposeRgn(ew.addedScreenRgn);
  FreeOffscrBuf(&ew.savedBitMap);
  free_clipRgns();
  if (StimPortList) KillList(StimPortList);
  if (Screen_StringList) KillList(Screen_StringList);
  if (monitorOrder) Free(monitorOrder);
  StimPortList = Screen_StringList = nullptr;
  monitorOrder = nullptr;
  ew = ExperimentWindowType{};
  Qor_colorDepth = 1;
  screen_debug = 0;
  forceOneMonitor = 0;
  forced_device = nullptr;
  screenWorldRect = Rect{};
  getWorldRect = GetWorldRect;
  monitorOrderType = MONITOR_ORDER_RANDOM;
  totMonitors = 1;
  experimentEntry = nullptr;
  g_bVBLTaskFailed = false;
  fb_bw_level = 0;
  EndFullScreenPresentation();
}
}  // namespace screen_test
