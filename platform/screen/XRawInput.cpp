// Raw key and button events of the X server, stamped as they arrive (see
// the header).
#include "platform/screen/XRawInput.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <poll.h>
#include <unistd.h>

#include <deque>
#include <mutex>
#include <thread>

#include "platform/time/Clock.h"

namespace {

// Unclaimed stamps older than this belong to input no window took.
constexpr UInt64 kKeptMicros = 1'000'000;

// Pairs two reports of the same input: raw events that a thread reads from its own X connection
// and stamps on arrival, and the claims callers make for one press or release. Whichever comes
// first waits in a queue, events in stamps_ and claims in misses_, and the other takes it out;
// mutex_ guards both queues. Open selects the events and starts the thread as its last step, and
// from then on only that thread uses dpy_ until the destructor has joined it.
class XRawInputReader : public XRawInput {
 public:
  // The byte in the pipe ends the poll in Run, which has no timeout; descriptors and display go
  // only after the join, since the thread uses them. The checks let this also clean up after an
  // Open that failed partway.
  ~XRawInputReader() override {
    if (wake_[1] >= 0) {
      const char stop = 1;
      (void)!::write(wake_[1], &stop, 1);
    }
    if (thread_.joinable()) thread_.join();
    for (int fd : wake_)
      if (fd >= 0) ::close(fd);
    if (dpy_) XCloseDisplay(dpy_);
  }

  bool Open(const char* display) {
    dpy_ = XOpenDisplay(display);
    if (!dpy_) return false;
    int event = 0, error = 0, major = 2, minor = 0;
    if (!XQueryExtension(dpy_, "XInputExtension", &opcode_, &event, &error)) return false;
    if (XIQueryVersion(dpy_, &major, &minor) != Success) return false;
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawKeyPress);
    XISetMask(bits, XI_RawKeyRelease);
    XISetMask(bits, XI_RawButtonPress);
    XISetMask(bits, XI_RawButtonRelease);
    // The master devices: each press once, whichever device made it.
    XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof bits), bits};
    if (XISelectEvents(dpy_, DefaultRootWindow(dpy_), &mask, 1) != Success) return false;
    XSync(dpy_, False);
    if (::pipe(wake_) != 0) return false;
    thread_ = std::thread([this] { Run(); });
    return true;
  }

  UInt64 Claim(bool key, bool press, unsigned detail) override {
    std::lock_guard lock(mutex_);
    // Age is tested by adding to the stamp, since subtracting from an unsigned now below one
    // second would wrap. With now at 5,000,000 a stamp of 3,999,999 goes and one of 4,000,000
    // stays.
    const UInt64 now = MicrosecondsNow();
    while (!stamps_.empty() && stamps_.front().micros + kKeptMicros < now) stamps_.pop_front();
    for (auto it = stamps_.begin(); it != stamps_.end(); ++it) {
      if (it->key != key || it->press != press || it->detail != detail) continue;
      const UInt64 micros = it->micros;
      stamps_.erase(it);
      return micros;
    }
    // SDL read it first; its raw event, when it comes, is no later press's.
    if (misses_.size() >= 256) misses_.pop_front();
    misses_.push_back(Stamp{key, press, detail, now});
    return 0;
  }

 private:
  struct Stamp {
    bool key, press;
    unsigned detail;
    UInt64 micros;
  };

  void Add(const Stamp& s) {
    std::lock_guard lock(mutex_);
    while (!misses_.empty() && misses_.front().micros + kKeptMicros < s.micros) misses_.pop_front();
    // A claim that already answered 0 uses up its event here. Queued instead, that event could
    // answer the next press of the same key with too early a time.
    for (auto it = misses_.begin(); it != misses_.end(); ++it)
      if (it->key == s.key && it->press == s.press && it->detail == s.detail) {
        misses_.erase(it);
        return;
      }
    // Only Claim drops stamps by age, so this bound limits the queue while nobody claims.
    if (stamps_.size() >= 256) stamps_.pop_front();
    stamps_.push_back(s);
  }

  void Run() {
    pollfd fds[2] = {{ConnectionNumber(dpy_), POLLIN, 0}, {wake_[0], POLLIN, 0}};
    for (;;) {
      // Xlib may already have read events into its own queue, where poll cannot see them, so
      // XPending is asked first; a poll broken by a signal goes round again.
      if (XPending(dpy_) == 0 && ::poll(fds, 2, -1) < 0) continue;
      if (fds[1].revents) return;
      // Stamped as they came, before any is looked at.
      const UInt64 arrived = MicrosecondsNow();
      while (XPending(dpy_) > 0) {
        XEvent e;
        XNextEvent(dpy_, &e);
        if (e.xcookie.type != GenericEvent || e.xcookie.extension != opcode_ || !XGetEventData(dpy_, &e.xcookie))
          continue;
        const int type = e.xcookie.evtype;
        const auto* raw = static_cast<const XIRawEvent*>(e.xcookie.data);
        const bool key = type == XI_RawKeyPress || type == XI_RawKeyRelease;
        const bool press = type == XI_RawKeyPress || type == XI_RawButtonPress;
        // A key's repeats are no presses.
        if ((key || type == XI_RawButtonPress || type == XI_RawButtonRelease) && !(raw->flags & XIKeyRepeat))
          Add(Stamp{key, press, static_cast<unsigned>(raw->detail), arrived});
        XFreeEventData(dpy_, &e.xcookie);
      }
    }
  }

  Display* dpy_ = nullptr;
  int opcode_ = 0;
  int wake_[2] = {-1, -1};
  std::thread thread_;
  std::mutex mutex_;
  std::deque<Stamp> stamps_;
  std::deque<Stamp> misses_;  // claimed before the reader had them
};

}  // namespace

std::unique_ptr<XRawInput> XRawInput::Start(const char* display) {
  auto reader = std::make_unique<XRawInputReader>();
  if (!reader->Open(display)) return nullptr;
  return reader;
}
