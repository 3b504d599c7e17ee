// The SDL2 presenter: a thread of its own that uploads frames to the
// textures, presents them (waiting for the vertical retrace with vsync)
// and stamps each presentation from the microsecond clock as the swap
// returns. The main thread only hands it the changed part of a frame and
// goes on; nothing there waits for a retrace unless it asks to.
//
// Each window has three whole frames: the main thread writes what changed
// into the one it writes (the screen copies a flush's rows straight into
// it) and, when a frame is asked for, hands it over by swapping it with
// the ready one; the presenter swaps the ready one for the one it reads
// when it takes a frame. Only the swaps hold the lock, so staging never
// waits for the presenter's copy, nor the presenter for the main thread's.
// Only the main thread writes frames, and never one it handed over, so it
// may read the newest handed-over frame while the presenter does. What a
// frame lacks of the newest is kept per frame and copied from the newest
// at the first write after the frame comes back, except what that write
// covers: a full-screen change every frame is copied once. The presenter
// converts the changed part from the big-endian xRGB rows straight into
// the texture, a vector loop swapping each pixel's bytes.
//
// Where GL would rasterise on the CPU (Xvfb, no GPU driver) the presenter
// uses SDL's software renderer onto the X server's shared image instead,
// which neither rasterises nor waits for a retrace: there a frame costs
// only its copies.
//
// SDL wants rendering on the thread that made the renderer, so every
// renderer and texture is made, used and destroyed on the presenter
// thread. Windows are made, shown and hidden on the main thread, which
// also polls the events.
//
// Two groups of windows: the desktop window, and while full screen is on,
// one window per covered screen; frames go to the group in use.
#pragma once

#include <SDL2/SDL.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/base/Types.h"
#include "platform/screen/ScreenBackend.h"

// A window for the presenter to draw on, and whether its present waits
// for the retrace.
struct PresenterWindow {
  SDL_Window* window = nullptr;
  int width = 0;
  int height = 0;
  bool vsync = false;
  // Full screen: the screen is never resampled to fit the display.
  bool fullScreen = false;
};

// Big-endian xRGB rows to the texture's ARGB words, `pixels` of them.
void ConvertXrgbToArgb(const uint8_t* from, uint32_t* to, size_t pixels);

// Whether GL_RENDERER `glRenderer` names a rasteriser that runs on the
// CPU, which SDL's own software renderer outruns.
bool IsCpuRasteriser(const char* glRenderer);

class SdlPresenter {
 public:
  // `readBack`: every frame is read back from the renderer for tests.
  explicit SdlPresenter(bool readBack);
  ~SdlPresenter();
  SdlPresenter(const SdlPresenter&) = delete;
  SdlPresenter& operator=(const SdlPresenter&) = delete;

  // Makes the renderer of the desktop window; false when none starts.
  bool StartDesktop(const PresenterWindow& window);
  // Makes the renderers of the full-screen windows and presents to them
  // from now on; false (and none kept) when one does not start.
  bool StartFullScreen(const std::vector<PresenterWindow>& windows);
  // Destroys the full-screen renderers (their windows may go after this)
  // and goes back to the desktop window, which is shown again.
  void EndFullScreen();
  // Destroys every renderer and stops the thread; the windows may go
  // after this.
  void Stop();

  // Copies `frame.changed` of the frame into what window `index` of the
  // group in use shows next; the presenter sees it once requested.
  // Returns at once.
  void Stage(size_t index, const ShownFrame& frame);
  // The frame window `index` of the group in use shows next, for the
  // caller to write `area` of it now (rows of `width` * 4 bytes, big-endian
  // xRGB): whole but for `area`, which is staged as Stage stages it. Null
  // when the window is not `width` x `height`.
  uint8_t* StagingRows(size_t index, int width, int height, const Rect& area);
  // Copies `area` of what window `index` of the group in use shows next
  // into `to` (rows of `width` * 4 bytes); nothing when the window is not
  // `width` x `height`.
  void ReadStaged(size_t index, int width, int height, const Rect& area, uint8_t* to);
  // Hands over everything staged and asks for a frame carrying it; `flush`,
  // when not 0, is the latest timed flush it carries. Answers the frame's
  // ticket.
  UInt64 Request(UInt64 flush);
  // Waits until the frame of `ticket` (or a later one) has been shown;
  // answers when it was.
  UInt64 WaitShown(UInt64 ticket);
  // Waits up to `limitMicros` for a frame carrying timed flush `flush`;
  // false when none was shown by then (frames held, or none wanted).
  bool WaitFlushShown(UInt64 flush, UInt64 limitMicros);
  // The frames shown since the last call, oldest first.
  std::vector<PresentedFrame> TakePresented();

  // What window `index` of the group in use took for its last frame, or with
  // read-back what its renderer held before the last present.
  ScreenImage ReadBack(size_t index) const;

 private:
  // One window. `renderer` and `texture` belong to the presenter thread;
  // `frames[writing]`, `newest`, `behind` and `staged` to the main thread,
  // `frames[reading]` to the presenter; the indices, `fresh`, `untextured`
  // and `readBack` are guarded by mutex_.
  struct Target {
    PresenterWindow place;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    std::vector<uint8_t> frames[3];  // xRGB rows, whole frames
    int writing = 0;
    int ready = 1;
    int reading = 2;
    int newest = 1;      // the frame handed over last; the main thread's
    Rect behind[3]{};    // what each frame lacks of the newest one
    Rect staged{};       // in `writing`, not yet handed over
    bool fresh = false;  // `ready` holds a frame not yet taken
    Rect untextured{};   // handed over, not yet in the texture
    ScreenImage readBack;
  };

  void Run();
  // Runs `job` on the presenter thread and waits for it.
  void OnPresenter(std::function<void()> job);
  static bool MakeRenderer(Target* t);
  static void DestroyRenderer(Target* t);
  // The target of window `index` in the group in use when it is `width` x
  // `height`, else null.
  Target* Staging(size_t index, int width, int height);
  // What the frame being written lacks of the newest, but for `except`,
  // copied from the newest.
  static void CatchUp(Target* t, const Rect& except);
  static void Upload(Target* t, const Rect& area);
  static void Draw(Target* t);
  void PresentFrame(std::unique_lock<std::mutex>& lock);
  // The desktop window or one per covered screen.
  static constexpr size_t kMaxWindows = 8;
  std::vector<Target>& InUse() { return fullScreenOn_ ? fullScreen_ : desktop_; }
  const std::vector<Target>& InUse() const { return fullScreenOn_ ? fullScreen_ : desktop_; }

  const bool readBack_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;   // work for the presenter
  std::condition_variable done_;   // a job done or a frame shown
  std::deque<std::function<void()>> jobs_;
  UInt64 jobsPosted_ = 0;
  UInt64 jobsDone_ = 0;
  bool frameWanted_ = false;
  bool stopping_ = false;
  bool stopped_ = false;
  UInt64 latestFlush_ = 0;
  UInt64 framesTaken_ = 0;
  UInt64 framesShown_ = 0;
  UInt64 lastShownMicros_ = 0;
  UInt64 shownUpTo_ = 0;  // the latest timed flush a shown frame carried
  std::vector<PresentedFrame> presented_;  // not yet taken
  std::vector<Target> desktop_;
  std::vector<Target> fullScreen_;
  bool fullScreenOn_ = false;
  bool held_ = false;  // tests: frames wait until let go
  // SDL's own thread, so what SDL keeps per thread goes when it ends.
  SDL_Thread* thread_ = nullptr;

  friend void screen_test::HoldPresentedFrames(bool hold);
};

