// The presenter thread: its jobs (renderers made and destroyed) and its
// frames (handed-over frames taken, converted into the texture, presented
// and stamped).
#include "platform/screen/SdlPresenter.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/graphics/shapes/Geometry.h"
#include "platform/system/RunPriority.h"
#include "platform/time/Clock.h"

namespace {

// Frames shown but not yet taken by the screen are dropped oldest first
// beyond this; the screen takes them at every flush.
constexpr size_t kPresentedKept = 1024;

void Widen(Rect* into, const Rect& r) {
  if (EmptyRect(into)) *into = r;
  else UnionRect(into, &r, into);
}

// The presenters alive, for the tests' hold.
std::mutex g_livingMutex;
std::vector<SdlPresenter*> g_living;
bool g_held = false;

size_t RowOffset(const Rect& r, int width) {
  return (static_cast<size_t>(r.top) * static_cast<size_t>(width) + static_cast<size_t>(r.left)) * 4;
}

// `area` of a frame from `from` (rows of `fromStride` bytes) into `to`
// (rows of `toStride`).
void CopyArea(const uint8_t* from, size_t fromStride, uint8_t* to, size_t toStride, const Rect& area) {
  if (EmptyRect(&area)) return;
  const size_t bytes = static_cast<size_t>(area.right - area.left) * 4;
  const size_t left = static_cast<size_t>(area.left) * 4;
  for (int v = area.top; v < area.bottom; ++v)
    std::memcpy(to + static_cast<size_t>(v) * toStride + left, from + static_cast<size_t>(v) * fromStride + left, bytes);
}

// `from` less `cut`: up to four rectangles into `out`, answering how many.
int RectMinus(const Rect& from, const Rect& cut, Rect out[4]) {
  Rect common;
  if (EmptyRect(&from)) return 0;
  if (!SectRect(&from, &cut, &common)) {
    out[0] = from;
    return 1;
  }
  int n = 0;
  auto add = [&](SInt16 top, SInt16 left, SInt16 bottom, SInt16 right) {
    if (top < bottom && left < right) out[n++] = Rect{top, left, bottom, right};
  };
  add(from.top, from.left, common.top, from.right);
  add(common.bottom, from.left, from.bottom, from.right);
  add(common.top, from.left, common.bottom, common.left);
  add(common.top, common.right, common.bottom, from.right);
  return n;
}

}  // namespace

// Big-endian xRGB bytes (0, R, G, B) to ARGB words in the host's order
// (B, G, R, 255 here): each pixel's bytes reversed, alpha set. Four pixels
// a step with SSE2.
void ConvertXrgbToArgb(const uint8_t* from, uint32_t* to, size_t pixels) {
  size_t k = 0;
#if defined(__SSE2__)
  const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  for (; k + 4 <= pixels; k += 4) {
    __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + k * 4));
    // Swap the 16-bit halves of each word, then the bytes of each half.
    p = _mm_shufflehi_epi16(_mm_shufflelo_epi16(p, 0xB1), 0xB1);
    p = _mm_or_si128(_mm_srli_epi16(p, 8), _mm_slli_epi16(p, 8));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + k), _mm_or_si128(p, alpha));
  }
#endif
  for (; k < pixels; ++k) {
    const uint8_t* p = from + k * 4;
    to[k] = 0xFF000000u | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
  }
}

// Mesa's CPU rasterisers name themselves in GL_RENDERER; under Xvfb, or
// without a GPU driver, GL is one of them. For a 1920 x 1080 window
// llvmpipe takes 4 ms to take the texture and 11 ms to draw and swap,
// against 1.5 ms in all for SDL's software renderer.
bool IsCpuRasteriser(const char* glRenderer) {
  if (!glRenderer) return false;
  for (const char* cpu : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"})
    if (std::strstr(glRenderer, cpu)) return true;
  return false;
}

namespace {

// A GL renderer whose rasteriser is the CPU spends several times as long
// on a frame as SDL's own software renderer, and has no retrace to wait
// for either. A renderer the user named is kept.
bool RastersOnCpu(SDL_Renderer* renderer) {
  const char* chosen = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  if (chosen && *chosen) return false;
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0) return false;
  // The renderer's context is current on this thread once it is made.
  if (!SDL_GL_GetCurrentContext()) return false;
  using GetString = const unsigned char* (*)(unsigned int);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (!getString) return false;
  constexpr unsigned int kGlRenderer = 0x1F01;
  return IsCpuRasteriser(reinterpret_cast<const char*>(getString(kGlRenderer)));
}

}  // namespace

SdlPresenter::SdlPresenter(bool readBack) : readBack_(readBack) {
  {
    std::lock_guard living(g_livingMutex);
    held_ = g_held;
    g_living.push_back(this);
  }
  thread_ = SDL_CreateThread(
      [](void* self) {
        ServesRuns serving;
        static_cast<SdlPresenter*>(self)->Run();
        return 0;
      },
      "presenter", this);
  // Without a thread nothing would ever be shown; the back end then fails.
  if (!thread_) stopped_ = true;
}

SdlPresenter::~SdlPresenter() {
  Stop();
  std::lock_guard living(g_livingMutex);
  std::erase(g_living, this);
}

namespace screen_test {
void HoldPresentedFrames(bool hold) {
  std::lock_guard living(g_livingMutex);
  g_held = hold;
  for (SdlPresenter* p : g_living) {
    {
      std::lock_guard lock(p->mutex_);
      p->held_ = hold;
    }
    p->wake_.notify_one();
  }
}
}  // namespace screen_test

void SdlPresenter::Stop() {
  if (!thread_) return;
  OnPresenter([this] {
    std::lock_guard lock(mutex_);
    for (Target& t : fullScreen_) DestroyRenderer(&t);
    for (Target& t : desktop_) DestroyRenderer(&t);
    fullScreen_.clear();
    desktop_.clear();
    fullScreenOn_ = false;
  });
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  SDL_WaitThread(thread_, nullptr);
  thread_ = nullptr;
}

void SdlPresenter::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !jobs_.empty() || (frameWanted_ && !held_); });
    if (!jobs_.empty()) {
      std::function<void()> job = std::move(jobs_.front());
      jobs_.pop_front();
      lock.unlock();
      job();
      lock.lock();
      ++jobsDone_;
      done_.notify_all();
      continue;
    }
    if (stopping_) break;
    PresentFrame(lock);
  }
  stopped_ = true;
  done_.notify_all();
}

void SdlPresenter::OnPresenter(std::function<void()> job) {
  std::unique_lock lock(mutex_);
  if (stopped_ || stopping_) return;
  jobs_.push_back(std::move(job));
  const UInt64 mine = ++jobsPosted_;
  wake_.notify_one();
  done_.wait(lock, [&] { return jobsDone_ >= mine || stopped_; });
}

bool SdlPresenter::MakeRenderer(Target* t) {
  SDL_Window* w = t->place.window;
  const Uint32 vsync = t->place.vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
  // Once GL is known to raster on the CPU, later windows (each run's
  // full-screen ones) go straight to software.
  static std::atomic<bool> glOnCpu{false};
  if (!glOnCpu.load()) t->renderer = SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED | vsync);
  if (t->renderer && RastersOnCpu(t->renderer)) {
    glOnCpu.store(true);
    SDL_DestroyRenderer(t->renderer);
    t->renderer = nullptr;
  }
  if (!t->renderer) {
    // SDL's software renderer would otherwise draw its window through a GL
    // texture, which is the CPU rasteriser again: it puts its frames
    // straight into the X server's shared image instead. A setting of the
    // user's own still wins.
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    t->renderer = SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!t->renderer) return false;
  // The screen fills the window; mouse positions come back in screen
  // pixels. A full-screen window has its display's size, and on one of
  // another size the screen shows at a whole multiple, never resampled.
  SDL_RenderSetLogicalSize(t->renderer, t->place.width, t->place.height);
  if (t->place.fullScreen) SDL_RenderSetIntegerScale(t->renderer, SDL_TRUE);
  // In the window's own format (xRGB on X) the software renderer copies
  // the texture's rows as they are instead of converting each pixel; the
  // converted pixels fit either format.
  const Uint32 windowFormat = SDL_GetWindowPixelFormat(w);
  if (windowFormat == SDL_PIXELFORMAT_RGB888)
    t->texture = SDL_CreateTexture(t->renderer, windowFormat, SDL_TEXTUREACCESS_STREAMING, t->place.width,
                                   t->place.height);
  if (!t->texture)
    t->texture = SDL_CreateTexture(t->renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                   t->place.width, t->place.height);
  if (!t->texture) return false;
  SDL_SetTextureBlendMode(t->texture, SDL_BLENDMODE_NONE);
  const size_t pixels = static_cast<size_t>(t->place.width) * static_cast<size_t>(t->place.height);
  for (std::vector<uint8_t>& f : t->frames) f.assign(pixels * 4, 0);
  t->writing = 0;
  t->ready = 1;
  t->reading = 2;
  t->newest = 1;
  for (Rect& b : t->behind) b = Rect{};
  t->fresh = false;
  t->untextured = Rect{};
  t->staged = Rect{};
  const std::vector<Uint32> black(pixels, 0xFF000000u);
  SDL_UpdateTexture(t->texture, nullptr, black.data(), t->place.width * 4);
  // The first present makes what the renderer keeps for its window (the
  // X server's shared image, a GL back buffer) and costs a frame or more:
  // paid here, not by a run's first stimulus.
  Draw(t);
  SDL_RenderPresent(t->renderer);
  return true;
}

void SdlPresenter::DestroyRenderer(Target* t) {
  if (t->texture) SDL_DestroyTexture(t->texture);
  if (t->renderer) SDL_DestroyRenderer(t->renderer);
  t->texture = nullptr;
  t->renderer = nullptr;
}

bool SdlPresenter::StartDesktop(const PresenterWindow& window) {
  bool ok = false;
  OnPresenter([&] {
    Target t;
    t.place = window;
    ok = MakeRenderer(&t);
    std::lock_guard lock(mutex_);
    for (Target& old : desktop_) DestroyRenderer(&old);
    desktop_.clear();
    if (ok) desktop_.push_back(std::move(t));
    else DestroyRenderer(&t);
  });
  return ok;
}

bool SdlPresenter::StartFullScreen(const std::vector<PresenterWindow>& windows) {
  bool ok = true;
  OnPresenter([&] {
    std::vector<Target> made(windows.size());
    for (size_t k = 0; k < windows.size() && ok; ++k) {
      made[k].place = windows[k];
      ok = MakeRenderer(&made[k]);
    }
    std::lock_guard lock(mutex_);
    for (Target& old : fullScreen_) DestroyRenderer(&old);
    fullScreen_.clear();
    if (ok) {
      fullScreen_ = std::move(made);
      fullScreenOn_ = true;
    } else {
      for (Target& t : made) DestroyRenderer(&t);
      fullScreenOn_ = false;
    }
  });
  return ok;
}

void SdlPresenter::EndFullScreen() {
  OnPresenter([this] {
    std::lock_guard lock(mutex_);
    for (Target& t : fullScreen_) DestroyRenderer(&t);
    fullScreen_.clear();
    fullScreenOn_ = false;
  });
}

SdlPresenter::Target* SdlPresenter::Staging(size_t index, int width, int height) {
  // The group in use and its buffers change only in jobs, which this
  // thread waits for: read without the lock.
  std::vector<Target>& targets = InUse();
  if (index >= targets.size()) return nullptr;
  Target& t = targets[index];
  return width == t.place.width && height == t.place.height ? &t : nullptr;
}

void SdlPresenter::CatchUp(Target* t, const Rect& except) {
  Rect& lacks = t->behind[t->writing];
  if (EmptyRect(&lacks)) return;
  const size_t stride = static_cast<size_t>(t->place.width) * 4;
  Rect parts[4];
  const int n = RectMinus(lacks, except, parts);
  for (int k = 0; k < n; ++k)
    CopyArea(t->frames[t->newest].data(), stride, t->frames[t->writing].data(), stride, parts[k]);
  lacks = Rect{};
}

uint8_t* SdlPresenter::StagingRows(size_t index, int width, int height, const Rect& area) {
  Target* t = Staging(index, width, height);
  if (!t) return nullptr;
  const Rect whole{0, 0, static_cast<SInt16>(height), static_cast<SInt16>(width)};
  Rect c;
  if (!SectRect(&area, &whole, &c)) return t->frames[t->writing].data();
  // The frame handed over must be whole: what it lacks comes from the
  // newest, but for what the caller writes now.
  CatchUp(t, c);
  for (Rect& b : t->behind) Widen(&b, c);
  t->behind[t->writing] = Rect{};
  Widen(&t->staged, c);
  return t->frames[t->writing].data();
}

void SdlPresenter::Stage(size_t index, const ShownFrame& frame) {
  uint8_t* rows = StagingRows(index, frame.width, frame.height, frame.changed);
  if (!rows) return;
  const Rect whole{0, 0, static_cast<SInt16>(frame.height), static_cast<SInt16>(frame.width)};
  Rect c;
  if (SectRect(&frame.changed, &whole, &c))
    CopyArea(frame.pixels, static_cast<size_t>(frame.rowBytes), rows, static_cast<size_t>(frame.width) * 4, c);
}

void SdlPresenter::ReadStaged(size_t index, int width, int height, const Rect& area, uint8_t* to) {
  Target* t = Staging(index, width, height);
  if (!t) return;
  const Rect whole{0, 0, static_cast<SInt16>(height), static_cast<SInt16>(width)};
  Rect c;
  if (!SectRect(&area, &whole, &c)) return;
  CatchUp(t, Rect{});
  const size_t stride = static_cast<size_t>(width) * 4;
  CopyArea(t->frames[t->writing].data(), stride, to, stride, c);
}

UInt64 SdlPresenter::Request(UInt64 flush) {
  std::lock_guard lock(mutex_);
  // Every window's staged frame and the flush they carry go over under one
  // lock: a frame taken before the flush is recorded would show its pixels
  // while its stamp went to the next frame.
  for (Target& t : InUse()) {
    if (EmptyRect(&t.staged)) continue;
    std::swap(t.writing, t.ready);
    t.newest = t.ready;
    t.fresh = true;
    Widen(&t.untextured, t.staged);
    t.staged = Rect{};
  }
  if (flush > latestFlush_) latestFlush_ = flush;
  frameWanted_ = true;
  const UInt64 ticket = framesTaken_ + 1;
  wake_.notify_one();
  return ticket;
}

UInt64 SdlPresenter::WaitShown(UInt64 ticket) {
  std::unique_lock lock(mutex_);
  done_.wait(lock, [&] { return framesShown_ >= ticket || stopped_; });
  return framesShown_ >= ticket ? lastShownMicros_ : MicrosecondsNow();
}

bool SdlPresenter::WaitFlushShown(UInt64 flush, UInt64 limitMicros) {
  std::unique_lock lock(mutex_);
  return done_.wait_for(lock, std::chrono::microseconds(limitMicros),
                        [&] { return shownUpTo_ >= flush || stopped_; }) &&
         shownUpTo_ >= flush;
}

std::vector<PresentedFrame> SdlPresenter::TakePresented() {
  std::lock_guard lock(mutex_);
  std::vector<PresentedFrame> out;
  out.swap(presented_);
  return out;
}

// Converts `area` of the frame a window reads into its texture, straight
// into the texture's own pixels.
void SdlPresenter::Upload(Target* t, const Rect& area) {
  const SDL_Rect rect{area.left, area.top, area.right - area.left, area.bottom - area.top};
  const uint8_t* from = t->frames[t->reading].data() + RowOffset(area, t->place.width);
  const size_t fromStride = static_cast<size_t>(t->place.width) * 4;
  const auto width = static_cast<size_t>(rect.w);
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(t->texture, &rect, &pixels, &pitch) == 0) {
    for (int v = 0; v < rect.h; ++v)
      ConvertXrgbToArgb(from + static_cast<size_t>(v) * fromStride,
                        reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + static_cast<size_t>(v) * pitch), width);
    SDL_UnlockTexture(t->texture);
    return;
  }
  // A texture that cannot be locked takes the rows through a copy.
  std::vector<uint32_t> rows(width * static_cast<size_t>(rect.h));
  for (int v = 0; v < rect.h; ++v)
    ConvertXrgbToArgb(from + static_cast<size_t>(v) * fromStride, rows.data() + static_cast<size_t>(v) * width, width);
  SDL_UpdateTexture(t->texture, &rect, rows.data(), rect.w * 4);
}

// The texture onto the renderer's output. Only the margins of a screen
// shown smaller than its display need clearing: the texture covers the
// rest, and a software renderer's clear is a pass over every pixel.
void SdlPresenter::Draw(Target* t) {
  int width = 0, height = 0;
  if (SDL_GetRendererOutputSize(t->renderer, &width, &height) != 0 || width != t->place.width ||
      height != t->place.height)
    SDL_RenderClear(t->renderer);
  SDL_RenderCopy(t->renderer, t->texture, nullptr, nullptr);
}

// Called and returning with `lock` held; the conversion and the present
// (which waits for the retrace) run without it, so staging never waits.
void SdlPresenter::PresentFrame(std::unique_lock<std::mutex>& lock) {
  frameWanted_ = false;
  const UInt64 frame = ++framesTaken_;
  const UInt64 upTo = latestFlush_;
  const bool desktop = !fullScreenOn_;
  std::vector<Target>& targets = InUse();
  Rect changed[kMaxWindows]{};
  const size_t count = std::min(targets.size(), kMaxWindows);
  for (size_t k = 0; k < count; ++k) {
    Target& t = targets[k];
    if (!t.fresh) continue;
    std::swap(t.ready, t.reading);
    t.fresh = false;
    changed[k] = t.untextured;
    t.untextured = Rect{};
  }
  lock.unlock();

  std::vector<ScreenImage> readBack(count);
  // Only the first window waits for the retrace, so it goes last and its
  // return is the moment the frame shows.
  for (size_t k = count; k-- > 0;) {
    Target& t = targets[k];
    if (!t.renderer) continue;
    if (!EmptyRect(&changed[k])) Upload(&t, changed[k]);
    Draw(&t);
    // A full-screen window may show its screen away from the display's
    // corner, so only the desktop window's renderer holds the screen's
    // own pixels.
    if (readBack_ && desktop) {
      ScreenImage& img = readBack[k];
      img.width = t.place.width;
      img.height = t.place.height;
      img.pixels.resize(static_cast<size_t>(img.width) * static_cast<size_t>(img.height));
      SDL_RenderReadPixels(t.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, img.pixels.data(), t.place.width * 4);
      for (uint32_t& px : img.pixels) px &= 0x00FFFFFF;
    }
    SDL_RenderPresent(t.renderer);
  }
  const UInt64 shownAt = MicrosecondsNow();

  lock.lock();
  for (size_t k = 0; k < count; ++k)
    if (readBack[k].width) targets[k].readBack = std::move(readBack[k]);
  framesShown_ = frame;
  lastShownMicros_ = shownAt;
  if (upTo > shownUpTo_) shownUpTo_ = upTo;
  if (presented_.size() >= kPresentedKept) presented_.erase(presented_.begin());
  presented_.push_back(PresentedFrame{upTo, shownAt});
  done_.notify_all();
}

ScreenImage SdlPresenter::ReadBack(size_t index) const {
  std::lock_guard lock(mutex_);
  const std::vector<Target>& targets = InUse();
  if (index >= targets.size()) return ScreenImage{};
  const Target& t = targets[index];
  if (readBack_ && !fullScreenOn_ && t.readBack.width) return t.readBack;
  // The frame the presenter took last; it only reads it.
  const std::vector<uint8_t>& newest = t.frames[t.reading];
  ScreenImage img;
  img.width = t.place.width;
  img.height = t.place.height;
  img.pixels.resize(static_cast<size_t>(img.width) * img.height);
  for (size_t k = 0; k < img.pixels.size(); ++k) {
    const uint8_t* p = newest.data() + k * 4;
    img.pixels[k] = (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
  }
  return img;
}
