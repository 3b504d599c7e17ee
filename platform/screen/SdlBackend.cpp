// The SDL2 back end: the main screen in a window (or full screen, scaled
// to the display) presented with vsync, and the keyboard and mouse fed
// into the event service. Pixels stay big-endian xRGB until a frame is
// converted for the texture here.
#include <SDL2/SDL.h>

#include <vector>

#include "platform/events/EventSource.h"
#include "platform/screen/ScreenBackend.h"
#include "platform/screen/SdlKeyMap.h"
#include "platform/time/Clock.h"

namespace {

class SdlBackend : public ScreenBackend, public EventSource {
 public:
  static std::unique_ptr<SdlBackend> Create(const ScreenOptions& options, int width, int height) {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (!options.videoDriver.empty())
      SDL_SetHint(SDL_HINT_VIDEODRIVER, options.videoDriver.c_str());
    if (SDL_WasInit(SDL_INIT_VIDEO) && !options.videoDriver.empty()) {
      const char* running = SDL_GetCurrentVideoDriver();
      if (!running || options.videoDriver != running) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return nullptr;
    std::unique_ptr<SdlBackend> b(new SdlBackend(width, height, options.readBack));
    Uint32 flags = SDL_WINDOW_SHOWN;
    if (options.fullScreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    b->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                  SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!b->window_) return nullptr;
    const Uint32 vsync = options.vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
    b->renderer_ = SDL_CreateRenderer(b->window_, -1, SDL_RENDERER_ACCELERATED | vsync);
    if (!b->renderer_) b->renderer_ = SDL_CreateRenderer(b->window_, -1, SDL_RENDERER_SOFTWARE);
    if (!b->renderer_) return nullptr;
    // Full screen shows the whole screen scaled to the display; mouse
    // positions come back in screen pixels.
    SDL_RenderSetLogicalSize(b->renderer_, width, height);
    b->texture_ = SDL_CreateTexture(b->renderer_, SDL_PIXELFORMAT_ARGB8888,
                                    SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!b->texture_) return nullptr;
    AddEventSource(b.get());
    b->registered_ = true;
    return b;
  }

  ~SdlBackend() override {
    if (registered_) RemoveEventSource(this);
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    // SDL's video stays up for the process (until another driver is asked
    // for): quitting it unloads the display libraries it opened, stranding
    // what they keep, and starting it again is slow.
  }

  ScreenBackendKind Kind() const override { return ScreenBackendKind::kSdl; }

  UInt64 Present(const ShownFrame& frame) override {
    if (frame.width != width_ || frame.height != height_) return MicrosecondsNow();
    for (int v = 0; v < height_; ++v) {
      const uint8_t* p = frame.pixels + static_cast<size_t>(v) * frame.rowBytes;
      Uint32* out = staging_.data() + static_cast<size_t>(v) * width_;
      for (int h = 0; h < width_; ++h, p += 4)
        out[h] = 0xFF000000u | (Uint32{p[1]} << 16) | (Uint32{p[2]} << 8) | p[3];
    }
    SDL_UpdateTexture(texture_, nullptr, staging_.data(), width_ * 4);
    Draw();
    if (readBack_) {
      readBackImage_.width = width_;
      readBackImage_.height = height_;
      readBackImage_.pixels.resize(staging_.size());
      SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888,
                           readBackImage_.pixels.data(), width_ * 4);
      for (uint32_t& px : readBackImage_.pixels) px &= 0x00FFFFFF;
    }
    SDL_RenderPresent(renderer_);
    return MicrosecondsNow();
  }

  ScreenImage ReadBack() const override {
    if (readBack_) return readBackImage_;
    // Without read-back, what was handed to the texture.
    ScreenImage img;
    img.width = width_;
    img.height = height_;
    img.pixels.assign(staging_.begin(), staging_.end());
    for (uint32_t& px : img.pixels) px &= 0x00FFFFFF;
    return img;
  }

  bool CloseRequested() override {
    Poll();
    const bool c = closeRequested_;
    closeRequested_ = false;
    return c;
  }

  void Poll() override {
    SDL_Event e;
    while (SDL_PollEvent(&e)) Handle(e);
  }

 private:
  SdlBackend(int width, int height, bool readBack)
      : width_(width), height_(height), readBack_(readBack),
        staging_(static_cast<size_t>(width) * height, 0xFF000000u) {}

  void Draw() {
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
  }

  void Handle(const SDL_Event& e) {
    switch (e.type) {
      case SDL_QUIT: closeRequested_ = true; break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) closeRequested_ = true;
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED) {
          Draw();
          SDL_RenderPresent(renderer_);
        }
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: Key(e.key); break;
      case SDL_MOUSEMOTION: SetMouseLocation(At(e.motion.x, e.motion.y)); break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (e.button.button != SDL_BUTTON_LEFT) break;
        SetMouseLocation(At(e.button.x, e.button.y));
        SetButtonState(e.type == SDL_MOUSEBUTTONDOWN);
        PostEvent(e.type == SDL_MOUSEBUTTONDOWN ? mouseDown : mouseUp, 0);
        break;
      default: break;
    }
  }

  void Key(const SDL_KeyboardEvent& k) {
    SdlKeyInfo info;
    const int scancode = k.keysym.scancode;
    if (!LookupSdlKey(scancode, &info)) return;
    const bool down = k.type == SDL_KEYDOWN;
    if (info.keyCode == kVKCapsLock) {
      // Caps Lock stays down while it is locked, as the original key did.
      SetKeyState(kVKCapsLock, (k.keysym.mod & KMOD_CAPS) != 0);
      return;
    }
    SetKeyState(info.keyCode, down);
    if (info.modifier) return;
    const UInt8 c = SdlKeyCharacter(scancode, GetCurrentKeyModifiers());
    const UInt32 message = (UInt32{info.keyCode} << 8) | c;
    PostEvent(down ? (k.repeat ? autoKey : keyDown) : keyUp, message);
  }

  // Window coordinates are the main screen's, whose top-left is global (0, 0).
  static Point At(int x, int y) { return Point{static_cast<int16_t>(y), static_cast<int16_t>(x)}; }

  int width_, height_;
  bool readBack_;
  std::vector<Uint32> staging_;
  ScreenImage readBackImage_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  bool registered_ = false;
  bool closeRequested_ = false;
};

}  // namespace

std::unique_ptr<ScreenBackend> MakeSdlBackend(const ScreenOptions& options, int width, int height) {
  return SdlBackend::Create(options, width, height);
}
