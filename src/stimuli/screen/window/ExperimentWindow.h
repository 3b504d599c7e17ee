// The experiment window: the borderless window over the screens of a run,
// in which every screen stimulus and stimulus port is drawn. Owns the
// window record `ExperimentWindow`, the choice of screens (the world
// rectangle), the experiment coordinates (`origin`), the screen attributes
// of the script, the default colours, the font sets and the window's life
// cycle: set-up, opening, suspension, resumption, closing, shut-down.
//
// The screen attributes are read in ScreenAttributes.cpp, the font sets
// are in FontSets.cpp.
#pragma once

#include "foundations/lists/ListUtils.h"
#include "platform/base/Types.h"
#include "platform/graphics/pixels/Color.h"
#include "platform/graphics/pixels/GDevice.h"
#include "platform/graphics/shapes/Region.h"
#include "platform/windows/Window.h"
#include "script/model/ZYMxConfigStructure.h"
#include "stimuli/screen/window/OffscreenBuffers.h"

// `flags.stim_port_mode`.
enum : UInt8 { TRIAL_PORTS = 0, EVENT_PORTS = 1, NO_PORTS = 2 };

struct ExperimentWindowFlags {
  UInt8 stim_port_mode : 2;
  UInt8 save_screen : 1;
  UInt8 unsual_screen_present : 1;
};

struct ExperimentWindowStatus {
  UInt8 set_up : 1;
  UInt8 inited : 1;
  UInt8 suspended : 1;
  UInt8 saved : 1;
  UInt8 shrunk : 1;
};

struct ExperimentWindowType {
  WindowPtr window;
  Rect rect;         // the world rectangle, global; inset in screen debug mode
  Rect localCoords;  // the world rectangle in experiment coordinates
  Point origin;      // the global point that is experiment (0, 0)
  RGBColor defaultColor;
  RGBColor backColor;
  SInt16 defaultPort;       // index in StimPortList
  RgnHandle addedScreenRgn; // world parts outside the desktop, added while open
  SInt16 oldMBarHeight;
  OffscrBitMap savedBitMap;  // the window's image taken at suspension
  ExperimentWindowFlags flags;
  ExperimentWindowStatus status;
};

extern ExperimentWindowType ExperimentWindow;

// Bits per pixel of the screen, and screen debug mode (from the flags).
extern SInt16 Qor_colorDepth;
extern SInt16 screen_debug;
// 0 uses every screen; else the screen (from 1) that the window covers.
extern SInt16 forceOneMonitor;
extern GDHandle forced_device;
extern Rect screenWorldRect;
// Yields the world rectangle: the desktop's `GetWorldRect`, or
// `screenGetWorldRect` while one screen is forced.
extern Rect* (*getWorldRect)(Rect* rect);

// The monitor order read from the script; only one monitor is ever set up.
enum : SInt16 {
  MONITOR_ORDER_RANDOM = -1,
  MONITOR_ORDER_SEQUENTIAL = -2,
  MONITOR_ORDER_ROTATE = -3,
  MONITOR_ORDER_LIST = -4,
};
extern SInt16* monitorOrder;  // from Malloc
extern SInt16 monitorOrderType;
extern SInt16 totMonitors;

// The experiment entry read when the caller gives no attribute source.
extern EntryRef* experimentEntry;
// Names (background pictures, labels) and the stimulus ports of the run.
extern ZYMList Screen_StringList;

// Set once the run-time has closed the trials of a run; never cleared.
// While set, a resumption only brings the window forward.
extern Boolean g_bVBLTaskFailed;

// `attribRef` 0 reads the screen attributes from the current experiment,
// -1 reads none, anything else is the run-time's attribute source.
void SetupExpWindow(Ptr attribRef);
// `sync` is not consulted.
void InitExpWindow(SInt16 sync);
void SuspendExpWindow();
void ResumeExpWindow();
void CloseExpWindow();
void ShutDownExpWindow();
// Erases the window's world and marks every port absent.
void ClearExpWindow();
Rect* screenGetWorldRect(Rect* rect);
// Flushes the current port's drawing to the screen within its clip.
void RefreshPort();

// Font sets, by index.
enum : SInt16 { LAST_FONT = 0, SYSTEM_FONT = 1, INSTRUCTIONS_FONT = 2, DEFAULT_STIMULUS_FONT = 3 };
struct font_info {
  SInt16 font_num;
  SInt16 size;
  SInt16 face;
  SInt16 mode;
  RGBColor forecolor;
};
extern font_info font_sets[4];
void init_fonts();
// Applies the set to the current port; ascent plus descent, no leading.
SInt16 SetFont(SInt16 font_ref);

namespace screen_internal {
// The two reading steps of the set-up (ScreenAttributes.cpp).
void get_screen_attribs(Ptr attribRef);
void get_screen_params();
}  // namespace screen_internal

namespace screen_test {
// Back to the state at program start (no window, no lists, flag clear).
void ResetExperimentWindow();
}  // namespace screen_test
