// The kernel's input devices read on a thread of their own, each key and
// button change recorded with the kernel's stamp (see EvdevReader.h).
//
// The thread owns the descriptors and the carry of a record split across
// reads; it shares only the arrival book (locked) and the count of open
// descriptors (atomic). The destructor wakes it through a pipe and joins.
#include "platform/events/EvdevReader.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "platform/system/RunPriority.h"
#include "platform/time/Clock.h"

namespace {

SInt64 MonotonicMicros() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<SInt64>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

bool HasBit(const unsigned long* bits, int bit) {
  constexpr int kPerWord = static_cast<int>(sizeof(unsigned long) * 8);
  return (bits[bit / kPerWord] >> (bit % kPerWord)) & 1UL;
}

// Whether the device reports keys or buttons (a keyboard, a mouse, a
// response box), not only axes or switches.
bool HasKeys(int fd) {
  constexpr int kPerWord = static_cast<int>(sizeof(unsigned long) * 8);
  unsigned long types[(EV_MAX + kPerWord) / kPerWord] = {};
  if (ioctl(fd, EVIOCGBIT(0, sizeof types), types) < 0 || !HasBit(types, EV_KEY)) return false;
  unsigned long keys[(KEY_MAX + kPerWord) / kPerWord] = {};
  if (ioctl(fd, EVIOCGBIT(EV_KEY, sizeof keys), keys) < 0) return false;
  for (int k = 1; k <= KEY_MAX; ++k)
    if (HasBit(keys, k)) return true;
  return false;
}

// A key or button change of an EV_KEY record; repeats (value 2) are none.
bool KindOf(const input_event& e, ArrivalKind* kind) {
  if (e.type != EV_KEY || e.value > 1) return false;
  const bool button = e.code >= BTN_MISC && e.code < KEY_OK;
  if (button)
    *kind = e.value ? ArrivalKind::kButtonDown : ArrivalKind::kButtonUp;
  else
    *kind = e.value ? ArrivalKind::kKeyDown : ArrivalKind::kKeyUp;
  return true;
}

}  // namespace

SInt64 MonotonicOriginMicros() {
  // Read twice around the counter and take the closer pair, so the origin
  // is off by no more than the time between two readings.
  const SInt64 before = MonotonicMicros();
  const UInt64 counter = MicrosecondsNow();
  const SInt64 after = MonotonicMicros();
  return (before + after) / 2 - static_cast<SInt64>(counter);
}

std::unique_ptr<EvdevReader> EvdevReader::Start(std::vector<int> fds, ArrivalBook* book) {
  int wake[2];
  if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
    for (int fd : fds) close(fd);
    return nullptr;
  }
  return std::unique_ptr<EvdevReader>(new EvdevReader(std::move(fds), wake[0], wake[1], book));
}

std::unique_ptr<EvdevReader> EvdevReader::OpenDevices(ArrivalBook* book, const std::string& dir) {
  DIR* d = opendir(dir.c_str());
  if (!d) return nullptr;
  std::vector<int> fds;
  while (const dirent* entry = readdir(d)) {
    if (std::strncmp(entry->d_name, "event", 5) != 0) continue;
    const std::string path = dir + "/" + entry->d_name;
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    int clock = CLOCK_MONOTONIC;
    // Without the monotonic clock a stamp would be on the wall clock.
    if (!HasKeys(fd) || ioctl(fd, EVIOCSCLOCKID, &clock) != 0) {
      close(fd);
      continue;
    }
    fds.push_back(fd);
  }
  closedir(d);
  if (fds.empty()) return nullptr;
  return Start(std::move(fds), book);
}

EvdevReader::EvdevReader(std::vector<int> fds, int wakeRead, int wakeWrite, ArrivalBook* book)
    : fds_(std::move(fds)),
      wakeRead_(wakeRead),
      wakeWrite_(wakeWrite),
      book_(book),
      monotonicOrigin_(MonotonicOriginMicros()),
      open_(fds_.size()),
      thread_([this] {
        ServesRuns serving;
        Run();
      }) {}

EvdevReader::~EvdevReader() {
  const char stop = 1;
  while (write(wakeWrite_, &stop, 1) < 0 && errno == EINTR) {
  }
  thread_.join();
  for (int fd : fds_) close(fd);
  close(wakeRead_);
  close(wakeWrite_);
}

void EvdevReader::Run() {
  // Each descriptor's bytes of a record not yet whole.
  std::vector<std::vector<char>> carry(fds_.size());
  std::vector<bool> ended(fds_.size());
  std::vector<pollfd> polled(fds_.size() + 1);
  for (;;) {
    polled[0] = pollfd{wakeRead_, POLLIN, 0};
    for (size_t k = 0; k < fds_.size(); ++k) polled[k + 1] = pollfd{ended[k] ? -1 : fds_[k], POLLIN, 0};
    const int ready = poll(polled.data(), polled.size(), -1);
    if (ready < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (polled[0].revents) return;
    for (size_t k = 0; k < fds_.size(); ++k) {
      if (ended[k] || !polled[k + 1].revents) continue;
      char buffer[64 * sizeof(input_event)];
      std::vector<char>& held = carry[k];
      const size_t have = held.size();
      if (have) std::memcpy(buffer, held.data(), have);
      const ssize_t got = read(fds_[k], buffer + have, sizeof buffer - have);
      const UInt64 readAt = MicrosecondsNow();
      if (got <= 0) {
        if (got < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        // The end of a stream, an unplugged device: no more from it. The
        // descriptor stays open until the reader goes, as it owns it.
        ended[k] = true;
        open_.fetch_sub(1, std::memory_order_acq_rel);
        continue;
      }
      const size_t total = have + static_cast<size_t>(got);
      const size_t whole = total / sizeof(input_event) * sizeof(input_event);
      for (size_t at = 0; at < whole; at += sizeof(input_event)) {
        input_event e;
        std::memcpy(&e, buffer + at, sizeof e);
        Take(e, readAt);
      }
      held.assign(buffer + whole, buffer + total);
    }
  }
}

void EvdevReader::Take(const input_event& e, UInt64 readAt) {
  ArrivalKind kind;
  if (!KindOf(e, &kind)) return;
  const SInt64 stamped = static_cast<SInt64>(e.input_event_sec) * 1000000 + e.input_event_usec - monotonicOrigin_;
  // A stamp from before the counter began or after the read is no
  // kernel's: the read's time stands then.
  const UInt64 micros = stamped > 0 && static_cast<UInt64>(stamped) <= readAt ? static_cast<UInt64>(stamped) : readAt;
  book_->Record(InputArrival{kind, e.code, micros});
}
