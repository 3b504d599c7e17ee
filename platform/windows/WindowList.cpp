// The window list front to back (floating windows first), creating and
// disposing of windows, their order, visibility and highlighting, and the
// composition that keeps the screen, the visible regions and the update
// regions in step with the list.
#include <cstring>

#include "platform/controls/Control.h"
#include "platform/graphics/pixels/CopyBits.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/pixels/GDevice.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/graphics/pixels/TransferModes.h"
#include "platform/graphics/text/FontMap.h"
#include "platform/graphics/text/TextDrawing.h"
#include "platform/memory/Memory.h"
#include "platform/windows/WindowState.h"

namespace windows_internal {

void ResetDesktop();
void DrawGrowIconOf(WindowPeek w);

WindowManagerState& WM() {
  static WindowManagerState state;
  return state;
}

// The lookup is by address and does not read the record, so a pointer to a closed window gives
// null. IsValidWindowPtr rests on this.
WindowExtra* ExtraOf(WindowPeek w) {
  if (!w) return nullptr;
  auto it = WM().extras.find(w);
  return it == WM().extras.end() ? nullptr : &it->second;
}

// LocalToGlobal works on the current port, so the window's port has to be current first.
Point ContentOrigin(WindowPeek w) {
  PortSwitch saver;
  SetPort(&w->port);
  Point p{w->port.portRect.top, w->port.portRect.left};
  LocalToGlobal(&p);
  return p;
}

// The corner is converted and the size is added to it. A port of (0, 0, 100, 200) with its corner
// at v 50, h 30 gives (50, 30, 150, 230).
Rect GlobalContentRect(WindowPeek w) {
  Point o = ContentOrigin(w);
  const Rect& r = w->port.portRect;
  return Rect{o.v, o.h, static_cast<int16_t>(o.v + (r.bottom - r.top)),
              static_cast<int16_t>(o.h + (r.right - r.left))};
}

static const WindowDefinition* DefinitionOf(WindowPeek w) {
  if (!w->windowDefProc) return nullptr;
  return reinterpret_cast<const WindowDefinition*>(*w->windowDefProc);
}

// A null proc in the record stands for StandardWindowDefProc. A window without a record gets 0,
// and nothing is called.
intptr_t CallDefinition(WindowPeek w, int16_t message, intptr_t param) {
  const WindowDefinition* def = DefinitionOf(w);
  if (!def) return 0;
  WindowDefProcPtr proc = def->proc ? def->proc : StandardWindowDefProc;
  return proc(def->varCode, reinterpret_cast<WindowPtr>(w), message, param);
}

// The procedure writes its bits through the pointer in param. If it answers 0, the message counts
// as not handled and the bits are dropped.
uint32_t DefinitionFeatures(WindowPeek w) {
  uint32_t features = 0;
  if (CallDefinition(w, kWindowMsgGetFeatures, reinterpret_cast<intptr_t>(&features)) == 0)
    return 0;
  return features;
}

// The feature bit is tested first because noErr is 0: a procedure that ignores kWindowMsgGetRegion
// and answers 0 would pass for success. If either region cannot be had this way, wCalcRgns is sent
// instead.
void CalcRegions(WindowPeek w) {
  if (DefinitionFeatures(w) & kWindowCanGetWindowRegion) {
    GetWindowRegionRec rec{w->strucRgn, kWindowStructureRgn};
    if (CallDefinition(w, kWindowMsgGetRegion, reinterpret_cast<intptr_t>(&rec)) == noErr) {
      rec = GetWindowRegionRec{w->contRgn, kWindowContentRgn};
      if (CallDefinition(w, kWindowMsgGetRegion, reinterpret_cast<intptr_t>(&rec)) == noErr) return;
    }
  }
  CallDefinition(w, wCalcRgns, 0);
}

void DrawFrame(WindowPeek w, RgnHandle clip, intptr_t part) {
  if (!w->visible || EmptyRgn(clip)) return;
  PortSwitch saver;
  DesktopPort(clip);
  CallDefinition(w, wDraw, part);
}

// Erases the part of the window's content in `rgn` (global) with its
// content colour, or draws its picture there.
static void EraseContent(WindowPeek w, RgnHandle rgn) {
  WindowExtra* extra = ExtraOf(w);
  PortSwitch saver;
  DesktopPort(rgn);
  if (extra) RGBBackColor(&extra->contentColor);
  EraseRgn(rgn);
}

// The visible region of the port: the shown content, in local coordinates.
static void SetVisFromShown(WindowPeek w, RgnHandle shownContent) {
  Point o = ContentOrigin(w);
  RgnHandle target = w->port.visRgn;
  WindowExtra* extra = ExtraOf(w);
  // During an update the shown part is kept aside and the port sees only
  // what needs drawing.
  if (extra && extra->savedVisRgn) target = extra->savedVisRgn;
  CopyRgn(shownContent, target);
  // Global to local: with portRect.left at 0 and the content's left edge at 30, global column 45
  // becomes local column 15.
  OffsetRgn(target, static_cast<int16_t>(w->port.portRect.left - o.h),
            static_cast<int16_t>(w->port.portRect.top - o.v));
  // In the middle of an update the port's region can shrink here but not grow, so drawing stays
  // off anything covered meanwhile.
  if (target != w->port.visRgn) SectRgn(w->port.visRgn, target, w->port.visRgn);
}

// Brings the screen in line with the list. shownRgn and deskShown hold what showed after the last
// pass; whatever shows now and did not then is erased or painted, and content also joins the
// update region. Callers change the list, regions or flags first and then call this. `moved` names
// a window shifted by dh, dv, whose pixels can be copied.
void Compose(WindowPeek moved, int16_t dh, int16_t dv) {
  WindowManagerState& wm = WM();
  if (!wm.inited) return;
  TempRgn above, shown, shownContent, old, exposed, scratch;
  // `above` gathers the structure regions of the visible windows already passed, so front-to-back
  // order decides who covers whom.
  for (WindowPeek w = wm.list; w; w = w->nextWindow) {
    WindowExtra* extra = ExtraOf(w);
    if (!extra) continue;
    // A hidden window adds nothing to `above`, so what it used to cover counts as exposed for the
    // windows behind and the desktop.
    if (!w->visible) {
      SetEmptyRgn(extra->shownRgn);
      SetEmptyRgn(w->port.visRgn);
      if (extra->savedVisRgn) SetEmptyRgn(extra->savedVisRgn);
      continue;
    }
    SectRgn(w->strucRgn, wm.grayRgn, shown);
    DiffRgn(shown, above, shown);
    SectRgn(shown, w->contRgn, shownContent);
    CopyRgn(extra->shownRgn, old);
    if (w == moved) {
      // Shifted with the window, the old region tells which pixels at the new place can come from
      // the old one.
      OffsetRgn(old, dh, dv);
      // Keep the pixels that were on screen before and still are.
      SectRgn(old, shownContent, scratch);
      if (!EmptyRgn(scratch)) {
        Rect to = (**scratch).rgnBBox;
        Rect from = to;
        // The source is the target moved back: with dh 10, a target at column 50 is copied from
        // column 40. This must precede the windows behind, which may draw over the old place.
        OffsetRect(&from, static_cast<int16_t>(-dh), static_cast<int16_t>(-dv));
        PortSwitch saver;
        GrafPtr port = DesktopPort(nullptr);
        CopyBits(&port->portBits, &port->portBits, &from, &to, srcCopy, scratch);
      }
      SectRgn(old, w->contRgn, old);
    } else {
      SectRgn(old, w->contRgn, old);
    }
    // If a cover over columns 60 to 100 has gone, shownContent is 0 to 100 and old is 0 to 60, so
    // exposed is 60 to 100.
    DiffRgn(shownContent, old, exposed);
    if (!EmptyRgn(exposed)) {
      EraseContent(w, exposed);
      UnionRgn(w->updateRgn, exposed, w->updateRgn);
    }
    // Frames: redraw when asked, or where something new came into view.
    DiffRgn(shown, extra->shownRgn, scratch);
    // frameDirty is for a frame that changed in place, such as a new title or highlighting, which
    // comparing regions would miss.
    if (extra->frameDirty || w == moved || !EmptyRgn(scratch)) {
      DiffRgn(shown, w->contRgn, scratch);
      // A definition that draws over its content (an outline-only window)
      // gets all of what shows.
      if (EmptyRgn(scratch)) CopyRgn(shown, scratch);
      DrawFrame(w, scratch, 0);
      extra->frameDirty = false;
    }
    // Recorded only now, because the tests above compare with the value of the previous pass.
    CopyRgn(shown, extra->shownRgn);
    SetVisFromShown(w, shownContent);
    SectRgn(w->strucRgn, wm.grayRgn, scratch);
    UnionRgn(above, scratch, above);
  }
  // The desktop.
  DiffRgn(wm.grayRgn, above, shown);
  DiffRgn(shown, wm.deskShown, exposed);
  PaintDesktop(exposed);
  CopyRgn(shown, wm.deskShown);
}

// Floating windows are passed over, so one in front does not keep a document from being active.
WindowPeek FrontDocument() {
  for (WindowPeek w = WM().list; w; w = w->nextWindow) {
    WindowExtra* extra = ExtraOf(w);
    if (w->visible && extra && !extra->floating) return w;
  }
  return nullptr;
}

// A window has at most one entry, its latest. If A went off and B on, and A returns before the
// events are read, [A off, B on] turns into [B off, A on].
static void QueueActivate(WindowPeek w, bool active) {
  auto& q = WM().activates;
  for (auto it = q.begin(); it != q.end();) {
    if (it->window == w)
      it = q.erase(it);
    else
      ++it;
  }
  q.push_back({w, active});
}

// This just marks the frame; it is drawn when the caller runs Compose.
static void SetHilite(WindowPeek w, bool on) {
  if (!w || (w->hilited != 0) == on) return;
  w->hilited = on;
  if (WindowExtra* extra = ExtraOf(w)) extra->frameDirty = true;
}

// The old window is queued before the new one, so its deactivate event is read first. Floating
// windows take no part.
void UpdateActive() {
  WindowManagerState& wm = WM();
  WindowPeek front = FrontDocument();
  // The same front window keeps whatever highlighting its owner gave it.
  if (front == wm.activeWindow) return;
  if (wm.activeWindow && ExtraOf(wm.activeWindow)) {
    SetHilite(wm.activeWindow, false);
    QueueActivate(wm.activeWindow, false);
  }
  wm.activeWindow = front;
  if (front) {
    SetHilite(front, true);
    QueueActivate(front, true);
  }
  Compose();
}

// Clears the window from the queue, the active slot and both maps, but not from the list, which is
// Unlink's part. An event still held by the program then leads to a null window.
void ForgetWindow(WindowPeek w) {
  WindowManagerState& wm = WM();
  auto& q = wm.activates;
  for (auto it = q.begin(); it != q.end();) {
    if (it->window == w)
      it = q.erase(it);
    else
      ++it;
  }
  if (wm.activeWindow == w) wm.activeWindow = nullptr;
  auto it = wm.extras.find(w);
  if (it != wm.extras.end()) {
    wm.byEventRef.erase(it->second.eventRef);
    if (it->second.shownRgn) DisposeRgn(it->second.shownRgn);
    if (it->second.savedVisRgn) DisposeRgn(it->second.savedVisRgn);
    wm.extras.erase(it);
  }
}

// Takes the window out of the list; true when it was there.
static bool Unlink(WindowPeek w) {
  WindowPeek* link = &WM().list;
  while (*link && *link != w) link = &(*link)->nextWindow;
  if (!*link) return false;
  *link = w->nextWindow;
  w->nextWindow = nullptr;
  return true;
}

// Puts the window into the list: behind `behind`, at the front of its
// layer for kFirstWindowOfClass, or at the back of its layer for null. A
// window never goes in front of the floating layer, nor a floating one
// behind it.
static void Link(WindowPeek w, WindowPeek behind) {
  WindowManagerState& wm = WM();
  bool floating = ExtraOf(w) && ExtraOf(w)->floating;
  auto isFloat = [](WindowPeek p) { return ExtraOf(p) && ExtraOf(p)->floating; };
  WindowPeek* link = &wm.list;
  // kFirstWindowOfClass is a marker, so it is compared before `behind` is used as a window.
  if (behind == reinterpret_cast<WindowPeek>(kFirstWindowOfClass)) {
    if (!floating)
      while (*link && isFloat(*link)) link = &(*link)->nextWindow;
  } else if (behind && IsValidWindowPtr(reinterpret_cast<WindowPtr>(behind)) && behind != w &&
             isFloat(behind) == floating) {
    // Same layer, so the window goes directly after `behind`. A floating window sent behind a
    // document matches no such branch and ends at the back of the floating layer.
    link = &behind->nextWindow;
  } else if (behind && IsValidWindowPtr(reinterpret_cast<WindowPtr>(behind)) && behind != w &&
             !floating) {
    // Behind a floating window: the front of the document layer.
    while (*link && isFloat(*link)) link = &(*link)->nextWindow;
  } else {
    // The back of the layer.
    if (floating) {
      while (*link && isFloat(*link)) link = &(*link)->nextWindow;
    } else {
      while (*link) link = &(*link)->nextWindow;
    }
  }
  w->nextWindow = *link;
  *link = w;
}

// A length byte, then the text: 8 characters take 9 bytes. A null title gives 1 byte holding 0,
// and failed allocation gives null.
static StringHandle NewTitle(ConstStr255Param title) {
  int len = title ? title[0] : 0;
  auto h = reinterpret_cast<StringHandle>(NewHandle(len + 1));
  if (!h) return nullptr;
  (*h)[0] = static_cast<unsigned char>(len);
  if (len) std::memcpy(*h + 1, title + 1, len);
  return h;
}

static int16_t MeasureTitle(StringHandle title) {
  if (!title) return 0;
  PortSwitch saver;
  // Frames are drawn in the desktop port, so the title is measured there and not in the window's
  // port.
  DesktopPort(nullptr);
  HLock(reinterpret_cast<Handle>(title));
  int16_t width = StringWidth(*title);
  HUnlock(reinterpret_cast<Handle>(title));
  return width;
}

// The standard state of a new zoomable window: the main screen's desktop
// area less a margin, with room for the title bar.
static Rect DefaultStdState() {
  Rect r = MenuBarRect();
  GDHandle main = GetMainDevice();
  Rect screen = main ? (**main).gdRect : r;
  return Rect{static_cast<int16_t>(screen.top + kMenuBarHeight + 22),
              static_cast<int16_t>(screen.left + 3), static_cast<int16_t>(screen.bottom - 3),
              static_cast<int16_t>(screen.right - 3)};
}

// The window is built hidden and linked late, so a failure leaves nothing in the list or on the
// screen, just null and a code in MemErr.
static WindowPtr CreateWindow(void* wStorage, const Rect* boundsRect, ConstStr255Param title,
                              Boolean visible, int16_t procID, WindowPtr behind,
                              Boolean goAwayFlag, int32_t refCon, bool color) {
  WindowManagerState& wm = WM();
  if (!wm.inited) InitWindows();
  if (!boundsRect) {
    LMSetMemErr(paramErr);
    return nullptr;
  }
  bool owns = wStorage == nullptr;
  WindowPeek w = owns ? new (std::nothrow) WindowRecord{} : static_cast<WindowPeek>(wStorage);
  if (!w) {
    LMSetMemErr(memFullErr);
    return nullptr;
  }
  // Storage from the caller may hold anything, and the tests and clean-up below rely on null
  // fields.
  if (!owns) *w = WindowRecord{};
  PortSwitch saver;
  if (color)
    OpenCPort(&w->port);
  else
    OpenPort(&w->port);
  w->strucRgn = NewRgn();
  w->contRgn = NewRgn();
  w->updateRgn = NewRgn();
  w->titleHandle = NewTitle(title);
  w->windowDefProc = NewHandle(sizeof(WindowDefinition));
  RgnHandle shown = NewRgn();
  // The upper bits pick the definition and the lower 4 its variation: 1985 is 124 * 16 + 1, so
  // definition 124, variation 1.
  int16_t defID = static_cast<int16_t>(procID >> 4);
  int16_t varCode = static_cast<int16_t>(procID & 15);
  bool zoomable = false;
  if (w->windowDefProc) {
    auto it = wm.definitions.find(defID);
    // The procedure is copied into the window's own record, so a later RegisterWindowDefProc does
    // not affect this window. Null means the standard one.
    WindowDefinition def{it == wm.definitions.end() ? nullptr : it->second, defID, varCode};
    std::memcpy(*w->windowDefProc, &def, sizeof def);
    // The zoom bit depends on the definition: procID 8 is zoomable, and so is 1988, which is 124 *
    // 16 + 4.
    zoomable = defID == 0 ? (varCode & 8) != 0 : defID == 124 ? (varCode & 4) != 0 : false;
  }
  if (zoomable) w->dataHandle = NewHandle(sizeof(WStateData));
  if (!w->port.visRgn || !w->port.clipRgn || (color && !w->port.portPixMap) || !w->strucRgn || !w->contRgn || !w->updateRgn || !w->titleHandle ||
      !w->windowDefProc || !shown || (zoomable && !w->dataHandle)) {
    if (shown) DisposeRgn(shown);
    for (RgnHandle r : {w->strucRgn, w->contRgn, w->updateRgn})
      if (r) DisposeRgn(r);
    DisposeHandle(reinterpret_cast<Handle>(w->titleHandle));
    DisposeHandle(w->windowDefProc);
    DisposeHandle(w->dataHandle);
    ClosePort(&w->port);
    if (owns) delete w;
    LMSetMemErr(memFullErr);
    return nullptr;
  }
  // The sizing, moving and text calls below act on the current port, so it must be the new one.
  SetPort(&w->port);
  int16_t width = static_cast<int16_t>(boundsRect->right - boundsRect->left);
  int16_t height = static_cast<int16_t>(boundsRect->bottom - boundsRect->top);
  PortSize(width, height);
  MovePortTo(boundsRect->left, boundsRect->top);
  TextFont(systemFont);
  TextSize(12);
  w->windowKind = userKind;
  w->visible = false;
  w->goAwayFlag = goAwayFlag;
  w->spareFlag = zoomable;
  w->refCon = refCon;
  w->titleWidth = MeasureTitle(w->titleHandle);
  WindowExtra extra;
  extra.ownsStorage = owns;
  extra.floating = defID == 124;
  extra.shownRgn = shown;
  extra.eventRef = reinterpret_cast<uintptr_t>(w);
  // The entry must exist before Link, which reads the floating flag from it, and before Compose,
  // which skips windows without one.
  wm.extras[w] = extra;
  wm.byEventRef[extra.eventRef] = w;
  HookWindowEvents();
  if (zoomable) {
    auto* st = reinterpret_cast<WStateData*>(*w->dataHandle);
    st->userState = GlobalContentRect(w);
    st->stdState = DefaultStdState();
  }
  CallDefinition(w, wNew, 0);
  CalcRegions(w);
  Link(w, reinterpret_cast<WindowPeek>(behind));
  LMSetMemErr(noErr);
  // A hidden window draws nothing on the screen until it shows.
  if (!visible) SetEmptyRgn(w->port.visRgn);
  if (visible) {
    w->visible = true;
    // UpdateActive passes over floating windows, so their highlighting is set here.
    if (extra.floating) w->hilited = true;
    Compose();
    UpdateActive();
  }
  return reinterpret_cast<WindowPtr>(w);
}

}  // namespace windows_internal

using namespace windows_internal;

void InitWindows() {
  WindowManagerState& wm = WM();
  InitGraf(nullptr);
  // Windows of an earlier set-up are forgotten, not freed: their owners
  // may still hold them.
  for (auto& [w, extra] : wm.extras) {
    if (extra.shownRgn) DisposeRgn(extra.shownRgn);
    if (extra.savedVisRgn) DisposeRgn(extra.savedVisRgn);
  }
  // From here on old pointers fail IsValidWindowPtr. Definitions registered earlier are kept.
  wm.extras.clear();
  wm.byEventRef.clear();
  wm.list = nullptr;
  wm.activeWindow = nullptr;
  wm.activates.clear();
  wm.menuBarVisible = true;
  wm.useDesktopColor = false;
  // Compose returns at once until this is set, so it comes before the calls below.
  wm.inited = true;
  ResetDesktop();
  HookWindowEvents();
  Compose();
  DrawMenuBarArea();
}

// This applies to windows made afterwards. A null proc removes the entry, and defID falls back to
// the standard procedure.
void RegisterWindowDefProc(int16_t defID, WindowDefProcPtr proc) {
  if (proc)
    WM().definitions[defID] = proc;
  else
    WM().definitions.erase(defID);
}

WindowDefProcPtr GetWindowDefProc(WindowPtr window) {
  auto* w = reinterpret_cast<WindowPeek>(window);
  if (!IsValidWindowPtr(window) || !w->windowDefProc) return nullptr;
  const WindowDefinition* def = DefinitionOf(w);
  return def->proc ? def->proc : StandardWindowDefProc;
}

void SetWindowDefProc(WindowPtr window, WindowDefProcPtr proc) {
  auto* w = reinterpret_cast<WindowPeek>(window);
  if (!IsValidWindowPtr(window) || !w->windowDefProc) return;
  reinterpret_cast<WindowDefinition*>(*w->windowDefProc)->proc = proc;
  CallDefinition(w, wNew, 0);
  CalcRegions(w);
  ExtraOf(w)->frameDirty = true;
  // What the old frame covered and the new one does not is uncovered.
  SetEmptyRgn(ExtraOf(w)->shownRgn);
  PaintBehind(reinterpret_cast<WindowPtr>(w->nextWindow), nullptr);
  Compose();
}

WindowPtr NewWindow(void* wStorage, const Rect* boundsRect, ConstStr255Param title,
                    Boolean visible, int16_t procID, WindowPtr behind, Boolean goAwayFlag,
                    int32_t refCon) {
  return CreateWindow(wStorage, boundsRect, title, visible, procID, behind, goAwayFlag, refCon,
                      false);
}

WindowPtr NewCWindow(void* wStorage, const Rect* boundsRect, ConstStr255Param title,
                     Boolean visible, int16_t procID, WindowPtr behind, Boolean goAwayFlag,
                     int32_t refCon) {
  return CreateWindow(wStorage, boundsRect, title, visible, procID, behind, goAwayFlag, refCon,
                      true);
}

// The order matters: wDispose goes out while the definition record still exists, then the window
// leaves the list and maps, and then Compose exposes what it covered. The record itself is not
// freed here; DisposeWindow does that.
void CloseWindow(WindowPtr window) {
  auto* w = reinterpret_cast<WindowPeek>(window);
  if (!IsValidWindowPtr(window)) return;
  // The window's controls go with it.
  if (w->controlList) KillControls(window);
  bool wasVisible = w->visible;
  w->visible = false;
  CallDefinition(w, wDispose, 0);
  Unlink(w);
  ForgetWindow(w);
  if (wasVisible) {
    Compose();
    UpdateActive();
  }
  for (RgnHandle r : {w->strucRgn, w->contRgn, w->updateRgn})
    if (r) DisposeRgn(r);
  w->strucRgn = w->contRgn = w->updateRgn = nullptr;
  DisposeHandle(reinterpret_cast<Handle>(w->titleHandle));
  DisposeHandle(w->windowDefProc);
  DisposeHandle(w->dataHandle);
  w->titleHandle = nullptr;
  w->windowDefProc = nullptr;
  w->dataHandle = nullptr;
  ClosePort(&w->port);
}

void DisposeWindow(WindowPtr window) {
  auto* w = reinterpret_cast<WindowPeek>(window);
  WindowExtra* extra = ExtraOf(w);
  if (!extra) return;
  // Read before CloseWindow, which erases the entry that `extra` points to.
  bool owns = extra->ownsStorage;
  CloseWindow(window);
  if (owns) delete w;
}

Boolean IsValidWindowPtr(WindowPtr window) {
  return window && ExtraOf(reinterpret_cast<WindowPeek>(window)) != nullptr;
}

WindowPtr FrontWindow() {
  for (WindowPeek w = WM().list; w; w = w->nextWindow)
    if (w->visible) return reinterpret_cast<WindowPtr>(w);
  return nullptr;
}

WindowPtr FrontNonFloatingWindow() { return reinterpret_cast<WindowPtr>(FrontDocument()); }

WindowPtr GetWindowList() { return reinterpret_cast<WindowPtr>(WM().list); }

WindowPtr GetNextWindow(WindowPtr window) {
  if (!window) return nullptr;
  return reinterpret_cast<WindowPtr>(reinterpret_cast<WindowPeek>(window)->nextWindow);
}

Boolean IsFloatingWindow(WindowPtr window) {
  WindowExtra* extra = ExtraOf(reinterpret_cast<WindowPeek>(window));
  return extra && extra->floating;
}

int16_t FindWindow(Point thePoint, WindowPtr* theWindow) {
  WindowManagerState& wm = WM();
  if (theWindow) *theWindow = nullptr;
  if (!wm.inited) return inDesk;
  Rect bar = MenuBarRect();
  if (wm.menuBarVisible && PtInRect(thePoint, &bar)) return inMenuBar;
  for (WindowPeek w = wm.list; w; w = w->nextWindow) {
    if (!w->visible || !PtInRgn(thePoint, w->strucRgn)) continue;
    intptr_t hit = CallDefinition(w, wHit, PackHitPoint(thePoint));
    int16_t part = inDesk;
    switch (hit) {
      case wInContent: part = inContent; break;
      case wInDrag: part = inDrag; break;
      case wInGrow: part = inGrow; break;
      case wInGoAway: part = inGoAway; break;
      case wInZoomIn: part = inZoomIn; break;
      case wInZoomOut: part = inZoomOut; break;
      // The frontmost visible window under the point settles the matter: with a hit code not
      // listed above, windows behind are not asked and theWindow stays null.
      default: return inDesk;
    }
    if (theWindow) *theWindow = reinterpret_cast<WindowPtr>(w);
    return part;
  }
  return inDesk;
}

// A floating window is highlighted directly and gets no activate event; for a document,
// UpdateActive does both.
void SelectWindow(WindowPtr window) {
  if (!IsValidWindowPtr(window)) return;
  BringToFront(window);
  auto* w = reinterpret_cast<WindowPeek>(window);
  if (ExtraOf(w)->floating) {
    SetHilite(w, w->visible);
    Compose();
    return;
  }
  UpdateActive();
}

// Reorders and redraws without choosing a new active window; SelectWindow adds that step.
void BringToFront(WindowPtr window) {
  if (!IsValidWindowPtr(window)) return;
  auto* w = reinterpret_cast<WindowPeek>(window);
  Unlink(w);
  Link(w, reinterpret_cast<WindowPeek>(kFirstWindowOfClass));
  Compose();
}

// A null or unknown behindWindow means the back of the layer. Unlink comes first because Link
// inserts without looking for the window in the list.
void SendBehind(WindowPtr window, WindowPtr behindWindow) {
  if (!IsValidWindowPtr(window) || window == behindWindow) return;
  auto* w = reinterpret_cast<WindowPeek>(window);
  Unlink(w);
  Link(w, reinterpret_cast<WindowPeek>(behindWindow));
  Compose();
  UpdateActive();
}

// Queues no activate events; ShowWindow and HideWindow add UpdateActive for that.
void ShowHide(WindowPtr window, Boolean showFlag) {
  if (!IsValidWindowPtr(window)) return;
  auto* w = reinterpret_cast<WindowPeek>(window);
  if ((w->visible != 0) == (showFlag != 0)) return;
  w->visible = showFlag;
  ExtraOf(w)->frameDirty = true;
  if (showFlag && ExtraOf(w)->floating) w->hilited = true;
  Compose();
}

void ShowWindow(WindowPtr window) {
  if (!IsValidWindowPtr(window)) return;
  ShowHide(window, true);
  UpdateActive();
}

void HideWindow(WindowPtr window) {
  if (!IsValidWindowPtr(window)) return;
  ShowHide(window, false);
  UpdateActive();
}

// Changes the look but not activeWindow or the event queue. UpdateActive leaves the setting alone
// while the front document stays the same.
void HiliteWindow(WindowPtr window, Boolean fHilite) {
  if (!IsValidWindowPtr(window)) return;
  auto* w = reinterpret_cast<WindowPeek>(window);
  if ((w->hilited != 0) == (fHilite != 0)) return;
  SetHilite(w, fHilite != 0);
  Compose();
}

Boolean IsWindowVisible(WindowPtr window) {
  return IsValidWindowPtr(window) && reinterpret_cast<WindowPeek>(window)->visible;
}

Boolean IsWindowHilited(WindowPtr window) {
  return IsValidWindowPtr(window) && reinterpret_cast<WindowPeek>(window)->hilited;
}

// Nothing is drawn directly: the clobbered area, in global coordinates, is struck from the record
// of what shows, and Compose finds it exposed again. A null window means the desktop, a null
// region all of grayRgn.
void PaintOne(WindowPtr window, RgnHandle clobberedRgn) {
  WindowManagerState& wm = WM();
  if (!wm.inited) return;
  auto* w = reinterpret_cast<WindowPeek>(window);
  TempRgn rgn;
  if (clobberedRgn)
    CopyRgn(clobberedRgn, rgn);
  else
    CopyRgn(wm.grayRgn, rgn);
  if (!w) {
    DiffRgn(wm.deskShown, rgn, wm.deskShown);
    Compose();
    return;
  }
  WindowExtra* extra = ExtraOf(w);
  if (!extra) return;
  // Forget that the clobbered part showed, so composition redraws it.
  DiffRgn(extra->shownRgn, rgn, extra->shownRgn);
  Compose();
}

// Like PaintOne, for startWindow, the windows behind it and the desktop. A null startWindow leaves
// just the desktop.
void PaintBehind(WindowPtr startWindow, RgnHandle clobberedRgn) {
  WindowManagerState& wm = WM();
  if (!wm.inited) return;
  TempRgn rgn;
  if (clobberedRgn)
    CopyRgn(clobberedRgn, rgn);
  else
    CopyRgn(wm.grayRgn, rgn);
  for (auto* w = reinterpret_cast<WindowPeek>(startWindow); w; w = w->nextWindow)
    if (WindowExtra* extra = ExtraOf(w)) DiffRgn(extra->shownRgn, rgn, extra->shownRgn);
  DiffRgn(wm.deskShown, rgn, wm.deskShown);
  Compose();
}

// What one window shows depends on those in front of it, so Compose works through the whole list
// and the argument is not needed.
void CalcVis(WindowPtr window) {
  (void)window;
  Compose();
}

void CalcVisBehind(WindowPtr startWindow, RgnHandle clobberedRgn) {
  (void)startWindow;
  (void)clobberedRgn;
  Compose();
}

// With the records emptied, whatever is visible counts as newly exposed, so contents go to the
// update regions. Compose does not draw the menu bar, hence the separate call.
void RedrawAll() {
  WindowManagerState& wm = WM();
  if (!wm.inited) return;
  for (auto& [w, extra] : wm.extras) {
    SetEmptyRgn(extra.shownRgn);
    extra.frameDirty = true;
  }
  SetEmptyRgn(wm.deskShown);
  Compose();
  DrawMenuBarArea();
}

void DrawGrowIcon(WindowPtr window) {
  if (!IsValidWindowPtr(window)) return;
  CallDefinition(reinterpret_cast<WindowPeek>(window), wDrawGIcon, 0);
}
