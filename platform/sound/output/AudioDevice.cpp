// The default output device: the running units, the mix of one period, the
// hardware properties and the back end in use.
//
// Lock order: the configuration lock (back end, buffer size, which units
// run), then the render lock, which the render thread holds while it mixes
// a period. The render thread takes only the render lock, so closing a back
// end (which waits for its render thread) is done holding the configuration
// lock alone.
#include "platform/sound/output/AudioDevice.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/sound/output/AudioBackend.h"
#include "platform/sound/output/AudioUnitRecord.h"
#include "platform/sound/channels/MovieAudioSink.h"
#include "platform/sound/channels/SystemSounds.h"

namespace {

// Running units are mixed into one stereo stream for whichever back end is in place. Control calls
// hold the configuration lock, open the back end on demand through OpenLocked and change the list
// of units under the render lock. The back end's render thread enters at AudioDeviceRender, which
// runs the units' callbacks and sums their output. StartAudio and ReplaceBackend swap the back end
// and clear `open`, so the next OpenLocked configures the new one.
constexpr UInt32 kChannels = 2;
constexpr UInt32 kMaxAskedFrames = 8192;
constexpr Float64 kHeadlessRate = 44100;

struct Device {
  std::mutex config;
  std::unique_ptr<AudioBackend> backend;
  // The client's wish, which outlives a change of back end; the period granted is asked of the
  // back end itself.
  UInt32 askedFrames = 256;
  bool open = false;

  std::mutex render;
  // Not owned: a unit has to be stopped before its record is freed, or the next period would use a
  // dead pointer.
  std::vector<ComponentInstanceRecord*> running;
  // One unit's output before it is added to the mix; used under the render lock.
  std::vector<float> scratch;
  // Atomic because it is read and written without either lock.
  std::atomic<std::thread::id> renderThread{};
};

// Never destroyed: render and stop threads may outlive the statics.
Device& D() {
  static Device* device = new Device;
  return *device;
}

// Under the configuration lock.
AudioBackend& BackendLocked() {
  // A program that never calls StartAudio gets the headless back end at the first need of one.
  Device& d = D();
  if (!d.backend) d.backend = MakeHeadlessAudioBackend(kHeadlessRate);
  return *d.backend;
}

OSStatus OpenLocked() {
  Device& d = D();
  if (d.open) return noErr;
  // On failure `open` stays false, so the next call tries again.
  if (!BackendLocked().Configure(d.askedFrames)) return kAudioHardwareNotRunningError;
  d.open = true;
  return noErr;
}

// Copies a property out; the caller's size must match the value's exactly, a larger buffer being
// refused too.
template <typename T>
OSStatus PutValue(const T& value, UInt32* ioSize, void* data) {
  if (!ioSize || !data) return paramErr;
  if (*ioSize != sizeof(T)) return kAudioHardwareBadPropertySizeError;
  std::memcpy(data, &value, sizeof(T));
  return noErr;
}

}  // namespace

// The largest power of two within both the asked size and 5 ms: at 44100 that is 220 frames, so
// asking for 256 grants 128 and asking for 64 grants 64.
UInt32 GrantedPeriodFrames(UInt32 asked, Float64 rate) {
  const auto fiveMs = static_cast<UInt32>(rate * 0.005);
  // The floor of 1 covers an asked size of 0 and rates so low that 5 ms holds no frame.
  const UInt32 limit = std::max<UInt32>(1, std::min(asked, fiveMs));
  UInt32 frames = 1;
  while (frames * 2 <= limit) frames *= 2;
  return frames;
}

namespace audio_device {

AudioStreamBasicDescription UnitFormat() {
  Device& d = D();
  Float64 rate;
  {
    std::lock_guard lock(d.config);
    // Opened before the rate is read, so the rate is that of the open stream. If opening fails,
    // the format is still filled in with what Rate answers.
    OpenLocked();
    rate = BackendLocked().Rate();
  }
  AudioStreamBasicDescription f{};
  f.mSampleRate = rate;
  f.mFormatID = kAudioFormatLinearPCM;
  f.mFormatFlags = kAudioFormatFlagsNativeFloatPacked;
  f.mBytesPerPacket = 4 * kChannels;
  f.mFramesPerPacket = 1;
  f.mBytesPerFrame = 4 * kChannels;
  f.mChannelsPerFrame = kChannels;
  f.mBitsPerChannel = 32;
  return f;
}

OSStatus EnsureOpen() {
  std::lock_guard lock(D().config);
  return OpenLocked();
}

OSStatus StartUnit(ComponentInstanceRecord* unit) {
  Device& d = D();
  std::lock_guard config(d.config);
  const OSStatus err = OpenLocked();
  if (err != noErr) return err;
  bool any;
  {
    std::lock_guard render(d.render);
    // Starting a running unit again must not list it twice, or it would be mixed twice.
    if (std::find(d.running.begin(), d.running.end(), unit) == d.running.end()) d.running.push_back(unit);
    unit->running.store(true);
    any = !d.running.empty();
  }
  // Told after the render lock is released but still under the configuration lock, so overlapping
  // starts and stops reach the back end in order.
  BackendLocked().UnitsRunning(any);
  return noErr;
}

// Taking the render lock waits for the period in progress, so the unit's callback is neither
// running nor called again on return. A callback must not call this: its thread already holds that
// lock.
void StopUnit(ComponentInstanceRecord* unit) {
  Device& d = D();
  std::lock_guard config(d.config);
  bool any;
  {
    std::lock_guard render(d.render);
    d.running.erase(std::remove(d.running.begin(), d.running.end(), unit), d.running.end());
    unit->running.store(false);
    any = !d.running.empty();
  }
  if (d.backend) d.backend->UnitsRunning(any);
}

void SetCallback(ComponentInstanceRecord* unit, const AURenderCallbackStruct& callback) {
  // The procedure and its refCon change together between periods, never in the middle of one.
  std::lock_guard render(D().render);
  unit->callback = callback;
}

}  // namespace audio_device

bool AudioDeviceRender(float* out, UInt32 frames, UInt64 pullMicros, Float64 sampleTime) {
  Device& d = D();
  const size_t samples = size_t{frames} * kChannels;
  // Cleared before the early return, so a period with no units is silence.
  std::memset(out, 0, samples * sizeof(float));
  std::lock_guard render(d.render);
  if (d.running.empty()) return false;
  // Grows only when a period is larger than any before; 256 frames need 512 floats.
  if (d.scratch.size() < samples) d.scratch.resize(samples);
  // One stamp serves the whole period, so all units see the same start time.
  AudioTimeStamp stamp{};
  stamp.mSampleTime = sampleTime;
  stamp.mHostTime = pullMicros;
  stamp.mRateScalar = 1;
  stamp.mFlags = kAudioTimeStampSampleTimeValid | kAudioTimeStampHostTimeValid;
  for (ComponentInstanceRecord* unit : d.running) {
    float* mine = d.scratch.data();
    // Cleared for each unit, so a callback that writes only part of its buffer adds silence, not
    // the samples of the unit before.
    std::memset(mine, 0, samples * sizeof(float));
    if (unit->callback.inputProc) {
      AudioBufferList list{};
      list.mNumberBuffers = 1;
      list.mBuffers[0].mNumberChannels = kChannels;
      list.mBuffers[0].mDataByteSize = static_cast<UInt32>(samples * sizeof(float));
      list.mBuffers[0].mData = mine;
      AudioUnitRenderActionFlags flags = 0;
      unit->callback.inputProc(unit->callback.inputProcRefCon, &flags, &stamp, 0, frames, &list);
    }
    // Read once, so the volume holds steady through the period.
    const Float32 volume = unit->volume.load();
    for (size_t i = 0; i < samples; ++i) out[i] += mine[i] * volume;
  }
  return true;
}

bool AudioDeviceOnRenderThread() { return D().renderThread.load() == std::this_thread::get_id(); }
void AudioDeviceSetRenderThread() { D().renderThread.store(std::this_thread::get_id()); }

OSStatus AudioHardwareGetProperty(AudioHardwarePropertyID property, UInt32* ioSize, void* data) {
  if (property != kAudioHardwarePropertyDefaultOutputDevice) return kAudioHardwareUnknownPropertyError;
  return PutValue(AudioDeviceID{kDefaultOutputDeviceID}, ioSize, data);
}

OSStatus AudioDeviceGetProperty(AudioDeviceID device, UInt32, Boolean isInput, AudioDevicePropertyID property,
                                UInt32* ioSize, void* data) {
  if (device != kDefaultOutputDeviceID) return kAudioHardwareBadDeviceError;
  if (isInput) return kAudioHardwareUnknownPropertyError;
  Device& d = D();
  std::lock_guard lock(d.config);
  // Even a query opens the device, so the period and rate answered are those of an open stream.
  const OSStatus err = OpenLocked();
  if (err != noErr) return err;
  switch (property) {
    case kAudioDevicePropertyBufferFrameSize:
      return PutValue(BackendLocked().PeriodFrames(), ioSize, data);
    case kAudioDevicePropertyNominalSampleRate:
      return PutValue(BackendLocked().Rate(), ioSize, data);
    case kAudioDevicePropertyDeviceIsRunning: {
      // Taken inside the configuration lock, which is the permitted order.
      std::lock_guard render(d.render);
      return PutValue(UInt32{d.running.empty() ? 0u : 1u}, ioSize, data);
    }
    default:
      return kAudioHardwareUnknownPropertyError;
  }
}

OSStatus AudioDeviceSetProperty(AudioDeviceID device, const AudioTimeStamp*, UInt32, Boolean isInput,
                                AudioDevicePropertyID property, UInt32 size, const void* data) {
  if (device != kDefaultOutputDeviceID) return kAudioHardwareBadDeviceError;
  if (isInput || property != kAudioDevicePropertyBufferFrameSize) return kAudioHardwareUnknownPropertyError;
  if (size != sizeof(UInt32) || !data) return kAudioHardwareBadPropertySizeError;
  UInt32 frames;
  std::memcpy(&frames, data, sizeof frames);
  if (frames < 1 || frames > kMaxAskedFrames) return kAudioHardwareIllegalOperationError;
  Device& d = D();
  std::lock_guard lock(d.config);
  // While the device is closed the size just waits for OpenLocked. An open device is configured
  // again at once; if that fails it counts as closed and the next use retries with the new size.
  d.askedFrames = frames;
  if (d.open && !BackendLocked().Configure(frames)) {
    d.open = false;
    return kAudioHardwareUnspecifiedError;
  }
  return noErr;
}

OSStatus StartAudio(AudioBackendChoice choice, const AudioOptions& options) {
  Device& d = D();
  {
    std::lock_guard lock(d.config);
    {
      std::lock_guard render(d.render);
      // A change is refused while units play; ReplaceBackend, by contrast, carries them over.
      if (!d.running.empty()) return kAudioHardwareIllegalOperationError;
    }
    std::unique_ptr<AudioBackend> next;
    if (choice != AudioBackendChoice::kHeadless) next = MakeSdlAudioBackend(options);
    if (!next) {
      // Only an explicit wish for SDL fails here, leaving the old back end in place; otherwise the
      // headless one steps in.
      if (choice == AudioBackendChoice::kSdl) return -1;
      next = MakeHeadlessAudioBackend(kHeadlessRate);
    }
    // This destroys the old back end, so the render lock must be free by now: its render thread
    // may need it to finish.
    d.backend = std::move(next);
    d.open = false;
  }
  // Movies and beeps are heard from now on.
  SetMovieSoundSink(AudioMovieSoundSink());
  SetBeepPlayer(AudioBeepPlayer());
  return noErr;
}

AudioBackendKind CurrentAudioBackend() {
  Device& d = D();
  std::lock_guard lock(d.config);
  // Only looks, and so creates no back end; kNone means nothing has needed one yet.
  return d.backend ? d.backend->Kind() : AudioBackendKind::kNone;
}

namespace audio_device {
// Puts a back end in place (tests choose the headless rate this way).
void ReplaceBackend(std::unique_ptr<AudioBackend> next) {
  Device& d = D();
  std::lock_guard lock(d.config);
  d.backend = std::move(next);
  d.open = false;
  bool any;
  {
    std::lock_guard render(d.render);
    any = !d.running.empty();
  }
  // Units already running move to the new back end, which must be opened and told of them, since
  // no StartUnit call will follow for them.
  if (any && OpenLocked() == noErr) d.backend->UnitsRunning(true);
}
}  // namespace audio_device
