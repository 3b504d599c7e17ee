// The presenter thread: its jobs (renderers made and destroyed) and its
// frames (staged rows taken, uploaded, presented and stamped).
#include "platform/screen/SdlPresenter.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/graphics/shapes/Geometry.h"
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

}  // namespace

SdlPresenter::SdlPresenter(bool readBack) : readBack_(readBack) {
  {
    std::lock_guard living(g_livingMutex);
    held_ = g_held;
    g_living.push_back(this);
  }
  thread_ = SDL_CreateThread(
      [](void* self) {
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
  t->renderer = SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED | vsync);
  if (!t->renderer) t->renderer = SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE);
  if (!t->renderer) return false;
  // Full screen shows the whole screen scaled to the display; mouse
  // positions come back in screen pixels.
  SDL_RenderSetLogicalSize(t->renderer, t->place.width, t->place.height);
  t->texture = SDL_CreateTexture(t->renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, t->place.width,
                                 t->place.height);
  if (!t->texture) return false;
  const size_t pixels = static_cast<size_t>(t->place.width) * static_cast<size_t>(t->place.height);
  t->next.assign(pixels * 4, 0);
  t->taken.assign(pixels * 4, 0);
  t->staging.assign(pixels, 0xFF000000u);
  t->changed = Rect{};
  SDL_UpdateTexture(t->texture, nullptr, t->staging.data(), t->place.width * 4);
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

void SdlPresenter::Stage(size_t index, const ShownFrame& frame) {
  std::lock_guard lock(mutex_);
  std::vector<Target>& targets = InUse();
  if (index >= targets.size()) return;
  Target& t = targets[index];
  if (frame.width != t.place.width || frame.height != t.place.height) return;
  const Rect whole{0, 0, static_cast<SInt16>(t.place.height), static_cast<SInt16>(t.place.width)};
  Rect c;
  if (!SectRect(&frame.changed, &whole, &c)) return;
  const size_t bytes = static_cast<size_t>(c.right - c.left) * 4;
  for (int v = c.top; v < c.bottom; ++v)
    std::memcpy(t.next.data() + (static_cast<size_t>(v) * t.place.width + c.left) * 4,
                frame.pixels + static_cast<size_t>(v) * frame.rowBytes + static_cast<size_t>(c.left) * 4, bytes);
  Widen(&t.changed, c);
}

UInt64 SdlPresenter::Request(UInt64 flush) {
  std::lock_guard lock(mutex_);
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

std::vector<PresentedFrame> SdlPresenter::TakePresented() {
  std::lock_guard lock(mutex_);
  std::vector<PresentedFrame> out;
  out.swap(presented_);
  return out;
}

// Called and returning with `lock` held; the upload and the present (which
// waits for the retrace) run without it, so staging never waits a frame.
void SdlPresenter::PresentFrame(std::unique_lock<std::mutex>& lock) {
  frameWanted_ = false;
  const UInt64 frame = ++framesTaken_;
  const UInt64 upTo = latestFlush_;
  const bool desktop = !fullScreenOn_;
  std::vector<Target>& targets = InUse();
  std::vector<Rect> changed(targets.size());
  for (size_t k = 0; k < targets.size(); ++k) {
    Target& t = targets[k];
    changed[k] = t.changed;
    t.changed = Rect{};
    if (EmptyRect(&changed[k])) continue;
    const Rect& c = changed[k];
    const size_t bytes = static_cast<size_t>(c.right - c.left) * 4;
    for (int v = c.top; v < c.bottom; ++v) {
      const size_t at = (static_cast<size_t>(v) * t.place.width + c.left) * 4;
      std::memcpy(t.taken.data() + at, t.next.data() + at, bytes);
    }
  }
  lock.unlock();

  std::vector<ScreenImage> readBack(targets.size());
  // Only the first window waits for the retrace, so it goes last and its
  // return is the moment the frame shows.
  for (size_t k = targets.size(); k-- > 0;) {
    Target& t = targets[k];
    if (!t.renderer) continue;
    const Rect& c = changed[k];
    if (!EmptyRect(&c)) {
      for (int v = c.top; v < c.bottom; ++v) {
        const uint8_t* p = t.taken.data() + (static_cast<size_t>(v) * t.place.width + c.left) * 4;
        Uint32* out = t.staging.data() + static_cast<size_t>(v) * t.place.width + c.left;
        for (int h = c.left; h < c.right; ++h, p += 4)
          *out++ = 0xFF000000u | (Uint32{p[1]} << 16) | (Uint32{p[2]} << 8) | p[3];
      }
      const SDL_Rect area{c.left, c.top, c.right - c.left, c.bottom - c.top};
      SDL_UpdateTexture(t.texture, &area, t.staging.data() + RowOffset(c, t.place.width) / 4, t.place.width * 4);
    }
    SDL_RenderClear(t.renderer);
    SDL_RenderCopy(t.renderer, t.texture, nullptr, nullptr);
    // A full-screen window shows its screen scaled to the display, so only
    // the desktop window's renderer holds the screen's own pixels.
    if (readBack_ && desktop) {
      ScreenImage& img = readBack[k];
      img.width = t.place.width;
      img.height = t.place.height;
      img.pixels.resize(t.staging.size());
      SDL_RenderReadPixels(t.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, img.pixels.data(), t.place.width * 4);
      for (uint32_t& px : img.pixels) px &= 0x00FFFFFF;
    }
    SDL_RenderPresent(t.renderer);
  }
  const UInt64 shownAt = MicrosecondsNow();

  lock.lock();
  for (size_t k = 0; k < targets.size(); ++k)
    if (readBack[k].width) targets[k].readBack = std::move(readBack[k]);
  framesShown_ = frame;
  lastShownMicros_ = shownAt;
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
  ScreenImage img;
  img.width = t.place.width;
  img.height = t.place.height;
  img.pixels.resize(static_cast<size_t>(img.width) * img.height);
  for (size_t k = 0; k < img.pixels.size(); ++k) {
    const uint8_t* p = t.taken.data() + k * 4;
    img.pixels[k] = (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
  }
  return img;
}
