// The headless audio back end: a render thread on a grid of periods paced
// by the platform clock, which keeps every period it is given.
//
// Under the real clock the thread sleeps until about a millisecond before a
// pull and spins the rest, so pulls are not late by a sleep's granularity.
// Under the virtual clock it looks at the clock every 100 microseconds and
// can be woken by the tests.
#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/sound/output/AudioBackend.h"
#include "platform/sound/output/HeadlessAudio.h"
#include "platform/time/Clock.h"

namespace {

constexpr UInt32 kChannels = 2;
constexpr size_t kMaxKeptPeriods = 65536;
constexpr UInt64 kSpinMicros = 1000;

class HeadlessAudioBackend;

std::mutex g_currentMutex;
HeadlessAudioBackend* g_current = nullptr;

std::mutex g_recordMutex;
std::deque<audio_test::PlayedPeriod> g_played;
UInt64 g_underruns = 0;

void AskRealTimePriority() {
  sched_param param{};
  const int high = sched_get_priority_max(SCHED_FIFO);
  param.sched_priority = high > 0 ? std::min(high, 90) : 1;
  const int err = pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
  if (err != 0)
    std::fprintf(stderr, "headless audio: real-time scheduling refused (%s); rendering at normal priority\n",
                 std::strerror(err));
}

class HeadlessAudioBackend : public AudioBackend {
 public:
  HeadlessAudioBackend(Float64 rate, bool realTimePriority) : rate_(rate), realTime_(realTimePriority) {
    epoch_ = MicrosecondsNow();
    thread_ = std::thread([this] { Run(); });
    std::lock_guard lock(g_currentMutex);
    g_current = this;
  }

  ~HeadlessAudioBackend() override {
    {
      std::lock_guard lock(g_currentMutex);
      if (g_current == this) g_current = nullptr;
    }
    {
      std::lock_guard lock(mutex_);
      quit_ = true;
    }
    cv_.notify_all();
    thread_.join();
  }

  AudioBackendKind Kind() const override { return AudioBackendKind::kHeadless; }

  bool Configure(UInt32 maxFrames) override {
    std::lock_guard lock(mutex_);
    const UInt32 frames = GrantedPeriodFrames(maxFrames, rate_);
    if (frames != period_) {
      // The grid goes on from the next pull with the new period.
      epoch_ = Deadline(next_);
      next_ = 0;
      period_ = frames;
    }
    return true;
  }

  Float64 Rate() const override { return rate_; }

  UInt32 PeriodFrames() const override {
    std::lock_guard lock(mutex_);
    return period_;
  }

  void UnitsRunning(bool any) override {
    {
      std::lock_guard lock(mutex_);
      if (any && !running_) next_ = FirstIndexAfter(MicrosecondsNow());
      running_ = any;
    }
    cv_.notify_all();
  }

  void WaitRendered() {
    std::unique_lock lock(mutex_);
    cv_.notify_all();
    cv_.wait(lock, [this] { return !rendering_ && (!running_ || Deadline(next_) > MicrosecondsNow()); });
  }

  // The next grid time after `now`.
  UInt64 NextPull() {
    std::lock_guard lock(mutex_);
    return Deadline(running_ ? next_ : FirstIndexAfter(MicrosecondsNow()));
  }

 private:
  UInt64 Deadline(UInt64 index) const {
    return epoch_ + static_cast<UInt64>(static_cast<double>(index) * period_ * 1e6 / rate_ + 0.5);
  }

  UInt64 FirstIndexAfter(UInt64 now) const {
    if (now < epoch_) return 0;
    auto index = static_cast<UInt64>(static_cast<double>(now - epoch_) * rate_ / (1e6 * period_));
    while (Deadline(index) <= now) ++index;
    while (index > 0 && Deadline(index - 1) > now) --index;
    return index;
  }

  void Run() {
    if (realTime_) AskRealTimePriority();
    AudioDeviceSetRenderThread();
    std::vector<float> buffer;
    std::unique_lock lock(mutex_);
    while (!quit_) {
      if (!running_) {
        cv_.notify_all();
        cv_.wait(lock);
        continue;
      }
      const UInt64 deadline = Deadline(next_);
      const UInt64 now = MicrosecondsNow();
      const bool virtualClock = clock_test::IsVirtual();
      if (now >= deadline) {
        const UInt64 frames = period_;
        if (!virtualClock && now > Deadline(next_ + 2)) {
          // Too late to catch up in real time: skip to the present.
          const UInt64 skipTo = FirstIndexAfter(now) - 1;
          {
            std::lock_guard record(g_recordMutex);
            g_underruns += skipTo - next_;
          }
          next_ = skipTo;
          continue;
        }
        const UInt64 index = next_;
        const UInt64 pull = deadline;
        const UInt64 play = Deadline(index + 1);
        const auto sampleTime = static_cast<Float64>(index * frames);
        rendering_ = true;
        lock.unlock();
        buffer.resize(frames * kChannels);
        const bool given = AudioDeviceRender(buffer.data(), static_cast<UInt32>(frames), pull, sampleTime);
        if (given) Keep(pull, now, play, static_cast<UInt32>(frames), buffer);
        lock.lock();
        rendering_ = false;
        if (next_ == index) ++next_;
        cv_.notify_all();
        continue;
      }
      cv_.notify_all();
      if (virtualClock) {
        cv_.wait_for(lock, std::chrono::microseconds(100));
      } else if (deadline - now > kSpinMicros) {
        cv_.wait_for(lock, std::chrono::microseconds(deadline - now - kSpinMicros));
      } else {
        // The spin ends when the clock turns virtual too: the deadline is
        // a real-clock time, which the virtual clock may never reach, and
        // the loop then keeps the virtual grid instead.
        lock.unlock();
        while (MicrosecondsNow() < deadline && !clock_test::IsVirtual()) std::this_thread::yield();
        lock.lock();
      }
    }
  }

  static void Keep(UInt64 pull, UInt64 pulledAt, UInt64 play, UInt32 frames, const std::vector<float>& samples) {
    std::lock_guard record(g_recordMutex);
    if (g_played.size() >= kMaxKeptPeriods) g_played.pop_front();
    g_played.push_back({pull, pulledAt, play, frames, samples});
  }

  const Float64 rate_;
  const bool realTime_;
  mutable std::mutex mutex_;
  std::condition_variable cv_;
  UInt32 period_ = 128;
  UInt64 epoch_ = 0;
  UInt64 next_ = 0;  // index of the next period to pull
  bool running_ = false;
  bool rendering_ = false;
  bool quit_ = false;
  std::thread thread_;
};

}  // namespace

std::unique_ptr<AudioBackend> MakeHeadlessAudioBackend(Float64 rate, bool realTimePriority) {
  return std::make_unique<HeadlessAudioBackend>(rate, realTimePriority);
}

namespace audio_test {

void UseHeadlessAudio(Float64 rate, bool realTimePriority) {
  audio_device::ReplaceBackend(MakeHeadlessAudioBackend(rate, realTimePriority));
  ClearPlayed();
}

void WaitRendered() {
  std::lock_guard lock(g_currentMutex);
  if (g_current) g_current->WaitRendered();
}

void AdvanceAndRender(UInt64 micros) {
  const UInt64 end = MicrosecondsNow() + micros;
  for (;;) {
    WaitRendered();
    const UInt64 now = MicrosecondsNow();
    if (now >= end) break;
    UInt64 next = end;
    {
      std::lock_guard lock(g_currentMutex);
      if (g_current) next = std::min(end, g_current->NextPull());
    }
    clock_test::AdvanceMicroseconds(next > now ? next - now : 1);
  }
}

UInt64 NextPullMicros() {
  std::lock_guard lock(g_currentMutex);
  return g_current ? g_current->NextPull() : MicrosecondsNow();
}

std::vector<PlayedPeriod> Played() {
  std::lock_guard record(g_recordMutex);
  return {g_played.begin(), g_played.end()};
}

std::vector<float> PlayedSamples() {
  std::lock_guard record(g_recordMutex);
  std::vector<float> all;
  for (const PlayedPeriod& p : g_played) all.insert(all.end(), p.samples.begin(), p.samples.end());
  return all;
}

void ClearPlayed() {
  std::lock_guard record(g_recordMutex);
  g_played.clear();
  g_underruns = 0;
}

UInt64 Underruns() {
  std::lock_guard record(g_recordMutex);
  return g_underruns;
}

}  // namespace audio_test
