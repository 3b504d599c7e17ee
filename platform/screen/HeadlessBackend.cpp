// The headless back end: a presented frame is kept in memory, for tests
// to read, and is shown at once.
#include <cstring>

#include "platform/screen/ScreenBackend.h"
#include "platform/time/Clock.h"

namespace {

class HeadlessBackend : public ScreenBackend {
 public:
  ScreenBackendKind Kind() const override { return ScreenBackendKind::kHeadless; }

  UInt64 Present(const ShownFrame& frame) override {
    last_.width = frame.width;
    last_.height = frame.height;
    last_.pixels.resize(static_cast<size_t>(frame.width) * frame.height);
    for (int v = 0; v < frame.height; ++v) {
      const uint8_t* p = frame.pixels + static_cast<size_t>(v) * frame.rowBytes;
      for (int h = 0; h < frame.width; ++h, p += 4)
        last_.pixels[static_cast<size_t>(v) * frame.width + h] =
            (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
    }
    return MicrosecondsNow();
  }

  ScreenImage ReadBack() const override { return last_; }

 private:
  ScreenImage last_;
};

}  // namespace

std::unique_ptr<ScreenBackend> MakeHeadlessBackend() { return std::make_unique<HeadlessBackend>(); }
