// Controls: push buttons, check boxes, radio buttons, scroll bars and
// controls from 'CNTL' resources, kept in their window's control list and
// drawn by control definitions.
//
// Rectangles are local to the owner window's port. Drawing goes into the
// owner's port (set and restored around each call). Tracking reads the
// mouse through the event service, so a scripted mouse timeline drives it.
#pragma once

#include "platform/base/Types.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/shapes/Region.h"
#include "platform/windows/Window.h"

struct ControlRecord;
using ControlPtr = ControlRecord*;
using ControlRef = ControlHandle;

// Called while the mouse is held in a part (part code given), or, for the
// thumb of a scroll bar, while it is dragged (part 0 on the original
// machine; here the thumb's part code).
using ControlActionProcPtr = void (*)(ControlHandle theControl, int16_t partCode);
using ControlActionUPP = ControlActionProcPtr;
// Makes TrackControl use the action procedure stored in the control.
inline ControlActionUPP const kControlUseActionProc = reinterpret_cast<ControlActionUPP>(-1);

struct ControlRecord {
  ControlHandle nextControl;
  WindowPtr contrlOwner;
  Rect contrlRect;
  uint8_t contrlVis;     // 255 visible, 0 hidden
  uint8_t contrlHilite;  // 0 normal, a part code hilited, 255 inactive
  int16_t contrlValue;
  int16_t contrlMin;
  int16_t contrlMax;
  Handle contrlDefProc;  // block holding a ControlDefinition
  Handle contrlData;     // the definition's private data
  ControlActionUPP contrlAction;
  int32_t contrlRfCon;
  Str255 contrlTitle;
};

// Procedure IDs: definition ID * 16 + variation code.
enum : int16_t {
  pushButProc = 0,
  checkBoxProc = 1,
  radioButProc = 2,
  useWFont = 8,  // draw the title in the window's font instead of the system font
  scrollBarProc = 16,
};

// Part codes.
enum : int16_t {
  kControlNoPart = 0,
  inButton = 10,
  inCheckBox = 11,
  inUpButton = 20,
  inDownButton = 21,
  inPageUp = 22,
  inPageDown = 23,
  inThumb = 129,
};

// Hilite values besides part codes.
enum : uint8_t { kControlNoHilite = 0, kControlInactive = 255 };

// Messages to a control definition.
enum : int16_t {
  drawCntl = 0,       // param: 0 the whole control, else the part to redraw
  testCntl = 1,       // param: local point (v << 16 | h as uint16); returns the part
  calcCRgns = 2,      // param: RgnHandle receiving the control's region
  initCntl = 3,
  dispCntl = 4,
  posCntl = 5,        // param: (dv << 16) | (uint16)dh the thumb was moved by
  thumbCntl = 6,      // param: ThumbDragInfo* to fill in
  dragCntl = 7,       // param: 0 whole control, else the thumb; return 0 for default dragging
  autoTrack = 8,      // param: part code; runs the action procedure
  calcCntlRgn = 10,   // param: RgnHandle
  calcThumbRgn = 11,  // param: RgnHandle
};

// Filled in by a definition at thumbCntl: where the thumb may be dragged.
struct ThumbDragInfo {
  Rect limitRect;  // the thumb's top-left may not leave this (pinned)
  Rect slopRect;   // outside this the drag snaps back
  int16_t axis;    // hAxisOnly or vAxisOnly
};

// Pointer parameters (regions, ThumbDragInfo) travel in `param`, so it is
// pointer-wide.
using ControlDefProcPtr = int32_t (*)(int16_t varCode, ControlHandle theControl, int16_t message,
                                      intptr_t param);

// What contrlDefProc holds.
struct ControlDefinition {
  ControlDefProcPtr proc;
  int16_t defID;    // procID / 16
  int16_t varCode;  // procID % 16
};

// Serves every control whose procID / 16 is `defID`; null removes the
// registration. The layer's own IDs (0 buttons, 1 scroll bars) may be
// replaced too.
void RegisterControlDefProc(int16_t defID, ControlDefProcPtr proc);
// The layer's standard definitions, for a custom one to fall back on.
int32_t StandardButtonDefProc(int16_t varCode, ControlHandle theControl, int16_t message,
                              intptr_t param);
int32_t StandardScrollBarDefProc(int16_t varCode, ControlHandle theControl, int16_t message,
                                 intptr_t param);

// ---------------------------------------------------------------------------
// Creation and disposal. A null result means memory was short (MemError()
// says why), the definition is unknown, or the 'CNTL' resource is missing
// (resNotFound).

ControlHandle NewControl(WindowPtr theWindow, const Rect* boundsRect, ConstStr255Param title,
                         Boolean visible, int16_t value, int16_t min, int16_t max, int16_t procID,
                         int32_t refCon);
// From a 'CNTL' resource: rect, value, visible, max, min, procID, refCon, title.
ControlHandle GetNewControl(int16_t controlID, WindowPtr owner);
// Erases the control (when visible), removes it from its window's list and frees it.
void DisposeControl(ControlHandle theControl);
// Disposes of every control of the window.
void KillControls(WindowPtr theWindow);

// ---------------------------------------------------------------------------
// Drawing.

// Draws every visible control of the window in creation order, so later
// controls lie over earlier ones.
void DrawControls(WindowPtr theWindow);
// Draws the visible controls that intersect the region.
void UpdateControls(WindowPtr theWindow, RgnHandle updateRgn);
void Draw1Control(ControlHandle theControl);
void ShowControl(ControlHandle theControl);
void HideControl(ControlHandle theControl);
void SetControlVisibility(ControlHandle theControl, Boolean inIsVisible, Boolean inDoDraw);
Boolean IsControlVisible(ControlHandle theControl);
// 0 normal, a part code to show that part pressed, 255 inactive.
void HiliteControl(ControlHandle theControl, int16_t hiliteState);
Boolean IsControlActive(ControlHandle theControl);
Boolean IsControlHilited(ControlHandle theControl);
// Frames a push button with the 3-pixel rounded ring of a default button.
void DrawDefaultButtonOutline(ControlHandle button);

// ---------------------------------------------------------------------------
// Value, range, title, reference, action. Setting a value pins it to the
// range; setting the range pins the value.

void SetControlValue(ControlHandle theControl, int16_t newValue);
int16_t GetControlValue(ControlHandle theControl);
void SetControlMinimum(ControlHandle theControl, int16_t newMinimum);
int16_t GetControlMinimum(ControlHandle theControl);
void SetControlMaximum(ControlHandle theControl, int16_t newMaximum);
int16_t GetControlMaximum(ControlHandle theControl);
void SetControlTitle(ControlHandle theControl, ConstStr255Param title);
void GetControlTitle(ControlHandle theControl, Str255 title);
void SetControlReference(ControlHandle theControl, int32_t data);
int32_t GetControlReference(ControlHandle theControl);
void SetControlAction(ControlHandle theControl, ControlActionUPP actionProc);
ControlActionUPP GetControlAction(ControlHandle theControl);
int16_t GetControlVariant(ControlHandle theControl);
Rect* GetControlBounds(ControlHandle theControl, Rect* bounds);
WindowPtr GetControlOwner(ControlHandle theControl);
int16_t GetControlHilite(ControlHandle theControl);

// ---------------------------------------------------------------------------
// Place and size (local coordinates of the owner).

void MoveControl(ControlHandle theControl, int16_t h, int16_t v);
void SizeControl(ControlHandle theControl, int16_t w, int16_t h);
void SetControlBounds(ControlHandle theControl, const Rect* bounds);

// ---------------------------------------------------------------------------
// Finding and tracking. Points are local to the owner.

// The part of the visible, active control under the point (0 for none);
// *theControl receives the control, or null. Where controls overlap the
// one drawn last (created last) answers.
int16_t FindControl(Point thePoint, WindowPtr theWindow, ControlHandle* theControl);
// The part of this control under the point, 0 when none or the control is
// hidden or inactive.
int16_t TestControl(ControlHandle theControl, Point thePt);
// Follows the mouse while the button is down: hilites the part while the
// mouse is over it and calls the action procedure (repeatedly for arrows
// and page parts); drags the thumb of a scroll bar. Returns the part the
// mouse was released in, or 0 when it was released outside.
int16_t TrackControl(ControlHandle theControl, Point thePoint, ControlActionUPP actionProc);
// Drags the whole control with a gray outline within limitRect.
void DragControl(ControlHandle theControl, Point startPoint, const Rect* limitRect,
                 const Rect* slopRect, int16_t axis);

// ---------------------------------------------------------------------------
// Short names of the same calls.

inline void SetCtlValue(ControlHandle c, int16_t v) { SetControlValue(c, v); }
inline int16_t GetCtlValue(ControlHandle c) { return GetControlValue(c); }
inline void SetCtlMin(ControlHandle c, int16_t v) { SetControlMinimum(c, v); }
inline int16_t GetCtlMin(ControlHandle c) { return GetControlMinimum(c); }
inline void SetCtlMax(ControlHandle c, int16_t v) { SetControlMaximum(c, v); }
inline int16_t GetCtlMax(ControlHandle c) { return GetControlMaximum(c); }
inline void SetCTitle(ControlHandle c, ConstStr255Param t) { SetControlTitle(c, t); }
inline void GetCTitle(ControlHandle c, Str255 t) { GetControlTitle(c, t); }
inline void SetCRefCon(ControlHandle c, int32_t d) { SetControlReference(c, d); }
inline int32_t GetCRefCon(ControlHandle c) { return GetControlReference(c); }
inline void SetCtlAction(ControlHandle c, ControlActionUPP p) { SetControlAction(c, p); }
inline ControlActionUPP GetCtlAction(ControlHandle c) { return GetControlAction(c); }
