// The shown images of the devices, flushing into them, presenting the
// main one through the back end, and choosing the back end.
//
// A back end with a presenter of its own keeps whole frames of the screens
// it presents: a flush of such a screen copies its rows straight into the
// frame the presenter shows next, not into the shown image, which then
// lags there (`lagging`) until it is needed whole (another set of windows,
// a present of whole frames, another back end) and is read back. One copy
// per flush, so a full-screen stimulus costs the run loop its drawing and
// one copy.
#include "platform/screen/Screen.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/events/EventsDetail.h"
#include "platform/graphics/pixels/DrawnArea.h"
#include "platform/graphics/pixels/GDevice.h"
#include "platform/graphics/pixels/PixelAccess.h"
#include "platform/graphics/shapes/Geometry.h"
#include "platform/screen/ScreenBackend.h"
#include "platform/time/Clock.h"

namespace {

// What one device shows: its pixels as of the last flush, as xRGB.
struct Shown {
  GDHandle device = nullptr;
  const void* base = nullptr;  // the device's pixels, to notice a rebuilt device
  Rect rect{};
  int16_t depth = 0;
  int width = 0;
  int height = 0;
  std::vector<uint8_t> xrgb;  // rows of width * 4 bytes
  Rect changed{};             // since it was last handed to the back end, in its own coordinates
  Rect staged{};              // written into the back end's frame, not yet handed over
  Rect lagging{};             // newer in the back end's frame than in `xrgb`
  ShownFrame Frame() const { return ShownFrame{xrgb.data(), width * 4, width, height, changed}; }
};

struct ScreenState {
  std::unique_ptr<ScreenBackend> backend;
  std::vector<Shown> shown;
  bool fullScreen = false;
  std::vector<GDHandle> fullScreenDevices;
  UInt64 lastPresent = 0;
  UInt64 frames = 0;
  FramePresentedProc frameProc = nullptr;
  void* frameRefCon = nullptr;
  // Timed flushes: numbered from 1; each shown frame covers every flush
  // up to its `upTo`, the most recent frames kept.
  struct FrameShown {
    UInt64 upTo;
    UInt64 micros;
  };
  UInt64 flushSerial = 0;
  std::deque<FrameShown> shownFrames;
  // Headless: the frame waiting for its retrace.
  bool framePending = false;
  UInt64 pendingUpTo = 0;
  UInt64 pendingAt = 0;
  UInt32 refreshRate = 60;
};

constexpr size_t kShownFramesKept = 256;

ScreenState& S() {
  static ScreenState state;
  return state;
}

void Widen(Rect* into, const Rect& r) {
  if (EmptyRect(into)) *into = r;
  else UnionRect(into, &r, into);
}

// Copies of at least this many bytes bypass the cache: the rows are read
// next by another thread, or not before the next frame, and a whole
// screen would only push out what the run loop uses.
constexpr size_t kStreamedBytes = 512 * 1024;

// `bytes` from `from` to `to` with stores that bypass the cache where the
// processor has them; the caller fences once after its rows.
void StreamBytes(uint8_t* to, const uint8_t* from, size_t bytes) {
#if defined(__SSE2__)
  const size_t head = std::min(bytes, (16 - reinterpret_cast<uintptr_t>(to) % 16) % 16);
  std::memcpy(to, from, head);
  to += head;
  from += head;
  bytes -= head;
  for (; bytes >= 64; bytes -= 64, to += 64, from += 64) {
    const auto* in = reinterpret_cast<const __m128i*>(from);
    auto* out = reinterpret_cast<__m128i*>(to);
    const __m128i a = _mm_loadu_si128(in), b = _mm_loadu_si128(in + 1), c = _mm_loadu_si128(in + 2),
                  d = _mm_loadu_si128(in + 3);
    _mm_stream_si128(out, a);
    _mm_stream_si128(out + 1, b);
    _mm_stream_si128(out + 2, c);
    _mm_stream_si128(out + 3, d);
  }
#endif
  std::memcpy(to, from, bytes);
}

void StreamFence() {
#if defined(__SSE2__)
  _mm_sfence();
#endif
}

// The device's pixels within `r` (global, inside the device) as xRGB into
// `rows`, a whole frame of the device's size.
void CopyRows(const Shown& sh, const PixelTarget& t, const Rect& r, uint8_t* rows) {
  const size_t rowBytes = static_cast<size_t>(r.right - r.left) * 4;
  if (t.depth == 32 && rowBytes * static_cast<size_t>(r.bottom - r.top) >= kStreamedBytes) {
    for (int32_t v = r.top; v < r.bottom; ++v)
      StreamBytes(rows + (static_cast<size_t>(v - sh.rect.top) * sh.width + static_cast<size_t>(r.left - sh.rect.left)) * 4,
                  t.base + static_cast<size_t>(v - t.bounds.top) * t.rowBytes + static_cast<size_t>(r.left - t.bounds.left) * 4,
                  rowBytes);
    StreamFence();
    return;
  }
  for (int32_t v = r.top; v < r.bottom; ++v) {
    uint8_t* out = rows + (static_cast<size_t>(v - sh.rect.top) * sh.width +
                           static_cast<size_t>(r.left - sh.rect.left)) * 4;
    if (t.depth == 32) {
      const uint8_t* in = t.base + static_cast<size_t>(v - t.bounds.top) * t.rowBytes +
                          static_cast<size_t>(r.left - t.bounds.left) * 4;
      std::memcpy(out, in, static_cast<size_t>(r.right - r.left) * 4);
      continue;
    }
    for (int32_t h = r.left; h < r.right; ++h, out += 4) {
      const RGBColor c = PixelValueToRGB(t, GetPixelValue(t, h, v));
      out[0] = 0;
      out[1] = static_cast<uint8_t>(c.red >> 8);
      out[2] = static_cast<uint8_t>(c.green >> 8);
      out[3] = static_cast<uint8_t>(c.blue >> 8);
    }
  }
}

// The device's place among the frames handed to the back end (as
// QueueFrames numbers them), or -1 when it is not presented.
int PresentedIndex(const Shown& sh) {
  const ScreenState& s = S();
  if (!s.fullScreen) return sh.device == GetMainDevice() ? 0 : -1;
  for (size_t k = 0; k < s.fullScreenDevices.size(); ++k)
    if (s.fullScreenDevices[k] == sh.device) return static_cast<int>(k);
  return -1;
}

// The back end's frame of a presented device to write `local` into, or
// null when it keeps none (headless, or of another size). What waits in
// the shown image goes over first, so the newer rows land on top of it.
uint8_t* StagingRowsOf(Shown& sh, const Rect& local) {
  ScreenState& s = S();
  if (!s.backend) return nullptr;
  const int index = PresentedIndex(sh);
  if (index < 0) return nullptr;
  const auto k = static_cast<size_t>(index);
  if (!EmptyRect(&sh.changed)) {
    uint8_t* rows = s.backend->StagingRows(k, sh.width, sh.height, sh.changed);
    if (!rows) return nullptr;
    const size_t stride = static_cast<size_t>(sh.width) * 4;
    const size_t bytes = static_cast<size_t>(sh.changed.right - sh.changed.left) * 4;
    for (int v = sh.changed.top; v < sh.changed.bottom; ++v) {
      const size_t at = static_cast<size_t>(v) * stride + static_cast<size_t>(sh.changed.left) * 4;
      std::memcpy(rows + at, sh.xrgb.data() + at, bytes);
    }
    Widen(&sh.staged, sh.changed);
    sh.changed = Rect{};
  }
  return s.backend->StagingRows(k, sh.width, sh.height, local);
}

// What a flush copies: the device's pixels within `global` into the back
// end's frame of it where it keeps one, else into the shown image.
void CopyToShown(Shown& sh, const PixelTarget& t, const Rect& global) {
  Rect r;
  if (!SectRect(&global, &sh.rect, &r)) return;
  Rect local = r;
  OffsetRect(&local, static_cast<SInt16>(-sh.rect.left), static_cast<SInt16>(-sh.rect.top));
  if (uint8_t* rows = StagingRowsOf(sh, local)) {
    CopyRows(sh, t, r, rows);
    Widen(&sh.staged, local);
    Widen(&sh.lagging, local);
    return;
  }
  Widen(&sh.changed, local);
  CopyRows(sh, t, r, sh.xrgb.data());
}

// The shown image made whole again from the back end's frame, before the
// set of frames the back end keeps changes or the image is handed whole.
void TakeBackLagging(Shown& sh) {
  if (EmptyRect(&sh.lagging)) return;
  const int index = PresentedIndex(sh);
  if (S().backend && index >= 0)
    S().backend->ReadStaged(static_cast<size_t>(index), sh.width, sh.height, sh.lagging, sh.xrgb.data());
  sh.lagging = Rect{};
}

void TakeBackAllLagging() {
  for (Shown& sh : S().shown) TakeBackLagging(sh);
}

// The shown image of a device, made (as a copy of the device) when the
// device is new or was rebuilt.
Shown& ShownOf(GDHandle gd) {
  ScreenState& s = S();
  const PixelTarget t = ResolvePixMap((**gd).gdPMap);
  Shown* sh = nullptr;
  for (Shown& x : s.shown)
    if (x.device == gd) sh = &x;
  if (sh && sh->base == t.base && EqualRect(&sh->rect, &t.bounds) && sh->depth == t.depth)
    return *sh;
  if (!sh) sh = &s.shown.emplace_back();
  sh->device = gd;
  sh->base = t.base;
  sh->rect = t.bounds;
  sh->depth = t.depth;
  sh->width = t.bounds.right - t.bounds.left;
  sh->height = t.bounds.bottom - t.bounds.top;
  sh->xrgb.assign(static_cast<size_t>(sh->width) * sh->height * 4, 0);
  sh->changed = Rect{0, 0, static_cast<SInt16>(sh->height), static_cast<SInt16>(sh->width)};
  sh->staged = Rect{};
  sh->lagging = Rect{};
  if (t.base) CopyRows(*sh, t, t.bounds, sh->xrgb.data());
  return *sh;
}

void ForgetStaleDevices() {
  std::erase_if(S().shown, [](const Shown& sh) {
    for (GDHandle gd = GetDeviceList(); gd; gd = GetNextDevice(gd))
      if (gd == sh.device) return false;
    return true;
  });
}

ScreenBackend& Backend() {
  ScreenState& s = S();
  if (!s.backend) s.backend = MakeHeadlessBackend();
  return *s.backend;
}

bool Headless() { return Backend().Kind() == ScreenBackendKind::kHeadless; }

void RecordShown(UInt64 upTo, UInt64 micros) {
  std::deque<ScreenState::FrameShown>& frames = S().shownFrames;
  frames.push_back({upTo, micros});
  while (frames.size() > kShownFramesKept) frames.pop_front();
}

// A frame counts as presented on this thread: the presenter's frames are
// taken here, so the frame procedure never runs on the presenter thread.
void CountPresented(UInt64 micros) {
  ScreenState& s = S();
  s.lastPresent = micros;
  ++s.frames;
  if (s.frameProc) s.frameProc(micros, s.frameRefCon);
}

// A new back end or another set of windows holds none of the shown
// images yet: the next handover gives every one whole. Their lagging rows
// were taken back before the windows changed, or copied anew from the
// devices for a new back end.
void MarkAllChanged() {
  for (Shown& sh : S().shown) {
    sh.changed = Rect{0, 0, static_cast<SInt16>(sh.height), static_cast<SInt16>(sh.width)};
    sh.staged = Rect{};
    sh.lagging = Rect{};
  }
}

// The frames a back end's presenter has shown since the last look.
void CollectPresented() {
  ScreenState& s = S();
  if (!s.backend) return;
  for (const PresentedFrame& f : s.backend->TakePresented()) {
    RecordShown(f.upTo, f.micros);
    CountPresented(f.micros);
  }
}

// The shown images being presented: the full-screen screens', else the
// main screen's.
std::vector<Shown*> PresentedShown();

// The simulated display's first retrace strictly after `t`.
UInt64 NextRetrace(UInt64 t) {
  const UInt64 hz = S().refreshRate;
  const UInt64 k = t * hz / 1000000 + 1;
  return (k * 1000000 + hz - 1) / hz;
}

UInt64 PresentShown(const UInt64* at);

// Headless: the pending frame is shown once the clock has passed its
// retrace, stamped with the retrace. Runs before anything changes the
// shown images, so the frame holds what was flushed before its retrace.
void AdvancePresentation() {
  ScreenState& s = S();
  if (!s.framePending) return;
  // A frame never waits longer than one refresh: one due later was timed
  // by a clock since set back (a test's new virtual clock) or another rate.
  const UInt64 next = NextRetrace(MicrosecondsNow());
  if (s.pendingAt > next) s.pendingAt = next;
  if (MicrosecondsNow() < s.pendingAt) return;
  s.framePending = false;
  PresentShown(&s.pendingAt);
  RecordShown(s.pendingUpTo, s.pendingAt);
}

// What a port drew, into the shown image of the screen it draws on; false
// when it draws on none.
bool FlushPort(CGrafPtr port, RgnHandle region);

}  // namespace

bool DisplayAvailable() {
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (w && *w);
}

OSErr StartScreen(ScreenBackendChoice choice, const ScreenOptions& options) {
  ScreenState& s = S();
  clock_detail::SetDelayStartProc(events_detail::PresentWhatWasDrawn);
  EndFullScreenPresentation();
  s.backend.reset();
  const bool sdl = choice == ScreenBackendChoice::kSdl || (choice == ScreenBackendChoice::kAuto && DisplayAvailable());
  if (sdl && options.screensFromDisplays) {
    std::vector<VirtualScreen> screens;
    for (const Rect& r : SdlDisplayRects(options)) screens.push_back(VirtualScreen{r, 32});
    if (!screens.empty()) {
      s.shown.clear();
      SetVirtualScreens(screens);
    }
  }
  GDHandle main = GetMainDevice();
  const Rect r = main ? (**main).gdRect : Rect{0, 0, 480, 640};
  const int width = r.right - r.left, height = r.bottom - r.top;
  if (choice == ScreenBackendChoice::kSdl ||
      (choice == ScreenBackendChoice::kAuto && DisplayAvailable()))
    s.backend = MakeSdlBackend(options, width, height);
  if (!s.backend) {
    if (choice == ScreenBackendChoice::kSdl) return -1;
    s.backend = MakeHeadlessBackend();
  }
  // The new back end is handed every screen whole, as the devices hold
  // them now: what waited to be shown goes with them.
  ForgetStaleDevices();
  for (Shown& sh : s.shown)
    if (const PixelTarget t = ResolvePixMap((**sh.device).gdPMap); t.base == sh.base) CopyRows(sh, t, sh.rect, sh.xrgb.data());
  TakeScreenDrawn();
  MarkAllChanged();
  return noErr;
}

void StopScreen() {
  ScreenState& s = S();
  EndFullScreenPresentation();
  s.backend.reset();
  s.shown.clear();
  s.framePending = false;
}

ScreenBackendKind CurrentScreenBackend() {
  return S().backend ? S().backend->Kind() : ScreenBackendKind::kNone;
}

void FlushScreenRegion(RgnHandle globalRgn) {
  AdvancePresentation();
  ForgetStaleDevices();
  GDHandle main = GetMainDevice();
  if (!main) return;
  if (!globalRgn) {
    Shown& sh = ShownOf(main);
    CopyToShown(sh, ResolvePixMap((**main).gdPMap), sh.rect);
    ForgetScreenDrawnWithin({sh.rect});
    return;
  }
  const std::vector<Rect> rects = GetRgnRects(globalRgn);
  for (GDHandle gd = GetDeviceList(); gd; gd = GetNextDevice(gd)) {
    if (!RectInRgn(&(**gd).gdRect, globalRgn)) continue;
    Shown& sh = ShownOf(gd);
    const PixelTarget t = ResolvePixMap((**gd).gdPMap);
    if (!t.base) continue;
    for (const Rect& rc : rects) CopyToShown(sh, t, rc);
  }
  ForgetScreenDrawnWithin(rects);
}

void FlushScreenRect(const Rect* globalRect) {
  if (!globalRect) {
    FlushScreenRegion(nullptr);
    return;
  }
  RgnHandle rgn = NewRgn();
  if (!rgn) return;
  RectRgn(rgn, globalRect);
  FlushScreenRegion(rgn);
  DisposeRgn(rgn);
}

void QDFlushPortBuffer(CGrafPtr port, RgnHandle region) { FlushPort(port, region); }

UInt64 QDFlushPortBufferTimed(CGrafPtr port, RgnHandle region) {
  ScreenState& s = S();
  AdvancePresentation();
  if (!FlushPort(port, region)) return 0;
  const UInt64 flush = ++s.flushSerial;
  if (!Headless()) {
    CollectPresented();
    std::vector<ShownFrame> frames;
    for (Shown* sh : PresentedShown()) {
      frames.push_back(sh->Frame());
      sh->changed = Rect{};
      sh->staged = Rect{};
    }
    if (Backend().QueueFrames(frames, flush)) return flush;
    PresentScreen();
    return flush;
  }
  if (!s.framePending) {
    s.framePending = true;
    s.pendingAt = NextRetrace(MicrosecondsNow());
  }
  s.pendingUpTo = flush;
  return flush;
}

UInt64 FlushPresentationMicros(UInt64 flush) {
  if (flush == 0) return 0;
  AdvancePresentation();
  CollectPresented();
  for (const ScreenState::FrameShown& f : S().shownFrames)
    if (f.upTo >= flush) return f.micros;
  return 0;
}

UInt64 AwaitFlushPresentation(UInt64 flush, UInt64 limitMicros) {
  if (flush == 0) return 0;
  if (const UInt64 shown = FlushPresentationMicros(flush)) return shown;
  ScreenState& s = S();
  if (Headless()) {
    // The simulated retrace is known ahead: nothing waits, so what else is
    // drawn before it joins the same frame.
    return s.framePending && s.pendingUpTo >= flush ? s.pendingAt : 0;
  }
  if (!Backend().WaitFlushShown(flush, limitMicros)) return 0;
  return FlushPresentationMicros(flush);
}

void SetScreenRefreshRate(UInt32 hz) { S().refreshRate = hz ? hz : 60; }
UInt32 ScreenRefreshRate() { return S().refreshRate; }

namespace {

bool FlushPort(CGrafPtr port, RgnHandle region) {
  if (!port) return false;
  const PixelTarget pt = ResolveBits(&port->portBits);
  if (!pt.base) return false;
  for (GDHandle gd = GetDeviceList(); gd; gd = GetNextDevice(gd)) {
    const PixelTarget dt = ResolvePixMap((**gd).gdPMap);
    if (!dt.base || dt.rowBytes <= 0) continue;
    const size_t size = static_cast<size_t>(dt.rowBytes) * (dt.bounds.bottom - dt.bounds.top);
    if (pt.base < dt.base || pt.base >= dt.base + size) continue;
    // Where the port's first pixel lies on the device, in global coordinates.
    const size_t offset = static_cast<size_t>(pt.base - dt.base);
    const int32_t row = static_cast<int32_t>(offset / static_cast<size_t>(dt.rowBytes));
    const int32_t col = static_cast<int32_t>((offset % static_cast<size_t>(dt.rowBytes)) * 8 /
                                             static_cast<size_t>(dt.depth));
    const int32_t dh = dt.bounds.left + col - pt.bounds.left;
    const int32_t dv = dt.bounds.top + row - pt.bounds.top;
    RgnHandle rgn = NewRgn();
    if (!rgn) return false;
    if (region) CopyRgn(region, rgn);
    else RectRgn(rgn, &port->portRect);
    OffsetRgn(rgn, static_cast<int16_t>(dh), static_cast<int16_t>(dv));
    FlushScreenRegion(rgn);
    DisposeRgn(rgn);
    return true;
  }
  return false;
}

}  // namespace

// Whether every full-screen device is still in the device list.
bool FullScreenDevicesLive() {
  for (GDHandle want : S().fullScreenDevices) {
    bool found = false;
    for (GDHandle gd = GetDeviceList(); gd && !found; gd = GetNextDevice(gd)) found = gd == want;
    if (!found) return false;
  }
  return true;
}

namespace {

std::vector<Shown*> PresentedShown() {
  ScreenState& s = S();
  ForgetStaleDevices();
  // Screens replaced under a full-screen presentation end it.
  if (s.fullScreen && !FullScreenDevicesLive()) EndFullScreenPresentation();
  std::vector<GDHandle> devices = s.fullScreenDevices;
  if (!s.fullScreen) {
    devices.clear();
    if (GDHandle main = GetMainDevice()) devices.push_back(main);
  }
  // Every shown image made first: making one may move the others.
  for (GDHandle gd : devices) ShownOf(gd);
  std::vector<Shown*> shown;
  for (GDHandle gd : devices) shown.push_back(&ShownOf(gd));
  return shown;
}

// Shows the shown images through the back end; `at`, when given, is the
// time the frame counts as shown instead of the back end's answer.
UInt64 PresentShown(const UInt64* at) {
  ScreenState& s = S();
  const std::vector<Shown*> shown = PresentedShown();
  if (shown.empty()) return MicrosecondsNow();
  std::vector<ShownFrame> frames;
  for (Shown* sh : shown) {
    // Handed whole: the rows only the back end's frame had come back first.
    TakeBackLagging(*sh);
    frames.push_back(sh->Frame());
    sh->changed = Rect{};
    sh->staged = Rect{};
  }
  UInt64 micros = s.fullScreen ? Backend().PresentFullScreen(frames) : Backend().Present(frames.front());
  if (at) micros = *at;
  // A presenter's frames, this one among them, are counted as they are taken.
  if (!Headless()) {
    CollectPresented();
    s.lastPresent = micros;
    return micros;
  }
  CountPresented(micros);
  return micros;
}

}  // namespace

UInt64 PresentScreen() {
  AdvancePresentation();
  return PresentShown(nullptr);
}

void PresentDrawn() {
  ScreenState& s = S();
  // With no back end there is nothing to show it on; one that starts is
  // handed every screen whole.
  if (!s.backend) {
    if (ScreenDrawnPending()) TakeScreenDrawn();
    return;
  }
  AdvancePresentation();
  if (ScreenDrawnPending()) {
    ForgetStaleDevices();
    const std::vector<Rect> drawn = TakeScreenDrawn();
    // Every shown image made first: making one may move the others.
    for (GDHandle gd = GetDeviceList(); gd; gd = GetNextDevice(gd)) ShownOf(gd);
    for (GDHandle gd = GetDeviceList(); gd; gd = GetNextDevice(gd)) {
      Shown& sh = ShownOf(gd);
      const PixelTarget t = ResolvePixMap((**gd).gdPMap);
      if (!t.base) continue;
      for (const Rect& r : drawn) CopyToShown(sh, t, r);
    }
  }
  // Most looks find nothing: they allocate nothing and take no lock.
  bool changed = false;
  for (const Shown& sh : s.shown) {
    if (EmptyRect(&sh.changed) && EmptyRect(&sh.staged)) continue;
    changed = s.fullScreen ? std::find(s.fullScreenDevices.begin(), s.fullScreenDevices.end(), sh.device) !=
                                 s.fullScreenDevices.end()
                           : sh.device == GetMainDevice();
    if (changed) break;
  }
  if (!changed) return;
  CollectPresented();
  const std::vector<Shown*> shown = PresentedShown();
  if (Headless()) {
    // Shown at the simulated display's next retrace, with whatever else
    // is drawn before it.
    if (!s.framePending) {
      s.framePending = true;
      s.pendingAt = NextRetrace(MicrosecondsNow());
    }
    return;
  }
  std::vector<ShownFrame> frames;
  for (Shown* sh : shown) {
    frames.push_back(sh->Frame());
    sh->changed = Rect{};
    sh->staged = Rect{};
  }
  if (!Backend().QueueFrames(frames, 0)) PresentShown(nullptr);
}

void RevealScreen() {
  if (!S().backend) return;
  // The event service's own present: a build that drops it (the desktop
  // suite's planted fault) reveals a window that was never drawn.
  events_detail::PresentWhatWasDrawn();
  S().backend->Reveal();
}

UInt64 LastPresentMicroseconds() {
  CollectPresented();
  return S().lastPresent;
}

UInt64 PresentedFrameCount() {
  CollectPresented();
  return S().frames;
}

void SetFramePresentedProc(FramePresentedProc proc, void* refCon) {
  S().frameProc = proc;
  S().frameRefCon = refCon;
}

ScreenImage ReadScreenImage() { return ReadDeviceImage(GetMainDevice()); }

ScreenImage ReadDeviceImage(GDHandle device) {
  ScreenImage img;
  if (!device) return img;
  const PixelTarget t = ResolvePixMap((**device).gdPMap);
  img.width = t.bounds.right - t.bounds.left;
  img.height = t.bounds.bottom - t.bounds.top;
  img.pixels.resize(static_cast<size_t>(img.width) * img.height);
  for (int v = 0; v < img.height; ++v)
    for (int h = 0; h < img.width; ++h) {
      const RGBColor c =
          PixelValueToRGB(t, GetPixelValue(t, t.bounds.left + h, t.bounds.top + v));
      img.pixels[static_cast<size_t>(v) * img.width + h] =
          (static_cast<uint32_t>(c.red >> 8) << 16) | (static_cast<uint32_t>(c.green >> 8) << 8) | (c.blue >> 8u);
    }
  return img;
}

ScreenImage ReadPresentedImage() { return Backend().ReadBack(); }

bool ScreenCloseRequested() { return S().backend && S().backend->CloseRequested(); }

OSErr BeginFullScreenPresentation(const Rect* globalArea) {
  if (!globalArea) return paramErr;
  EndFullScreenPresentation();
  ScreenState& s = S();
  std::vector<FullScreenPlace> places;
  std::vector<GDHandle> devices;
  int index = 0;
  for (GDHandle gd = GetDeviceList(); gd; gd = GetNextDevice(gd), ++index) {
    Rect common;
    if (!TestDeviceAttribute(gd, screenDevice) || !SectRect(&(**gd).gdRect, globalArea, &common)) continue;
    places.push_back(FullScreenPlace{index, (**gd).gdRect});
    devices.push_back(gd);
  }
  if (devices.empty()) return paramErr;
  TakeBackAllLagging();
  const OSErr err = Backend().BeginFullScreen(places);
  if (err != noErr) return err;
  MarkAllChanged();
  s.fullScreen = true;
  s.fullScreenDevices = std::move(devices);
  return noErr;
}

void EndFullScreenPresentation() {
  ScreenState& s = S();
  if (!s.fullScreen) return;
  TakeBackAllLagging();
  s.fullScreen = false;
  s.fullScreenDevices.clear();
  if (s.backend) s.backend->EndFullScreen();
  MarkAllChanged();
}

bool FullScreenPresentationActive() { return S().fullScreen; }

std::vector<GDHandle> FullScreenDevices() { return S().fullScreenDevices; }

ScreenImage ReadPresentedScreen(int index) { return S().backend ? S().backend->ReadBackFullScreen(index) : ScreenImage{}; }
