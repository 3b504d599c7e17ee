// The SDL2 back end: the main screen in a window (or full screen, scaled
// to the display) presented with vsync, and the keyboard and mouse fed
// into the event service. Pixels stay big-endian xRGB until a frame is
// converted for the texture here.
//
// Input is stamped on the microsecond counter as SDL queues it (an event
// watch), not when it is polled: SDL's own stamp is whole milliseconds on
// a clock of its own, and a poll may come a frame later.
#include <SDL2/SDL.h>

#include <deque>
#include <mutex>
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
    SDL_AddEventWatch(&SdlBackend::Watch, b.get());
    b->watching_ = true;
    AddEventSource(b.get());
    b->registered_ = true;
    return b;
  }

  ~SdlBackend() override {
    if (registered_) RemoveEventSource(this);
    // After this no watch call is running or to come.
    if (watching_) SDL_DelEventWatch(&SdlBackend::Watch, this);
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

  // What tells one queued input event from another.
  struct Stamp {
    Uint32 type;
    Uint32 sdlTicks;
    int detail;  // scan code and repeat, or button
    int x, y;
    UInt64 micros;
    bool Same(const Stamp& o) const {
      return type == o.type && sdlTicks == o.sdlTicks && detail == o.detail && x == o.x && y == o.y;
    }
  };
  // Enough for the input of many frames; older stamps belong to events
  // never polled.
  static constexpr size_t kMaxStamps = 512;

  static bool Describe(const SDL_Event& e, Stamp* s) {
    *s = Stamp{e.type, e.common.timestamp, 0, 0, 0, 0};
    switch (e.type) {
      case SDL_KEYDOWN:
      case SDL_KEYUP: s->detail = e.key.keysym.scancode * 2 + (e.key.repeat ? 1 : 0); return true;
      case SDL_MOUSEMOTION:
        s->x = e.motion.x;
        s->y = e.motion.y;
        return true;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        s->detail = e.button.button;
        s->x = e.button.x;
        s->y = e.button.y;
        return true;
      default: return false;
    }
  }

  // Called by SDL as it queues an event, on the thread that queues it.
  static int SDLCALL Watch(void* self, SDL_Event* e) {
    Stamp s;
    if (!Describe(*e, &s)) return 0;
    s.micros = MicrosecondsNow();
    auto* b = static_cast<SdlBackend*>(self);
    std::lock_guard lock(b->stampsMutex_);
    if (b->stamps_.size() >= kMaxStamps) b->stamps_.pop_front();
    b->stamps_.push_back(s);
    return 0;
  }

  // The time an event was queued; stamps before it were of events removed
  // unpolled. An event that passed no watch is stamped now.
  UInt64 QueuedMicros(const SDL_Event& e) {
    Stamp key;
    if (Describe(e, &key)) {
      std::lock_guard lock(stampsMutex_);
      for (auto it = stamps_.begin(); it != stamps_.end(); ++it) {
        if (!it->Same(key)) continue;
        const UInt64 micros = it->micros;
        stamps_.erase(stamps_.begin(), it + 1);
        return micros;
      }
    }
    return MicrosecondsNow();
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
      case SDL_KEYUP: Key(e, QueuedMicros(e)); break;
      case SDL_MOUSEMOTION: SetMouseLocation(At(e.motion.x, e.motion.y), QueuedMicros(e)); break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        const UInt64 micros = QueuedMicros(e);
        if (e.button.button != SDL_BUTTON_LEFT) break;
        SetMouseLocation(At(e.button.x, e.button.y), micros);
        SetButtonState(e.type == SDL_MOUSEBUTTONDOWN, micros);
        PostEventAt(e.type == SDL_MOUSEBUTTONDOWN ? mouseDown : mouseUp, 0, micros);
        break;
      }
      default: break;
    }
  }

  void Key(const SDL_Event& e, UInt64 micros) {
    const SDL_KeyboardEvent& k = e.key;
    SdlKeyInfo info;
    const int scancode = k.keysym.scancode;
    if (!LookupSdlKey(scancode, &info)) return;
    const bool down = k.type == SDL_KEYDOWN;
    if (info.keyCode == kVKCapsLock) {
      // Caps Lock stays down while it is locked, as the original key did.
      SetKeyState(kVKCapsLock, (k.keysym.mod & KMOD_CAPS) != 0, micros);
      return;
    }
    // A repeat leaves the key down: no transition, its time stays the press's.
    SetKeyState(info.keyCode, down, micros);
    if (info.modifier) return;
    const UInt8 c = SdlKeyCharacter(scancode, GetCurrentKeyModifiers());
    const UInt32 message = (UInt32{info.keyCode} << 8) | c;
    PostEventAt(down ? (k.repeat ? autoKey : keyDown) : keyUp, message, micros);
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
  bool watching_ = false;
  bool closeRequested_ = false;
  std::mutex stampsMutex_;
  std::deque<Stamp> stamps_;  // in the order SDL queued them
};

}  // namespace

std::unique_ptr<ScreenBackend> MakeSdlBackend(const ScreenOptions& options, int width, int height) {
  return SdlBackend::Create(options, width, height);
}
