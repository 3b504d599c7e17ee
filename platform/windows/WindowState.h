// The window layer's private state: the list head, what each window showed
// on screen at the last composition, the pending activate events and the
// desktop. Only platform/windows/ includes this.
#pragma once

#include <deque>
#include <map>
#include <unordered_map>

#include "platform/windows/Window.h"

namespace windows_internal {

// What the layer keeps beside a window record.
struct WindowExtra {
  bool ownsStorage = false;
  bool floating = false;
  bool frameDirty = true;  // the frame must be redrawn at the next composition
  RgnHandle shownRgn = nullptr;  // global: the part of the structure on screen
  RGBColor contentColor{0xFFFF, 0xFFFF, 0xFFFF};
  RgnHandle savedVisRgn = nullptr;  // between BeginUpdate and EndUpdate
  uintptr_t eventRef = 0;              // names the window in event messages
};

struct PendingActivate {
  WindowPeek window;
  bool active;
};

struct WindowManagerState {
  bool inited = false;
  WindowPeek list = nullptr;  // WindowList: floating windows first
  std::unordered_map<WindowPeek, WindowExtra> extras;
  WindowPeek activeWindow = nullptr;  // the window last activated
  std::deque<PendingActivate> activates;
  RgnHandle grayRgn = nullptr;    // the desktop region handed out by GetGrayRgn
  RgnHandle deskShown = nullptr;  // the desktop part painted at the last composition
  bool menuBarVisible = true;
  bool useDesktopColor = false;
  RGBColor desktopColor{0x8888, 0x8888, 0x8888};
  GrafPort wmgrPort{};
  bool wmgrPortOpen = false;
  std::map<int16_t, WindowDefProcPtr> definitions;
  std::unordered_map<uintptr_t, WindowPeek> byEventRef;
};

WindowManagerState& WM();
// The extra record of a window in the list, or null.
WindowExtra* ExtraOf(WindowPeek w);

constexpr int16_t kMenuBarHeight = 20;

// The rectangle of the menu bar on the main screen.
Rect MenuBarRect();
// The content's global top-left.
Point ContentOrigin(WindowPeek w);
// The content rectangle in global coordinates.
Rect GlobalContentRect(WindowPeek w);
// The window definition's answer to a message.
intptr_t CallDefinition(WindowPeek w, int16_t message, intptr_t param);
uint32_t DefinitionFeatures(WindowPeek w);
// Recomputes strucRgn and contRgn through the definition.
void CalcRegions(WindowPeek w);
// Brings the screen up to date with the list: recomputes every visible
// region, copies the pixels of `moved` (moved by dh, dv since the last
// composition), erases and invalidates newly exposed content, redraws
// frames that need it and paints the newly exposed desktop.
void Compose(WindowPeek moved = nullptr, int16_t dh = 0, int16_t dv = 0);
// Deactivates the previous and activates the new front document window
// when the front window changed.
void UpdateActive();
// Draws the frame of one window through the desktop port, clipped to clip
// (global).
void DrawFrame(WindowPeek w, RgnHandle clip, intptr_t part);
// The desktop port, reset to draw with normal settings clipped to `clip`
// (global; null means the whole desktop and menu bar).
GrafPtr DesktopPort(RgnHandle clip);
void PaintDesktop(RgnHandle rgn);
// Gray outlines for dragging and growing, drawn in XOR on the desktop port.
void XorOutline(RgnHandle rgn);
// Removes and disposes the window's entries; the record itself stays.
void ForgetWindow(WindowPeek w);
// Lets the event service ask for activate and update events.
void HookWindowEvents();

// RAII: a scratch region.
class TempRgn {
 public:
  TempRgn() : rgn_(NewRgn()) {}
  ~TempRgn() {
    if (rgn_) DisposeRgn(rgn_);
  }
  TempRgn(const TempRgn&) = delete;
  TempRgn& operator=(const TempRgn&) = delete;
  RgnHandle get() const { return rgn_; }
  operator RgnHandle() const { return rgn_; }

 private:
  RgnHandle rgn_;
};

}  // namespace windows_internal
