// The pseudo-terminal peer: one thread takes bytes off the master side,
// answers triggers and writes the bytes that wait for the line's set-up.
#include "hardware/PtyPeer.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

// Opens a pseudo-terminal pair and starts one thread that drains the master side into received_,
// sends the replies that arriving bytes trigger and tries the waiting writes about once a
// millisecond. mutex_ guards the queues, the flags and the writes to the master; WriteNow and Take
// lock nothing and rely on their callers to hold it. Tests queue work with WriteWhen and ReplyTo,
// then sleep on arrived_ in WaitForReceived until Take signals. Close ends the thread before it
// closes the descriptors, and a failed open leaves both at -1 with no thread.
PtyPeer::PtyPeer() {
  char name[128] = {};
  if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0) {
    master_ = slave_ = -1;
    return;
  }
  slavePath_ = name;
  termios raw;
  tcgetattr(master_, &raw);
  // Raw mode stops the line from echoing or translating bytes, so 0x03 arrives as data and raises
  // no signal.
  cfmakeraw(&raw);
  tcsetattr(master_, TCSANOW, &raw);
  // Take reads until nothing is left while it holds mutex_; a blocking read there would lock out
  // every caller.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  fcntl(slave_, F_SETFD, FD_CLOEXEC);
  thread_ = std::thread(&PtyPeer::Run, this);
}

PtyPeer::~PtyPeer() { Close(); }

termios PtyPeer::SlaveSettings() const {
  termios t{};
  tcgetattr(slave_, &t);
  return t;
}

bool PtyPeer::WriteNow(const uint8_t* bytes, size_t n) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  size_t done = 0;
  while (done < n) {
    ssize_t w = write(master_, bytes + done, n - done);
    if (w > 0) {
      done += static_cast<size_t>(w);
      continue;
    }
    if (w < 0 && errno != EAGAIN && errno != EINTR) return false;
    // The deadline is looked at only after a write that took nothing, so a write that still moves
    // forward is not cut off.
    if (std::chrono::steady_clock::now() > deadline) return false;
    pollfd p{master_, POLLOUT, 0};
    poll(&p, 1, 10);
  }
  return true;
}

bool PtyPeer::Write(const std::vector<uint8_t>& bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  return master_ >= 0 && WriteNow(bytes.data(), bytes.size());
}

bool PtyPeer::WriteSingly(const std::vector<uint8_t>& bytes, std::chrono::microseconds gap) {
  for (size_t i = 0; i < bytes.size(); ++i) {
    // The sleep comes before the lock, so the thread can read and reply between bytes. Three bytes
    // have two gaps.
    if (i) std::this_thread::sleep_for(gap);
    std::lock_guard<std::mutex> lock(mutex_);
    if (master_ < 0 || !WriteNow(&bytes[i], 1)) return false;
  }
  return true;
}

// `ready` runs on the peer's thread with mutex_ held, so it must not call a peer method that
// locks.
void PtyPeer::WriteWhen(std::vector<uint8_t> bytes, std::function<bool(const termios&)> ready) {
  std::lock_guard<std::mutex> lock(mutex_);
  pending_.push_back({std::move(bytes), std::move(ready)});
}

void PtyPeer::ReplyTo(std::vector<uint8_t> trigger, std::vector<uint8_t> reply) {
  std::lock_guard<std::mutex> lock(mutex_);
  replies_.emplace_back(std::move(trigger), std::move(reply));
}

std::vector<uint8_t> PtyPeer::Received() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return received_;
}

bool PtyPeer::WaitForReceived(size_t n, std::chrono::milliseconds limit) const {
  std::unique_lock<std::mutex> lock(mutex_);
  return arrived_.wait_for(lock, limit, [&] { return received_.size() >= n; });
}

void PtyPeer::ClearReceived() {
  std::lock_guard<std::mutex> lock(mutex_);
  received_.clear();
}

void PtyPeer::StopReading() {
  std::lock_guard<std::mutex> lock(mutex_);
  reading_ = false;
}

void PtyPeer::ResumeReading() {
  std::lock_guard<std::mutex> lock(mutex_);
  reading_ = true;
}

void PtyPeer::Close() {
  {
    // The lock is let go before the join, because Run needs it to see stop_; holding it would
    // deadlock.
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  if (thread_.joinable()) thread_.join();
  std::lock_guard<std::mutex> lock(mutex_);
  if (master_ >= 0) close(master_);
  if (slave_ >= 0) close(slave_);
  master_ = slave_ = -1;
}

// Takes what is on the line and answers the triggers it completes.
void PtyPeer::Take() {
  uint8_t buf[4096];
  for (;;) {
    ssize_t n = read(master_, buf, sizeof buf);
    if (n <= 0) return;
    for (ssize_t i = 0; i < n; ++i) {
      received_.push_back(buf[i]);
      // Checking after each byte finds a trigger split over two reads, or one in the middle of a
      // burst.
      for (const auto& [trigger, reply] : replies_) {
        if (received_.size() >= trigger.size() &&
            std::equal(trigger.rbegin(), trigger.rend(), received_.rbegin()))
          WriteNow(reply.data(), reply.size());
      }
    }
    arrived_.notify_all();
  }
}

void PtyPeer::Run() {
  for (;;) {
    bool reading;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (stop_) return;
      reading = reading_;
      if (reading) Take();
      if (!pending_.empty()) {
        termios now{};
        if (tcgetattr(slave_, &now) == 0) {
          for (auto it = pending_.begin(); it != pending_.end();) {
            if (it->ready(now)) {
              WriteNow(it->bytes.data(), it->bytes.size());
              it = pending_.erase(it);
            } else {
              ++it;
            }
          }
        }
      }
    }
    if (reading) {
      pollfd p{master_, POLLIN, 0};
      poll(&p, 1, 1);
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
}
