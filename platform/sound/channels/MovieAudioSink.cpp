// The queues of movie sound and the render callback that mixes them.
//
// Lock order: the control lock (main side: opening, starting and stopping
// the unit) before the device's locks. The queue lock is taken on the main
// side only while no device call is made, and on the render thread under
// the device's render lock, so the two sides never wait on each other in
// a circle. The render thread neither allocates nor frees: the main side
// appends and trims the queues.
#include "platform/sound/channels/MovieAudioSink.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <vector>

#include "platform/sound/output/AudioUnit.h"
#include "platform/sound/output/AudioUnitRecord.h"

namespace {

constexpr size_t kChannels = 2;
// The most one movie may keep queued: a back end that stopped pulling
// cannot make a queue grow without end.
constexpr double kMaxQueuedSeconds = 10;

struct Stream {
  const void* source = nullptr;
  UInt64 startMicros = 0;      // when frame 0 sounds
  std::vector<float> samples;  // frames from `base` on, interleaved stereo
  UInt64 base = 0;
  // Render thread: whether frame 0 has been placed, and the frame that
  // sounds at the start of the next period.
  bool placed = false;
  UInt64 due = 0;

  UInt64 End() const { return base + samples.size() / kChannels; }
};

class Sink final : public MovieSoundSink {
 public:
  MovieSoundFormat Format() const override {
    MovieSoundFormat f;
    f.sampleRate = static_cast<int>(std::lround(audio_device::UnitFormat().mSampleRate));
    f.channels = static_cast<int>(kChannels);
    return f;
  }

  void Play(const void* source, const float* samples, size_t frames, UInt64 startMicros) override {
    if (!samples || frames == 0) return;
    std::lock_guard control(control_);
    if (!OpenUnit()) return;
    const double rate = audio_device::UnitFormat().mSampleRate;
    rate_.store(rate);
    {
      std::lock_guard queue(queue_);
      auto it = std::find_if(streams_.begin(), streams_.end(), [&](const Stream& s) { return s.source == source; });
      if (it == streams_.end()) {
        streams_.emplace_back();
        it = streams_.end() - 1;
        it->source = source;
        it->startMicros = startMicros;
      }
      Trim(&*it, frames, rate);
      it->samples.insert(it->samples.end(), samples, samples + frames * kChannels);
    }
    if (!running_) {
      const OSStatus err = AudioOutputUnitStart(unit_);
      if (err == noErr) {
        running_ = true;
        reported_ = noErr;
      } else {
        Report("does not start", err);
      }
    }
  }

  void Flush(const void* source) override {
    std::lock_guard control(control_);
    bool idle;
    {
      std::lock_guard queue(queue_);
      streams_.erase(std::remove_if(streams_.begin(), streams_.end(),
                                    [&](const Stream& s) { return s.source == source; }),
                     streams_.end());
      idle = streams_.empty();
    }
    if (idle && running_) {
      AudioOutputUnitStop(unit_);
      running_ = false;
    }
  }

 private:
  // Under the control lock.
  bool OpenUnit() {
    if (unit_) return true;
    ComponentDescription d{kAudioUnitType_Output, kAudioUnitSubType_DefaultOutput, kAudioUnitManufacturer_Apple, 0, 0};
    Component component = FindNextComponent(nullptr, &d);
    AudioUnit unit = nullptr;
    OSStatus err = component ? OSStatus{OpenAComponent(component, &unit)} : OSStatus{paramErr};
    if (err == noErr) err = AudioUnitInitialize(unit);
    AURenderCallbackStruct callback{&Sink::Render, this};
    if (err == noErr)
      err = AudioUnitSetProperty(unit, kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input, 0, &callback,
                                 sizeof callback);
    if (err != noErr) {
      if (unit) CloseComponent(unit);
      Report("cannot be had", err);
      return false;
    }
    unit_ = unit;
    return true;
  }

  // One line per failure, not one per hand-over: the movie plays on silent.
  void Report(const char* what, OSStatus err) {
    if (reported_ == err) return;
    reported_ = err;
    std::fprintf(stderr, "movie sound: the output unit %s (%d); movies play silent\n", what, static_cast<int>(err));
  }

  // Under the queue lock, before `adding` frames are appended: drops what
  // has played and, past the limit, the oldest frames. The front is moved
  // only once it is half the queue, so appending stays cheap.
  static void Trim(Stream* s, size_t adding, double rate) {
    const UInt64 kept = s->End() - s->base;
    const UInt64 played = s->placed ? std::clamp(s->due, s->base, s->End()) - s->base : 0;
    const UInt64 wanted = kept - played + adding;
    const auto limit = static_cast<UInt64>(kMaxQueuedSeconds * rate);
    UInt64 drop = played;
    if (wanted > limit) drop += std::min<UInt64>(wanted - limit, kept - played);
    else if (played * 2 < kept) return;
    if (drop == 0) return;
    s->samples.erase(s->samples.begin(), s->samples.begin() + static_cast<std::ptrdiff_t>(drop * kChannels));
    s->base += drop;
  }

  static OSStatus Render(void* refCon, AudioUnitRenderActionFlags*, const AudioTimeStamp* stamp, UInt32, UInt32 frames,
                         AudioBufferList* ioData) {
    auto* self = static_cast<Sink*>(refCon);
    if (!ioData || ioData->mNumberBuffers < 1 || !stamp) return noErr;
    auto* out = static_cast<float*>(ioData->mBuffers[0].mData);
    const double rate = self->rate_.load();
    if (!out || ioData->mBuffers[0].mDataByteSize < frames * kChannels * sizeof(float) || !(rate > 0)) return noErr;
    const double soundsAt = static_cast<double>(stamp->mHostTime) + frames * 1e6 / rate;
    std::lock_guard queue(self->queue_);
    for (Stream& s : self->streams_) {
      UInt64 first = 0;  // this period's frame where the movie's frame `due` goes
      if (!s.placed) {
        const auto offset = std::llround((static_cast<double>(s.startMicros) - soundsAt) * rate / 1e6);
        if (offset >= static_cast<long long>(frames)) continue;
        if (offset >= 0) first = static_cast<UInt64>(offset);
        else s.due = static_cast<UInt64>(-offset);
        s.placed = true;
      }
      const UInt64 count = frames - first;
      const UInt64 to = std::min(s.due + count, s.End());
      for (UInt64 f = std::max(s.due, s.base); f < to; ++f) {
        const float* in = s.samples.data() + (f - s.base) * kChannels;
        float* o = out + (first + f - s.due) * kChannels;
        o[0] += in[0];
        o[1] += in[1];
      }
      s.due += count;
    }
    return noErr;
  }

  std::mutex control_;
  AudioUnit unit_ = nullptr;
  bool running_ = false;
  OSStatus reported_ = noErr;

  std::mutex queue_;
  std::vector<Stream> streams_;
  std::atomic<double> rate_{44100};
};

}  // namespace

MovieSoundSink* AudioMovieSoundSink() {
  // Never destroyed: the render thread may still call it at exit.
  static Sink* sink = new Sink;
  return sink;
}
