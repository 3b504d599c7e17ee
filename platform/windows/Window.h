// Windows: the window record, the window list front to back, frames drawn
// by window definitions, the regions computed from the stack, update and
// activate events, dragging, growing and zooming, the desktop region and
// the menu bar height.
//
// A WindowPtr is the window's GrafPtr (the port is the record's first
// member); cast it to a WindowPeek to reach the other fields. Floating
// windows (the float procIDs) live in a layer above all other windows.
#pragma once

#include "platform/base/Types.h"
#include "platform/graphics/pixels/Color.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/shapes/Region.h"

struct Picture;
using PicHandle = Picture**;
struct EventRecord;

// Owned by the control service; the window only keeps the list head.
struct ControlRecord;
using ControlHandle = ControlRecord**;

struct WindowRecord {
  GrafPort port;
  int16_t windowKind;  // dialogKind 2, userKind 8
  Boolean visible;
  Boolean hilited;
  Boolean goAwayFlag;
  Boolean spareFlag;  // true: the window has a zoom box
  RgnHandle strucRgn;  // global: frame and content
  RgnHandle contRgn;   // global: content only
  RgnHandle updateRgn;  // global: what still needs drawing
  Handle windowDefProc;  // block holding the definition (see WindowDefinition)
  Handle dataHandle;     // zoomable windows: a WStateData block
  StringHandle titleHandle;
  int16_t titleWidth;
  ControlHandle controlList;
  WindowRecord* nextWindow;
  PicHandle windowPic;  // when set, updates draw this picture instead
  // Host-sized, so a window's owner can keep a pointer to its state here;
  // templates still give a 32-bit value.
  intptr_t refCon;
};
using WindowPeek = WindowRecord*;
using WindowRef = WindowPtr;  // WindowPtr is the GrafPtr (platform/graphics/Port.h)
using CWindowPtr = WindowPtr;
using CWindowRecord = WindowRecord;
using CWindowPeek = WindowRecord*;
// Dialogs are windows of kind 2 whose record begins with a WindowRecord.
using DialogPtr = WindowPtr;
using DialogRef = WindowPtr;

// Window kinds.
enum : int16_t { dialogKind = 2, userKind = 8 };

// Procedure IDs: definition resource ID * 16 + variation code.
enum : int16_t {
  documentProc = 0,     // title bar, grow box
  dBoxProc = 1,         // modal dialog box: double frame, no title
  plainDBox = 2,        // plain one-pixel box (the experiment window)
  altDBoxProc = 3,      // box with shadow
  noGrowDocProc = 4,    // document without grow box
  movableDBoxProc = 5,  // movable modal: title bar, no close box, no grow box
  zoomDocProc = 8,      // document with grow and zoom box
  zoomNoGrow = 12,      // document with zoom box, no grow box
  rDocProc = 16,        // rounded-corner title bar window
  // Floating utility windows: small title bar, kept above all others.
  floatProc = 1985,
  floatGrowProc = 1987,
  floatZoomProc = 1989,
  floatZoomGrowProc = 1991,
};

// Part codes of FindWindow.
enum : int16_t {
  inDesk = 0,
  inNoWindow = 0,
  inMenuBar = 1,
  inSysWindow = 2,
  inContent = 3,
  inDrag = 4,
  inGrow = 5,
  inGoAway = 6,
  inZoomIn = 7,
  inZoomOut = 8,
};

// Zoom states kept in dataHandle of zoomable windows (global rectangles of
// the content).
struct WStateData {
  Rect userState;
  Rect stdState;
};
using WStateDataPtr = WStateData*;
using WStateDataHandle = WStateData**;

// ---------------------------------------------------------------------------
// Window definitions. The layer's own definitions draw the standard frames;
// a program may register its own under a definition ID (procID / 16).

// Messages to a window definition.
enum : int16_t {
  wDraw = 0,       // draw the frame; param 0 all, or wInGoAway / wInZoomIn... to toggle a box
  wHit = 1,        // param: PackHitPoint(global point); returns wNoHit...
  wCalcRgns = 2,   // compute strucRgn and contRgn from the port
  wNew = 3,
  wDispose = 4,
  wGrow = 5,       // param: Rect* of the outline to draw
  wDrawGIcon = 6,  // draw the grow box
  kWindowMsgGetFeatures = 7,  // param: UInt32* receiving feature bits; returns 1
  kWindowMsgGetRegion = 8,    // param: GetWindowRegionRec*; returns noErr or errWindowRegionCodeInvalid
};

// Results of wHit.
enum : int32_t {
  wNoHit = 0,
  wInContent = 1,
  wInDrag = 2,
  wInGrow = 3,
  wInGoAway = 4,
  wInZoomIn = 5,
  wInZoomOut = 6,
};

// Feature bits answered to kWindowMsgGetFeatures.
enum : uint32_t {
  kWindowCanGrow = 1u << 0,
  kWindowCanZoom = 1u << 1,
  kWindowCanCollapse = 1u << 2,
  kWindowIsModal = 1u << 3,
  kWindowCanGetWindowRegion = 1u << 4,
  kWindowIsAlert = 1u << 5,
  kWindowHasTitleBar = 1u << 6,
};

// Region codes for kWindowMsgGetRegion and GetWindowRegion.
using WindowRegionCode = uint16_t;
enum : WindowRegionCode {
  kWindowTitleBarRgn = 0,
  kWindowTitleTextRgn = 1,
  kWindowCloseBoxRgn = 2,
  kWindowZoomBoxRgn = 3,
  kWindowDragRgn = 5,
  kWindowGrowRgn = 6,
  kWindowCollapseBoxRgn = 7,
  kWindowStructureRgn = 32,
  kWindowContentRgn = 33,
  kWindowUpdateRgn = 34,
};
enum : OSErr { errWindowRegionCodeInvalid = -5601, errWindowDoesNotHaveProxy = -5602 };

struct GetWindowRegionRec {
  RgnHandle winRgn;  // receives the region, global coordinates
  WindowRegionCode regionCode;
};

// param carries a pointer for some messages, so it is pointer-sized.
using WindowDefProcPtr = intptr_t (*)(int16_t varCode, WindowPtr window, int16_t message,
                                      intptr_t param);
// The point of a wHit message, packed as param.
inline intptr_t PackHitPoint(Point pt) {
  return static_cast<intptr_t>((uint32_t{static_cast<uint16_t>(pt.v)} << 16) |
                               static_cast<uint16_t>(pt.h));
}
inline Point UnpackHitPoint(intptr_t param) {
  auto bits = static_cast<uint32_t>(param);
  return Point{static_cast<int16_t>(bits >> 16), static_cast<int16_t>(bits & 0xFFFF)};
}

// What windowDefProc holds.
struct WindowDefinition {
  WindowDefProcPtr proc;
  int16_t defID;    // procID / 16
  int16_t varCode;  // procID % 16
};

// Serves every window whose procID / 16 is `defID`; null removes the
// registration. The layer's own IDs (0, 1 and 124) may be replaced too.
void RegisterWindowDefProc(int16_t defID, WindowDefProcPtr proc);
// Replaces one window's definition (keeping its variation code) and
// recomputes its regions and frame.
void SetWindowDefProc(WindowPtr window, WindowDefProcPtr proc);
// The definition of a window, or null.
WindowDefProcPtr GetWindowDefProc(WindowPtr window);
// The layer's standard definition, for a custom one to fall back on.
intptr_t StandardWindowDefProc(int16_t varCode, WindowPtr window, int16_t message,
                               intptr_t param);

// ---------------------------------------------------------------------------
// Set-up.

// Sets up the window list and the desktop: clears the list, draws the
// desktop and the menu bar. Safe to call again (tests call it first).
void InitWindows();
// The port that covers every screen (the desktop); frames draw through it.
void GetWMgrPort(GrafPtr* wPort);
void GetCWMgrPort(CGrafPtr* wMgrCPort);

// ---------------------------------------------------------------------------
// Creation and disposal. `behind` is (WindowPtr)-1 for in front of all,
// null for behind all; wStorage null lets the layer allocate the record.
// Titles are Pascal strings. A null result means memory was short
// (MemError() says why) or the template was missing (resNotFound).

WindowPtr NewWindow(void* wStorage, const Rect* boundsRect, ConstStr255Param title,
                    Boolean visible, int16_t procID, WindowPtr behind, Boolean goAwayFlag,
                    int32_t refCon);
WindowPtr NewCWindow(void* wStorage, const Rect* boundsRect, ConstStr255Param title,
                     Boolean visible, int16_t procID, WindowPtr behind, Boolean goAwayFlag,
                     int32_t refCon);
// From a 'WIND' resource: bounds, procID, visible, goAway, refCon, title.
WindowPtr GetNewWindow(int16_t windowID, void* wStorage, WindowPtr behind);
WindowPtr GetNewCWindow(int16_t windowID, void* wStorage, WindowPtr behind);
// Removes the window from the screen and frees its regions and title;
// also frees the record when the layer allocated it.
void DisposeWindow(WindowPtr window);
// Same, but never frees the record (the caller's storage).
void CloseWindow(WindowPtr window);

inline WindowPtr const kFirstWindowOfClass = reinterpret_cast<WindowPtr>(-1);

// ---------------------------------------------------------------------------
// The list.

// The frontmost visible window (floating windows included), or null.
WindowPtr FrontWindow();
// The frontmost visible window that is not floating, or null.
WindowPtr FrontNonFloatingWindow();
// The head of the list, visible or not (floating windows first).
WindowPtr GetWindowList();
WindowPtr GetNextWindow(WindowPtr window);
// Which window (or none) and which part of it lies under the global point.
int16_t FindWindow(Point thePoint, WindowPtr* theWindow);

// Brings the window to the front of its layer and activates it (the
// previous front window is deactivated).
void SelectWindow(WindowPtr window);
// Brings to the front of its layer without changing which is active.
void BringToFront(WindowPtr window);
// Moves the window behind `behindWindow` (null: behind all of its layer).
void SendBehind(WindowPtr window, WindowPtr behindWindow);
void ShowWindow(WindowPtr window);
void HideWindow(WindowPtr window);
void ShowHide(WindowPtr window, Boolean showFlag);
void HiliteWindow(WindowPtr window, Boolean fHilite);
Boolean IsWindowVisible(WindowPtr window);
Boolean IsWindowHilited(WindowPtr window);
Boolean IsFloatingWindow(WindowPtr window);
// Whether the window is in the list (a check against stale pointers).
Boolean IsValidWindowPtr(WindowPtr window);

// ---------------------------------------------------------------------------
// Place and size. Points and rectangles are global unless said otherwise.

// Moves the content's top-left to (h, v); brings it to the front (and
// selects it) when `front` is true.
void MoveWindow(WindowPtr window, int16_t hGlobal, int16_t vGlobal, Boolean front);
// Resizes the content; the newly exposed content is added to the update
// region when fUpdate is true.
void SizeWindow(WindowPtr window, int16_t w, int16_t h, Boolean fUpdate);
// Follows the mouse while the button is down from startPt, drawing a gray
// outline; moves the window so that the mouse stays within limitRect.
// Selects the window first unless Command is held (classic behaviour).
void DragWindow(WindowPtr window, Point startPt, const Rect* boundsRect);
// Follows the mouse with a gray outline; returns 0 when nothing changed,
// else (height << 16) | width, kept within sizeRect (min top/left, max
// bottom/right).
int32_t GrowWindow(WindowPtr window, Point startPt, const Rect* sizeRect);
// Drags a gray outline of the region while the button is down; returns
// (dv << 16) | (uint16)dh, or 0x80008000 when the mouse ended outside
// slopRect. actionProc runs on every step when given.
int32_t DragGrayRgn(RgnHandle theRgn, Point startPt, const Rect* limitRect, const Rect* slopRect,
                    int16_t axis, void (*actionProc)());
enum : int16_t { noConstraint = 0, hAxisOnly = 1, vAxisOnly = 2 };
// Zooms between the user and standard states; partCode is inZoomIn
// (to the user state) or inZoomOut (to the standard state).
void ZoomWindow(WindowPtr window, int16_t partCode, Boolean front);
// Whether the mouse was released inside the close box / zoom box, which
// hilites while the mouse is over it.
Boolean TrackGoAway(WindowPtr window, Point thePt);
Boolean TrackBox(WindowPtr window, Point thePt, int16_t partCode);
// Draws the grow box (and the scroll bar lines) in the content's corner.
void DrawGrowIcon(WindowPtr window);

// The window's rectangle of a given region code, global.
OSStatus GetWindowBounds(WindowPtr window, WindowRegionCode regionCode, Rect* globalBounds);
// The window's region of a given code, global; errWindowRegionCodeInvalid
// for a code the definition does not know.
OSStatus GetWindowRegion(WindowPtr window, WindowRegionCode inRegionCode, RgnHandle ioWinRgn);
// The definition's feature bits.
OSStatus GetWindowFeatures(WindowPtr window, uint32_t* outFeatures);

// ---------------------------------------------------------------------------
// Title, reference value, content colour, picture.

void SetWTitle(WindowPtr window, ConstStr255Param title);
void GetWTitle(WindowPtr window, Str255 title);
void SetWRefCon(WindowPtr window, intptr_t data);
intptr_t GetWRefCon(WindowPtr window);
void SetWindowKind(WindowPtr window, int16_t kind);
int16_t GetWindowKind(WindowPtr window);
void SetWindowPic(WindowPtr window, PicHandle pic);
PicHandle GetWindowPic(WindowPtr window);
// The colour the content is erased with on updates (white by default).
void SetWindowContentColor(WindowPtr window, const RGBColor* color);
void GetWindowContentColor(WindowPtr window, RGBColor* color);
// The zoom states of a zoomable window (content rectangles, global).
void SetWindowStandardState(WindowPtr window, const Rect* r);
void GetWindowStandardState(WindowPtr window, Rect* r);
void SetWindowUserState(WindowPtr window, const Rect* r);
void GetWindowUserState(WindowPtr window, Rect* r);

// Accessors.
CGrafPtr GetWindowPort(WindowPtr window);
WindowPtr GetWindowFromPort(CGrafPtr port);
Rect* GetWindowPortBounds(WindowPtr window, Rect* bounds);
RgnHandle GetWindowStructureRgn(WindowPtr window, RgnHandle r);
RgnHandle GetWindowContentRgn(WindowPtr window, RgnHandle r);
RgnHandle GetWindowUpdateRgn(WindowPtr window, RgnHandle r);
Boolean GetWindowGoAwayFlag(WindowPtr window);
Boolean GetWindowZoomFlag(WindowPtr window);
ControlHandle GetWindowControlList(WindowPtr window);
void SetWindowControlList(WindowPtr window, ControlHandle list);
void SetPortWindowPort(WindowPtr window);

// ---------------------------------------------------------------------------
// Updates. Rectangles and regions are local to the current port (which must
// be a window); the update region itself is global.

void InvalRect(const Rect* badRect);
void InvalRgn(RgnHandle badRgn);
void ValidRect(const Rect* goodRect);
void ValidRgn(RgnHandle goodRgn);
// Window-explicit forms.
OSStatus InvalWindowRect(WindowPtr window, const Rect* bounds);
OSStatus InvalWindowRgn(WindowPtr window, RgnHandle region);
OSStatus ValidWindowRect(WindowPtr window, const Rect* bounds);
OSStatus ValidWindowRgn(WindowPtr window, RgnHandle region);
// Between these, the visible region is limited to the part that needs
// drawing; EndUpdate empties the update region and restores it.
void BeginUpdate(WindowPtr window);
void EndUpdate(WindowPtr window);

// The message of an update or activate event is its window. These two
// convert; the second checks the window still exists, so a message of a
// window that has been disposed of gives null.
uintptr_t WindowEventMessage(WindowPtr window);
WindowPtr WindowFromEventMessage(uintptr_t message);
// The window of an update or activate event, or null (other kinds too).
WindowPtr GetEventWindow(const EventRecord* event);

// Called by the event service when its queue is empty: fills *event with
// the next activate or deactivate event, else the next update event of the
// frontmost window with a non-empty update region, and returns true; false
// when there is nothing to report. An update event keeps coming until the
// update region is emptied (BeginUpdate/EndUpdate or validation).
Boolean CheckUpdate(EventRecord* event);

// Redraws the frames of windows whose structure intersects the region and
// adds the covered content to their update regions; erases the desktop
// part. Used after something drew over the screen.
void PaintBehind(WindowPtr startWindow, RgnHandle clobberedRgn);
void PaintOne(WindowPtr window, RgnHandle clobberedRgn);
void CalcVis(WindowPtr window);
void CalcVisBehind(WindowPtr startWindow, RgnHandle clobberedRgn);
// Redraws every window and the desktop (after a screen change).
void RedrawAll();

// ---------------------------------------------------------------------------
// Desktop and menu bar.

// The desktop: every screen's area less the menu bar (while it shows).
RgnHandle GetGrayRgn();
// 20 while the bar shows, 0 while hidden.
int16_t GetMBarHeight();
// Hiding gives the bar's area to the desktop and to the windows behind it;
// showing takes it back and redraws the bar.
void HideMenuBar();
void ShowMenuBar();
Boolean IsMenuBarVisible();
// Redraws the bar's area: the menu service's DrawMenuBar when it is built
// in, else a white bar with its bottom line.
void DrawMenuBarArea();
// The colour the desktop is painted with.
void SetDesktopColor(const RGBColor* color);
