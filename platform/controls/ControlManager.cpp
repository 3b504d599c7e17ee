// Control records: creation and disposal, the window's control list,
// drawing through the definitions, values, titles, place and size, and
// finding the control under a point.
//
// A window's list keeps controls in creation order; later controls draw
// over earlier ones, so FindControl answers the last one that is hit.
#include <cstring>
#include <map>

#include "platform/controls/Control.h"
#include "platform/controls/ControlInternal.h"
#include "platform/graphics/shapes/Drawing.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/graphics/pixels/TransferModes.h"
#include "platform/graphics/text/FontMap.h"
#include "platform/memory/Memory.h"
#include "platform/windows/Window.h"

namespace controls_internal {

namespace {

// The table is built on first use, so a registration made during static initialisation elsewhere
// still finds it seeded with the two standard definitions. Keys are definition IDs, procID / 16.
std::map<int16_t, ControlDefProcPtr>& Definitions() {
  static std::map<int16_t, ControlDefProcPtr> defs = {
      {0, StandardButtonDefProc},
      {1, StandardScrollBarDefProc},
  };
  return defs;
}

}  // namespace

ControlDefProcPtr LookupDefinition(int16_t defID) {
  // Uses find rather than operator[], which would insert a null entry for an ID that was only
  // asked about.
  auto it = Definitions().find(defID);
  return it == Definitions().end() ? nullptr : it->second;
}

// A change here affects controls created later. Existing ones keep calling the procedure
// NewControl copied into their ControlDefinition block. Erasing ID 0 or 1 does not bring the
// standard definition back.
void SetDefinition(int16_t defID, ControlDefProcPtr proc) {
  if (proc) {
    Definitions()[defID] = proc;
  } else {
    Definitions().erase(defID);
  }
}

// Sets no port itself: callers whose message draws must hold an OwnerPortScope first, as
// Draw1Control does.
int32_t CallDef(ControlHandle c, int16_t message, intptr_t param) {
  if (!c || !(**c).contrlDefProc) return 0;
  auto* def = reinterpret_cast<ControlDefinition*>(*(**c).contrlDefProc);
  if (!def->proc) return 0;
  return def->proc(def->varCode, c, message, param);
}

OwnerPortScope::OwnerPortScope(ControlHandle c) {
  // The previous port is noted before the switch. The pen and colour getters below read the
  // current port, so they must come after SetPort.
  GetPort(&savedPort_);
  port_ = (**c).contrlOwner;
  SetPort(port_);
  GetPenState(&pen_);
  font_ = port_->txFont;
  size_ = port_->txSize;
  face_ = port_->txFace;
  mode_ = port_->txMode;
  GetForeColor(&fore_);
  GetBackColor(&back_);
  PenNormal();
  ForeColor(blackColor);
  BackColor(whiteColor);
}

OwnerPortScope::~OwnerPortScope() {
  // A definition may have left another port current, so the owner's is selected again before its
  // settings are put back. The caller's port comes last.
  SetPort(port_);
  SetPenState(&pen_);
  TextFont(font_);
  TextSize(size_);
  TextFace(face_);
  TextMode(mode_);
  RGBForeColor(&fore_);
  RGBBackColor(&back_);
  SetPort(savedPort_);
}

// Changes the current port's text settings and does not restore them; the surrounding
// OwnerPortScope does that when it closes.
void UseTitleFont(ControlHandle c) {
  GrafPtr owner = (**c).contrlOwner;
  int16_t font = owner->txFont, size = owner->txSize;
  Style face = owner->txFace;
  if (!(GetControlVariant(c) & useWFont)) {
    font = systemFont;
    size = 12;
    face = normal;
  }
  TextFont(font);
  TextSize(size);
  TextFace(face);
  TextMode(srcOr);
}

}  // namespace controls_internal

using namespace controls_internal;

namespace {

// The owner's list head, kept in the window record.
ControlHandle& ListHead(WindowPtr w) { return reinterpret_cast<WindowPeek>(w)->controlList; }

// Walks the links themselves rather than the controls, so the list head needs no special case.
// With A, B, C and c = B, link ends at A's nextControl, which then receives C. A control that is
// not in the list leaves the list unchanged.
void Unlink(ControlHandle c) {
  ControlHandle* link = &ListHead((**c).contrlOwner);
  while (*link && *link != c) link = &(***link).nextControl;
  if (*link) *link = (**c).nextControl;
  (**c).nextControl = nullptr;
}

// Erases the control's area and leaves it for the owner's next update, so
// whatever lay beneath is drawn again.
void EraseControlArea(ControlHandle c) {
  // EraseRect and InvalRect work on the current port, so the scope must be open before either is
  // called.
  OwnerPortScope scope(c);
  Rect r = (**c).contrlRect;
  EraseRect(&r);
  InvalRect(&r);
}

void Redraw(ControlHandle c) {
  if ((**c).contrlVis) Draw1Control(c);
}

// Callers keep lo <= hi. With a range of 0 to 10, 12 gives 10 and -3 gives 0.
int16_t Pin(int16_t v, int16_t lo, int16_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace

void RegisterControlDefProc(int16_t defID, ControlDefProcPtr proc) { SetDefinition(defID, proc); }

// Builds the record hidden, lets the definition initialise it, appends it to the window's list and
// only then shows it. Nothing is linked until both blocks are allocated, so a failure leaves the
// window's list as it was.
ControlHandle NewControl(WindowPtr theWindow, const Rect* boundsRect, ConstStr255Param title,
                         Boolean visible, int16_t value, int16_t min, int16_t max, int16_t procID,
                         int32_t refCon) {
  if (!theWindow || !boundsRect) return nullptr;
  // The high bits pick the definition and the low four the variation: procID 10 (radioButProc +
  // useWFont) gives ID 0 and variation 10, while 16 gives ID 1 and variation 0.
  ControlDefProcPtr proc = LookupDefinition(static_cast<int16_t>(procID >> 4));
  if (!proc) {
    LMSetMemErr(resNotFound);
    return nullptr;
  }
  auto c = reinterpret_cast<ControlHandle>(NewHandleClear(sizeof(ControlRecord)));
  if (!c) return nullptr;
  Handle def = NewHandleClear(sizeof(ControlDefinition));
  if (!def) {
    DisposeHandle(reinterpret_cast<Handle>(c));
    return nullptr;
  }
  auto* d = reinterpret_cast<ControlDefinition*>(*def);
  d->proc = proc;
  d->defID = static_cast<int16_t>(procID >> 4);
  d->varCode = static_cast<int16_t>(procID & 15);
  ControlRecord& r = **c;
  r.contrlOwner = theWindow;
  r.contrlRect = *boundsRect;
  // Starts hidden whatever the caller asked for: ShowControl returns early on a visible control,
  // and a definition that sets values during initCntl must not cause drawing yet.
  r.contrlVis = 0;
  r.contrlHilite = kControlNoHilite;
  // An inverted range collapses to min, so Pin gets valid bounds.
  if (max < min) max = min;
  r.contrlMin = min;
  r.contrlMax = max;
  r.contrlValue = Pin(value, min, max);
  r.contrlDefProc = def;
  r.contrlRfCon = refCon;
  // Copies the length byte plus the text, 3 bytes for a two-character title. Without a title the
  // cleared block already holds an empty one.
  if (title) std::memcpy(r.contrlTitle, title, title[0] + 1u);
  CallDef(c, initCntl, 0);
  // Appending at the tail keeps creation order, on which both drawing order and FindControl
  // depend.
  ControlHandle* link = &ListHead(theWindow);
  while (*link) link = &(***link).nextControl;
  *link = c;
  if (visible) ShowControl(c);
  // Clears an error that the definition's own calls may have left, so a successful creation
  // reports noErr.
  LMSetMemErr(noErr);
  return c;
}

// The order matters: erasing and dispCntl need the whole record, Unlink reads the owner from it,
// and the definition block's handle is stored in it, so the record is freed last.
void DisposeControl(ControlHandle theControl) {
  if (!theControl) return;
  if ((**theControl).contrlVis) EraseControlArea(theControl);
  CallDef(theControl, dispCntl, 0);
  Unlink(theControl);
  DisposeHandle((**theControl).contrlDefProc);
  DisposeHandle(reinterpret_cast<Handle>(theControl));
}

// Each disposal unlinks the head, so the loop reads a fresh head every time and ends when the list
// is empty.
void KillControls(WindowPtr theWindow) {
  if (!theWindow) return;
  while (ListHead(theWindow)) DisposeControl(ListHead(theWindow));
}

void DrawControls(WindowPtr theWindow) {
  if (!theWindow) return;
  // The next link is read after the draw, so a definition must not dispose of the control it is
  // drawing.
  for (ControlHandle c = ListHead(theWindow); c; c = (**c).nextControl) Redraw(c);
}

void UpdateControls(WindowPtr theWindow, RgnHandle updateRgn) {
  if (!theWindow) return;
  for (ControlHandle c = ListHead(theWindow); c; c = (**c).nextControl) {
    Rect r = (**c).contrlRect;
    // A null region counts as no restriction, and all visible controls are drawn.
    if (!updateRgn || RectInRgn(&r, updateRgn)) Redraw(c);
  }
}

void Draw1Control(ControlHandle theControl) {
  if (!theControl || !(**theControl).contrlVis) return;
  OwnerPortScope scope(theControl);
  CallDef(theControl, drawCntl, 0);
}

void ShowControl(ControlHandle theControl) {
  // The flag is set before drawing because Draw1Control ignores a hidden control.
  if (!theControl || (**theControl).contrlVis) return;
  (**theControl).contrlVis = 255;
  Draw1Control(theControl);
}

void HideControl(ControlHandle theControl) {
  if (!theControl || !(**theControl).contrlVis) return;
  (**theControl).contrlVis = 0;
  EraseControlArea(theControl);
}

// Without inDoDraw only the flag changes: nothing is drawn, erased or invalidated, so the screen
// keeps its old look until something else redraws it.
void SetControlVisibility(ControlHandle theControl, Boolean inIsVisible, Boolean inDoDraw) {
  if (!theControl) return;
  if (inDoDraw) {
    if (inIsVisible) ShowControl(theControl); else HideControl(theControl);
  } else {
    (**theControl).contrlVis = inIsVisible ? 255 : 0;
  }
}

Boolean IsControlVisible(ControlHandle theControl) {
  return theControl && (**theControl).contrlVis != 0;
}

void HiliteControl(ControlHandle theControl, int16_t hiliteState) {
  if (!theControl) return;
  // Clamped before narrowing, since a plain cast would wrap 256 to 0. Here 300 becomes 255
  // (inactive) and -1 becomes 0 (normal).
  auto state = static_cast<uint8_t>(hiliteState < 0 ? 0 : (hiliteState > 255 ? 255 : hiliteState));
  if ((**theControl).contrlHilite == state) return;
  (**theControl).contrlHilite = state;
  Redraw(theControl);
}

Boolean IsControlActive(ControlHandle theControl) {
  return theControl && (**theControl).contrlHilite != kControlInactive;
}

Boolean IsControlHilited(ControlHandle theControl) {
  return theControl && (**theControl).contrlHilite != kControlNoHilite &&
         (**theControl).contrlHilite != kControlInactive;
}

void DrawDefaultButtonOutline(ControlHandle button) {
  if (!button || !(**button).contrlVis) return;
  OwnerPortScope scope(button);
  Rect r = (**button).contrlRect;
  // Growing by 4 with a 3-pixel pen leaves a 1-pixel gap around the button. A button 24 high gives
  // a ring 32 high and an oval of 32 / 2 + 2 = 18; small ones use at least 16.
  InsetRect(&r, -4, -4);
  int16_t oval = static_cast<int16_t>((r.bottom - r.top) / 2 + 2);
  if (oval < 16) oval = 16;
  PenSize(3, 3);
  if (!IsControlActive(button)) PenPat(&qd.gray);
  FrameRoundRect(&r, oval, oval);
}

void SetControlValue(ControlHandle theControl, int16_t newValue) {
  if (!theControl) return;
  ControlRecord& r = **theControl;
  // Pinned before the comparison, so asking for 150 when the value is already at a maximum of 100
  // redraws nothing. The action procedure is not called.
  newValue = Pin(newValue, r.contrlMin, r.contrlMax);
  if (newValue == r.contrlValue) return;
  r.contrlValue = newValue;
  Redraw(theControl);
}

int16_t GetControlValue(ControlHandle theControl) {
  return theControl ? (**theControl).contrlValue : 0;
}

void SetControlMinimum(ControlHandle theControl, int16_t newMinimum) {
  if (!theControl) return;
  ControlRecord& r = **theControl;
  r.contrlMin = newMinimum;
  // Raising the minimum past the maximum pushes the maximum up. With range 0 to 10 and value 5, a
  // new minimum of 20 makes all three 20.
  if (r.contrlMax < newMinimum) r.contrlMax = newMinimum;
  r.contrlValue = Pin(r.contrlValue, r.contrlMin, r.contrlMax);
  Redraw(theControl);
}

int16_t GetControlMinimum(ControlHandle theControl) {
  return theControl ? (**theControl).contrlMin : 0;
}

void SetControlMaximum(ControlHandle theControl, int16_t newMaximum) {
  if (!theControl) return;
  ControlRecord& r = **theControl;
  // A maximum below the minimum is taken as the minimum, as the original did.
  r.contrlMax = newMaximum < r.contrlMin ? r.contrlMin : newMaximum;
  // Lowering the maximum pulls the value down with it: value 80 with a new maximum of 50 becomes
  // 50.
  r.contrlValue = Pin(r.contrlValue, r.contrlMin, r.contrlMax);
  Redraw(theControl);
}

int16_t GetControlMaximum(ControlHandle theControl) {
  return theControl ? (**theControl).contrlMax : 0;
}

void SetControlTitle(ControlHandle theControl, ConstStr255Param title) {
  if (!theControl) return;
  unsigned char* t = (**theControl).contrlTitle;
  if (title) {
    // memmove allows the title passed in to be the control's own contrlTitle, where source and
    // destination overlap.
    std::memmove(t, title, title[0] + 1u);
  } else {
    t[0] = 0;
  }
  Redraw(theControl);
}

void GetControlTitle(ControlHandle theControl, Str255 title) {
  if (!title) return;
  if (!theControl) {
    title[0] = 0;
    return;
  }
  const unsigned char* t = (**theControl).contrlTitle;
  // Copies only the used bytes, up to 256, so the caller's buffer must be a full Str255.
  std::memcpy(title, t, t[0] + 1u);
}

void SetControlReference(ControlHandle theControl, int32_t data) {
  if (theControl) (**theControl).contrlRfCon = data;
}

int32_t GetControlReference(ControlHandle theControl) {
  return theControl ? (**theControl).contrlRfCon : 0;
}

void SetControlAction(ControlHandle theControl, ControlActionUPP actionProc) {
  if (theControl) (**theControl).contrlAction = actionProc;
}

ControlActionUPP GetControlAction(ControlHandle theControl) {
  return theControl ? (**theControl).contrlAction : nullptr;
}

int16_t GetControlVariant(ControlHandle theControl) {
  if (!theControl || !(**theControl).contrlDefProc) return 0;
  return reinterpret_cast<ControlDefinition*>(*(**theControl).contrlDefProc)->varCode;
}

Rect* GetControlBounds(ControlHandle theControl, Rect* bounds) {
  if (bounds) *bounds = theControl ? (**theControl).contrlRect : Rect{};
  return bounds;
}

WindowPtr GetControlOwner(ControlHandle theControl) {
  return theControl ? (**theControl).contrlOwner : nullptr;
}

int16_t GetControlHilite(ControlHandle theControl) {
  return theControl ? (**theControl).contrlHilite : 0;
}

void SetControlBounds(ControlHandle theControl, const Rect* bounds) {
  if (!theControl || !bounds) return;
  bool shown = (**theControl).contrlVis != 0;
  // Must run while the record still has the old rectangle, since that is the area to erase and
  // invalidate.
  if (shown) EraseControlArea(theControl);
  (**theControl).contrlRect = *bounds;
  if (shown) {
    Draw1Control(theControl);
    OwnerPortScope scope(theControl);
    Rect r = *bounds;
    // The control has just been drawn at its new place, so that area is taken out of the pending
    // update. Parts of the old area outside it stay invalid.
    ValidRect(&r);
  }
}

void MoveControl(ControlHandle theControl, int16_t h, int16_t v) {
  if (!theControl) return;
  Rect r = (**theControl).contrlRect;
  // Shifts by the difference, so the size is kept: moving from left 10 to h = 30 adds 20 to both
  // left and right.
  OffsetRect(&r, static_cast<int16_t>(h - r.left), static_cast<int16_t>(v - r.top));
  SetControlBounds(theControl, &r);
}

void SizeControl(ControlHandle theControl, int16_t w, int16_t h) {
  if (!theControl) return;
  Rect r = (**theControl).contrlRect;
  r.right = static_cast<int16_t>(r.left + w);
  r.bottom = static_cast<int16_t>(r.top + h);
  SetControlBounds(theControl, &r);
}

int16_t TestControl(ControlHandle theControl, Point thePt) {
  if (!theControl) return 0;
  const ControlRecord& r = **theControl;
  // Hidden and inactive controls answer here without their definition being asked, which also
  // keeps FindControl from reporting them.
  if (!r.contrlVis || r.contrlHilite == kControlInactive) return 0;
  return static_cast<int16_t>(CallDef(theControl, testCntl, PackPoint(thePt)));
}

int16_t FindControl(Point thePoint, WindowPtr theWindow, ControlHandle* theControl) {
  if (theControl) *theControl = nullptr;
  if (!theWindow) return 0;
  auto* w = reinterpret_cast<WindowPeek>(theWindow);
  if (!w->visible) return 0;
  int16_t found = 0;
  // The walk does not stop at the first hit: a later control that is also hit replaces the earlier
  // answer, because it lies on top.
  for (ControlHandle c = ListHead(theWindow); c; c = (**c).nextControl) {
    int16_t part = TestControl(c, thePoint);
    if (part) {
      found = part;
      if (theControl) *theControl = c;
    }
  }
  return found;
}
