// What a screen back end does: show a frame and say when it was shown.
// The screen layer owns the shown images and calls one back end.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/base/Types.h"
#include "platform/screen/Screen.h"

struct ShownFrame {
  const uint8_t* pixels;  // big-endian xRGB, as the devices keep them
  int32_t rowBytes;
  int width;
  int height;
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
};

std::unique_ptr<ScreenBackend> MakeHeadlessBackend();
// Null when SDL's video or its window and renderer do not start.
std::unique_ptr<ScreenBackend> MakeSdlBackend(const ScreenOptions& options, int width, int height);
