// The screen: what the devices' pixels show. Drawing lands in each
// device's pixel map; flushing a region copies it into the shown image of
// that device (for a screen the SDL presenter shows, straight into the
// presenter's next frame), and presenting hands the main screen's shown
// image to the back end. Two back ends: SDL2 (a window, or full screen with vsync)
// when there is a display, and headless (everything in memory) when there
// is none. The drawing code is the same under both.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/Types.h"
#include "platform/graphics/pixels/GDevice.h"
#include "platform/graphics/port/Port.h"
#include "platform/graphics/shapes/Region.h"

enum class ScreenBackendKind { kNone, kHeadless, kSdl };
enum class ScreenBackendChoice { kAuto, kHeadless, kSdl };

struct ScreenOptions {
  bool fullScreen = false;
  bool vsync = true;
  std::string title = "Mentova";
  // SDL's video driver ("x11", "wayland", "offscreen", "dummy"); empty
  // lets SDL choose. Tests name a driver that needs no display.
  std::string videoDriver;
  // Keep a copy of every presented frame read back from the renderer,
  // for tests; it costs a read from the display memory per frame.
  bool readBack = false;
  // SDL: replace the screens by one device per display at the display's
  // place, the main display's top-left at global (0, 0). Call it before
  // the windows are set up, as the screens are rebuilt.
  bool screensFromDisplays = false;
  // SDL: the desktop window stays unmapped until RevealScreen or the
  // program's first wait for input, so a person's first sight of it is a
  // drawn frame, not a black window while start-up draws.
  bool hiddenUntilDrawn = false;
};

// Whether a display is there to show a window on (DISPLAY or
// WAYLAND_DISPLAY set).
bool DisplayAvailable();

// Starts the screen with a back end. kAuto takes SDL when a display is
// available and SDL starts, else headless; kSdl fails (-1) when SDL does
// not start. Starting again replaces the running back end.
OSErr StartScreen(ScreenBackendChoice choice, const ScreenOptions& options = {});
void StopScreen();
ScreenBackendKind CurrentScreenBackend();

// Copies the pixels of a region in global coordinates from the devices
// into their shown images; null flushes the whole main screen.
void FlushScreenRegion(RgnHandle globalRgn);
void FlushScreenRect(const Rect* globalRect);
// Flushes what a port drew on a screen within region (local coordinates
// of the port; null: the port rectangle). Ports drawing elsewhere, such as
// off-screen worlds, have nothing to flush.
void QDFlushPortBuffer(CGrafPtr port, RgnHandle region);

// Shows the main screen's shown image and answers the time it reached the
// display in microseconds (MicrosecondsNow): after the vertical retrace
// with SDL and vsync, at once when headless.
UInt64 PresentScreen();
// Shows what was drawn on the screens since the last look, and what was
// flushed and not yet shown: the drawn parts are copied into the shown
// images and the changed parts handed to the back end, which shows them
// at its next retrace; nothing waits. Headless, the frame is shown at the
// simulated display's next retrace. A look that finds nothing changed
// shows nothing, and frames are never shown more often than the display
// refreshes. The event service calls it wherever events are fetched.
void PresentDrawn();
// Maps a desktop window made hidden (hiddenUntilDrawn) after what was
// drawn has been presented the event service's way, and waits until it
// shows it; nothing once it is shown, and nothing headless. The back end
// does the same at the first wait for input.
void RevealScreen();
UInt64 LastPresentMicroseconds();
UInt64 PresentedFrameCount();
// Called with the time of every presented frame.
using FramePresentedProc = void (*)(UInt64 micros, void* refCon);
void SetFramePresentedProc(FramePresentedProc proc, void* refCon);

// Presentation times. A timed flush copies what a port drew (as
// QDFlushPortBuffer) and answers the flush's number; the frame carrying it
// is shown at the next vertical retrace and nothing waits for it. With
// SDL the changed part goes to the presenter thread, which presents it
// and stamps the frame as its swap returns; headless, a display
// refreshing `ScreenRefreshRate` times a second is simulated on the clock,
// its retraces at whole multiples of the period. 0 when the port draws on
// no screen.
UInt64 QDFlushPortBufferTimed(CGrafPtr port, RgnHandle region);
// When the frame carrying flush `flush` was shown (MicrosecondsNow); 0
// until it has been, and for flush 0.
UInt64 FlushPresentationMicros(UInt64 flush);
// When the frame carrying flush `flush` is shown, as FlushPresentationMicros
// will answer. With SDL it waits until the presenter has shown it, up to
// `limitMicros`; headless the simulated retrace it waits for is known, and
// answered at once (the clock has not reached it yet). 0 for flush 0 and
// for a frame not shown within the limit (a presenter held or gone).
UInt64 AwaitFlushPresentation(UInt64 flush, UInt64 limitMicros);
void SetScreenRefreshRate(UInt32 hz);  // headless; 60 unless set
UInt32 ScreenRefreshRate();

// Pixels as 0x00RRGGBB words, row after row.
struct ScreenImage {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
  uint32_t At(int h, int v) const { return pixels[static_cast<size_t>(v) * width + h]; }
};
// The main screen's pixels as drawn (its device's pixel map), any depth.
ScreenImage ReadScreenImage();
// What the back end holds after the last present: for SDL the pixels read
// back from its render target, headless the shown image presented.
ScreenImage ReadPresentedImage();

// Saves the main screen as drawn as an 8-bit RGB PNG; ioErr when it cannot
// be written. The file appears whole or not at all.
OSErr SaveScreenPNG(const char* path);
// Reads a PNG file into an image for comparisons.
OSErr LoadPNG(const char* path, ScreenImage* image);

// Whether the window was asked to close since the last call.
bool ScreenCloseRequested();

// Full-screen presentation, while an experiment window covers screens:
// each screen device that `globalArea` touches is shown full screen on
// its own display (SDL, with vertical sync), and presenting shows every
// one of them. Ending goes back to the desktop window. Headless, the
// covered screens are presented and kept for tests to read. Beginning
// again replaces the area.
OSErr BeginFullScreenPresentation(const Rect* globalArea);
void EndFullScreenPresentation();
bool FullScreenPresentationActive();
// The screens being shown full screen, in device-list order.
std::vector<GDHandle> FullScreenDevices();

// One screen's pixels as drawn (any depth), and a PNG of it written as
// SaveScreenPNG writes the main one.
ScreenImage ReadDeviceImage(GDHandle device);
OSErr SaveDevicePNG(GDHandle device, const char* path);
// What the back end showed of full-screen screen `index` (in the order of
// FullScreenDevices) at the last present; empty when none.
ScreenImage ReadPresentedScreen(int index);

namespace screen_test {
// While held, the SDL presenter takes no frame: what is flushed stays
// unshown until let go, so tests see that nothing waited for it. A
// present that waits for its frame must not be asked for meanwhile.
void HoldPresentedFrames(bool hold);
}  // namespace screen_test
