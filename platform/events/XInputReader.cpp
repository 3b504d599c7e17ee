// The X server's raw input read on a thread of its own (see
// XInputReader.h). X key codes are the kernel's input codes plus 8 on the
// servers of this kind of machine (evdev and Xvfb key maps alike).
#include "platform/events/XInputReader.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <fcntl.h>
#include <linux/input-event-codes.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "platform/system/RunPriority.h"
#include "platform/time/Clock.h"

namespace {

constexpr int kKeycodeOffset = 8;

Display* Dpy(void* display) { return static_cast<Display*>(display); }

// The arrival of one raw event; false for another kind or a button
// without a code (the wheel's 4 to 7).
bool ArrivalOf(const XIRawEvent& raw, UInt64 micros, InputArrival* out) {
  switch (raw.evtype) {
    case XI_RawKeyPress:
    case XI_RawKeyRelease:
      if (raw.detail < kKeycodeOffset || raw.detail > 0xFFFF) return false;
      *out = {raw.evtype == XI_RawKeyPress ? ArrivalKind::kKeyDown : ArrivalKind::kKeyUp,
              static_cast<UInt16>(raw.detail - kKeycodeOffset), micros};
      return true;
    case XI_RawButtonPress:
    case XI_RawButtonRelease: {
      const UInt16 code = InputCodeOfSdlButton(raw.detail);  // X and SDL number buttons alike
      if (!code) return false;
      *out = {raw.evtype == XI_RawButtonPress ? ArrivalKind::kButtonDown : ArrivalKind::kButtonUp, code, micros};
      return true;
    }
    default:
      return false;
  }
}

}  // namespace

std::unique_ptr<XInputReader> XInputReader::Open(const char* display, ArrivalBook* book) {
  Display* dpy = XOpenDisplay(display);
  if (!dpy) return nullptr;
  int opcode = 0, event = 0, error = 0;
  int major = 2, minor = 0;
  if (!XQueryExtension(dpy, "XInputExtension", &opcode, &event, &error) ||
      XIQueryVersion(dpy, &major, &minor) != Success) {
    XCloseDisplay(dpy);
    return nullptr;
  }
  unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
  XISetMask(bits, XI_RawKeyPress);
  XISetMask(bits, XI_RawKeyRelease);
  XISetMask(bits, XI_RawButtonPress);
  XISetMask(bits, XI_RawButtonRelease);
  XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof bits), bits};
  // Raw events go to the root window only.
  XISelectEvents(dpy, DefaultRootWindow(dpy), &mask, 1);
  XSync(dpy, False);
  int wake[2];
  if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
    XCloseDisplay(dpy);
    return nullptr;
  }
  return std::unique_ptr<XInputReader>(new XInputReader(dpy, opcode, wake[0], wake[1], book));
}

XInputReader::XInputReader(void* display, int opcode, int wakeRead, int wakeWrite, ArrivalBook* book)
    : display_(display), opcode_(opcode), wakeRead_(wakeRead), wakeWrite_(wakeWrite), book_(book),
      thread_([this] {
        ServesRuns serving;
        Run();
      }) {}

XInputReader::~XInputReader() {
  const char stop = 1;
  while (write(wakeWrite_, &stop, 1) < 0 && errno == EINTR) {
  }
  thread_.join();
  XCloseDisplay(Dpy(display_));
  close(wakeRead_);
  close(wakeWrite_);
}

void XInputReader::Run() {
  Display* dpy = Dpy(display_);
  for (;;) {
    // What Xlib has read already is not on the socket: take it first.
    while (XPending(dpy) > 0) {
      XEvent e;
      XNextEvent(dpy, &e);
      const UInt64 readAt = MicrosecondsNow();
      XGenericEventCookie* cookie = &e.xcookie;
      if (cookie->type != GenericEvent || cookie->extension != opcode_ || !XGetEventData(dpy, cookie)) continue;
      InputArrival arrival;
      if (ArrivalOf(*static_cast<const XIRawEvent*>(cookie->data), readAt, &arrival)) book_->Record(arrival);
      XFreeEventData(dpy, cookie);
    }
    pollfd polled[2] = {{wakeRead_, POLLIN, 0}, {ConnectionNumber(dpy), POLLIN, 0}};
    if (poll(polled, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (polled[0].revents) return;
    // A connection the server closed: nothing more comes.
    if (polled[1].revents & (POLLHUP | POLLERR)) {
      while (poll(polled, 1, -1) < 0 && errno == EINTR) {
      }
      return;
    }
  }
}
