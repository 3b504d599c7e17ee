// A connection to a test's X server that acts as the person at it: real
// key presses, clicks and drags through the XTEST extension, and the
// server's own pixels read back with XGetImage.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Xlib's own header defines names (Status, Bool, None) that the
// program's headers use, so only the sources that talk to the server
// include it, and they are compiled apart.
struct _XDisplay;

namespace desktop {

using XDisplay = ::_XDisplay;
using XWindow = unsigned long;

// A block of the screen as 0xRRGGBB pixels, row by row.
struct Image {
  int left = 0, top = 0, width = 0, height = 0;
  std::vector<uint32_t> pixels;
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  // Pixels of `colour` (all when `colour` is negative: pixels that are not black).
  size_t Count(uint32_t colour) const;
  size_t CountNotBlack() const;
  bool operator==(const Image& o) const { return width == o.width && height == o.height && pixels == o.pixels; }
};

struct ScreenRect {
  int left, top, width, height;
};

class XSession {
 public:
  XSession() = default;
  XSession(const XSession&) = delete;
  XSession& operator=(const XSession&) = delete;
  ~XSession();
  bool Open(const std::string& display, std::string* error);
  // Closes the connection; before the server goes, which would end the
  // process through Xlib's fatal I/O error.
  void Close();
  XDisplay* Dpy() const { return dpy_; }

  Image Grab(ScreenRect r) const;
  Image GrabAll() const;
  int Width() const;
  int Height() const;

  // A top-level window by its name, mapped; 0 while there is none.
  XWindow FindMapped(const std::string& name) const;

  // Microseconds on the monotonic clock (the clock the program stamps by)
  // at which the server had taken the press.
  int64_t Key(const std::string& keysym, bool press);
  // Press and release, with Control (and Shift) held around it.
  int64_t Tap(const std::string& keysym, bool control = false, bool shift = false);
  // Types plain text: letters, digits, space and the usual punctuation.
  void Type(const std::string& text);
  void MoveTo(int x, int y);
  void Click(int x, int y);
  void Drag(int fromX, int fromY, int toX, int toY);
  void ButtonDown(int x, int y);
  void ButtonUp(int x, int y);

 private:
  int64_t KeyCode(unsigned code, bool press);
  XDisplay* dpy_ = nullptr;
};

// Counts the presents that reach a window: each time the window's damage
// turns from empty to non-empty, it is counted and taken away again.
class PresentCounter {
 public:
  PresentCounter(XSession& x, XWindow window);
  ~PresentCounter();
  bool Ok() const { return damage_ != 0; }
  // Counts for `span`, from nothing.
  int CountFor(std::chrono::milliseconds span);

 private:
  void Drain(int* count);
  XDisplay* dpy_;
  unsigned long damage_ = 0;
  int eventBase_ = 0;
};

int64_t MonotonicMicros();

// Polls `check` every 10 ms until it holds or `timeout` passes.
bool WaitUntil(const std::function<bool()>& check, std::chrono::milliseconds timeout);

}  // namespace desktop
