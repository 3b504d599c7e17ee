// The SDL2 back end: the main screen in a window (or full screen, scaled
// to the display) presented with vsync by the presenter thread, and the
// keyboard and mouse fed into the event service on the main thread.
// The desktop window may be made hidden and map only once start-up has
// presented its first frame, or when the program first waits for input.
// Pixels stay big-endian xRGB until the presenter converts a frame for
// its texture.
//
// While an experiment window is open each screen it covers has a window of
// its own, full screen on the screen's display; the desktop window hides
// meanwhile. Only the first of them waits for the vertical retrace: each
// waiting present would cost a frame, so with two displays every screen
// would show half as often.
//
// Key and button input is stamped with its arrival: a reader thread of
// its own records when each press and release came from the kernel's
// devices (where they can be read) or else from the X server's raw
// events, and each SDL event takes the stamp of its key's arrival. Without
// a reader, or for an event no arrival matches (a repeat, a move), the
// stamp is the microsecond counter as SDL queued the event (an event
// watch), not when it is polled: SDL's own stamp is whole milliseconds on
// a clock of its own, and a poll may come a frame later.
#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <string>
#include <vector>

#include "platform/events/EventSource.h"
#include "platform/events/EvdevReader.h"
#include "platform/events/InputArrivals.h"
#include "platform/events/XInputReader.h"
#include "platform/screen/ScreenBackend.h"
#include "platform/screen/SdlPresenter.h"
#include "platform/screen/SdlKeyMap.h"
#include "platform/time/Clock.h"

namespace {

// The display of each screen made by SdlDisplayRects, in device order.
std::vector<int>& DisplayOrder() {
  static std::vector<int> order;
  return order;
}

bool StartVideo(const ScreenOptions& options) {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (!options.videoDriver.empty()) SDL_SetHint(SDL_HINT_VIDEODRIVER, options.videoDriver.c_str());
  if (SDL_WasInit(SDL_INIT_VIDEO) && !options.videoDriver.empty()) {
    const char* running = SDL_GetCurrentVideoDriver();
    if (!running || options.videoDriver != running) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  return SDL_WasInit(SDL_INIT_VIDEO) || SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

// One screen shown full screen on its display.
struct FullScreenWindow {
  SDL_Window* window = nullptr;
  Uint32 id = 0;
  Rect global{};
};

class SdlBackend : public ScreenBackend, public EventSource {
 public:
  static std::unique_ptr<SdlBackend> Create(const ScreenOptions& options, int width, int height) {
    if (!StartVideo(options)) return nullptr;
    std::unique_ptr<SdlBackend> b(new SdlBackend(width, height, options.readBack));
    b->title_ = options.title;
    b->vsync_ = options.vsync;
    // A hidden window maps at Reveal: until then a person would see it
    // black while start-up makes the renderer and draws.
    b->hidden_ = options.hiddenUntilDrawn;
    Uint32 flags = b->hidden_ ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    if (options.fullScreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    b->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                  SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!b->window_) return nullptr;
    if (!b->presenter_.StartDesktop(PresenterWindow{b->window_, width, height, options.vsync})) return nullptr;
    b->StartArrivalReader();
    SDL_AddEventWatch(&SdlBackend::Watch, b.get());
    b->watching_ = true;
    AddEventSource(b.get());
    b->registered_ = true;
    return b;
  }

  ~SdlBackend() override {
    EndFullScreen();
    if (registered_) RemoveEventSource(this);
    // After this no watch call is running or to come.
    if (watching_) SDL_DelEventWatch(&SdlBackend::Watch, this);
    // The renderers go on their own thread before their window goes.
    presenter_.Stop();
    evdev_.reset();
    xinput_.reset();
    if (window_) SDL_DestroyWindow(window_);
    // SDL's video stays up for the process (until another driver is asked
    // for): quitting it unloads the display libraries it opened, stranding
    // what they keep, and starting it again is slow.
  }

  ScreenBackendKind Kind() const override { return ScreenBackendKind::kSdl; }

  // Shows the whole frame and waits until it has been shown.
  UInt64 Present(const ShownFrame& frame) override {
    if (frame.width != width_ || frame.height != height_) return MicrosecondsNow();
    ShownFrame whole = frame;
    whole.changed = Rect{0, 0, static_cast<SInt16>(height_), static_cast<SInt16>(width_)};
    presenter_.Stage(0, whole);
    return presenter_.WaitShown(presenter_.Request(0));
  }

  ScreenImage ReadBack() const override { return fullScreen_.empty() ? presenter_.ReadBack(0) : desktopSeen_; }

  OSErr BeginFullScreen(const std::vector<FullScreenPlace>& screens) override {
    EndFullScreen();
    const int displays = SDL_GetNumVideoDisplays();
    std::vector<PresenterWindow> windows;
    for (size_t k = 0; k < screens.size(); ++k) {
      const FullScreenPlace& place = screens[k];
      FullScreenWindow fw;
      fw.global = place.global;
      const int width = place.global.right - place.global.left;
      const int height = place.global.bottom - place.global.top;
      const int display = DisplayFor(place.deviceIndex, displays);
      // Past the window manager (a tooltip's kind of window): one that
      // knows no full-screen state would frame it and push it down.
      fw.window = SDL_CreateWindow(title_.c_str(), SDL_WINDOWPOS_CENTERED_DISPLAY(display),
                                   SDL_WINDOWPOS_CENTERED_DISPLAY(display), width, height,
                                   SDL_WINDOW_SHOWN | SDL_WINDOW_BORDERLESS | SDL_WINDOW_FULLSCREEN_DESKTOP |
                                       SDL_WINDOW_TOOLTIP);
      if (!fw.window) {
        DestroyFullScreenWindows();
        return -1;
      }
      fw.id = SDL_GetWindowID(fw.window);
      fullScreen_.push_back(fw);
      windows.push_back(PresenterWindow{fw.window, width, height, k == 0 && vsync_, true});
    }
    // What the desktop window showed, for ReadBack while it is hidden.
    desktopSeen_ = presenter_.ReadBack(0);
    if (!presenter_.StartFullScreen(windows)) {
      DestroyFullScreenWindows();
      return -1;
    }
    SDL_HideWindow(window_);
    // No window manager hands such a window the keyboard: it takes it.
    SDL_RaiseWindow(fullScreen_.front().window);
    SDL_SetWindowInputFocus(fullScreen_.front().window);
    return noErr;
  }

  void EndFullScreen() override {
    if (fullScreen_.empty()) return;
    presenter_.EndFullScreen();
    DestroyFullScreenWindows();
    SDL_ShowWindow(window_);
    hidden_ = false;
    SDL_RaiseWindow(window_);
    presenter_.Request(0);
  }

  UInt64 PresentFullScreen(const std::vector<ShownFrame>& frames) override {
    for (size_t k = 0; k < frames.size(); ++k) {
      ShownFrame whole = frames[k];
      whole.changed = Rect{0, 0, static_cast<SInt16>(whole.height), static_cast<SInt16>(whole.width)};
      presenter_.Stage(k, whole);
    }
    return presenter_.WaitShown(presenter_.Request(0));
  }

  // What was handed to the screen's texture: a full-screen window shows it
  // scaled to its display, so the renderer's pixels are not the screen's.
  ScreenImage ReadBackFullScreen(int index) const override {
    if (index < 0 || static_cast<size_t>(index) >= fullScreen_.size()) return ScreenImage{};
    return presenter_.ReadBack(static_cast<size_t>(index));
  }

  bool QueueFrames(const std::vector<ShownFrame>& frames, UInt64 flush) override {
    for (size_t k = 0; k < frames.size(); ++k) presenter_.Stage(k, frames[k]);
    presenter_.Request(flush);
    return true;
  }

  uint8_t* StagingRows(size_t index, int width, int height, const Rect& area) override {
    return presenter_.StagingRows(index, width, height, area);
  }

  void ReadStaged(size_t index, int width, int height, const Rect& area, uint8_t* to) override {
    presenter_.ReadStaged(index, width, height, area, to);
  }

  bool WaitFlushShown(UInt64 flush, UInt64 limitMicros) override {
    return presenter_.WaitFlushShown(flush, limitMicros);
  }

  std::vector<PresentedFrame> TakePresented() override { return presenter_.TakePresented(); }

  void Reveal() override {
    if (!hidden_ || std::this_thread::get_id() != mainThread_) return;
    hidden_ = false;
    // An unmapped window keeps nothing of what was presented to it: the
    // frame is shown again once it maps.
    SDL_ShowWindow(window_);
    presenter_.WaitShown(presenter_.Request(0));
  }

  // The program waits for input: everything drawn has just been presented
  // (every look at the events presents first), so a window still hidden
  // shows now; nothing the program waits for stays unseen.
  bool Wait(UInt64) override {
    Reveal();
    return false;
  }

  bool CloseRequested() override {
    Poll();
    const bool c = closeRequested_;
    closeRequested_ = false;
    return c;
  }

  void Poll() override {
    // An event taken now reached SDL's queue after the last look, so its
    // key arrived after that look less the way from the kernel to SDL.
    const UInt64 now = MicrosecondsNow();
    const UInt64 since = lastLook_ ? lastLook_ : (now > kArrivalsLookBack ? now - kArrivalsLookBack : 0);
    arrivedAfter_ = since > kArrivalLeadMicros ? since - kArrivalLeadMicros : 0;
    lastLook_ = now;
    SDL_Event e;
    while (SDL_PollEvent(&e)) Handle(e);
  }

 private:
  SdlBackend(int width, int height, bool readBack) : width_(width), height_(height), presenter_(readBack) {}

  // After the presenter let go of their renderers.
  void DestroyFullScreenWindows() {
    for (FullScreenWindow& fw : fullScreen_)
      if (fw.window) SDL_DestroyWindow(fw.window);
    fullScreen_.clear();
  }

  // The display of screen `deviceIndex`: the one it was made from, else
  // the display of the same number, else the first.
  static int DisplayFor(int deviceIndex, int displays) {
    const std::vector<int>& order = DisplayOrder();
    int display = deviceIndex;
    if (deviceIndex >= 0 && static_cast<size_t>(deviceIndex) < order.size()) display = order[static_cast<size_t>(deviceIndex)];
    return display >= 0 && display < displays ? display : 0;
  }

  FullScreenWindow* FullScreenOf(Uint32 windowID) {
    for (FullScreenWindow& fw : fullScreen_)
      if (fw.id == windowID) return &fw;
    return nullptr;
  }

  // A point of an SDL window in global coordinates: the desktop window
  // shows the main screen, whose top-left is global (0, 0).
  Point Global(Uint32 windowID, int x, int y) {
    if (const FullScreenWindow* fw = FullScreenOf(windowID)) return At(x + fw->global.left, y + fw->global.top);
    return At(x, y);
  }

  // How long before the last look a key may have arrived and still not
  // have reached SDL's queue by then: the display server's way.
  static constexpr UInt64 kArrivalLeadMicros = 5000;
  // At the first look, how old an arrival may be.
  static constexpr UInt64 kArrivalsLookBack = 1'000'000;
  // How long an event waits for its arrival to be recorded, and the step.
  static constexpr UInt64 kArrivalWaitMicros = 1000;
  static constexpr UInt64 kArrivalPollMicros = 100;

  // The kernel's devices where they can be read, else the X server's raw
  // events when SDL shows on one; else none, and SDL's queue stamps.
  void StartArrivalReader() {
    InputArrivals().Clear();
    evdev_ = EvdevReader::OpenDevices(&InputArrivals());
    if (evdev_) return;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && std::string(driver) == "x11") xinput_ = XInputReader::Open(nullptr, &InputArrivals());
  }

  // The arrival of the key or button of an event queued at `queued`, else
  // `queued`. The reader may record a change a moment after SDL queued
  // it: such a stamp stands for the queueing, and one not yet recorded is
  // waited for briefly, lest it be left to match a later press.
  UInt64 ArrivalOr(ArrivalKind kind, UInt16 code, UInt64 queued) {
    if (!code || (!evdev_ && !xinput_)) return queued;
    for (UInt64 waited = 0;; waited += kArrivalPollMicros) {
      if (const std::optional<UInt64> at = InputArrivals().Take(kind, code, arrivedAfter_, MicrosecondsNow()))
        return std::min(*at, queued);
      if (waited >= kArrivalWaitMicros) return queued;
      std::this_thread::sleep_for(std::chrono::microseconds(kArrivalPollMicros));
    }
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
        // The program is suspended while none of its windows has the focus.
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED || e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
          const UInt32 resume = e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ? static_cast<UInt32>(resumeFlag) : 0u;
          PostEventAt(osEvt, (static_cast<UInt32>(suspendResumeMessage) << 24) | resume, MicrosecondsNow());
        }
        // The presenter draws the windows in use again; nothing waits.
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED) presenter_.Request(0);
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        const UInt64 queued = QueuedMicros(e);
        // A repeat comes from no press: it keeps the time SDL made it.
        const UInt64 micros =
            e.key.repeat ? queued
                         : ArrivalOr(e.type == SDL_KEYDOWN ? ArrivalKind::kKeyDown : ArrivalKind::kKeyUp,
                                     InputCodeOfHidUsage(e.key.keysym.scancode), queued);
        Key(e, micros);
        break;
      }
      case SDL_MOUSEMOTION: SetMouseLocation(Global(e.motion.windowID, e.motion.x, e.motion.y), QueuedMicros(e)); break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        const UInt64 queued = QueuedMicros(e);
        if (e.button.button != SDL_BUTTON_LEFT) break;
        const UInt64 micros =
            ArrivalOr(e.type == SDL_MOUSEBUTTONDOWN ? ArrivalKind::kButtonDown : ArrivalKind::kButtonUp,
                      InputCodeOfSdlButton(e.button.button), queued);
        SetMouseLocation(Global(e.button.windowID, e.button.x, e.button.y), micros);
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
    // The modifiers as this event left them: a read that polls would take
    // the later events first (a quick Ctrl-Q's releases) and lose Command.
    const UInt8 c = SdlKeyCharacter(scancode, static_cast<EventModifiers>(CurrentEventModifiers() & ~btnState));
    const UInt32 message = (UInt32{info.keyCode} << 8) | c;
    PostEventAt(down ? (k.repeat ? autoKey : keyDown) : keyUp, message, micros);
  }

  static Point At(int x, int y) { return Point{static_cast<int16_t>(y), static_cast<int16_t>(x)}; }

  int width_, height_;
  SDL_Window* window_ = nullptr;
  ScreenImage desktopSeen_;
  bool registered_ = false;
  bool watching_ = false;
  bool closeRequested_ = false;
  std::string title_;
  bool vsync_ = true;
  bool hidden_ = false;  // made hidden and not yet revealed
  // SDL's windows are shown from the thread that made them.
  std::thread::id mainThread_ = std::this_thread::get_id();
  std::vector<FullScreenWindow> fullScreen_;
  std::mutex stampsMutex_;
  std::deque<Stamp> stamps_;  // in the order SDL queued them
  std::unique_ptr<EvdevReader> evdev_;
  std::unique_ptr<XInputReader> xinput_;
  UInt64 lastLook_ = 0;      // when Poll last took SDL's queue
  UInt64 arrivedAfter_ = 0;  // the earliest arrival this look's events may have
  // Stopped in the destructor, its renderers gone before the windows.
  SdlPresenter presenter_;
};

}  // namespace

std::unique_ptr<ScreenBackend> MakeSdlBackend(const ScreenOptions& options, int width, int height) {
  return SdlBackend::Create(options, width, height);
}

std::vector<Rect> SdlDisplayRects(const ScreenOptions& options) {
  std::vector<Rect> rects;
  DisplayOrder().clear();
  if (!StartVideo(options)) return rects;
  const int n = SDL_GetNumVideoDisplays();
  std::vector<SDL_Rect> bounds;
  for (int i = 0; i < n; ++i) {
    SDL_Rect b{};
    if (SDL_GetDisplayBounds(i, &b) != 0 || b.w <= 0 || b.h <= 0) b = SDL_Rect{0, 0, 0, 0};
    bounds.push_back(b);
  }
  // The main display is the one at SDL's origin, else the first.
  int main = -1;
  for (int i = 0; i < n && main < 0; ++i)
    if (bounds[static_cast<size_t>(i)].w > 0 && bounds[static_cast<size_t>(i)].x == 0 && bounds[static_cast<size_t>(i)].y == 0) main = i;
  for (int i = 0; i < n && main < 0; ++i)
    if (bounds[static_cast<size_t>(i)].w > 0) main = i;
  if (main < 0) return rects;
  const SDL_Rect m = bounds[static_cast<size_t>(main)];
  auto add = [&](int i) {
    const SDL_Rect& b = bounds[static_cast<size_t>(i)];
    if (b.w <= 0) return;
    const int top = b.y - m.y, left = b.x - m.x;
    rects.push_back(Rect{static_cast<int16_t>(top), static_cast<int16_t>(left), static_cast<int16_t>(top + b.h),
                         static_cast<int16_t>(left + b.w)});
    DisplayOrder().push_back(i);
  };
  add(main);
  for (int i = 0; i < n; ++i)
    if (i != main) add(i);
  return rects;
}
