// Moving, sizing and zooming windows; titles, reference values, kinds,
// pictures and content colours; windows from 'WIND' templates; accessors.
#include <cstring>

#include "platform/graphics/shapes/Geometry.h"
#include "platform/graphics/text/TextDrawing.h"
#include "platform/memory/Memory.h"
#include "platform/resources/Resources.h"
#include "platform/windows/WindowState.h"

using namespace windows_internal;

namespace {

// Null for a null or unknown window, which lets the callers below leave a closed window's record
// alone.
WindowPeek Peek(WindowPtr window) {
  return IsValidWindowPtr(window) ? reinterpret_cast<WindowPeek>(window) : nullptr;
}

// Big-endian and signed: bytes FF F0 give -16, so a template can hold negative coordinates.
int16_t ReadBE16(const unsigned char* p) { return static_cast<int16_t>((p[0] << 8) | p[1]); }

// The bytes are widened to unsigned first, so shifting the top one cannot overflow a signed int.
int32_t ReadBE32(const unsigned char* p) {
  return static_cast<int32_t>((uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) |
                              (uint32_t{p[2]} << 8) | p[3]);
}

WindowPtr WindowFromTemplate(int16_t windowID, void* wStorage, WindowPtr behind, bool color) {
  Handle h = GetResource('WIND', windowID);
  if (!h) {
    LMSetMemErr(resNotFound);
    return nullptr;
  }
  // bounds 8, procID 2, visible 2, goAway 2, refCon 4, title (Pascal).
  Size size = GetHandleSize(h);
  // 19 is the 18 bytes of fixed fields plus the title's length byte.
  if (size < 19) {
    LMSetMemErr(resNotFound);
    return nullptr;
  }
  const auto* p = reinterpret_cast<const unsigned char*>(*h);
  Rect bounds{ReadBE16(p), ReadBE16(p + 2), ReadBE16(p + 4), ReadBE16(p + 6)};
  int16_t procID = ReadBE16(p + 8);
  // The first byte of the two-byte field decides: 01 00 is visible.
  Boolean visible = p[10] != 0;
  Boolean goAway = p[12] != 0;
  int32_t refCon = ReadBE32(p + 14);
  // The title is copied out first, because making the window allocates handles and the resource's
  // block may move.
  Str255 title;
  size_t len = p[18];
  // A length that runs past the resource is cut: with 24 bytes and a length of 10, 5 characters
  // remain.
  if (19 + len > static_cast<size_t>(size)) len = static_cast<size_t>(size) - 19;
  title[0] = static_cast<unsigned char>(len);
  std::memcpy(title + 1, p + 19, len);
  return color ? NewCWindow(wStorage, &bounds, title, visible, procID, behind, goAway, refCon)
               : NewWindow(wStorage, &bounds, title, visible, procID, behind, goAway, refCon);
}

}  // namespace

WindowPtr GetNewWindow(int16_t windowID, void* wStorage, WindowPtr behind) {
  return WindowFromTemplate(windowID, wStorage, behind, false);
}

WindowPtr GetNewCWindow(int16_t windowID, void* wStorage, WindowPtr behind) {
  return WindowFromTemplate(windowID, wStorage, behind, true);
}

// The coordinates are for the content's top left corner, not the frame's. The update region is
// global, so it is shifted along to keep pending drawing in place, and Compose gets the same
// offset to copy the pixels.
void MoveWindow(WindowPtr window, int16_t hGlobal, int16_t vGlobal, Boolean front) {
  WindowPeek w = Peek(window);
  if (!w) return;
  Point o = ContentOrigin(w);
  auto dh = static_cast<int16_t>(hGlobal - o.h);
  auto dv = static_cast<int16_t>(vGlobal - o.v);
  if (dh || dv) {
    PortSwitch saver;
    SetPort(&w->port);
    MovePortTo(hGlobal, vGlobal);
    CalcRegions(w);
    OffsetRgn(w->updateRgn, dh, dv);
    Compose(w, dh, dv);
  }
  if (front) SelectWindow(window);
}

void SizeWindow(WindowPtr window, int16_t w, int16_t h, Boolean fUpdate) {
  WindowPeek win = Peek(window);
  if (!win || w <= 0 || h <= 0) return;
  const Rect& r = win->port.portRect;
  if (r.right - r.left == w && r.bottom - r.top == h) return;
  // Both copies are taken before the size changes; the fUpdate case at the end needs them.
  TempRgn oldContent, keptUpdate;
  CopyRgn(win->contRgn, oldContent);
  CopyRgn(win->updateRgn, keptUpdate);
  {
    PortSwitch saver;
    SetPort(&win->port);
    PortSize(w, h);
  }
  CalcRegions(win);
  // When the window shrinks, what lies outside the new content no longer needs an update.
  SectRgn(win->updateRgn, win->contRgn, win->updateRgn);
  ExtraOf(win)->frameDirty = true;
  Compose();
  if (!fUpdate) {
    // The new part is still erased, but the caller draws it itself.
    TempRgn added;
    // Growing from 100 to 150 wide, Compose adds columns 100 to 150 to the update region. They are
    // taken out again, except any part that was already waiting.
    DiffRgn(win->contRgn, oldContent, added);
    DiffRgn(win->updateRgn, added, win->updateRgn);
    SectRgn(keptUpdate, added, added);
    UnionRgn(win->updateRgn, added, win->updateRgn);
  }
}

void ZoomWindow(WindowPtr window, int16_t partCode, Boolean front) {
  WindowPeek w = Peek(window);
  if (!w || !w->dataHandle || (partCode != inZoomIn && partCode != inZoomOut)) return;
  auto* st = reinterpret_cast<WStateData*>(*w->dataHandle);
  // Saved before the move, so that a later inZoomIn comes back to this place.
  if (partCode == inZoomOut) st->userState = GlobalContentRect(w);
  // A copy, since the handle's block may move while MoveWindow and SizeWindow run.
  Rect target = partCode == inZoomOut ? st->stdState : st->userState;
  if (EmptyRect(&target)) return;
  // Moved without coming forward; selecting waits until the size is right too.
  MoveWindow(window, target.left, target.top, false);
  SizeWindow(window, static_cast<int16_t>(target.right - target.left),
             static_cast<int16_t>(target.bottom - target.top), true);
  // The whole content draws anew in its new place.
  Rect all = w->port.portRect;
  InvalWindowRect(window, &all);
  if (front) SelectWindow(window);
}

void SetWTitle(WindowPtr window, ConstStr255Param title) {
  WindowPeek w = Peek(window);
  if (!w) return;
  int len = title ? title[0] : 0;
  auto h = reinterpret_cast<Handle>(w->titleHandle);
  SetHandleSize(h, len + 1);
  // Checked before anything is written, so on failure the old title and width stay.
  if (MemError() != noErr) return;
  (*w->titleHandle)[0] = static_cast<unsigned char>(len);
  if (len) std::memcpy(*w->titleHandle + 1, title + 1, len);
  {
    PortSwitch saver;
    DesktopPort(nullptr);
    HLock(h);
    // The width must fit the new text before Compose redraws the frame with it.
    w->titleWidth = StringWidth(*w->titleHandle);
    HUnlock(h);
  }
  ExtraOf(w)->frameDirty = true;
  Compose();
}

void GetWTitle(WindowPtr window, Str255 title) {
  if (!title) return;
  title[0] = 0;
  WindowPeek w = Peek(window);
  if (!w || !w->titleHandle) return;
  // The length byte plus the text is at most 256 bytes, which a Str255 holds.
  std::memcpy(title, *w->titleHandle, (*w->titleHandle)[0] + 1);
}

void SetWRefCon(WindowPtr window, intptr_t data) {
  if (WindowPeek w = Peek(window)) w->refCon = data;
}

intptr_t GetWRefCon(WindowPtr window) {
  WindowPeek w = Peek(window);
  return w ? w->refCon : 0;
}

void SetWindowKind(WindowPtr window, int16_t kind) {
  if (WindowPeek w = Peek(window)) w->windowKind = kind;
}

int16_t GetWindowKind(WindowPtr window) {
  WindowPeek w = Peek(window);
  return w ? w->windowKind : 0;
}

// Stores the handle without redrawing, and CloseWindow does not release it. While it is set,
// NextUpdate draws the picture instead of reporting an update event.
void SetWindowPic(WindowPtr window, PicHandle pic) {
  if (WindowPeek w = Peek(window)) w->windowPic = pic;
}

PicHandle GetWindowPic(WindowPtr window) {
  WindowPeek w = Peek(window);
  return w ? w->windowPic : nullptr;
}

// Takes effect when Compose next erases content; what is on the screen stays as it is.
void SetWindowContentColor(WindowPtr window, const RGBColor* color) {
  WindowPeek w = Peek(window);
  if (w && color) ExtraOf(w)->contentColor = *color;
}

void GetWindowContentColor(WindowPtr window, RGBColor* color) {
  WindowPeek w = Peek(window);
  if (w && color) *color = ExtraOf(w)->contentColor;
}

// Null for a window that is not zoomable, as CreateWindow gives it no dataHandle. The pointer
// leads into a handle, so use it at once.
static WStateData* States(WindowPtr window) {
  WindowPeek w = Peek(window);
  return w && w->dataHandle ? reinterpret_cast<WStateData*>(*w->dataHandle) : nullptr;
}

void SetWindowStandardState(WindowPtr window, const Rect* r) {
  if (WStateData* st = States(window); st && r) st->stdState = *r;
}

void GetWindowStandardState(WindowPtr window, Rect* r) {
  if (WStateData* st = States(window); st && r) *r = st->stdState;
}

void SetWindowUserState(WindowPtr window, const Rect* r) {
  if (WStateData* st = States(window); st && r) st->userState = *r;
}

void GetWindowUserState(WindowPtr window, Rect* r) {
  if (WStateData* st = States(window); st && r) *r = st->userState;
}

// A window pointer serves as its port pointer, so no lookup is needed.
CGrafPtr GetWindowPort(WindowPtr window) { return window; }

WindowPtr GetWindowFromPort(CGrafPtr port) { return port; }

Rect* GetWindowPortBounds(WindowPtr window, Rect* bounds) {
  if (bounds) *bounds = window ? window->portRect : Rect{};
  return bounds;
}

// Fills the caller's region instead of handing out the window's own, so the caller may change the
// result freely. Without a source the region is emptied.
static RgnHandle CopyOut(RgnHandle from, RgnHandle to) {
  if (to) {
    if (from)
      CopyRgn(from, to);
    else
      SetEmptyRgn(to);
  }
  return to;
}

RgnHandle GetWindowStructureRgn(WindowPtr window, RgnHandle r) {
  WindowPeek w = Peek(window);
  return CopyOut(w ? w->strucRgn : nullptr, r);
}

RgnHandle GetWindowContentRgn(WindowPtr window, RgnHandle r) {
  WindowPeek w = Peek(window);
  return CopyOut(w ? w->contRgn : nullptr, r);
}

RgnHandle GetWindowUpdateRgn(WindowPtr window, RgnHandle r) {
  WindowPeek w = Peek(window);
  return CopyOut(w ? w->updateRgn : nullptr, r);
}

Boolean GetWindowGoAwayFlag(WindowPtr window) {
  WindowPeek w = Peek(window);
  return w && w->goAwayFlag;
}

Boolean GetWindowZoomFlag(WindowPtr window) {
  WindowPeek w = Peek(window);
  return w && w->spareFlag;
}

ControlHandle GetWindowControlList(WindowPtr window) {
  WindowPeek w = Peek(window);
  return w ? w->controlList : nullptr;
}

void SetWindowControlList(WindowPtr window, ControlHandle list) {
  if (WindowPeek w = Peek(window)) w->controlList = list;
}

void SetPortWindowPort(WindowPtr window) {
  if (window) SetPort(window);
}

OSStatus GetWindowRegion(WindowPtr window, WindowRegionCode inRegionCode, RgnHandle ioWinRgn) {
  WindowPeek w = Peek(window);
  if (!w || !ioWinRgn) return paramErr;
  // A definition with this feature answers for whatever code is asked, and its error is passed on;
  // the stored regions serve the others.
  if (DefinitionFeatures(w) & kWindowCanGetWindowRegion) {
    GetWindowRegionRec rec{ioWinRgn, inRegionCode};
    return static_cast<OSStatus>(
        CallDefinition(w, kWindowMsgGetRegion, reinterpret_cast<intptr_t>(&rec)));
  }
  switch (inRegionCode) {
    case kWindowStructureRgn: CopyRgn(w->strucRgn, ioWinRgn); return noErr;
    case kWindowContentRgn: CopyRgn(w->contRgn, ioWinRgn); return noErr;
    case kWindowUpdateRgn: CopyRgn(w->updateRgn, ioWinRgn); return noErr;
    default: return errWindowRegionCodeInvalid;
  }
}

OSStatus GetWindowBounds(WindowPtr window, WindowRegionCode regionCode, Rect* globalBounds) {
  if (!globalBounds) return paramErr;
  TempRgn rgn;
  // The result is the region's bounding box, even if the region is not a rectangle. An error gives
  // an empty one.
  OSStatus err = GetWindowRegion(window, regionCode, rgn);
  *globalBounds = err == noErr ? (**rgn.get()).rgnBBox : Rect{};
  return err;
}

OSStatus GetWindowFeatures(WindowPtr window, uint32_t* outFeatures) {
  WindowPeek w = Peek(window);
  if (!w || !outFeatures) return paramErr;
  *outFeatures = DefinitionFeatures(w);
  return noErr;
}
