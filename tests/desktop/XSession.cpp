// Real X input through XTEST and the X server's pixels through XGetImage.
#include "XSession.h"

#include <X11/Xlib.h>

#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>

#include <thread>
#include <time.h>

namespace desktop {

namespace {

// Counts the zero bits below the mask's lowest set bit, which is how far a masked channel must
// move down to start at bit 0: 0xFF00 gives 8. The test for a non-zero mask ends the loop at once
// for 0, which would otherwise shift forever.
int Shift(unsigned long mask) {
  int s = 0;
  while (mask && !(mask & 1)) {
    mask >>= 1;
    ++s;
  }
  return s;
}

// A request on a window the program has just closed fails; Xlib's default
// handler would end the test with it.
// How long a tapped key stays down, and a typed one.
constexpr int kHeldMillis = 80;
constexpr int kTypedHeldMillis = 5;

// Xlib ignores the value returned; coming back at all is what lets the program go on. The failed
// call then shows it in its own result, as a null image from XGetImage or a zero status from
// XFetchName.
int KeepGoing(::Display*, XErrorEvent*) { return 0; }

}  // namespace

// Compares all 32 bits. Grab leaves the top byte zero, so a colour with anything in that byte
// matches no grabbed pixel.
size_t Image::Count(uint32_t colour) const {
  size_t n = 0;
  for (uint32_t p : pixels) n += p == colour;
  return n;
}

size_t Image::CountNotBlack() const { return pixels.size() - Count(0); }

int64_t MonotonicMicros() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // The cast comes before the multiplication so that it is done in 64 bits. Part microseconds are
  // dropped: 2 s and 1999 ns give 2000001.
  return static_cast<int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

bool WaitUntil(const std::function<bool()>& check, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // Checked before the clock, so the condition is tried at least once even with a zero timeout,
    // and once more after the last sleep.
    if (check()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

XSession::~XSession() { Close(); }

void XSession::Close() {
  if (dpy_) XCloseDisplay(dpy_);
  // Cleared so that the destructor's own Close does nothing after an explicit one.
  dpy_ = nullptr;
}

bool XSession::Open(const std::string& display, std::string* error) {
  // The handler belongs to the whole process, not to this connection, and stays in place after
  // Close.
  XSetErrorHandler(KeepGoing);
  dpy_ = XOpenDisplay(display.c_str());
  if (!dpy_) {
    *error = "cannot open display " + display;
    return false;
  }
  int event = 0, err = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(dpy_, &event, &err, &major, &minor)) {
    *error = "the X server on " + display + " has no XTEST";
    return false;
  }
  return true;
}

// The root window's size as it is now: the connection's own figures stay
// as they were when it opened, before a RandR resize.
namespace {
void RootSize(::Display* dpy, unsigned* w, unsigned* h) {
  Window root = 0;
  int x = 0, y = 0;
  unsigned border = 0, depth = 0;
  XGetGeometry(dpy, DefaultRootWindow(dpy), &root, &x, &y, w, h, &border, &depth);
}
}  // namespace

int XSession::Width() const {
  unsigned w = 0, h = 0;
  RootSize(dpy_, &w, &h);
  return static_cast<int>(w);
}

int XSession::Height() const {
  unsigned w = 0, h = 0;
  RootSize(dpy_, &w, &h);
  return static_cast<int>(h);
}

Image XSession::Grab(ScreenRect r) const {
  Image out;
  out.left = r.left;
  out.top = r.top;
  out.width = r.width;
  out.height = r.height;
  // The rectangle must lie wholly on the root window. Otherwise the server refuses the request,
  // KeepGoing swallows the error and the caller gets an empty Image.
  XImage* img = XGetImage(dpy_, DefaultRootWindow(dpy_), r.left, r.top, static_cast<unsigned>(r.width),
                          static_cast<unsigned>(r.height), AllPlanes, ZPixmap);
  if (!img) return Image{};
  const int rs = Shift(img->red_mask), gs = Shift(img->green_mask), bs = Shift(img->blue_mask);
  out.pixels.resize(static_cast<size_t>(r.width) * r.height);
  for (int y = 0; y < r.height; ++y)
    for (int x = 0; x < r.width; ++x) {
      const unsigned long p = XGetPixel(img, x, y);
      // The masks come from the image, so the server's channel order does not matter: with red in
      // the low byte and blue in the high one, 0x332211 is stored as 0x112233. Values are not
      // rescaled, so 0xRRGGBB relies on channels of eight bits.
      const uint32_t red = static_cast<uint32_t>((p & img->red_mask) >> rs);
      const uint32_t green = static_cast<uint32_t>((p & img->green_mask) >> gs);
      const uint32_t blue = static_cast<uint32_t>((p & img->blue_mask) >> bs);
      out.pixels[static_cast<size_t>(y) * r.width + x] = (red << 16) | (green << 8) | blue;
    }
  XDestroyImage(img);
  return out;
}

Image XSession::GrabAll() const { return Grab({0, 0, Width(), Height()}); }

// Looks at direct children of the root, so a window that a window manager has put inside a frame
// is not found. XQueryTree lists from the bottom up; of several matches the lowest wins.
XWindow XSession::FindMapped(const std::string& name) const {
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  Window found = 0;
  if (!XQueryTree(dpy_, DefaultRootWindow(dpy_), &root, &parent, &children, &count)) return 0;
  for (unsigned i = 0; i < count && !found; ++i) {
    char* title = nullptr;
    // A window can close after the tree was read. The fetch then fails and the loop moves on to
    // the next child.
    if (XFetchName(dpy_, children[i], &title) && title) {
      XWindowAttributes a{};
      if (name == title && XGetWindowAttributes(dpy_, children[i], &a) && a.map_state == IsViewable)
        found = children[i];
      XFree(title);
    }
  }
  if (children) XFree(children);
  return found;
}

// XSync waits until the server has handled the event, so the event falls between the two readings.
// Their midpoint is off by at most half the round trip: 1000 and 1400 give 1200, within 200.
int64_t XSession::KeyCode(unsigned code, bool press) {
  const int64_t before = MonotonicMicros();
  XTestFakeKeyEvent(dpy_, code, press ? True : False, CurrentTime);
  XSync(dpy_, False);
  const int64_t after = MonotonicMicros();
  // The server took the event between the two readings.
  return before + (after - before) / 2;
}

int64_t XSession::Key(const std::string& keysym, bool press) {
  const KeySym sym = XStringToKeysym(keysym.c_str());
  return KeyCode(XKeysymToKeycode(dpy_, sym), press);
}

// Modifiers go down before the key and come up after it, so both key events carry them. The time
// returned is that of the key's press, without the modifiers or the hold.
int64_t XSession::Tap(const std::string& keysym, bool control, bool shift) {
  if (control) Key("Control_L", true);
  if (shift) Key("Shift_L", true);
  const int64_t at = Key(keysym, true);
  // Held as a finger holds it: programs that poll the keyboard see it.
  std::this_thread::sleep_for(std::chrono::milliseconds(kHeldMillis));
  Key(keysym, false);
  if (shift) Key("Shift_L", false);
  if (control) Key("Control_L", false);
  return at;
}

void XSession::Type(const std::string& text) {
  for (char c : text) {
    // Where char is signed, 0xE9 would be -23 and widen to a huge keysym; unsigned it stays 233.
    const unsigned char u = static_cast<unsigned char>(c);
    // Latin-1 keysyms are the characters themselves.
    const KeySym sym = u == '\n' ? XK_Return : static_cast<KeySym>(u);
    const ::KeyCode code = XKeysymToKeycode(dpy_, sym);
    // Shift is needed when the key's unshifted symbol is another one: the key for 'A' gives 'a',
    // so it is held, while '7' on a US layout matches as it is.
    const bool shift = XkbKeycodeToKeysym(dpy_, code, 0, 0) != sym;
    if (shift) Key("Shift_L", true);
    KeyCode(code, true);
    std::this_thread::sleep_for(std::chrono::milliseconds(kTypedHeldMillis));
    KeyCode(code, false);
    if (shift) Key("Shift_L", false);
    std::this_thread::sleep_for(std::chrono::milliseconds(15));
  }
}

void XSession::MoveTo(int x, int y) {
  XTestFakeMotionEvent(dpy_, -1, x, y, CurrentTime);
  XSync(dpy_, False);
}

void XSession::ButtonDown(int x, int y) {
  // A faked button event happens wherever the pointer is, so the move has to come first.
  MoveTo(x, y);
  XTestFakeButtonEvent(dpy_, 1, True, CurrentTime);
  XSync(dpy_, False);
}

void XSession::ButtonUp(int x, int y) {
  MoveTo(x, y);
  XTestFakeButtonEvent(dpy_, 1, False, CurrentTime);
  XSync(dpy_, False);
}

void XSession::Click(int x, int y) {
  ButtonDown(x, y);
  std::this_thread::sleep_for(std::chrono::milliseconds(40));
  ButtonUp(x, y);
}

void XSession::Drag(int fromX, int fromY, int toX, int toY) {
  ButtonDown(fromX, fromY);
  const int steps = 10;
  for (int i = 1; i <= steps; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Each point is worked out from the start, so rounding does not add up: from 100 to 205 the
    // stops are 110, 121 and so on, and the tenth is exactly 205.
    MoveTo(fromX + (toX - fromX) * i / steps, fromY + (toY - fromY) * i / steps);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(40));
  ButtonUp(toX, toY);
}

// Borrows the session's connection, so it must be destroyed before the session closes. Without the
// DAMAGE extension damage_ stays 0; check Ok() before counting.
PresentCounter::PresentCounter(XSession& x, XWindow window) : dpy_(x.Dpy()) {
  int error = 0;
  if (!XDamageQueryExtension(dpy_, &eventBase_, &error)) return;
  damage_ = XDamageCreate(dpy_, window, XDamageReportNonEmpty);
  XSync(dpy_, False);
}

PresentCounter::~PresentCounter() {
  if (damage_) XDamageDestroy(dpy_, damage_);
  XSync(dpy_, False);
}

// Takes every waiting event off the shared connection and discards those that are not damage. A
// null count empties the queue without counting.
void PresentCounter::Drain(int* count) {
  while (XPending(dpy_) > 0) {
    XEvent e;
    XNextEvent(dpy_, &e);
    if (e.type == eventBase_ + XDamageNotify) {
      if (count) ++*count;
      // Emptying the region arms the next report. Drawing that lands before this reaches the
      // server joins the present already counted.
      XDamageSubtract(dpy_, damage_, None, None);
      XFlush(dpy_);
    }
  }
}

int PresentCounter::CountFor(std::chrono::milliseconds span) {
  // Old damage is emptied and its reports are fetched and thrown away, so counting starts from a
  // clean region.
  XDamageSubtract(dpy_, damage_, None, None);
  XSync(dpy_, False);
  Drain(nullptr);
  int count = 0;
  const auto end = std::chrono::steady_clock::now() + span;
  while (std::chrono::steady_clock::now() < end) {
    Drain(&count);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Fetches reports the server sent after the last pass of the loop.
  XSync(dpy_, False);
  Drain(&count);
  return count;
}

}  // namespace desktop
