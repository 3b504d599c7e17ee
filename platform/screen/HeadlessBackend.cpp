// The headless back end: a presented frame is kept in memory, for tests
// to read, and is shown at once; full screen, one frame per screen.
#include <cstring>

#include "platform/screen/ScreenBackend.h"
#include "platform/time/Clock.h"

namespace {

// Copies each handed frame into a ScreenImage of its own, so a read-back does not depend on the
// caller's pixels after the call. Present fills one image; full-screen frames fill a list sized by
// BeginFullScreen, and the first of them also replaces the image ReadBack answers. The time
// returned is the clock's once the copying is done.
class HeadlessBackend : public ScreenBackend {
 public:
  ScreenBackendKind Kind() const override { return ScreenBackendKind::kHeadless; }

  UInt64 Present(const ShownFrame& frame) override {
    Keep(frame, &last_);
    return MicrosecondsNow();
  }

  ScreenImage ReadBack() const override { return last_; }

  OSErr BeginFullScreen(const std::vector<FullScreenPlace>& screens) override {
    fullScreen_.assign(screens.size(), ScreenImage{});
    return noErr;
  }

  void EndFullScreen() override { fullScreen_.clear(); }

  UInt64 PresentFullScreen(const std::vector<ShownFrame>& frames) override {
    // Frames beyond the screens given to BeginFullScreen are dropped.
    for (size_t k = 0; k < frames.size() && k < fullScreen_.size(); ++k) Keep(frames[k], &fullScreen_[k]);
    if (!frames.empty()) Keep(frames.front(), &last_);
    return MicrosecondsNow();
  }

  ScreenImage ReadBackFullScreen(int index) const override {
    if (index < 0 || static_cast<size_t>(index) >= fullScreen_.size()) return ScreenImage{};
    return fullScreen_[static_cast<size_t>(index)];
  }

 private:
  static void Keep(const ShownFrame& frame, ScreenImage* into) {
    into->width = frame.width;
    into->height = frame.height;
    into->pixels.resize(static_cast<size_t>(frame.width) * frame.height);
    for (int v = 0; v < frame.height; ++v) {
      // Source rows are rowBytes apart while kept rows are packed, so row padding is left out.
      const uint8_t* p = frame.pixels + static_cast<size_t>(v) * frame.rowBytes;
      // Byte 0 of each pixel is skipped: 00 12 34 56 becomes 0x123456.
      for (int h = 0; h < frame.width; ++h, p += 4)
        into->pixels[static_cast<size_t>(v) * frame.width + h] =
            (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
    }
  }

  ScreenImage last_;
  std::vector<ScreenImage> fullScreen_;
};

}  // namespace

std::unique_ptr<ScreenBackend> MakeHeadlessBackend() { return std::make_unique<HeadlessBackend>(); }
