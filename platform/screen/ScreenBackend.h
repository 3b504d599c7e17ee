// What a screen back end does: show a frame and say when it was shown.
// The screen layer owns the shown images and calls one back end.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/base/Types.h"
#include "platform/screen/Screen.h"

struct ShownFrame {
  const uint8_t* pixels;  // big-endian xRGB, as the devices keep them
  int32_t rowBytes;
  int width;
  int height;
  // What changed since the frame was last handed over, in its own
  // coordinates; a queued frame hands over only this.
  Rect changed;
};

// A frame a presenter showed: the latest timed flush it carried and the
// microsecond it reached the display.
struct PresentedFrame {
  UInt64 upTo;
  UInt64 micros;
};

// A screen to be shown full screen: its place in the device list and its
// global rectangle.
struct FullScreenPlace {
  int deviceIndex;
  Rect global;
};

class ScreenBackend {
 public:
  virtual ~ScreenBackend() = default;
  virtual ScreenBackendKind Kind() const = 0;
  // Shows the frame; answers the microsecond it reached the display.
  virtual UInt64 Present(const ShownFrame& frame) = 0;
  // The pixels the back end holds from the last present.
  virtual ScreenImage ReadBack() const = 0;
  virtual bool CloseRequested() { return false; }
  // Maps a window made hidden, showing the frame last presented.
  virtual void Reveal() {}
  // Shows each screen full screen on a display of its own, until ended.
  virtual OSErr BeginFullScreen(const std::vector<FullScreenPlace>& screens) = 0;
  virtual void EndFullScreen() = 0;
  // One frame per screen given to BeginFullScreen, in that order.
  virtual UInt64 PresentFullScreen(const std::vector<ShownFrame>& frames) = 0;
  virtual ScreenImage ReadBackFullScreen(int index) const = 0;
  // Hands the changed parts of the frames (the main screen's, or one per
  // full-screen screen) to a presenter of the back end's own, which shows
  // them at the next retrace; nothing waits. `flush` is the latest timed
  // flush they carry. False when there is none: headless, the screen
  // simulates the display itself.
  virtual bool QueueFrames(const std::vector<ShownFrame>& frames, UInt64 flush) {
    (void)frames;
    (void)flush;
    return false;
  }
  // The rows of frame `index` (numbered as QueueFrames numbers them) that
  // the presenter shows next, for the screen to write `area` of a frame of
  // `width` x `height` into at once, rows of width * 4 bytes: whole but
  // for `area`, and handed over at the next QueueFrames as if `area` had
  // changed in the frame given there. The screen then keeps no copy of its
  // own. Null when the back end holds no such frame.
  virtual uint8_t* StagingRows(size_t index, int width, int height, const Rect& area) {
    (void)index;
    (void)width;
    (void)height;
    (void)area;
    return nullptr;
  }
  // Copies `area` of that frame into `to` (rows of width * 4 bytes).
  virtual void ReadStaged(size_t index, int width, int height, const Rect& area, uint8_t* to) {
    (void)index;
    (void)width;
    (void)height;
    (void)area;
    (void)to;
  }
  // Waits up to `limitMicros` until the presenter has shown a frame
  // carrying timed flush `flush`; false when it has not by then.
  virtual bool WaitFlushShown(UInt64 flush, UInt64 limitMicros) {
    (void)flush;
    (void)limitMicros;
    return false;
  }
  // The frames the presenter showed since the last call, oldest first;
  // every frame shown, queued or not, is among them.
  virtual std::vector<PresentedFrame> TakePresented() { return {}; }
};

std::unique_ptr<ScreenBackend> MakeHeadlessBackend();
// Null when SDL's video or its window and renderer do not start.
std::unique_ptr<ScreenBackend> MakeSdlBackend(const ScreenOptions& options, int width, int height);
// The displays SDL reports, as global rectangles with the main display's
// top-left at (0, 0), main first; empty when SDL's video does not start.
std::vector<Rect> SdlDisplayRects(const ScreenOptions& options);
